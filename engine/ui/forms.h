// Screens and engine windows of forms: a FormScreen is the layout built from a field
// specification (its fields, options and value layout); a FormWindow is one open form on it (its
// native window, handlers, current field and value buffers). Both live in tables whose newest
// entries are current; forms nest, a form opened from another becoming current until it closes.
//
// Every field is reachable as a variable under its FD$ name (generated as _SCRF<n>$ for text
// types and _SCRF<n># otherwise): reading gives its current value, assigning stores the value as
// if it were typed. Storing a value formats it for the field's type, shows it, and recomputes
// the fields that depend on it (ASSIGN$ expressions, UPDFIELDS$ lists, PERFORM$ statements),
// each field at most once per change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/ui/form_spec.h"
#include "engine/ui/keys.h"
#include "engine/ui/window_host.h"

namespace engine {

// Field flag bits.
inline constexpr uint16_t kFieldShown = 1;  // cleared by a non-zero CLEAR$ entry
inline constexpr uint16_t kFieldBound = 2;
inline constexpr uint16_t kFieldAssigned = 4;
inline constexpr uint16_t kFieldMainFile = 16;
inline constexpr uint16_t kFieldPerform = 32;
inline constexpr uint16_t kFieldUpdates = 64;
inline constexpr uint16_t kFieldWindows = 256;
inline constexpr uint16_t kFieldEditable = 512;
inline constexpr uint16_t kFieldAlarm = 1024;

struct FormField {
  Status status = kOk;  // 0 usable; 181 for a "V" field whose variable is missing
  int32_t row = 1;      // of the input, in cells
  int32_t column = 1;
  uint16_t length = 1;  // characters stored
  uint16_t width = 1;   // characters shown
  char type = 'A';      // as handled: "P" fields are "A" with hidden input
  bool password = false;
  bool hidden = false;    // no control (HIDDEN$, or the type marker "Q")
  uint16_t sequence = 0;  // edit sequence number; 0 not editable
  uint8_t data_file = 0;
  uint16_t data_field = 0;
  std::string data_reference;  // NAME{FILE} of the bound data field
  uint16_t flags = 0;
  uint16_t offset = 0;  // in the value buffers
  std::string name;     // the variable name (FD$)
  std::string label;    // as shown
  FieldSpec spec;
  std::string assign;   // ASSIGN$ entry
  std::string alarm;    // ALARM$ entry
  std::string perform;  // PERFORM$ entry
  std::string updates;  // UPDFIELDS$ entry (or the name$ list), ';' or ',' separated
  std::string windows;  // WINDOWS$ entry
};

struct FormScreen {
  std::vector<FormField> fields;
  uint16_t first = 0;  // the navigated range (BOUNDS$); 0 and 0 for all fields
  uint16_t last = 0;
  uint16_t begin_field = 0;  // index of the field editing starts on
  std::string options;       // FD$=... followed by the given options
  std::string short_name;
  uint8_t main_file = 0;
  uint16_t key_field = 0;
  uint8_t index_flags = 0;
  int16_t keymap = 0;
  uint16_t buffer_length = 0;
  uint16_t uses = 0;
};

// Answers a status for the class of an action (kFormConfirmed, kActCancel, kActCloseForm);
// kNothing leaves the form's own answer.
using CompletionHandler = uint16_t (*)(uint16_t action_class);

// Shows a window's help (its HELP$: "help file,record"); registered at hook slot 22 by the shell.
// Without one, F1 shows nothing.
using HelpShower = Status (*)(StrRef help);

inline constexpr uint8_t kFormNoHandler = 0x80;
// The key fields are being typed to find a record (a maintenance window's index area), not to be
// saved: no field check runs on leaving them.
inline constexpr uint8_t kFormKeySearch = 0x40;

struct FormWindow {
  size_t screen = 0;
  uint16_t current = 1;  // field number, from 1
  uint16_t first = 0;
  uint16_t last = 0;
  uint8_t flags = 0;
  WinHandle native = kNoWindow;
  ActionCode (*secondary)(uint16_t before, uint16_t after, ActionCode action) = nullptr;
  CompletionHandler completion = nullptr;
  std::string values;     // current values, each field padded to its length
  std::string previous;   // the values before editing
  std::string open_text;  // applied at the first focus
  bool open_text_done = false;
  uint16_t line_count = 1;
  // A field whose own recompute gave it a new value as it was left (an amount added to a total
  // and reset): the next move stays on it.
  uint16_t refilled = 0;
};

// _SCRSTAT bit: fields without FILEDEF$ entry are bound to the main file's field of their name.
inline constexpr uint16_t kScrStatBindByName = 4;

// Layout flags of AcceptWinSelect.
inline constexpr uint16_t kLayoutOneLine = 0x80;
inline constexpr uint16_t kLayoutFitExtent = 0x40;
inline constexpr uint16_t kLayoutLabelsGiven = 0x100;  // the caller places the labels

// Flags of storing a value into a field (118: all of them, as typing does).
inline constexpr uint16_t kStoreParse = 2;
inline constexpr uint16_t kStoreTrim = 4;
inline constexpr uint16_t kStoreShow = 16;
inline constexpr uint16_t kStoreRecord = 32;
inline constexpr uint16_t kStoreRecompute = 64;
inline constexpr uint16_t kStoreTyped = 118;

// Builds a screen from a field specification and opens its engine window on the current top
// window, without controls; both become current. 163 reported with the offending text for a
// malformed specification (nothing is added).
[[nodiscard]] Status AcceptWinSelect(StrRef spec, uint16_t layout_flags);
// Builds a screen from the lines of a screen file (a label or a field a line, in fixed columns:
// line type, row, column, then the label's text or the field's data file, field number, length
// and type letter) with an option text, and opens its window on the current top window; the
// labels are placed. `main_file`: the screen's main data file (0 for none). 163 reported with a
// line that cannot be read.
[[nodiscard]] Status ScreenFromLines(const std::vector<std::string>& lines,
                                     const std::string& options, const std::string& short_name,
                                     uint8_t main_file = 0);
// Flag of ScreenSetWin: controls for the fields of the range too (a range that is navigated, not
// a lines area).
inline constexpr uint16_t kScreenAllFields = 4;
// Creates the input controls of the current screen's fields in the current window; with a window
// range only those before and after it (the fields inside belong to the lines area), unless
// kScreenAllFields is given.
[[nodiscard]] Status ScreenSetWin(uint16_t flags);
// Installs the current window's action handler (on the native window) and completion handler.
[[nodiscard]] Status ScreenActionSet(Status (*action)(WinHandle, ActionCode),
                                     CompletionHandler completion);
// Actions 29 (close after a scripted confirm) and 95 (first focus); 163 for any other.
Status ScreenActionWinDefault(ActionCode action);

// The current screen and window; null when none is open.
FormScreen* CurrentFormScreen();
FormWindow* CurrentFormWindow();
FormWindow* FormWindowOf(WinHandle native);
FormScreen& ScreenOf(const FormWindow& window);
// Closes the engine window of a native window: removes it and, at no use left, its screen.
void FormWindowClose(WinHandle native);

// The current (or previous) value of field n of the current window, blanks trimmed at the end
// (except for type "F"); a pushed temporary, or 168 for a field outside the screen.
StrRef FormFieldText(uint16_t field, bool previous = false);
// Stores a value into field n of the current window with the store flags.
[[nodiscard]] Status FormFieldStore(uint16_t field, StrRef value, uint16_t flags);
// Makes field n current and puts the focus on its control.
void FormSetCurrentField(uint16_t field);
// Selects the whole text of the window's current field, so that what is typed next replaces it
// (after a value was refused).
void FormSelectCurrentText(const FormWindow& window);
// Recomputes field n (ASSIGN$, its bound data field, or its own value).
[[nodiscard]] Status FormFieldRecompute(uint16_t field);
// The field's check (ALARM$): 0 passes; 126 (the message from the condition's text) or the
// evaluation's status rejects. Passes while the window searches by its keys (kFormKeySearch).
[[nodiscard]] Status FormFieldCheck(uint16_t field);
// The checks of the listed fields of the current window in that order, as a record is saved
// (whatever the window is doing): 0 when all pass, else the first rejection, its field in
// *failed.
[[nodiscard]] Status FormFieldsCheck(const std::vector<uint16_t>& fields, uint16_t* failed);
// The editable fields of the current window's range ordered by edit sequence (of two with the
// same number the later one is kept).
std::vector<uint16_t> FormNavigationList();
// The field whose variable is `name`, 0 for none.
uint16_t FormFieldByName(const FormScreen& screen, std::string_view name);
// The value of a form option of the current screen (FormOption over its option text).
std::string ScreenOption(std::string_view name);

// The resolver of screen-field variables (hook slot 0): kBadInputData for names of no field.
StrRef FormFieldVariable(StrRef name, int mode);
// Installs the forms layer's side of the window layer (field checks, read-back, counts).
void FormsInstall();
// Forgets every screen and window (end, tests).
void FormsReset();

}  // namespace engine
