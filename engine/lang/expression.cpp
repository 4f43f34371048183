// The expression evaluator: the cursor walk over operands and operators, priority climbing,
// assignment, and the evaluator's side of function calls.
#include "engine/lang/expression.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression_program.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/operators.h"

namespace engine {

namespace {

// A prefix sign takes as its operand what binds tighter than a binary + or - and than the
// operator in front of the sign.
constexpr uint8_t kSignOperandPriority = 4;

// A failure, reported with the text it concerns (added to the detail text).
Status Fail(Status status, StrRef text) { return ReportStatus(status, text, true); }

// A status from outside the evaluator that is not 0 and yet no failure cannot be acted on.
Status AsFailure(Status status) {
  return status.ok() || IsEvalFailure(status) ? status : Status(kInternalError);
}

// ---- Cursor ----------------------------------------------------------------------------

// One step of the walk: an operand, the operator after it, and its value once evaluated.
struct Cursor {
  StrRef text;         // the prepared text being walked
  uint32_t start = 0;  // the operand's text (a call's or array's name without the '(')
  uint32_t length = 0;
  uint32_t args_start = 0;  // the argument list of a call, array or parenthesised operand
  uint32_t args_length = 0;
  uint32_t end = 0;  // where the operand's text, arguments included, ends
  uint32_t pos = 0;  // where the next operand starts; past the end when the text is used up
  OperandClass cls = OperandClass::kEmpty;
  Operator before = kOpNone;  // the operator in front of the operand
  Operator op = kOpNone;      // the operator after it; none at the end of an item
  uint16_t function = 0;
  uint16_t mark = 0;  // the StringArea mark under the value
  bool evaluated = false;
  bool numeric_field = false;  // a number read from a field (it compares with strings)
  ValueKind kind = ValueKind::kNumber;
  StrRef value;   // the value, a temporary just above `mark`
  Status status;  // 0, 123 for an empty operand, or a warning the value carries

