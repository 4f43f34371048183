// Built-in functions on texts and lists: lengths, list look-ups and ranges, replacement and
// filtering, characters, substrings, trimming, enclosing, templates and bracket expansion.
#include <algorithm>
#include <cstring>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/builtins.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"

namespace engine::builtins {

namespace {

// ListFind gives the 1-based position of a word in this list, and ChangeWord's values follow it,
// so the two must keep the same order.
constexpr StrRef kChangeWords = StrLit("UCASE,LCASE,CLEAN,FILTER");
enum ChangeWord : uint16_t { kUpperCase = 1, kLowerCase, kClean, kFilter };

// Here too a mode's position in the list is its TrimMode value.
constexpr StrRef kTrimModes = StrLit("LEFTTRIM,RIGHTRIM,BOTHTRIM,FIT");
enum TrimMode : uint16_t { kLeftTrim = 1, kRightTrim, kBothTrim, kFit };

// These are the default byte codes for ListItem's separator and Envelop's enclosing character.
constexpr int16_t kComma = ',';
constexpr int16_t kSingleQuote = '\'';
// EXP$ substitutes "$n_" for the n-th argument after the template.
constexpr uint16_t kMaxTemplateArguments = kMaxArguments - 1;

Status ByteCode(int16_t code, char* out) {
  // Only byte values pass; otherwise *out is left untouched.
  if (code < 0 || code > 255) return kDataOutBound;
  *out = static_cast<char>(code);
  return kOk;
}

// Every run of blanks outside quotes becomes one blank.
StrRef CleanBlanks(StrRef text) {
  StrAreaScope scope;
  // The result is never longer than the text, so one allocation of the text's length is enough.
  Status status = StrAreaAlloc(text.len);
  if (!status.ok()) return scope.Return(StrError(status));
  char* out = StrWritable(StrAreaTop());
  size_t n = 0;
  // This holds the quote that is open, or 0 outside quotes. Inside a quote every byte is copied,
  // and it closes only on the same character.
  char quote = 0;
  for (const char c : text.view()) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuoteChar(c)) {
      quote = c;
    } else if (c == ' ' && n > 0 && out[n - 1] == ' ') {
      continue;
    }
    out[n++] = c;
  }
  return scope.Return(StrMake(out, n));
}

// Every occurrence of group i of `groups` (cut into as many equal groups as `to` has characters)
// replaced by character i of `to`. 147 when the groups cannot be cut so.
StrRef FilterGroups(StrRef text, StrRef groups, StrRef to) {
  // A `to` longer than `groups` also fails here, since the remainder is then the whole length of
  // `groups`.
  if (to.empty() || groups.empty() || groups.len % to.len != 0) return StrError(kSyntaxError);
  StrAreaScope scope;
  // For groups "AABB" and to "xy" the width is 2, and the text "AABBC" becomes "xyC".
  const uint16_t width = groups.len / to.len;
  Status status = StrAreaAlloc(text.len);
  if (!status.ok()) return scope.Return(StrError(status));
  char* out = StrWritable(StrAreaTop());
  size_t n = 0;
  for (size_t i = 0; i < text.len;) {
    uint16_t group = 0;
    // Groups are tried in order, so where two could match the earlier one wins. A group longer
    // than what is left of the text cannot match.
    while (group < to.len &&
           (text.len - i < width || std::memcmp(text.ptr + i, groups.ptr + group * width, width))) {
      ++group;
    }
    if (group < to.len) {
      out[n++] = to[group];
      i += width;
    } else {
      // When no group matches, the byte is copied and the search moves on by one. The output is
      // therefore never longer than the text.
      out[n++] = text[i++];
    }
  }
  return scope.Return(StrMake(out, n));
}

// The template with every "$n_" replaced by texts[n - 1]; other '$' stay as they are.
StrRef Substitute(StrRef pattern, const StrRef* texts, uint16_t count) {
  StrAreaScope scope;
  StrRef result = StrLit("");
  size_t copied = 0;
  for (size_t i = 0; i < pattern.len; ++i) {
    if (pattern[i] != '$') continue;
    // The bound on n stops the digit loop before it can overflow; any digits left over then fail
    // the '_' test below.
    size_t j = i + 1;
    uint32_t n = 0;
    while (j < pattern.len && pattern[j] >= '0' && pattern[j] <= '9' && n <= kMaxArguments) {
      n = n * 10 + static_cast<uint32_t>(pattern[j++] - '0');
    }
    // Without a digit, a closing '_' and a number between 1 and count, the '$' stays and the scan
    // goes on from the next byte.
    if (j == i + 1 || j >= pattern.len || pattern[j] != '_' || n < 1 || n > count) continue;
    // The pattern bytes since the last substitution go in first, then the argument's text.
    Status status = StrConcat(result, StrMake(pattern.ptr + copied, i - copied));
    if (status.ok()) status = StrConcat(StrAreaTop(), texts[n - 1]);
    if (!status.ok()) return scope.Return(StrError(status));
    result = StrAreaTop();
    // For "a$2_b" with texts X and Y the result is "aYb"; "$0_" and "$3_" stay as written.
    copied = j + 1;
    i = j;
  }
  // The bytes after the last substitution are added last, and a failure here is reported as too
  // long.
  return scope.Return(StrConcat(result, StrSub(pattern, static_cast<int32_t>(copied), -1)).ok()
                          ? StrAreaTop()
                          : StrError(kStringTooLong));
}

}  // namespace

