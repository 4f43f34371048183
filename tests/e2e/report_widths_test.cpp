// The bundled reports laid out for the amounts they print: on the demo's data every line keeps
// within the columns of the page (80, or 140 for the reports printed small) and the totals agree
// with sums worked out from the data files by the independent reader; the largest amounts the data
// fields hold print whole (a column narrower than its amount cut its last digits: "1,111,111.05"
// became "1111111.1").
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

// The lines of a printed text file, without their line ends.
std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The amounts (words with a decimal point) of the first printed line that begins with `start`
// (after blanks), in cents.
std::vector<int64_t> AmountsOf(const std::string& text, const std::string& start) {
  for (const std::string& line : PrintedLines(text)) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, start.size(), start) != 0) continue;
    std::vector<int64_t> amounts;
    std::istringstream words(line.substr(at + start.size()));
    for (std::string word; words >> word;) {
      const bool number = word.find_first_not_of("0123456789,.-") == std::string::npos &&
                          word.find('-', 1) == std::string::npos;
      if (number && word.find('.') != std::string::npos) amounts.push_back(CentsOf(word));
    }
    return amounts;
  }
  return {};
}

// The columns of a page: 80 at 10 points; the reports that need more print in 6 points, where
// an A4 page holds 140.
constexpr size_t kPageColumns = 80;
constexpr size_t kSmallPrintColumns = 140;

// Fails on each line of a printed text wider than the page's columns (it would wrap); the text
// is UTF-8, a column a character.
void ExpectWithinThePage(const std::string& name, const std::string& text,
                         size_t columns = kPageColumns) {
  EXPECT_FALSE(text.empty()) << name;
  for (const std::string& line : PrintedLines(text)) {
    EXPECT_LE(Characters(line), columns) << name << ": " << line;
  }
}

// The sum in cents of field `field` of the records that `keep` keeps.
template <typename Keep>
int64_t Sum(const std::vector<std::vector<std::string>>& records, size_t field, Keep keep) {
  int64_t cents = 0;
  for (const auto& r : records) {
    if (keep(r)) cents += CentsOf(r[field]);
  }
  return cents;
}

constexpr int64_t kLargest12 = 99999999999;    // 999999999.99: a 12-wide amount field's largest
constexpr int64_t kLargest14 = 9999999999999;  // 99999999999.99: a 14-wide one's

TEST(ReportWidthsTest, BillingsListsAndInvoicePrintTheirAmountsWhole) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  shop.Devices(
      "GAREPORTS.PPN",
      {{1, "customers.txt"}, {3, "register.txt"}, {4, "invoices.txt"}, {5, "invoice.txt"}});
  const auto print = [&shop] {
    shop.Task("Report GAREPORTS.PPN,1", "");
    shop.Task("Report GAREPORTS.PPN,4", "");
    shop.Task("Report GAREPORTS.PPN,3", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n");
  };
  print();
  const auto invoices = ReadRecordFields(
      shop, "gainvoice", "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12", "1:8+9:1+10:4");
  const auto registry =
      ReadRecordFields(shop, "garegis", "8,1,4,8,6,15,40,5,12,12,12,12", "1:8+9:1+10:4");
  ASSERT_FALSE(invoices.empty());
  ASSERT_FALSE(registry.empty());
  const auto header = [](const std::vector<std::string>& r) { return r[2].empty(); };
  const auto any = [](const std::vector<std::string>&) { return true; };
  for (const char* name : {"customers.txt", "register.txt", "invoices.txt"}) {
    ExpectWithinThePage(name, shop.Read(name), kSmallPrintColumns);
  }
  // The invoice list's totals (its grand total wrapped onto a second line) and the VAT
  // register's, against the invoices' headers and the registry on disk.
  EXPECT_EQ(AmountsOf(shop.Read("invoices.txt"), "Totals"),
            (std::vector<int64_t>{Sum(invoices, 16, header), Sum(invoices, 17, header),
                                  Sum(invoices, 18, header)}));
  EXPECT_EQ(
      AmountsOf(shop.Read("register.txt"), "Totals"),
      (std::vector<int64_t>{Sum(registry, 8, any), Sum(registry, 9, any), Sum(registry, 11, any)}));

  // The largest amounts the fields hold: a customer's balance, an invoice's totals and a line of
  // it, a registry record.
  shop.Write("LARGEST.PRC",
             "FILESELECT 'gacustomer;4,gainvoice;4,garegis;4'\r\n"
             "X=FILELOCATE('NEW';3)\r\nCODE{3}='C99999'\r\nNAME{3}='Largest S.L.'\r\n"
             "BALANCE{3}=99999999999.99\r\nRC_INSERT 'gacustomer'\r\n"
             "X=FILELOCATE('NEW';14)\r\nNUMBER{14}=99999999\r\nSERIES{14}='Z'\r\n"
             "DATE{14}='20260315'\r\nCUSTOMER{14}='C99999'\r\nNAME{14}='Largest S.L.'\r\n"
             "BASE{14}=999999999.99\r\nVAT{14}=999999999.99\r\nTOTAL{14}=999999999.99\r\n"
             "RC_INSERT 'gainvoice'\r\n"
             "X=FILELOCATE('NEW';14)\r\nNUMBER{14}=99999999\r\nSERIES{14}='Z'\r\nN_LINE{14}=1\r\n"
             "DATE{14}='20260315'\r\nCUSTOMER{14}='C99999'\r\nITEM{14}='BIG'\r\n"
             "DESCRIPTION{14}='Largest line'\r\nQTY{14}=999999.99\r\nPRICE{14}=9999999.99\r\n"
             "VATRATE{14}=0\r\nBASE{14}=999999999.99\r\nRC_INSERT 'gainvoice'\r\n"
             "X=FILELOCATE('NEW';6)\r\nNUMBER{6}=99999998\r\nSERIES{6}='Z'\r\nN_LINE{6}=1\r\n"
             "DATE{6}='20260315'\r\nTAXID{6}='B00000000'\r\nVATRATE{6}=21\r\n"
             "BASE{6}=999999999.99\r\nVAT{6}=999999999.99\r\nTOTAL{6}=999999999.99\r\n"
             "RC_INSERT 'garegis'\r\n");
  shop.Task("PrcExec LARGEST.PRC", "");
  print();
  shop.Task("PrcExec GAPRINTINV.PRC", "text:99999999\nEnter\ntext:Z\nEnter\n");
  EXPECT_EQ(AmountsOf(shop.Read("customers.txt"), "C99999"), (std::vector<int64_t>{kLargest14}));
  EXPECT_EQ(AmountsOf(shop.Read("invoices.txt"), "99999999 Z"),
            (std::vector<int64_t>{kLargest12, kLargest12, kLargest12}));
  // The register's date column has the ten places of a four-digit year (this company writes two).
  EXPECT_EQ(AmountsOf(shop.Read("register.txt"), "03-15-26   99999998"),
            (std::vector<int64_t>{2100, kLargest12, kLargest12, kLargest12}));
  // The printed invoice's line: quantity, price, rate and base whole, within the page (the
  // quantity and the price with the widest integer parts their fields hold; a procedure's
  // arithmetic keeps two decimals). The line is free of VAT, so that the VAT registry it updates
  // can hold its total.
  const std::string invoice = shop.Read("invoice.txt");
  ExpectWithinThePage("invoice.txt", invoice);
  std::vector<std::string> words;
  for (const std::string& line : PrintedLines(invoice)) {
    if (line.rfind("BIG ", 0) != 0) continue;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"BIG", "Largest", "line", "999999.990", "9999999.9900",
                                             "999999999.99"}))
      << invoice;
}

