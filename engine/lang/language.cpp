// The language driven with values: assignments, reads and calls that build no expression text.
#include "engine/lang/language.h"

#include <string_view>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"

namespace engine {

namespace {

// A failure reported with the name and latched, as the evaluator does with an operand.
Status Settled(Status status, StrRef name) {
  // Any status that is not an evaluation failure, including a warning, is answered as kOk. A
  // failure is latched as the first one and reported with the name.
  if (!IsEvalFailure(status)) return kOk;
  LatchRecord(kLatchFirst, kSiteExpExec, status);
  return ReportStatus(status, name, true);
}

// A scaled number as the 8 bytes a number value is on the StringArea.
StrRef NumberBytes(const int64_t& number) {
  // This is a view of the caller's variable, so it is valid only while that variable lives;
  // callers pass a local that outlives the use.
  return StrMake(reinterpret_cast<const char*>(&number), kNumberSize);
}

// What a name written as an assignment target or read as a value is; kEmpty for anything else
// (a literal, a call, an array element, an empty text).
OperandClass TargetClass(StrRef name) {
  // Names holding '(' (calls and array elements) are turned away before they are classified.
  if (name.IsStatus() || name.empty() || StrFindChar(name, 0, '(', true) != kNothing) {
    return OperandClass::kEmpty;
  }
  const OperandClass cls = ExprClassify(name);
  // Only fields and the three variable classes pass; every other class is treated as no target.
  switch (cls) {
    case OperandClass::kField:
    case OperandClass::kStringVariable:
    case OperandClass::kNumberVariable:
    case OperandClass::kIntegerVariable:
      return cls;
    default:
      return OperandClass::kEmpty;
  }
}

// Pushes the value of a variable or field; *kind says which kind it is.
Status PushValue(StrRef name, ValueKind* kind) {
  switch (TargetClass(name)) {
    case OperandClass::kField: {
      FieldValue field;
      Status status = CurrentFieldAccess().Read(name, &field);
      // A read failure that is not an evaluation failure is answered as kInternalError.
      if (!status.ok()) return IsEvalFailure(status) ? status : Status(kInternalError);
      if (FieldTypeIsText(field.type)) {
        *kind = ValueKind::kString;
        return StrAreaPushCopy(field.text);
      }
      *kind = ValueKind::kNumber;
      int64_t number = 0;
      // A field that is not text holds its number as text, which is parsed into a scaled number; a
      // parse failure is answered.
      status = NumberFromText(field.text, &number);
      return status.ok() ? PushNumber(number) : status;
    }
    case OperandClass::kStringVariable:
      *kind = ValueKind::kString;
      return VarPush(name);
    case OperandClass::kNumberVariable:
    case OperandClass::kIntegerVariable:
      *kind = ValueKind::kNumber;
      return VarPush(name);
    default:
      return kSyntaxError;
  }
}

// Pushes the values on group 35 as a call's evaluated arguments.
Status PushArguments(std::initializer_list<LangValue> args, ArgKinds* kinds) {
  *kinds = ArgKinds{};
  // Too many values are refused before anything is pushed.
  if (args.size() > kMaxArguments) return kSyntaxError;
  for (const LangValue& arg : args) {
    // A value carrying a failure, such as a whole number that did not fit, stops the pushing.
    // Items already pushed are left for the caller to drop back to its depth.
    Status status = arg.status();
    if (!status.ok()) return status;
    const bool text = arg.kind() == ValueKind::kString;
    const int64_t number = arg.number();
    status = SlotPush(kGroupArguments, text ? arg.text() : NumberBytes(number));
    if (!status.ok()) return status;
    // The flag is kArgString for a text and 0 for a number, which is never flagged as omitted.
    kinds->kind[kinds->count++] = text ? kArgString : 0;
  }
  return kOk;
}

// The number of a function that can take `count` evaluated arguments; 0 when there is none.
uint16_t CallableFunction(StrRef function, size_t count) {
  FunctionTable& table = CurrentFunctionTable();
  const uint16_t number = function.IsStatus() || function.empty() ? 0 : table.Find(function);
  // Values handed over are all evaluated arguments, so a function that evaluates fewer cannot take
  // that many. For example, CHK# evaluates 1, so calling it with two values gives 0, and SQLCHILD
  // evaluates 0, so it accepts none.
  if (number == 0 || count > kMaxArguments || count > table.PreEvaluated(number)) return 0;
  return number;
}

}  // namespace

LangValue LangValue::Whole(int64_t whole) {
  int64_t scaled = 0;
  // The conversion status is kept in the value and reported only where the value is used.
  const Status status = NumberFromWhole(whole, &scaled);
  return LangValue(ValueKind::kNumber, StrLit(""), scaled, status);
}

Status LangSet(StrRef target, const LangValue& value) {
  // The scope leaves the StringArea as it was found, discarding temporaries such as the number's
  // text.
  StrAreaScope scope;
  // Lookup uses the trimmed target, but failures are reported with the target as given.
  const StrRef name = StrTrim(target, kTrimBoth);
  const bool text = value.kind() == ValueKind::kString;
  const int64_t number = value.number();
  Status status = value.status();
  if (status.ok()) {
    switch (TargetClass(name)) {
      case OperandClass::kField: {
        const StrRef written = text ? value.text() : NumberToText(number);
        status = StrCheck(written);
        if (status.ok()) status = CurrentFieldAccess().Write(name, written);
        // A write failure that is not an evaluation failure is answered as kInternalError.
        if (!status.ok() && !IsEvalFailure(status)) status = kInternalError;
        break;
      }
      case OperandClass::kStringVariable:
        status = text ? VarAssign(name, value.text(), ValueKind::kString) : Status(kTypeMismatch);
        break;
      case OperandClass::kNumberVariable:
      case OperandClass::kIntegerVariable:
        status =
            text ? Status(kTypeMismatch) : VarAssign(name, NumberBytes(number), ValueKind::kNumber);
        break;
      default:
        status = kSyntaxError;
        break;
    }
  }
  return Settled(status, target);
}

Status LangSetText(StrRef target, StrRef text) {
  // A text that is a status value is reported without reaching LangSet.
  if (text.IsStatus()) return Settled(StrCheck(text), target);
  return LangSet(target, LangValue::Text(text));
}

Status LangSetNumber(StrRef target, int64_t scaled) {
  return LangSet(target, LangValue::Number(scaled));
}

Status LangSetWhole(StrRef target, int64_t whole) {
  return LangSet(target, LangValue::Whole(whole));
}

StrRef LangGetText(StrRef name) {
  StrAreaScope scope;
  ValueKind kind = ValueKind::kNumber;
  const Status status = PushValue(StrTrim(name, kTrimBoth), &kind);
  // A failure is reported and latched, then answered as a status value in place of the text.
  if (!status.ok()) return scope.Return(StrError(Settled(status, name)));
  if (kind == ValueKind::kString) return scope.Return(StrAreaTop());
  return scope.Return(NumberToText(NumberAt(StrAreaTop())));
}

Status LangGetNumber(StrRef name, int64_t* scaled) {
  *scaled = 0;
  StrAreaScope scope;
  ValueKind kind = ValueKind::kNumber;
  Status status = PushValue(StrTrim(name, kTrimBoth), &kind);
  // A string variable or text field is parsed as number text.
  if (status.ok() && kind == ValueKind::kString) {
    status = NumberFromText(StrAreaTop(), scaled);
  } else if (status.ok()) {
    *scaled = NumberAt(StrAreaTop());
  }
  return Settled(status, name);
}

Status LangCall(StrRef function, std::initializer_list<LangValue> args, ValueKind* kind) {
  const uint16_t number = CallableFunction(function, args.size());
  if (number == 0) return Settled(kSyntaxError, function);
  // The mark and depth are taken before any argument is pushed, so a failure can undo both.
  const uint16_t mark = StrAreaMark();
  const uint16_t depth = SlotCount(kGroupArguments);
  ArgKinds kinds;
  ArgList rest{StrLit(""), 0};
  Status status = PushArguments(args, &kinds);
  const ValueKind result = FunctionResultKind(function);
  if (status.ok()) {
    status = FunctionRunPushed(number, kinds, &rest, depth, mark, result);
  } else {
    // Arguments pushed before a failing value are dropped back to the call's depth.
    SlotDropTo(kGroupArguments, depth);
  }
  if (IsEvalFailure(status)) {
    // On failure everything above the mark is released, so no result is left behind. With no scope
    // here, a successful result stays as the newest temporary, and a non-failure status such as
    // 125 is answered as it is.
    StrAreaRelease(mark);
    return Settled(status, function);
  }
  *kind = result;
  return status;
}

Status LangAssignCall(StrRef function, std::initializer_list<LangValue> args,
                      const LangValue& value) {
  const uint16_t number = CallableFunction(function, args.size());
  if (number == 0) return Settled(kSyntaxError, function);
  StrAreaScope scope;
  const uint16_t depth = SlotCount(kGroupArguments);
  ArgKinds kinds;
  ArgList rest{StrLit(""), 0};
  // A failed value is caught before any argument is pushed.
  Status status = value.status();
  if (status.ok()) status = PushArguments(args, &kinds);
  const int64_t number_value = value.number();
  const bool text = value.kind() == ValueKind::kString;
  if (status.ok()) {
    // A number is passed as its 8 bytes, viewed in number_value, which lives through the call.
    status = FunctionAssignPushed(number, kinds, &rest, depth,
                                  text ? value.text() : NumberBytes(number_value), value.kind());
  } else {
    SlotDropTo(kGroupArguments, depth);
  }
  return Settled(status, function);
}

}  // namespace engine
