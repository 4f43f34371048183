// The bundled ledger's journal exported as an hledger journal (Reports, "Journal for hledger"):
// hledger accepts it with its strict checks, its balance of every account is the sum of the
// journal's lines as the independent reader of the data file reads them, its balance sheet and
// income statement are the program's own, and names and concepts reach it whole in UTF-8 whatever
// they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The totals of one of hledger's reports as CSV (bs, bse, is): each section's total by the
// section's name, and "Net:".
std::map<std::string, int64_t> SectionTotals(const std::string& csv) {
  std::map<std::string, int64_t> totals;
  std::string section;
  std::istringstream rows(csv);
  for (std::string row; std::getline(rows, row);) {
    if (row.size() > 3 && row.compare(row.size() - 3, 3, ",\"\"") == 0) {
      section = row.substr(1, row.find('"', 1) - 1);
    } else if (row.rfind("\"total\"", 0) == 0) {
      totals[section] = row.size() > 8 ? CentsOf(row.substr(8)) : 0;
    } else if (row.rfind("\"Net:\"", 0) == 0) {
      totals["Net:"] = CentsOf(row.substr(7));
    }
  }
  return totals;
}

// The amounts of the line of a printed report whose text is `label` (after the indent).
std::vector<int64_t> ReportLine(const std::string& report, const std::string& label) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(" \x0F");
    if (at == std::string::npos || line.compare(at, label.size(), label) != 0) continue;
    const std::string rest = line.substr(at + label.size());
    if (!rest.empty() && rest[0] != ' ') continue;
    return Amounts(rest, '.', ',');
  }
  return {};
}