TEST(ReportWidthsTest, TheLedgersReportsPrintTheirAmountsWhole) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  books.Devices("COREPORTS.PPN", {{1, "journal.txt"},
                                  {2, "ledger.txt"},
                                  {3, "balance.txt"},
                                  {4, "profit.txt"},
                                  {5, "trial.txt"}});
  const std::string dates = "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n";
  books.Task("PrcExec COTRIAL.PRC", dates);
  books.Task("PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n");
  books.Task("PrcExec COBALANCE.PRC", dates);
  books.Task("PrcExec COJOURNAL.PRC", "");
  for (const char* name : {"balance.txt", "profit.txt"}) {
    ExpectWithinThePage(name, books.Read(name));
  }
  for (const char* name : {"trial.txt", "ledger.txt", "journal.txt"}) {
    ExpectWithinThePage(name, books.Read(name), kSmallPrintColumns);
  }
  // The journal's totals, and the bank account's, against the journal on disk.
  const auto journal = JournalOnDisk(books);
  const int64_t lines = Sum(journal, 6, [](const auto&) { return true; });
  const int64_t debit = Sum(journal, 6, [](const auto& f) { return f[4] == "5720000001"; });
  const int64_t credit = Sum(journal, 6, [](const auto& f) { return f[5] == "5720000001"; });
  // Each line is a debit or a credit (or both, an amount on each side).
  const int64_t debits = Sum(journal, 6, [](const auto& f) { return !f[4].empty(); });
  const int64_t credits = Sum(journal, 6, [](const auto& f) { return !f[5].empty(); });
  ASSERT_GT(lines, 0);
  EXPECT_EQ(AmountsOf(books.Read("trial.txt"), "Totals of the journal"),
            (std::vector<int64_t>{debits, credits}));
  EXPECT_EQ(AmountsOf(books.Read("journal.txt"), "Total of the lines"),
            (std::vector<int64_t>{lines}));
  EXPECT_EQ(AmountsOf(books.Read("ledger.txt"), "Totals"), (std::vector<int64_t>{debit, credit}));
  // The balance sheet balances: its assets are its equity and liabilities.
  const std::string balance = books.Read("balance.txt");
  EXPECT_EQ(AmountsOf(balance, "ASSETS"), AmountsOf(balance, "EQUITY AND LIABILITIES")) << balance;
  EXPECT_FALSE(AmountsOf(balance, "ASSETS").empty()) << balance;

  // An account whose month holds the largest amount a balance field holds.
  books.Write("LARGEST.PRC",
              "FILESELECT 'coaccount;4,cobalance;4'\r\n"
              "X=FILELOCATE('NEW';8)\r\nCODE{8}='9999999999'\r\nNAME{8}='Largest'\r\n"
              "RC_INSERT 'coaccount'\r\n"
              "X=FILELOCATE('NEW';10)\r\nACC.{10}='9999999999'\r\nDATE{10}='20260101'\r\n"
              "A_EXPIRED{10}=99999999999.99\r\nRC_INSERT 'cobalance'\r\n");
  books.Task("PrcExec LARGEST.PRC", "");
  books.Task("PrcExec COTRIAL.PRC", dates);
  EXPECT_EQ(AmountsOf(books.Read("trial.txt"), "9999999999 Largest"),
            (std::vector<int64_t>{kLargest14, kLargest14}))
      << books.Read("trial.txt");
}

}  // namespace
}  // namespace orvendal::e2e
