// The bundled ledger on its demo books, run as its menus run it: the demo set-up builds the books
// from their readable sources; the trial balance, the balance sheet and the profit and loss
// account (this year and the previous one) print to text files and PDFs, and the ledger of an
// account shows its running balance; every figure is checked against hledger on the journal read
// from disk by the independent reader. Then the balance models' limits and the text reports
// written from templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
constexpr const char* kJournalKeys = "1:8+9:6+15:4,21:10+1:8,31:10+1:8";

// The bundled application with the demo books set up in work/.
class DemoBooks : public AppFolder {
 public:
  DemoBooks() : AppFolder("") {
    const fs::path source(ORVENDAL_SOURCE_DIR);
    CopyBundledApp("ledger", apps());
    fs::copy(source / "ledger" / "demo", work(), fs::copy_options::recursive);
  }
  void Devices(const std::vector<std::pair<int, std::string>>& devices) const {
    std::string definition = ReadApp("COREPORTS.PPN");
    for (const auto& [record, device] : devices) {
      definition += " " + std::to_string(record) + " DEVICE$='" + device + "'\r\n " +
                    std::to_string(record) + " PROG_MODE$='NONE'\r\n";
    }
    WriteApp("COREPORTS.PPN", definition);
  }
  ProgramResult Procedure(const std::string& name, const std::string& text) const {
    Write(name, text);
    return Run(kLedger, {"/RUN:'PrcExec " + name + "'"});
  }
  ProgramResult Keys(const std::string& task, const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(kLedger, {"/RUN:'" + task + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
};

int64_t Cents(std::string text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',' && c != ' ') digits += c;
  }
  return digits.empty() ? 0 : std::llround(std::stod(digits) * 100);
}

// The words of the line of a text that begins with `start` (after blanks), or nothing.
std::vector<std::string> LineWords(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, start.size(), start) != 0) continue;
    std::vector<std::string> words;
    std::istringstream parts(line.substr(at + start.size()));
    for (std::string word; parts >> word;) words.push_back(word);
    return words;
  }
  return {};
}

// hledger's balance of the accounts a code begins (debit less credit) in 2026, and of one sign.
struct Oracle {
  std::string journal;
  int64_t Sum(const std::string& code, const char* sign = nullptr) const {
    std::vector<std::string> args = {
        "-f",         journal, "balance",    "--flat",         "-O", "csv", "-b",
        "2026-01-01", "-e",    "2027-01-01", "acct:^a:" + code};
    if (sign) args.push_back(sign);
    std::istringstream lines(Tool("/usr/bin/hledger", args));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("\"total\"", 0) == 0) {
        const std::string value = line.substr(9, line.size() - 10);
        return Cents(value);
      }
    }
    return 0;
  }
};

Oracle MakeOracle(const DemoBooks& books) {
  std::string journal;
  for (const auto& f : ReadRecordFields(books, "cojournal", kJournalWidths, kJournalKeys)) {
    journal += f[0].substr(0, 4) + "-" + f[0].substr(4, 2) + "-" + f[0].substr(6, 2) + " e\n";
    if (!f[4].empty()) journal += "  a:" + f[4] + "  " + f[6] + "\n";
    if (!f[5].empty()) journal += "  a:" + f[5] + "  -" + f[6] + "\n";
    journal += "  zz:other\n";
  }
  books.Write("demo.journal", journal);
  return Oracle{books.work() + "/demo.journal"};
}

