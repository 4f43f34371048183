// Building screens from field specifications, the value buffers, storing and recomputing field
// values, field checks, navigation order and the screen-field variables.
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
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/ui/controls.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

constexpr uint16_t kCompatNoVariableTypes = 1024;  // _COMPAT: "V" fields keep their letter
constexpr uint16_t kDiagKeptValues = 7;
constexpr uint16_t kDiagKeptName = 6;
constexpr size_t kShortNameLength = 8;

struct Forms {
  std::vector<std::unique_ptr<FormScreen>> screens;
  std::vector<FormWindow> windows;
};
Forms g_forms;

WindowHost& Host() { return CurrentWindowHost(); }

std::string Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(start, end - start + 1));
}

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// Entry n (from 1) of a comma list, trimmed.
std::string Entry(const std::string& list, uint16_t n) {
  StrAreaScope scope;
  return Trimmed(ListField(StrView(list), ',', n).view());
}

// The names of a list of field variables (',' or ';' separated), upper case.
std::vector<std::string> NameList(const std::string& list) {
  std::vector<std::string> names;
  std::string name;
  for (const char c : list + ",") {
    if (c == ',' || c == ';') {
      name = Trimmed(StrUnquote(StrView(name)).view());
      if (!name.empty()) names.push_back(Upper(name));
      name.clear();
    } else {
      name += c;
    }
  }
  return names;
}

bool IsTextType(char type) { return std::string_view("ABCDF").find(type) != std::string::npos; }

// The text of an expression, or the text as written (unquoted) when it cannot be evaluated.
std::string TextOf(const std::string& expression) {
  StrAreaScope scope;
  const StrRef value = EvalText(StrView(expression));
  if (!value.IsStatus()) return std::string(value.view());
  return Trimmed(StrUnquote(StrView(Trimmed(expression))).view());
}

bool IsDataReference(const std::string& text) {
  const size_t open = text.find('{');
  return open != std::string::npos && open > 0 && text.find('}', open) != std::string::npos;
}

// ---- Building --------------------------------------------------------------------------

// Type, length and label of a one-part field: a data field of the dictionary, or a variable.
void BareReference(FormField& f, uint16_t index, uint16_t count) {
  TargetParts target = SplitTarget(f.spec.label);
  std::string reference = target.name;
  if (!IsDataReference(reference) && VarKindOf(StrView(reference)) == VarKind::kInteger &&
      reference.find('{') == std::string::npos) {
    // A plain word that names a field of the current file.
    char type = 0;
    uint16_t length = 0;
    if (CurrentDataFileFunctions().FieldInfo(StrView(reference + "{}"), &type, &length).ok()) {
      reference += "{}";
    }
  }
  char type = 0;
  uint16_t length = 0;
  if (IsDataReference(reference) &&
      CurrentDataFileFunctions().FieldInfo(StrView(reference), &type, &length).ok()) {
    if (target.op.empty() && count == 2) target.op = index == 0 ? ">=" : "<=";
    f.type = type;
    f.length = length;
    f.label = reference.substr(0, reference.find('{')) + OperatorLabel(target.op) + ":";
    f.spec.target = reference + target.op;
    f.data_reference = reference;
    return;
  }
  f.spec.target = f.spec.label;
  f.label = target.name + ":";
  switch (VarKindOf(StrView(target.name))) {
    case VarKind::kString:
      f.type = 'A';
      f.length = 30;
      break;
    case VarKind::kNumber:
      f.type = '2';
      f.length = 12;
      break;
    default:
      f.type = 'N';
      f.length = 6;
      break;
  }
}

// The type code of part 2; 163 reported with the field's text when it is none.
Status ReadType(FormField& f) {
  const std::string code = TextOf(f.spec.type);
  if (code.empty()) return ReportStatus(kBadInputData, StrView(f.spec.text));
  f.type = AsciiUpper(code[0]);
  const int32_t length = StrToInt(StrView(code.substr(1)));
  f.length = static_cast<uint16_t>(std::clamp(length, 1, 250));
  if (f.type == 'V' && !SysWordTest(kSysCompat, kCompatNoVariableTypes)) {
    StrAreaScope scope;
    const std::string variable = "_V" + std::to_string(f.length) + "$";
    if (!VarFind(StrView(variable)).found()) {
      f.status = kVariableScreenField;
      f.type = 'A';
    } else {
      const std::string given = TextOf(variable);
      f.type = given.empty() ? 'A' : AsciiUpper(given[0]);
      f.length = static_cast<uint16_t>(std::clamp(StrToInt(StrView(given.substr(1))), 1, 250));
    }
  }
  if (f.type != 'Q' && f.type != 'V' && !TypeCodeValid(f.type)) {
    return ReportStatus(kBadInputData, StrView(f.spec.text));
  }
  return kOk;
}