Status TextLength(FunctionCall& call) {
  Status status = call.ArgCount(1, 1);
  StrRef text;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &text);
  // The length is counted in bytes.
  return status.ok() ? ReturnWhole(text.len) : status;
}

Status ListNumber(FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  StrRef list;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &list);
  if (!status.ok()) return status;
  const uint16_t total = call.Total();
  // With one argument the result is the number of comma-separated items.
  if (total == 1) return ReturnWhole(ListCount(list, ','));
  StrRef item;
  status = call.ArgText(2, StrLit(""), &item);
  if (!status.ok()) return status;
  // With two arguments the result is the item's position in the list.
  if (total == 2) return ReturnWhole(ListFind(list, ',', item));
  // When the third argument is not a string its value is never read; its presence alone selects
  // the range look-up below.
  if (call.IsString(3)) {
    // Parallel lists: the item of the third list at the item's position in the first.
    StrRef values;
    status = call.ArgString(3, StrLit(""), &values);
    if (!status.ok()) return status;
    int64_t number = 0;
    // The position found in the first list picks the field of the third list, and that field is
    // read as a number.
    status = NumberFromText(ListField(values, ',', ListFind(list, ',', item)), &number);
    return status.ok() ? ReturnNumber(number) : status;
  }
  // The item's text is taken as a whole number. When the second argument was given as a number,
  // its exact value, rounded, is used instead.
  int64_t value = StrToInt64(item);
  if (!call.IsString(2) && call.Given(2)) {
    int64_t scaled = 0;
    (void)call.ArgNumber(2, 0, &scaled);  // a number given: cannot fail
    value = NumberRoundWhole(scaled);
  }
  return ReturnWhole(ListRangeFind(list, value));
}

Status Change(FunctionCall& call) {
  Status status = call.ArgCount(2, 4);
  StrRef text;
  StrRef find;
  StrRef replace;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &text);
  if (status.ok()) status = call.ArgString(2, StrLit(""), &find);
  if (status.ok()) status = call.ArgString(3, StrLit(""), &replace);
  if (!status.ok()) return status;
  // A find text that is none of the four words is replaced literally, in the default case.
  switch (ListFind(kChangeWords, ',', find)) {
    case kUpperCase:
      return ReturnText(StrUpper(text));
    case kLowerCase:
      return ReturnText(StrLower(text));
    case kClean:
      return ReturnText(CleanBlanks(text));
    case kFilter: {
      // Without a string fourth argument, FILTER hands the text and the third argument to
      // StrKeepOnly. With one, the third argument is the groups and the fourth the characters they
      // become.
      if (!call.IsString(4)) return ReturnText(StrKeepOnly(text, replace));
      StrRef to;
      status = call.ArgString(4, StrLit(""), &to);
      return status.ok() ? ReturnText(FilterGroups(text, replace, to)) : status;
    }
    default: {
      int16_t flag = 0;
      // A nonzero fourth argument is passed to StrReplace as true.
      status = call.ArgInteger(4, 0, &flag);
      if (!status.ok()) return status;
      // An empty text to find finds nothing: the text comes back unchanged.
      return ReturnText(StrReplace(text, find, replace, flag != 0));
    }
  }
}

Status Chars(FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  if (!status.ok()) return status;
  // The first argument has no default, so leaving it out is a syntax error.
  if (!call.Given(1)) return kSyntaxError;
  int16_t count = 1;
  status = call.ArgInteger(2, 1, &count);
  if (!status.ok()) return status;
  StrRef unit;
  // Declared at this scope so the one-byte unit made from it is still alive when StrRepeat reads
  // it.
  char byte = 0;
  if (call.IsString(1)) {
    status = call.ArgString(1, StrLit(""), &unit);
  } else {
    int16_t code = 0;
    status = call.ArgInteger(1, 0, &code);
    // A number is taken as a byte code from 0 to 255.
    if (status.ok()) status = ByteCode(code, &byte);
    unit = StrMake(&byte, 1);
  }
  return status.ok() ? ReturnText(StrRepeat(unit, count)) : status;
}

