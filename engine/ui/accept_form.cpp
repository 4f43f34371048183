// Running accept forms: opening the dialog, defaults, the default accept handler and the results.
#include "engine/ui/accept_form.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

using namespace forms_internal;

namespace {

constexpr uint16_t kDiagKeptValues = 7;
constexpr uint16_t kAnswerClose = 24;  // 16 + 8: handled, close the window
constexpr uint16_t kAnswerClosed = 4;  // a close request went through
constexpr uint16_t kMinColumns = 25;
constexpr int32_t kTitleMargin = 4;       // the blanks and border cells beside a title in its frame
constexpr uint16_t kScrStatWrapped = 16;  // _SCRSTAT: the navigation wrapped round a range
constexpr std::string_view kScreenBack = "SCRBACK=";

// What this file keeps between calls, a part of the current engine.
struct AcceptFormState {
  OutputLineWriter output_writer = nullptr;
  uint16_t hook_slot = 0;
  std::string task_line;
  std::vector<WinHandle> confirmed;
  std::vector<std::pair<WinHandle, uint16_t>> refused;
};

AcceptFormState& S() { return EnginePart<AcceptFormState>(); }

// The widest client area a dialog has: the screen's width less what its frame takes, so that a
// form of long fields (a path of 255 characters) cuts them to fit and never reaches past the
// screen's edge.
uint16_t DialogColumns(const ScreenExtent& screen) {
  const Insets frame = CurrentWindowHost().FrameInsets(KindFrame(kKindDialog), false);
  const int32_t cell = std::max(CurrentCellSize().width, 1);
  const int32_t taken = (frame.left + frame.right + cell - 1) / cell;
  return static_cast<uint16_t>(std::max<int32_t>(kMinColumns, screen.columns - taken));
}

// The hook slot CompleteThroughHook calls.

// The windows whose form was confirmed: their close request is no cancel.

bool Confirmed(WinHandle window) {
  return std::find(S().confirmed.begin(), S().confirmed.end(), window) != S().confirmed.end();
}

void ForgetConfirmed(WinHandle window) {
  S().confirmed.erase(std::remove(S().confirmed.begin(), S().confirmed.end(), window),
                      S().confirmed.end());
}

// The windows whose confirmation the completion refused with a status of 122 or more (a cancel, a
// user-level condition or an error): that status, not a plain cancel, is the form's result.

uint16_t TakeRefusal(WinHandle window) {
  for (auto it = S().refused.begin(); it != S().refused.end(); ++it) {
    if (it->first != window) continue;
    const uint16_t answer = it->second;
    S().refused.erase(it);
    return answer;
  }
  return kOk;
}

bool IsAcceptingKey(uint16_t key) {
  return key == kKeyEnter || key == kKeyTab || key == kKeyDown || key == kKeyPgDn ||
         key == kKeyCtrlEnd;
}

void SetLastKey(uint16_t key) { SysWordSet(kSysLastKey, static_cast<int16_t>(key)); }

// Evaluates a form's ON_CONFIRM$ or ON_CANCEL$; "SCRBACK=NAME$" stores the value buffer there.
Status EvalFormExpression(const std::string& expression, const FormWindow& w) {
  if (expression.empty()) return kOk;
  StrAreaScope scope;
  const StrRef value = EvalText(StrView(expression));
  if (value.IsStatus()) return StrCheck(value);
  if (value.view().starts_with(kScreenBack)) {
    const StrRef name = StrView(value.view().substr(kScreenBack.size()));
    return VarAssign(name, StrView(w.values), ValueKind::kString);
  }
  return kOk;
}

Status Confirm(FormWindow& w) {
  SetLastKey(kKeyEnter);
  const Status status = EvalFormExpression(ScreenOption("ON_CONFIRM$"), w);
  if (!status.ok()) return status;
  // A completion may open forms of its own, which can move this one's record: `w` is not read
  // after it.
  const WinHandle native = w.native;
  uint16_t answer = kNothing;
  if (w.completion) answer = w.completion(kFormConfirmed);
  const Status result = answer == kNothing ? Status(kAnswerClose) : Status(answer);
  // Only an answer that closes the form confirms it (an error of 128 and more has bit 8 too).
  if ((result & 8) && Status(result).IsWarning()) S().confirmed.push_back(native);
  if (Status(result).Stops()) S().refused.emplace_back(native, answer);
  return result;
}

Status Cancel(FormWindow& w, uint8_t action_class) {
  const bool confirmed = Confirmed(w.native);
  if (action_class == kActCloseForm && confirmed) return kAnswerClosed;
  // A close request cancels whatever key came last (an Enter or a Tab included).
  if (action_class == kActCloseForm) SetLastKey(kKeyEsc);
  const Status status = EvalFormExpression(ScreenOption("ON_CANCEL$"), w);
  if (!status.ok()) return status;
  if (w.completion) {
    const uint16_t answer = w.completion(action_class);
    if (answer != kNothing) return answer;
  }
  return action_class == kActCancel ? kAnswerClose : kAnswerClosed;
}

// Selects the text of the current field's control: what the user types next replaces it.
// Moves from the current field to the next (or previous) one in edit sequence; past the last the
// form is confirmed once the current field's check passes. In a window with a range (BOUNDS$)
// moving past either end wraps round to the other end and sets bit 16 of _SCRSTAT; the form is
// then confirmed with Ctrl+End or Ok.
Status Move(FormWindow& w, bool forward) {
  const std::vector<uint16_t> order = FormNavigationList();
  if (order.empty()) return forward ? Confirm(w) : Status(kOk);
  auto at = std::find(order.begin(), order.end(), w.current);
  const bool ranged = w.first != 0;
  if (!forward) {
    if (ranged && at == order.begin()) {
      SysWordSetBits(kSysScrStat, kScrStatWrapped, true);
      FormSetCurrentField(order.back());
      return kOk;
    }
    if (at == order.begin() || at == order.end()) return kOk;
    FormSetCurrentField(*(at - 1));
    return kOk;
  }
  if (w.refilled == w.current) {
    // The field took what was typed and reset itself: the user goes on typing into it.
    w.refilled = 0;
    FormSelectCurrentText(w);
    return kOk;
  }
  const Status check = FormFieldCheck(w.current);
  if (!check.ok()) {
    FormSelectCurrentText(w);
    return check;
  }
  if (ranged && (at == order.end() || at + 1 == order.end())) {
    SysWordSetBits(kSysScrStat, kScrStatWrapped, true);
    FormSetCurrentField(order.front());
    return kOk;
  }
  if (at == order.end() || at + 1 == order.end()) return Confirm(w);
  FormSetCurrentField(*(at + 1));
  return kOk;
}

// F1: the window's help, shown by the handler of hook slot 22.
Status Help() {
  StrAreaScope scope;
  const std::string help = ScreenOption("HELP$");
  const auto show = HookAs<HelpShower>(kHookHelp);
  if (help.empty() || !show) return kOk;
  return show(StrView(help));
}

// Applies the open-time text once: its first part stored into the current field, its second a
// ';'-list of fields to recompute.
void OpenText(FormWindow& w) {
  if (w.open_text.empty() || w.open_text_done) return;
  w.open_text_done = true;
  StrAreaScope scope;
  const StrRef text = StrView(w.open_text);
  const StrRef value = EvalText(ListField(text, ',', 1));
  if (!value.IsStatus())
    (void)FormFieldStore(w.current, value, kStoreTyped);  // a refusal is met again on confirming
  const StrRef names = ListField(text, ',', 2);
  for (uint16_t i = 1; i <= ListCount(names, ';'); ++i) {
    const uint16_t field =
        FormFieldByName(ScreenOf(w), StrTrim(ListField(names, ';', i), kTrimBoth).view());
    if (field != 0) (void)FormFieldRecompute(field);  // a failed computation is shown by it
  }
}

// The value of a field as it goes into a values list or a condition: a text quoted, a number as
// stored, trimmed; 163 for a text holding both quote characters.
Status ListValue(const FormField& f, const std::string& value, std::string* out) {
  if (f.type == 'A' || f.type == 'B' || f.type == 'C' || f.type == 'D' || f.type == 'F') {
    StrAreaScope scope;
    const StrRef quoted = StrQuote(StrView(value), '\'');
    if (quoted.IsStatus()) return ReportStatus(kBadInputData, StrView(value));
    *out = std::string(quoted.view());
    return kOk;
  }
  *out = value.empty() ? "0" : value;
  return kOk;
}

Status AssignTarget(const std::string& name, const std::string& value) {
  StrAreaScope scope;
  const VarKind kind = VarKindOf(StrView(name));
  if (kind == VarKind::kString) {
    return VarAssign(StrView(name), StrTrim(StrView(value), kTrimBoth), ValueKind::kString);
  }
  Status status = VarPushText(VarKind::kNumber, StrView(value.empty() ? "0" : value));
  if (!status.ok()) return status;
  return VarAssign(StrView(name), StrAreaTop(), ValueKind::kNumber);
}

bool IsPlainVariable(const std::string& name) {
  if (name.empty() || name.find_first_of("{}'\"() ") != std::string::npos) return false;
  const VarKind kind = VarKindOf(StrView(name));
  return kind != VarKind::kInvalid && kind != VarKind::kArray;
}

}  // namespace