// A label's leading {row,column}: places the field; the label shown is the text after the last '}'.
void ReadBraces(FormField& f, bool* placed) {
  if (f.label.empty() || f.label[0] != '{') return;
  const size_t close = f.label.find('}');
  if (close == std::string::npos) return;
  const std::string inside = f.label.substr(1, close - 1);
  const size_t comma = inside.find(',');
  if (comma != std::string::npos) {
    f.row = StrToInt(StrView(inside.substr(0, comma)));
    f.column = StrToInt(StrView(inside.substr(comma + 1)));
    *placed = true;
  }
  f.label = f.label.substr(f.label.rfind('}') + 1);
}

void ReadFieldOptions(FormScreen& s) {
  const std::string fd = FormOption(s.options, "FD$");
  const std::string assign = FormOption(s.options, "ASSIGN$");
  const std::string alarm = FormOption(s.options, "ALARM$");
  const std::string perform = FormOption(s.options, "PERFORM$");
  const std::string updates = FormOption(s.options, "UPDFIELDS$");
  const std::string windows = FormOption(s.options, "WINDOWS$");
  const std::string widths = FormOption(s.options, "WIDTHS$");
  const std::string types = FormOption(s.options, "TYPES$");
  const std::string clear = FormOption(s.options, "CLEAR$");
  const std::string filedef = FormOption(s.options, "FILEDEF$");
  StrAreaScope scope;
  const StrRef window_list = StrView(windows);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    f.assign = Entry(assign, n);
    f.alarm = Entry(alarm, n);
    f.perform = Entry(perform, n);
    f.updates = Entry(updates, n);
    f.windows = Trimmed(ListField(window_list, ';', n).view());
    if (f.updates.empty() && f.perform.empty()) f.updates = FormOption(s.options, f.name + "$");
    const int32_t width = StrToInt(StrView(Entry(widths, n)));
    if (width > 0) f.width = static_cast<uint16_t>(width);
    const std::string type = Entry(types, n);
    if (!type.empty() && type != "0") f.type = AsciiUpper(type[0]);
    const std::string bound = Entry(filedef, n);
    if (!bound.empty()) {
      f.data_reference = bound;
      f.flags |= kFieldBound;
    }
    f.flags |= StrToInt(StrView(Entry(clear, n))) != 0 ? 0 : kFieldShown;
    if (!f.assign.empty()) f.flags |= kFieldAssigned;
    if (!f.perform.empty()) f.flags |= kFieldPerform;
    if (!f.updates.empty()) f.flags |= kFieldUpdates;
    if (!f.windows.empty()) f.flags |= kFieldWindows;
    if (!f.alarm.empty()) f.flags |= kFieldAlarm;
  }
  (void)fd;
}

// Names the fields from FD$ and generates the missing names; the option text then starts with
// the whole FD$ list.
void NameFields(FormScreen& s, const std::string& given_options) {
  const std::string fd = FormOption(given_options, "FD$");
  bool generated = false;
  std::string list;
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    f.name = Upper(Entry(fd, n));
    if (f.name.empty()) {
      f.name = "_SCRF" + std::to_string(n) + (IsTextType(f.type) ? "$" : "#");
      generated = true;
    }
    list += (n > 1 ? "," : "") + f.name;
  }
  s.options = given_options;
  if (generated) {
    s.options = "FD$=\"" + list + "\"" + (given_options.empty() ? "" : ":" + given_options);
  }
}

