// The text of an expression, as the evaluator walks it: positions of closing quotes and
// parentheses, of the end of an item (';', ',' or ':' outside quotes and parentheses) and of an
// operand, and the preparation of a text before a walk. Positions are byte offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/lang/operators.h"

namespace engine {

inline constexpr uint32_t kExprNoPosition = UINT32_MAX;

inline constexpr bool ExprIsItemEnd(char c) { return c == ';' || c == ',' || c == ':'; }

// The bytes from `from` up to `to` (both cut to the text), as a view.
StrRef ExprSpan(StrRef text, uint32_t from, uint32_t to);
// Position of the quote that closes the one at `open`; the end of the text when unclosed.
uint32_t ExprSkipQuote(StrRef text, uint32_t open);
// Position of the ')' that matches the '(' at `open`, nesting counted and quotes skipped;
// kExprNoPosition when there is none.
uint32_t ExprMatchParen(StrRef text, uint32_t open);
// Position of the separator that ends the item starting at `from`, or the end of the text.
uint32_t ExprItemEnd(StrRef text, uint32_t from);
// Position of the delimiter that ends the operand starting at `from` (quotes skipped; a '%' that
// ends a name such as INDEX% is part of it), or the end of the text.
uint32_t ExprOperandEnd(StrRef text, uint32_t from);

// The operator at `q` (one or two bytes) and where the operand after it starts. At the end of
// the text, of an item or of a parenthesis there is none: kOpNone, `known`. Bytes that are no
// operator give kOpNone, not `known`, with `next` just past them.
struct ExprOperatorAt {
  Operator op = kOpNone;
  uint32_t next = 0;
  bool known = true;
};
ExprOperatorAt ExprReadOperator(StrRef text, uint32_t q);

// What an operand is, by its text.
enum class OperandClass : uint8_t {
  kEmpty,
  kParenthesised,
  kFunction,
  kArray,
  kCell,  // _NAME(...): a cell of the open grid
  kStringLiteral,
  kStringVariable,
  kNumberVariable,
  kField,
  kIntegerVariable,
  kNumericLiteral,
  kValue,  // the result of an operator: no longer an operand
};

// The class of an operand not followed by '(': the first of the characters ' " $ # { that occurs
// anywhere decides, in that order; else a first byte from 'A' up makes an integer variable and
// anything else a numeric literal (or a named constant).
OperandClass ExprClassify(StrRef operand);

// What a walk read at one operand of a kept text (see ExprWalk): where the operand, its
// argument list and the operator after it lie, and what the operand is. Offsets are those of
// the text walked, which starts `text_begin` bytes into the prepared text and is `text_len`
// long; kExprNoPosition there means nothing is kept yet.
struct ExprOperandScan {
  uint32_t text_begin = 0;
  uint32_t text_len = kExprNoPosition;
  uint32_t length = 0;
  uint32_t args_start = 0;
  uint32_t args_length = 0;
  uint32_t end = 0;
  ExprOperatorAt op;
  // The function names a call's number (or its absence) was found among.
  uint64_t names = 0;
  uint16_t function = 0;
  OperandClass cls = OperandClass::kEmpty;
};

// A text that is walked each time it is evaluated, prepared once: the walk reads each operand
// of it once, and keeps what it read by the operand's offset in `prepared`.
struct ExprWalk {
  std::string prepared;
  std::vector<ExprOperandScan> scans;  // empty until the first walk
};

// Where `text`, lying in the kept text, starts in it.
uint32_t ExprWalkOffset(const ExprWalk& walk, StrRef text);
// What the walks of `walk` keep for the operand at `from` of `text`, when `text` lies in the kept
// text; null otherwise, or with no walk.
ExprOperandScan* ExprWalkScan(ExprWalk* walk, StrRef text, uint32_t from);
// Whether `scan` holds what a walk of `text` read, a name with parentheses among the function
// names of generation `names`.
bool ExprScanHolds(const ExprWalk& walk, const ExprOperandScan& scan, StrRef text, uint64_t names);

// Checks the parentheses (129 when they do not pair), removes the spaces outside quotes (147 for
// a run of spaces between two operands) and expands the macros _ACCEPT#( and _ACCEPT$(. *out is
// always a temporary: the text given may live in the string registers, which move whenever an
// evaluation assigns a variable or pushes an argument. Failures are reported with the text unless
// `report` is false.
[[nodiscard]] Status ExprPrepare(StrRef text, StrRef* out, bool report = true);

}  // namespace engine
