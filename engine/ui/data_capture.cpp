// The data-capture dialog: a screen file with the task parameters of a PPN record, confirmed into
// an application hook, and filled from the INPUT script when one runs.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/definitions.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/controls.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

// Its second comma field titles the dialog when the parameters give no WINNAME$.
constexpr uint16_t kTitleMessage = 22;  // "File Maintenance,Data Capture"
constexpr uint16_t kDataCaptureTitle = 2;
constexpr StrRef kHookParam = StrLit("ACCEPT_PRC%");

// The hook slots of the task parameters that stand in for ACCEPT_PRC%, in the order looked up.
struct DefaultHook {
  uint16_t slot;
  std::string_view param;
};
// Order matters: the first of these parameters that is present picks its slot.
constexpr DefaultHook kDefaultHooks[] = {{kHookStatSteps, "STEPS$"},
                                         {kHookSteps, "PRCNAME$"},
                                         {kHookPrintDocument, "DOCNAME$"},
                                         {kHookParamFile, "PARM_FILE$"}};

// The text of record `record` of a definition file, its lines joined with `separator`.
Status DefinitionLines(const std::string& name, uint16_t record, uint16_t type, char separator,
                       std::string* text) {
  Status status = ReadDefinition(StrView(name), record, type, separator);
  if (!status.ok()) return status;
  *text = std::string(SlotLast(kGroupDefinitionStack).view());
  return DropDefinition();
}

// A positive ACCEPT_PRC% is taken as it stands, unchecked here; DataCaptureDialog checks it
// against kHookSlots. Zero, negative or absent falls back to the defaults: parameters with
// PRCNAME$ and DOCNAME$ but no STEPS$ give kHookSteps. The answer is 0 when none is present.
uint16_t HookSlot(const std::string& params) {
  const int32_t given = StrToInt(StrView(FormOption(params, kHookParam.view())));
  if (given > 0) return static_cast<uint16_t>(given);
  for (const DefaultHook& hook : kDefaultHooks) {
    if (!FormOption(params, hook.param).empty()) return hook.slot;
  }
  return 0;
}

// Stores the comma fields of the next line of the INPUT script into fields 1, 2 ... and confirms
// the dialog as by Ok; a field that refuses its value stops it with that status.
Status ScriptedInput(WinHandle window) {
  // With no INPUT script open, the user fills the dialog.
  const int16_t handle = SysWord(kSysInHnd);
  if (handle == 0) return kOk;
  StrAreaScope scope;
  const StrRef line = StreamReadLine(static_cast<uint16_t>(handle), kPosCurrent, kReadLine);
  // At the end of the script the dialog is left to the user, not confirmed.
  if (StrCheck(line) == kNothing) return kOk;
  if (line.IsStatus()) return StrCheck(line);
  FormWindow* w = FormWindowOf(window);
  const uint16_t fields = static_cast<uint16_t>(ScreenOf(*w).fields.size());
  // Values past the last field are ignored; fields without a value keep their defaults.
  const uint16_t count = std::min(ListCount(line, ','), fields);
  for (uint16_t n = 1; n <= count; ++n) {
    const StrRef value = StrUnquote(StrTrim(ListField(line, ',', n), kTrimBoth));
    const Status status = FormFieldStore(n, value, kStoreTyped);
    // What a user is told to type again is the script's error: its run stops with a failure.
    if (status == kBadUserData) return kBadInputData;
    if (!status.ok()) return status;
  }
  // The confirmation runs as if Enter had been typed, with _LASTKEY set to match.
  SysWordSet(kSysLastKey, kKeyEnter);
  return WinDispatch(window, MakeAction(kActNavigate, kNavConfirm));
}

}  // namespace