  StrRef Operand() const { return StrMake(text.ptr + start, length); }
  StrRef Whole() const { return ExprSpan(text, start, end); }
  StrRef Args() const { return StrMake(text.ptr + args_start, args_length); }
  // An array is stored under its name with the '('.
  StrRef ArrayName() const { return StrMake(text.ptr + start, length + 1); }
};

ValueKind KindOfName(StrRef name) { return FunctionResultKind(name); }

// How deep items may nest (parentheses, function arguments), and how deep they do now, across
// every evaluation in progress.
constexpr uint16_t kMaxNesting = 256;
// What this file keeps between calls, a part of the current engine.
struct ExpressionState {
  uint16_t nesting = 0;
  // The kept text being walked, whose operands are read from what its walks kept; null when the
  // text walked was prepared for this walk alone.
  ExprWalk* walk = nullptr;
};

ExpressionState& S() { return EnginePart<ExpressionState>(); }

Status EvalItems(StrRef text, ValueKind* kind, uint32_t* item_start);
Status EvalItem(Cursor* c, uint32_t from);
Status EvalOperand(Cursor* c);
Status Climb(Cursor* left, uint8_t min_priority);

// Reads the operator at q (one or two bytes) and where the next operand starts.
Status ReadOperator(Cursor* c, uint32_t q) {
  const ExprOperatorAt at = ExprReadOperator(c->text, q);
  c->op = at.op;
  if (!at.known) return Fail(kSyntaxError, ExprSpan(c->text, c->start, at.next));
  c->pos = at.next;
  return kOk;
}

// Reads the operand as a walk of the kept text read it before; false when nothing is kept for it.
bool ReadKept(Cursor* c, const ExprOperandScan* scan) {
  if (!ExprScanHolds(*S().walk, *scan, c->text, ExprNamesGeneration())) return false;
  c->length = scan->length;
  c->args_start = scan->args_start;
  c->args_length = scan->args_length;
  c->cls = scan->cls;
  c->function = scan->function;
  c->end = scan->end;
  c->op = scan->op.op;
  c->pos = scan->op.next;
  return true;
}

// Keeps what was read at an operand for the next walk of the kept text.
void KeepRead(const Cursor& c, ExprOperandScan* scan) {
  scan->text_begin = ExprWalkOffset(*S().walk, c.text);
  scan->text_len = c.text.len;
  scan->length = c.length;
  scan->args_start = c.args_start;
  scan->args_length = c.args_length;
  scan->end = c.end;
  scan->op = ExprOperatorAt{c.op, c.pos, true};
  scan->names = ExprNamesGeneration();
  scan->function = c.function;
  scan->cls = c.cls;
}

// Reads the operand at `from` and the operator after it, and evaluates the operand unless it
// is followed by '=' (it may be the target of an assignment; it is evaluated when its value is
// needed).
Status ReadOperand(Cursor* c, uint32_t from, Operator before) {
  const StrRef text = c->text;
  *c = Cursor{};
  c->text = text;
  c->start = from;
  c->before = before;
  c->mark = StrAreaMark();
  ExprOperandScan* scan = ExprWalkScan(S().walk, text, from);
  if (scan && ReadKept(c, scan)) {
    if (c->op == kOpAssign) return kOk;
    return EvalOperand(c);
  }
  uint32_t i = ExprOperandEnd(text, from);
  c->length = i - from;
  if (i < text.len && text[i] == '(') {
    const uint32_t close = ExprMatchParen(text, i);
    if (close == kExprNoPosition) return Fail(kLoopFailure, ExprSpan(text, from, text.len));
    c->args_start = i + 1;
    c->args_length = close - i - 1;
    const StrRef name = c->Operand();
    if (name.empty()) {
      c->cls = OperandClass::kParenthesised;
    } else if ((c->function = CurrentFunctionTable().Find(name)) != 0) {
      c->cls = OperandClass::kFunction;
    } else {
      c->cls = name[0] == '_' ? OperandClass::kCell : OperandClass::kArray;
    }
    i = close + 1;
    if (i < text.len && (text[i] == '(' || !IsDelimiter(text[i]))) {
      return Fail(kSyntaxError, ExprSpan(text, from, i + 1));
    }
  } else {
    c->cls = ExprClassify(c->Operand());
  }
  c->end = i;
  Status status = ReadOperator(c, i);
  if (IsEvalFailure(status)) return status;
  if (scan) KeepRead(*c, scan);
  if (c->op == kOpAssign) return status;
  return EvalOperand(c);
}

Status Materialize(Cursor* c) { return c->evaluated ? Status(kOk) : EvalOperand(c); }

// Puts the result of a step in place of the left operand's value.
Status TakeResult(Cursor* left, StrRef result, ValueKind kind, const Cursor& right) {
  const StrRef kept = StrAreaReturn(left->mark, result);
  if (kept.IsStatus()) return StrCheck(kept);
  left->value = kept;
  left->kind = kind;
  left->evaluated = true;
  left->numeric_field = false;
  left->cls = OperandClass::kValue;
  left->status = IsEvalWarning(right.status)   ? right.status
                 : IsEvalWarning(left->status) ? left->status
                                               : Status(kOk);
  left->op = right.op;
  left->pos = right.pos;
  left->end = right.end;
  return kOk;
}

// ---- Operands --------------------------------------------------------------------------

// Evaluates the arguments of an array reference as indices (see ArrayIndices): up to four; a
// fifth is 149. The values stay on the StringArea.
Status EvalIndices(StrRef args_text, ArrayIndices* indices) {
  ArgList args{args_text, 0};
  ValueKind kinds[kMaxDimensions];
  StrRef values[kMaxDimensions];
  int count = 0;
  while (!args.AtEnd()) {
    if (count == kMaxDimensions) return Fail(kDimStructError, args_text);
    Status status = EvalNextArgument(&args, &kinds[count]);
    if (IsEvalFailure(status)) return status;
    values[count++] = StrAreaTop();
  }
  *indices = ArrayIndices{};
  indices->count = static_cast<uint8_t>(count);
  // Indices are read from the last argument back to the first text, which ends them.
  for (int k = count - 1; k >= 0; --k) {
    if (kinds[k] == ValueKind::kString) {
      indices->initial = values[k];
      break;
    }
    const int64_t index = NumberRoundWhole(NumberAt(values[k]));
    indices->index[k] = static_cast<int32_t>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX));
  }
  return kOk;
}

