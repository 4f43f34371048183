// Field types: stored, display and input forms by type code.
#include "engine/lang/field_types.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/dates.h"
#include "engine/lang/format_params.h"
#include "engine/lang/masks.h"
#include "engine/lang/number.h"

namespace engine {

namespace {

// The most characters CleanNumber keeps, applied after leading zeros are dropped: a longer clean
// text loses its tail.
constexpr uint16_t kCleanNumberMax = 20;
// The width of a date field stored as YYMMDD: StoredDate cuts an eight-character date to its last
// six characters for it, and DisplayDate restores four year digits to a six-character stored date.
constexpr uint16_t kStoredShortYearWidth = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Holds(StrRef set, char c) { return set.view().find(c) != std::string_view::npos; }

// s left-aligned in `width`: padded with blanks or cut.
StrRef LeftAligned(StrRef s, uint16_t width) {
  // The scope releases any temporaries; the result comes back through scope.Return. A status
  // argument is handed on unchanged.
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  Status status = StrAreaAlloc(width, ' ');
  if (!status.ok()) return scope.Return(StrError(status));
  const StrRef out = StrAreaTop();
  // Copies at most `width` characters over the blanks: "AB" in width 4 gives "AB  ", and "ABCDE"
  // in width 3 gives "ABC".
  std::memcpy(StrWritable(out), s.ptr, std::min<size_t>(s.len, width));
  return scope.Return(out);
}

// s right-aligned in `width` (s no longer than width).
StrRef RightAligned(StrRef s, uint16_t width) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  Status status = StrAreaAlloc(width, ' ');
  if (!status.ok()) return scope.Return(StrError(status));
  const StrRef out = StrAreaTop();
  const size_t n = std::min<size_t>(s.len, width);
  // Copies the last n characters to the end of the blanks, so a longer text loses its left part:
  // "12.5" in width 6 gives "  12.5".
  std::memcpy(StrWritable(out) + width - n, s.ptr + s.len - n, n);
  return scope.Return(out);
}

// Only the digits and blanks of s; with `zero_fill` the blanks between the first and the last
// digit become '0'.
StrRef DigitText(StrRef s, bool zero_fill) {
  StrAreaScope scope;
  if (s.IsStatus()) return scope.Return(s);
  const StrRef kept = StrKeepOnly(s, StrLit("0123456789 "));
  if (kept.IsStatus() || !zero_fill) return scope.Return(kept);
  // Only digits and blanks remain here, so zero-filling just swaps blanks. With zero_fill, " 1 2 "
  // gives " 102 ": blanks outside the digits stay.
  char* out = StrWritable(kept);
  const size_t first = kept.view().find_first_not_of(' ');
  const size_t last = kept.view().find_last_not_of(' ');
  // The loop can stop before `last`, which is a digit. When the text is all blanks or empty, first
  // is npos and nothing changes.
  for (size_t i = first; first != std::string_view::npos && i < last; ++i) {
    if (out[i] == ' ') out[i] = '0';
  }
  return scope.Return(kept);
}

StrRef StoredNumber(char type, StrRef text, uint16_t width) {
  StrAreaScope scope;
  const StrRef t = StrTrim(text, kTrimBoth);
  // The position of the point bounds the integer part; without a point, the whole trimmed length
  // counts as integer digits, sign included.
  const uint16_t point = StrFindChar(t, 0, '.', true);
  // The integer part (with its sign) must leave room for the field's own decimals: a field that
  // shows 999999999.99 does not take 999999999999, which it would show and sum wrongly, nor a
  // balance that grew past it, whose cents would be cut off.
  const uint16_t decimals = TypeDecimals(type);
  // For type '2' in width 8, room is 8 - 3 = 5. "12345.67" passes, while "123456" (6 > 5) gives
  // 168. For N, room is the whole width, and it is never below 1.
  const int32_t room = std::max<int32_t>(1, width - (decimals > 0 ? decimals + 1 : 0));
  if ((point == kNothing ? t.len : point) > room) return scope.Return(StrError(kDataOutBound));
  // A text that fits is right-aligned as given. A longer one, such as "12.3456" in width 6, has
  // its point within room and goes through the type's mask instead.
  if (t.len <= width) return scope.Return(RightAligned(t, width));
  return scope.Return(FormatNumberByMask(TypeMask(type, width), t, '.', ','));
}

StrRef StoredDate(StrRef text, uint16_t width) {
  const StrRef t = StrTrim(text, kTrimBoth);
  // Only a width-6 field with an eight-character text drops its first two characters: "12345678"
  // stores "345678". Any other text is left-aligned and cut.
  if (width == kStoredShortYearWidth && t.len == 8) return LeftAligned(StrSub(t, 2, 6), width);
  return LeftAligned(t, width);
}

StrRef StoredLogical(StrRef text, uint16_t width) {
  const StrRef t = StrTrim(text, kTrimBoth);
  // Only a leading '0' or '1' is kept. "1x" stores '1', while "Y", an empty text and anything else
  // store a blank.
  const char c = !t.empty() && (t[0] == '0' || t[0] == '1') ? t[0] : ' ';
  return LeftAligned(StrMake(&c, 1), width);
}

StrRef DisplayDate(char type, StrRef stored, int32_t width) {
  // With kWidthAsIs, the stored text comes back as it is, untrimmed and unformatted.
  if (width == kWidthAsIs) return StrAreaReturn(StrAreaMark(), stored);
  StrAreaScope scope;
  const uint16_t w = static_cast<uint16_t>(width);
  StrRef date = StrTrim(stored, kTrimBoth);
  // An empty F date shows blanks of the width. An empty D date goes on to FormatDate.
  if (date.empty() && type == 'F') return scope.Return(StrRepeat(StrLit(" "), w));
  if (date.len == kStoredShortYearWidth) {
    // A field stored with a two-digit year.
    const int16_t year = ExpandYear(static_cast<int16_t>(StrToInt64(StrSub(date, 0, 2))));
    Status status = StrConcat(IntToStrPadded(year, 4, '0'), StrSub(date, 2, 4));
    if (!status.ok()) return scope.Return(StrError(status));
    date = StrAreaTop();
  }
  if (w == kShortDateWidth) return scope.Return(FormatDate(date, kDateShort));
  if (w == kLongDateWidth) return scope.Return(FormatDate(date, kDateLongYear));
  // A width other than the short or long date width shows blanks.
  return scope.Return(StrRepeat(StrLit(" "), w));
}

StrRef DisplayLogical(StrRef stored, int32_t width) {
  StrAreaScope scope;
  FormatParams params;
  Status status = LoadFormatParams(&params);
  if (!status.ok()) return scope.Return(StrError(status));
  const char c = stored.empty() ? ' ' : stored[0];
  // The stored value picks a display text: '1' the third, a blank or an empty value the first, and
  // any other character (such as '0') the second.
  const StrRef shown = params.logical_text[c == ' ' ? 0 : c == '1' ? 2 : 1];
  if (width == kWidthAsIs) return scope.Return(shown);
  return scope.Return(LeftAligned(shown, static_cast<uint16_t>(width)));
}

StrRef InputLogical(StrRef typed, int32_t width) {
  StrAreaScope scope;
  FormatParams params;
  Status status = LoadFormatParams(&params);
  if (!status.ok()) return scope.Return(StrError(status));
  char stored = ' ';
  if (!typed.empty()) {
    // The position of the upper-cased first character in the input characters decides the stored
    // value: 1 stores '0' and 2 stores '1'. Position 0, or a character not found, leaves a blank.
    // With the input characters " NY", a typed 'y' is found at 2 and stores '1'.
    const size_t at = params.logical_input.view().find(AsciiUpper(typed[0]));
    if (at == 1) stored = '0';
    if (at == 2) stored = '1';
  }
  const StrRef s = StrMake(&stored, 1);
  return scope.Return(width == kWidthAsIs ? s : LeftAligned(s, static_cast<uint16_t>(width)));
}

// Whether the text's dots all stand before groups of three digits of its integer part
// ("1.234", "-12.345.678"; not "1.5" nor "1.2345"), so that they are thousands separators.
bool DotsGroupThousands(StrRef text, char decimal) {
  uint16_t groups = 0;
  uint16_t digits = 0;
  // Walks groups of digits split by dots, from after a leading '-', up to the end or the decimal
  // character. The first group may hold 1 to 3 digits; each later group must hold exactly 3.
  for (uint16_t i = !text.empty() && text[0] == '-' ? 1 : 0;; ++i) {
    // The length test comes first so that text[i] is never read past the end.
    const bool end = i == text.len || text[i] == decimal;
    if (end || text[i] == '.') {
      if (digits == 0 || digits > 3 || (groups > 0 && digits != 3)) return false;
      ++groups;
      digits = 0;
      // At least one dot is needed: "12.345" gives two groups and true, "1234" fails on four
      // digits, and "1.5" fails on its one-digit group.
      if (end) return groups > 1;
    } else if (IsDigit(text[i])) {
      ++digits;
    } else {
      return false;
    }
  }
}

// A typed number as CleanNumber reads it, its thousands dots dropped where the format groups
// digits with dots; 163 for a text with more than one decimal point ("1.2.3").
StrRef TypedNumber(StrRef typed) {
  StrAreaScope scope;
  FormatParams params;
  Status status = LoadFormatParams(&params);
  if (!status.ok()) return scope.Return(StrError(status));
  StrRef text = StrTrim(typed, kTrimBoth);
  if (params.grouped_dots_are_thousands && DotsGroupThousands(text, params.decimal)) {
    // With dots as thousands: "1.234,5" groups as "1" and "234" before the decimal ',', so it
    // becomes "1234,5", which CleanNumber turns into "1234.5".
    text = StrReplace(text, StrLit("."), StrLit(""), true);
  }
  const StrRef clean = CleanNumber(text);
  if (clean.IsStatus()) return scope.Return(clean);
  const uint16_t point = StrFindChar(clean, 0, '.', true);
  // A second point can survive CleanNumber when '.' is the thousands character and the text has no
  // decimal character: "1.2.3" stays "1.2.3" and is refused.
  if (point != kNothing && StrFindChar(clean, point + 1, '.', true) != kNothing) {
    return scope.Return(StrError(kBadInputData));
  }
  return scope.Return(clean);
}

}  // namespace

