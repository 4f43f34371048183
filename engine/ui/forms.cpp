// The value buffers of forms, storing and recomputing field values, field checks, the navigation
// order, controls and handlers of the current window, and the screen-field variables.
#include "engine/ui/forms.h"

#include <algorithm>
#include <cctype>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/dates.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/language.h"
#include "engine/lang/masks.h"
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

// The host is fetched on each use, so each call goes to whichever host is current at that moment.
WindowHost& Host() { return CurrentWindowHost(); }

// ---- Values ----------------------------------------------------------------------------

FormField* FieldAt(FormScreen& s, uint16_t n) {
  // Fields are numbered from 1. A value of 0 or one past the last field gives nullptr.
  return n >= 1 && n <= s.fields.size() ? &s.fields[n - 1] : nullptr;
}

// A value is the field's slice of the window's fixed-width buffer. Trailing blanks are trimmed for
// every type but 'F', so an all-blank slice becomes empty.
std::string ValueIn(const std::string& buffer, const FormField& f) {
  std::string value = buffer.substr(f.offset, f.length);
  if (f.type != 'F') {
    const size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
  }
  return value;
}

WinHandle ControlOf(const FormWindow& w, uint16_t n) {
  // Field n's control carries the id kIdFieldBase + n in the form's native window.
  return Host().FindControl(w.native, static_cast<uint16_t>(kIdFieldBase + n));
}

void ShowValue(const FormWindow& w, const FormField& f, uint16_t n) {
  const WinHandle control = ControlOf(w, n);
  if (control == kNoWindow) return;
  StrAreaScope scope;
  const std::string value = ValueIn(w.values, f);
  // The whole value, not the part the field's width shows: what the control holds is read back
  // as the field is left, and a value cut to the width would be stored cut.
  const int32_t width = std::max(f.width, f.length);
  // An empty value is shown empty rather than formatted. If formatting fails, the unformatted
  // value is shown.
  const StrRef shown = value.empty() ? StrLit("") : FormatDisplay(f.type, StrView(value), width);
  // The control aligns the text itself: the blanks of the display form would fill its limit.
  Host().SetText(control, shown.IsStatus() ? StrView(value) : StrTrim(shown, kTrimBoth));
}

Status StoreInto(FormWindow& w, uint16_t n, StrRef value, uint16_t flags, bool* changed);

// Recomputes the fields that depend on field n, and theirs, each at most once.
Status RecomputeFrom(FormWindow& w, uint16_t n) {
  FormScreen& s = ScreenOf(w);
  // done is indexed by field number (hence size + 1), so a cycle in the updates lists ends.
  std::vector<bool> done(s.fields.size() + 1, false);
  // The field that changed may list itself (an amount reset once it was added to a total): it is
  // recomputed once like any other.
  std::vector<uint16_t> pending = {n};
  Status first = kOk;
  // Breadth first. Say field 1 updates "B;C" and field 2 (B) updates C (field 3). Popping 1
  // recomputes 2 and 3. Popping 2 runs B's perform and skips C as done. Popping 3 runs C's
  // perform.
  while (!pending.empty()) {
    const uint16_t from = pending.front();
    pending.erase(pending.begin());
    const FormField& f = s.fields[from - 1];
    // The changed field's own perform is skipped because StoreInto already ran it when the value
    // changed.
    if (from != n && !f.perform.empty()) {
      const Status status = EvalStatus(StrView(f.perform));
      // The first failure is kept and the walk goes on, so later fields are still recomputed.
      if (first.ok() && !status.ok()) first = status;
    }
    for (const std::string& name : NameList(f.updates)) {
      const uint16_t next = FormFieldByName(s, name);
      if (next == 0 || done[next]) continue;
      done[next] = true;
      const std::string before =
          w.values.substr(s.fields[next - 1].offset, s.fields[next - 1].length);
      const Status status = FormFieldRecompute(next);
      if (first.ok() && !status.ok()) first = status;
      // refilled records that recomputing field n itself changed its stored bytes.
      if (next == n &&
          w.values.compare(s.fields[n - 1].offset, s.fields[n - 1].length, before) != 0) {
        w.refilled = n;
      }
      pending.push_back(next);
    }
  }
  return first;
}

