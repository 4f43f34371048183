// A user's day in each bundled program, on its demo, scripted end to end: each step is a menu's
// task run as the menu runs it, answered by keys, and checked on the files it leaves and the
// screens it shows. The ledger: two entries typed in the journal, a sale invoice registered as a
// predefined entry, the ledger of the bank account, the trial balance and the balance sheet as
// PDFs, a backup. Billing: a customer added with a bank account (a wrong IBAN refused first), a
// delivery note typed, the invoicing run, the invoice printed as a PDF, the customers exported
// to CSV. Then the same days once on a real terminal, from the menu bar.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "terminal_support.h"
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

// The text of a PDF that qpdf finds sound, laid out.
std::string PdfText(const std::string& pdf) {
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos)
      << pdf;
  return Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
}

// The amounts at the end of the line of a text that begins with `start` (after blanks).
std::vector<int64_t> LineAmounts(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, start.size(), start) != 0) continue;
    std::vector<int64_t> amounts;
    std::istringstream words(line.substr(at + start.size()));
    for (std::string word; words >> word;) {
      if (word.find('.') != std::string::npos) amounts.push_back(CentsOf(word));
    }
    return amounts;
  }
  return {};
}

// hledger's balance of one account in the journal the ledger exported (books.journal).
int64_t HledgerBalance(const Demo& books, const std::string& account) {
  std::istringstream lines(Tool("/usr/bin/hledger", {"-f", books.work() + "/books.journal",
                                                     "balance", "-O", "csv", "-N", "^" + account}));
  int64_t cents = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\"" + account + "\"", 0) == 0) cents = CentsOf(line.substr(line.find(',') + 1));
  }
  return cents;
}

// Lines of the journal as "entry/line type debit|credit amount concept".
std::vector<std::string> EntryLines(const Demo& books, const std::set<int>& entries) {
  std::vector<std::string> lines;
  for (const auto& f : JournalOnDisk(books)) {
    if (!entries.count(std::stoi(f[1]))) continue;
    lines.push_back(f[1] + "/" + f[2] + " " + f[3] + " " + f[4] + "|" + f[5] + " " +
                    std::to_string(CentsOf(f[6])) + " " + f[7]);
  }
  return lines;
}

int LastEntry(const Demo& books) {
  int last = 0;
  for (const auto& f : JournalOnDisk(books)) {
    last = std::max(last, std::stoi(f[1]));
  }
  return last;
}