Status Mid(FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  StrRef text;
  int16_t start = -1;
  int16_t length = -1;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &text);
  if (status.ok()) status = call.ArgInteger(2, -1, &start);
  if (status.ok()) status = call.ArgInteger(3, -1, &length);
  if (!status.ok()) return status;
  // A start counts from 1; a negative one from the end (-1 the last byte).
  const int32_t from = start > 0 ? start - 1 : start < 0 ? std::max(text.len + start, 0) : 0;
  return ReturnText(StrSub(text, from, length));
}

Status ListItem(FunctionCall& call) {
  Status status = call.ArgCount(2, 3);
  StrRef list;
  int16_t n = 0;
  int16_t separator = kComma;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &list);
  if (status.ok()) status = call.ArgInteger(2, 0, &n);
  if (status.ok()) status = call.ArgInteger(3, kComma, &separator);
  char sep = ',';
  if (status.ok()) status = ByteCode(separator, &sep);
  if (!status.ok()) return status;
  // A position of 0 or below gives the empty text without any look-up.
  return ReturnText(n > 0 ? ListField(list, sep, static_cast<uint16_t>(n)) : StrLit(""));
}

Status Trim(FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  StrRef text;
  StrRef mode;
  if (status.ok()) status = call.ArgText(1, StrLit(""), &text);
  // The mode is upper-cased before the look-up, so any case is accepted; a mode not in the list is
  // a syntax error.
  if (status.ok()) status = call.ArgString(2, StrLit("BOTHTRIM"), &mode);
  if (!status.ok()) return status;
  // Without a mode (the usual call) there is nothing to look up.
  switch (call.Given(2) ? ListFind(kTrimModes, ',', StrUpper(mode)) : uint16_t{kBothTrim}) {
    case kLeftTrim:
      return ReturnText(StrTrim(text, kTrimLeft));
    case kRightTrim:
      return ReturnText(StrTrim(text, kTrimRight));
    case kBothTrim:
      return ReturnText(StrTrim(text, kTrimBoth));
    case kFit:
      // FIT hands the text to ListFieldValue.
      return ReturnText(ListFieldValue(text));
    default:
      return kSyntaxError;
  }
}

Status Envelop(FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  StrRef text;
  int16_t code = kSingleQuote;
  char open = '\'';
  if (status.ok()) status = call.ArgString(1, StrLit(""), &text);
  // The enclosing character is given as a byte code, a single quote by default, and a code outside
  // the byte range fails.
  if (status.ok()) status = call.ArgInteger(2, kSingleQuote, &code);
  if (status.ok()) status = ByteCode(code, &open);
  return status.ok() ? ReturnText(StrWrap(text, open)) : status;
}

Status Macro(FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  StrRef text;
  int16_t flags = 0;
  StrRef names;
  if (status.ok()) status = call.ArgString(1, StrLit(""), &text);
  if (status.ok()) status = call.ArgInteger(2, 0, &flags);
  if (status.ok()) status = call.ArgString(3, StrLit(""), &names);
  if (!status.ok()) return status;
  // With kBracketEvaluate among the bits, the trimmed expansion is evaluated as an expression and
  // its result is returned instead.
  const uint16_t bits = static_cast<uint16_t>(flags);
  const StrRef expanded = BracketExpand(text, bits, names);
  // A failed expansion is returned as it is and never evaluated.
  if (!(bits & kBracketEvaluate) || expanded.IsStatus()) return ReturnText(expanded);
  return ReturnText(EvalText(StrTrim(expanded, kTrimBoth)));
}

Status Expand(FunctionCall& call) {
  StrRef pattern;
  // No argument count is checked here: the template comes first, and every further argument fills
  // a "$n_" slot.
  Status status = call.ArgString(1, StrLit(""), &pattern);
  if (!status.ok()) return status;
  StrRef texts[kMaxTemplateArguments];
  uint16_t count = 0;
  ArgList* rest = call.rest();
  while (!rest->AtEnd()) {
    // The template takes one slot of the argument limit, so one argument more than
    // kMaxTemplateArguments is a syntax error.
    if (count == kMaxTemplateArguments) return kSyntaxError;
    texts[count++] = NextArgumentText(rest);
  }
  return ReturnText(Substitute(pattern, texts, count));
}

}  // namespace engine::builtins