// Why a typed value cannot be stored in the field, in the user's words: a date that is none, a
// number larger than the field holds (it would be cut, never kept as typed).
std::string Refusal(const FormField& f, StrRef typed) {
  StrAreaScope scope;
  const std::string shown(StrTrim(typed, kTrimBoth).view());
  if (f.type == 'D' || f.type == 'F') {
    const StrRef sample = FormatDate(DateText(Today()), kDateShort);
    return shown + " is not a date: type it as " +
           std::string(sample.IsStatus() ? "the dates are shown" : sample.view());
  }
  if (TypeIsNumber(f.type) && ParseInput(f.type, typed, kWidthAsIs).IsStatus()) {
    const StrRef sample = ApplyMask(StrLit("#,###.##"), StrLit("1234.56"), kMaskDefault);
    return shown + " is not a number: type it as " +
           std::string(sample.IsStatus() ? "the numbers are shown" : sample.view());
  }
  if (TypeIsNumber(f.type)) {
    const uint16_t decimals = TypeDecimals(f.type);
    // All of the length goes to digits except the decimals and the point: length 8 with 2 decimals
    // gives "99999.99". At least one digit stays, so length 2 with 2 decimals gives "9.99".
    const int32_t digits = std::max<int32_t>(1, f.length - (decimals > 0 ? decimals + 1 : 0));
    std::string largest(static_cast<size_t>(digits), '9');
    if (decimals > 0) largest += "." + std::string(decimals, '9');
    const StrRef limit = FormatDisplay(f.type, StrView(largest), f.length);
    return shown + " does not fit this field: at most " +
           std::string(limit.IsStatus() ? largest : std::string(StrTrim(limit, kTrimBoth).view()));
  }
  return shown + " cannot be stored in this field";
}

Status StoreInto(FormWindow& w, uint16_t n, StrRef value, uint16_t flags, bool* changed) {
  FormScreen& s = ScreenOf(w);
  FormField* f = FieldAt(s, n);
  if (!f) return kDataOutBound;
  if (value.IsStatus()) return StrCheck(value);
  StrAreaScope scope;
  StrRef stored = value;
  // 'Q' fields are stored as given. Other fields are parsed at the field's length, and a failure
  // reports kBadUserData with the Refusal text.
  if ((flags & kStoreParse) && f->type != 'Q') {
    stored = ParseInput(f->type, value, f->length);
    if (stored.IsStatus()) return ReportStatus(kBadUserData, StrView(Refusal(*f, value)));
    // A typed date must be one of the calendar (the parse would take another day for it).
    Date date;
    // A blank typed date passes. A nonblank one must read back from the parsed text as a valid
    // calendar date.
    if (f->type == 'D' && !StrTrim(value, kTrimBoth).empty() &&
        (!DateFromText(StrTrim(stored, kTrimBoth), &date) || !DateValid(date))) {
      return ReportStatus(kBadUserData, StrView(Refusal(*f, value)));
    }
  }
  std::string text(stored.view());
  if ((flags & kStoreTrim) && f->type != 'F') {
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  // Padding or cutting to length keeps every field at its fixed offset, so the buffer's length
  // never changes.
  text.resize(f->length, ' ');
  *changed = w.values.compare(f->offset, f->length, text) != 0;
  w.values.replace(f->offset, f->length, text);
  if ((flags & kStoreShow) && !f->hidden) ShowValue(w, *f, n);
  Status status = kOk;
  // Only main-file fields with a data reference are written through, and only under kStoreRecord.
  // A number that NumberFromText rejects is reported with its text.
  if ((flags & kStoreRecord) && (f->flags & kFieldMainFile) && !f->data_reference.empty()) {
    // A number goes in as a number, a text as it is.
    const std::string value = ValueIn(w.values, *f);
    const StrRef target = StrView(f->data_reference);
    if (TypeIsNumber(f->type)) {
      int64_t number = 0;
      status = NumberFromText(StrView(value), &number);
      status = status.ok() ? LangSetNumber(target, number) : ReportStatus(status, StrView(value));
    } else {
      status = LangSetText(target, StrView(value));
    }
  }
  // Recompute follows only a successful store. The field's perform runs only when its bytes
  // changed, but dependents are recomputed either way. A perform failure outranks one from
  // RecomputeFrom.
  if (status.ok() && (flags & kStoreRecompute)) {
    if (*changed && !f->perform.empty()) status = EvalStatus(StrView(f->perform));
    const Status recomputed = RecomputeFrom(w, n);
    if (status.ok()) status = recomputed;
  }
  return status;
}

// Shows message 0017 for a computation of field n that failed.
void BadParams(uint16_t n, const std::string& expression) {
  StrAreaScope scope;
  // The size allows 64 characters beyond the expression. If formatting fails, nothing is shown.
  const StrRef text = StrFormat(expression.size() + 64, Message(17),
                                {IntToStr(static_cast<int16_t>(n)), StrView(expression)});
  if (!text.IsStatus()) ShowMessage(text, StrLit(""), 0);
}

}  // namespace