Status ReadArray(Cursor* c) {
  c->kind = KindOfName(c->Operand());
  ArrayIndices indices;
  Status status = EvalIndices(c->Args(), &indices);
  if (status.ok()) status = ArrayPush(c->ArrayName(), indices);
  if (status.ok()) status = StrCheck(StrAreaReturn(c->mark, StrAreaTop()));
  return status;
}

Status ReadCell(Cursor* c) {
  const CellResolver resolver = CurrentCellResolver();
  if (!resolver) return kSyntaxError;
  const StrRef name = c->Operand();
  c->kind = KindOfName(name);
  ArgList args{c->Args(), 0};
  int16_t line = 0;
  for (bool first = true; !args.AtEnd(); first = false) {
    ValueKind kind;
    Status status = EvalNextArgument(&args, &kind);
    if (IsEvalFailure(status)) return status;
    if (!first) continue;
    int64_t a = NumberAt(StrAreaTop());
    if (kind == ValueKind::kString) {
      status = NumberFromText(StrAreaTop(), &a);
      if (!status.ok()) return status;
    }
    line = NumberToInteger(a);
  }
  const StrRef answer = resolver(name, line);
  Status status = AsFailure(StrCheck(answer));
  if (status.ok()) status = VarPushText(VarKindOf(name), answer);
  if (status.ok()) status = StrCheck(StrAreaReturn(c->mark, StrAreaTop()));
  return status;
}

Status ReadField(Cursor* c) {
  FieldValue field;
  Status status = AsFailure(CurrentFieldAccess().Read(c->Operand(), &field));
  if (!status.ok()) return status;
  if (FieldTypeIsText(field.type)) {
    c->kind = ValueKind::kString;
    status = StrAreaPushCopy(field.text);
  } else {
    c->kind = ValueKind::kNumber;
    c->numeric_field = true;
    int64_t a = 0;
    status = NumberFromText(field.text, &a);
    if (status.ok()) status = PushNumber(a);
  }
  if (status.ok()) status = StrCheck(StrAreaReturn(c->mark, StrAreaTop()));
  return status;
}

// The dispatcher of a function call: the function's leading arguments are evaluated onto group
// 35, the function runs, and group 35 is cut back to where it was, whatever happened. Exactly
// one result of the kind the name promises survives; a function that answers 125 (its result
// has the other kind) or pushes nothing leaves the empty value of the promised kind.
Status CallFunction(Cursor* c) {
  FunctionTable& table = CurrentFunctionTable();
  c->kind = FunctionResultKind(c->Operand());
  const uint16_t depth = SlotCount(kGroupArguments);
  ArgList args{c->Args(), 0};
  ArgKinds kinds;
  const Status status = EvalArguments(&args, table.PreEvaluated(c->function), &kinds);
  if (!status.ok()) {
    SlotDropTo(kGroupArguments, depth);
    return status;
  }
  return FunctionRunPushed(c->function, kinds, &args, depth, c->mark, c->kind);
}

Status ReadLiteral(Cursor* c) {
  const StrRef operand = c->Operand();
  if (c->cls == OperandClass::kStringLiteral) {
    c->kind = ValueKind::kString;
    const StrRef trimmed = StrTrim(operand, kTrimBoth);
    const StrRef inner = StrUnquote(trimmed);
    return inner.len != trimmed.len ? StrAreaPushCopy(inner) : StrCheck(StrUpper(trimmed));
  }
  c->kind = ValueKind::kNumber;
  int16_t constant = 0;
  if (VarConstant(operand, &constant)) return PushNumber(IntegerToNumber(constant));
  int64_t a = 0;
  Status status = NumberFromText(operand, &a);
  return status.ok() ? PushNumber(a) : status;
}

