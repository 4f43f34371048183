// The parts of the document windows that their source files share: the window record, the
// helpers for options, expressions and field groups, and the operations each file gives the
// others. For the document files of engine/record_windows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/nav_commands.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/record_windows/document_files.h"
#include "engine/record_windows/documents.h"
#include "engine/record_windows/maintenance.h"
#include "engine/ui/forms.h"
#include "engine/ui/lines_buffer.h"
#include "engine/ui/lines_grid.h"
#include "engine/ui/screen_geometry.h"

namespace engine::documents_internal {

inline constexpr uint16_t kTitleMessage = 22;
inline constexpr uint16_t kStatusMessage = 23;
inline constexpr uint16_t kDeleteMessage = 25;
inline constexpr uint16_t kStateMessage = 27;
inline constexpr uint16_t kDocumentCaptions = 29;
inline constexpr uint16_t kLinesCaptions = 30;
inline constexpr uint16_t kIndexOnlyMessage = 37;
inline constexpr uint16_t kModeMessage = 38;
inline constexpr uint16_t kLossMessage = 18;
// The line counter " current / last" with room for four-digit numbers.
inline constexpr uint16_t kCounterWidth = 12;
inline constexpr uint16_t kDocumentDefaultMode = 86;

// A step that stopped after saying why (a refused question, a line that could not be written):
// small enough that nothing reports it again, and it neither closes nor moves anything.
inline constexpr uint16_t kStopped = 1;

// Window flags.
inline constexpr uint8_t kFlagPrint = 1;
inline constexpr uint8_t kFlagMaintenance = 2;
inline constexpr uint8_t kFlagLoaded = 4;
inline constexpr uint8_t kFlagInserted = 8;
inline constexpr uint8_t kFlagReadOnly = 0x20;

// The documents toolbar and the lines toolbar, with the states each button is disabled in.
inline constexpr uint16_t kDocumentBar[] = {kNavNew,    kNavFind,   kNavSave,           kNavInsert,
                                            kNavDelete, kNavImport, kNavDeleteDocument, kNavPrint};
inline constexpr uint16_t kDocumentMasks[] = {0, 56, 7, 47, 47, 47, 7, 0};
inline constexpr uint16_t kLinesBar[] = {kNavNew,    kNavPageUp, kNavPageDown, kNavSave,
                                         kNavInsert, kNavDelete, kNavImport,   kNavMode};
inline constexpr uint16_t kLinesMasks[] = {0, 47, 47, 255, 47, 47, 7, 0};

// Events (_AUX during the event, and the prefix of its options).
enum Event : uint8_t { kInit = 1, kLoad, kCheck, kSaveEvent, kDeleteEvent };
inline constexpr const char* kEventNames[] = {"", "INIT", "LOAD", "CHECK", "SAVE", "DELETE"};

struct Doc {
  WinHandle window = kNoWindow;
  DocumentKind kind = DocumentKind::kDialog;
  uint8_t file = 0;
  uint8_t state = kStateIndex;
  uint8_t flags = kFlagMaintenance;
  uint16_t buffer = kLinesBuffers;
  uint16_t grid = kGrids;
  uint16_t first = 0;  // the lines range
  uint16_t last = 0;
  std::vector<uint16_t> key_fields;
  std::string key;        // the document key, as captured when the document was loaded
  std::string line_read;  // the current line as it was shown
  uint8_t event = 0;
  bool closing = false;
  bool opened_files = false;
  uint16_t set_depth = 0;
  ScreenExtent extent;           // the cells the window was laid out in
  uint16_t number_column = 0;    // navigation mode: the column of each line's number on disk
  uint8_t mode = kModeDocument;  // MODE$
  // Navigation mode: the record of the line being edited as it was read, to see whether another
  // program changed it before it is written (empty for a line not on disk).
  std::string line_image;
  GridEventHandler pad_events = nullptr;  // a grid pad's own handler of its grid's events
  uint16_t deleted_number = 0;            // navigation mode: the number of the line deleted last
};

// The application's repair of duplicated line keys, and its handler in front of the window's own.
LineKeyRepair KeyRepair();
DocumentActionFilter ActionFilter();
void SetKeyRepair(LineKeyRepair repair);
void SetActionFilter(DocumentActionFilter filter);
std::vector<Doc>& Docs();
Doc* DocOf(WinHandle window);
inline FormWindow& FormOf(const Doc& d) { return *FormWindowOf(d.window); }
inline LinesBuffer* BufferOf(const Doc& d) { return LinesAt(d.buffer); }
inline bool Navigation(const Doc& d) { return d.mode == kModeNavigation; }

// ---- Helpers (documents.cpp)
std::string MessageEntry(uint16_t message, uint16_t entry);
void Show(const std::string& text);
// A document option: during an event the name with the event's prefix first; a name the screen
// does not give falls back to the variable of that name.
std::string Option(const Doc& d, const std::string& name);
[[nodiscard]] Status Evaluate(const std::string& text);
// A condition that must hold: 126 when it does not (an empty condition holds).
[[nodiscard]] Status Holds(const std::string& text);
// Runs the event's procedure (PRCNAME$) when USR_COND$ holds; its status stops the step.
[[nodiscard]] Status RaiseEvent(Doc& d, Event event);
bool InRange(const Doc& d, uint16_t n);
bool IsKey(const Doc& d, uint16_t n);
enum class Part : uint8_t { kHeader, kLine, kSummary };
// The editable fields before the range (not the key), inside it, or after it, by edit sequence.
std::vector<uint16_t> FieldsOf(const Doc& d, Part part);

// ---- Line editing (document_lines.cpp)
void RemoveLineControls(const Doc& d);
// Fills line n of the buffer from the range's fields (recomputed from the record buffer when
// `recompute`, with READLINS$ around it).
[[nodiscard]] Status FillLine(Doc& d, uint16_t line, bool recompute);
// Puts the line's values into the range's fields and their controls over its grid row; a line
// past the last one, or one just `opened`, is new: its fields take their defaults.
void ShowLine(Doc& d, uint16_t line, bool opened = false);
// Takes what was typed into the current line into the buffer; in navigation mode a changed line
// is written at once, after asking "Data changed: please confirm" when `confirm` (a move away from
// the line, not Esc or Ctrl+End), and never over a record that another program changed since it
// was read ("Changed by another user": the line is read again instead). A refusal is kStopped.
[[nodiscard]] Status StoreLine(Doc& d, bool confirm = false);
// FLDUPDATE$: the fields it names recomputed (a total of the lines), its other entries evaluated.
void UpdateFields(Doc& d);
[[nodiscard]] Status MoveLine(Doc& d, int delta);
void EnterLines(Doc& d);
[[nodiscard]] Status LeaveLines(Doc& d);
[[nodiscard]] Status InsertLine(Doc& d);
[[nodiscard]] Status DeleteLine(Doc& d);
// The lines read again from the file (after their numbers changed on disk); the current line
// stays where it was.
[[nodiscard]] Status ReloadLines(Doc& d);

// ---- Importing lines (document_import.cpp)
// IMP: the lines an import definition of LOAD_IMPORT$ makes, appended (and in navigation mode
// written) after the user chose it (MNU_IMPORT$) and confirmed its form.
[[nodiscard]] Status ImportLines(Doc& d);

// ---- Finding documents (document_browse.cpp)
// True when nothing is unsaved, or the user agreed to lose it (0018).
bool MayDiscard(const Doc& d);
[[nodiscard]] Status FastFind(Doc& d);
[[nodiscard]] Status Browse(Doc& d, uint16_t command);
uint16_t TypeField(const Doc& d);
bool OnTypeField(const Doc& d);
[[nodiscard]] Status StepType(Doc& d, int delta);
void ShowTypeList(Doc& d);

// ---- Loading, saving and deleting (document_store.cpp)
// Every field outside the lines range into the record buffer; the first value the record does
// not take is the failure.
[[nodiscard]] Status HeaderToRecord(const Doc& d);
// The line's cells into the record buffer (the columns bound to the document's file), as above.
[[nodiscard]] Status LineToRecord(const Doc& d, uint16_t line);
void Reset(Doc& d);
bool Changed(const Doc& d);
[[nodiscard]] Status Load(Doc& d);
[[nodiscard]] Status Save(Doc& d);
[[nodiscard]] Status DeleteDocument(Doc& d);

}  // namespace engine::documents_internal