void Layout(FormScreen& s, uint16_t layout_flags, const std::vector<bool>& placed) {
  if (layout_flags & kLayoutOneLine) {
    int32_t column = 1;
    for (FormField& f : s.fields) {
      f.row = 1;
      f.column = column;
      column += f.width + 1;
    }
    return;
  }
  int32_t longest = 1;
  for (const FormField& f : s.fields) {
    longest = std::max(longest, static_cast<int32_t>(f.label.size()));
  }
  for (size_t i = 0; i < s.fields.size(); ++i) {
    FormField& f = s.fields[i];
    if (f.spec.row >= 0) f.row = f.spec.row;
    if (f.spec.column >= 0) f.column = f.spec.column;
    if (placed[i] || f.spec.row >= 0 || f.spec.column >= 0) {
      if (f.spec.row < 0 && !placed[i]) f.row = static_cast<int32_t>(i + 1);
      if (f.spec.column < 0 && !placed[i]) f.column = longest + 1;
      continue;
    }
    f.row = static_cast<int32_t>(i + 1);
    f.column = longest + 1;
  }
}

void Editing(FormScreen& s) {
  const std::vector<std::string> hidden = NameList(FormOption(s.options, "HIDDEN$"));
  const std::vector<std::string> noedit = NameList(TextOf(FormOption(s.options, "NOEDIT$")));
  const std::vector<std::string> edit = NameList(FormOption(s.options, "EDIT$"));
  const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const int32_t begin = FormOption(s.options, "BEGINFLD%").empty()
                            ? 0
                            : StrToInt(StrView(FormOption(s.options, "BEGINFLD%"))) - 1;
  s.begin_field = static_cast<uint16_t>(std::max(begin, 0));
  const uint16_t columns = CurrentExtent().columns;
  uint16_t offset = 0;
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    if (listed(hidden, f.name) || f.type == 'Q') f.hidden = true;
    const bool other_file = (f.flags & kFieldBound) && s.main_file != 0 && f.data_file != 0 &&
                            f.data_file != s.main_file;
    if (f.hidden || listed(noedit, f.name) || (other_file && n - 1 != s.begin_field)) {
      f.sequence = 0;
    } else {
      const auto it = std::find(edit.begin(), edit.end(), f.name);
      f.sequence = it != edit.end() ? static_cast<uint16_t>(it - edit.begin() + 1) : n;
      f.flags |= kFieldEditable;
    }
    if (f.type == 'D') f.width = std::min<uint16_t>(f.width, 8);
    if (f.column + f.width > columns && columns > f.column) {
      f.width = static_cast<uint16_t>(columns - f.column);
    }
    f.offset = offset;
    offset = static_cast<uint16_t>(offset + f.length);
  }
  s.buffer_length = offset;
}

std::string ShortName(const FormScreen& s) {
  const size_t each = std::max<size_t>(kShortNameLength / std::max<size_t>(s.fields.size(), 1), 1);
  std::string name;
  for (const FormField& f : s.fields) {
    name += f.label.substr(0, each);
    if (name.size() >= kShortNameLength) break;
  }
  return name.substr(0, kShortNameLength);
}

// ---- Values ----------------------------------------------------------------------------

FormField* FieldAt(FormScreen& s, uint16_t n) {
  return n >= 1 && n <= s.fields.size() ? &s.fields[n - 1] : nullptr;
}

std::string ValueIn(const std::string& buffer, const FormField& f) {
  std::string value = buffer.substr(f.offset, f.length);
  if (f.type != 'F') {
    const size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
  }
  return value;
}

WinHandle ControlOf(const FormWindow& w, uint16_t n) {
  return Host().FindControl(w.native, static_cast<uint16_t>(kIdFieldBase + n));
}

void ShowValue(const FormWindow& w, const FormField& f, uint16_t n) {
  const WinHandle control = ControlOf(w, n);
  if (control == kNoWindow) return;
  StrAreaScope scope;
  const std::string value = ValueIn(w.values, f);
  const StrRef shown = value.empty() ? StrLit("") : FormatDisplay(f.type, StrView(value), f.width);
  // The control aligns the text itself: the blanks of the display form would fill its limit.
  (void)Host().SetText(control, shown.IsStatus() ? StrView(value) : StrTrim(shown, kTrimBoth));
}

Status StoreInto(FormWindow& w, uint16_t n, StrRef value, uint16_t flags, bool* changed);

