// The text of an expression: scanning it for quotes, parentheses, items and operands, and its
// preparation before a walk (parentheses checked, spaces removed, macros expanded).
#include "engine/lang/expression_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/operators.h"

namespace engine {

namespace {

// Macros replaced before evaluation: each reads field x of the values of the last accept dialog.
struct Macro {
  StrRef call;       // the macro up to and including its '('
  StrRef expansion;  // %s stands for the argument text
};
constexpr Macro kMacros[] = {
    {StrLit("_ACCEPT#("), StrLit("FN#VALN(FN$TRIM(FN$PARM(_$(.envvar;.dialog);%s);'FIT'))")},
    {StrLit("_ACCEPT$("), StrLit("FN$TRIM(FN$PARM(_$(.envvar;.dialog);%s);'FIT')")},
};

// A '%' ends a name such as INDEX% or X% rather than starting a percent operation when the
// operand before it is a name and what follows cannot start the percentage's operand: the end
// of the text, or any delimiter but '(' and the signs '+' and '-' (so A%-10 stays a percentage).
bool PercentEndsName(StrRef text, uint32_t from, uint32_t at) {
  if (text[at] != '%' || at == from) return false;
  const char first = text[from];
  if (!std::isalpha(static_cast<unsigned char>(first)) && first != '_') return false;
  if (at + 1 == text.len) return true;
  const char next = text[at + 1];
  return IsDelimiter(next) && next != '(' && next != '+' && next != '-';
}

// Checks the spaces outside quotes and pushes the text without them. A run of spaces must follow
// a delimiter (or the start of the text) or be followed by one; otherwise it separates two
// operands, which is 147 reported with the text from there on.
Status RemoveSpaces(StrRef text, uint32_t spaces, bool report, StrRef* out) {
  for (uint32_t i = 0; i < text.len; ++i) {
    if (IsQuoteChar(text[i])) {
      i = ExprSkipQuote(text, i);
      continue;
    }
    if (text[i] != ' ') continue;
    uint32_t end = i;
    while (end < text.len && text[end] == ' ') ++end;
    const bool after_delimiter = i == 0 || IsDelimiter(text[i - 1]);
    const bool before_delimiter = end < text.len && IsDelimiter(text[end]);
    if (!after_delimiter && !before_delimiter)
      return report ? ReportStatus(kSyntaxError, ExprSpan(text, i, text.len), true)
                    : Status(kSyntaxError);
    i = end - 1;
  }
  Status status = StrAreaAlloc(text.len - spaces);
  if (!status.ok()) return status;
  char* copy = StrWritable(StrAreaTop());
  size_t n = 0;
  for (uint32_t i = 0; i < text.len; ++i) {
    if (IsQuoteChar(text[i])) {
      const uint32_t close = std::min<uint32_t>(ExprSkipQuote(text, i), text.len - 1);
      std::memcpy(copy + n, text.ptr + i, close - i + 1);
      n += close - i + 1;
      i = close;
    } else if (text[i] != ' ') {
      copy[n++] = text[i];
    }
  }
  *out = StrAreaTop();
  return kOk;
}

// Replaces every macro call by its expansion.
Status ExpandMacros(bool report, StrRef* text) {
  for (const Macro& macro : kMacros) {
    for (uint16_t at = StrFindText(*text, macro.call, false); at != kNothing;
         at = StrFindText(*text, macro.call, false)) {
      const uint32_t open = at + macro.call.len - 1;
      const uint32_t close = ExprMatchParen(*text, open);
      if (close == kExprNoPosition) {
        return report ? ReportStatus(kLoopFailure, *text, true) : Status(kLoopFailure);
      }
      const StrRef expanded =
          StrFormat(kMaxStrLen, macro.expansion, {ExprSpan(*text, open + 1, close)});
      Status status = StrConcat(ExprSpan(*text, 0, at), expanded);
      if (status.ok()) status = StrConcat(StrAreaTop(), ExprSpan(*text, close + 1, text->len));
      if (!status.ok()) return status;
      *text = StrAreaTop();
    }
  }
  return kOk;
}

}  // namespace

StrRef ExprSpan(StrRef text, uint32_t from, uint32_t to) {
  to = std::min<uint32_t>(to, text.len);
  from = std::min(from, to);
  return StrMake(text.ptr + from, to - from);
}

// ---- Scanning --------------------------------------------------------------------------

uint32_t ExprSkipQuote(StrRef text, uint32_t open) {
  const void* close = std::memchr(text.ptr + open + 1, text[open], text.len - open - 1);
  return close ? static_cast<uint32_t>(static_cast<const char*>(close) - text.ptr) : text.len;
}

uint32_t ExprMatchParen(StrRef text, uint32_t open) {
  int depth = 0;
  for (uint32_t i = open; i < text.len; ++i) {
    const char c = text[i];
    if (IsQuoteChar(c)) {
      i = ExprSkipQuote(text, i);
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return kExprNoPosition;
}

uint32_t ExprItemEnd(StrRef text, uint32_t from) {
  int depth = 0;
  for (uint32_t i = from; i < text.len; ++i) {
    const char c = text[i];
    if (IsQuoteChar(c)) {
      i = ExprSkipQuote(text, i);
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && ExprIsItemEnd(c)) {
      return i;
    }
  }
  return text.len;
}

uint32_t ExprOperandEnd(StrRef text, uint32_t from) {
  uint32_t i = from;
  while (i < text.len && (!IsDelimiter(text[i]) || PercentEndsName(text, from, i))) {
    i = IsQuoteChar(text[i]) ? std::min(ExprSkipQuote(text, i) + 1, uint32_t{text.len}) : i + 1;
  }
  return i;
}

ExprOperatorAt ExprReadOperator(StrRef text, uint32_t q) {
  if (q >= text.len) return {kOpNone, uint32_t{text.len} + 1, true};
  if (ExprIsItemEnd(text[q]) || text[q] == ')') return {kOpNone, q + 1, true};
  const uint32_t width = q + 1 < text.len && IsOperatorSecond(text[q + 1]) ? 2 : 1;
  const Operator op = FindOperator(StrMake(text.ptr + q, width));
  return {op, q + width, op != kOpNone};
}

OperandClass ExprClassify(StrRef operand) {
  if (operand.empty()) return OperandClass::kEmpty;
  bool quote = false, dollar = false, hash = false, brace = false;
  for (const char c : operand.view()) {
    quote |= IsQuoteChar(c);
    dollar |= c == '$';
    hash |= c == '#';
    brace |= c == '{';
  }
  if (quote) return OperandClass::kStringLiteral;
  if (dollar) return OperandClass::kStringVariable;
  if (hash) return OperandClass::kNumberVariable;
  if (brace) return OperandClass::kField;
  if (operand.byte(0) >= 'A') return OperandClass::kIntegerVariable;
  return OperandClass::kNumericLiteral;
}

// ---- Kept texts --------------------------------------------------------------------------

uint32_t ExprWalkOffset(const ExprWalk& walk, StrRef text) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text.ptr) -
                               reinterpret_cast<uintptr_t>(walk.prepared.data()));
}

