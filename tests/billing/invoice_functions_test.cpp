// VAT$ and VATv, DocSer$, Iban$ (against python-stdnum) and Mod (against integer arithmetic).
#include "billing/invoice_functions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "engine/lang/function_fixture.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace billing {
namespace {

using engine::testing::ExprCase;

// Registers the VAT and document functions before every test; a failed registration stops that
// test before any expression runs.
class InvoiceFunctionsTest : public engine::testing::FunctionFixture {
 protected:
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterVatFunctions(), engine::kOk);
    ASSERT_EQ(RegisterDocumentFunctions(), engine::kOk);
  }
};

// The table starts from the rates 21 and 10 with no bases, so the third VATv entry is 4. Base 21
// sums 100 + 50.25 = 150.25. Adding 0 to rate 10 leaves its base empty.
TEST_F(InvoiceFunctionsTest, VatTablesAddBasesByRateInInsertionOrder) {
  Run("T$=VAT$('';'21,10')");
  Run("T$=VAT$(T$;21;100)");
  Run("T$=VAT$(T$;4;12.5)");
  Run("T$=VAT$(T$;10;0)");
  Run("T$=VAT$(T$;21;50.25)");
  // One argument gives the entry count, two give the rate of entry k, and a third argument of 1
  // gives its base. A third argument of 2 is 147, and text that is no table is 163.
  const ExprCase cases[] = {
      {"VATv(T$)", "3"},
      {"VATv(T$;1)", "21"},
      {"VATv(T$;1;1)", "150.25"},
      {"VATv(T$;2)", "10"},
      {"VATv(T$;2;1)", ""},
      {"VATv(T$;3)", "4"},
      {"VATv(T$;3;1)", "12.5"},
      {"VATv(T$;4;1)", ""},
      {"VATv(T$;1;2)", "<status 147>"},
      {"VATv('abc')", "<status 163>"},
  };
  CheckAll(cases);
  // The bytes: 16 per entry, rate and base as scaled numbers, little-endian.
  const std::string table = Eval("T$");
  // Three entries of 16 bytes each make 48.
  ASSERT_EQ(table.size(), 48u);
  std::vector<VatEntry> entries;
  ASSERT_TRUE(VatEntries(table, &entries));
  // Both values are scaled by 100, so 21 reads 2100 and 150.25 reads 15025. The base starts at
  // byte 8 of the entry: 15025 gives low byte 177 and then 58.
  EXPECT_EQ(entries[0].rate, 2100);
  EXPECT_EQ(entries[0].base, 15025);
  EXPECT_EQ(static_cast<uint8_t>(table[8]), 15025 & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(table[9]), 15025 >> 8);
}

// The code is the series' first letter plus the date's last two year digits. An empty date takes
// today.
TEST_F(InvoiceFunctionsTest, SeriesCodes) {
  const ExprCase cases[] = {
      {"DocSer$('A';'20260315')", "A26"},
      {"DocSer$('Rect';'19991231')", "R99"},
      {"DocSer$('A';'')", "A24"},  // today, 5 March 2024
  };
  CheckAll(cases);
  // Under _COMPAT 2048, 2005 gives A5 and 2019 gives B9, while 2026 keeps its digits.
  Run("_COMPAT=2048");
  EXPECT_EQ(Eval("DocSer$('A';'20050101')"), "AA5");
  EXPECT_EQ(Eval("DocSer$('A';'20190101')"), "AB9");
  EXPECT_EQ(Eval("DocSer$('A';'20260101')"), "A26");
}