// ---- Interface -------------------------------------------------------------------------

FormScreen* CurrentFormScreen() {
  FormWindow* w = CurrentFormWindow();
  return w ? &ScreenOf(*w) : nullptr;
}

FormWindow* CurrentFormWindow() {
  // Windows are kept oldest first, so the current one is the last.
  return Tables().windows.empty() ? nullptr : &Tables().windows.back();
}

FormWindow* FormWindowOf(WinHandle native) {
  for (auto it = Tables().windows.rbegin(); it != Tables().windows.rend(); ++it) {
    if (it->native == native) return &*it;
  }
  return nullptr;
}

FormScreen& ScreenOf(const FormWindow& window) { return *Tables().screens[window.screen]; }

uint16_t FormFieldByName(const FormScreen& screen, std::string_view name) {
  // Only the wanted name is upper-cased, and stored names are compared as they are. The first
  // match wins, and 0 means none.
  const std::string wanted = Upper(std::string(name));
  for (uint16_t n = 1; n <= screen.fields.size(); ++n) {
    if (screen.fields[n - 1].name == wanted) return n;
  }
  return 0;
}

std::string ScreenOption(std::string_view name) {
  const FormScreen* s = CurrentFormScreen();
  return s ? FormOption(s->options, name) : std::string();
}

Status ScreenSetWin(uint16_t flags) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenSetWin"));
  // Bit 1 only clears the kGroupQueueB slots and makes no controls.
  if (flags & 1) return SlotClearGroup(kGroupQueueB);
  FormScreen& s = ScreenOf(*w);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    // Unless kScreenAllFields is given, fields first..last of a lines area are skipped when the
    // window has one (first != 0).
    const bool lines_area = !(flags & kScreenAllFields) && w->first != 0;
    if (lines_area && n >= w->first && n <= w->last) continue;
    FieldControlDesc desc;
    desc.field = n;
    desc.row = f.row;
    desc.column = f.column;
    desc.width = f.width;
    desc.length = f.length;
    // Hidden takes precedence over password. A field with sequence 0 gets a control that is not
    // editable.
    desc.type = f.hidden ? 'Q' : f.password ? 'P' : f.type;
    desc.editable = f.sequence != 0;
    Status status = kOk;
    WinFieldControl(desc, nullptr, &status);
    // The first failure stops the loop, and controls already made for earlier fields stay.
    if (!status.ok()) return status;
  }
  return kOk;
}

Status ScreenActionSet(Status (*action)(WinHandle, ActionCode), CompletionHandler completion) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenActionSet"));
  // A kFormNoHandler window gets no handler and keeps its completion, yet the call succeeds.
  if (w->flags & kFormNoHandler) return kOk;
  WinSetActionHandler(w->native, action);
  w->completion = completion;
  return kOk;
}

Status ScreenActionWinDefault(ActionCode action) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenActionWinDefault"));
  // Class 29 posts a close, and kActFirstFocus focuses the current field again. Any other class is
  // kBadInputData.
  switch (ActionClass(action)) {
    case 29:
      WinPostClose(w->native);
      return kOk;
    case kActFirstFocus:
      FormSetCurrentField(w->current);
      return kOk;
    default:
      return kBadInputData;
  }
}

void FormWindowClose(WinHandle native) {
  // Searched from the newest, and only the first match is removed.
  for (size_t i = Tables().windows.size(); i-- > 0;) {
    if (Tables().windows[i].native != native) continue;
    const size_t screen = Tables().windows[i].screen;
    Tables().windows.erase(Tables().windows.begin() + static_cast<ptrdiff_t>(i));
    FormScreen& s = *Tables().screens[screen];
    if (s.uses > 0) --s.uses;
    // Screens go from the end: the newest is the one whose last window closed.
    while (!Tables().screens.empty() && Tables().screens.back()->uses == 0) {
      Tables().screens.pop_back();
    }
    break;
  }
  // These run even when no window matched. The edit-field word then follows the new current
  // window.
  ResetExtentOverride();
  if (FormWindow* w = CurrentFormWindow()) {
    SysWordSet(kSysCurEdFld, static_cast<int16_t>(w->current));
  }
}

