// EU VAT numbers: the check digits of each country the programs know, against python-stdnum over
// random numbers with every last digit; and what the user is told.
#include "modules/id_checks/eu_vat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "modules/id_checks/tax_id.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace id_checks {
namespace {

const char* Name(VatVerdict verdict) {
  switch (verdict) {
    case VatVerdict::kValid:
      return "valid";
    case VatVerdict::kBadForm:
      return "form";
    case VatVerdict::kBadCheck:
      return "check";
    default:
      return "unknown";
  }
}

TEST(EuVatTest, SaysWhatIsWrong) {
  const struct {
    const char* id;
    const char* problem;
  } cases[] = {
      {"DE136695976", ""},
      {"de 136 695 976", ""},
      {"DE136695977", "VAT number DE136695977 is not valid: its check digits are wrong"},
      {"DE13669597",
       "VAT number DE13669597 is not one of DE: after DE it has 9 digits, the first "
       "not 0"},
      {"FR40303265045", ""},
      {"FR41303265045", "VAT number FR41303265045 is not valid: its check digits are wrong"},
      {"NL004495445B01", ""},
      {"ATU13585627", ""},
      {"ATX13585627", "VAT number ATX13585627 is not one of AT: after AT it has U and 8 digits"},
      {"GB980780684", ""},  // no rule of its own: taken as written
      {"XX123", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(EuVatProblem(c.id), c.problem);
  }
}

// A party's tax id: an EU VAT number is held to its check digits whatever the party's country
// (but Spain's, whose own ids are checked), and other ids as before.
TEST(EuVatTest, TaxIdsOfOtherCountries) {
  const struct {
    const char* id;
    const char* country;
    bool refused;
  } cases[] = {
      {"DE136695976", "DE", false}, {"DE136695977", "DE", true},  {"DE136695977", "", true},
      {"DE136695977", "FR", true},  {"123456", "DE", false},      {"B12345678", "FR", false},
      {"PT501964843", "PT", false}, {"PT501964844", "PT", true},  {"B12345674", "ES", false},
      {"B12345670", "", true},      {"ESB12345674", "ES", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.country);
    EXPECT_EQ(!TaxIdProblem(c.id, c.country).empty(), c.refused) << TaxIdProblem(c.id, c.country);
  }
}

// Random numbers of each country, with every last digit (and a few of the wrong length): the
// verdicts written to a file that tests/tools/eu_vat_oracle.py holds against stdnum.
TEST(EuVatTest, AgreesWithStdnum) {
  const struct {
    const char* prefix;  // the country and any fixed first characters
    int digits;          // random digits after it, before the last one
    const char* suffix;  // fixed last characters after the last digit
  } forms[] = {
      {"ATU", 7, ""}, {"BE0", 8, ""}, {"BE1", 8, ""},    {"DE", 8, ""}, {"DK", 7, ""},
      {"FI", 7, ""},  {"IT", 10, ""}, {"IT0000", 6, ""}, {"LU", 7, ""}, {"NL", 8, "B01"},
      {"PL", 9, ""},  {"PT", 8, ""},  {"SE", 9, "01"},   {"DE", 7, ""}, {"PT", 9, ""},
  };
  std::mt19937 random(41);
  std::uniform_int_distribution<int> digit(0, 9);
  engine::testing::TempFolder folder;
  const std::string table = (folder.path() / "vat.txt").string();
  std::ofstream out(table);
  size_t valid = 0;
  const auto write = [&](const std::string& number) {
    const VatVerdict verdict = CheckEuVat(number);
    valid += verdict == VatVerdict::kValid;
    out << number << ' ' << Name(verdict) << '\n';
  };
  for (const auto& form : forms) {
    for (int body = 0; body < 40; ++body) {
      std::string number = form.prefix;
      for (int i = 0; i < form.digits; ++i) number += static_cast<char>('0' + digit(random));
      // Italy's office code: a known one, so that the check digit decides.
      if (number.starts_with("IT") && number.size() == 12) number.replace(9, 3, "001");
      for (char last = '0'; last <= '9'; ++last) write(number + last + form.suffix);
    }
  }
  // France: the key of a SIREN, right and one off, over SIRENs whose last digit varies.
  for (int body = 0; body < 60; ++body) {
    std::string siren;
    for (int i = 0; i < 9; ++i) siren += static_cast<char>('0' + digit(random));
    const long long key = (std::stoll(siren) * 100 + 12) % 97;
    for (const long long k : {key, (key + 1) % 97}) {
      char text[3];
      std::snprintf(text, sizeof text, "%02lld", k);
      write(std::string("FR") + text + siren);
    }
  }
  out.close();
  EXPECT_GT(valid, 300u);
  const engine::testing::OracleResult r = engine::testing::RunOracle("eu_vat_oracle.py", table);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
  EXPECT_EQ(r.report.substr(0, 4000), "");
}

}  // namespace
}  // namespace id_checks
