// The procedure windows: records with cursors, text labels, queued fields read as a form.
#include "engine/proc/procedure_windows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/controls.h"
#include "engine/ui/forms.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

constexpr size_t kMaxRecords = 8;        // the screen's record and 7 windows
constexpr uint16_t kLeaveMessage = 137;  // "Leave this window without going on?"
constexpr uint16_t kKeyCancelled = 15;
constexpr int32_t kFirstDown = 60;    // pixels below the top window before any LOCATE
constexpr int32_t kFirstRight = 100;  // pixels right of it

struct ProcRecord {
  uint16_t number = 0;
  // The cursor of the window this one was opened from.
  int16_t origin_row = 0;
  int16_t origin_column = 0;
  int16_t row = 0;
  int16_t column = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
  int16_t colour1 = 0;
  int16_t colour2 = 0;
  // The read-queue count when the window opened; READ joins the queued items from here up.
  uint16_t accept_mark = 0;
  std::string bounds;  // BOUNDS: the two fields READ navigates between
};

struct ProcWindows {
  // records[0] is the screen's, and records[k] belongs to natives[k - 1], so records.size() stays
  // natives.size() + 1.
  std::vector<ProcRecord> records{ProcRecord{}};
  std::vector<WinHandle> natives;
  // 0 for the screen, k for the k-th open window.
  uint16_t current = 0;
  // True only while READ's modal loop runs, so that a close request then cancels the reading.
  bool reading = false;
};
// What this file keeps between calls, a part of the current engine.
struct ProcedureWindowsState {
  ProcWindows windows;
};

ProcedureWindowsState& S() { return EnginePart<ProcedureWindowsState>(); }

// The record of the current window (the screen's while none is open).
ProcRecord& Current() {
  // Clamped, so that a current number past the records falls back to the last record.
  const size_t index = std::min<size_t>(S().windows.current, S().windows.records.size() - 1);
  return S().windows.records[index];
}

void SetLastKey(uint16_t key) { SysWordSet(kSysLastKey, static_cast<int16_t>(key)); }

// A procedure window is closed by WINCLOSE only; while READ runs, a close request or Esc asks
// whether to cancel the reading.
bool ProcWindowProc(WinHandle window, const HostEvent& event) {
  if (event.kind == EventKind::kClose) {
    // The cancel's outcome is the reading's, collected when it ends.
    if (S().windows.reading) (void)WinDispatch(window, MakeAction(kActCancel));
    // A close request is always taken as handled, so the window stays open.
    return true;
  }
  return FormWindowProc(window, event);
}

// The form of READ: the default handling, except that confirming ends the reading (the window
// stays) and cancelling asks first.
Status ReadAction(WinHandle window, ActionCode action) {
  const uint8_t action_class = ActionClass(action);
  // On yes, the last key becomes 15 and the modal loop ends; on no, the reading goes on.
  if (action_class == kActCancel || action_class == kActCloseForm) {
    StrAreaScope scope;
    if (AskYes(Message(kLeaveMessage))) {
      SetLastKey(kKeyCancelled);
      WinEndModal();
    }
    return kOk;
  }
  const Status status = AcceptDefaultAction(window, action);
  // A warning from the default action that has the 8 bit set is taken as confirming: the last key
  // becomes Enter and the modal loop ends, while the window stays.
  if (status.IsWarning() && (status & 8)) {
    FormConfirmedForget(window);
    SetLastKey(kKeyEnter);
    WinEndModal();
    return kOk;
  }
  return status;
}

// Removes any field controls already on the window before READ builds its own.
void DestroyReadControls(WinHandle window) {
  WindowHost& host = CurrentWindowHost();
  for (uint16_t id = kIdFieldFirst; id <= kIdFieldLast; ++id) {
    const WinHandle control = host.FindControl(window, id);
    if (control != kNoWindow) host.DestroyWindow(control);
  }
}

}  // namespace

ProcWindowCursor ProcWindowCurrentCursor() {
  const ProcRecord& r = Current();
  return {r.row, r.column};
}

uint16_t ProcWindowCurrent() { return S().windows.current; }
uint16_t ProcWindowCount() { return static_cast<uint16_t>(S().windows.natives.size()); }

WinHandle ProcWindowNewest() {
  return S().windows.natives.empty() ? kNoWindow : S().windows.natives.back();
}

