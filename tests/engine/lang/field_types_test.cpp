// Field types: stored forms (a number that does not fit is refused, never stored without its
// sign), display forms by type in both languages, typed inputs (thousands separators skipped),
// numbers in their field's decimals, typed-number cleaning, and condition texts.
#include "engine/lang/field_types.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lang/conditions.h"
#include "locale_fixture.h"

namespace engine {
namespace {

using testing::Show;

// Each test runs under the locale fixture; SetLanguage picks the language ("EN" or "ES") of a
// case, which changes the date order, the decimal comma and the yes/no words.
class FieldTypesTest : public testing::LocaleFixture {};

// One row of the stored, display and input tables: the language, the type letter (a digit being a
// number type with that many decimals), the given text, the field width and the expected text,
// "<status N>" standing for a failing call.
struct FormCase {
  const char* language;
  char type;
  const char* text;
  // Signed because FormatDisplay and ParseInput accept -1, which for the 'L', 'A' and '2' rows
  // gives the whole value with no padding or cutting.
  int32_t width;
  const char* result;
};

// Label for SCOPED_TRACE. For example {"EN", '2', "-12.5", 6} gives "EN 26 '-12.5'", the same
// type-then-width form that ParseTypeCode reads.
std::string Trace(const FormCase& c) {
  return std::string(c.language) + " " + c.type + std::to_string(c.width) + " '" + c.text + "'";
}

TEST_F(FieldTypesTest, StoredForms) {
  // A number type needs its integer part, the point and all its decimals to fit. For '2' at width
  // 6, "1234.567" needs 4+1+2=7 characters and "-123.45" needs 1+3+1+2=7, so both are refused.
  // "-12.34" needs exactly 6 and fits. At width 12, "999999999999" needs 12+3=15, while
  // "999999999.99" needs exactly 12.
  const FormCase cases[] = {
      {"EN", 'A', "ABC", 5, "ABC  "},
      {"EN", 'A', "ABCDEF", 3, "ABC"},
      {"EN", 'P', "secret", 8, "secret  "},
      {"EN", 'B', "12a 4", 5, "12 4 "},
      {"EN", 'C', "12 4", 4, "1204"},
      {"EN", 'C', "12", 4, "12  "},
      {"EN", 'D', "20240131", 6, "240131"},
      {"EN", 'D', "20240131", 8, "20240131"},
      {"EN", 'F', "", 8, "        "},
      {"EN", 'L', "1", 1, "1"},
      {"EN", 'L', "0", 1, "0"},
      {"EN", 'L', "x", 1, " "},
      {"EN", 'T', "x", 3, "   "},
      {"EN", 'N', "12", 5, "   12"},
      {"EN", 'N', " -12 ", 5, "  -12"},
      {"EN", '2', "-12.5", 6, " -12.5"},
      {"EN", '2', "123.456", 6, "123.46"},  // longer: rounded to the field's decimals
      // The integer part leaves room for the field's own decimals: a cent is never cut off.
      {"EN", '2', "1234.567", 6, "<status 168>"},
      {"EN", '2', "1234567.5", 6, "<status 168>"},
      {"EN", '2', "-123.45", 6, "<status 168>"},
      {"EN", '2', "-12.34", 6, "-12.34"},
      {"EN", '2', "999999999999", 12, "<status 168>"},
      {"EN", '2', "999999999.99", 12, "999999999.99"},
      {"EN", '2', "1000000064513.76", 14, "<status 168>"},
      {"EN", 'N', "999999", 6, "999999"},
      {"EN", '2', "-1234.5", 5, "<status 168>"},
      {"EN", 'N', "-12345", 5, "<status 168>"},
      {"EN", 'N', "123456", 5, "<status 168>"},
      {"EN", 'Q', "x", 3, "<status 163>"},
  };
  // Alpha types pad to the right or cut; 'B' drops non-digits but keeps blanks; 'C' turns inner
  // blanks into zeros; 'D' keeps the last width digits, so width 6 drops the century; 'L' and 'T'
  // store blanks for text they do not take.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(Trace(c));
    // The language is set again for each row, so no row depends on the row before it.
    SetLanguage(c.language);
    // The cast matches the unsigned width FormatStored takes. Every width in this table is
    // positive, so nothing wraps.
    EXPECT_EQ(Show(FormatStored(c.type, StrView(c.text), static_cast<uint16_t>(c.width))),
              c.result);
  }
}

// D and F dates are shown month first in EN and day first in ES. Width 8 gives a two-digit year
// and width 10 a four-digit one, and any other width gives blanks. An impossible date such as
// 20230229 (2023 has no Feb 29) shows blanks.
TEST_F(FieldTypesTest, DisplayForms) {
  const FormCase cases[] = {
      {"EN", 'D', "20240131", 8, "01-31-24"},
      {"EN", 'D', "20240131", 10, "01-31-2024"},
      {"ES", 'D', "20240131", 10, "31-01-2024"},
      {"ES", 'F', "20240131", 8, "31-01-24"},
      {"EN", 'D', "240131", 8, "01-31-24"},    // stored with a two-digit year
      {"EN", 'D', "        ", 8, "03-05-24"},  // an empty D field shows today
      {"EN", 'F', "        ", 8, "        "},  // an empty F field shows blanks
      {"EN", 'D', "20240131", 7, "       "},
      {"EN", 'D', "20230229", 8, "        "},
      {"EN", 'L', "1", 3, "YES"},
      {"EN", 'L', "0", 3, "NO "},
      {"EN", 'L', " ", 3, "   "},
      {"EN", 'L', "x", 3, "NO "},
      {"ES", 'L', "1", 2, "SI"},
      {"EN", 'L', "1", -1, "YES"},
      {"EN", '2', "  12.5", 6, " 12.50"},
      {"ES", '2', " 1234.5", 7, "1234,50"},
      {"EN", 'N', "  -42", 5, "  -42"},
      {"EN", 'N', "12345", 3, "***"},  // digits that do not fit are never cut
      {"EN", '2', "     ", 5, "     "},
      {"EN", 'A', "AB", 4, "AB  "},
      {"EN", 'A', "ABCDE", 3, "ABC"},
      {"EN", 'A', "ABCDE", -1, "ABCDE"},
      {"EN", 'Q', "x", 3, "<status 163>"},
  };
  // Unlike the stored form, a display 'L' shows "NO" for any stored text other than "1" and a
  // blank. Number types show their full decimals ("12.5" as " 12.50"), with a decimal comma in ES.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(Trace(c));
    SetLanguage(c.language);
    // FormatDisplay takes the signed width directly, so -1 reaches it unchanged.
    EXPECT_EQ(Show(FormatDisplay(c.type, StrView(c.text), c.width)), c.result);
  }
}

