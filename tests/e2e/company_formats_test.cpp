// A company in Spain (FORMATS$='ES' in the data folder's QNCLCUSR.DAT) sees dates as 31/12/2026
// and amounts as 1.234,56 in the ledger's reports and types them so in its forms, while what
// reaches the data files, the hledger journal and the CSV files stays in the stored forms; a
// company that sets 'US' gets exactly what a company that sets nothing gets.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

const std::string kLedgerSetup = "/RUN:'PrcExec COSETUP.PRC'";
const std::string kTrialBalanceKeys = "text:%FROM%\nEnter\ntext:%TO%\nEnter\n";

// Sets FORMATS$ in the company's record of the data folder (an empty code: leaves it unset),
// keeping the rest of the record.
void SetFormats(const AppFolder& books, const std::string& code) {
  std::string record;
  if (books.Has("QNCLCUSR.DAT")) {
    std::istringstream lines(books.Read("QNCLCUSR.DAT"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("FORMATS$=", 0) != 0) record += line + "\n";
    }
  }
  books.Write("QNCLCUSR.DAT", code.empty() ? record : record + "FORMATS$='" + code + "'\r\n");
}

std::string Keys(std::string keys, const std::string& from, const std::string& to) {
  keys.replace(keys.find("%FROM%"), 6, from);
  keys.replace(keys.find("%TO%"), 4, to);
  return keys;
}

// The trial balance of the demo books for 2026, to trial.txt, with the period typed as given.
std::string TrialBalance(const Demo& books, const std::string& from, const std::string& to) {
  std::filesystem::remove(std::filesystem::path(books.work()) / "trial.txt");
  books.Task("PrcExec COTRIAL.PRC", Keys(kTrialBalanceKeys, from, to));
  return books.Has("trial.txt") ? books.Read("trial.txt") : "(no trial balance)";
}

TEST(CompanyFormatsTest, ASpanishCompanysReportsShowDayFirstDatesAndCommaDecimals) {
  Demo books("ledger", kLedger, kLedgerSetup);
  books.Devices("COREPORTS.PPN", {{5, "trial.txt"}, {1, "journal.pdf"}});
  SetFormats(books, "");
  const std::string unset = TrialBalance(books, "01-01-26", "12-31-26");
  SetFormats(books, "US");
  EXPECT_EQ(TrialBalance(books, "01-01-26", "12-31-26"), unset);  // byte for byte
  SetFormats(books, "ES");
  const std::string spanish = TrialBalance(books, "01/01/2026", "31/12/26");

  EXPECT_NE(unset.find("from 01-01-26 to 12-31-26"), std::string::npos) << unset;
  // The period, typed with a four-digit year and with two, shown with four.
  EXPECT_NE(spanish.find(" 01/01/2026 to 31/12/2026"), std::string::npos) << spanish;
  // The same amounts, each in its company's forms, and some of them of thousands.
  const std::vector<int64_t> us_amounts = Amounts(unset, '.', ',');
  EXPECT_EQ(Amounts(spanish, ',', '.'), us_amounts) << spanish;
  EXPECT_TRUE(HasThousands(spanish, ',', '.')) << spanish;
  EXPECT_EQ(Amounts(spanish, '.', ','), std::vector<int64_t>{}) << spanish;
  ASSERT_GT(us_amounts.size(), 3u);

  // The journal listing as a PDF: every date of a line day first, with its four-digit year, is
  // one of the journal's dates on disk.
  books.Task("PrcExec COJOURNAL.PRC", "");
  const std::string text =
      Tool("/usr/bin/pdftotext", {"-layout", books.work() + "/journal.pdf", "-"});
  std::set<std::string> on_disk;
  for (const auto& record : JournalOnDisk(books)) on_disk.insert(record[0]);
  size_t dates = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string word = line.substr(0, line.find(' '));
    if (word.size() != 10 || word[2] != '/' || word[5] != '/') continue;
    ++dates;
    const std::string stored = word.substr(6, 4) + word.substr(3, 2) + word.substr(0, 2);
    EXPECT_TRUE(on_disk.count(stored)) << line;
  }
  EXPECT_GT(dates, 0u) << text;
  EXPECT_TRUE(HasThousands(text, ',', '.')) << text;

  // A form of dates with room for their four-digit years shows them: the balance regeneration's.
  books.Task("AcceptRun COYEAR,3", "Enter\nEnter\nEnter\n");
  EXPECT_NE(books.Screens().find("From:01/01/2026"), std::string::npos) << books.Screens();
}