// Recomputes the fields that depend on field n, and theirs, each at most once.
Status RecomputeFrom(FormWindow& w, uint16_t n) {
  FormScreen& s = ScreenOf(w);
  std::vector<bool> done(s.fields.size() + 1, false);
  std::vector<uint16_t> pending = {n};
  done[n] = true;
  Status first = kOk;
  while (!pending.empty()) {
    const uint16_t from = pending.front();
    pending.erase(pending.begin());
    const FormField& f = s.fields[from - 1];
    if (from != n && !f.perform.empty()) {
      const Status status = EvalStatus(StrView(f.perform));
      if (first.ok() && !status.ok()) first = status;
    }
    for (const std::string& name : NameList(f.updates)) {
      const uint16_t next = FormFieldByName(s, name);
      if (next == 0 || done[next]) continue;
      done[next] = true;
      const Status status = FormFieldRecompute(next);
      if (first.ok() && !status.ok()) first = status;
      pending.push_back(next);
    }
  }
  return first;
}

Status StoreInto(FormWindow& w, uint16_t n, StrRef value, uint16_t flags, bool* changed) {
  FormScreen& s = ScreenOf(w);
  FormField* f = FieldAt(s, n);
  if (!f) return kDataOutBound;
  if (value.IsStatus()) return StrCheck(value);
  StrAreaScope scope;
  StrRef stored = value;
  if ((flags & kStoreParse) && f->type != 'Q') {
    stored = ParseInput(f->type, value, f->length);
    if (stored.IsStatus()) return ReportStatus(StrCheck(stored), value);
  }
  std::string text(stored.view());
  if ((flags & kStoreTrim) && f->type != 'F') {
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  text.resize(f->length, ' ');
  *changed = w.values.compare(f->offset, f->length, text) != 0;
  w.values.replace(f->offset, f->length, text);
  if ((flags & kStoreShow) && !f->hidden) ShowValue(w, *f, n);
  Status status = kOk;
  if ((flags & kStoreRecord) && (f->flags & kFieldMainFile) && !f->data_reference.empty()) {
    const StrRef quoted = StrQuote(StrView(ValueIn(w.values, *f)), '\'');
    status = quoted.IsStatus()
                 ? StrCheck(quoted)
                 : EvalStatus(StrView(f->data_reference + "=" + std::string(quoted.view())));
  }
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
  const StrRef text = StrFormat(expression.size() + 64, Message(17),
                                {IntToStr(static_cast<int16_t>(n)), StrView(expression)});
  if (!text.IsStatus()) (void)ShowMessage(text, StrLit(""), 0);
}

}  // namespace

// ---- Interface -------------------------------------------------------------------------

FormScreen* CurrentFormScreen() {
  FormWindow* w = CurrentFormWindow();
  return w ? &ScreenOf(*w) : nullptr;
}

FormWindow* CurrentFormWindow() {
  return g_forms.windows.empty() ? nullptr : &g_forms.windows.back();
}

FormWindow* FormWindowOf(WinHandle native) {
  for (auto it = g_forms.windows.rbegin(); it != g_forms.windows.rend(); ++it) {
    if (it->native == native) return &*it;
  }
  return nullptr;
}

FormScreen& ScreenOf(const FormWindow& window) { return *g_forms.screens[window.screen]; }