Status EvalOperand(Cursor* c) {
  c->mark = StrAreaMark();
  Status status = kOk;
  switch (c->cls) {
    case OperandClass::kEmpty:
      c->kind = ValueKind::kNumber;
      status = PushNumber(0);
      if (status.ok()) status = kNullExpression;
      break;
    case OperandClass::kParenthesised:
      status = EvalItems(c->Args(), &c->kind, nullptr);
      break;
    case OperandClass::kFunction:
      status = CallFunction(c);
      break;
    case OperandClass::kArray:
      status = ReadArray(c);
      break;
    case OperandClass::kCell:
      status = ReadCell(c);
      break;
    case OperandClass::kStringVariable:
      c->kind = ValueKind::kString;
      status = VarPush(c->Operand());
      break;
    case OperandClass::kNumberVariable:
    case OperandClass::kIntegerVariable:
      c->kind = ValueKind::kNumber;
      status = VarPush(c->Operand());
      break;
    case OperandClass::kField:
      status = ReadField(c);
      break;
    case OperandClass::kStringLiteral:
    case OperandClass::kNumericLiteral:
      status = ReadLiteral(c);
      break;
    case OperandClass::kValue:
      return kInternalError;
  }
  // The operand right of '=' must have the kind its function promised.
  if (status == kTypeWarning && c->before == kOpAssign) status = kTypeMismatch;
  if (IsEvalFailure(status)) {
    StrAreaRelease(c->mark);
    // A failure inside parentheses has been reported by its own operand.
    return c->cls == OperandClass::kParenthesised ? status : Fail(status, c->Whole());
  }
  c->value = StrAreaTop();
  c->evaluated = true;
  c->status = status;
  return kOk;
}

// ---- Combining -------------------------------------------------------------------------

// left op right, for every operator but assignment.
Status Combine(Operator op, Cursor* left, Cursor* right) {
  Status status = Materialize(right);
  if (IsEvalFailure(status)) return status;
  const StrRef a = left->value;
  const StrRef b = right->value;
  int64_t number = 0;
  ValueKind kind = ValueKind::kNumber;
  bool pushed = false;
  if (left->kind == ValueKind::kNumber && right->kind == ValueKind::kNumber) {
    status = ApplyNumbers(op, NumberAt(a), NumberAt(b), &number);
  } else if (left->kind == ValueKind::kString && right->kind == ValueKind::kString) {
    status = ApplyStrings(op, a, b, &kind);
    pushed = true;
  } else if (left->numeric_field && right->kind == ValueKind::kString) {
    int64_t converted = 0;
    status = NumberFromText(b, &converted);
    if (status.ok()) status = ApplyNumbers(op, NumberAt(a), converted, &number);
  } else {
    status = kTypeMismatch;
  }
  if (!status.ok()) return Fail(status, ExprSpan(left->text, left->start, right->end));
  const StrRef result =
      pushed ? StrAreaTop() : StrMake(reinterpret_cast<char*>(&number), kNumberSize);
  return TakeResult(left, result, kind, *right);
}