// Each line starts with a kind character, then a two-digit row and a two-digit column. Kind '1'
// lines of at least 11 characters take their width from characters 9–10; other lines take the text
// after the five-character head. "00510Name:" gives row 5, column 10, width 5, so at least 16
// columns and 6 rows. Lines under 5 characters are skipped. Only columns are capped by the default
// screen.
ScreenExtent ScreenDefinitionExtent(const ScreenDefinition& definition, int32_t min_columns) {
  int32_t columns = min_columns;
  int32_t rows = 2;
  for (const std::string& line : definition.lines) {
    if (line.size() < 5) continue;
    const int32_t row = StrToInt(StrView(line.substr(1, 2)));
    const int32_t column = StrToInt(StrView(line.substr(3, 2)));
    const int32_t width = line[0] == '1' && line.size() >= 11
                              ? StrToInt(StrView(line.substr(9, 2)))
                              : static_cast<int32_t>(line.size()) - 5;
    columns = std::max(columns, column + width + 1);
    rows = std::max(rows, row + 1);
  }
  columns = std::min<int32_t>(columns, DefaultScreen().columns);
  return ScreenExtent{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), 0, 1, 1, 0};
}

std::string ScreenTitle(const ScreenDefinition& definition, const std::string& fallback) {
  const std::string title = FormOption(definition.params, "WINNAME$");
  return title.empty() ? fallback : title;
}

// A blank field leaves the caller's value in `params` as it was.
void TaskLinePlace(StrRef task_line, WinOpenParams* params) {
  if (!StrTrim(ListField(task_line, ',', 3), kTrimBoth).empty()) {
    params->column = ListFieldInt(task_line, ',', 3);
  }
  if (!StrTrim(ListField(task_line, ',', 4), kTrimBoth).empty()) {
    params->row = ListFieldInt(task_line, ',', 4);
  }
}

