// FN$TXTN: amounts in Spanish words (the documented examples, the decimals, amounts below one,
// negative amounts, and num2words as a second reader where its forms agree) and text wrapping;
// FN$TXTC: amounts with their currency's words in Spanish and English, against num2words.
#include "billing/amount_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "engine/core/system_words.h"
#include "engine/lang/function_fixture.h"
#include "engine/lang/number.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace billing {
namespace {

using engine::testing::ExprCase;

class AmountWordsTest : public engine::testing::FunctionFixture {
 protected:
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterAmountWords(), engine::kOk);
    ASSERT_EQ(RegisterCurrencyWords(), engine::kOk);
  }
};

TEST_F(AmountWordsTest, TheDocumentedExamples) {
  Run("_DX=2");
  const ExprCase cases[] = {
      {"FN$TXTN(0)", ""},
      {"FN$TXTN(16)", "dieciseis"},
      {"FN$TXTN(21)", "veintiuno"},
      {"FN$TXTN(35)", "treinta y cinco"},
      {"FN$TXTN(30)", "treinta"},
      {"FN$TXTN(100)", "cien"},
      {"FN$TXTN(115)", "ciento quince"},
      {"FN$TXTN(200)", "dos cientos"},
      {"FN$TXTN(1000)", "mil"},
      {"FN$TXTN(1234)", "mil dos cientos treinta y cuatro"},
      {"FN$TXTN(2500)", "dos mil quinientos"},
      {"FN$TXTN(15000)", "quince mil"},
      {"FN$TXTN(21000)", "veintiuno mil"},
      {"FN$TXTN(1234567)",
       "un mill\xF3n dos cientos treinta y cuatro mil quinientos sesenta y siete"},
      {"FN$TXTN(12.5)", "doce con cincuenta"},
      {"FN$TXTN(-5)", "cinco negativas "},
      {"FN$TXTN('1234.56')", "mil dos cientos treinta y cuatro con cincuenta y seis"},
  };
  CheckAll(cases);
}

// The forms the program settles where the rules leave them open: a units word after a hundreds
// or thousands word stands apart, and an all-zero thousands group names no "mil".
TEST_F(AmountWordsTest, UnitsAfterHundredsAndEmptyThousands) {
  const ExprCase cases[] = {
      {"FN$TXTN(101)", "ciento uno"},           {"FN$TXTN(1001)", "mil uno"},
      {"FN$TXTN(2001)", "dos mil uno"},         {"FN$TXTN(1000000)", "un mill\xF3n"},
      {"FN$TXTN(1001000)", "un mill\xF3n mil"}, {"FN$TXTN(3000005)", "tres millones cinco"},
  };
  CheckAll(cases);
}

// With _DX unset the decimals of _PRECIS apply, so that .50 and .05 read differently; amounts
// below one read "cero con ...", negative ones too.
TEST_F(AmountWordsTest, DecimalsAndAmountsBelowOne) {
  Run("_DX=0");
  const ExprCase cases[] = {
      {"FN$TXTN(12.50)", "doce con cincuenta"},
      {"FN$TXTN(12.05)", "doce con cinco"},
      {"FN$TXTN(0.5)", "cero con cincuenta"},
      {"FN$TXTN(0.07)", "cero con siete"},
      {"FN$TXTN(-0.25)", "cero con veinticinco negativas "},
  };
  CheckAll(cases);
  Run("_DX=3");
  EXPECT_EQ(Eval("FN$TXTN(1.5)"), "uno con quinientos");
}

TEST_F(AmountWordsTest, AgreesWithNum2wordsWhereTheFormsAgree) {
  engine::testing::TempFolder folder;
  const std::string cases = (folder.path() / "words.txt").string();
  std::ofstream out(cases, std::ios::binary);
  std::mt19937_64 random(20260101);
  std::vector<int64_t> numbers;
  for (int64_t n = 1; n <= 2100; ++n) numbers.push_back(n);
  for (int i = 0; i < 2000; ++i) numbers.push_back(static_cast<int64_t>(random() % 999999999) + 1);
  for (const int64_t n : numbers) {
    out << n << '|' << AmountWords(n * engine::PrecisScale(), 2) << '\n';
  }
  out.close();
  const engine::testing::OracleResult r = engine::testing::RunOracle("words_oracle.py", cases);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
}

