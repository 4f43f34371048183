// The language driven with values: assigning a variable or a field, reading one, calling a
// function, with every value handed over as it is. No expression text is built, so a value
// holding quotes of both kinds, commas, semicolons or brackets arrives unchanged, which a value
// pasted into a text such as NAME='value' cannot promise.
//
// Targets and names are those an expression writes: a plain variable (NAME, NAME#, NAME$, the
// system variables and the names beginning with '_' that the name resolver serves) or a field
// reference FIELD{FILE}. A failure is reported with the name (the detail text of error_latch.h)
// and latched, as a failing evaluation is.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/lang/variables.h"

namespace engine {

// A value handed to the language: a text (a view of the caller's bytes, which must outlive the
// call) or a scaled number (number.h).
class LangValue {
 public:
  static LangValue Text(StrRef text) { return LangValue(ValueKind::kString, text, 0, kOk); }
  static LangValue Number(int64_t scaled) {
    return LangValue(ValueKind::kNumber, StrLit(""), scaled, kOk);
  }
  // A whole number; one that does not fit as a scaled number is 155 when used.
  static LangValue Whole(int64_t whole);

  ValueKind kind() const { return kind_; }
  StrRef text() const { return text_; }
  int64_t number() const { return number_; }
  Status status() const { return status_; }

 private:
  LangValue(ValueKind kind, StrRef text, int64_t number, Status status)
      : kind_(kind), text_(text), number_(number), status_(status) {}

  ValueKind kind_;
  StrRef text_;
  int64_t number_;
  Status status_;
};

// Assigns `value` to a variable or a field, as `target=value` would: a text to a string variable
// and a number to a number or integer variable (128 otherwise, as for the other checks of
// VarAssign); a field takes a text as it is and a number as its canonical text. 147 for a target
// that is neither. The StringArea is left as it was found.
[[nodiscard]] Status LangSet(StrRef target, const LangValue& value);
[[nodiscard]] Status LangSetText(StrRef target, StrRef text);
[[nodiscard]] Status LangSetNumber(StrRef target, int64_t scaled);
[[nodiscard]] Status LangSetWhole(StrRef target, int64_t whole);

// The value of a variable or a field as text (pushed): a string as it is, a number as its
// canonical text (see NumberToText); a failure as a status value. A variable never assigned reads
// as the empty text or 0.
StrRef LangGetText(StrRef name);
// The value as a scaled number, a string being read as a number.
[[nodiscard]] Status LangGetNumber(StrRef name, int64_t* scaled);

// Calls a function of the current function table (an engine or a module function) with `args`
// as its evaluated arguments. Unless it fails, its result is left as the newest temporary and
// *kind says which kind it is (the kind the function's name gives). 147 for a name that is no
// function, for more arguments than the function takes evaluated, or more than kMaxArguments.
[[nodiscard]] Status LangCall(StrRef function, std::initializer_list<LangValue> args,
                              ValueKind* kind);
// Assigns `value` through a function used as an assignment target, as `_#(n)=value` does, the
// target's arguments being `args`. The StringArea is left as it was found.
[[nodiscard]] Status LangAssignCall(StrRef function, std::initializer_list<LangValue> args,
                                    const LangValue& value);

}  // namespace engine