StrRef FormFieldText(uint16_t field, bool previous) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return StrError(kDataOutBound);
  const FormField* f = FieldAt(ScreenOf(*w), field);
  if (!f) return StrError(kDataOutBound);
  // previous reads the buffer of earlier values instead of the current one. The copy sits on top
  // of the string area.
  return StrAreaPushCopy(StrView(ValueIn(previous ? w->previous : w->values, *f))).ok()
             ? StrAreaTop()
             : StrError(kOutOfMemory);
}

Status FormFieldStore(uint16_t field, StrRef value, uint16_t flags) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return kDataOutBound;
  bool changed = false;
  return StoreInto(*w, field, value, flags, &changed);
}

void FormSelectCurrentText(const FormWindow& window) {
  const WinHandle control = ControlOf(window, window.current);
  if (control != kNoWindow) Host().SelectAllText(control);
}

void FormSetCurrentField(uint16_t field) {
  FormWindow* w = CurrentFormWindow();
  // A missing window or a field outside 1..count changes nothing.
  if (!w || field == 0 || field > ScreenOf(*w).fields.size()) return;
  w->current = field;
  SysWordSet(kSysCurEdFld, static_cast<int16_t>(field));
  const WinHandle control = ControlOf(*w, field);
  // Focus moves only when it is elsewhere, so an already focused control is left alone.
  if (control != kNoWindow && Host().GetFocus() != control) Host().SetFocus(control);
}

Status FormFieldRecompute(uint16_t field) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return kDataOutBound;
  FormField* f = FieldAt(ScreenOf(*w), field);
  if (!f) return kDataOutBound;
  StrAreaScope scope;
  std::string expression;
  // An assign expression wins over the data reference. A field with neither keeps its value.
  if (f->flags & kFieldAssigned) {
    expression = f->assign;
  } else if (!f->data_reference.empty()) {
    expression = f->data_reference;
  } else {
    return kOk;
  }
  const StrRef value = EvalText(StrView(expression));
  // Failures are shown as message 17 and never returned, so the result is always kOk.
  if (value.IsStatus()) {
    BadParams(field, expression);
    return kOk;
  }
  bool changed = false;
  // Without kStoreRecord or kStoreRecompute, the new value is not written through and starts no
  // cascade of its own. RecomputeFrom drives the dependents.
  const uint16_t flags = kStoreParse | kStoreTrim | kStoreShow;
  const Status status = StoreInto(*w, field, value, flags, &changed);
  if (!status.ok()) BadParams(field, expression);
  return kOk;
}

namespace {

Status RunCheck(const FormWindow& w, uint16_t field) {
  const FormField* f = FieldAt(ScreenOf(w), field);
  if (!f || f->alarm.empty()) return kOk;
  StrAreaScope scope;
  const CheckParts check = SplitCheck(f->alarm);
  bool truth = false;
  const Status status = EvalCondition(StrView(check.condition), &truth);
  if (!status.ok()) return status;
  if (truth) return kOk;
  // A failed check reports the evaluated message, or the condition itself when there is no
  // message. An error evaluating the condition is returned unchanged.
  const std::string text = check.message.empty() ? check.condition : TextOf(check.message);
  return ReportStatus(kBadUserData, StrView(text));
}

}  // namespace

Status FormFieldCheck(uint16_t field) {
  const FormWindow* w = CurrentFormWindow();
  // Key-search windows skip field checks.
  if (!w || (w->flags & kFormKeySearch)) return kOk;
  return RunCheck(*w, field);
}

Status FormFieldsCheck(const std::vector<uint16_t>& fields, uint16_t* failed) {
  const FormWindow* w = CurrentFormWindow();
  if (!w) return kOk;
  for (const uint16_t field : fields) {
    const Status status = RunCheck(*w, field);
    // The first failing field ends the loop and is stored in failed. On success, failed is
    // untouched.
    if (!status.ok()) {
      *failed = field;
      return status;
    }
  }
  return kOk;
}