Status ProcWindowOpen(const CommandArgs& args) {
  // WINOPEN needs columns, rows and its text.
  if (args.count < 3) return ReportStatus(kSyntaxError, StrLit("WINOPEN"));
  // An eighth window would have no record of its own: commands would reach another window's.
  if (S().windows.records.size() >= kMaxRecords)
    return ReportStatus(kDataOutBound, StrLit("WINOPEN"));
  StrAreaScope scope;
  // Columns and rows below 1 are raised to 1.
  const uint16_t columns = static_cast<uint16_t>(std::max<int16_t>(args.Integer(1), 1));
  const uint16_t rows = static_cast<uint16_t>(std::max<int16_t>(args.Integer(2), 1));
  const StrRef text = args.Text(3);
  // Placed at the current cursor of the window it is opened from.
  const ProcRecord from = Current();
  const CellSize cell = CurrentCellSize();
  int32_t row = from.row;
  int32_t column = from.column;
  // At cursor 0,0 the offset is turned into cells; with cells 8 wide and 20 high it is row 3,
  // column 12.
  if (row == 0 && column == 0) {
    row = kFirstDown / std::max(cell.height, 1);
    column = kFirstRight / std::max(cell.width, 1);
  }
  const WinHandle top = WinTop();
  // The cursor is relative to the top window, whose position in cells is added.
  if (top != kNoWindow) {
    const Rect at = CurrentWindowHost().GetWindowRect(top);
    row += at.y / std::max(cell.height, 1);
    column += at.x / std::max(cell.width, 1);
  }
  // The override sizes the window being created, one row more than asked; it is removed right
  // after WinOpen.
  SetExtentOverride(ScreenExtent{columns, static_cast<uint16_t>(rows + 1), 0, 0, 0, 0});
  Status status = kOk;
  const WinHandle window = WinOpen({.kind = kKindDialog,
                                    .title = StrTrim(ListField(text, ',', 1), kTrimBoth),
                                    .row = row,
                                    .column = column,
                                    .proc = &ProcWindowProc},
                                   &status);
  ResetExtentOverride();
  if (window == kNoWindow) return status.ok() ? Status(kWindowsControlError) : status;
  WinShow(window);
  // Text field 1 is the title; each later field k is a label on row k, column 1.
  for (uint16_t k = 2; k <= ListCount(text, ','); ++k) {
    (void)WinLabel(k, 1, StrTrim(ListField(text, ',', k), kTrimBoth));  // a label is decoration
  }
  S().windows.natives.push_back(window);
  // The new window, numbered by its place among the open ones, becomes current.
  S().windows.current = static_cast<uint16_t>(S().windows.natives.size());
  if (S().windows.records.size() < kMaxRecords) {
    ProcRecord record;
    record.number = S().windows.current;
    record.origin_row = from.row;
    record.origin_column = from.column;
    // The cursor starts at 1,1, and the colours come from the window it was opened from.
    record.row = 1;
    record.column = 1;
    record.columns = columns;
    record.rows = rows;
    record.colour1 = from.colour1;
    record.colour2 = from.colour2;
    record.accept_mark = SlotCount(kGroupReadQueue);
    S().windows.records.push_back(record);
  }
  return kOk;
}

namespace {

// Forgets the windows that are gone without WINCLOSE (closed with the run that opened them, or by
// the program), newest first, with their records.
void ForgetClosedWindows() {
  // Only windows at the top of the list are dropped; a closed window below a live one stays
  // listed.
  while (!S().windows.natives.empty() &&
         !CurrentWindowHost().IsWindow(S().windows.natives.back())) {
    S().windows.natives.pop_back();
    if (S().windows.records.size() > S().windows.natives.size() + 1) S().windows.records.pop_back();
  }
  // Current is clamped to the number of windows still open.
  S().windows.current = std::min<uint16_t>(S().windows.current, ProcWindowCount());
}

}  // namespace

Status ProcWindowClose() {
  ForgetClosedWindows();
  // With no window open, WINCLOSE fails with kDataOutBound.
  if (S().windows.natives.empty()) return ReportStatus(kDataOutBound, StrLit("WINCLOSE"));
  const WinHandle window = S().windows.natives.back();
  S().windows.natives.pop_back();
  if (CurrentWindowHost().IsWindow(window)) WinDestroy(window);
  if (S().windows.records.size() > S().windows.natives.size() + 1) S().windows.records.pop_back();
  S().windows.current = std::min<uint16_t>(S().windows.current, ProcWindowCount());
  return kOk;
}

Status ProcWindowSelect(const CommandArgs& args) {
  ForgetClosedWindows();
  const int16_t n = args.Integer(1);
  // The window number runs from 1 to the open count; 0 (the screen) is refused.
  if (n <= 0 || n > ProcWindowCount()) return ReportStatus(kBadInputData, StrLit("WINSELECT"));
  S().windows.current = static_cast<uint16_t>(n);
  const WinHandle window = S().windows.natives[static_cast<size_t>(n - 1)];
  StackPush(window, kShowNormal);
  CurrentWindowHost().EnableWindow(window, true);
  CurrentWindowHost().SetFocus(window);
  const ProcRecord& r = Current();
  // This override stays in force after WINSELECT returns.
  SetExtentOverride(ScreenExtent{r.columns, r.rows, 0, 0, 0, 0});
  return kOk;
}

