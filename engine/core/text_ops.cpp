// Text operations: the quote-aware search they share, views, builders, comparison, integer
// conversion and the message formatter.
#include "engine/core/text_ops.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"

namespace engine {

namespace {

struct BracketPair {
  char open;
  char close;
};
// BracketPartner scans these pairs; a character with no pair is its own partner.
constexpr BracketPair kBracketPairs[] = {{'[', ']'}, {'(', ')'}, {'{', '}'}, {'<', '>'}};

constexpr size_t kNpos = std::string_view::npos;

// Reserves the result of a builder as a new temporary and answers where to write it; null
// (with the reason in *status) when it cannot be had. The area refuses a length beyond
// kMaxStrLen with kStringTooLong, so builders compute their lengths in size_t and let it judge.
char* ReserveResult(size_t length, Status* status) {
  *status = StrAreaAlloc(length);
  // The pointer is to the bytes of the new top temporary, which this call has just reserved at the
  // requested length.
  return status->ok() ? StrWritable(StrAreaTop()) : nullptr;
}

// Writes the decimal text of n at out (when given) and answers its length.
size_t WriteDecimal(int64_t n, char* out) {
  char digits[20];
  // The magnitude is taken by unsigned negation, so the most negative int64 value converts without
  // overflow; at most 20 digits result, which is why the buffer holds 20.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The sign adds one to the length. For n = -305 the loop stores "503" in reverse with count 3,
  // the length is 4, and the text "-305" is written.
  const size_t length = count + (n < 0 ? 1 : 0);
  if (out) {
    if (n < 0) *out++ = '-';
    while (count > 0) *out++ = digits[--count];
  }
  return length;
}

// One pass of the formatter: measures the text, and writes it too when `out` is given.
size_t FormatPass(StrRef format, std::initializer_list<FormatArg> args, char* out) {
  // StrFormat runs this pass twice, once to measure and once to write, so both passes must walk
  // the format the same way. Both %s and %i take the next argument, whatever its kind; %% writes
  // one %; a % followed by any other character, or at the end, is copied as it is; a placeholder
  // with no argument left writes nothing. For example "a%i%%" with 7 gives "a7%".
  size_t length = 0;
  auto put = [&](const char* bytes, size_t n) {
    if (out && n) std::memcpy(out + length, bytes, n);
    length += n;
  };
  const FormatArg* next = args.begin();
  for (size_t i = 0; i < format.len; ++i) {
    const char c = format[i];
    const char kind = i + 1 < format.len ? format[i + 1] : '\0';
    if (c != '%' || (kind != 's' && kind != 'i' && kind != '%')) {
      put(&c, 1);
      continue;
    }
    ++i;
    if (kind == '%') {
      put(&c, 1);
    } else if (next != args.end()) {
      if (next->is_number()) {
        // This holds 20 digits plus a minus sign.
        char digits[21];
        put(digits, WriteDecimal(next->number(), digits));
      } else {
        put(next->text().ptr, next->text().len);
      }
      ++next;
    }
  }
  return length;
}

// Decimal conversion as StrToInt64 describes it, saturating at lo and hi.
int64_t ParseDecimal(StrRef s, int64_t lo, int64_t hi) {
  if (s.IsStatus()) return 0;
  size_t i = 0;
  while (i < s.len && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.len && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // For a negative number the limit is the magnitude of lo, so lo itself can be reached. For
  // int32, "2147483648": before the last digit value is 214748364 and (2147483647 - 8) / 10 is
  // 214748363, so the result saturates to hi; "2147483647" passes the check and ends exactly at
  // hi.
  const uint64_t limit = negative ? 0 - static_cast<uint64_t>(lo) : static_cast<uint64_t>(hi);
  uint64_t value = 0;
  for (; i < s.len && s[i] >= '0' && s[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
    if (value > (limit - digit) / 10) return negative ? lo : hi;
    value = value * 10 + digit;
  }
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

}  // namespace

char BracketPartner(char open) {
  for (const BracketPair& pair : kBracketPairs) {
    if (pair.open == open) return pair.close;
  }
  return open;
}

// ---- Searching -------------------------------------------------------------------------

namespace {

// The first byte of `set` in text from `from`: a single byte searched for as a byte, since the
// library's search for any of a set looks the set up once for every byte it passes.
size_t FindAnyOf(std::string_view text, std::string_view set, size_t from) {
  return set.size() == 1 ? text.find(set[0], from) : text.find_first_of(set, from);
}

size_t SearchFrom(std::string_view text, std::string_view needle, FindKind kind, size_t from) {
  return kind == FindKind::kAnyOf ? FindAnyOf(text, needle, from) : text.find(needle, from);
}

// The first quote character in text[from, to).
size_t FirstQuote(std::string_view text, size_t from, size_t to) {
  for (size_t j = from; j < to; ++j) {
    if (IsQuoteChar(text[j])) return j;
  }
  return kNpos;
}

}  // namespace

// Returns kNothing for a status argument, an empty needle, or a start at or past the end. With
// plain set, quotes are ignored; otherwise only matches outside quoted sections count.
uint16_t StrSearch(StrRef s, size_t start, StrRef what, FindKind kind, bool plain) {
  if (s.IsStatus() || what.IsStatus() || what.empty()) return kNothing;
  const std::string_view text = s.view();
  const std::string_view needle = what.view();
  if (start >= text.size()) return kNothing;
  if (plain) {
    const size_t found = SearchFrom(text, needle, kind, start);
    return found == kNpos ? kNothing : static_cast<uint16_t>(found);
  }
  // A text that holds a quote could only match across the edge of a quoted section.
  if (kind == FindKind::kText && needle.find_first_of(kQuoteChars.view()) != kNpos) {
    return kNothing;
  }
  // Find the next candidate with the library's search, then look for a quote between the
  // start and the candidate: none means the candidate stands outside quotes; otherwise skip the
  // quoted section and search again behind it. The cost is the distance to what is found.
  for (size_t i = start; i < text.size();) {
    const size_t found = SearchFrom(text, needle, kind, i);
    if (found == kNpos) return kNothing;
    // The search reaches found itself, so a candidate that is a quote character is taken as the
    // start of a section and skipped. This is why callers that look for a quote character switch
    // to plain.
    const size_t quote = FirstQuote(text, i, found + 1);
    if (quote == kNpos) return static_cast<uint16_t>(found);
    // A section ends at the next copy of its own quote character; an unclosed one hides the rest
    // of the text. For s = a "x" x and needle x: the candidate at 3 lies behind the quote at 2,
    // which closes at 4, so the search resumes at 5 and returns 6.
    const size_t close = text.find(text[quote], quote + 1);
    if (close == kNpos) return kNothing;
    i = close + 1;
  }
  return kNothing;
}

uint16_t StrFindChar(StrRef s, size_t start, char ch, bool plain) {
  return StrSearch(s, start, StrRef{&ch, 1}, FindKind::kAnyOf, plain);
}

uint16_t StrFindAny(StrRef s, size_t start, StrRef set, bool plain) {
  return StrSearch(s, start, set, FindKind::kAnyOf, plain);
}

uint16_t StrFindText(StrRef s, StrRef text, bool plain) {
  return StrSearch(s, 0, text, FindKind::kText, plain);
}

// Searches from the end and always ignores quotes, whatever kind is given.
uint16_t StrFindLast(StrRef s, StrRef what, FindKind kind) {
  if (s.IsStatus() || what.IsStatus() || what.empty()) return kNothing;
  const size_t found =
      kind == FindKind::kAnyOf ? s.view().find_last_of(what.view()) : s.view().rfind(what.view());
  return found == kNpos ? kNothing : static_cast<uint16_t>(found);
}

// Counts matches that do not overlap, since each search resumes at pos + find.len; "aaaa" holds
// "aa" twice. A lone quote character is searched plainly, because a quote-aware search would skip
// it as the start of a section.
uint16_t StrCountOf(StrRef s, StrRef find, bool plain) {
  if (find.len == 1 && IsQuoteChar(find[0])) plain = true;
  uint16_t count = 0;
  for (size_t pos = StrSearch(s, 0, find, FindKind::kText, plain); pos != kNothing;
       pos = StrSearch(s, pos + find.len, find, FindKind::kText, plain)) {
    ++count;
  }
  return count;
}

// ---- Views -----------------------------------------------------------------------------

StrRef StrSub(StrRef s, int32_t start, int32_t count) {
  // A negative start counts from the end and always takes the rest, whatever count says: with
  // length 5, start -2 gives from 3 and take 2. A start past the end gives length 0, and a
  // negative count takes the rest.
  if (s.IsStatus()) return s;
  size_t from;
  if (start < 0) {
    from = static_cast<size_t>(std::max<int64_t>(int64_t{s.len} + start, 0));
    count = -1;
  } else {
    from = std::min<size_t>(static_cast<size_t>(start), s.len);
  }
  const size_t rest = s.len - from;
  const size_t take = count < 0 ? rest : std::min<size_t>(static_cast<size_t>(count), rest);
  return StrMake(s.ptr + from, take);
}

// sides is a set of bits; a byte is trimmed while it occurs in set. Each side stops where the
// other one did, so a text made only of trimmed bytes gives length 0.
StrRef StrTrimSet(StrRef s, int sides, StrRef set) {
  if (s.IsStatus()) return s;
  const std::string_view chars = set.view();
  size_t first = 0;
  size_t last = s.len;
  if (sides & kTrimLeft) {
    while (first < last && chars.find(s[first]) != kNpos) ++first;
  }
  if (sides & kTrimRight) {
    while (last > first && chars.find(s[last - 1]) != kNpos) --last;
  }
  return StrMake(s.ptr + first, last - first);
}

StrRef StrTrim(StrRef s, int sides) { return StrTrimSet(s, sides, kBlankChars); }

// Only a text at least two bytes long that starts and ends with the same quote character loses
// them; anything else comes back unchanged.
StrRef StrUnquote(StrRef s) {
  if (s.IsStatus() || s.len < 2 || !IsQuoteChar(s[0]) || s[s.len - 1] != s[0]) return s;
  return StrMake(s.ptr + 1, s.len - 2);
}

// Returns the inside of the first bracket. When open has no other partner, the next copy of the
// same character closes it; otherwise open and close change a depth counter. "f(a(b)c)d" with '('
// gives "a(b)c". A missing or unbalanced bracket gives length 0 at the start of s.
StrRef StrBracketed(StrRef s, char open, bool plain) {
  if (s.IsStatus()) return s;
  const StrRef none = StrMake(s.ptr, 0);
  const char close = BracketPartner(open);
  // A quote-aware search would skip a quote character as the start of a section, so a quote used
  // as the bracket is searched plainly.
  if (IsQuoteChar(open)) plain = true;
  const uint16_t at = StrFindChar(s, 0, open, plain);
  if (at == kNothing) return none;
  if (close == open) {
    const uint16_t end = StrFindChar(s, at + 1, close, true);
    return end == kNothing ? none : StrMake(s.ptr + at + 1, end - at - 1);
  }
  const char pair[] = {open, close};
  int depth = 1;
  for (uint16_t pos = StrFindAny(s, at + 1, StrRef{pair, 2}, plain); pos != kNothing;
       pos = StrFindAny(s, pos + 1, StrRef{pair, 2}, plain)) {
    depth += s[pos] == open ? 1 : -1;
    if (depth == 0) return StrMake(s.ptr + at + 1, pos - at - 1);
  }
  return none;
}

// ---- Writing into a buffer -------------------------------------------------------------

Status StrOverwrite(StrRef buffer, int32_t offset, StrRef s) {
  if (buffer.IsStatus()) return StrCheck(buffer);
  if (s.IsStatus()) return StrCheck(s);
  // The write happens in place and never grows buffer: a negative offset counts from the end, and
  // s is cut to the room left. With buffer length 5, offset -2 and s "xyz", at is 3, room is 2 and
  // "xy" is written; an offset past the end writes nothing.
  const int64_t at = offset < 0 ? std::max<int64_t>(int64_t{buffer.len} + offset, 0) : offset;
  if (at >= buffer.len) return kOk;
  const size_t room = buffer.len - static_cast<size_t>(at);
  std::memmove(StrWritable(buffer) + at, s.ptr, std::min<size_t>(room, s.len));
  return kOk;
}

StrRef StrPatch(StrRef s, int32_t offset, StrRef part) {
  StrAreaScope scope;
  if (part.IsStatus()) return scope.Return(part);
  // s is copied to a new temporary first, so the patch changes only the copy.
  Status status = StrAreaPushCopy(s);
  if (status.ok()) status = StrOverwrite(StrAreaTop(), offset, part);
  return scope.Return(status.ok() ? StrAreaTop() : StrError(status));
}

// ---- Building strings ------------------------------------------------------------------

StrRef StrCollapse(StrRef s, char ch) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  Status status;
  // The result can only shrink, so s.len bytes are enough. A repeated ch is dropped when the byte
  // already written before it is also ch: "a--b---c" with '-' gives "a-b-c".
  char* out = ReserveResult(s.len, &status);
  if (!out) return scope.Return(StrError(status));
  size_t n = 0;
  for (size_t i = 0; i < s.len; ++i) {
    if (s[i] == ch && n > 0 && out[n - 1] == ch) continue;
    out[n++] = s[i];
  }
  return scope.Return(StrMake(out, n));
}

namespace {

StrRef MapBytes(StrRef s, char (*map)(char)) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  Status status;
  char* out = ReserveResult(s.len, &status);
  if (!out) return scope.Return(StrError(status));
  // The map works byte by byte into a temporary of the same length.
  for (size_t i = 0; i < s.len; ++i) out[i] = map(s[i]);
  return scope.Return(StrMake(out, s.len));
}

}  // namespace

StrRef StrUpper(StrRef s) { return MapBytes(s, AsciiUpper); }

StrRef StrLower(StrRef s) { return MapBytes(s, AsciiLower); }

StrRef StrReplace(StrRef s, StrRef find, StrRef with, bool plain) {
  StrAreaScope scope;
  for (StrRef arg : {s, find, with}) {
    if (arg.IsStatus()) return scope.Return(arg);
  }
  if (find.len == 1 && IsQuoteChar(find[0])) plain = true;
  // Matches are counted first so the exact result length can be reserved. The write loop uses the
  // same search, so it meets the same matches. For "a.b.c", "." and "::": count 2, length 5 - 2 +
  // 4 = 7, giving "a::b::c". An empty find matches nothing, so s comes back as it is.
  const size_t count = StrCountOf(s, find, plain);
  if (count == 0) return scope.Return(s);
  const size_t length = s.len - count * find.len + count * with.len;
  Status status;
  char* out = ReserveResult(length, &status);
  if (!out) return scope.Return(StrError(status));
  size_t from = 0;
  size_t n = 0;
  for (size_t at = StrSearch(s, 0, find, FindKind::kText, plain); at != kNothing;
       at = StrSearch(s, from, find, FindKind::kText, plain)) {
    std::memcpy(out + n, s.ptr + from, at - from);
    n += at - from;
    std::memcpy(out + n, with.ptr, with.len);
    n += with.len;
    from = at + find.len;
  }
  std::memcpy(out + n, s.ptr + from, s.len - from);
  return scope.Return(StrMake(out, length));
}

namespace {

// Pushes prefix, s, suffix.
StrRef Enclose(StrRef s, char prefix, char suffix) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  Status status;
  char* out = ReserveResult(size_t{s.len} + 2, &status);
  if (!out) return scope.Return(StrError(status));
  out[0] = prefix;
  std::memcpy(out + 1, s.ptr, s.len);
  out[s.len + 1] = suffix;
  return scope.Return(StrMake(out, size_t{s.len} + 2));
}

}  // namespace

StrRef StrQuote(StrRef s, char q) {
  if (s.IsStatus()) return s;
  // q is used unless s contains it; then the other quote is used, which is ' when q is " and "
  // otherwise. A text holding both is refused: for it's with q = ' the result is "it's".
  if (!IsQuoteChar(q)) return StrError(kBadInputData);
  const char other = q == '"' ? '\'' : '"';
  const bool has_q = s.view().find(q) != kNpos;
  if (has_q && s.view().find(other) != kNpos) return StrError(kBadInputData);
  const char use = has_q ? other : q;
  return Enclose(s, use, use);
}

// A character with no partner encloses s on both sides.
StrRef StrWrap(StrRef s, char open) { return Enclose(s, open, BracketPartner(open)); }

StrRef StrKeepOnly(StrRef s, StrRef set) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  if (set.IsStatus()) return scope.Return(set);
  Status status;
  char* out = ReserveResult(s.len, &status);
  if (!out) return scope.Return(StrError(status));
  size_t n = 0;
  for (size_t i = 0; i < s.len; ++i) {
    // Bytes found in set are kept in their order; the rest are dropped.
    if (set.view().find(s[i]) != kNpos) out[n++] = s[i];
  }
  return scope.Return(StrMake(out, n));
}