// left = right: the left operand is a target, not a value.
Status Assign(Cursor* left, Cursor* right) {
  Status status = Materialize(right);
  if (IsEvalFailure(status)) return status;
  const StrRef value = right->value;
  const ValueKind kind = right->kind;
  const StrRef target = left->Operand();
  switch (left->cls) {
    case OperandClass::kArray: {
      ArrayIndices indices;
      status = EvalIndices(left->Args(), &indices);
      if (status.ok()) status = ArrayAssign(left->ArrayName(), indices, value, kind);
      break;
    }
    case OperandClass::kFunction: {
      const uint16_t depth = SlotCount(kGroupArguments);
      ArgList args{left->Args(), 0};
      ArgKinds kinds;
      status = EvalArguments(&args, CurrentFunctionTable().PreEvaluated(left->function), &kinds);
      if (status.ok()) {
        status = FunctionAssignPushed(left->function, kinds, &args, depth, value, kind);
      } else {
        SlotDropTo(kGroupArguments, depth);
      }
      break;
    }
    case OperandClass::kField: {
      const StrRef text = kind == ValueKind::kString ? value : NumberToText(NumberAt(value));
      status = StrCheck(text);
      if (status.ok()) status = CurrentFieldAccess().Write(target, text);
      break;
    }
    case OperandClass::kStringVariable:
      status = kind == ValueKind::kString ? VarAssign(target, value, kind) : Status(kTypeMismatch);
      break;
    case OperandClass::kNumberVariable:
    case OperandClass::kIntegerVariable:
      status = kind == ValueKind::kNumber ? VarAssign(target, value, kind) : Status(kTypeMismatch);
      break;
    default:
      status = kSyntaxError;
      break;
  }
  status = AsFailure(status);
  if (!status.ok()) return Fail(status, ExprSpan(left->text, left->start, right->end));
  return TakeResult(left, value, kind, *right);
}

// `sign` is an empty operand followed by '-' or '+': a sign in front of the operand after it,
// which reaches over the operators that bind tighter than + and - and than the operator in
// front of the sign (2*-3+1 is -5, 10/-2*5 is -25).
Status ApplySign(Cursor* sign);

// An empty operand followed by an operator: a sign, or a 0 that its operator applies to.
Status CompleteEmpty(Cursor* empty) {
  if (empty->op == kOpNone) {
    return Fail(kSyntaxError,
                ExprSpan(empty->text, empty->start ? empty->start - 1 : 0, empty->pos));
  }
  if (empty->op == kOpSubtract || empty->op == kOpAdd) return ApplySign(empty);
  return Climb(empty, OperatorPriority(empty->op));
}

Status ApplySign(Cursor* sign) {
  Cursor operand;
  operand.text = sign->text;
  Status status = ReadOperand(&operand, sign->pos, sign->op);
  if (!IsEvalFailure(status) && operand.cls == OperandClass::kEmpty) {
    status = CompleteEmpty(&operand);
  }
  const uint8_t reach = std::max<uint8_t>(kSignOperandPriority, OperatorPriority(sign->before) + 1);
  if (!IsEvalFailure(status)) status = Climb(&operand, reach);
  if (!IsEvalFailure(status)) status = Materialize(&operand);
  if (IsEvalFailure(status)) return status;
  int64_t number = NumberAt(operand.value);
  if (operand.kind == ValueKind::kString) {
    status = kTypeMismatch;
  } else if (sign->op == kOpSubtract) {
    status = NumberSubtract(0, number, &number);
  }
  if (!status.ok()) return Fail(status, ExprSpan(sign->text, sign->start, operand.end));
  return TakeResult(sign, StrMake(reinterpret_cast<char*>(&number), kNumberSize),
                    ValueKind::kNumber, operand);
}

// Priority climbing: combines the left operand with what follows while the operators bind at
// least as tightly as min_priority. Operators of equal priority associate to the left,
// assignments to the right.
Status Climb(Cursor* left, uint8_t min_priority) {
  while (left->op != kOpNone && OperatorPriority(left->op) >= min_priority) {
    const Operator op = left->op;
    const uint8_t priority = OperatorPriority(op);
    Status status = op == kOpAssign ? Status(kOk) : Materialize(left);
    if (IsEvalFailure(status)) return status;
    Cursor right;
    right.text = left->text;
    status = ReadOperand(&right, left->pos, op);
    if (IsEvalFailure(status)) return status;
    if (right.cls == OperandClass::kEmpty) {
      if (right.op == kOpNone || (op != kOpAssign && left->kind == ValueKind::kString)) {
        return Fail(kSyntaxError, ExprSpan(left->text, left->start, right.pos));
      }
      status = CompleteEmpty(&right);
      if (IsEvalFailure(status)) return status;
    }
    while (right.op != kOpNone &&
           (OperatorPriority(right.op) > priority || (op == kOpAssign && right.op == kOpAssign))) {
      status = Climb(&right, OperatorPriority(right.op));
      if (IsEvalFailure(status)) return status;
    }
    status = op == kOpAssign ? Assign(left, &right) : Combine(op, left, &right);
    if (IsEvalFailure(status)) return status;
  }
  return kOk;
}

