// Building screens: from a field specification (the fields' parts evaluated, laid out, named and
// typed) or from the lines of a screen file, with the options every screen reads.
#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/lang/format_params.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/variables.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/forms.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace forms_internal {

FormTables& Tables() { return EnginePart<FormTables>(); }

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

std::string Entry(const std::string& list, uint16_t n) {
  StrAreaScope scope;
  return Trimmed(ListField(StrView(list), ',', n).view());
}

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

std::string TextOf(const std::string& expression) {
  StrAreaScope scope;
  const StrRef value = EvalText(StrView(expression));
  if (!value.IsStatus()) return std::string(value.view());
  return Trimmed(StrUnquote(StrView(Trimmed(expression))).view());
}

}  // namespace forms_internal

using namespace forms_internal;

namespace {

constexpr uint16_t kCompatNoVariableTypes = 1024;  // _COMPAT: "V" fields keep their letter
constexpr uint16_t kDiagKeptValues = 7;
constexpr uint16_t kDiagKeptName = 6;
constexpr size_t kShortNameLength = 8;

bool IsTextType(char type) { return std::string_view("ABCDF").find(type) != std::string::npos; }

// The widest a date field is shown: its long-year date where the company's formats write
// four-digit years, else its short date.
uint16_t DateWidthLimit() {
  return CurrentDateOrder().four_digit_years ? kLongDateWidth : kShortDateWidth;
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
    DataFileFunctions::FieldFacts facts;
    if (CurrentDataFileFunctions().FieldInfo(StrView(reference + "{}"), &facts).ok()) {
      reference += "{}";
    }
  }
  DataFileFunctions::FieldFacts facts;
  if (IsDataReference(reference) &&
      CurrentDataFileFunctions().FieldInfo(StrView(reference), &facts).ok()) {
    if (target.op.empty() && count == 2) target.op = index == 0 ? ">=" : "<=";
    f.type = facts.type;
    f.length = facts.length;
    // Labelled by the field's caption, as its users know it.
    const std::string name =
        facts.caption.empty() ? reference.substr(0, reference.find('{')) : facts.caption;
    const std::string comparison = OperatorLabel(target.op);
    f.label = name + (comparison.empty() ? "" : " " + comparison) + ":";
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

// Binds a field to the data field an entry of FILEDEF$ names: NAME{FILE}, or "file;field".
// False when the entry names no field.
bool BindField(FormField& f, const std::string& entry) {
  std::string reference = entry;
  const size_t semicolon = entry.find(';');
  if (semicolon != std::string::npos) {
    reference =
        Trimmed(entry.substr(semicolon + 1)) + "{" + Trimmed(entry.substr(0, semicolon)) + "}";
  }
  DataFileFunctions::FieldFacts facts;
  if (!CurrentDataFileFunctions().FieldInfo(StrView(reference), &facts).ok()) return false;
  f.data_reference = reference;
  f.data_file = facts.file;
  f.data_field = facts.field;
  f.flags |= kFieldBound;
  return true;
}

// The data bindings of FILEDEF$: entry n binds field n, entry n + 1 after the last field names the
// main data file of a screen that has none. With bit 4 of _SCRSTAT a field without entry is bound
// to the main file's field of its own name, as a text of that field's length. 163 reported with
// an entry that names no field.
Status ReadBindings(FormScreen& s) {
  const std::string filedef = FormOption(s.options, "FILEDEF$");
  const uint16_t count = static_cast<uint16_t>(s.fields.size());
  const std::string main = Entry(filedef, static_cast<uint16_t>(count + 1));
  if (s.main_file == 0 && !main.empty()) {
    DataFileFunctions::FieldFacts facts;
    if (!CurrentDataFileFunctions().FieldInfo(StrView("1{" + main + "}"), &facts).ok()) {
      return ReportStatus(kBadInputData, StrView(main));
    }
    s.main_file = facts.file;
  }
  for (uint16_t n = 1; n <= count; ++n) {
    FormField& f = s.fields[n - 1];
    const std::string entry = Entry(filedef, n);
    if (!entry.empty()) {
      if (!BindField(f, entry)) return ReportStatus(kBadInputData, StrView(entry));
    } else if (s.main_file != 0 && SysWordTest(kSysScrStat, kScrStatBindByName) &&
               f.data_reference.empty()) {
      std::string name = f.name;
      while (!name.empty() && (name.back() == '$' || name.back() == '#')) name.pop_back();
      if (BindField(f, name + "{" + std::to_string(s.main_file) + "}")) {
        DataFileFunctions::FieldFacts facts;
        (void)CurrentDataFileFunctions().FieldInfo(StrView(f.data_reference),
                                                   &facts);  // an unknown field keeps the defaults
        f.type = 'A';
        f.length = facts.length;
        f.width = facts.length;
      }
    }
    if ((f.flags & kFieldBound) && f.data_file == s.main_file && s.main_file != 0) {
      f.flags |= kFieldMainFile;
    }
  }
  return kOk;
}

void ReadFieldOptions(FormScreen& s) {
  const std::string assign = FormOption(s.options, "ASSIGN$");
  const std::string alarm = FormOption(s.options, "ALARM$");
  const std::string perform = FormOption(s.options, "PERFORM$");
  const std::string updates = FormOption(s.options, "UPDFIELDS$");
  const std::string windows = FormOption(s.options, "WINDOWS$");
  const std::string widths = FormOption(s.options, "WIDTHS$");
  const std::string types = FormOption(s.options, "TYPES$");
  const std::string clear = FormOption(s.options, "CLEAR$");
  StrAreaScope scope;
  const StrRef window_list = StrView(windows);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    FormField& f = s.fields[n - 1];
    f.assign = Entry(assign, n);
    f.alarm = Entry(alarm, n);
    f.perform = Entry(perform, n);
    f.updates = Entry(updates, n);
    // Entry n of the comma list, itself a ';'-list of comma lists (quoted in the entry).
    f.windows = Trimmed(StrUnquote(StrTrim(ListField(window_list, ',', n), kTrimBoth)).view());
    if (f.updates.empty() && f.perform.empty()) f.updates = FormOption(s.options, f.name + "$");
    const int32_t width = StrToInt(StrView(Entry(widths, n)));
    if (width > 0) f.width = static_cast<uint16_t>(width);
    const std::string type = Entry(types, n);
    if (!type.empty() && type != "0") f.type = AsciiUpper(type[0]);
    f.flags |= StrToInt(StrView(Entry(clear, n))) != 0 ? 0 : kFieldShown;
    if (!f.assign.empty()) f.flags |= kFieldAssigned;
    if (!f.perform.empty()) f.flags |= kFieldPerform;
    if (!f.updates.empty()) f.flags |= kFieldUpdates;
    if (!f.windows.empty()) f.flags |= kFieldWindows;
    if (!f.alarm.empty()) f.flags |= kFieldAlarm;
  }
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
  // NOEDIT$ is an expression giving the list; a list written as it stands is taken too.
  const std::string noedit_text = FormOption(s.options, "NOEDIT$");
  std::vector<std::string> noedit = NameList(TextOf(noedit_text));
  for (const std::string& name : NameList(noedit_text)) noedit.push_back(name);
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
    if (f.type == 'D') f.width = std::min(f.width, DateWidthLimit());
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

}  // namespace

namespace {

// Names, options, layout and editing of the fields of a new screen; then the screen and its
// window become current. `placed`: the fields the specification placed itself.
Status FinishScreen(std::unique_ptr<FormScreen> screen, const std::string& given,
                    uint16_t layout_flags, const std::vector<bool>& placed) {
  FormScreen& s = *screen;
  NameFields(s, given);
  const Status bound = ReadBindings(s);
  if (!bound.ok()) return bound;
  // A field of a screen file has no specification: its value goes to its own variable.
  for (FormField& f : s.fields) {
    if (f.spec.label.empty() && f.spec.target.empty()) f.spec.target = f.name;
  }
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
  if (s.short_name.empty()) s.short_name = ShortName(s);
  s.uses = 1;

  FormWindow w;
  w.screen = Tables().screens.size();
  w.first = s.first;
  w.last = s.last;
  w.native = WinTop();
  w.values.assign(s.buffer_length, ' ');
  w.previous = w.values;
  w.current = s.begin_field < s.fields.size() ? static_cast<uint16_t>(s.begin_field + 1) : 1;
  Tables().screens.push_back(std::move(screen));
  Tables().windows.push_back(std::move(w));
  const std::vector<uint16_t> navigation = FormNavigationList();
  if (!navigation.empty() && FormOption(s.options, "BEGINFLD%").empty()) {
    CurrentFormWindow()->current = navigation.front();
  }
  SysWordSet(kSysCurEdFld, static_cast<int16_t>(CurrentFormWindow()->current));

  if (!(layout_flags & (kLayoutOneLine | kLayoutLabelsGiven))) {
    for (const FormField& f : s.fields) {
      if (f.hidden || f.label.empty()) continue;
      const int32_t column = std::max<int32_t>(f.column - static_cast<int32_t>(f.label.size()), 0);
      (void)WinLabel(f.row, column, StrView(f.label));  // display only
    }
  }
  // Kept values belong to the form whose short name they carry.
  StrAreaScope scope;
  if (SlotGet(kGroupDiagnostics, kDiagKeptName).view() != s.short_name) {
    (void)SlotSet(kGroupDiagnostics, kDiagKeptValues, StrLit(""));  // kept values are a convenience
    (void)SlotSet(kGroupDiagnostics, kDiagKeptName,
                  StrView(s.short_name));  // kept values are a convenience
  }
  return kOk;
}

// A decimal number in columns [at, at + n) of a screen-file line; false when they hold anything
// but digits and blanks, or lie beyond the line.
bool LineNumber(const std::string& line, size_t at, size_t n, int32_t* value) {
  if (line.size() < at + n) return false;
  int32_t number = 0;
  bool digit = false;
  for (size_t i = at; i < at + n; ++i) {
    const char c = line[i];
    if (c == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
    digit = true;
  }
  *value = digit ? number : 0;
  return true;
}

}  // namespace

Status AcceptWinSelect(StrRef spec_text, uint16_t layout_flags) {
  FormSpec spec;
  Status status = ParseFormSpec(spec_text, &spec);
  if (!status.ok()) return status;
  auto screen = std::make_unique<FormScreen>();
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
    // A form laid out from its list of fields has room for a date's four-digit year where the
    // company writes them; a screen drawn field by field keeps the widths it was drawn with.
    if (f.type == 'D' && f.width == kShortDateWidth) f.width = DateWidthLimit();
    screen->fields.push_back(std::move(f));
  }
  // The options are read from the text as given while the screen is built.
  return FinishScreen(std::move(screen), spec.options, layout_flags, placed);
}

Status ScreenFromLines(const std::vector<std::string>& lines, const std::string& options,
                       const std::string& short_name, uint8_t main_file) {
  auto screen = std::make_unique<FormScreen>();
  screen->short_name = short_name;
  screen->main_file = main_file;
  std::vector<std::pair<FormField, std::string>> labels;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    int32_t row = 0;
    int32_t column = 0;
    if (!LineNumber(line, 1, 2, &row) || !LineNumber(line, 3, 2, &column)) {
      return ReportStatus(kBadInputData, StrView(line));
    }
    if (line[0] == '0') {
      FormField label;
      label.row = row;
      label.column = column;
      labels.emplace_back(label, line.substr(5));
      continue;
    }
    if (line[0] != '1') continue;  // other line types belong to the caller
    int32_t file = 0;
    int32_t number = 0;
    int32_t length = 0;
    if (!LineNumber(line, 5, 2, &file) || !LineNumber(line, 7, 2, &number) ||
        !LineNumber(line, 9, 2, &length) || line.size() < 12 || length == 0) {
      return ReportStatus(kBadInputData, StrView(line));
    }
    FormField f;
    f.spec.text = line;
    f.spec.type = "'" + std::string(1, line[11]) + std::to_string(length) + "'";
    f.row = row;
    f.column = column;
    const Status status = ReadType(f);
    if (!status.ok()) return ReportStatus(kBadInputData, StrView(line));
    if (f.type == 'P') {
      f.type = 'A';
      f.password = true;
    }
    f.width = f.length;
    if (file != 0) {
      f.data_file = static_cast<uint8_t>(file);
      f.data_field = static_cast<uint16_t>(number);
      f.data_reference = std::to_string(number) + "{" + std::to_string(file) + "}";
      f.flags |= kFieldBound;
    }
    screen->fields.push_back(std::move(f));
  }
  std::vector<bool> placed(screen->fields.size(), true);
  const Status status = FinishScreen(std::move(screen), options, kLayoutLabelsGiven, placed);
  if (!status.ok()) return status;
  for (const auto& [label, text] : labels)
    (void)WinLabel(label.row, label.column, StrView(text));  // display only
  return kOk;
}

}  // namespace engine