TEST(UserDayTest, ALedgerDay) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  const int n = LastEntry(books) + 1;
  ASSERT_GT(n, 100);
  const std::string first = std::to_string(n), second = std::to_string(n + 1),
                    third = std::to_string(n + 2);

  // Journal, Journal entries: a telephone bill paid by the bank (F2 balances it), a bank fee.
  books.Task("LnNavMain CODOCS;1,1,-1,-1,9",
             "text:12-30-26\nEnter\ntext:" + first +
                 "\nEnter\ntext:6290000000\nEnter\nEnter\ntext:89.50\nEnter\n"
                 "text:Telephone, extra lines\nEnter\ntext:Y\nEnter\ntext:5720000001\nEnter\nF2\n"
                 "Enter\ntext:Telephone, extra lines\nCtrl+End\ntext:12-30-26\nEnter\ntext:" +
                 second +
                 "\nEnter\ntext:6260000000\nEnter\ntext:5720000001\nEnter\ntext:12.40\nEnter\n"
                 "text:Bank fee, transfer\nCtrl+End\n");
  EXPECT_NE(books.Screens().find("Telephone, extra lines"), std::string::npos);
  // Journal, Register a sale invoice, over the journal window: the sale-invoice entry.
  books.Write("input.txt", "LnNavMain CODOCS;1,1,-1,-1,9\r\nAcceptRun COENTRIES,2\r\n");
  books.Write("keys.txt", "text:12-30-26\nEnter\ntext:" + third +
                              "\nEnter\ntext:4300000004\nEnter\ntext:A-0200\nEnter\ntext:500\n"
                              "Enter\ntext:21\nEnter\n");
  const ProgramResult registered =
      books.Run(kLedger, {"/INPUT:input.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(registered.exit_code, 0) << registered.err;
  EXPECT_EQ(EntryLines(books, {n, n + 1, n + 2}),
            (std::vector<std::string>{first + "/1  6290000000| 8950 Telephone, extra lines",
                                      first + "/2  |5720000001 8950 Telephone, extra lines",
                                      second + "/1  6260000000|5720000001 1240 Bank fee, transfer",
                                      third + "/1 SI 4300000004| 60500 Invoice A-0200",
                                      third + "/2 SI |7000000000 50000 Invoice A-0200",
                                      third + "/3 SI |4770000000 10500 Invoice A-0200"}));

  // The books as hledger reads them, from the ledger's own export.
  books.Task("PrcExec COHLEDGER.PRC", "");
  Tool("/usr/bin/hledger", {"-f", books.work() + "/books.journal", "check"});

  // Reports, Ledger of an account: the bank's, its last running balance hledger's.
  books.Devices("COREPORTS.PPN",
                {{2, "bank.txt"}, {3, "sheet.pdf"}, {4, "profit.pdf"}, {5, "trial.pdf"}});
  books.Task("PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n");
  const std::string bank = books.Read("bank.txt");
  EXPECT_NE(bank.find(second + " Bank fee, transfer"), std::string::npos) << bank;
  // Its lines (after the blank the small print's size byte leaves in a text file): the date, and
  // the balance from the 97th column.
  std::string last;
  std::istringstream lines(bank);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 96 && line[3] == '-' && line[6] == '-') last = line;
  }
  ASSERT_FALSE(last.empty()) << bank;
  EXPECT_EQ(CentsOf(last.substr(96)), HledgerBalance(books, "5720000001")) << last;

  // Reports, Trial balance of the year as a PDF: its totals are the journal's.
  books.Task("PrcExec COTRIAL.PRC", "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n");
  int64_t debits = 0;
  for (const auto& f : JournalOnDisk(books)) {
    if (!f[4].empty()) debits += CentsOf(f[6]);
  }
  const std::string trial = PdfText(books.work() + "/trial.pdf");
  EXPECT_EQ(LineAmounts(trial, "Totals of the journal"), (std::vector<int64_t>{debits, debits}))
      << trial;
  EXPECT_EQ(LineAmounts(trial, "6290000000 Telephone and internet").at(0),
            HledgerBalance(books, "6290000000"))
      << trial;

  // Reports, Balance sheet and profit and loss as PDFs: the sheet balances.
  books.Task("PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n");
  const std::string sheet = PdfText(books.work() + "/sheet.pdf");
  const auto assets = LineAmounts(sheet, "ASSETS");
  ASSERT_FALSE(assets.empty()) << sheet;
  EXPECT_EQ(assets, LineAmounts(sheet, "EQUITY AND LIABILITIES")) << sheet;
  EXPECT_EQ(LineAmounts(sheet, "Cash and banks").at(0), HledgerBalance(books, "5700000000") +
                                                            HledgerBalance(books, "5720000001") +
                                                            HledgerBalance(books, "5720000002"));
  EXPECT_NE(PdfText(books.work() + "/profit.pdf").find("RESULT OF THE YEAR"), std::string::npos);

  // Tools, Backup copy into a folder of the user's: the journal as it is on disk.
  const std::string backup = books.root() + "/backup/2026-12-30";
  books.Task("Copy 0", "text:" + backup + "\nEnter\n");
  const std::string copy = books.Read("../backup/2026-12-30/cojournal.FD");
  EXPECT_NE(copy, "<missing>");
  EXPECT_EQ(copy, books.Read("cojournal.FD"));
  // Year, Check the books: every balance is the sum of its lines after the day.
  ExpectBooksInOrder(books);
}

// Billing's files read back by the independent reader.
std::vector<std::vector<std::string>> Customers(const Demo& shop) {
  return ReadRecordFields(shop, "gacustomer", "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14",
                          "1:6,7:40,47:15");
}
std::vector<std::vector<std::string>> BankAccounts(const Demo& shop) {
  return ReadRecordFields(shop, "gabank", "6,2,34,4,4,2,10,20", "1:6+7:2");
}
// Invoices: number, series, line, date, customer, name, tax id, payment method, note, item,
// description, quantity, price, discount, VAT code, rate, base, VAT, total.
std::vector<std::vector<std::string>> Invoices(const Demo& shop) {
  return ReadRecordFields(shop, "gainvoice", "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12",
                          "1:8+9:1+10:4,22:6+14:8,14:8+1:8+9:1");
}

// The keys that add customer C00013 in its maintenance window (New, then every field).
const char* const kNewCustomer =
    "click:3001\ntext:C00013\nEnter\ntext:Riegos Burjassot S.L.\nEnter\ntext:B46000139\nEnter\n"
    "text:Calle Mayor 3\nEnter\ntext:Burjassot\nEnter\ntext:46100\nEnter\ntext:Valencia\nEnter\n"
    "text:ES\nEnter\ntext:963000000\nEnter\ntext:riegos@example.com\nEnter\ntext:30\nEnter\n"
    "text:G\nEnter\nEnter\nEnter\ntext:A01\nEnter\ntext:4300000013\nCtrl+End\n";