// ---- Items -----------------------------------------------------------------------------

// One item: an operand and everything combined with it, up to the end of the item. Its value is
// left as the one temporary above the entry mark.
Status EvalItem(Cursor* c, uint32_t from) {
  // Parentheses and function arguments nest by recursion through here; bounded so that a text
  // nested thousands deep ends with a status instead of exhausting the process stack.
  if (S().nesting >= kMaxNesting) return kOutOfMemory;
  ++S().nesting;
  struct Leave {
    ~Leave() { --S().nesting; }
  } leave;
  Status status = ReadOperand(c, from, kOpNone);
  if (!IsEvalFailure(status)) status = Climb(c, 0);
  if (!IsEvalFailure(status)) status = Materialize(c);
  return status;
}

// Evaluates the items of a prepared text one after the other; the value of the last is left as
// the newest temporary. Answers the last item's status (0, 123 or a warning) or the failure,
// with the start of the failing item in *item_start.
Status EvalItems(StrRef text, ValueKind* kind, uint32_t* item_start) {
  const uint16_t mark = StrAreaMark();
  uint32_t pos = 0;
  Status status = kOk;
  do {
    StrAreaRelease(mark);
    if (item_start) *item_start = pos;
    Cursor c;
    c.text = text;
    status = EvalItem(&c, pos);
    if (IsEvalFailure(status)) {
      StrAreaRelease(mark);
      return status;
    }
    status = c.status;
    *kind = c.kind;
    pos = c.pos;
  } while (pos < text.len);
  return status;
}

// Evaluates a prepared text; a failure is reported once more with the text of its item and
// latched.
Status EvaluatePrepared(StrRef prepared, ValueKind* kind) {
  uint32_t item = 0;
  const Status status = EvalItems(prepared, kind, &item);
  if (IsEvalFailure(status)) {
    return Fail(status, ExprSpan(prepared, item, ExprItemEnd(prepared, item)));
  }
  return status;
}

// The walk of a prepared text; `walk` is the kept text it lies in, if any.
Status EvaluatePreparedIn(ExprWalk* walk, StrRef prepared, ValueKind* kind) {
  ExprWalk* const outer = std::exchange(S().walk, walk);
  const Status status = EvaluatePrepared(prepared, kind);
  S().walk = outer;
  return status;
}

// Evaluate of a text that has no program; `walk`, when given, is the text kept prepared. With
// `number`, a number result is given there, with nothing left on the string area.
Status EvaluateWalked(StrRef text, ExprWalk* walk, ValueKind* kind, int64_t* number) {
  const uint16_t mark = StrAreaMark();
  StrRef prepared;
  ValueKind result_kind = ValueKind::kNumber;
  Status status = kOk;
  if (walk) {
    prepared = StrView(walk->prepared);
  } else {
    status = ExprPrepare(text, &prepared);
  }
  if (!IsEvalFailure(status)) status = EvaluatePreparedIn(walk, prepared, &result_kind);
  if (!IsEvalFailure(status)) {
    if (number && result_kind == ValueKind::kNumber) {
      *number = NumberAt(StrAreaTop());
      StrAreaRelease(mark);
    } else {
      const StrRef result = StrAreaReturn(mark, StrAreaTop());
      if (result.IsStatus()) status = StrCheck(result);
    }
  }
  if (IsEvalFailure(status)) {
    LatchRecord(kLatchFirst, kSiteExpExec, status);
    StrAreaRelease(mark);
    return status;
  }
  *kind = result_kind;
  return status;
}