// ParseInput reads dates in the language's order into YYYYMMDD (width 8) or YYMMDD (width 6);
// "02/30/24" is no date and stores blanks. 'L' takes "y"/"n" in EN and "s" in ES, anything else
// stores a blank. Numbers are stored with '.' as the point in both languages.
TEST_F(FieldTypesTest, TypedInputs) {
  const FormCase cases[] = {
      {"EN", 'C', "12 4", 4, "1204"},
      {"EN", 'B', "1a2", 4, "12  "},
      {"EN", 'L', "y", 1, "1"},
      {"EN", 'L', "n", 1, "0"},
      {"EN", 'L', "x", 1, " "},
      {"EN", 'L', "", 1, " "},
      {"ES", 'L', "s", 1, "1"},
      {"EN", 'A', "abc", 5, "abc  "},
      {"ES", 'D', "31/01/24", 8, "20240131"},
      {"EN", 'D', "01/31/24", 8, "20240131"},
      {"EN", 'D', "310124", 6, "240131"},
      {"EN", 'D', "02/30/24", 8, "        "},
      {"EN", 'F', "01/31/24", 8, "20240131"},
      {"EN", 'F', "  ", 8, "        "},  // left empty; a D field takes today instead
      {"EN", '2', "12.5", 6, " 12.50"},
      {"EN", '2', "1,234.50", 8, " 1234.50"},  // thousands separators are skipped
      {"EN", '2', "1,234.5", -1, "1234.5"},
      {"ES", '2', "1.234,5", 8, " 1234.50"},
      {"ES", '2', "12,5", 6, " 12.50"},
      {"EN", 'N', "007", 3, "  7"},
      // A typed amount larger than the field holds is refused, never cut or wrapped.
      {"EN", '2', "-123.45", 6, "<status 168>"},
      {"EN", '2', "999999999999", 12, "<status 168>"},
      {"EN", '2', "999,999,999.99", 12, "999999999.99"},
      {"EN", '2', "-12345.6", 5, "<status 168>"},
      {"EN", 'N', "1234", 3, "<status 168>"},
  };
  // For example "999,999,999.99" at width 12 loses its separators to become 9 integer digits plus
  // ".99", exactly 12 characters, so it is stored. "999999999999" would need 15 characters and is
  // refused.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(Trace(c));
    SetLanguage(c.language);
    EXPECT_EQ(Show(ParseInput(c.type, StrView(c.text), c.width)), c.result);
  }
}