StrRef StrTranslate(StrRef s, StrRef from, StrRef to) {
  StrAreaScope scope;
  for (StrRef arg : {s, from, to}) {
    if (arg.IsStatus()) return scope.Return(arg);
  }
  Status status;
  char* out = ReserveResult(s.len, &status);
  if (!out) return scope.Return(StrError(status));
  for (size_t i = 0; i < s.len; ++i) {
    // The first occurrence in from decides the index. A byte whose index lies past the end of to
    // stays as it is and is not deleted: with from "abc" and to "xy", 'c' is kept.
    const size_t at = from.view().find(s[i]);
    out[i] = at < to.len ? to[at] : s[i];
  }
  return scope.Return(StrMake(out, s.len));
}

StrRef StrRepeat(StrRef s, int32_t n) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  // An n of zero or less, or an empty s, gives length 0, and the copy loop does not run.
  const size_t length = (n > 0 ? static_cast<size_t>(n) : 0) * s.len;  // cannot overflow
  Status status;
  char* out = ReserveResult(length, &status);
  if (!out) return scope.Return(StrError(status));
  for (size_t at = 0; at < length; at += s.len) std::memcpy(out + at, s.ptr, s.len);
  return scope.Return(StrMake(out, length));
}

// ch lives on this stack frame, so its byte is copied into a new temporary.
StrRef StrChar(char ch) { return StrAreaReturn(StrAreaMark(), StrRef{&ch, 1}); }