Status ProcWindowLocate(const CommandArgs& args) {
  ProcRecord& r = Current();
  r.row = args.Integer(1);
  r.column = args.Integer(2);
  return kOk;
}

Status ProcWindowPrint(const CommandArgs& args) {
  ProcRecord& r = Current();
  const StrRef text = args.Text(1);
  const Status status = WinLabel(r.row, r.column, text);
  // The column advances by the text's length, so the next PRINT follows on the same row.
  if (status.ok()) r.column = static_cast<int16_t>(r.column + text.len);
  return status;
}

Status ProcWindowColor(const CommandArgs& args) {
  ProcRecord& r = Current();
  r.colour1 = args.Integer(1);
  r.colour2 = args.Integer(2);
  return kOk;
}

Status ProcWindowAccept(const CommandArgs& args) {
  StrAreaScope scope;
  const StrRef spec = args.Text(1);
  if (args.count != 1 || StrTrim(spec, kTrimBoth).empty()) {
    return ReportStatus(kSyntaxError, StrLit("ACCEPT"));
  }
  const ProcRecord& r = Current();
  // For a spec NAME$ at row 3, column 10 the item is "NAME$/ROW=3/COL=10".
  const std::string item = std::string(spec.view()) + "/ROW=" + std::to_string(r.row) +
                           "/COL=" + std::to_string(r.column);
  return SlotPush(kGroupReadQueue, StrView(item));
}

Status ProcWindowBounds(const CommandArgs& args) {
  Current().bounds = std::string(args.Text(1).view());
  return kOk;
}

Status ProcWindowRead(const CommandArgs& args) {
  StrAreaScope scope;
  const ProcRecord& r = Current();
  std::string spec;
  for (uint16_t item = r.accept_mark; item < SlotCount(kGroupReadQueue); ++item) {
    spec += (spec.empty() ? "" : ",") + std::string(SlotGet(kGroupReadQueue, item).view());
  }
  // A READ with nothing queued since the window opened fails.
  if (spec.empty()) return ReportStatus(kBadInputData, StrLit("READ"));
  std::string options(StrTrim(args.Text(1), kTrimBoth).view());
  // With options "/X" and bounds "A,B", the spec gets " /X:BOUNDS$=\"A,B\"" appended.
  if (!options.empty() && options[0] == '/') options.erase(0, 1);
  if (!r.bounds.empty()) {
    options += (options.empty() ? "" : ":") + std::string("BOUNDS$=\"") + r.bounds + "\"";
  }
  if (!options.empty()) spec += " /" + options;

  const WinHandle window = WinTop();
  if (window == kNoWindow) return ReportStatus(kInternalError, StrLit("READ"));
  DestroyReadControls(window);
  // Restored after the reading, whatever its outcome.
  const int16_t saved_field = SysWord(kSysCurEdFld);
  SetExtentOverride(
      ScreenExtent{std::max<uint16_t>(r.columns, 1), std::max<uint16_t>(r.rows, 1), 0, 0, 0, 0});
  Status status = AcceptWinSelect(StrView(spec), 0);
  if (status.ok()) status = ScreenSetWin(2 | kScreenAllFields);
  if (status.ok()) {
    FormFillDefaults();
    status = ScreenActionSet(&ReadAction, nullptr);
  }
  AcceptResult result;
  if (status.ok()) {
    S().windows.reading = true;
    // Starts as kKeyOther; ReadAction changes it to say how the reading ended.
    SetLastKey(kKeyOther);
    // The reading's outcome is the form's results, collected below.
    (void)WinDispatch(window, MakeAction(kActFirstFocus));
    (void)WinRunModal(window);
    S().windows.reading = false;
    result = CollectFormResults(static_cast<uint16_t>(SysWord(kSysLastKey)));
    status = result.status;
  }
  // The action handler and the form are removed whatever the status.
  WinSetActionHandler(window, nullptr);
  if (FormWindowOf(window)) FormWindowClose(window);
  ResetExtentOverride();
  SysWordSet(kSysCurEdFld, saved_field);
  // Only errors are passed on; a warning from the reading becomes kOk.
  return status.IsError() ? status : Status(kOk);
}

void ProcWindowsReset() {
  while (!S().windows.natives.empty()) (void)ProcWindowClose();  // fails only when none is left
  S().windows = ProcWindows{};
  // The read queue is emptied with the state, so no queued field survives a reset.
  SlotDropAll(kGroupReadQueue);
}

}  // namespace engine