// A NUL is refused before the lookup in the code list.
bool TypeCodeValid(char type) { return type != 0 && Holds(kTypeCodes, type); }

bool TypeIsNumber(char type) { return type == 'N' || (type >= '1' && type <= '9'); }

// '2' gives 2 decimals; N and any non-digit give 0.
uint16_t TypeDecimals(char type) { return type >= '1' && type <= '9' ? type - '0' : 0; }

bool ParseTypeCode(StrRef text, TypeCode* code) {
  const StrRef t = StrTrim(text, kTrimBoth);
  // At least a type character and one width digit are needed: "A" and "A3x" fail, and *code is
  // left untouched on any failure.
  if (t.len < 2 || !TypeCodeValid(t[0])) return false;
  for (uint16_t i = 1; i < t.len; ++i) {
    if (!IsDigit(t[i])) return false;
  }
  // "26" reads as type '2' with width 6. A width beyond kMaxStrLen is refused before it is
  // narrowed to uint16_t.
  const int64_t width = StrToInt64(StrSub(t, 1, -1));
  if (width > static_cast<int64_t>(kMaxStrLen)) return false;
  code->type = t[0];
  code->width = static_cast<uint16_t>(width);
  return true;
}

StrRef FormatStored(char type, StrRef text, uint16_t width) {
  if (text.IsStatus()) return text;
  switch (type) {
    case 'A':
    case 'P':
      return LeftAligned(text, width);
    case 'B':
    case 'C': {
      StrAreaScope scope;
      // B keeps digits and blanks; C also zero-fills the blanks between its digits.
      return scope.Return(LeftAligned(DigitText(text, type == 'C'), width));
    }
    case 'D':
    case 'F':
      return StoredDate(text, width);
    case 'L':
      return StoredLogical(text, width);
    case 'T':
    case 'V':
      // T and V ignore the text and store blanks of the width.
      return StrRepeat(StrLit(" "), width);
    default:
      if (TypeIsNumber(type)) return StoredNumber(type, text, width);
      return StrError(kBadInputData);
  }
}

