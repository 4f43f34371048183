// IBANs: their check digits and form against python-stdnum over accounts of several countries with
// every pair of check digits, what IbanProblem tells the user, and IbanCheck$ as definition files
// call it.
#include "modules/id_checks/iban.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "engine/lang/function_fixture.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace id_checks {
namespace {

struct ProblemCase {
  const char* iban;
  const char* problem;
};

TEST(IbanTest, TheProblemIsSaidInTheUsersWords) {
  const ProblemCase cases[] = {
      {"ES9121000418450200051332", ""},
      {"es91 2100 0418 4502 0005 1332", ""},
      {"GB82WEST12345698765432", ""},
      {"ES0021000418450200051332",
       "IBAN ES0021000418450200051332 is not valid: its check digits should be 91"},
      {"ES7621000418401234567891",
       "IBAN ES7621000418401234567891 is not valid: its check digits should be 66"},
      {"", "The IBAN is missing"},
      {"   ", "The IBAN is missing"},
      {"ES91210004184502000513",
       "IBAN ES91210004184502000513 is not valid: an IBAN is the country's two letters, two check "
       "digits and the account number (24 characters for Spain)"},
      {"ES912100041845020005133X",
       "IBAN ES912100041845020005133X is not valid: an IBAN is the country's two letters, two "
       "check digits and the account number (24 characters for Spain)"},
      {"1291210004184502000513321",
       "IBAN 1291210004184502000513321 is not valid: an IBAN is the country's two letters, two "
       "check digits and the account number (24 characters for Spain)"},
      {"DE00370400440532013000",
       "IBAN DE00370400440532013000 is not valid: its check digits should be 89"},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.iban);
    EXPECT_EQ(IbanProblem(c.iban), c.problem);
  }
}

// Accounts of several countries (each of its length) with every pair of check digits, the
// verdicts written to a file that tests/tools/iban_oracle.py holds against stdnum.
TEST(IbanTest, AgreesWithStdnum) {
  struct Country {
    const char* code;
    size_t length;  // of the account (BBAN)
    bool letters;   // the account may hold letters
  };
  const Country countries[] = {{"ES", 20, false}, {"DE", 18, false}, {"FR", 23, false},
                               {"PT", 21, false}, {"NL", 14, true},  {"GB", 18, true}};
  std::mt19937 random(13616);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> letter(0, 25);
  engine::testing::TempFolder folder;
  const std::string table = (folder.path() / "ibans.txt").string();
  std::ofstream out(table);
  size_t valid = 0;
  for (const Country& country : countries) {
    for (int account = 0; account < 6; ++account) {
      std::string bban;
      for (size_t i = 0; i < country.length; ++i) {
        // The banks of NL and GB are letters (INGB, WEST).
        bban += country.letters && i < 4 ? static_cast<char>('A' + letter(random))
                                         : static_cast<char>('0' + digit(random));
      }
      for (int check = 0; check < 100; ++check) {
        const std::string iban = std::string(country.code) + static_cast<char>('0' + check / 10) +
                                 static_cast<char>('0' + check % 10) + bban;
        const bool ok = IbanProblem(iban).empty();
        valid += ok;
        const std::string expected = IbanCheckDigits(iban);
        out << iban << ' ' << (ok ? 1 : 0) << ' ' << (expected.empty() ? "-" : expected) << '\n';
      }
    }
  }
  out.close();
  EXPECT_EQ(valid, std::size(countries) * 6);  // one pair of check digits fits each account
  const engine::testing::OracleResult r = engine::testing::RunOracle("iban_oracle.py", table);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
  EXPECT_EQ(r.report, "");
}

class IbanCheckFunctionTest : public engine::testing::FunctionFixture {
 protected:
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterIbanCheck(), engine::kOk);
  }
};

TEST_F(IbanCheckFunctionTest, SaysWhatIsWrong) {
  const engine::testing::ExprCase cases[] = {
      {"IbanCheck$('ES9121000418450200051332')", ""},
      {"IbanCheck$('ES9221000418450200051332')",
       "IBAN ES9221000418450200051332 is not valid: its check digits should be 91"},
      {"IbanCheck$('')", "The IBAN is missing"},
      {"IbanCheck$()", "<status 147>"},
      {"IbanCheck$('ES9121000418450200051332';1)", "<status 147>"},
  };
  CheckAll(cases);
}

}  // namespace
}  // namespace id_checks