ProgramResult Hledger(std::vector<std::string> args) {
  ProgramRun run;
  run.args = std::move(args);
  return RunProgram("/usr/bin/hledger", run);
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

  // The accounts the lines post to are not in the (empty) chart: declared all the same.
  ProgramRun check;
  check.args = {"-f", journal, "check", "--strict"};
  r = RunProgram("/usr/bin/hledger", check);
  EXPECT_EQ(r.exit_code, 0) << r.err << books.Read("books.journal");
  EXPECT_NE(books.Read("books.journal").find("account 7000000000  ; type: R, not in the chart"),
            std::string::npos)
      << books.Read("books.journal");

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
  check.args = {"-f", journal, "check", "--strict"};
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

// The demo year: hledger's balance sheet and income statement are the program's own, line for
// line where hledger's sections meet the program's: assets, liabilities, equity without the
// year's result (which hledger keeps in the revenue and expense accounts) and the result.
TEST(HledgerExportTest, HledgersStatementsAreTheProgramsBalanceSheetAndProfitAndLoss) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  books.Devices("COREPORTS.PPN", {{3, "sheet.txt"}, {4, "profit.txt"}});
  books.Task("PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n");
  books.Task("PrcExec COHLEDGER.PRC", "");
  const std::string journal = books.work() + "/books.journal";
  for (const std::vector<std::string>& check :
       {std::vector<std::string>{"check", "--strict"}, {"check", "accounts", "commodities"}}) {
    std::vector<std::string> args = {"-f", journal};
    args.insert(args.end(), check.begin(), check.end());
    const ProgramResult r = Hledger(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  const std::string sheet = books.Read("sheet.txt");
  const std::string profit = books.Read("profit.txt");
  const auto amount = [](const std::string& report, const std::string& label) {
    const std::vector<int64_t> amounts = ReportLine(report, label);
    EXPECT_FALSE(amounts.empty()) << label << "\n" << report;
    return amounts.empty() ? INT64_MIN : amounts[0];
  };
  const auto year = [&](const char* report) {
    return SectionTotals(Tool("/usr/bin/hledger", {"-f", journal, report, "-b", "2026-01-01", "-e",
                                                   "2027-01-01", "-O", "csv"}));
  };
  const std::map<std::string, int64_t> bse = year("bse");
  const std::map<std::string, int64_t> is = year("is");

  const int64_t result = amount(profit, "RESULT OF THE YEAR");
  EXPECT_NE(result, 0);
  EXPECT_EQ(amount(sheet, "Result of the year"), result);
  EXPECT_EQ(bse.at("Assets"), amount(sheet, "ASSETS")) << sheet;
  EXPECT_NE(bse.at("Assets"), 0);
  EXPECT_EQ(bse.at("Liabilities"),
            amount(sheet, "Non-current liabilities") + amount(sheet, "Current liabilities"))
      << sheet;
  EXPECT_EQ(bse.at("Equity"), amount(sheet, "Equity") - result) << sheet;
  EXPECT_EQ(bse.at("Net:"), result);
  EXPECT_EQ(is.at("Net:"), result) << profit;
  EXPECT_EQ(is.at("Revenues"), amount(profit, "Revenue") + amount(profit, "Financial income"))
      << profit;
  // The reports as a user reads them.
  for (const char* report : {"bs", "is", "bal"}) {
    EXPECT_NE(Tool("/usr/bin/hledger", {"-f", journal, report}).find("EUR"), std::string::npos)
        << report;
  }
}

// Every group of the balance models has the class hledger reports it in: the balance sheet's
// assets, equity and liabilities, and the result of the year (6 and 7) as the profit and loss
// account's expenses and revenue.
TEST(HledgerExportTest, AccountClassesFollowTheBalanceModels) {
  AppFolder books("");
  CopyBundledApp("ledger", books.apps());
  std::map<std::string, std::string> expected;
  for (const char* model : {"COBAL41.DAT", "COBAL42.DAT", "COBAL21.DAT", "COBAL22.DAT"}) {
    std::istringstream lines(books.ReadApp(model));
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find("=\"'");
      if (line.rfind(" 1 ", 0) != 0 || eq == std::string::npos) continue;
      const std::string name = line.substr(3, eq - 3);
      const size_t first = line.find("','", eq);
      const size_t last = line.find("',", first + 3);
      ASSERT_NE(last, std::string::npos) << line;
      std::istringstream groups(line.substr(first + 3, last - first - 3));
      for (std::string group; std::getline(groups, group, ',');) {
        const std::string kind = group[0] == '6'              ? "X"
                                 : group[0] == '7'            ? "R"
                                 : name[0] == 'A'             ? "A"
                                 : name.rfind("L_EQ", 0) == 0 ? "E"
                                                              : "L";
        expected[group] = kind;
      }
    }
  }
  ASSERT_GT(expected.size(), 20u);
  std::string procedure;
  for (const auto& [group, kind] : expected) {
    procedure += "X=WRITE('classes.txt';-1;'" + group + "='+AcAccountClass$('" + group +
                 "')+FN$CHRS(10))\r\n";
  }
  books.Write("CLASSES.PRC", procedure);
  const ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec CLASSES.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> classes;
  std::istringstream lines(books.Read("classes.txt"));
  for (std::string line; std::getline(lines, line);) {
    classes[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  }
  EXPECT_EQ(classes, expected);
}

// A company's name, an account named `Pérez & Niño, "La Huerta" S.L.`, accented concepts, the
// euro sign and texts holding ';', ':' (a word hledger would take for a posting date among
// them), '"', '&' and two blanks: the journal is UTF-8, hledger's strict checks pass, and hledger
// shows every text as it was.
TEST(HledgerExportTest, NamesAndConceptsReachHledgerWhole) {
  AppFolder books("");
  CopyBundledApp("ledger", books.apps());
  books.Write(
      "SETUP.PRC",
      "FILESELECT 'cocompany;4,coaccount;4,cobalance;4,cojournal;4'\r\n"
      "X=FILELOCATE('NEW';1)\r\nCODE{1}='01'\r\nNAME{1}='Viveros Ca\xF1"
      "ada S.L.'\r\n"
      "CODELEN{1}=10\r\nRC_INSERT 'cocompany'\r\n"
      "X=FILELOCATE('NEW';8)\r\nCODE{8}='430'\r\nNAME{8}='Clientes'\r\nRC_INSERT 'coaccount'\r\n"
      "X=FILELOCATE('NEW';8)\r\nCODE{8}='4300000007'\r\n"
      "NAME{8}='P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.'\r\nRC_INSERT 'coaccount'\r\n"
      "X=FILELOCATE('NEW';8)\r\nCODE{8}='7000000000'\r\n"
      "NAME{8}='Ventas; mercader\xED"
      "as: type: L'\r\nRC_INSERT 'coaccount'\r\n"
      "X=FILELOCATE('NEW';8)\r\nCODE{8}='4770000000'\r\n"
      "NAME{8}='IVA repercutido  21%'\r\nRC_INSERT 'coaccount'\r\n"
      "X=FILELOCATE('NEW';8)\r\nCODE{8}='5720000001'\r\nNAME{8}='Banco'\r\n"
      "RC_INSERT 'coaccount'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260302'\r\nENTRY{9}=1\r\nN_LINE{9}=1\r\n"
      "ASSET_ACC{9}='4300000007'\r\nAMOUNT{9}=121\r\n"
      "CONCEPT{9}='Venta a P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.'\r\n"
      "DOCUMENT{9}='F-2026/001'\r\nRC_INSERT 'cojournal'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260302'\r\nENTRY{9}=1\r\nN_LINE{9}=2\r\n"
      "PASS_ACC{9}='7000000000'\r\nAMOUNT{9}=100\r\nCONCEPT{9}='Base date: 2 de marzo'\r\n"
      "DOCUMENT{9}='F-2026/001'\r\nRC_INSERT 'cojournal'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260302'\r\nENTRY{9}=1\r\nN_LINE{9}=3\r\n"
      "PASS_ACC{9}='4770000000'\r\nAMOUNT{9}=21\r\nCONCEPT{9}='IVA  21% \x80 repercutido'\r\n"
      "DOCUMENT{9}='F-2026/001'\r\nRC_INSERT 'cojournal'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260315'\r\nENTRY{9}=2\r\nN_LINE{9}=1\r\n"
      "ASSET_ACC{9}='5720000001'\r\nPASS_ACC{9}='4300000007'\r\nAMOUNT{9}=121\r\n"
      "CONCEPT{9}='Cobro; se\xF1"
      "al: 121 \x80 \"pago\"'\r\nDOCUMENT{9}='R:7, 8'\r\n"
      "RC_INSERT 'cojournal'\r\n");
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string journal = books.work() + "/books.journal";
  const std::string text = books.Read("books.journal");

  for (const std::vector<std::string>& check :
       {std::vector<std::string>{"check", "--strict"}, {"check", "accounts", "commodities"}}) {
    std::vector<std::string> args = {"-f", journal};
    args.insert(args.end(), check.begin(), check.end());
    r = Hledger(args);
    EXPECT_EQ(r.exit_code, 0) << r.err << text;
  }

  // Python's codecs read the file as UTF-8 and take it back to Windows-1252: the names and
  // concepts as the program keeps them.
  const std::string cp1252 =
      Tool("/usr/bin/python3",
           {"-c",
            "import sys; sys.stdout.buffer.write(open(sys.argv[1], encoding='utf-8', "
            "errors='strict').read().encode('cp1252'))",
            journal});
  for (const char* kept :
       {"; The books of Viveros Ca\xF1"
        "ada S.L.",
        "account 4300000007  ; type: A, P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.",
        "account 4770000000  ; type: L, IVA repercutido  21%", "commodity 1000.00 EUR",
        "Venta a P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.", "IVA  21% \x80 repercutido"}) {
    EXPECT_NE(cp1252.find(kept), std::string::npos) << kept << "\n" << cp1252;
  }
  EXPECT_EQ(cp1252.find("account 430 "), std::string::npos) << "a group is no account";

  // hledger's own output shows the texts (UTF-8), with ';' in a description as ',' and a blank
  // before each ':' of a comment.
  const std::string printed = Tool("/usr/bin/hledger", {"-f", journal, "print"});
  for (const char* shown : {
           "2026-03-02 (1) Venta a P\u00E9rez & Ni\u00F1o, \"La Huerta\" S.L.  ; document: "
           "F-2026/001\n",
           "  ; Base date : 2 de marzo\n",
           "  ; IVA  21% \u20AC repercutido\n",
           "2026-03-15 (2) Cobro, se\u00F1al: 121 \u20AC \"pago\"  ; document: R :7; 8\n",
       }) {
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
  }
  const std::map<std::string, double> balances = HledgerBalances(journal);
  EXPECT_EQ(balances, (std::map<std::string, double>{
                          {"4770000000", -21}, {"5720000001", 121}, {"7000000000", -100}}));
  const std::string types = Tool("/usr/bin/hledger", {"-f", journal, "accounts", "--types"});
  for (const char* declared : {"4300000007    ; type: A", "7000000000    ; type: R",
                               "4770000000    ; type: L", "5720000001    ; type: A"}) {
    EXPECT_NE(types.find(declared), std::string::npos) << declared << "\n" << types;
  }
  const std::map<std::string, int64_t> is =
      SectionTotals(Tool("/usr/bin/hledger", {"-f", journal, "is", "-O", "csv"}));
  EXPECT_EQ(is.at("Revenues"), 10000);
  const std::map<std::string, int64_t> bs =
      SectionTotals(Tool("/usr/bin/hledger", {"-f", journal, "bs", "-O", "csv"}));
  EXPECT_EQ(bs.at("Assets"), 12100);
  EXPECT_EQ(bs.at("Liabilities"), 2100);
}

// The company's currency is the commodity of every amount: EUR when its record names none, and
// a symbol hledger would not read bare (a sign, a digit, a blank) in quotes.
TEST(HledgerExportTest, TheCompanysCurrencyIsTheCommodity) {
  const struct {
    const char* currency;
    const char* directive;  // in the journal, as UTF-8
    const char* shown;      // in hledger's balance
  } cases[] = {
      {"", "commodity 1000.00 EUR", "12.50 EUR"},
      {"USD", "commodity 1000.00 USD", "12.50 USD"},
      {"\x80", "commodity 1000.00 \"\u20AC\"", "12.50 \u20AC"},
      {"U$S", "commodity 1000.00 \"U$S\"", "12.50 U$S"},
      {"A\"1", "commodity 1000.00 \"A1\"", "12.50 \"A1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency);
    AppFolder books("");
    CopyBundledApp("ledger", books.apps());
    books.Write("SETUP.PRC",
                std::string("FILESELECT 'cocompany;4,coaccount;4,cobalance;4,cojournal;4'\r\n"
                            "X=FILELOCATE('NEW';1)\r\nCODE{1}='01'\r\nNAME{1}='Co'\r\n"
                            "CODELEN{1}=10\r\nCURRENCY{1}='") +
                    c.currency +
                    "'\r\nRC_INSERT 'cocompany'\r\n"
                    "X=FILELOCATE('NEW';8)\r\nCODE{8}='5720000001'\r\nRC_INSERT 'coaccount'\r\n"
                    "X=FILELOCATE('NEW';8)\r\nCODE{8}='7000000000'\r\nRC_INSERT 'coaccount'\r\n"
                    "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260105'\r\nENTRY{9}=1\r\nN_LINE{9}=1\r\n"
                    "ASSET_ACC{9}='5720000001'\r\nPASS_ACC{9}='7000000000'\r\nAMOUNT{9}=12.5\r\n"
                    "CONCEPT{9}='Sale'\r\nRC_INSERT 'cojournal'\r\n");
    ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = books.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string journal = books.work() + "/books.journal";
    EXPECT_NE(books.Read("books.journal").find(c.directive), std::string::npos)
        << books.Read("books.journal");
    r = Hledger({"-f", journal, "check", "--strict"});
    EXPECT_EQ(r.exit_code, 0) << r.err << books.Read("books.journal");
    EXPECT_NE(Tool("/usr/bin/hledger", {"-f", journal, "bal", "5720000001"}).find(c.shown),
              std::string::npos);
  }
}

}  // namespace
}  // namespace orvendal::e2e