StrRef FormatDisplay(char type, StrRef stored, int32_t width) {
  if (stored.IsStatus()) return stored;
  if (!TypeCodeValid(type)) return StrError(kBadInputData);
  if (type == 'D' || type == 'F') return DisplayDate(type, stored, width);
  if (type == 'L') return DisplayLogical(stored, width);
  StrAreaScope scope;
  if (TypeIsNumber(type)) {
    // With kWidthAsIs, the mask is built for the stored length.
    const uint16_t w = width == kWidthAsIs ? stored.len : static_cast<uint16_t>(width);
    return scope.Return(ApplyMask(TypeMask(type, w), StrTrim(stored, kTrimBoth), kMaskDefault));
  }
  // Text types that already have the asked width come back unchanged; others are padded or cut on
  // the right.
  if (width == kWidthAsIs || width == stored.len) return scope.Return(stored);
  return scope.Return(LeftAligned(stored, static_cast<uint16_t>(width)));
}

StrRef ParseInput(char type, StrRef typed, int32_t width) {
  if (typed.IsStatus()) return typed;
  if (!TypeCodeValid(type)) return StrError(kBadInputData);
  if (type == 'L') return InputLogical(typed, width);
  StrAreaScope scope;
  StrRef value;
  if (type == 'B' || type == 'C') {
    value = DigitText(typed, type == 'C');
  } else if (type == 'F' && StrTrim(typed, kTrimBoth).empty()) {
    value = StrLit("");  // a date that may be left empty: nothing typed stores nothing, not today
  } else if (type == 'D' || type == 'F') {
    value = ParseDate(typed);
  } else if (TypeIsNumber(type)) {
    value = TypedNumber(typed);
    if (width != kWidthAsIs && !value.IsStatus()) {
      // The mask is applied before FormatStored, so FormatStored's room check still refuses an
      // integer part that is too long with 168.
      value = FormatNumberByMask(TypeMask(type, static_cast<uint16_t>(width)), value, '.', ',');
    }
  } else {
    value = typed;
  }
  // With kWidthAsIs the converted value comes back without FormatStored, unpadded.
  if (width == kWidthAsIs) return scope.Return(value);
  return scope.Return(FormatStored(type, value, static_cast<uint16_t>(width)));
}

