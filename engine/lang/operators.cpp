// The operator table and the operators' work on numbers and strings.
#include "engine/lang/operators.h"

#include <array>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/number.h"
#include "engine/lang/wildcard.h"

namespace engine {

namespace {

// An operator's spelling and binding priority; the table's index is the Operator value.
struct OperatorDef {
  StrRef text;
  uint8_t priority;
};

// Indexed by operator number; entry 0 stands for "no operator".
constexpr OperatorDef kOperators[] = {
    {StrLit(""), 0},     {StrLit("*"), 4},  {StrLit("/"), 4},  {StrLit("!"), 4},  {StrLit("%"), 4},
    {StrLit("\xF7"), 4}, {StrLit("+"), 3},  {StrLit("-"), 3},  {StrLit("="), 0},  {StrLit(">"), 2},
    {StrLit("<"), 2},    {StrLit("=="), 2}, {StrLit(">="), 2}, {StrLit("<="), 2}, {StrLit("<>"), 2},
    {StrLit("&"), 1},    {StrLit("|"), 5},  {StrLit("@"), 1},  {StrLit("&&"), 1}, {StrLit("||"), 1},
    {StrLit("@@"), 1},
};
// Keeps the table in step with the enum, since OperatorPriority and OperatorText index it by
// operator number.
static_assert(std::size(kOperators) == kOpExclusive + 1);

// The operator written as one byte, by byte.
constexpr std::array<Operator, 256> BuildSingleByteOperators() {
  // Zero-initialised, so every byte that is not a one-byte operator maps to kOpNone.
  std::array<Operator, 256> ops{};
  for (uint8_t op = kOpMultiply; op <= kOpExclusive; ++op) {
    // Only one-byte spellings go in; entry 0 is skipped by starting at kOpMultiply. "=" maps to
    // kOpAssign, while "==" and the other two-byte forms need the scan in FindOperator.
    if (kOperators[op].text.len == 1) {
      ops[static_cast<unsigned char>(kOperators[op].text.ptr[0])] = static_cast<Operator>(op);
    }
  }
  return ops;
}
constexpr std::array<Operator, 256> kSingleByteOperators = BuildSingleByteOperators();

// The comparison of text_ops for a comparison operator; 0 for the others.
int CompareCode(Operator op) {
  switch (op) {
    case kOpGreater:
      return kCompareGreater;
    case kOpLess:
      return kCompareLess;
    case kOpEqual:
      return kCompareEqual;
    case kOpGreaterEqual:
      return kCompareGreaterEqual;
    case kOpLessEqual:
      return kCompareLessEqual;
    default:
      return 0;
  }
}

// The bitwise operands: the integer parts of both numbers.
struct Whole {
  int64_t x;
  int64_t y;
};

}  // namespace

Operator FindOperator(StrRef text) {
  // One byte is a single table lookup; longer texts, including the empty one, fall to a linear
  // scan, where the empty entry 0 is never compared.
  if (text.len == 1) return kSingleByteOperators[text.byte(0)];
  for (uint8_t op = kOpMultiply; op <= kOpExclusive; ++op) {
    if (kOperators[op].text.view() == text.view()) return static_cast<Operator>(op);
  }
  return kOpNone;
}

// Indexes the table directly, so op must be a value of the Operator enum.
uint8_t OperatorPriority(Operator op) { return kOperators[op].priority; }

StrRef OperatorText(Operator op) { return kOperators[op].text; }

Status ApplyNumbers(Operator op, int64_t a, int64_t b, int64_t* out) {
  return ApplyNumbers(CurrentDecimals(), op, a, b, out);
}

Status ApplyNumbers(Decimals d, Operator op, int64_t a, int64_t b, int64_t* out) {
  // A comparison's truth is the scaled number 1 (100 at two decimals) or 0.
  auto flag = [&](bool holds) {
    *out = holds ? d.scale : 0;
    return Status(kOk);
  };
  // The bitwise operators work on the integer parts.
  auto whole = [&] { return Whole{NumberTruncate(d, a), NumberTruncate(d, b)}; };
  switch (op) {
    case kOpMultiply:
      return NumberMultiply(d, a, b, out);
    case kOpDivide:
      return NumberDivide(d, a, b, out);
    case kOpRound:
      return NumberRound(d, a, b, out);
    case kOpPercent:
      return NumberPercent(d, a, b, out);
    // a less b percent of a: 200.00 less 15.00 percent takes off 30.00 and gives 170.00.
    case kOpLessPercent: {
      int64_t part = 0;
      Status status = NumberPercent(d, a, b, &part);
      return status.ok() ? NumberSubtract(a, part, out) : status;
    }
    case kOpAdd:
      return NumberAdd(a, b, out);
    case kOpSubtract:
      return NumberSubtract(a, b, out);
    case kOpGreater:
      return flag(a > b);
    case kOpLess:
      return flag(a < b);
    case kOpEqual:
      return flag(a == b);
    case kOpGreaterEqual:
      return flag(a >= b);
    case kOpLessEqual:
      return flag(a <= b);
    case kOpNotEqual:
      return flag(a != b);
    case kOpBitAnd: {
      // Fractions are dropped before the bits are combined: 6.7 & 3.2 is 6 & 3, which gives 2.
      const Whole w = whole();
      return NumberFromWhole(d, w.x & w.y, out);
    }
    case kOpBitOr:
    case kOpAt: {
      const Whole w = whole();
      // The union only exists for operands without common bits: 4 | 1 is 5, but 6 | 3 is 0.
      return NumberFromWhole(d, (w.x & w.y) == 0 ? (w.x | w.y) : 0, out);
    }
    case kOpAnd:
      // Unlike the bitwise forms, these test the scaled values themselves, so 0.5 && 1 holds.
      return flag(a != 0 && b != 0);
    case kOpOr:
      return flag(a != 0 || b != 0);
    case kOpExclusive: {
      const Whole w = whole();
      // Holds when exactly one side has bits or both have disjoint bits: 4 @@ 1 holds, 6 @@ 3 and
      // 0 @@ 0 do not.
      return flag((w.x | w.y) != 0 && (w.x & w.y) == 0);
    }
    default:
      // Reached by kOpAssign and kOpNone, which have no arithmetic.
      return kSyntaxError;
  }
}

Status ApplyStrings(Operator op, StrRef a, StrRef b, ValueKind* kind) {
  if (op == kOpAdd) {
    *kind = ValueKind::kString;
    return StrConcat(a, b);
  }
  bool holds;
  // Not-equal is handled before CompareCode, which has no code for it, and it never takes the
  // wildcard path.
  if (op == kOpNotEqual) {
    holds = !StrCompareOp(a, b, kCompareEqual);
  } else if (const int code = CompareCode(op)) {
    holds = StrCompareOp(a, b, code);
    // Equality with a '*' on the right may hold as a wildcard match.
    if (op == kOpEqual && !holds && !SysWordTest(kSysAuxStat, kAuxNoWildcards) &&
        b.view().find(kWildcard) != std::string_view::npos) {
      holds = WildcardMatch(a, b);
    }
  } else {
    return kSyntaxError;
  }
  *kind = ValueKind::kNumber;
  // String comparisons answer a number temporary, true being the scaled 1 as in ApplyNumbers.
  return PushNumber(holds ? PrecisScale() : 0);
}

}  // namespace engine