// FormatNumberField rounds the scaled value to the type's decimals. 'N' 1250 is 12.50 and shows "
// 13"; '1' -1255 is -12.55 and shows "-12.6", the half going away from zero; '3' pads to "
// 12.500". Zero shows blanks, even at width 0, where any other value is refused; a non-number type
// gives status 163.
TEST_F(FieldTypesTest, NumbersInTheirFieldsDecimals) {
  const struct {
    char type;
    int64_t value;  // scaled by 10^2
    uint16_t width;
    const char* result;
  } cases[] = {
      {'2', 1250, 6, " 12.50"},
      {'N', 1250, 3, " 13"},
      {'3', 1250, 7, " 12.500"},
      {'1', -1255, 5, "-12.6"},
      {'2', 0, 4, "    "},
      {'N', -99900, 4, "-999"},
      {'2', -12345678, 10, "-123456.78"},
      {'2', -12345678, 6, "<status 168>"},
      {'N', 5, 0, "<status 168>"},
      {'N', 0, 0, ""},
      {'A', 1, 3, "<status 163>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.width) + " " + std::to_string(c.value));
    // For example -12345678 is -123456.78, ten characters: it fits width 10 and is refused at
    // width 6.
    EXPECT_EQ(Show(FormatNumberField(c.type, c.value, c.width)), c.result);
  }
}

// CleanNumber drops thousands separators, blanks and leading zeros and keeps one leading sign. It
// stops at a second sign or a letter ("-12-3" to "-12", "12a" to "12"), but "15D2" is kept as
// typed. An ES decimal comma becomes '.', and at most 20 digits are kept from a 24-digit input.
TEST_F(FieldTypesTest, TypedNumbersAreCleaned) {
  const struct {
    const char* language;
    const char* typed;
    const char* clean;
  } cases[] = {
      {"EN", "1,234.50", "1234.50"}, {"EN", " 007 ", "7"},
      {"EN", "-007.5", "-7.5"},      {"EN", "0.5", "0.5"},
      {"EN", "-12-3", "-12"},        {"EN", "12a", "12"},
      {"EN", "15D2", "15D2"},        {"ES", "1.234,50", "1234.50"},
      {"ES", "1.5", "1.5"},  // without the decimal comma a '.' is the point
      {"ES", "12,5", "12.5"},        {"EN", "123456789012345678901234", "12345678901234567890"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " '" + c.typed + "'");
    SetLanguage(c.language);
    EXPECT_EQ(Show(CleanNumber(StrView(c.typed))), c.clean);
  }
}

// A type code is one type character followed by only width digits. "26" is type '2' (two decimals)
// with width 6, and the code is refused for an unknown type, no width or trailing text.
TEST_F(FieldTypesTest, TypeCodes) {
  TypeCode code;
  EXPECT_TRUE(ParseTypeCode(StrLit("A30"), &code));
  EXPECT_EQ(code.type, 'A');
  EXPECT_EQ(code.width, 30);
  EXPECT_TRUE(ParseTypeCode(StrLit("26"), &code));
  EXPECT_EQ(code.type, '2');
  EXPECT_EQ(code.width, 6);
  EXPECT_FALSE(ParseTypeCode(StrLit("X5"), &code));
  EXPECT_FALSE(ParseTypeCode(StrLit("A"), &code));
  EXPECT_FALSE(ParseTypeCode(StrLit("A5x"), &code));
  // TypeIsNumber holds for 'N' and the digit types. TypeDecimals gives a digit type's own value
  // and 0 for 'N'.
  EXPECT_TRUE(TypeIsNumber('N'));
  EXPECT_TRUE(TypeIsNumber('9'));
  EXPECT_FALSE(TypeIsNumber('L'));
  EXPECT_EQ(TypeDecimals('3'), 3);
  EXPECT_EQ(TypeDecimals('N'), 0);
}

TEST_F(FieldTypesTest, ConditionTexts) {
  // The second argument picks the operator: 1 gives "==", 3 ">=", 9 "<>", and 0 also gives "==".
  // The last argument says the value is numeric and left unquoted; otherwise it is put in single
  // quotes.
  EXPECT_EQ(Show(ConditionText(StrLit("CODE{1}"), 1, StrLit("A1"), false)), "CODE{1}=='A1'");
  EXPECT_EQ(Show(ConditionText(StrLit("AMOUNT{2}"), 3, StrLit("5"), true)), "AMOUNT{2}>=5");
  EXPECT_EQ(Show(ConditionText(StrLit("X$"), 9, StrLit("a"), false)), "X$<>'a'");
  EXPECT_EQ(Show(ConditionText(StrLit("X$"), 0, StrLit("a"), false)), "X$=='a'");
  // An empty value gives no condition at all, not a comparison with an empty string.
  EXPECT_EQ(Show(ConditionText(StrLit("X$"), 1, StrLit(""), false)), "");
  // A value never ends its own quotes.
  EXPECT_EQ(Show(ConditionText(StrLit("N$"), 1, StrLit("O'Brien"), false)), "N$==\"O'Brien\"");
  EXPECT_EQ(Show(ConditionText(StrLit("N$"), 1, StrLit("a'\"b"), false)), "<status 163>");

  // An empty operator joins with "&&". A leading "1&&" is dropped from either side before each
  // side is put in parentheses, so "1&&A==1" becomes "(A==1)".
  EXPECT_EQ(Show(ConditionJoin(StrLit("1&&A==1"), StrLit("B==2"), StrLit(""))), "(A==1)&&(B==2)");
  EXPECT_EQ(Show(ConditionJoin(StrLit("A"), StrLit("1&&B"), StrLit("||"))), "(A)||(B)");
  // If either side is empty, the other comes back alone, without parentheses.
  EXPECT_EQ(Show(ConditionJoin(StrLit(""), StrLit("B==2"), StrLit(""))), "B==2");
  EXPECT_EQ(Show(ConditionJoin(StrLit("A==1"), StrLit(""), StrLit(""))), "A==1");
}

}  // namespace
}  // namespace engine