// Evaluate with the program found for the text, if any; `number` as EvaluateWalked's.
Status EvaluateWith(const ExprProgram* program, const std::shared_ptr<ExprWalk>& walk, StrRef text,
                    ValueKind* kind, int64_t* number = nullptr) {
  if (!program) return EvaluateWalked(text, walk.get(), kind, number);
  const Status status = ExprProgramRun(*program, kind, number);
  if (IsEvalFailure(status)) LatchRecord(kLatchFirst, kSiteExpExec, status);
  return status;
}

// EvalCondition of a text that is not blank.
Status ConditionWith(const ExprProgram* program, const std::shared_ptr<ExprWalk>& walk, StrRef text,
                     bool* truth) {
  const uint16_t mark = StrAreaMark();
  ValueKind kind;
  int64_t number = 0;
  const Status status = EvaluateWith(program, walk, text, &kind, &number);
  if (IsEvalFailure(status)) return status;
  if (kind == ValueKind::kString) {
    StrAreaRelease(mark);
    return kOk;
  }
  *truth = number != 0;
  return kOk;
}

}  // namespace

// ---- Public entry points ---------------------------------------------------------------

Status Evaluate(StrRef text, ValueKind* kind) {
  std::shared_ptr<ExprWalk> walk;
  const ExprProgram* program = ExprProgramFor(text, &walk);
  return EvaluateWith(program, walk, text, kind);
}

Status EvaluateAt(EvalSite* site, StrRef text, ValueKind* kind) {
  std::shared_ptr<ExprWalk> walk;
  const ExprProgram* program = ExprProgramAt(site, text, &walk);
  return EvaluateWith(program, walk, text, kind);
}

Status EvalCondition(StrRef text, bool* truth) {
  *truth = false;
  if (text.IsStatus()) return StrCheck(text);
  if (StrTrim(text, kTrimBoth).empty()) {
    *truth = true;
    return kOk;
  }
  std::shared_ptr<ExprWalk> walk;
  const ExprProgram* program = ExprProgramFor(text, &walk);
  return ConditionWith(program, walk, text, truth);
}

Status EvaluateNumberAt(EvalSite* site, StrRef text, ValueKind* kind, int64_t* number) {
  std::shared_ptr<ExprWalk> walk;
  const ExprProgram* program = ExprProgramAt(site, text, &walk);
  return EvaluateWith(program, walk, text, kind, number);
}

Status EvalConditionAt(EvalSite* site, StrRef text, bool* truth) {
  *truth = false;
  // A blank text never compiles: a text with a program is evaluated at once.
  std::shared_ptr<ExprWalk> walk;
  if (const ExprProgram* program = ExprProgramAt(site, text, &walk)) {
    return ConditionWith(program, walk, text, truth);
  }
  return EvalCondition(text, truth);
}

namespace {

// The result of an evaluation as a scaled number (a string read as a number).
Status EvalScaled(StrRef text, int64_t* number) {
  *number = 0;
  StrAreaScope scope;
  ValueKind kind;
  Status status = Evaluate(text, &kind);
  if (IsEvalFailure(status)) return status;
  if (kind == ValueKind::kNumber) {
    *number = NumberAt(StrAreaTop());
    return kOk;
  }
  status = NumberFromText(StrAreaTop(), number);
  if (!status.ok()) LatchRecord(kLatchFirst, kSiteExpExec, status);
  return status;
}

}  // namespace

int16_t EvalInteger(StrRef text, Status* status) {
  int64_t number = 0;
  const Status result = EvalScaled(text, &number);
  if (status) *status = result;
  return result.ok() ? NumberToInteger(number) : 0;
}

int64_t EvalNumber(StrRef text, Status* status) {
  int64_t number = 0;
  const Status result = EvalScaled(text, &number);
  if (status) *status = result;
  return result.ok() ? number : 0;
}