// The first comma field is split at ';' into file and screen, and `name` joins the two. PPN lines
// are joined with ':'. The PAN text is joined with newlines and split back: an empty record gives
// one empty line, and a trailing newline adds an empty last line.
Status ReadScreenDefinition(StrRef line, bool with_lines, ScreenDefinition* out) {
  StrAreaScope scope;
  const std::string file(StrTrim(ListField(ListField(line, ',', 1), ';', 1), kTrimBoth).view());
  const std::string screen(StrTrim(ListField(ListField(line, ',', 1), ';', 2), kTrimBoth).view());
  out->name = file + screen;
  if (!screen.empty()) {
    const Status status =
        DefinitionLines(file + ".PPN", static_cast<uint16_t>(StrToInt(StrView(screen))), kDefPpn,
                        ':', &out->params);
    if (!status.ok()) return status;
  }
  if (!with_lines) return kOk;
  std::string text;
  const Status status = DefinitionLines(
      file + ".PAN", static_cast<uint16_t>(ListFieldInt(line, ',', 2)), kDefPan, '\n', &text);
  if (!status.ok()) return status;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = text.find('\n', start);
    out->lines.push_back(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kOk;
}

// The window is opened but not shown. When ScreenFromLines fails it is destroyed and *window is
// kNoWindow; on success the caller closes it with ScreenDefinitionClose.
Status ScreenDefinitionOpen(StrRef line, WinHandle* window) {
  *window = kNoWindow;
  ScreenDefinition definition;
  const bool with_lines = !StrTrim(ListField(line, ',', 2), kTrimBoth).empty();
  Status status = ReadScreenDefinition(line, with_lines, &definition);
  if (!status.ok()) return status;
  *window = WinOpen({.kind = kKindMantDlg, .title = StrView(definition.name)}, &status);
  if (*window == kNoWindow) return status.ok() ? Status(kWindowsControlError) : status;
  status = ScreenFromLines(definition.lines, definition.params, definition.name);
  if (!status.ok()) {
    WinDestroy(*window);
    *window = kNoWindow;
  }
  return status;
}

// `last` is taken before the destroy changes the stack. When this was the only window and no quit
// was pending, the quit that its close may request is cancelled. kNoWindow does nothing.
void ScreenDefinitionClose(WinHandle window) {
  if (window == kNoWindow) return;
  const bool last = StackCount() == 1 && !WinQuitRequested();
  WinDestroy(window);
  FormWindowClose(window);
  if (last) WinCancelQuit();
}

AcceptResult DataCaptureDialog(StrRef task_line) {
  AcceptResult result;
  StrAreaScope scope;
  const StrRef column_text = StrTrim(ListField(task_line, ',', 3), kTrimBoth);
  const StrRef row_text = StrTrim(ListField(task_line, ',', 4), kTrimBoth);
  const std::string open_text(ListField(task_line, ',', 8).view());
  ScreenDefinition definition;
  Status status = ReadScreenDefinition(task_line, true, &definition);
  if (!status.ok()) {
    result.status = status;
    return result;
  }
  const std::string& params = definition.params;
  const std::vector<std::string>& lines = definition.lines;
  const uint16_t slot = HookSlot(params);
  // The slot must be in range and have a handler before any window opens.
  if (slot == 0 || slot >= kHookSlots || !HookAt(slot)) {
    result.status = ReportStatus(kBadInputData, kHookParam);
    return result;
  }
  const int16_t saved_field = SysWord(kSysCurEdFld);
  // Taken before WinOpen, which adds this window to the stack.
  const bool alone = StackCount() == 0 && !WinQuitRequested();
  const ScreenExtent screen = DefaultScreen();
  // The screen is built against the full default screen. It is then narrowed to what its fields
  // and labels need, at least 25 columns and never wider than that screen.
  SetExtentOverride(ScreenExtent{screen.columns, screen.rows, 0, 1, 1, 0});
  std::string title = FormOption(params, "WINNAME$");
  if (title.empty()) {
    title = std::string(ListField(Message(kTitleMessage), ',', kDataCaptureTitle).view());
  }
  WinOpenParams open{.kind = kKindMantDlg, .title = StrView(title)};
  if (!column_text.empty()) open.column = StrToInt(column_text);
  if (!row_text.empty()) open.row = StrToInt(row_text);
  const WinHandle window = WinOpen(open, &status);
  if (window == kNoWindow) {
    ResetExtentOverride();
    result.status = status.ok() ? Status(kWindowsControlError) : status;
    return result;
  }
  status = ScreenFromLines(lines, params, definition.name);
  if (status.ok()) {
    FormWindow& w = *CurrentFormWindow();
    int32_t columns = 25;
    int32_t rows = 1;
    for (const FormField& f : ScreenOf(w).fields) {
      columns = std::max(columns, f.column + f.width + 1);
      rows = std::max(rows, f.row + 1);
    }
    for (const std::string& line : lines) {
      // Label lines (kind '0') widen the window by column plus text length plus one. Rows come
      // from the fields alone.
      if (line.size() > 5 && line[0] == '0') {
        columns = std::max(columns, StrToInt(StrView(line.substr(3, 2))) +
                                        static_cast<int32_t>(line.size() - 5) + 1);
      }
    }
    SetExtentOverride(
        ScreenExtent{static_cast<uint16_t>(std::min<int32_t>(columns, screen.columns)),
                     static_cast<uint16_t>(rows), 0, 1, 1, 0});
    w.open_text = open_text;
    status = ScreenSetWin(2);
  }
  if (status.ok()) {
    // A failed computation does not stop the dialog. The computed values then become the previous
    // values.
    for (uint16_t n = 1; n <= ScreenOf(*CurrentFormWindow()).fields.size(); ++n) {
      (void)FormFieldRecompute(n);  // a failed computation is shown by it
    }
    CurrentFormWindow()->previous = CurrentFormWindow()->values;
    status = ScreenActionSet(&AcceptDefaultAction, &CompleteThroughHook);
  }
  if (status.ok()) status = WinFitForm(window);
  // The override is reset on both paths once the window is fitted or has failed.
  ResetExtentOverride();
  // On failure the window and its form state are dropped, a quit is cancelled for a lone window,
  // and _CUREDFLD is restored.
  if (!status.ok()) {
    WinDestroy(window);
    if (FormWindowOf(window)) FormWindowClose(window);
    if (alone) WinCancelQuit();
    SysWordSet(kSysCurEdFld, saved_field);
    result.status = status;
    return result;
  }
  // Slot and task line are set only for this run and restored after it, so an outer dialog's hook
  // survives a nested one.
  const uint16_t saved_slot = SetCompletionHookSlot(slot);
  std::string saved_line = SetCompletionTaskLine(std::string(task_line.view()));
  WinShow(window);
  // A script failure posts a close, so RunFormWindow ends at once; the failure then replaces the
  // result's status.
  status = ScriptedInput(window);
  if (!status.ok() && CurrentWindowHost().IsWindow(window)) WinPostClose(window);
  result = RunFormWindow(window, alone, saved_field);
  SetCompletionHookSlot(saved_slot);
  SetCompletionTaskLine(std::move(saved_line));
  if (!status.ok()) result.status = status;
  return result;
}

}  // namespace engine