// FN$TXTC as an invoice states its total: the Spanish forms before a masculine noun (un,
// veintiún), "de" after whole millions, no cents named when there are none; English as British
// usage joins the groups, the cents always named.
TEST_F(AmountWordsTest, AmountsWithTheirCurrencysWords) {
  const ExprCase cases[] = {
      {"FN$TXTC(7503.08;'ES';'EUR')", "siete mil quinientos tres euros con ocho c\xE9ntimos"},
      {"FN$TXTC(1;'ES';'EUR')", "un euro"},
      {"FN$TXTC(21;'';'EUR')", "veinti\xFAn euros"},
      {"FN$TXTC(31.01;'ES';'')", "treinta y un euros con un c\xE9ntimo"},
      {"FN$TXTC(1000000;'ES';'EUR')", "un mill\xF3n de euros"},
      {"FN$TXTC(2000000.5;'ES';'EUR')", "dos millones de euros con cincuenta c\xE9ntimos"},
      {"FN$TXTC(21000;'ES';'EUR')", "veinti\xFAn mil euros"},
      {"FN$TXTC(101000;'ES';'EUR')", "ciento un mil euros"},
      {"FN$TXTC(116.96;'ES';'EUR')", "ciento diecis\xE9is euros con noventa y seis c\xE9ntimos"},
      {"FN$TXTC(0.21;'ES';'EUR')", "cero euros con veinti\xFAn c\xE9ntimos"},
      {"FN$TXTC(-5.25;'ES';'EUR')", "menos cinco euros con veinticinco c\xE9ntimos"},
      {"FN$TXTC(1.5;'ES';'USD')", "un d\xF3lar con cincuenta centavos"},
      {"FN$TXTC(7503.08;'EN';'EUR')", "seven thousand, five hundred and three euro, eight cents"},
      {"FN$TXTC(1;'GB';'EUR')", "one euro, zero cents"},
      {"FN$TXTC(1001.01;'en';'eur')", "one thousand and one euro, one cent"},
      {"FN$TXTC(1100000;'EN';'USD')", "one million, one hundred thousand dollars, zero cents"},
      {"FN$TXTC('12.345';'EN';'EUR')", "twelve euro, thirty-five cents"},
      {"FN$TXTC(10;'ES';'CHF')", "diez CHF"},
  };
  CheckAll(cases);
}

TEST_F(AmountWordsTest, CurrencyWordsAgreeWithNum2words) {
  engine::testing::TempFolder folder;
  const std::string cases = (folder.path() / "currency.txt").string();
  std::ofstream out(cases, std::ios::binary);
  std::vector<int64_t> amounts = {1,         21,          100,       101,        121,
                                  2100,      10000,       100100,    100001,     750308,
                                  99999999,  100000000,   200000000, 2100000000, 10100000000,
                                  100000100, 123456789012};
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 400; ++i) {
    const int64_t digits = static_cast<int64_t>(random() % 11) + 1;
    int64_t limit = 1;
    for (int64_t d = 0; d < digits; ++d) limit *= 10;
    amounts.push_back(static_cast<int64_t>(random() % static_cast<uint64_t>(limit)));
  }
  for (const int64_t cents : amounts) {
    const std::string amount = std::to_string(cents / 100) + "." + std::to_string(cents / 10 % 10) +
                               std::to_string(cents % 10);
    for (const char* currency : {"EUR", "USD"}) {
      out << amount << "|es|" << currency << '|'
          << CurrencyWords(cents, WordsLanguage::kSpanish, currency) << '\n';
      out << amount << "|en|" << currency << '|'
          << CurrencyWords(cents, WordsLanguage::kEnglish, currency) << '\n';
    }
  }
  out.close();
  const engine::testing::OracleResult r =
      engine::testing::RunOracle("currency_words_oracle.py", cases);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
}

TEST_F(AmountWordsTest, TextWrapsIntoLinesOfTheWidth) {
  const std::string text =
      "Payment by bank transfer within thirty days of the invoice date to the account below, "
      "thanks";
  ASSERT_EQ(text.size(), 92u);
  Run("T$='" + text + "'");
  Run("_USER03=0");
  std::string joined;
  int lines = 0;
  while (engine::SysWord(engine::kSysUser03) < static_cast<int16_t>(text.size()) && lines < 10) {
    const std::string line = Eval("FN$TXTN(T$;40)");
    EXPECT_LE(line.size(), 40u) << line;
    EXPECT_NE(line.back(), ' ');
    joined += (lines++ ? " " : "") + line;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(joined, text);
  EXPECT_GT(engine::SysWord(engine::kSysUser03), static_cast<int16_t>(text.size()));
  // Width 0: the whole rest, and the position back to the start.
  Run("_USER03=8");
  EXPECT_EQ(Eval("FN$TXTN(T$;0)"), text.substr(8));
  EXPECT_EQ(engine::SysWord(engine::kSysUser03), 0);
  // An amount resets the position.
  Run("_USER03=5");
  EXPECT_EQ(Eval("FN$TXTN(3)"), "tres");
  EXPECT_EQ(engine::SysWord(engine::kSysUser03), 0);
}

TEST_F(AmountWordsTest, AWordLongerThanTheWidthIsCutNotLost) {
  int32_t position = 0;
  const std::string text = "ABCDEFGHIJKLMNOP QR";
  EXPECT_EQ(WrapNext(text, 6, &position), "ABCDEF");
  EXPECT_EQ(WrapNext(text, 6, &position), "GHIJKL");
  EXPECT_EQ(WrapNext(text, 6, &position), "MNOP");
  EXPECT_EQ(WrapNext(text, 6, &position), "QR");
  EXPECT_GT(position, static_cast<int32_t>(text.size()));
}

}  // namespace
}  // namespace billing