StrRef EvalText(StrRef text) {
  StrAreaScope scope;
  ValueKind kind;
  const Status status = Evaluate(text, &kind);
  if (IsEvalFailure(status)) return scope.Return(StrError(status));
  if (kind == ValueKind::kString) return scope.Return(StrAreaTop());
  return scope.Return(NumberToText(NumberAt(StrAreaTop())));
}

Status EvalStatus(StrRef text) {
  StrAreaScope scope;
  ValueKind kind;
  const Status status = Evaluate(text, &kind);
  return status.IsError() ? status : Status(kOk);
}

Status EvalStatements(StrRef list) { return EvalStatus(list); }

Status EvalAssignment(StrRef statement) {
  StrAreaScope scope;
  StrRef prepared;
  Status status = ExprPrepare(statement, &prepared);
  if (!IsEvalFailure(status)) {
    // One item whose first operand is followed by '=' (not by "==").
    uint32_t i = ExprOperandEnd(prepared, 0);
    if (i < prepared.len && prepared[i] == '(') {
      const uint32_t close = ExprMatchParen(prepared, i);
      i = close == kExprNoPosition ? prepared.len : close + 1;
    }
    const bool assigns = i < prepared.len && prepared[i] == '=' &&
                         !(i + 1 < prepared.len && IsOperatorSecond(prepared[i + 1]));
    if (!assigns || ExprItemEnd(prepared, 0) != prepared.len) {
      status = Fail(kSyntaxError, statement);
    } else {
      ValueKind kind;
      status = EvaluatePrepared(prepared, &kind);
    }
  }
  if (IsEvalFailure(status)) LatchRecord(kLatchFirst, kSiteExpExec, status);
  return status.IsError() ? status : Status(kOk);
}

// ---- The evaluator's side of a function call -------------------------------------------

Status EvalArguments(ArgList* args, uint16_t limit, ArgKinds* kinds) {
  *kinds = ArgKinds{};
  limit = std::min(limit, kMaxArguments);
  const uint16_t mark = StrAreaMark();
  while (kinds->count < limit && !args->AtEnd()) {
    Cursor c;
    c.text = args->text;
    Status status = EvalItem(&c, args->pos);
    if (IsEvalFailure(status)) {
      StrAreaRelease(mark);
      return status;
    }
    const bool omitted = c.cls == OperandClass::kEmpty;
    status = SlotPush(kGroupArguments, omitted ? StrRef{&kOmittedArgument, 1} : c.value);
    StrAreaRelease(mark);
    if (!status.ok()) return status;
    kinds->kind[kinds->count++] = omitted                        ? kArgOmitted
                                  : c.kind == ValueKind::kString ? kArgString
                                                                 : 0;
    args->pos = c.pos;
  }
  return kOk;
}

Status EvalNextArgument(ArgList* args, ValueKind* kind) {
  *kind = ValueKind::kNumber;
  if (args->AtEnd()) {
    const Status status = PushNumber(0);
    return status.ok() ? Status(kNullExpression) : status;
  }
  Status status;
  if (args->program && ExprProgramArgument(args, kind, &status)) return status;
  const uint16_t mark = StrAreaMark();
  Cursor c;
  c.text = args->text;
  status = EvalItem(&c, args->pos);
  if (IsEvalFailure(status)) {
    StrAreaRelease(mark);
    return status;
  }
  args->pos = c.pos;
  *kind = c.kind;
  return c.status;
}

ExprWalk* ExprWalkSwap(ExprWalk* walk) { return std::exchange(S().walk, walk); }

StrRef NextArgumentText(ArgList* args) {
  if (args->AtEnd()) return StrMake(args->text.ptr ? args->text.end() : "", 0);
  const uint32_t end = ExprItemEnd(args->text, args->pos);
  const StrRef text = ExprSpan(args->text, args->pos, end);
  args->pos = end + 1;
  return text;
}

}  // namespace engine
