// Document windows: a record with a header and lines (a delivery note with its items, an
// accounting entry with its postings) in one window. The header fields stand above the lines
// range of the screen (BOUNDS$), the lines are shown in a lines grid, summary fields stand below
// it. The user types a document's key, which loads it (or starts a new one), edits the header,
// then the lines in the grid: each line is edited in place by the range's own field controls
// laid over its row. In document mode (MODE$ DOCUMENT, the default) the document is written whole
// on Save, in one transaction: either the old document stays on disk or the new one, never a mix.
// In navigation mode (MODE$ NAVIGATION) each line is a record of its own, written as soon as the
// cursor leaves it. LnManMain opens the window as a dialog with the documents toolbar, LnNavMain
// as a window with the lines toolbar.
//
// Keys: Enter moves on (past the last header field into the lines, past a line's last field to
// the next line), Up and Down move between lines, F9 inserts a line and F8 deletes one (a stored
// line asks first), Ctrl+End saves, F10 deletes the document, F5 toggles print mode, Esc leaves
// the lines, then the document (asking when there are unsaved changes), then the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/ui/window_host.h"
#include "engine/ui/window_layer.h"

namespace engine {

// Document modes of the task.
enum class DocumentKind : uint8_t { kDialog, kNavigation, kPad };

// Opens a document window for a task line "file;screen,section,column,row,main file,,mode".
[[nodiscard]] Status DocumentWindow(StrRef task_line, DocumentKind kind);

// A lines grid on its own (a grid pad): a small table of values in a window of its own with an
// "Ok" button, one column per field of the field specification (headed by its label, as wide as
// its type code says: 8 for 'D8', 9 for '29'), `rows` empty lines to begin with and at most
// `max_lines`. The lines are edited as in a document; Ok (or Ctrl+End) takes the line being
// typed, evaluates ON_CONFIRM$, calls `completion` with kFormConfirmed while the lines can still
// be read (LinesCurrent()) and closes the pad; Esc closes it. The grid's events (clicks, its
// menu, F8 and F9) go to `events` when given (with the lines buffer's number in place of the
// grid's; an answer of 128 or more is reported and counts as handled), else to the pad's own
// handling. *buffer receives the lines buffer's number. `initial` gives the first lines' cells,
// column by column, in their stored form.
[[nodiscard]] Status LinsGridPadCreate(StrRef title, StrRef fields, uint16_t rows,
                                       uint16_t max_lines, GridEventHandler events,
                                       uint16_t (*completion)(uint16_t action_class),
                                       uint16_t* buffer,
                                       const std::vector<std::vector<std::string>>& initial = {});

// What an application module sees of the document window whose lines are current (the one whose
// lines expressions read): its data file, lines buffer, window flags (8: a line was inserted and
// not yet saved), the document key, the column of each line's number on disk (navigation mode)
// and the number the line deleted last had. False when no document window is current.
struct DocumentLines {
  WinHandle window = kNoWindow;
  uint8_t file = 0;
  uint16_t buffer = 0;
  uint8_t flags = 0;
  std::string key;
  uint16_t number_column = 0;
  uint16_t deleted_number = 0;
};
inline constexpr uint8_t kDocumentLineInserted = 8;
bool CurrentDocumentLines(DocumentLines* lines);
// The document's lines read again from its file (records another step wrote); the window shows
// them.
[[nodiscard]] Status DocumentReload(WinHandle window);
// Clears window flags of the document window.
void DocumentFlagsClear(WinHandle window, uint8_t flags);

// Navigation documents of an application that keeps its line keys unique: after a line was
// written (its record current), `repair` answers 0 when its key is unique, kLineKeyRepaired after
// it made a key the file held more than once unique (in the same change as the writing; the
// lines are then read again from the file), or a failure, which undoes the writing. Without a
// repair a duplicated key stays as written.
using LineKeyRepair = Status (*)(uint8_t file);
inline constexpr uint16_t kLineKeyRepaired = 1;
void SetLineKeyRepair(LineKeyRepair repair);

// An application's handler in front of the navigation documents' own: it answers true when it
// took the action (its result in *result), false to let the window handle the action (which it
// may have changed into another).
using DocumentActionFilter = bool (*)(WinHandle window, ActionCode* action, Status* result);
void SetDocumentActionFilter(DocumentActionFilter filter);

// The state (one of the maintenance states) of the document window (tests).
uint8_t DocumentState(WinHandle window);

}  // namespace engine