StrRef StrJoin(StrRef a, char sep, StrRef b) {
  StrAreaScope scope;
  if (a.IsStatus()) return scope.Return(a);
  if (b.IsStatus()) return scope.Return(b);
  // The separator goes in only when both sides hold text: "a", ',', "" gives "a".
  const size_t gap = (a.len != 0 && b.len != 0) ? 1 : 0;
  const size_t length = size_t{a.len} + gap + b.len;
  Status status;
  char* out = ReserveResult(length, &status);
  if (!out) return scope.Return(StrError(status));
  std::memcpy(out, a.ptr, a.len);
  if (gap) out[a.len] = sep;
  std::memcpy(out + a.len + gap, b.ptr, b.len);
  return scope.Return(StrMake(out, length));
}

// ---- Comparison ------------------------------------------------------------------------

Status StrCompare(StrRef a, StrRef b, int* order) {
  *order = 0;
  // A status argument leaves order at 0 and returns a failure. Otherwise bytes compare as unsigned
  // values, and a proper prefix sorts first: "ab" comes before "abc".
  if (a.IsStatus() || b.IsStatus()) return kStrOutBound;
  const int bytes = std::memcmp(a.ptr, b.ptr, std::min(a.len, b.len));
  if (bytes != 0) {
    *order = bytes < 0 ? -1 : 1;
  } else if (a.len != b.len) {
    *order = a.len < b.len ? -1 : 1;
  }
  return kOk;
}

