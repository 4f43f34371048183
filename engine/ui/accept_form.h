// Accept forms: a modal dialog built from a field specification that asks the user for values,
// and the default handling of its actions (moving between fields, checks, Ok, Esc, F1, F2).
//
// When a form is confirmed its values are assigned to the fields' target variables and returned
// as a values list (text values quoted), with the condition its condition targets build
// (CODE{}== with the value typed: CODE{}=='ABC'); the list is kept for the next form with the
// same labels, which takes it as its defaults, and appended as one line to the OUTPUT file of
// the command line when there is one. Password fields give their value to their variable only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/ui/forms.h"
#include "engine/ui/screen_extent.h"
#include "engine/ui/window_layer.h"

namespace engine {

struct AcceptResult {
  uint16_t key = 0;       // the key code that ended the form
  std::string values;     // comma list, text values quoted
  std::string condition;  // items joined with "&&"
  Status status = kOk;    // 0 confirmed, 122 cancelled, or the failure
};

// Runs a form from a title and a field specification. `handler` replaces the default accept
// handler when given (it may call AcceptDefaultAction for what it leaves).
AcceptResult AcceptForm(StrRef title, StrRef spec,
                        Status (*handler)(WinHandle, ActionCode) = nullptr,
                        CompletionHandler completion = nullptr);

// Runs a form window its caller built, filled and fitted until it closes; collects its results
// and closes its engine window. `alone`: the window was opened with no other window open (a task
// of a script), so that its close is no request to quit; `saved_field` goes back to _CUREDFLD.
AcceptResult RunFormWindow(WinHandle window, bool alone, int16_t saved_field);

// A completion handler that hands the form's action class to the hook slot set last (a slot
// without handler leaves the form's own answer). An answer of 0 ends the form as confirmed; a
// failure is shown and leaves it open. Answers the slot set before.
uint16_t SetCompletionHookSlot(uint16_t slot);
// The task line of the form whose hook CompleteThroughHook calls, which the hook may read for its
// own parameters; Set answers the one it replaces.
std::string SetCompletionTaskLine(std::string line);
const std::string& CompletionTaskLine();
uint16_t CompleteThroughHook(uint16_t action_class);

// The data-capture dialog of an AcceptRun line of four or more comma fields: the screen file
// <file>.PAN (section: field 2) with the task parameters of record <screen> of <file>.PPN (field
// 1 is "file;screen"), placed at field 3 (column) and field 4 (row), with the open-time text of
// field 8. Its hook is ACCEPT_PRC%, else slot 7, 6, 5 or 4 for the first of STEPS$, PRCNAME$,
// DOCNAME$ and PARM_FILE$ given (163 "ACCEPT_PRC%" without one). A line of the INPUT script fills
// it and confirms it when the script runs.
AcceptResult DataCaptureDialog(StrRef task_line);

// A screen of a definition file named as a task line does it: "file;screen,section". The task
// parameters are record <screen> of <file>.PPN (none without a screen number); with `with_lines`
// the screen lines are record <section> of <file>.PAN.
struct ScreenDefinition {
  std::string name;  // file and screen: the screen's short name
  std::string params;
  std::vector<std::string> lines;
};
[[nodiscard]] Status ReadScreenDefinition(StrRef line, bool with_lines, ScreenDefinition* out);
// The cells a window of the definition's screen lines takes: its fields and labels, at least
// `min_columns` wide, within the default screen's width; laid out from the window's first cell.
ScreenExtent ScreenDefinitionExtent(const ScreenDefinition& definition, int32_t min_columns);
// The title of the definition's window: its WINNAME$, else `fallback`.
std::string ScreenTitle(const ScreenDefinition& definition, const std::string& fallback);
// The place a task line gives its window ("file;screen,section,column,row,..."): fields 3 and 4,
// when given.
void TaskLinePlace(StrRef task_line, WinOpenParams* params);
// Opens the screen of a definition in a hidden window, so that its task parameters apply while
// something runs; the screen lines are read when the line names a section.
[[nodiscard]] Status ScreenDefinitionOpen(StrRef line, WinHandle* window);
void ScreenDefinitionClose(WinHandle window);

// The defaults of the current form's fields: part 4 of each, else its entry of the kept values
// when the form is the one they belong to; then the computed fields; the values become the
// previous values.
void FormFillDefaults();
// Forgets that the form of a window was confirmed (for a caller that keeps the window open).
void FormConfirmedForget(WinHandle window);

// The field specification of a built-in calculator form ("Calculator" or "Add_Applet": an amount
// added to a running total); empty for any other title.
std::string CalculatorSpec(StrRef title);
// The last value of a values list, unquoted (a calculator's total).
std::string LastListValue(const std::string& values);

// The default accept handler of a form window.
Status AcceptDefaultAction(WinHandle window, ActionCode action);

// Collects the results of the current form window as it closed (`key`: the last key); used by
// AcceptForm and by the dialogs that keep their own window.
AcceptResult CollectFormResults(uint16_t key);

// Appends one line to the OUTPUT file of the command line; installed by the shell (without
// one, nothing is written).
using OutputLineWriter = Status (*)(StrRef line);
void SetOutputLineWriter(OutputLineWriter writer);

}  // namespace engine