void SetOutputLineWriter(OutputLineWriter writer) { S().output_writer = writer; }

Status AcceptDefaultAction(WinHandle window, ActionCode action) {
  FormWindow* w = FormWindowOf(window);
  if (!w) return kOk;
  const Status handled = ScreenActionWinDefault(action);
  if (handled != kBadInputData) return handled;
  Status status = kOk;
  switch (ActionClass(action)) {
    case kActHelp:
      status = Help();
      break;
    case kActCancel:
    case kActCloseForm:
      return Cancel(*w, ActionClass(action));
    case kActNavigate:
      if (ActionArgument(action) != kNavConfirm) break;
      status = FormFieldCheck(w->current);
      if (status.ok()) status = Confirm(*w);
      break;
    case kActCheckRejected:
      return kBadUserData;
    case kActFocusIn:
      OpenText(*w);
      break;
    case kActNextField:
    case kActRowDown:
      status = Move(*w, true);
      break;
    case kActPreviousField:
    case kActRowUp:
      status = Move(*w, false);
      break;
    case kActRestoreField: {
      StrAreaScope scope;
      status = FormFieldStore(w->current, FormFieldText(w->current, true), kStoreTyped);
      break;
    }
    case kActEndForm:
      status = FormFieldCheck(w->current);
      if (status.ok()) status = Confirm(*w);
      break;
    case kActFieldEntered:
      w->current = ActionArgument(action);
      SysWordSet(kSysCurEdFld, static_cast<int16_t>(w->current));
      break;
    default:
      break;
  }
  // A confirmation's hook may have opened other forms meanwhile: the record is looked up again.
  w = FormWindowOf(window);
  if (status.ok() && w) FormSetCurrentField(w->current);
  return status;
}

