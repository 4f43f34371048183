// Splitting field specifications and reading form options.
#include "engine/ui/form_spec.h"

#include <cctype>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/lang/expression.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {

// Five slots take the parts in order (label, type, target, initial, assign-to). A sixth part makes
// the field malformed.
constexpr uint16_t kMaxParts = 5;
// Both marks are searched outside quotes and brackets, so a "/ROW=" inside a quoted label does not
// place the field.
constexpr std::string_view kRowMark = "/ROW=";
constexpr std::string_view kColumnMark = "/COL=";

// Walks a text and calls `at` with each position that lies outside quotes and brackets;
// `at` answers false to stop. Quotes are both ' and "; brackets are (), [] and {}.
template <typename Visit>
void WalkOutside(std::string_view text, Visit at) {
  // quote holds the quote character that opened the current string, 0 outside one. depth counts
  // open brackets of any kind, so ')' also closes '['.
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    // An opening bracket raises depth before the check, so its own position is not visited while
    // its closer is: in "a(b)c" the visited positions are 0, 3 and 4. A stray closer at depth 0
    // leaves depth at 0.
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    if (depth == 0 && !at(i)) return;
  }
}

// The position of `what` outside quotes and brackets, npos when none.
size_t FindOutside(std::string_view text, std::string_view what) {
  size_t found = std::string_view::npos;
  WalkOutside(text, [&](size_t i) {
    // Only the start of a match must lie outside quotes and brackets, and the first such match
    // wins.
    if (text.substr(i, what.size()) != what) return true;
    found = i;
    return false;
  });
  return found;
}

std::vector<std::string> SplitOutside(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  WalkOutside(text, [&](size_t i) {
    if (text[i] == sep) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  // The result always has one more part than there are separators outside quotes and brackets. An
  // empty text gives one empty part, and a trailing separator gives a trailing empty part.
  parts.emplace_back(text.substr(start));
  return parts;
}

Status Malformed(std::string_view text) {
  return ReportStatus(kBadInputData, StrView(std::string(text)));
}

// Reads the number after a placement mark; false when there is none.
bool PlacementNumber(std::string_view text, size_t at, int32_t* value) {
  size_t i = at;
  int32_t n = 0;
  // Reading stops once n reaches 10000, so at most five digits are taken: "/ROW=123456" yields
  // 12345 and the last digit is ignored.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 10000) {
    n = n * 10 + (text[i] - '0');
    ++i;
  }
  // A mark followed by a non-digit or by the end of the text has no number.
  if (i == at) return false;
  *value = n;
  return true;
}

Status ParseField(std::string_view text, FieldSpec* field) {
  std::string_view body = text;
  const size_t row = FindOutside(text, kRowMark);
  const size_t column = FindOutside(text, kColumnMark);
  // The body ends at whichever mark comes first, so "/COL=" may precede "/ROW=". The numbers are
  // read from the full text, each after its own first mark.
  const size_t cut = std::min(row, column);
  if (cut != std::string_view::npos) body = text.substr(0, cut);
  if (row != std::string_view::npos && !PlacementNumber(text, row + kRowMark.size(), &field->row)) {
    return Malformed(text);
  }
  if (column != std::string_view::npos &&
      !PlacementNumber(text, column + kColumnMark.size(), &field->column)) {
    return Malformed(text);
  }
  field->text = std::string(body);
  const std::vector<std::string> parts = SplitOutside(body, ':');
  if (parts.size() > kMaxParts) return Malformed(text);
  std::string* slots[kMaxParts] = {&field->label, &field->type, &field->target, &field->initial,
                                   &field->assign_to};
  for (size_t i = 0; i < parts.size(); ++i) *slots[i] = parts[i];
  field->parts = static_cast<uint16_t>(parts.size());
  const auto blank = [](const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
  };
  // A field with a blank label and no type, or a blank type, is empty: "" and " : " are refused,
  // while ":'A10'" passes.
  if (blank(field->label) && (field->parts == 1 || blank(field->type))) return Malformed(text);
  return kOk;
}

}  // namespace

