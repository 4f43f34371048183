// The run of expression programs: the stack of values, the calls made as the walk makes them,
// and the arguments a compiled call leaves to its function.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_code.h"
#include "engine/lang/expression_program.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/operators.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {

// A value of the stack. The stack is not initialised: a value is read only after it was pushed.
struct Value {
  int64_t number;
  const char* text;  // a string's bytes on the string area, and their length
  uint16_t length;
  uint16_t mark;  // a string's: the string area's mark under it
  Status status;  // 0, or what its operand answered without failing (a warning the value carries)
  StrRef Text() const { return StrMake(text, length); }
};

Value NumberValue(int64_t number, Status status = kOk) {
  Value value;
  value.number = number;
  value.status = status;
  return value;
}

Value StringValue(StrRef text, uint16_t mark, Status status = kOk) {
  Value value;
  value.text = text.ptr;
  value.length = text.len;
  value.mark = mark;
  value.status = status;
  return value;
}

// The status of a result that combines two values: the right one's warning, else the left one's.
Status CarriedStatus(Status left, Status right) {
  return IsEvalWarning(right) ? right : IsEvalWarning(left) ? left : Status(kOk);
}

// A failure of an instruction: reported with its text, then with its item's, as the walk does.
Status Fail(const ExprProgram& p, const ExprInstruction& in, Status status, bool with_own_text) {
  if (with_own_text) SetDetail(StrMake(p.Base() + in.from, in.to - in.from), true);
  const auto& item = p.items[in.item];
  SetDetail(StrMake(p.Base() + item.first, item.second - item.first), true);
  return status;
}