// A journal entry typed in the Spanish forms (dates with a four-digit year, with two, without
// separators; amounts with and without thousands) is stored as every company's is.
TEST(CompanyFormatsTest, DatesAndAmountsTypedTheSpanishWayAreStoredInTheStoredForms) {
  AppFolder books("");
  CopyBundledApp("ledger", books.apps());
  LoadDemoChart(books);
  SetFormats(books, "ES");
  const struct {
    const char* date;
    const char* entry;
    std::vector<std::vector<const char*>> lines;  // debit, credit, amount, concept
  } entries[] = {
      {"31/01/2026",
       "1",
       {{"4300000001", "", "1.234,56", "Invoice 1"}, {"", "7000000000", nullptr, "Sale"}}},
      {"31/01/26", "4", {{"5720000001", "4300000001", "1234,56", "Paid"}}},
      {"280226", "2", {{"5720000001", "4300000001", "12.345,6", "Collected"}}},
      {"01-03-26", "3", {{"6000000000", "5720000001", "7,5", "Fee"}}},
  };
  std::string keys;
  for (const auto& e : entries) {
    keys += std::string("text:") + e.date + "\nEnter\ntext:" + e.entry + "\nEnter\n";
    for (const auto& l : e.lines) {
      // No amount: F2 fills what balances the entry.
      for (const char* value : l)
        keys += value ? std::string("text:") + value + "\nEnter\n" : "F2\nEnter\n";
      keys += "text:Y\n";
    }
    keys += "Ctrl+End\n";
  }
  books.Write("keys.txt", keys);
  const ProgramResult r =
      books.Run(kLedger, {"/RUN:'LnNavMain CODOCS;1,1,-1,-1,9'"},
                {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The entry's date field has room for the four-digit year, and shows it.
  const std::string screens = books.Read("screens.txt");
  EXPECT_NE(screens.find("31/01/2026"), std::string::npos) << screens;
  EXPECT_EQ(screens.find("31/01/26 "), std::string::npos) << screens;
  std::vector<std::string> stored;
  for (const auto& record : JournalOnDisk(books)) {
    stored.push_back(record[0] + " " + record[1] + " " + std::to_string(CentsOf(record[6])));
  }
  EXPECT_EQ(stored,
            (std::vector<std::string>{"20260131 1 123456", "20260131 1 123456", "20260131 4 123456",
                                      "20260228 2 1234560", "20260301 3 750"}));
}

// Billing for a Spanish company (the demo company's record with FORMATS$='ES'): a delivery note
// typed with a Spanish price and printed when it is saved shows its date with the four-digit year
// and its amounts in the Spanish forms; the note's line on disk holds the stored forms.
TEST(CompanyFormatsTest, BillingPrintsASpanishCompanysNoteInItsForms) {
  AppFolder shop("");
  CopyBundledApp("billing", shop.apps());
  CopyDemoCompany("billing", shop.work());
  SetFormats(shop, "ES");
  shop.Write("SETUP.PRC",
             "FILESELECT 'gacustomer;4'\r\n"
             "X=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\nNAME{3}='Ferreteria Norte'\r\n"
             "RC_INSERT 'gacustomer'\r\n" +
                 BillingItemsProcedure({{"BOLT"}}));
  ASSERT_EQ(shop.Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  shop.WriteApp("GADOCS.PPN", shop.ReadApp("GADOCS.PPN") + " 1 DEVICE$='note.txt /LP:66'\r\n");
  shop.Write("keys.txt",
             "F5\ntext:1001\nEnter\ntext:31/12/2026\nEnter\ntext:C00001\nEnter\n"
             "text:BOLT\nEnter\ntext:Bolts M8\nEnter\ntext:2\nEnter\ntext:1.025,5\nEnter\n"
             "Ctrl+End\n");
  const ProgramResult r =
      shop.Run(kBilling, {"/RUN:'LnManMain GADOCS;1,1,-1,-1,7'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string note = shop.Has("note.txt") ? shop.Read("note.txt") : "(no note)";
  EXPECT_NE(note.find("Almendra Supplies"), std::string::npos) << note;  // the record kept
  EXPECT_NE(note.find("Fecha:            31/12/2026"), std::string::npos) << note;
  EXPECT_EQ(Amounts(note, ',', '.'), (std::vector<int64_t>{205100, 205100})) << note;
  EXPECT_TRUE(HasThousands(note, ',', '.')) << note;
  // Note, line, date, customer, item, description, quantity, price, discount, VAT, amount ...
  std::vector<std::string> stored;
  for (const auto& f : ReadRecordFields(shop, "gadnote", "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
                                        "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4")) {
    if (f[4] == "BOLT")
      stored.push_back(f[2] + " " + std::to_string(CentsOf(f[7])) + " " +
                       std::to_string(CentsOf(f[10])));
  }
  EXPECT_EQ(stored, std::vector<std::string>{"20261231 102550 205100"});
}

// Every report of a Spanish company groups the thousands of its amounts with points and shows
// its decimals after a comma, the same amounts as a company that sets nothing sees; none shows
// an amount the other way. The ledger's reports and billing's VAT register (the demo's customers
// owe nothing: their list has no amount to show).
TEST(CompanyFormatsTest, EveryReportOfASpanishCompanyGroupsThousandsItsWay) {
  const struct {
    const char* program;
    std::string binary;
    const char* setup;
    const char* reports;
    int record;
    const char* task;
    const char* keys;
  } cases[] = {
      {"ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 5, "PrcExec COTRIAL.PRC",
       "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n"},
      {"ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 2, "PrcExec COLEDGER.PRC",
       "text:5720000001\nEnter\n"},
      {"ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 3, "PrcExec COBALANCE.PRC",
       "text:12-31-26\nEnter\n"},
      {"ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 4, "PrcExec COBALANCE.PRC",
       "text:12-31-26\nEnter\n"},
      {"ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 1, "PrcExec COJOURNAL.PRC",
       ""},
      {"billing", kBilling, "/INPUT:GASETUP.INP", "GAREPORTS.PPN", 3, "Report GAREPORTS.PPN,3",
       "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.task) + " " + std::to_string(c.record));
    Demo books(c.program, c.binary, c.setup);
    books.Devices(c.reports, {{c.record, "report.pdf"}});
    const auto print = [&](const std::string& formats, const std::string& keys) {
      SetFormats(books, formats);
      books.Task(c.task, keys);
      return Tool("/usr/bin/pdftotext", {"-layout", books.work() + "/report.pdf", "-"});
    };
    const std::string unset = print("", c.keys);
    // The same dates typed the Spanish way.
    std::string keys = c.keys;
    for (const auto& [us, es] : {std::pair<std::string, std::string>{"01-01-26", "01/01/26"},
                                 {"12-31-26", "31/12/26"},
                                 {"03-31-26", "31/03/26"}}) {
      for (size_t at = keys.find(us); at != std::string::npos; at = keys.find(us)) {
        keys.replace(at, us.size(), es);
      }
    }
    const std::string spanish = print("ES", keys);
    const std::vector<int64_t> amounts = Amounts(unset, '.', ',');
    ASSERT_FALSE(amounts.empty()) << unset;
    EXPECT_TRUE(HasThousands(unset, '.', ',')) << unset;
    EXPECT_EQ(Amounts(spanish, ',', '.'), amounts) << spanish;
    EXPECT_TRUE(HasThousands(spanish, ',', '.')) << spanish;
    EXPECT_EQ(Amounts(spanish, '.', ','), std::vector<int64_t>{}) << spanish;
    if (std::string(c.reports) == "GAREPORTS.PPN") {
      // The register's rows: each invoice's date whole, with its four-digit year.
      int rows = 0;
      std::istringstream lines(spanish);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string date, number;
        words >> date >> number;
        if (date.size() == 10 && date.compare(2, 1, "/") == 0 && date.compare(5, 5, "/2026") == 0 &&
            !number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
          ++rows;
        }
      }
      EXPECT_GT(rows, 0) << spanish;
    }
  }
}

// The machine formats do not follow the company: the hledger journal, the chart exported as CSV
// and a journal imported from CSV are the same for a Spanish company as for any other.
TEST(CompanyFormatsTest, MachineFormatsStayTheSameForASpanishCompany) {
  Demo books("ledger", kLedger, kLedgerSetup);
  const auto exports = [&] {
    books.Task("PrcExec COHLEDGER.PRC", "");
    books.Task("PrcExec COACCCSV.PRC", "");
    return books.Read("books.journal") + "\n----\n" + books.Read("accounts.csv");
  };
  const std::string before = exports();
  SetFormats(books, "ES");
  EXPECT_EQ(exports(), before);
  EXPECT_NE(before.find("2026-01-01"), std::string::npos) << before;

  books.Write("journal.csv", "20261230,900,1,,6000000000,5720000001,1234.50,\"Imported\",\r\n");
  books.Task("PrcExec COJRNCSV.PRC", "");
  std::string amount;
  for (const auto& record : JournalOnDisk(books)) {
    if (record[1] == "900") amount = record[6];
  }
  EXPECT_EQ(CentsOf(amount), 123450) << amount;
}

}  // namespace
}  // namespace orvendal::e2e