Status ParseFormSpec(StrRef spec_ref, FormSpec* out) {
  *out = FormSpec{};
  if (spec_ref.IsStatus()) return StrCheck(spec_ref);
  std::string spec(spec_ref.view());
  // Without any ':' two or more ';'-separated parts make ';' the part separator.
  if (spec.find(':') == std::string::npos && SplitOutside(spec, ';').size() >= 2) {
    WalkOutside(spec, [&](size_t i) {
      if (spec[i] == ';') spec[i] = ':';
      return true;
    });
  }
  std::string_view fields = spec;
  // Options start at the first " /" outside quotes, so placement marks must follow their field
  // without a blank.
  const size_t options = FindOutside(spec, " /");
  if (options != std::string_view::npos) {
    fields = std::string_view(spec).substr(0, options);
    out->options = spec.substr(options + 2);
  }
  if (fields.find_first_not_of(" \t") == std::string_view::npos) return Malformed(spec);
  for (const std::string& text : SplitOutside(fields, ',')) {
    FieldSpec field;
    const Status status = ParseField(text, &field);
    if (!status.ok()) return status;
    out->fields.push_back(std::move(field));
  }
  return kOk;
}

TargetParts SplitTarget(const std::string& target) {
  static constexpr std::string_view kOperators[] = {"==", ">=", "<=", "<>", ">", "<"};
  std::string trimmed = target;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  for (const std::string_view op : kOperators) {
    // The target must be longer than the operator, so a target that is only "==" comes back whole
    // with no operator. Because "<>" is tried before ">", "A<>" splits into "A" and "<>" rather
    // than "A<" and ">".
    if (trimmed.size() > op.size() && trimmed.ends_with(op)) {
      return {trimmed.substr(0, trimmed.size() - op.size()), std::string(op)};
    }
  }
  return {trimmed, ""};
}

CheckParts SplitCheck(const std::string& entry) {
  size_t last = std::string::npos;
  // The last ';' outside quotes and brackets splits the entry: "X>0;'Too; small'" gives "X>0" and
  // "'Too; small'".
  WalkOutside(entry, [&](size_t i) {
    if (entry[i] == ';') last = i;
    return true;
  });
  if (last == std::string::npos) return {entry, ""};
  return {entry.substr(0, last), entry.substr(last + 1)};
}

std::string OperatorLabel(const std::string& op) {
  // The order of message 0080.
  static constexpr std::string_view kOrder[] = {">", "<", "==", ">=", "<=", "<>"};
  // The position in this order picks entry position + 1 of message 80's comma list: ">=" is at 3,
  // so entry 4.
  for (uint16_t i = 0; i < std::size(kOrder); ++i) {
    if (op != kOrder[i]) continue;
    // The scope releases what ListField put in the string area. The result is copied into a
    // std::string before that happens.
    StrAreaScope scope;
    return std::string(ListField(Message(80), ',', static_cast<uint16_t>(i + 1)).view());
  }
  return {};
}

std::string FormOption(const std::string& options, std::string_view name) {
  StrAreaScope scope;
  const StrRef text = StrView(options);
  const int16_t aux = SysWord(kSysAux);
  // A nonzero _AUX picks that entry (from 1) of the diagnostics context names. The option is then
  // first looked up as "CONTEXT.name".
  if (aux != 0) {
    const StrRef context =
        ListField(SlotGet(kGroupDiagnostics, kDiagContextNames), ',', static_cast<uint16_t>(aux));
    if (!context.empty()) {
      const std::string key = std::string(context.view()) + "." + std::string(name);
      const StrRef value = ParamCopy(text, StrView(key));
      // A status result counts as no value, and the lookup falls through to the plain name.
      if (!value.IsStatus()) return std::string(value.view());
    }
  }
  const StrRef value = ParamCopy(text, StrView(name));
  if (!value.IsStatus()) return std::string(value.view());
  if (name.find('(') != std::string_view::npos) return {};
  std::string variable;
  // Every '%' is dropped: "%EDIT%" is looked up as "EDIT". Only an existing variable is evaluated,
  // and a failed evaluation also gives empty.
  for (const char c : name) {
    if (c != '%') variable += c;
  }
  if (!VarFind(StrView(variable)).found()) return {};
  const StrRef current = EvalText(StrView(variable));
  return current.IsStatus() ? std::string() : std::string(current.view());
}

}  // namespace engine