// Its bank account, with an IBAN whose check digits are given.
std::string BankAccount(const std::string& check) {
  return "click:3001\ntext:C00013\nEnter\ntext:1\nEnter\ntext:ES" + check +
         "21000418450200051332\nEnter\ntext:2100\nEnter\ntext:0418\nEnter\ntext:45\nEnter\n"
         "text:0200051332\nEnter\ntext:MD-C00013\nEnter\n";
}

TEST(UserDayTest, ABillingDay) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  // Files, Customers: a new customer; Files, Bank accounts: a mistyped IBAN is refused and
  // nothing is stored, then the right one.
  shop.Task("MantMain GASCREEN;3,3,-1,-1,3", kNewCustomer);
  std::string customer;
  for (const auto& c : Customers(shop)) {
    if (c[0] == "C00013") customer = c[1] + "|" + c[10] + "|" + c[15];
  }
  EXPECT_EQ(customer, "Riegos Burjassot S.L.|30|4300000013");
  const ProgramResult refused = shop.Task("MantMain GASCREEN;13,13,-1,-1,13", BankAccount("92"));
  EXPECT_NE(refused.err.find("IBAN ES9221000418450200051332 is not valid: its check digits should "
                             "be 91"),
            std::string::npos)
      << refused.err;
  const auto Iban = [&shop]() {
    std::string iban;
    for (const auto& b : BankAccounts(shop)) {
      if (b[0] == "C00013") iban += b[2];
    }
    return iban;
  };
  EXPECT_EQ(Iban(), "");
  shop.Task("MantMain GASCREEN;13,13,-1,-1,13", BankAccount("91"));
  EXPECT_EQ(Iban(), "ES9121000418450200051332");

  // Documents, Delivery notes: a note of twenty hoses for the new customer.
  shop.Task("LnManMain GADOCS;1,1,-1,-1,7",
            "text:1100\nEnter\ntext:03-20-26\nEnter\ntext:C00013\nEnter\ntext:HOSE-25\nEnter\n"
            "text:Garden hose 25 m\nEnter\ntext:20\nEnter\ntext:29.90\nEnter\nCtrl+End\n");
  EXPECT_NE(shop.Screens().find("598.00"), std::string::npos);

  // Documents, Invoicing run: March's notes become invoices, the new customer's among them.
  shop.Write("input.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,03-31-26,03-01-26,03-31-26,0,\r\n");
  ASSERT_EQ(shop.Run(kBilling, {"/INPUT:input.txt"}).exit_code, 0);
  std::string number;
  std::vector<std::string> header;
  for (const auto& i : Invoices(shop)) {
    if (i[4] == "C00013" && CentsOf(i[2]) == 0) {
      number = i[0];
      header = i;
    }
  }
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(CentsOf(header[16]), 59800);
  EXPECT_EQ(CentsOf(header[18]), 59800 + 12558);

  // Reports, Print an invoice, as a PDF: the company's header, the customer, the total.
  shop.Devices("GAREPORTS.PPN", {{5, "invoice.pdf"}});
  shop.Task("PrcExec GAPRINTINV.PRC", "text:" + number + "\nEnter\ntext:A\nEnter\n");
  const std::string invoice = PdfText(shop.work() + "/invoice.pdf");
  EXPECT_NE(invoice.find("FACTURA"), std::string::npos) << invoice;
  EXPECT_NE(invoice.find("C00013"), std::string::npos) << invoice;
  EXPECT_NE(invoice.find("Riegos Burjassot S.L."), std::string::npos) << invoice;
  // The company's own tax id and address.
  for (const char* line : {"NIF: B46123451", "Calle del Almendro 14", "46001 Valencia"}) {
    EXPECT_NE(invoice.find(line), std::string::npos) << line << "\n" << invoice;
  }
  EXPECT_EQ(LineAmounts(invoice, "TOTAL EUR"), (std::vector<int64_t>{72358})) << invoice;

  // Tools, Export customers (CSV): customers.csv holds the new customer as typed, and the
  // export says so.
  const ProgramResult exported = shop.Task("PrcExec GACUSTCSV.PRC", "");
  EXPECT_NE(exported.err.find("Customers: " + std::to_string(Customers(shop).size()) +
                              " records written to customers.csv"),
            std::string::npos)
      << exported.err;
  const std::string csv = shop.Read("customers.csv");
  EXPECT_NE(csv.find("\"C00013\",\"Riegos Burjassot S.L.\",\"B46000139\""), std::string::npos)
      << csv;
  EXPECT_TRUE(csv.starts_with("\"Code\",\"Name\",\"Tax id\",")) << csv;  // the header row
  EXPECT_EQ(Occurrences(csv, "\r\n"), Customers(shop).size() + 1);
}