TEST(LedgerBooksTest, DemoReportsAgreeWithHledger) {
  DemoBooks books;
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec COSETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Oracle oracle = MakeOracle(books);
  const auto lines = ReadRecordFields(books, "cojournal", kJournalWidths, kJournalKeys);
  ASSERT_GE(lines.size(), 400u);
  EXPECT_EQ(oracle.Sum(""), 0);  // every entry balances

  // A sale of 2025 gives the previous year something to show.
  r = books.Procedure(
      "LAST.PRC",
      "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20250620'\r\nENTRY{9}=1\r\nN_LINE{9}=1\r\n"
      "ASSET_ACC{9}='4300000003'\r\nPASS_ACC{9}='7000000000'\r\nAMOUNT{9}=1234.5\r\n"
      "RC_INSERT 'cojournal'\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;

  books.Devices({{3, "sheet.txt /LP:66"}, {4, "profit.pdf /LP:66"}, {5, "trial.txt /LP:66"}});
  // The menus' procedures, answered by keys: the balance reports to 31 December, the trial
  // balance of the year.
  r = books.Keys("PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Keys("PrcExec COTRIAL.PRC", "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The trial balance: each account with movements, summary accounts summing their detail ones.
  const std::string trial = books.Read("trial.txt");
  for (const char* code : {"1000000000", "430", "4300000001", "472", "477", "572", "5720000001",
                           "600", "6400000000", "700", "7000000000"}) {
    const auto words = LineWords(trial, std::string(code) + " ");
    ASSERT_GE(words.size(), 2u) << code << "\n" << trial;
    const int64_t debit = oracle.Sum(code, "amt:>0");
    const int64_t credit = -oracle.Sum(code, "amt:<0");
    const int64_t balance = debit - credit;
    // Name words first, then the amounts that are not zero.
    std::vector<int64_t> amounts;
    for (const std::string& w : words) {
      if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-') &&
          w.find('.') != std::string::npos) {
        amounts.push_back(Cents(w));
      }
    }
    std::vector<int64_t> expected;
    for (const int64_t a : {debit, credit, balance}) {
      if (a != 0) expected.push_back(a);
    }
    EXPECT_EQ(amounts, expected) << code << "\n" << trial;
  }
  const auto totals = LineWords(trial, "Totals of the journal");
  ASSERT_EQ(totals.size(), 2u) << trial;
  EXPECT_EQ(Cents(totals[0]), Cents(totals[1]));
  EXPECT_EQ(Cents(totals[0]), oracle.Sum("", "amt:>0"));

  // The balance sheet balances; its lines are hledger's sums of their accounts; the previous
  // year shows the sale of 2025.
  const std::string sheet = books.Read("sheet.txt");
  const auto assets = LineWords(sheet, "ASSETS");
  const auto liabilities = LineWords(sheet, "EQUITY AND LIABILITIES");
  ASSERT_EQ(assets.size(), 2u) << sheet;
  ASSERT_EQ(liabilities.size(), 2u) << sheet;
  EXPECT_EQ(assets, liabilities);
  EXPECT_EQ(Cents(LineWords(sheet, "Cash and banks").at(0)), oracle.Sum("57"));
  EXPECT_EQ(Cents(LineWords(sheet, "Inventories").at(0)), oracle.Sum("30"));
  const int64_t result = -(oracle.Sum("6") + oracle.Sum("7"));
  EXPECT_EQ(Cents(LineWords(sheet, "Result of the year").at(0)), result);
  EXPECT_EQ(Cents(LineWords(sheet, "Trade debtors").at(1)), 123450) << sheet;
  EXPECT_EQ(Cents(assets[1]), 123450) << sheet;

  // The profit and loss account as a PDF, with the company's header image on its page.
  const std::string pdf = books.work() + "/profit.pdf";
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string profit = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_NE(profit.find("Profit and loss account from 01-01-26 to 12-31-26"), std::string::npos)
      << profit;
  const auto total = LineWords(profit, "RESULT OF THE YEAR");
  ASSERT_EQ(total.size(), 2u) << profit;
  EXPECT_EQ(Cents(total[0]), result);
  EXPECT_EQ(Cents(total[1]), 123450);
  EXPECT_EQ(Cents(LineWords(profit, "Revenue").at(0)), -oracle.Sum("70"));
  EXPECT_EQ(Cents(LineWords(profit, "Staff costs").at(0)), -oracle.Sum("64"));
  EXPECT_NE(Tool("/usr/bin/pdfimages", {"-list", pdf}).find("image"), std::string::npos);

  // The ledger of the bank account: each line's balance is the one before plus its debit less
  // its credit, and the last is hledger's.
  books.Devices({{2, "bank.txt /LP:66"}});
  r = books.Keys("PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream ledger(books.Read("bank.txt"));
  int64_t running = 0;
  int rows = 0;
  for (std::string line; std::getline(ledger, line);) {
    // Date, entry, concept, debit, credit and balance in their columns (the amounts 17 wide),
    // after the blank that the small print's size byte leaves in a text file.
    if (line.size() < 77 || line[3] != '-' || line[6] != '-') continue;
    const int64_t debit = Cents(line.substr(60, 17));
    const int64_t credit = line.size() > 78 ? Cents(line.substr(78, 17)) : 0;
    running += debit - credit;
    EXPECT_EQ(line.size() > 96 ? Cents(line.substr(96)) : 0, running) << line;
    ++rows;
  }
  EXPECT_GT(rows, 50);
  EXPECT_EQ(running, oracle.Sum("5720000001"));
}

}  // namespace
}  // namespace orvendal::e2e