StrRef FormatNumberField(char type, int64_t value, uint16_t width) {
  StrAreaScope scope;
  if (!TypeIsNumber(type)) return scope.Return(StrError(kBadInputData));
  // The value goes through NumberToText and then the type's mask for the width; a type that is not
  // a number gives 163.
  return scope.Return(FormatNumberByMask(TypeMask(type, width), NumberToText(value), '.', ','));
}

StrRef CleanNumber(StrRef text) {
  StrAreaScope scope;
  if (text.IsStatus()) return scope.Return(text);
  FormatParams params;
  Status status = LoadFormatParams(&params);
  if (!status.ok()) return scope.Return(StrError(status));
  const StrRef t = StrTrim(text, kTrimBoth);
  // The thousands character is skipped unless it is '.' in a text without the decimal character,
  // where '.' must stay as the point.
  const bool skip_thousands =
      params.thousands != '.' || StrFindChar(t, 0, params.decimal, true) != kNothing;
  // Room for the whole trimmed text is enough, since characters are only dropped or replaced.
  status = StrAreaAlloc(t.len);
  if (!status.ok()) return scope.Return(StrError(status));
  char* out = StrWritable(StrAreaTop());
  uint16_t n = 0;
  for (uint16_t i = 0; i < t.len; ++i) {
    const char c = t[i];
    // A thousands character equal to the decimal character is read as the decimal.
    if (c == params.thousands && skip_thousands && c != params.decimal) continue;
    // The first character outside the number characters (other than '.') ends the number, as does
    // a '-' after the first position. With ',' decimals and '.' thousands, "-1.234,50" gives
    // "-1234.50".
    if (c != '.' && !Holds(params.number_chars, c)) break;
    if (c == '-' && i > 0) break;
    out[n++] = c == params.decimal ? '.' : c;
  }
  // Leading zeros before another digit are dropped ("007" is "7", "0.5" stays).
  const uint16_t start = n > 0 && out[0] == '-' ? 1 : 0;
  uint16_t zeros = 0;
  // Drops each zero that is followed by another digit: "-007" gives "-7", "000" gives "0", and
  // "0.5" stays because '.' is not a digit.
  while (start + zeros + 1 < n && out[start + zeros] == '0' && IsDigit(out[start + zeros + 1])) {
    ++zeros;
  }
  std::memmove(out + start, out + start + zeros, n - start - zeros);
  n = std::min<uint16_t>(n - zeros, kCleanNumberMax);
  return scope.Return(StrMake(out, n));
}

}  // namespace engine