std::vector<uint16_t> FormNavigationList() {
  std::vector<uint16_t> list;
  FormWindow* w = CurrentFormWindow();
  if (!w) return list;
  const FormScreen& s = ScreenOf(*w);
  const uint16_t first = w->first != 0 ? w->first : 1;
  const uint16_t last = w->last != 0 ? w->last : static_cast<uint16_t>(s.fields.size());
  std::vector<std::pair<uint16_t, uint16_t>> order;  // sequence, field
  for (uint16_t n = first; n <= last && n <= s.fields.size(); ++n) {
    const FormField& f = s.fields[n - 1];
    // Fields with sequence 0 and hidden fields are left out of the order.
    if (f.sequence == 0 || f.hidden) continue;
    auto same = std::find_if(order.begin(), order.end(),
                             [&](const auto& entry) { return entry.first == f.sequence; });
    // A repeated sequence keeps only the later field.
    if (same != order.end()) {
      same->second = n;
    } else {
      order.emplace_back(f.sequence, n);
    }
  }
  // Pairs sort by sequence, then by field: fields 1, 2 and 3 with sequences 2, 1 and 2 give the
  // list 2, 3.
  std::stable_sort(order.begin(), order.end());
  for (const auto& entry : order) list.push_back(entry.second);
  return list;
}

StrRef FormFieldVariable(StrRef name, int mode) {
  // The newest window whose screen has a field of that name serves the variable.
  for (auto it = Tables().windows.rbegin(); it != Tables().windows.rend(); ++it) {
    FormScreen& s = ScreenOf(*it);
    const uint16_t n = FormFieldByName(s, name.view());
    if (n == 0) continue;
    const FormField& f = s.fields[n - 1];
    if (mode == kNameAssign) {
      const StrRef value = StrAreaTop();
      StrRef text = value;
      // The value to assign is on top of the string area. A non-string variable takes it as a
      // number, converted to text.
      if (VarKindOf(name) != VarKind::kString) text = NumberToText(NumberAt(value));
      bool changed = false;
      const Status status = StoreInto(*it, n, text, kStoreTyped, &changed);
      return status.ok() ? StrLit("") : StrError(status);
    }
    std::string value = ValueIn(it->values, f);
    // A non-string variable reads the trimmed value, or "0" when blank. An 'L' field reads "1" for
    // a yes or "1", and "0" otherwise.
    if (VarKindOf(name) != VarKind::kString) {
      value = Trimmed(value);
      if (value.empty()) value = "0";
      if (f.type == 'L') value = StrIsYes(StrView(value)) || value == "1" ? "1" : "0";
    }
    return StrAreaPushCopy(StrView(value)).ok() ? StrAreaTop() : StrError(kOutOfMemory);
  }
  return StrError(kBadInputData);
}

namespace {

Status CheckCurrent(WinHandle native) {
  FormWindow* w = FormWindowOf(native);
  return w ? FormFieldCheck(w->current) : Status(kOk);
}

uint16_t CurrentField(WinHandle native) {
  FormWindow* w = FormWindowOf(native);
  return w ? w->current : 0;
}

bool Editable(WinHandle native, uint16_t field) {
  FormWindow* w = FormWindowOf(native);
  // A window that is not a form's allows editing. In a form, a missing field or one with sequence
  // 0 does not.
  if (!w) return true;
  const FormField* f = FieldAt(ScreenOf(*w), field);
  return f && f->sequence != 0;
}

Status StoreText(WinHandle native, uint16_t field, StrRef text) {
  FormWindow* w = FormWindowOf(native);
  if (!w) return kOk;
  const FormField* f = FieldAt(ScreenOf(*w), field);
  // Text for a missing field or a field with sequence 0 is dropped with kOk.
  if (!f || f->sequence == 0) return kOk;
  bool changed = false;
  return StoreInto(*w, field, text, kStoreTyped, &changed);
}

// Screens are the forms'; windows are every window of the stack (the main window with them).
void Counts(uint16_t* screens, uint16_t* windows) {
  *screens = static_cast<uint16_t>(Tables().screens.size());
  *windows = static_cast<uint16_t>(StackCount());
}

const FormFieldOps kFieldOps{&CheckCurrent, &CurrentField, &Editable, &StoreText};

// The task parameters of the current form are its option text.
StrRef CurrentParams() {
  const FormScreen* s = CurrentFormScreen();
  return s ? StrView(s->options) : StrLit("");
}

// The definition text of a window (what MantAux 1,1 pushes) is its screen's option text too.
const TaskWindowTexts kWindowTexts{&CurrentParams, &CurrentParams};

}  // namespace

void FormsInstall() {
  SetFormFieldOps(&kFieldOps);
  SetFormCounter(&Counts);
  SetTaskWindowTexts(&kWindowTexts);
}

void FormsReset() {
  // The window-text hook goes before the tables, and windows are cleared before the screens they
  // index.
  SetTaskWindowTexts(nullptr);
  Tables().windows.clear();
  Tables().screens.clear();
}

}  // namespace engine
