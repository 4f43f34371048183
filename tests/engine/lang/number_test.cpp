// Scaled numbers: text to number, canonical text, the checked arithmetic and the conversions to
// integers, at the default two decimals unless a case says otherwise.
#include "engine/lang/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/lang/operators.h"
#include "engine/lang/wildcard.h"
#include "lang_fixture.h"

namespace engine {
namespace {

using NumberTest = testing::LangFixture;
using testing::Show;

// At two decimals kMax is 92233720368547758.07 and kMin is -92233720368547758.08, the ends the
// text rows test.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Rows show reading rules: blanks around are skipped, reading stops at the first character it
// cannot use, an empty or non-numeric text is 0 with kOk, and halves round away from zero, so
// "1.005" is 101 and "-1.005" is -101.
TEST_F(NumberTest, TextToNumber) {
  struct Row {
    int16_t precis;
    const char* text;
    int64_t value;
    uint16_t status;
  };
  const Row rows[] = {
      {2, "12.5", 1250, kOk},
      {2, "  12.5\t", 1250, kOk},
      {2, "-12.5", -1250, kOk},
      {2, "+3", 300, kOk},
      {2, ".5", 50, kOk},
      {2, "-.05", -5, kOk},
      {2, "1.005", 101, kOk},
      {2, "-1.005", -101, kOk},
      {2, "1.0049", 100, kOk},
      {2, "0.995", 100, kOk},
      {2, "", 0, kOk},
      {2, "abc", 0, kOk},
      {2, "-", 0, kOk},
      {2, "12x", 1200, kOk},  // reading stops at the first other character
      {2, "12.5.3", 1250, kOk},
      {2, "15D2", 150000, kOk},
      {2, "1.5D2", 15000, kOk},
      {2, "1.234D1", 1234, kOk},
      {2, "1.2345D2", 12345, kOk},
      {2, "125D-2", 125, kOk},
      {2, "5D-3", 1, kOk},
      {2, "D3", 0, kOk},
      {2, "000000000000000000000000012", 1200, kOk},
      {2, "92233720368547758.07", kMax, kOk},
      {2, "-92233720368547758.08", kMin, kOk},
      {2, "92233720368547758.08", 0, kExpCalcError},
      {2, "99999999999999999999999", 0, kExpCalcError},
      {2, "1D30", 0, kExpCalcError},
      {2, "1D99999999999", 0, kExpCalcError},
      {2, "1D-99999999999", 0, kOk},
      {0, "2.5", 3, kOk},
      {0, "-2.5", -3, kOk},
      {0, "2.49", 2, kOk},
      {3, "1.2345", 1235, kOk},
      {9, "0.0000000005", 1, kOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " with _PRECIS " + std::to_string(row.precis));
    SysWordSet(kSysPrecis, row.precis);
    // Starting at -1 proves NumberFromText writes the value on every row, 0 included on errors.
    int64_t value = -1;
    EXPECT_EQ(NumberFromText(StrView(row.text), &value), row.status);
    EXPECT_EQ(value, row.value);
  }
  int64_t value = -1;
  // A status-carrying reference is not read as text; its status is passed straight back.
  EXPECT_EQ(NumberFromText(StrError(kFileNotFound), &value), kFileNotFound);
}

// Canonical text drops trailing zeros and a leading zero, so 1250 is "12.5" and 5 is ".05"; zero
// is empty at two decimals but "0" at _PRECIS 0.
TEST_F(NumberTest, CanonicalText) {
  struct Row {
    int16_t precis;
    int64_t value;
    const char* text;
  };
  const Row rows[] = {
      {2, 1250, "12.5"},
      {2, 100, "1"},
      {2, 5, ".05"},
      {2, -5, "-.05"},
      {2, 0, ""},
      {2, -123456, "-1234.56"},
      {0, 0, "0"},
      {0, -7, "-7"},
      {3, 1250, "1.25"},
      {9, 1, ".000000001"},
      {2, kMax, "92233720368547758.07"},
      {2, kMin, "-92233720368547758.08"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SysWordSet(kSysPrecis, row.precis);
    const uint16_t mark = StrAreaMark();
    EXPECT_EQ(Show(NumberToText(row.value)), row.text);
    // NumberToText pushes exactly one string onto the area, which the release below removes.
    EXPECT_EQ(StrAreaMark(), mark + 1);
    StrAreaRelease(mark);
  }
}

// Operands are scaled at two decimals, so 7 times 10 is .07 times .10 = .007, which rounds to 1;
// kMax times 100 is kMax times 1.00 and must come back exact.
TEST_F(NumberTest, ArithmeticRoundsHalvesAwayFromZeroAndRefusesOverflow) {
  using Op = Status (*)(int64_t, int64_t, int64_t*);
  struct Row {
    const char* name;
    Op op;
    int64_t a;
    int64_t b;
    int64_t result;
    uint16_t status;
  };
  const Row rows[] = {
      {"multiply", NumberMultiply, 7, 10, 1, kOk},  // .07 * .10
      {"multiply", NumberMultiply, -7, 10, -1, kOk},
      {"multiply", NumberMultiply, 5, 10, 1, kOk},  // .005 rounds up
      {"multiply", NumberMultiply, -5, 10, -1, kOk},
      {"multiply", NumberMultiply, 4, 10, 0, kOk},
      {"multiply", NumberMultiply, kMax, 100, kMax, kOk},  // times 1: exact through 128 bits
      {"multiply", NumberMultiply, kMax, 101, 0, kExpCalcError},
      {"multiply", NumberMultiply, kMin, kMin, 0, kExpCalcError},
      {"divide", NumberDivide, 1000, 300, 333, kOk},
      {"divide", NumberDivide, 200, 300, 67, kOk},
      {"divide", NumberDivide, -200, 300, -67, kOk},
      {"divide", NumberDivide, 200, -300, -67, kOk},
      {"divide", NumberDivide, 5, 0, 0, kOk},
      {"divide", NumberDivide, kMax, 100, kMax, kOk},
      {"divide", NumberDivide, kMax, 99, 0, kExpCalcError},
      {"divide", NumberDivide, kMin, -100, 0, kExpCalcError},
      {"percent", NumberPercent, 20000, 1500, 3000, kOk},  // 15% of 200
      {"percent", NumberPercent, 333, 1000, 33, kOk},      // 10% of 3.33 = .333
      {"percent", NumberPercent, 335, 1000, 34, kOk},      // .335 rounds up
      {"percent", NumberPercent, -335, 1000, -34, kOk},
      {"percent", NumberPercent, kMax, 10000, kMax, kOk},  // 100%
      {"percent", NumberPercent, kMax, 20000, 0, kExpCalcError},
      {"add", NumberAdd, kMax, 1, 0, kExpCalcError},
      {"add", NumberAdd, kMin, -1, 0, kExpCalcError},
      {"add", NumberAdd, kMax, kMin, -1, kOk},
      {"subtract", NumberSubtract, 0, kMin, 0, kExpCalcError},
      {"subtract", NumberSubtract, -1, kMax, kMin, kOk},
      {"round", NumberRound, 1234, 100, 1230, kOk},  // 12.34 ! 1
      {"round", NumberRound, 1250, 0, 1300, kOk},    // 12.5 ! 0
      {"round", NumberRound, -1250, 0, -1300, kOk},
      {"round", NumberRound, 1234, 200, 1234, kOk},   // ! 2: unchanged
      {"round", NumberRound, 1234, 300, 12340, kOk},  // ! 3: one more decimal
      {"round", NumberRound, 1234, -100, 1000, kOk},  // ! -1: to tens
      {"round", NumberRound, 1234, -5000, 0, kOk},    // to a power beyond any number
      {"round", NumberRound, kMax, -1700, 0, kExpCalcError},
      {"round", NumberRound, 1, 2200, 0, kExpCalcError},
      {"round", NumberRound, 0, 9900, 0, kOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.a) + ", " +
                 std::to_string(row.b));
    int64_t result = 0;
    EXPECT_EQ(row.op(row.a, row.b, &result), row.status);
    // Results are only compared on success; for refused rows the table holds 0 as filler.
    if (row.status == kOk) {
      EXPECT_EQ(result, row.result);
    }
  }
}

// NumberToInteger rounds halves away from zero and keeps only the low 16 bits, so 40000 becomes
// 40000 - 65536 = -25536. NumberTruncate cuts toward zero, so -2.99 gives -2.
TEST_F(NumberTest, IntegerConversions) {
  EXPECT_EQ(IntegerToNumber(-12), -1200);
  EXPECT_EQ(NumberToInteger(250), 3);
  EXPECT_EQ(NumberToInteger(-250), -3);
  EXPECT_EQ(NumberToInteger(249), 2);
  EXPECT_EQ(NumberToInteger(4000000), -25536);  // 40000 keeps its low 16 bits
  EXPECT_EQ(NumberTruncate(-299), -2);
  int64_t whole = 0;
  // kMax / 100 + 1 cannot be scaled by 100 without overflow, so NumberFromWhole refuses it.
  EXPECT_EQ(NumberFromWhole(kMax / 100 + 1, &whole), kExpCalcError);
  SysWordSet(kSysPrecis, 9);
  // At _PRECIS 9 the smallest integer is scaled by 10^9.
  EXPECT_EQ(IntegerToNumber(-32768), -32768000000000);
}

// Every operator in decimals given is the operator under that _PRECIS (taken within its range).
TEST_F(NumberTest, OperatorsInGivenDecimalsAreTheOperatorsUnderThatPrecision) {
  // Operands mix small fractions, halves at two decimals and fractions of the extremes so that
  // rounding and overflow paths are both reached.
  const int64_t operands[] = {0,    1,        -1,         5,        149,     150,
                              -150, 12345678, -987654321, kMax / 7, kMin / 3};
  // -2 and 12 lie outside the usual range, so they also check that DecimalsOf takes them within
  // its range the same way _PRECIS does.
  for (const int precis : {-2, 0, 1, 2, 3, 5, 9, 12}) {
    SCOPED_TRACE(precis);
    const Decimals d = DecimalsOf(precis);
    for (uint8_t op = kOpMultiply; op <= kOpExclusive; ++op) {
      // kOpAssign lies inside the operator range but is not a number operation, so it is skipped.
      if (op == kOpAssign) continue;
      for (const int64_t a : operands) {
        for (const int64_t b : operands) {
          SCOPED_TRACE(std::string(OperatorText(static_cast<Operator>(op)).view()) + " " +
                       std::to_string(a) + " " + std::to_string(b));
          SysWordSet(kSysPrecis, static_cast<int16_t>(precis));
          int64_t expected = 0;
          const Status expected_status = ApplyNumbers(static_cast<Operator>(op), a, b, &expected);
          SysWordSet(kSysPrecis, 0);  // what the decimals given stand for, not _PRECIS
          int64_t result = 0;
          ASSERT_EQ(ApplyNumbers(d, static_cast<Operator>(op), a, b, &result), expected_status);
          if (expected_status == kOk) {
            ASSERT_EQ(result, expected);
          }
        }
      }
    }
  }
  // Puts back the default two decimals that the loop changed.
  SysWordSet(kSysPrecis, 2);
}

// Rows show '*' matching any run at the start, end or both, ASCII letters matching across case,
// and a pattern without '*' never matching, even against identical text.
TEST_F(NumberTest, Wildcards) {
  struct Row {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Row rows[] = {
      {"Madrid", "MAD*", true},
      {"Madrid", "MADX*", false},
      {"MA", "MAD*", false},
      {"XABCY", "*ABC*", true},
      {"xabcy", "*abc", true},
      {"xaby", "*ABC*", false},
      {"anything", "*", true},
      {"", "*", true},
      {"", "*A", false},
      {"\xC1rbol", "\xC1*", true},  // bytes beyond ASCII compare as they are
      {"abc", "abc", false},        // no wildcard at all
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " == " + row.pattern);
    const uint16_t mark = StrAreaMark();
    EXPECT_EQ(WildcardMatch(StrView(row.text), StrView(row.pattern)), row.match);
    // Matching must not leave anything on the string area.
    EXPECT_EQ(StrAreaMark(), mark);
  }
}

}  // namespace
}  // namespace engine