// Whether a PDF in work/ is written to its end.
bool PdfFinished(const AppFolder& app, const std::string& file) {
  return app.Read(file).find("%%EOF") != std::string::npos;
}

// Types each text into the field in front and goes on to the next with Enter.
void Type(TmuxSession& tmux, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (!text.empty()) tmux.Literal(text);
    tmux.Keys({"Enter"});
  }
}

// Chooses PDF in the device selection on the screen, not viewed, named `file` in the save dialog
// of PDF files.
void PrintToPdf(Terminal& terminal, const AppFolder& app, const std::string& file) {
  terminal.Do(
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"}, "View it when done", ""});
  terminal.Do({{"Enter", "Enter", "Enter", "N", "Enter"}, "PDF Files (*.PDF)", ""});
  terminal.tmux().Keys({"C-u"});
  terminal.tmux().Literal(file);
  terminal.Do({{"Enter"}, "F10 or Alt", "Save As"});
  // The document is written once the dialog is gone; the next keys wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!PdfFinished(app, file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// The program started on a real terminal in the demo's folder, its main window shown.
::testing::AssertionResult OpenOnTerminal(Terminal& terminal, const Demo& demo,
                                          const std::string& program) {
  if (TmuxProgram().empty()) {
    return ::testing::AssertionFailure() << "tmux is needed (scripts/setup installs it)";
  }
  if (!terminal.Start(demo, program)) {
    return ::testing::AssertionFailure() << terminal.tmux().error();
  }
  terminal.Do({{}, "F10 or Alt", ""});
  return ::testing::AssertionSuccess();
}

void CloseProgram(Terminal& terminal) {
  terminal.Do({{"Escape"}, "Close the program?", ""});
  terminal.tmux().Keys({"y"});
  EXPECT_EQ(terminal.tmux().WaitForExit(), 0) << terminal.Screen();
}

TEST(UserDayTest, ALedgerDayOnATerminal) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  const std::string n = std::to_string(LastEntry(books) + 1);
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(OpenOnTerminal(terminal, books, kLedger));
  // Journal, Journal entries: a telephone bill paid by the bank, F2 balancing it.
  terminal.Do({{"F10", "J", "Enter"}, "Renumber entries", ""});
  terminal.Do({{"Enter"}, "+- Journal entries -", ""});
  Type(tmux, {"12-30-26", n});
  terminal.Do({{}, "Line editing", ""});
  Type(tmux, {"6290000000", "", "89.50", "Telephone"});
  terminal.Do({{}, "Data changed", ""});
  tmux.Keys({"y", "Enter"});
  tmux.Literal("5720000001");
  terminal.Do({{"Enter", "F2"}, "89.50", ""});
  tmux.Keys({"Enter"});
  tmux.Literal("Telephone");
  terminal.Do({{"C-End"}, "New/Print Disabled", ""});
  terminal.Do({{"Escape"}, "F10 or Alt", "+- Journal entries -"});
  // Reports, Trial balance of the year, as a PDF.
  terminal.Do({{"F10", "R", "Enter"}, "Trial balance", ""});
  terminal.Do({{"Down", "Down", "Enter"}, "From:", ""});
  Type(tmux, {"01-01-26"});
  tmux.Literal("12-31-26");
  terminal.Do({{"Enter"}, "Print to", ""});
  PrintToPdf(terminal, books, "trial.pdf");
  // Tools, Backup copy, into the folder offered (Backups in the data folder).
  terminal.Do({{"F10", "T", "Enter"}, "Backup copy", ""});
  terminal.Do({{"Down", "Enter"}, "Choose a selection", ""});
  terminal.Do({{"Enter"}, "Process completed", ""});
  terminal.Do({{"Enter"}, "F10 or Alt", "Process completed"});
  CloseProgram(terminal);

  EXPECT_EQ(EntryLines(books, {std::stoi(n)}),
            (std::vector<std::string>{n + "/1  6290000000| 8950 Telephone",
                                      n + "/2  |5720000001 8950 Telephone"}));
  int64_t debits = 0;
  for (const auto& f : JournalOnDisk(books)) {
    if (!f[4].empty()) debits += CentsOf(f[6]);
  }
  EXPECT_EQ(LineAmounts(PdfText(books.work() + "/trial.pdf"), "Totals of the journal"),
            (std::vector<int64_t>{debits, debits}));
  EXPECT_EQ(books.Read("Backups/cojournal.FD"), books.Read("cojournal.FD"));
}

TEST(UserDayTest, ABillingDayOnATerminal) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(OpenOnTerminal(terminal, shop, kBilling));
  // Files, Customers: a new customer (Ctrl+N), saved with Ctrl+End.
  terminal.Do({{"F10", "F", "Enter"}, "Bank accounts", ""});
  terminal.Do({{"Enter"}, "Payment method:", ""});
  terminal.Do({{"C-n"}, "Modify", ""});
  Type(tmux, {"C00013", "Riegos Burjassot S.L.", "B46000139", "Calle Mayor 3", "Burjassot", "46100",
              "Valencia", "ES", "963000000", "riegos@example.com", "30", "G", "", "", "A01"});
  tmux.Literal("4300000013");
  terminal.Do({{"C-End"}, "Code:______", "Riegos"});  // saved; a new record offered
  terminal.Do({{"Escape", "Escape"}, "F10 or Alt", "Payment method:"});
  // Files, Bank accounts (IBAN): the customer's account.
  terminal.Do({{"F10", "F", "Enter"}, "Bank accounts", ""});
  terminal.Do({{"Down", "Enter"}, "Mandate:", ""});
  terminal.Do({{"C-n"}, "Modify", ""});
  Type(tmux, {"C00013", "1", "ES9121000418450200051332", "2100", "0418", "45", "0200051332"});
  tmux.Literal("MD-C00013");
  terminal.Do({{"C-End"}, "Customer:  ______", "MD-C00013"});  // saved; a new record offered
  terminal.Do({{"Escape", "Escape"}, "F10 or Alt", "Mandate:"});
  // Documents, Delivery notes: twenty hoses.
  terminal.Do({{"F10", "D", "Enter"}, "Invoicing run", ""});
  terminal.Do({{"Enter"}, "Customer:", ""});
  Type(tmux, {"1100", "03-20-26", "C00013", "HOSE-25", "Garden hose 25 m", "20", "29.90"});
  terminal.Do({{}, "598.00", ""});
  terminal.Do({{"C-End"}, "New/Print Disabled", ""});
  terminal.Do({{"Escape"}, "F10 or Alt", "Customer:"});
  // Documents, Invoicing run: March.
  terminal.Do({{"F10", "D", "Enter"}, "Invoicing run", ""});
  terminal.Do({{"Down", "Down", "Down", "Enter"}, "First invoice number", ""});
  Type(tmux, {"1", "A", "03-31-26", "03-01-26", "03-31-26", "0"});
  // The run says what it made.
  terminal.Do({{"Enter"}, "invoices made: A 14 to A ", ""});
  terminal.Do({{"Enter"}, "F10 or Alt", "First invoice number"});
  std::string number;
  for (const auto& i : Invoices(shop)) {
    if (i[4] == "C00013") number = i[0];
  }
  ASSERT_FALSE(number.empty());
  // Reports, Print an invoice, as a PDF.
  terminal.Do({{"F10", "R", "Enter"}, "Print an invoice", ""});
  terminal.Do({{"Down", "Down", "Down", "Down", "Enter"}, "Number:", ""});
  Type(tmux, {number});
  tmux.Literal("A");
  terminal.Do({{"Enter"}, "Print to", ""});
  PrintToPdf(terminal, shop, "invoice.pdf");
  // Tools, Export customers (CSV), for a spreadsheet: it says what it wrote.
  terminal.Do({{"F10", "T", "Enter"}, "Export customers", ""});
  terminal.Do(
      {{"Down", "Down", "Down", "Down", "Down", "Enter"}, "Spreadsheet (;, decimal comma)", ""});
  terminal.Do(
      {{"Enter"},
       "Customers: " + std::to_string(Customers(shop).size()) + " records written to customers.csv",
       "Spreadsheet (;"});
  terminal.Do({{"Enter"}, "F10 or Alt", "records written"});
  EXPECT_TRUE(shop.Read("customers.csv").starts_with("\xEF\xBB\xBF\"Code\";\"Name\";"));
  CloseProgram(terminal);

  EXPECT_NE(PdfText(shop.work() + "/invoice.pdf").find("Riegos Burjassot S.L."), std::string::npos);
  std::string iban;
  for (const auto& b : BankAccounts(shop)) {
    if (b[0] == "C00013") iban = b[2];
  }
  EXPECT_EQ(iban, "ES9121000418450200051332");
  EXPECT_NE(shop.Read("customers.csv").find("\"C00013\";\"Riegos Burjassot S.L.\""),
            std::string::npos);
}

}  // namespace
}  // namespace orvendal::e2e
