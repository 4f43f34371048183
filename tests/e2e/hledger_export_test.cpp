// The bundled ledger's journal exported as an hledger journal (Reports, "Journal for hledger"):
// hledger accepts it, and its balance of every account is the sum of the journal's lines as the
// independent reader of the data file reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";

struct Line {
  const char* date;
  int entry;
  int line;
  const char* debit;
  const char* credit;
  const char* amount;
  const char* text;
};

// Two balanced entries of two lines, one of three (a line of no amount among them) and one whose
// concept holds a comma and a quote.
constexpr Line kLines[] = {
    {"20260105", 1, 1, "5720000001", "", "1000", "Capital"},
    {"20260105", 1, 2, "", "1000000000", "1000", "Capital"},
    {"20260110", 2, 1, "6000000000", "", "12.5", "Purchase, \"tools\""},
    {"20260110", 2, 2, "4720000021", "", "2.63", "VAT"},
    {"20260110", 2, 3, "", "5720000001", "15.13", "Bank"},
    {"20260110", 2, 4, "", "5720000001", "0", "Nothing"},
    {"20260201", 3, 1, "5720000001", "", "500.40", "Sale"},
    {"20260201", 3, 2, "", "7000000000", "500.40", "Sale"},
};

// hledger's balance of every account of a journal (accounts that come to zero left out).
std::map<std::string, double> HledgerBalances(const std::string& journal) {
  ProgramRun balance;
  balance.args = {"-f", journal, "balance", "--flat", "--no-total", "-O", "csv"};
  const ProgramResult r = RunProgram("/usr/bin/hledger", balance);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, double> reported;
  std::istringstream rows(r.out);
  std::string row;
  std::getline(rows, row);  // "account","balance"
  while (std::getline(rows, row)) {
    const size_t comma = row.find("\",\"");
    if (comma == std::string::npos) continue;
    std::string amount = row.substr(comma + 3);
    amount = amount.substr(0, amount.find('"'));
    reported[row.substr(1, comma - 1)] = std::stod(amount);
  }
  return reported;
}

TEST(HledgerExportTest, HledgerAcceptsTheExportAndAgreesWithTheJournal) {
  AppFolder books("");
  CopyBundledApp("ledger", books.apps());
  std::string setup = "FILESELECT 'coaccount;4,cobalance;4,cojournal;4'\r\n";
  for (const Line& l : kLines) {
    setup += std::string("X=FILELOCATE('NEW';9)\r\nDATE{9}='") + l.date +
             "'\r\nENTRY{9}=" + std::to_string(l.entry) +
             "\r\nN_LINE{9}=" + std::to_string(l.line) + "\r\nASSET_ACC{9}='" + l.debit +
             "'\r\nPASS_ACC{9}='" + l.credit + "'\r\nAMOUNT{9}=" + l.amount + "\r\nCONCEPT{9}='" +
             l.text + "'\r\nRC_INSERT 'cojournal'\r\n";
  }
  books.Write("SETUP.PRC", setup);
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string journal = books.work() + "/books.journal";
  ASSERT_TRUE(books.Has("books.journal"));

  ProgramRun check;
  check.args = {"-f", journal, "check"};
  r = RunProgram("/usr/bin/hledger", check);
  EXPECT_EQ(r.exit_code, 0) << r.err << books.Read("books.journal");

  // The journal's lines as the independent reader reads them, summed by account.
  std::map<std::string, double> expected;
  for (const auto& f : ReadRecordFields(books, "cojournal", kJournalWidths, "1:8+9:6+15:4")) {
    ASSERT_GE(f.size(), 7u);
    const double amount = f[6].empty() ? 0 : std::stod(f[6]);
    if (!f[4].empty()) expected[f[4]] += amount;
    if (!f[5].empty()) expected[f[5]] -= amount;
  }
  ASSERT_EQ(expected.size(), 5u);

  const std::map<std::string, double> reported = HledgerBalances(journal);
  for (const auto& [account, sum] : expected) {
    SCOPED_TRACE(account);
    if (std::fabs(sum) < 0.005) continue;  // hledger leaves out accounts that come to zero
    ASSERT_TRUE(reported.count(account));
    EXPECT_NEAR(reported.at(account), sum, 0.005);
  }
  // Each entry is one transaction, with its number as the code.
  ProgramRun count;
  count.args = {"-f", journal, "print", "-O", "csv"};
  r = RunProgram("/usr/bin/hledger", count);
  EXPECT_NE(r.out.find("\"3\",\"Sale\""), std::string::npos) << r.out;
}

// The demo year: hledger accepts its export, and every account's balance in hledger is the
// balance the program keeps in the chart of accounts (debit minus credit).
TEST(HledgerExportTest, TheDemoYearAgreesWithTheProgramsOwnBalances) {
  AppFolder books("");
  const std::filesystem::path ledger = std::filesystem::path(ORVENDAL_SOURCE_DIR) / "ledger";
  CopyBundledApp("ledger", books.apps());
  std::filesystem::copy(
      ledger / "demo", books.work(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec COSETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string journal = books.work() + "/books.journal";
  ProgramRun check;
  check.args = {"-f", journal, "check"};
  r = RunProgram("/usr/bin/hledger", check);
  EXPECT_EQ(r.exit_code, 0) << r.err;

  const std::map<std::string, double> reported = HledgerBalances(journal);
  size_t compared = 0;
  for (const auto& f : ReadRecordFields(books, "coaccount", "10,40,14,14,4,1", "1:10")) {
    ASSERT_GE(f.size(), 4u);
    const double own = (f[2].empty() ? 0 : std::stod(f[2])) - (f[3].empty() ? 0 : std::stod(f[3]));
    SCOPED_TRACE(f[0]);
    const auto found = reported.find(f[0]);
    EXPECT_NEAR(found == reported.end() ? 0 : found->second, own, 0.005);
    ++compared;
  }
  EXPECT_GT(compared, 50u);
  EXPECT_GT(reported.size(), 30u);
}

}  // namespace
}  // namespace orvendal::e2e