// The run of a program that touches nothing but numbers: *result is its value.
Status RunNumbers(const ExprProgram& p, int64_t* result) {
  int64_t stack[kExprMaxStack];
  int top = -1;
  // Nothing but the program's own assignments changes the variables while it runs.
  VarAccess access = VarAccessTake();
  for (const ExprInstruction& in : p.code) {
    Status status = kOk;
    switch (in.code) {
      case ExprCode::kNumber:
        stack[++top] = in.number;
        break;
      case ExprCode::kLoadNumber:
        stack[++top] = VarSlotNumber(&p.vars[in.var], access);
        break;
      case ExprCode::kBinary: {
        const int64_t b = stack[top--];
        status = ApplyNumbers(p.decimals, in.op, stack[top], b, &stack[top]);
        if (!status.ok()) return Fail(p, in, status, true);
        break;
      }
      case ExprCode::kAssignNumber:
        status = VarSlotAssignNumber(&p.vars[in.var], stack[top], &access);
        if (!status.ok())
          return Fail(p, in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        break;
      case ExprCode::kNextItem:
        --top;
        break;
      default:
        return kInternalError;  // NumbersOnly lets no other instruction through
    }
  }
  *result = stack[top];
  return kOk;
}

// The run of any program: its value as the newest temporary above `mark`, or in *number (with
// nothing left on the string area) when that is given and the value is a number. The status is
// the last item's (0 or a warning) or the failure.
class Run {
 public:
  // `item`: a failure is reported with the text of its item too (not for an argument run alone).
  Run(const ExprProgram& p, uint16_t mark, bool item = true) : p_(p), mark_(mark), item_(item) {}

  Status Go(const std::vector<ExprInstruction>& code, ValueKind kind, int64_t* number) {
    for (const ExprInstruction& in : code) {
      const Status status = Step(in);
      if (!status.ok()) return status;
    }
    const Value& result = stack_[top_];
    if (kind == ValueKind::kString) {
      const Status status = StrCheck(StrAreaReturn(mark_, result.Text()));
      return status.ok() ? result.status : status;
    }
    StrAreaRelease(mark_);
    if (number) {
      *number = result.number;
      return result.status;
    }
    const Status status = PushNumber(result.number);
    return status.ok() ? result.status : status;
  }

 private:
  // A call whose arguments are being evaluated.
  struct Frame {
    const ExprInstruction* call;  // its kCallBegin, which spans the call's text
    uint16_t depth;               // group 35's count before it
    uint16_t mark;                // the string area's mark under it
    ArgKinds kinds;
  };

  // A failure of an instruction, reported as the walk reports it: with the instruction's own text,
  // then the text of each call it lies in (whose arguments are dropped), then its item's.
  Status Failed(const ExprInstruction& in, Status status, bool with_own_text) {
    if (with_own_text) SetDetail(Span(in.from, in.to), true);
    for (; frame_ >= 0; --frame_) {
      SlotDropTo(kGroupArguments, frames_[frame_].depth);
      SetDetail(Span(frames_[frame_].call->from, frames_[frame_].call->to), true);
    }
    return item_ ? Fail(p_, in, status, false) : status;
  }

  StrRef Span(uint32_t from, uint32_t to) const { return StrMake(p_.Base() + from, to - from); }

  // A value pushed on the string area above `under` as the newest temporary, of kind `kind`.
  Value Pushed(ValueKind kind, uint16_t under, Status status) {
    if (kind == ValueKind::kString) return StringValue(StrAreaTop(), under, status);
    const Value value = NumberValue(NumberAt(StrAreaTop()), status);
    StrAreaRelease(under);
    return value;
  }

  Status Step(const ExprInstruction& in) {
    Status status = kOk;
    switch (in.code) {
      case ExprCode::kNumber:
        stack_[++top_] = NumberValue(in.number);
        break;
      case ExprCode::kString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(StrView(p_.literals[static_cast<size_t>(in.number)]));
        if (!status.ok()) return Failed(in, status, true);
        stack_[++top_] = StringValue(StrAreaTop(), under);
        break;
      }
      case ExprCode::kLoadNumber:
        stack_[++top_] = NumberValue(VarSlotNumber(&p_.vars[in.var]));
        break;
      case ExprCode::kLoadString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(VarSlotString(&p_.vars[in.var]));
        if (!status.ok()) return Failed(in, status, true);
        stack_[++top_] = StringValue(StrAreaTop(), under);
        break;
      }
      case ExprCode::kLoadVar: {
        const uint16_t under = StrAreaMark();
        status = VarPush(Span(in.from, in.to));
        if (IsEvalFailure(status)) return Failed(in, status, true);
        if (StrAreaMark() == under) {
          // A warning with nothing read: the empty value of the name's kind.
          const Status pushed =
              in.kind == ValueKind::kString ? StrAreaPushCopy(StrLit("")) : PushNumber(0);
          if (!pushed.ok()) return Failed(in, pushed, true);
        }
        stack_[++top_] = Pushed(in.kind, under, status);
        break;
      }
      case ExprCode::kField:
        return ReadField(in);
      case ExprCode::kBinary:
        return Binary(in);
      case ExprCode::kAssignNumber:
        status = VarSlotAssignNumber(&p_.vars[in.var], stack_[top_].number);
        if (!status.ok())
          return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
        break;
      case ExprCode::kAssignString:
        status = VarSlotAssignString(&p_.vars[in.var], stack_[top_].Text());
        if (!status.ok())
          return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
        break;
      case ExprCode::kAssignField:
        return AssignField(in);
      case ExprCode::kNextItem:
        --top_;
        StrAreaRelease(mark_);
        break;
      case ExprCode::kCallBegin:
        if (frame_ + 1 >= static_cast<int>(kExprMaxNesting)) return Failed(in, kOutOfMemory, true);
        frames_[++frame_] = Frame{&in, SlotCount(kGroupArguments), StrAreaMark(), ArgKinds{}};
        break;
      case ExprCode::kArg:
      case ExprCode::kArgOmitted:
        return Argument(in);
      case ExprCode::kCall:
        return Call(in);
    }
    return kOk;
  }

  Status ReadField(const ExprInstruction& in) {
    FieldValue field;
    Status status = CurrentFieldAccess().Read(Span(in.from, in.to), &field);
    if (!status.ok()) {
      return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
    }
    if (FieldTypeIsText(field.type) != (in.kind == ValueKind::kString)) {
      return Failed(in, kInternalError, true);  // the kinds were told for this generation
    }
    const uint16_t under = StrAreaMark();
    if (in.kind == ValueKind::kString) {
      status = StrAreaPushCopy(field.text);
      if (!status.ok()) return Failed(in, status, true);
      stack_[++top_] = StringValue(StrAreaTop(), under);
      return kOk;
    }
    int64_t a = 0;
    status = NumberFromText(field.text, &a);
    if (!status.ok()) return Failed(in, status, true);
    stack_[++top_] = NumberValue(a);
    return kOk;
  }

  Status Binary(const ExprInstruction& in) {
    const Value b = stack_[top_--];
    Value& a = stack_[top_];
    const Status carried = CarriedStatus(a.status, b.status);
    Status status = kOk;
    if (in.kind == ValueKind::kNumber) {
      status = ApplyNumbers(p_.decimals, in.op, a.number, b.number, &a.number);
      if (!status.ok()) return Failed(in, status, true);
      a.status = carried;
      return kOk;
    }
    ValueKind result = ValueKind::kNumber;
    status = ApplyStrings(in.op, a.Text(), b.Text(), &result);
    if (!status.ok()) return Failed(in, status, true);
    if (result == ValueKind::kNumber) {
      const uint16_t under = a.mark;
      a = NumberValue(NumberAt(StrAreaTop()), carried);
      StrAreaRelease(under);
    } else {
      const StrRef joined = StrAreaReturn(a.mark, StrAreaTop());
      if (joined.IsStatus()) return Failed(in, StrCheck(joined), false);
      a = StringValue(joined, a.mark, carried);
    }
    return kOk;
  }

  Status AssignField(const ExprInstruction& in) {
    const Value& value = stack_[top_];
    const uint16_t under = StrAreaMark();
    const StrRef text = in.kind == ValueKind::kString ? value.Text() : NumberToText(value.number);
    Status status = StrCheck(text);
    if (status.ok())
      status = CurrentFieldAccess().Write(Span(in.args, in.args + in.args_length), text);
    StrAreaRelease(under);
    if (!status.ok()) {
      return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
    }
    stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
    return kOk;
  }

  Status Argument(const ExprInstruction& in) {
    Frame& frame = frames_[frame_];
    const Value value = stack_[top_--];
    const bool omitted = in.code == ExprCode::kArgOmitted;
    StrRef stored = StrRef{&kOmittedArgument, 1};
    if (!omitted) {
      stored = in.kind == ValueKind::kString
                   ? value.Text()
                   : StrMake(reinterpret_cast<const char*>(&value.number), kNumberSize);
    }
    const Status status = SlotPush(kGroupArguments, stored);
    StrAreaRelease(frame.mark);
    if (!status.ok()) return Failed(in, status, false);
    frame.kinds.kind[frame.kinds.count++] = omitted                         ? kArgOmitted
                                            : in.kind == ValueKind::kString ? kArgString
                                                                            : 0;
    return kOk;
  }

  Status Call(const ExprInstruction& in) {
    const Frame frame = frames_[frame_--];
    ArgList rest{Span(in.args, in.args + in.args_length), in.rest, &p_};
    ExprWalk* const outer = ExprWalkSwap(p_.walk.get());
    Status status = FunctionRunPushed(in.var, frame.kinds, &rest, frame.depth, frame.mark, in.kind);
    ExprWalkSwap(outer);
    // The operand right of '=' must have the kind its function promised.
    if (status == kTypeWarning && in.assigned) status = kTypeMismatch;
    if (IsEvalFailure(status)) {
      StrAreaRelease(frame.mark);
      return Failed(in, status, true);
    }
    stack_[++top_] = Pushed(in.kind, frame.mark, status);
    return kOk;
  }

  const ExprProgram& p_;
  const uint16_t mark_;
  const bool item_;
  Value stack_[kExprMaxStack];
  int top_ = -1;
  Frame frames_[kExprMaxNesting];
  int frame_ = -1;
};

}  // namespace