bool StrCompareOp(StrRef a, StrRef b, int op) {
  int order = 0;
  // A failed comparison or an unknown op gives false.
  if (!StrCompare(a, b, &order).ok()) return false;
  switch (op) {
    case kCompareEqual:
      return order == 0;
    case kCompareGreater:
      return order > 0;
    case kCompareGreaterEqual:
      return order >= 0;
    case kCompareLess:
      return order < 0;
    case kCompareLessEqual:
      return order <= 0;
    default:
      return false;
  }
}

StrRef StrChoose(StrRef a, StrRef b, int op) {
  if (a.IsStatus()) return a;
  if (b.IsStatus()) return b;
  // An empty a always yields b. An op below 2 yields a whenever it is not empty; otherwise a is
  // chosen when b is empty or the comparison holds.
  if (!a.empty() && (op < 2 || b.empty() || StrCompareOp(a, b, op))) return a;
  return b;
}

// ---- Numbers ---------------------------------------------------------------------------

int64_t StrToInt64(StrRef s) {
  return ParseDecimal(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int32_t StrToInt(StrRef s) {
  // A yes-word gives 1 before any digits are read.
  if (StrIsYes(s)) return 1;
  return static_cast<int32_t>(
      ParseDecimal(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool StrIsYes(StrRef s) {
  if (s.IsStatus()) return false;
  const uint16_t words = ListCount(kYesWords, ',');
  for (uint16_t n = 1; n <= words; ++n) {
    const StrRef word = ListField(kYesWords, ',', n);
    // Only the bytes of s are upper-cased, so a word in kYesWords matches only where it is written
    // in upper case.
    if (word.len == s.len && std::equal(s.begin(), s.end(), word.begin(),
                                        [](char c, char w) { return AsciiUpper(c) == w; })) {
      return true;
    }
  }
  return false;
}

StrRef IntToStr(int16_t n) { return IntToStrPadded(n, 0, ' '); }

StrRef IntToStrPadded(int16_t n, uint16_t width, char fill) {
  StrAreaScope scope;
  const size_t digits = WriteDecimal(n, nullptr);
  const size_t length = std::max<size_t>(digits, width);
  Status status;
  char* out = ReserveResult(length, &status);
  if (!out) return scope.Return(StrError(status));
  // The fill goes to the left of the digits. A width below the digit count has no effect; 42 with
  // width 5 and fill ' ' gives "   42".
  std::memset(out, fill, length - digits);
  WriteDecimal(n, out + length - digits);
  return scope.Return(StrMake(out, length));
}

// ---- Formatting ------------------------------------------------------------------------

StrRef StrFormat(size_t max, StrRef format, std::initializer_list<FormatArg> args) {
  StrAreaScope scope;
  if (format.IsStatus()) return scope.Return(format);
  // A text argument that carries a status is returned before any formatting.
  for (const FormatArg& arg : args) {
    if (!arg.is_number() && arg.text().IsStatus()) return scope.Return(arg.text());
  }
  // The text is measured first; a length beyond max or kMaxStrLen is recorded in the ErrorLatch
  // and refused before anything is reserved.
  const size_t length = FormatPass(format, args, nullptr);
  if (length > max || length > kMaxStrLen) {
    LatchRecord(kLatchFirst, kSiteFormatStrings, kStringTooLong);
    return scope.Return(StrError(kStringTooLong));
  }
  Status status;
  char* out = ReserveResult(length, &status);
  if (!out) return scope.Return(StrError(status));
  FormatPass(format, args, out);
  return scope.Return(StrMake(out, length));
}

std::string AsciiUpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const size_t start = text.find_first_not_of(blanks);
  // A text made only of blanks gives an empty view.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

std::string Trimmed(std::string_view text, std::string_view blanks) {
  return std::string(TrimBlanks(text, blanks));
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    // Lines split at \n, and each line loses one trailing \r. A final \n adds no empty line, and
    // an empty text gives no lines: "a\r\nb\n" gives "a" and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace engine