AcceptResult CollectFormResults(uint16_t key) {
  AcceptResult result;
  result.key = key == kKeyCtrlEnd ? kKeyEnter : key;
  FormWindow* w = CurrentFormWindow();
  if (!w) {
    result.status = kUserCanceled;
    return result;
  }
  if (!IsAcceptingKey(key)) {
    result.status = kUserCanceled;
    return result;
  }
  const FormScreen& s = ScreenOf(*w);
  std::string kept;
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    const FormField& f = s.fields[n - 1];
    const std::string target = Trimmed(f.spec.target.empty() ? f.spec.label : f.spec.target);
    if (target.empty()) {
      result.status = ReportStatus(kBadInputData, StrView(f.spec.text));
      return result;
    }
    StrAreaScope scope;
    const StrRef raw = FormFieldText(n);
    std::string value = raw.IsStatus() ? std::string() : Trimmed(std::string(raw.view()));
    const TargetParts parts = SplitTarget(target);
    const std::string assign_to = Trimmed(f.spec.assign_to);
    Status status = kOk;
    if (!assign_to.empty()) {
      status = AssignTarget(assign_to, value);
    } else if (parts.op.empty() && IsPlainVariable(target) && target != f.name) {
      status = AssignTarget(target, value);
    }
    if (!status.ok()) {
      result.status = status;
      return result;
    }
    std::string listed;
    status = ListValue(f, f.password ? std::string() : value, &listed);
    if (!status.ok()) {
      result.status = status;
      return result;
    }
    result.values += (n > 1 ? "," : "") + listed;
    if (!parts.op.empty() && !value.empty()) {
      std::string item;
      status = ListValue(f, value, &item);
      if (!status.ok()) {
        result.status = status;
        return result;
      }
      result.condition += (result.condition.empty() ? "" : "&&") + target + item;
    }
  }
  (void)SlotSet(kGroupDiagnostics, kDiagKeptValues,
                StrView(result.values));  // kept values are a convenience
  (void)SlotSet(kGroupDiagnostics, kDiagCondition,
                StrView(result.condition));  // kept values are a convenience
  if (SysWord(kSysOutHnd) != 0 && S().output_writer) {
    const Status written = S().output_writer(StrView(result.values));
    if (!written.ok()) result.status = written;
  }
  return result;
}