// The arguments are country, bank, branch, control digits and account. Empty control digits are
// computed, and given ones must match, so '02' gives nothing. The country may carry its check
// digits or even the whole IBAN, which must agree.
TEST_F(InvoiceFunctionsTest, IbanOfTheDocumentedExample) {
  const ExprCase cases[] = {
      {"Iban$('ES';'1234';'5678';'';'0123456789')", "ES58,1234,5678,01,0123456789"},
      {"Iban$('ES';'1234';'5678';'01';'0123456789')", "ES58,1234,5678,01,0123456789"},
      {"Iban$('ES';'1234';'5678';'02';'0123456789')", ""},
      {"Iban$('ES58';'1234';'5678';'';'0123456789')", "ES58,1234,5678,01,0123456789"},
      {"Iban$('ES59';'1234';'5678';'';'0123456789')", ""},
      {"Iban$('ES5812345678010123456789';'1234';'5678';'';'0123456789')",
       "ES58,1234,5678,01,0123456789"},
      // A part that is no number, or too long, gives nothing.
      {"Iban$('ES';'12A4';'5678';'';'0123456789')", ""},
      {"Iban$('ES';'12345';'5678';'';'0123456789')", ""},
  };
  CheckAll(cases);
  // Short parts are zero-padded.
  EXPECT_EQ(Eval("Iban$('ES';'49';'1';'';'12345')"),
            IbanFields("ES", "0049", "0001", "", "0000012345"));
  // The fields are comma-joined, so offset 4 is the comma after ES58, and 11 bytes cover both
  // padded four-digit parts.
  EXPECT_EQ(IbanFields("ES", "0049", "0001", "", "0000012345").substr(4, 11), ",0049,0001,");
}

// An empty country is ES whatever the language; a given one is used as it stands.
TEST_F(InvoiceFunctionsTest, EmptyCountryIsSpainNotTheLanguage) {
  ASSERT_EQ(engine::SlotSet(engine::kGroupEnvironment, engine::kEnvLanguage, engine::StrLit("EN")),
            engine::kOk);
  EXPECT_EQ(Eval("Iban$('';'1234';'5678';'';'0123456789')"), "ES58,1234,5678,01,0123456789");
  const std::string french = Eval("Iban$('FR';'1234';'5678';'';'0123456789')");
  ASSERT_FALSE(french.empty());
  EXPECT_EQ(french.substr(0, 2), "FR");
  // A country with a digit is refused.
  EXPECT_EQ(Eval("Iban$('F1';'1234';'5678';'';'0123456789')"), "");
}

TEST_F(InvoiceFunctionsTest, BankDigitsAgreeWithStdnumOverRandomAccounts) {
  engine::testing::TempFolder folder;
  const std::string cases = (folder.path() / "banks.txt").string();
  std::ofstream out(cases);
  std::mt19937_64 random(46123456);
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  // Each line holds bank, branch, account and result. The first line is the documented example.
  // The oracle exits 0 only when every line agrees.
  out << "1234 5678 0123456789 " << IbanFields("ES", "1234", "5678", "", "0123456789") << '\n';
  for (int i = 0; i < 400; ++i) {
    const std::string bank = digits(4), branch = digits(4), account = digits(10);
    const std::string result = IbanFields("ES", bank, branch, "", account);
    ASSERT_FALSE(result.empty());
    out << bank << ' ' << branch << ' ' << account << ' ' << result << '\n';
  }
  out.close();
  const engine::testing::OracleResult r = engine::testing::RunOracle("bank_oracle.py", cases);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
}

// 'ES00' becomes 142800, and 142800 mod 97 = 16. Lower case reads the same.
TEST_F(InvoiceFunctionsTest, ModOfLongDigitStrings) {
  // E and S read as 14 and 28.
  EXPECT_EQ(Eval("Mod('ES00')"), std::to_string(142800 % 97));
  EXPECT_EQ(Eval("Mod('es00')"), std::to_string(142800 % 97));
  // A zero divisor and a non-digit character are both status 163.
  EXPECT_EQ(Eval("Mod('12';0)"), "<status 163>");
  EXPECT_EQ(Eval("Mod('12-3')"), "<status 163>");
  // Against 128-bit integer arithmetic over random strings and divisors.
  std::mt19937_64 random(97);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) text += static_cast<char>('0' + random() % 10);
    const int64_t divisor = 1 + static_cast<int64_t>(random() % 1000000);
    // Up to 30 digits fit in 128 bits, so this reference never overflows.
    unsigned __int128 value = 0;
    for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    const uint64_t expected = static_cast<uint64_t>(value % static_cast<uint64_t>(divisor));
    int64_t got = -1;
    ASSERT_TRUE(DigitsModulo(text, divisor, &got));
    EXPECT_EQ(static_cast<uint64_t>(got), expected) << text << " mod " << divisor;
  }
  // The 25 digits are the 19-digit head times 10^6 plus 012345.
  EXPECT_EQ(Eval("Mod('1234567890123456789012345';7)"),
            std::to_string(static_cast<uint64_t>(
                ((static_cast<unsigned __int128>(1234567890123456789ULL) * 1000000 + 12345) % 7))));
}

}  // namespace
}  // namespace billing
