// The field specification of a form: one text that lists the fields, each with a label, a type
// code, a target, a default and an assign-to variable, followed by the form's options after " /".
//
//   'Code:':'A10':CODE{}==,'Qty:':'26':QTY#:1/ROW=3/COL=20 /EDIT$="_SCRF2#":HIDDEN$="..."
//
// Fields are separated by commas outside quotes, the parts of a field by ':' (by ';' when the
// whole specification has no ':' but two or more ';'-separated parts), and "/ROW=" and "/COL="
// after a field place it. The parts are kept as written: the form evaluates them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

struct FieldSpec {
  std::string text;  // the field as written, placement cut off
  uint16_t parts = 0;
  std::string label;      // part 1 (an expression), or the bare reference of a one-part field
  std::string type;       // part 2 (an expression giving a type code)
  std::string target;     // part 3
  std::string initial;    // part 4: the default, an expression
  std::string assign_to;  // part 5
  int32_t row = -1;       // "/ROW=", -1 when not given
  int32_t column = -1;    // "/COL="
};

struct FormSpec {
  std::vector<FieldSpec> fields;
  std::string options;  // after " /", as written
};

// Splits a specification. 163 reported with the offending text for a field with more than five
// parts, an empty field, or a placement that is no number.
[[nodiscard]] Status ParseFormSpec(StrRef spec, FormSpec* out);

// The comparison operator a target ends with ("==", ">=", "<=", "<>", ">", "<"), and the
// target without it; an empty operator for a plain target.
struct TargetParts {
  std::string name;
  std::string op;
};
TargetParts SplitTarget(const std::string& target);

// The text message 0080 gives an operator: "(Bigger than)", "(From)" ...; empty for none.
std::string OperatorLabel(const std::string& op);

// A field check (ALARM$ entry): a condition, optionally followed by ';' and an expression giving
// the message shown when the condition does not hold (the last ';' outside quotes and brackets).
struct CheckParts {
  std::string condition;
  std::string message;
};
CheckParts SplitCheck(const std::string& entry);

// The value of a form option in `options` (NAME="value" items separated by ':'): looked up
// under the context of _AUX first ("LINE.EDIT$"), then under the plain name, then as the
// variable of that name with every '%' dropped (none for names with parentheses). Empty when
// none of them gives a value. Quotes around the value are removed.
std::string FormOption(const std::string& options, std::string_view name);

}  // namespace engine