void FormFillDefaults() {
  FormWindow* w = CurrentFormWindow();
  if (!w) return;
  const FormScreen& s = ScreenOf(*w);
  const StrRef kept = SlotGet(kGroupDiagnostics, kDiagKeptValues);
  const std::string kept_values(kept.IsStatus() ? "" : kept.view());
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    StrAreaScope scope;
    const std::string initial = Trimmed(s.fields[n - 1].spec.initial);
    if (initial.empty() && kept_values.empty()) continue;
    const StrRef value =
        initial.empty() ? StrUnquote(StrTrim(ListField(StrView(kept_values), ',', n), kTrimBoth))
                        : EvalText(StrView(initial));
    if (!value.IsStatus())
      (void)FormFieldStore(n, value, kStoreTyped);  // a refusal is met again on confirming
  }
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (s.fields[n - 1].flags & kFieldAssigned)
      (void)FormFieldRecompute(n);  // a failed computation is shown by it
  }
  w->previous = w->values;
}

void FormConfirmedForget(WinHandle window) { ForgetConfirmed(window); }

std::string CalculatorSpec(StrRef title) {
  if (title.view() == "Calculator") {
    return "'Kgs:':'26','Tot:':'26' /FD$=\"_SUM#,_TOT#\":ASSIGN$=\",_SUM#+_TOT#\":"
           "_SUM#$=\"_TOT#\":NO_EDIT$=\"_TOT#\"";
  }
  if (title.view() == "Add_Applet") {
    return "'Kgs:':'26':,'Tot:':'26' /ASSIGN$=\"0,_SCRF1#+_SCRF2#\":_SCRF1#$=\"_SCRF2#,_SCRF1#\":"
           "NOEDIT$=\"_SCRF2#\":WRITE$=\"_clc#=_SCRF2#\"";
  }
  return {};
}

std::string LastListValue(const std::string& values) {
  StrAreaScope scope;
  const StrRef list = StrView(values);
  return std::string(StrUnquote(ListField(list, ',', ListCount(list, ','))).view());
}

