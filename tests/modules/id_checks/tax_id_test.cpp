// Spanish tax ids: the forms and check characters of NIF, NIE and CIF against python-stdnum over
// every check character of many bodies, what TaxIdProblem tells the user for each country, and
// TaxIdCheck$ as definition files call it.
#include "modules/id_checks/tax_id.h"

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

const char* FormName(TaxIdForm form) {
  switch (form) {
    case TaxIdForm::kNif:
      return "NIF";
    case TaxIdForm::kNie:
      return "NIE";
    case TaxIdForm::kCif:
      return "CIF";
    default:
      return "-";
  }
}

struct VerdictCase {
  const char* id;
  const char* form;
  bool valid;
  const char* expected;
};

TEST(TaxIdTest, FormsAndCheckCharacters) {
  const VerdictCase cases[] = {
      // NIF: 8 digits and the letter of the number modulo 23.
      {"12345678Z", "NIF", true, "Z"},
      {"12345678A", "NIF", false, "Z"},
      {"00000000T", "NIF", true, "T"},
      // K, L and M: the NIF's letter of the 7 digits.
      {"K1234567L", "NIF", true, "L"},
      // NIE: X, Y and Z read as 0, 1 and 2 in front of the 7 digits.
      {"X1234567L", "NIE", true, "L"},
      {"Y1234567X", "NIE", true, "X"},
      {"Z1234567R", "NIE", true, "R"},
      {"Z1234567L", "NIE", false, "R"},
      // CIF: a digit after A, B, E and H; a letter after N, P, Q, R, S and W; either after the
      // other entity letters.
      {"B46123451", "CIF", true, "1"},
      {"B46123456", "CIF", false, "1"},
      {"B4612345A", "CIF", false, "1"},
      {"A58818501", "CIF", true, "1"},
      {"P4612345A", "CIF", true, "A"},
      {"P46123451", "CIF", false, "A"},
      {"Q2826000H", "CIF", true, "H"},
      {"N0032484H", "CIF", true, "H"},
      {"F46000097", "CIF", true, "7G"},
      {"F4600009G", "CIF", true, "7G"},
      // As users type them: small letters, blanks, hyphens, the VAT number's "ES" in front.
      {"b-46123451", "CIF", true, "1"},
      {" 12345678 z ", "NIF", true, "Z"},
      {"ESB46123451", "CIF", true, "1"},
      {"es 12345678-Z", "NIF", true, "Z"},
      // None of the forms.
      {"", "-", false, ""},
      {"B4612345", "-", false, ""},
      {"B461234510", "-", false, ""},
      {"123456789", "-", false, ""},
      {"I46123451", "-", false, ""},
      {"B46I23451", "-", false, ""},
      {"X12345678", "-", false, ""},
      {"FR40303265045", "-", false, ""},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.id);
    const TaxIdVerdict verdict = CheckTaxId(c.id);
    EXPECT_STREQ(FormName(verdict.form), c.form);
    EXPECT_EQ(verdict.valid, c.valid);
    EXPECT_EQ(verdict.expected, c.expected);
  }
}

struct ProblemCase {
  const char* id;
  const char* country;
  const char* problem;
};

TEST(TaxIdTest, TheProblemIsSaidInTheUsersWords) {
  const ProblemCase cases[] = {
      {"B46123451", "ES", ""},
      {"B46123451", "es", ""},
      {"B12345678", "ES", "Tax id B12345678 is not valid: its check digit should be 4"},
      {"12345678A", "ES", "Tax id 12345678A is not valid: its check letter should be Z"},
      {"P46123451", "ES", "Tax id P46123451 is not valid: its check letter should be A"},
      {"F46000091", "ES", "Tax id F46000091 is not valid: its check character should be 7 or G"},
      {"  B12345678 ", "ES", "Tax id B12345678 is not valid: its check digit should be 4"},
      {"", "ES", "The tax id is missing"},
      {"  ", "FR", "The tax id is missing"},
      {"FR40303265045", "ES",
       "Tax id FR40303265045 is not a Spanish NIF, NIE or CIF: fill in the country when it is "
       "not Spain"},
      // Abroad any id will do; a blank country is not known yet: a Spanish form must check.
      {"FR40303265045", "FR", ""},
      {"B12345678", "PT", ""},
      {"FR40303265045", "", ""},
      {"B12345678", "", "Tax id B12345678 is not valid: its check digit should be 4"},
      {"", "", "The tax id is missing"},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.country);
    EXPECT_EQ(TaxIdProblem(c.id, c.country), c.problem);
  }
}

// Every check character (and a few that are none) after bodies of every first character: the
// verdicts written to a file that tests/tools/tax_id_oracle.py holds against stdnum.
TEST(TaxIdTest, AgreesWithStdnum) {
  const std::string firsts = "0123456789XYZKLMABCDEFGHJNPQRSUVWIOT";
  const std::string checks = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::mt19937 random(37);
  std::uniform_int_distribution<int> digit(0, 9);
  engine::testing::TempFolder folder;
  const std::string table = (folder.path() / "ids.txt").string();
  std::ofstream out(table);
  size_t valid = 0;
  for (const char first : firsts) {
    for (int body = 0; body < 12; ++body) {
      std::string id(1, first);
      for (int i = 0; i < 7; ++i) id += static_cast<char>('0' + digit(random));
      for (const char check : checks) {
        const TaxIdVerdict verdict = CheckTaxId(id + check);
        valid += verdict.valid;
        out << id << check << ' ' << (verdict.valid ? 1 : 0) << ' ' << FormName(verdict.form) << ' '
            << (verdict.expected.empty() ? "-" : verdict.expected) << '\n';
      }
    }
  }
  out.close();
  EXPECT_GT(valid, 400u);
  const engine::testing::OracleResult r = engine::testing::RunOracle("tax_id_oracle.py", table);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
  EXPECT_EQ(r.report, "");
}

class TaxIdCheckFunctionTest : public engine::testing::FunctionFixture {
 protected:
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterTaxIdCheck(), engine::kOk);
  }
};

TEST_F(TaxIdCheckFunctionTest, SaysWhatIsWrongForTheCountryGiven) {
  const engine::testing::ExprCase cases[] = {
      {"TaxIdCheck$('B46123451')", ""},
      {"TaxIdCheck$('B12345678')", "Tax id B12345678 is not valid: its check digit should be 4"},
      {"TaxIdCheck$('B12345678';'ES')",
       "Tax id B12345678 is not valid: its check digit should be 4"},
      {"TaxIdCheck$('B12345678';'FR')", ""},
      {"TaxIdCheck$('';'FR')", "The tax id is missing"},
      {"TaxIdCheck$('FR40303265045';'')", ""},
      {"TaxIdCheck$('FR40303265045')",
       "Tax id FR40303265045 is not a Spanish NIF, NIE or CIF: fill in the country when it is "
       "not Spain"},
      {"TaxIdCheck$(12345678)",
       "Tax id 12345678 is not a Spanish NIF, NIE or CIF: fill in the country when it is not "
       "Spain"},
      {"TaxIdCheck$()", "<status 147>"},
      {"TaxIdCheck$('B46123451';'ES';1)", "<status 147>"},
  };
  CheckAll(cases);
}

}  // namespace
}  // namespace id_checks