Status ExprProgramRun(const ExprProgram& p, ValueKind* kind, int64_t* number) {
  Status status;
  if (p.numbers_only) {
    int64_t value = 0;
    status = RunNumbers(p, &value);
    if (status.ok()) {
      if (number) {
        *number = value;
      } else {
        status = PushNumber(value);
      }
    }
  } else {
    // What it runs (a function, a field, a name another layer answers) may evaluate other texts,
    // which may replace it in the cache.
    const std::shared_ptr<const ExprProgram> hold = p.shared_from_this();
    const uint16_t mark = StrAreaMark();
    status = Run(p, mark).Go(p.code, p.kind, number);
    if (IsEvalFailure(status)) StrAreaRelease(mark);
  }
  if (IsEvalFailure(status)) return status;
  *kind = p.kind;
  return status;
}

bool ExprProgramArgument(ArgList* args, ValueKind* kind, Status* status) {
  const ExprProgram& p = *args->program;
  for (const ExprLazyArgument& lazy : p.lazy) {
    if (lazy.pos != args->pos || p.Base() + lazy.list != args->text.ptr ||
        lazy.length != args->text.len) {
      continue;
    }
    const uint16_t mark = StrAreaMark();
    *status = Run(p, mark, false).Go(lazy.code, lazy.kind, nullptr);
    if (IsEvalFailure(*status)) {
      StrAreaRelease(mark);
      return true;
    }
    args->pos = lazy.next;
    *kind = lazy.kind;
    return true;
  }
  return false;
}

}  // namespace engine
