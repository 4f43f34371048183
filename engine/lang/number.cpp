// Scaled fixed-point arithmetic, number text in both directions, and number temporaries.
#include "engine/lang/number.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr int kMaxPow10 = 38;  // the largest power of ten an Int128 holds

// Built by repeated multiplication so it can run at compile time; callers keep n within
// 0..kMaxPow10, since 10^39 would overflow Int128.
constexpr Int128 Pow10(int n) {
  Int128 value = 1;
  for (int i = 0; i < n; ++i) value *= 10;
  return value;
}

// Negates in unsigned arithmetic, so even the most negative Int128 gets its magnitude without
// signed overflow.
constexpr UInt128 Magnitude(Int128 v) { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); }

// a / d rounded to nearest, halves away from zero; 0 when d is 0. Exact for every a and d whose
// magnitudes stay below 2^126, which all callers respect. Magnitudes that fit 64 bits (the usual
// amounts) divide in 64 bits.
Int128 ScaledDivide(Int128 a, Int128 d) {
  if (d == 0) return 0;
  const UInt128 ua = Magnitude(a);
  const UInt128 ud = Magnitude(d);
  UInt128 q;
  UInt128 r;
  // Fast path: when both magnitudes fit 64 bits, the quotient and remainder come from 64-bit
  // division, which gives the same result as the 128-bit branch.
  if ((ua >> 64) == 0 && (ud >> 64) == 0) {
    const uint64_t a64 = static_cast<uint64_t>(ua);
    const uint64_t d64 = static_cast<uint64_t>(ud);
    q = a64 / d64;
    r = a64 % d64;
  } else {
    q = ua / ud;
    r = ua % ud;
  }
  // Example: a = -7, d = 2 gives q = 3 and r = 1; since 1 ≥ 2 - 1, q becomes 4, and the sign makes
  // it -4 (half away from zero).
  if (r >= ud - r) ++q;  // 2·r ≥ |d| without overflowing 2·r
  const bool negative = (a < 0) != (d < 0);
  return negative ? -Int128(q) : Int128(q);
}

// Table of 10^0 through 10^kMaxPrecis built at compile time, so PrecisScale and DecimalsOf look
// the scale up instead of computing it.
constexpr std::array<int64_t, kMaxPrecis + 1> kScales = [] {
  std::array<int64_t, kMaxPrecis + 1> scales{};
  for (int n = 0; n <= kMaxPrecis; ++n)
    scales[static_cast<size_t>(n)] = static_cast<int64_t>(Pow10(n));
  return scales;
}();