ExprOperandScan* ExprWalkScan(ExprWalk* walk, StrRef text, uint32_t from) {
  if (!walk) return nullptr;
  const auto base = reinterpret_cast<uintptr_t>(walk->prepared.data());
  const size_t size = walk->prepared.size();
  const auto at = reinterpret_cast<uintptr_t>(text.ptr);
  if (at < base || at + text.len > base + size || from >= text.len) return nullptr;
  if (walk->scans.empty()) walk->scans.resize(size);
  return &walk->scans[at - base + from];
}

bool ExprScanHolds(const ExprWalk& walk, const ExprOperandScan& scan, StrRef text, uint64_t names) {
  if (scan.text_begin != ExprWalkOffset(walk, text) || scan.text_len != text.len) return false;
  const bool named = scan.cls == OperandClass::kFunction || scan.cls == OperandClass::kArray ||
                     scan.cls == OperandClass::kCell;
  return !named || scan.names == names;
}

// ---- Preparation -----------------------------------------------------------------------

Status ExprPrepare(StrRef text, StrRef* out, bool report) {
  if (text.IsStatus()) return StrCheck(text);
  int depth = 0;
  bool misordered = false;
  uint32_t spaces = 0;
  bool underscore = false;
  for (uint32_t i = 0; i < text.len; ++i) {
    const char c = text[i];
    if (IsQuoteChar(c)) {
      i = ExprSkipQuote(text, i);
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      misordered |= --depth < 0;
    } else if (c == ' ') {
      ++spaces;
    } else if (c == '_') {
      underscore = true;
    }
  }
  if (depth != 0 || misordered) {
    return report ? ReportStatus(kLoopFailure, text, true) : Status(kLoopFailure);
  }
  Status status = spaces ? RemoveSpaces(text, spaces, report, out) : StrAreaPushCopy(text);
  if (!status.ok()) return status;
  if (!spaces) *out = StrAreaTop();
  return underscore ? ExpandMacros(report, out) : Status(kOk);
}

}  // namespace engine