uint16_t FormFieldByName(const FormScreen& screen, std::string_view name) {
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

Status AcceptWinSelect(StrRef spec_text, uint16_t layout_flags) {
  FormSpec spec;
  Status status = ParseFormSpec(spec_text, &spec);
  if (!status.ok()) return status;
  auto screen = std::make_unique<FormScreen>();
  FormScreen& s = *screen;
  // The options are read from the text as given while the screen is built.
  const std::string given = spec.options;
  std::vector<bool> placed(spec.fields.size(), false);
  const uint16_t count = static_cast<uint16_t>(spec.fields.size());
  for (uint16_t i = 0; i < count; ++i) {
    FormField f;
    f.spec = spec.fields[i];
    if (f.spec.parts == 1) {
      BareReference(f, i, count);
    } else {
      f.label = TextOf(f.spec.label);
      bool braces = false;
      ReadBraces(f, &braces);
      placed[i] = braces;
      status = ReadType(f);
      if (!status.ok()) return status;
    }
    if (f.type == 'P') {
      f.type = 'A';
      f.password = true;
    }
    f.width = f.length;
    s.fields.push_back(std::move(f));
  }
  NameFields(s, given);
  ReadFieldOptions(s);
  Layout(s, layout_flags, placed);
  Editing(s);
  const std::vector<std::string> bounds = NameList(FormOption(s.options, "BOUNDS$"));
  if (bounds.size() >= 2) {
    s.first = FormFieldByName(s, bounds[0]);
    s.last = FormFieldByName(s, bounds[1]);
  }
  const std::string keymap = FormOption(s.options, "KEYMAP%");
  s.keymap = static_cast<int16_t>(StrToInt(StrView(keymap)));
  if (!keymap.empty()) SysWordSet(kSysKeyMap, s.keymap);
  s.short_name = ShortName(s);
  s.uses = 1;

  FormWindow w;
  w.screen = g_forms.screens.size();
  w.first = s.first;
  w.last = s.last;
  w.native = WinTop();
  w.values.assign(s.buffer_length, ' ');
  w.previous = w.values;
  const std::vector<uint16_t> order = [&] {
    std::vector<uint16_t> list;
    for (uint16_t n = 1; n <= s.fields.size(); ++n) {
      if (s.fields[n - 1].sequence != 0) list.push_back(n);
    }
    return list;
  }();
  w.current = s.begin_field < s.fields.size() ? static_cast<uint16_t>(s.begin_field + 1) : 1;
  g_forms.screens.push_back(std::move(screen));
  g_forms.windows.push_back(std::move(w));
  if (!order.empty()) {
    const std::vector<uint16_t> navigation = FormNavigationList();
    if (!navigation.empty() && FormOption(s.options, "BEGINFLD%").empty()) {
      CurrentFormWindow()->current = navigation.front();
    }
  }
  SysWordSet(kSysCurEdFld, static_cast<int16_t>(CurrentFormWindow()->current));

  if (!(layout_flags & kLayoutOneLine)) {
    for (const FormField& f : s.fields) {
      if (f.hidden || f.label.empty()) continue;
      const int32_t column = std::max<int32_t>(f.column - static_cast<int32_t>(f.label.size()), 0);
      (void)WinLabel(f.row, column, StrView(f.label));
    }
  }
  // Kept values belong to the form whose short name they carry.
  StrAreaScope scope;
  if (SlotGet(kGroupDiagnostics, kDiagKeptName).view() != s.short_name) {
    (void)SlotSet(kGroupDiagnostics, kDiagKeptValues, StrLit(""));
    (void)SlotSet(kGroupDiagnostics, kDiagKeptName, StrView(s.short_name));
  }
  return kOk;
}

Status ScreenSetWin(uint16_t flags) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenSetWin"));
  if (flags & 1) return SlotClearGroup(kGroupQueueB);
  FormScreen& s = ScreenOf(*w);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    if (w->first != 0 && n >= w->first && n <= w->last) continue;
    FieldControlDesc desc;
    desc.field = n;
    desc.row = f.row;
    desc.column = f.column;
    desc.width = f.width;
    desc.length = f.length;
    desc.type = f.hidden ? 'Q' : f.password ? 'P' : f.type;
    desc.editable = f.sequence != 0;
    Status status = kOk;
    (void)WinFieldControl(desc, nullptr, &status);
    if (!status.ok()) return status;
  }
  return kOk;
}

Status ScreenActionSet(Status (*action)(WinHandle, ActionCode), CompletionHandler completion) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenActionSet"));
  if (w->flags & kFormNoHandler) return kOk;
  WinSetActionHandler(w->native, action);
  w->completion = completion;
  return kOk;
}

Status ScreenActionWinDefault(ActionCode action) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return ReportStatus(kInternalError, StrLit("ScreenActionWinDefault"));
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
  for (size_t i = g_forms.windows.size(); i-- > 0;) {
    if (g_forms.windows[i].native != native) continue;
    const size_t screen = g_forms.windows[i].screen;
    g_forms.windows.erase(g_forms.windows.begin() + static_cast<ptrdiff_t>(i));
    FormScreen& s = *g_forms.screens[screen];
    if (s.uses > 0) --s.uses;
    // Screens go from the end: the newest is the one whose last window closed.
    while (!g_forms.screens.empty() && g_forms.screens.back()->uses == 0) {
      g_forms.screens.pop_back();
    }
    break;
  }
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

void FormSetCurrentField(uint16_t field) {
  FormWindow* w = CurrentFormWindow();
  if (!w || field == 0 || field > ScreenOf(*w).fields.size()) return;
  w->current = field;
  SysWordSet(kSysCurEdFld, static_cast<int16_t>(field));
  const WinHandle control = ControlOf(*w, field);
  if (control != kNoWindow && Host().GetFocus() != control) Host().SetFocus(control);
}