// Every checked operation ends here: a 128-bit result outside int64 gives kExpCalcError and leaves
// *out untouched.
Status Fit(Int128 value, int64_t* out) {
  if (value < std::numeric_limits<int64_t>::min() || value > std::numeric_limits<int64_t>::max()) {
    return kExpCalcError;
  }
  *out = static_cast<int64_t>(value);
  return kOk;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int Precis() { return std::clamp<int>(SysWord(kSysPrecis), 0, kMaxPrecis); }

int64_t PrecisScale() { return kScales[static_cast<size_t>(Precis())]; }

Decimals DecimalsOf(int precis) {
  const int n = std::clamp(precis, 0, static_cast<int>(kMaxPrecis));
  return Decimals{n, kScales[static_cast<size_t>(n)]};
}

Decimals CurrentDecimals() { return DecimalsOf(Precis()); }

// ---- Arithmetic ------------------------------------------------------------------------

Status NumberAdd(int64_t a, int64_t b, int64_t* out) { return Fit(Int128(a) + b, out); }

Status NumberSubtract(int64_t a, int64_t b, int64_t* out) { return Fit(Int128(a) - b, out); }

Status NumberMultiply(Decimals d, int64_t a, int64_t b, int64_t* out) {
  // The product of two scaled values carries the scale twice, so one scale is divided back out. At
  // two decimals, 150 × 250 = 37500, and 37500 / 100 = 375 (1.50 × 2.50 = 3.75).
  return Fit(ScaledDivide(Int128(a) * b, d.scale), out);
}

Status NumberDivide(Decimals d, int64_t a, int64_t b, int64_t* out) {
  // The dividend is scaled up first so the quotient keeps its decimals. At two decimals, 100 / 300
  // becomes 10000 / 300 = 33.3, rounded to 33 (0.33).
  return Fit(ScaledDivide(Int128(a) * d.scale, b), out);
}

Status NumberPercent(Decimals d, int64_t a, int64_t b, int64_t* out) {
  // Rounds twice, first for the percent and then for the scale. At two decimals, 15% of 200 is
  // 20000 × 1500 / 100 = 300000, then / 100 = 3000 (30.00).
  return Fit(ScaledDivide(ScaledDivide(Int128(a) * b, 100), d.scale), out);
}

Status NumberRound(Decimals d, int64_t a, int64_t b, int64_t* out) {
  // The decimal count is b's integer part, so it may be negative and round to tens or hundreds.
  const int64_t decimals = NumberTruncate(d, b);
  const int precis = d.precis;
  if (decimals == precis || a == 0) {
    *out = a;
    return kOk;
  }
  if (decimals > precis) {
    // Any non-zero number times 10^19 or more is beyond 64 bits.
    const int64_t up = decimals - precis;
    if (up > 18) return kExpCalcError;
    // Example: at two decimals with b = 4.00, up = 2, so a is multiplied by 100.
    return Fit(Int128(a) * Pow10(static_cast<int>(up)), out);
  }
  // Rounding to a power of ten beyond any 64-bit magnitude leaves nothing.
  const int64_t down = precis - decimals;
  if (down > kMaxPow10) {
    *out = 0;
    return kOk;
  }
  const Int128 unit = Pow10(static_cast<int>(down));
  // Example at two decimals: a = 1234 (12.34) and 1 decimal give unit 10 and 1234 / 10 rounds to
  // 123, so the result is 1230 (12.30). With -1 decimals, unit is 1000 and the result is 1000
  // (10.00).
  return Fit(ScaledDivide(a, unit) * unit, out);
}

// C++ division truncates toward zero, so -150 at two decimals gives -1, not -2.
int64_t NumberTruncate(Decimals d, int64_t a) { return a / d.scale; }

Status NumberFromWhole(Decimals d, int64_t x, int64_t* out) {
  return Fit(Int128(x) * d.scale, out);
}

Status NumberMultiply(int64_t a, int64_t b, int64_t* out) {
  return NumberMultiply(CurrentDecimals(), a, b, out);
}

Status NumberDivide(int64_t a, int64_t b, int64_t* out) {
  return NumberDivide(CurrentDecimals(), a, b, out);
}

Status NumberPercent(int64_t a, int64_t b, int64_t* out) {
  return NumberPercent(CurrentDecimals(), a, b, out);
}

Status NumberRound(int64_t a, int64_t b, int64_t* out) {
  return NumberRound(CurrentDecimals(), a, b, out);
}

int64_t NumberTruncate(int64_t a) { return NumberTruncate(CurrentDecimals(), a); }

Status NumberFromWhole(int64_t x, int64_t* out) {
  return NumberFromWhole(CurrentDecimals(), x, out);
}

// ---- Conversions -----------------------------------------------------------------------

int64_t IntegerToNumber(int16_t n) { return n * PrecisScale(); }

int64_t NumberRoundWhole(int64_t a) { return static_cast<int64_t>(ScaledDivide(a, PrecisScale())); }

int16_t NumberToInteger(int64_t a) {
  // Example: a value that rounds to 70000 keeps 70000 & 0xFFFF = 4464.
  return static_cast<int16_t>(static_cast<uint16_t>(NumberRoundWhole(a) & 0xFFFF));
}

Status NumberFromText(StrRef text, int64_t* out) {
  *out = 0;
  // A status passed in as text is returned as this call's status, with *out already 0.
  if (text.IsStatus()) return StrCheck(text);
  const StrRef t = StrTrim(text, kTrimBoth);
  // The decimal point moves right by _PRECIS places, and by the count after a 'D'.
  int64_t shift = Precis();
  StrRef m = t;
  const uint16_t exponent_at = StrFindChar(t, 0, 'D', true);
  if (exponent_at != kNothing) {
    m = StrSub(t, 0, exponent_at);
    constexpr int64_t kShiftLimit = 1000;  // far beyond any value that fits
    shift +=
        std::clamp<int64_t>(StrToInt64(StrSub(t, exponent_at + 1, -1)), -kShiftLimit, kShiftLimit);
  }
  size_t i = 0;
  bool negative = false;
  // The sign is consumed before the digits, so "+5" and "-5" read; a sign alone leaves no digits
  // and gives 0.
  if (i < m.len && (m[i] == '+' || m[i] == '-')) negative = m[i++] == '-';
  const size_t int_begin = i;
  while (i < m.len && IsDigit(m[i])) ++i;
  const size_t int_count = i - int_begin;
  size_t frac_begin = i;
  size_t frac_count = 0;
  if (i < m.len && m[i] == '.') {
    frac_begin = ++i;
    while (i < m.len && IsDigit(m[i])) ++i;
    frac_count = i - frac_begin;
  }
  const int64_t total = static_cast<int64_t>(int_count + frac_count);
  // Treats the integer and fraction digits as one digit sequence; positions outside it read as 0,
  // which pads a point moved past the last digit with zeros.
  auto digit_at = [&](int64_t k) -> unsigned {
    if (k < 0 || k >= total) return 0;
    const size_t at = static_cast<size_t>(k) < int_count
                          ? int_begin + static_cast<size_t>(k)
                          : frac_begin + static_cast<size_t>(k) - int_count;
    return static_cast<unsigned>(m[at] - '0');
  };
  // The digits before the moved point make the scaled value; the first one after it rounds.
  const int64_t point = static_cast<int64_t>(int_count) + shift;
  constexpr UInt128 kLimit = UInt128(1) << 64;
  UInt128 value = 0;
  for (int64_t k = 0; k < point; ++k) {
    value = value * 10 + digit_at(k);
    // Stopping at 2^64 keeps value·10 + 9 within UInt128 however many digits remain; Fit then
    // decides whether the signed result fits, which lets -2^63 through.
    if (value > kLimit) return kExpCalcError;
  }
  if (digit_at(point) >= 5) ++value;
  return Fit(negative ? -Int128(value) : Int128(value), out);
}

StrRef NumberToText(int64_t a) {
  const int precis = Precis();
  char digits[24];
  uint64_t magnitude = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  int count = 0;
  // Emits at least `precis` digits, so small values get leading fraction zeros. At two decimals,
  // -5 gives digits '5','0' and the text "-.05".
  while (magnitude != 0 || count < precis) {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  // digits[] holds the value backwards; the first `precis` of them are the fraction.
  int fraction_start = 0;
  while (fraction_start < precis && digits[fraction_start] == '0') ++fraction_start;
  char text[32];
  size_t n = 0;
  if (a < 0) text[n++] = '-';
  for (int k = count - 1; k >= precis; --k) text[n++] = digits[k];
  if (fraction_start < precis) {
    text[n++] = '.';
    for (int k = precis - 1; k >= fraction_start; --k) text[n++] = digits[k];
  }
  // Only here does zero get a digit: with Precis() 0 the loops emit nothing.
  if (a == 0 && precis == 0) text[n++] = '0';
  return StrAreaReturn(StrAreaMark(), StrMake(text, n));
}

// ---- Number temporaries ----------------------------------------------------------------

Status PushNumber(int64_t a) {
  Status status = StrAreaAlloc(kNumberSize);
  // The 8-byte image of a is copied into the newly allocated top of the string area; NumberAt
  // reads it back.
  if (status.ok()) std::memcpy(StrWritable(StrAreaTop()), &a, kNumberSize);
  return status;
}

int64_t NumberAt(StrRef value) {
  int64_t a = 0;
  // A null or wrongly sized value leaves a at 0 instead of reading unrelated bytes.
  if (value.ptr && value.len == kNumberSize) std::memcpy(&a, value.ptr, kNumberSize);
  return a;
}

}  // namespace engine