AcceptResult AcceptForm(StrRef title, StrRef spec, Status (*handler)(WinHandle, ActionCode),
                        CompletionHandler completion) {
  AcceptResult result;
  const int16_t saved_field = SysWord(kSysCurEdFld);
  // Alone on the screen (a task of a script), the dialog's close is no request to quit.
  const bool alone = StackCount() == 0 && !WinQuitRequested();
  // Built on the widest a dialog can be; the window is fitted to its fields afterwards.
  const uint16_t widest = DialogColumns(DefaultScreen());
  SetExtentOverride(ScreenExtent{widest, 1, 2, 1, 2, 0});
  Status status = kOk;
  const WinHandle window = WinOpen({.kind = kKindDialog, .title = title}, &status);
  if (window == kNoWindow) {
    ResetExtentOverride();
    result.status = status.ok() ? Status(kWindowsControlError) : status;
    return result;
  }
  status = AcceptWinSelect(spec, kLayoutFitExtent);
  if (!status.ok()) {
    WinDestroy(window);
    ResetExtentOverride();
    result.status = status;
    return result;
  }
  FormWindow& w = *CurrentFormWindow();
  FormScreen& s = ScreenOf(w);
  int32_t columns = kMinColumns;
  int32_t rows = 1;
  for (const FormField& f : s.fields) {
    columns = std::max(columns, f.column + f.width + 1);
    rows = std::max(rows, f.row + 1);  // the origin row above the first
  }
  // Wide enough for its title whole (the frame shows it between two blanks).
  columns = std::max<int32_t>(columns, static_cast<int32_t>(title.len) + kTitleMargin);
  columns = std::min<int32_t>(columns, widest);
  SetExtentOverride(
      ScreenExtent{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), 2, 1, 2, 0});
  const std::string size = ScreenOption("SCREENSIZE$");
  if (!size.empty()) ApplyScreenSize(StrView(size));
  status = ScreenSetWin(2);
  if (status.ok()) FormFillDefaults();
  if (status.ok()) {
    status = ScreenActionSet(handler ? handler : &AcceptDefaultAction, completion);
  }
  if (status.ok()) status = WinFitForm(window);
  ResetExtentOverride();
  if (!status.ok()) {
    WinDestroy(window);
    FormWindowClose(window);
    SysWordSet(kSysCurEdFld, saved_field);
    result.status = status;
    return result;
  }
  return RunFormWindow(window, alone, saved_field);
}

AcceptResult RunFormWindow(WinHandle window, bool alone, int16_t saved_field) {
  SetLastKey(kKeyOther);
  TakeRefusal(window);  // left by an earlier window of the same handle
  if (CurrentWindowHost().IsWindow(window))
    (void)WinRunModal(window);  // the result is the form's completion
  if (CurrentWindowHost().IsWindow(window)) WinDestroy(window);
  if (alone) WinCancelQuit();
  const uint16_t key = static_cast<uint16_t>(SysWord(kSysLastKey));
  // A confirmed form ended with an accepting key, whatever came after (a scripted confirm).
  const bool confirmed = Confirmed(window);
  AcceptResult result = CollectFormResults(!confirmed            ? kKeyEsc
                                           : IsAcceptingKey(key) ? key
                                                                 : kKeyEnter);
  const uint16_t refused = TakeRefusal(window);
  // A refused value was shown when it was refused: the form left afterwards was cancelled.
  if (refused != kOk && refused != kBadUserData && !confirmed) result.status = refused;
  ForgetConfirmed(window);
  FormWindowClose(window);
  SysWordSet(kSysCurEdFld, saved_field);
  return result;
}

uint16_t SetCompletionHookSlot(uint16_t slot) {
  const uint16_t old = S().hook_slot;
  S().hook_slot = slot;
  return old;
}

std::string SetCompletionTaskLine(std::string line) {
  std::swap(line, S().task_line);
  return line;
}

const std::string& CompletionTaskLine() { return S().task_line; }

uint16_t CompleteThroughHook(uint16_t action_class) {
  const auto hook = HookAs<TaskWindowHook>(S().hook_slot);
  const uint16_t answer = hook ? hook(action_class) : kNothing;
  return answer == kOk ? kNothing : answer;
}

}  // namespace engine
