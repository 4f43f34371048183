// Invoices in the bundled billing program: typed in the invoice window (customer, three lines with
// two VAT rates), their VAT registry records kept by rate, the payment schedule of the customer's
// payment method, printed in print mode with the VAT breakdown, the totals, the total in words,
// the due dates and the IBAN to pay to (a text file and a PDF read with pdftotext), the VAT
// register of the quarter, and deleted again with their registry records and payments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

constexpr char kInvoices[] = "/RUN:'LnManMain GADOCS;2,2,-1,-1,14'";
constexpr char kInvoiceWidths[] = "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12";
constexpr char kRegistryWidths[] = "8,1,4,8,6,15,40,5,12,12,12,12";
constexpr char kSchedule[] = "AcceptRun GADOCS;3,3,-1,-1,,,,,EXEC$(\"PAYSETUP\";\"GADOCS.PRC\")";

// The bundled billing program with a customer and the company's bank account; invoices print on
// the device given.
class Office : public AppFolder {
 public:
  explicit Office(const std::string& device) : AppFolder("") {
    std::filesystem::copy(std::filesystem::path(ORVENDAL_SOURCE_DIR) / "billing" / "app", apps(),
                          std::filesystem::copy_options::recursive);
    WriteApp("GADOCS.PPN", ReadApp("GADOCS.PPN") + " 2 DEVICE$='" + device + "'\r\n");
    WriteApp("GAREPORTS.PPN", ReadApp("GAREPORTS.PPN") + " 3 DEVICE$='register.txt /LP:66'\r\n");
    Write("SETUP.PRC",
          "FILESELECT 'gapaymeth;4'\r\nX=FILELOCATE('NEW';8)\r\nCODE{8}='30'\r\n"
          "NAME{8}='30/60/90 days'\r\nFIRSTDELAY{8}=30\r\nINSTALMENTS{8}=3\r\nMONTHS{8}=1\r\n"
          "RC_INSERT 'gapaymeth'\r\n"
          "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
          "NAME{3}='Ferreteria Norte'\r\nTAXID{3}='B12345678'\r\nPAYMETH{3}='30'\r\n"
          "RC_INSERT 'gacustomer'\r\n"
          "FILESELECT 'gacompany;4'\r\nX=FILELOCATE('NEW';1)\r\nCODE{1}='01'\r\n"
          "NAME{1}='Almendra Supplies S.L.'\r\nIBAN{1}='ES7921000813610123456789'\r\n"
          "RC_INSERT 'gacompany'\r\n");
    const ProgramResult r = Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  ProgramResult Invoices(const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(kBilling, {kInvoices}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
  std::vector<std::vector<std::string>> Lines() const {
    return ReadRecordFields(*this, "gainvoice", kInvoiceWidths, "1:13");
  }
  // The registry records: number, series, rate key, ..., rate, base, VAT, surcharge, total.
  std::vector<std::vector<std::string>> Registry() const {
    return ReadRecordFields(*this, "garegis", kRegistryWidths, "1:13");
  }
  // The payment schedule records: number, series, line, customer, due date, amount, ...
  std::vector<std::vector<std::string>> Payments() const {
    return ReadRecordFields(*this, "gapayment", "8,1,4,6,8,12,1,8,34", "1:13");
  }
  ProgramResult Task(const std::string& task, const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(kBilling, {"/RUN:'" + task + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
};

// Invoice 41 A of 15 January 2026, saved (Ctrl+End) in print mode (F5): 10 bolts at 0.25 and a
// hose at 18.90 with the standard 21 %, 5 bags of grass seed at 12.40 with 10 %.
const char kTyped[] =
    "F5\ntext:41\nEnter\ntext:A\nEnter\ntext:01-15-26\nEnter\ntext:C00001\nEnter\n"
    "text:Ferreteria Norte\nEnter\ntext:B12345678\nEnter\n"
    "text:BOLT\nEnter\ntext:Bolts M8\nEnter\ntext:10\nEnter\ntext:0.25\nEnter\nEnter\n"
    "text:SEED\nEnter\ntext:Grass seed\nEnter\ntext:5\nEnter\ntext:12.40\nEnter\ntext:10\nEnter\n"
    "text:HOSE\nEnter\ntext:Garden hose\nEnter\ntext:2\nEnter\ntext:18.90\nEnter\nEnter\n"
    "Ctrl+End\n";

// The line of the text that holds `mark`, blanks squeezed.
std::string Squeezed(const std::string& text, const std::string& mark) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) return "(no line with " + mark + ")";
  const size_t start = text.rfind('\n', at) + 1;
  const size_t end = text.find_first_of("\r\n", at);
  std::string line;
  for (const char c : text.substr(start, end - start)) {
    if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(InvoicesTest, AnInvoiceIsTypedKeptByRatePrintedAndDeleted) {
  Office office("invoice.txt /LP:66");
  ProgramResult r = office.Invoices(kTyped);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The header record and three lines, each line with its rate, base, VAT and total.
  const auto lines = office.Lines();
  ASSERT_EQ(lines.size(), 4u) << r.err;
  EXPECT_EQ(lines[0][2], "0");
  EXPECT_EQ(lines[0][6], "B12345678");
  EXPECT_EQ(lines[2][9], "SEED");
  EXPECT_EQ(lines[2][15], "10");
  EXPECT_EQ(lines[2][16], "62");
  EXPECT_EQ(lines[3][18], "45.74");  // 37.80 + 7.94
  // One registry record per rate, its VAT computed on the rate's base.
  const auto registry = office.Registry();
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry[0],
            (std::vector<std::string>{"41", "A", "2100", "20260115", "C00001", "B12345678",
                                      "Ferreteria Norte", "21", "40.3", "8.46", "", "48.76"}));
  EXPECT_EQ(registry[1][7] + "|" + registry[1][8] + "|" + registry[1][9], "10|62|6.2");

  const std::string printed = office.Read("invoice.txt");
  EXPECT_EQ(Squeezed(printed, "INVOICE"), "INVOICE 41 A");
  EXPECT_EQ(Squeezed(printed, "Tax id"), "Tax id: B12345678");
  EXPECT_EQ(Squeezed(printed, "SEED"), "SEED Grass seed 5.000 12.4000 10.00 62.00");
  // The VAT breakdown, rate by rate, after the lines.
  const std::string breakdown = printed.substr(printed.find("VAT breakdown"));
  EXPECT_EQ(Squeezed(breakdown, " 21.00 "), "21.00 40.30 8.46");
  EXPECT_EQ(Squeezed(breakdown, " 10.00 "), "10.00 62.00 6.20");
  EXPECT_EQ(Squeezed(printed, "Total base"), "Total base 102.30");
  EXPECT_EQ(Squeezed(printed, "VAT  "), "VAT 14.66");
  EXPECT_EQ(Squeezed(printed, "TOTAL EUR"), "TOTAL EUR 116.96");
  EXPECT_EQ(Squeezed(printed, "in words"), "Amount in words: ciento dieciseis con noventa y seis");
  EXPECT_EQ(Squeezed(printed, "IBAN"), "Pay to IBAN: ES7921000813610123456789");

  // The payment schedule from the Documents menu: the customer's payment method (30/60/90 days)
  // divides the total; confirmed as offered.
  r = office.Task(kSchedule,
                  "text:41\nEnter\ntext:A\nEnter\nEnter\nEnter\nEnter\nEnter\nclick:3100\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto payments = office.Payments();
  std::sort(payments.begin(), payments.end());
  ASSERT_EQ(payments.size(), 3u) << r.err;
  const char* due[][2] = {{"20260215", "38.98"}, {"20260315", "38.98"}, {"20260415", "39.00"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(payments[i][2], std::to_string(i + 1));
    EXPECT_EQ(payments[i][4], due[i][0]);
    EXPECT_EQ(payments[i][5], due[i][1]);
  }
  // Printed again (a change saved in print mode): with the due dates of the schedule.
  r = office.Invoices(
      "F5\ntext:41\nEnter\ntext:A\nEnter\nEnter\nEnter\n"
      "text:Ferreteria Norte S.L.\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string again = office.Read("invoice.txt");
  EXPECT_EQ(Squeezed(again, "Due dates"),
            "Due dates: 02-15-26 38.98 03-15-26 38.98 04-15-26 39.00");
  EXPECT_EQ(Squeezed(again, "TOTAL EUR"), "TOTAL EUR 116.96");

  // The VAT register of the first quarter: a line per invoice and rate, and the totals.
  r = office.Task("Report GAREPORTS.PPN,3", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string report = office.Read("register.txt");
  EXPECT_EQ(Squeezed(report, " 10.00 "), "01-15-26 41 A B12345678 10.00 62.00 6.20 68.20");
  EXPECT_EQ(Squeezed(report, " 21.00 "), "01-15-26 41 A B12345678 21.00 40.30 8.46 48.76");
  EXPECT_EQ(Squeezed(report, "Totals"), "Totals 102.30 14.66 116.96");
  // The second quarter has none of it: nothing to print.
  std::filesystem::remove(std::filesystem::path(office.work()) / "register.txt");
  r = office.Task("Report GAREPORTS.PPN,3", "text:04-01-26\nEnter\ntext:06-30-26\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Out of Data"), std::string::npos) << r.err;
  EXPECT_FALSE(office.Has("register.txt"));

  // Deleted (F10, confirmed): its records, its registry records and its payments are gone.
  r = office.Invoices("text:41\nEnter\ntext:A\nEnter\nF10\ntext:Y\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(office.Lines().empty());
  EXPECT_TRUE(office.Registry().empty());
  EXPECT_TRUE(office.Payments().empty());
}

// Two users type a new invoice with the same number at once: the one who saves second is refused
// and the first one's invoice stays whole (its records are not deleted and replaced).
TEST(InvoicesTest, TwoUsersCannotBothSaveTheSameNumber) {
  Office office("invoice.txt /LP:66");
  office.Write("first.txt",
               "text:41\nEnter\ntext:A\nEnter\ntext:01-15-26\nEnter\ntext:C00001\nEnter\n"
               "text:First user\nEnter\nEnter\ntext:BOLT\nEnter\ntext:Bolts M8\nEnter\n"
               "text:10\nEnter\ntext:0.25\nEnter\nEnter\nwait:6000\nCtrl+End\n");
  RunningProgram first(kBilling, office.Prepared({kInvoices}, {{"ORVENDAL_KEYS", "first.txt"},
                                                               {"ORVENDAL_SCREENS", "first.scr"}}));
  for (int i = 0; i < 1000; ++i) {
    if (office.Has("first.scr") && office.Read("first.scr").find("Bolts M8") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Meanwhile the second user saves invoice 41 A.
  const ProgramResult second = office.Invoices(
      "text:41\nEnter\ntext:A\nEnter\ntext:01-16-26\nEnter\ntext:C00001\nEnter\n"
      "text:Second user\nEnter\nEnter\ntext:HOSE\nEnter\ntext:Garden hose\nEnter\n"
      "text:2\nEnter\ntext:18.90\nEnter\nEnter\nCtrl+End\n");
  EXPECT_EQ(second.exit_code, 0) << second.err;
  const ProgramResult r = first.Wait();
  EXPECT_NE(r.err.find("Repeated Key: 41"), std::string::npos) << r.err;
  const auto lines = office.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][5], "Second user");
  EXPECT_EQ(lines[1][9], "HOSE");
  // The registry holds the second user's invoice only.
  const auto registry = office.Registry();
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0][8], "37.8");
}

// F6 asks for a range of customers (hook 8, the document search) and shows the first invoice of
// the range; a range without invoices says so and leaves the window as it was.
TEST(InvoicesTest, TheDocumentSearchFindsAnInvoiceByCustomer) {
  Office office("invoice.txt /LP:66");
  ASSERT_EQ(office.Invoices(kTyped).exit_code, 0);
  office.Write("keys.txt", "F6\ntext:C00001\nEnter\ntext:C00009\nEnter\n");
  ProgramResult r = office.Run(kBilling, {kInvoices},
                               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "found.scr"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = office.Read("found.scr");
  const std::string last = screens.substr(screens.rfind("--- screen"));
  EXPECT_NE(last.find("Number: ______41"), std::string::npos) << last;
  EXPECT_NE(last.find("Garden hose"), std::string::npos) << last;

  office.Write("keys.txt", "F6\ntext:D00001\nEnter\ntext:D99999\nEnter\nEsc\n");
  r = office.Run(kBilling, {kInvoices}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Out of Data"), std::string::npos) << r.err;
}

TEST(InvoicesTest, ThePrintedInvoiceAsAPdf) {
  Office office("invoice.pdf /LP:66");
  const ProgramResult r = office.Invoices(kTyped);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string pdf = office.work() + "/invoice.pdf";
  ProgramRun check;
  check.args = {"--check", pdf};
  EXPECT_NE(RunProgram("/usr/bin/qpdf", check).out.find("No syntax or stream encoding errors"),
            std::string::npos);
  ProgramRun text;
  text.args = {"-layout", pdf, "-"};
  const std::string page = RunProgram("/usr/bin/pdftotext", text).out;
  EXPECT_EQ(Squeezed(page, "Customer"), "Customer: C00001 Ferreteria Norte") << page;
  EXPECT_EQ(Squeezed(page, "TOTAL EUR"), "TOTAL EUR 116.96") << page;
  EXPECT_EQ(Squeezed(page, "in words"), "Amount in words: ciento dieciseis con noventa y seis");
  ProgramRun images;
  images.args = {"-list", pdf};
  const std::string listed = RunProgram("/usr/bin/pdfimages", images).out;
  EXPECT_NE(listed.find("460    56"), std::string::npos) << listed;  // the header image
}

}  // namespace
}  // namespace orvendal::e2e