Status FormFieldRecompute(uint16_t field) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return kDataOutBound;
  FormField* f = FieldAt(ScreenOf(*w), field);
  if (!f) return kDataOutBound;
  StrAreaScope scope;
  std::string expression;
  if (f->flags & kFieldAssigned) {
    expression = f->assign;
  } else if (!f->data_reference.empty()) {
    expression = f->data_reference;
  } else {
    return kOk;
  }
  const StrRef value = EvalText(StrView(expression));
  if (value.IsStatus()) {
    BadParams(field, expression);
    return kOk;
  }
  bool changed = false;
  const uint16_t flags = kStoreParse | kStoreTrim | kStoreShow;
  const Status status = StoreInto(*w, field, value, flags, &changed);
  if (!status.ok()) BadParams(field, expression);
  return kOk;
}

Status FormFieldCheck(uint16_t field) {
  FormWindow* w = CurrentFormWindow();
  if (!w) return kOk;
  const FormField* f = FieldAt(ScreenOf(*w), field);
  if (!f || f->alarm.empty()) return kOk;
  StrAreaScope scope;
  const CheckParts check = SplitCheck(f->alarm);
  bool truth = false;
  const Status status = EvalCondition(StrView(check.condition), &truth);
  if (!status.ok()) return status;
  if (truth) return kOk;
  const std::string text = check.message.empty() ? check.condition : TextOf(check.message);
  return ReportStatus(kBadUserData, StrView(text));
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
    if (f.sequence == 0 || f.hidden) continue;
    auto same = std::find_if(order.begin(), order.end(),
                             [&](const auto& entry) { return entry.first == f.sequence; });
    if (same != order.end()) {
      same->second = n;
    } else {
      order.emplace_back(f.sequence, n);
    }
  }
  std::stable_sort(order.begin(), order.end());
  for (const auto& entry : order) list.push_back(entry.second);
  return list;
}

StrRef FormFieldVariable(StrRef name, int mode) {
  for (auto it = g_forms.windows.rbegin(); it != g_forms.windows.rend(); ++it) {
    FormScreen& s = ScreenOf(*it);
    const uint16_t n = FormFieldByName(s, name.view());
    if (n == 0) continue;
    const FormField& f = s.fields[n - 1];
    if (mode == kNameAssign) {
      const StrRef value = StrAreaTop();
      StrRef text = value;
      if (VarKindOf(name) != VarKind::kString) text = NumberToText(NumberAt(value));
      bool changed = false;
      const Status status = StoreInto(*it, n, text, kStoreTyped, &changed);
      return status.ok() ? StrLit("") : StrError(status);
    }
    std::string value = ValueIn(it->values, f);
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
  if (!w) return true;
  const FormField* f = FieldAt(ScreenOf(*w), field);
  return f && f->sequence != 0;
}

Status StoreText(WinHandle native, uint16_t field, StrRef text) {
  FormWindow* w = FormWindowOf(native);
  if (!w) return kOk;
  const FormField* f = FieldAt(ScreenOf(*w), field);
  if (!f || f->sequence == 0) return kOk;
  bool changed = false;
  return StoreInto(*w, field, text, kStoreTyped, &changed);
}

// Screens are the forms'; windows are every window of the stack (the main window with them).
void Counts(uint16_t* screens, uint16_t* windows) {
  *screens = static_cast<uint16_t>(g_forms.screens.size());
  *windows = static_cast<uint16_t>(StackCount());
}

const FormFieldOps kFieldOps{&CheckCurrent, &CurrentField, &Editable, &StoreText};

// The task parameters of the current form are its option text.
StrRef CurrentParams() {
  const FormScreen* s = CurrentFormScreen();
  return s ? StrView(s->options) : StrLit("");
}

const TaskWindowTexts kWindowTexts{&CurrentParams, nullptr};

}  // namespace

void FormsInstall() {
  SetFormFieldOps(&kFieldOps);
  SetFormCounter(&Counts);
  SetTaskWindowTexts(&kWindowTexts);
}

void FormsReset() {
  SetTaskWindowTexts(nullptr);
  g_forms.windows.clear();
  g_forms.screens.clear();
}

}  // namespace engine
