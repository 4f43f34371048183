// Invoices in the bundled billing program: typed in the invoice window (customer, three lines with
// two VAT rates), their VAT registry records kept by rate, the payment schedule of the customer's
// payment method, printed in print mode with the VAT breakdown, the totals, the total in words,
// the due dates and the IBAN to pay to (a text file and a PDF read with pdftotext), the VAT
// register of the quarter, and deleted again with their registry records and payments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "support/oracle.h"

namespace orvendal::e2e {
namespace {

constexpr char kInvoices[] = "/RUN:'LnManMain GADOCS;2,2,-1,-1,14'";
constexpr char kInvoiceWidths[] = "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12";
constexpr char kRegistryWidths[] = "8,1,4,8,6,15,40,5,12,12,12,12";
constexpr char kSchedule[] = "AcceptRun GADOCS;3,3,-1,-1,,,,,EXEC$(\"PAYSETUP\";\"GADOCS.PRC\")";

// The bundled billing program with a customer, the company's bank account and the items the
// tests' lines name; invoices print on the device given.
class Office : public AppFolder {
 public:
  explicit Office(const std::string& device) : AppFolder("") {
    CopyBundledApp("billing", apps());
    WriteApp("GADOCS.PPN", ReadApp("GADOCS.PPN") + " 2 DEVICE$='" + device + "'\r\n");
    WriteApp("GAREPORTS.PPN", ReadApp("GAREPORTS.PPN") + " 3 DEVICE$='register.txt /LP:66'\r\n" +
                                  " 4 DEVICE$='list.txt /LP:66'\r\n");
    Write("SETUP.PRC",
          "FILESELECT 'gapaymeth;4'\r\nX=FILELOCATE('NEW';8)\r\nCODE{8}='30'\r\n"
          "NAME{8}='30/60/90 days'\r\nFIRSTDELAY{8}=30\r\nINSTALMENTS{8}=3\r\nMONTHS{8}=1\r\n"
          "RC_INSERT 'gapaymeth'\r\n"
          "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
          "NAME{3}='Ferreteria Norte'\r\nTAXID{3}='B12345678'\r\nPAYMETH{3}='30'\r\n"
          "RC_INSERT 'gacustomer'\r\n"
          "FILESELECT 'gabank;4'\r\nX=FILELOCATE('NEW';13)\r\nCUSTOMER{13}='C00001'\r\n"
          "N_LINE{13}=1\r\nIBAN{13}='ES9121000418450200051332'\r\nRC_INSERT 'gabank'\r\n"
          "FILESELECT 'gacompany;4'\r\nX=FILELOCATE('NEW';1)\r\nCODE{1}='01'\r\n"
          "NAME{1}='Almendra Supplies S.L.'\r\nIBAN{1}='ES7921000813610123456789'\r\n"
          "RC_INSERT 'gacompany'\r\n" +
              BillingItemsProcedure({{"BOLT"},
                                     {"SEED"},
                                     {"HOSE"},
                                     {"SAW"},
                                     {"RAKE"},
                                     {"PIPE"},
                                     {"A1"},
                                     {"A2"},
                                     {"A3"}}));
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
  // Waits (at most 10 s) until the screens logged in `file` show `shown`.
  void WaitForScreen(const std::string& file, const std::string& shown) const {
    for (int i = 0; i < 1000; ++i) {
      if (Has(file) && Read(file).find(shown) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    "text:BOLT\nEnter\ntext:Bolts M8\nEnter\ntext:10\nEnter\ntext:0.25\nEnter\nEnter\nEnter\n"
    "text:SEED\nEnter\ntext:Grass "
    "seed\nEnter\ntext:5\nEnter\ntext:12.40\nEnter\nEnter\ntext:10\nEnter\n"
    "text:HOSE\nEnter\ntext:Garden hose\nEnter\ntext:2\nEnter\ntext:18.90\nEnter\nEnter\nEnter\n"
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
  // The header record holds the invoice's totals (base, VAT by rate, total), the customer's
  // payment method, and none of a line's values.
  EXPECT_EQ(lines[0][7] + "|" + lines[0][9] + "|" + lines[0][15], "30||");
  EXPECT_EQ(lines[0][16] + "|" + lines[0][17] + "|" + lines[0][18], "102.3|14.66|116.96");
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

  // A customer without a country is a Spanish one: the invoice speaks Spanish.
  const std::string printed = office.Read("invoice.txt");
  // The text file is UTF-8.
  EXPECT_EQ(Squeezed(printed, "Factura n"), "Factura n\xC2\xBA: 41 A Ferreteria Norte");
  EXPECT_EQ(Squeezed(printed, "B12345678"), "Fecha: 01-15-26 NIF: B12345678");
  EXPECT_EQ(Squeezed(printed, "SEED"), "SEED Grass seed 5.000 12.4000 10.00 62.00");
  // The VAT breakdown, rate by rate (base, rate, VAT), after the lines.
  const std::string breakdown = printed.substr(printed.find("Cuota IVA"));
  EXPECT_EQ(Squeezed(breakdown, " 21.00 "), "40.30 21.00 8.46");
  EXPECT_EQ(Squeezed(breakdown, " 10.00 "), "62.00 10.00 6.20");
  EXPECT_EQ(Squeezed(printed, "Base imponible"), "Base imponible 102.30");
  EXPECT_EQ(Squeezed(printed.substr(printed.find("Base imponible")), "IVA "), "IVA 14.66");
  EXPECT_EQ(Squeezed(printed, "TOTAL EUR"), "TOTAL EUR 116.96");
  EXPECT_EQ(Squeezed(printed, "en letra"),
            "Importe en letra: ciento diecis\xC3\xA9is euros con noventa y seis c\xC3\xA9ntimos");
  EXPECT_EQ(Squeezed(printed, "IBAN"), "Pago a IBAN: ES7921000813610123456789");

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
    // Each instalment names the customer and the IBAN of the customer's bank account.
    EXPECT_EQ(payments[i][3], "C00001");
    EXPECT_EQ(payments[i][8], "ES9121000418450200051332");
  }
  // Printed again (a change saved in print mode): with the due dates of the schedule.
  r = office.Invoices(
      "F5\ntext:41\nEnter\ntext:A\nEnter\nEnter\nEnter\n"
      "text:Ferreteria Norte S.L.\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string again = office.Read("invoice.txt");
  EXPECT_EQ(Squeezed(again, "Vencimientos"),
            "Vencimientos: 02-15-26 38.98 03-15-26 38.98 04-15-26 39.00");
  EXPECT_EQ(Squeezed(again, "TOTAL EUR"), "TOTAL EUR 116.96");
  // The header saved again still holds the totals, and the invoice list shows them.
  for (const auto& record : office.Lines()) {
    if (record[2] == "0") {
      EXPECT_EQ(record[5] + "|" + record[18], "Ferreteria Norte S.L.|116.96");
    }
  }
  r = office.Task("Report GAREPORTS.PPN,4", "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The customer by its whole name and tax id, in small print.
  const std::string list = office.Read("list.txt");
  EXPECT_EQ(Squeezed(list, "Ferreteria"),
            "41 A 01-15-26 Ferreteria Norte S.L. B12345678 102.30 14.66 116.96");

  // The VAT register of the first quarter: a line per invoice and rate with the customer's name,
  // and the totals.
  r = office.Task("Report GAREPORTS.PPN,3", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string report = office.Read("register.txt");
  EXPECT_EQ(Squeezed(report, " 10.00 "),
            "01-15-26 41 A B12345678 Ferreteria Norte S.L. 10.00 62.00 6.20 68.20");
  EXPECT_EQ(Squeezed(report, " 21.00 "),
            "01-15-26 41 A B12345678 Ferreteria Norte S.L. 21.00 40.30 8.46 48.76");
  EXPECT_EQ(Squeezed(report, "Totals"), "Totals 102.30 14.66 116.96");
  // The second quarter has none of it: the register prints its heading and no line.
  std::filesystem::remove(std::filesystem::path(office.work()) / "register.txt");
  r = office.Task("Report GAREPORTS.PPN,3", "text:04-01-26\nEnter\ntext:06-30-26\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Out of Data"), std::string::npos) << r.err;
  const std::string empty = office.Read("register.txt");
  EXPECT_NE(empty.find("VAT register of invoices issued"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("B12345678"), std::string::npos) << empty;

  // Deleted (F11, confirmed): its records, its registry records and its payments are gone.
  r = office.Invoices("text:41\nEnter\ntext:A\nEnter\nF11\ntext:Y\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(office.Lines().empty());
  EXPECT_TRUE(office.Registry().empty());
  EXPECT_TRUE(office.Payments().empty());
}

// Lines typed with a discount (the column between the price and the VAT %): each line's base is
// quantity x price less the discount, to the cent with halves up as the invoicing run's notes
// have it, and the lines, the header's totals, the registry and the printed invoice follow it.
TEST(InvoicesTest, ALineTypedWithADiscountHasTheDiscountedBase) {
  struct Typed {
    const char* item;
    long qty;
    long price_cents;
    const char* discount;
    long discount_bp;  // hundredths of a percent
    long rate;
  };
  const Typed typed[] = {{"SAW", 3, 1999, "12.5", 1250, 21},  // 52.47375
                         {"SEED", 1, 1010, "5", 500, 10},     // 9.595, half up
                         {"HOSE", 2, 1890, "", 0, 21}};
  std::string keys =
      "F5\ntext:42\nEnter\ntext:A\nEnter\ntext:01-15-26\nEnter\ntext:C00001\nEnter\n"
      "text:Ferreteria Norte\nEnter\ntext:B12345678\nEnter\n";
  std::map<std::string, long> base_of;  // item -> base in cents
  std::map<long, long> by_rate;         // rate -> base in cents
  for (const Typed& t : typed) {
    keys += std::string("text:") + t.item + "\nEnter\ntext:" + t.item +
            "\nEnter\ntext:" + std::to_string(t.qty) +
            "\nEnter\ntext:" + std::to_string(t.price_cents / 100) + "." +
            std::to_string(100 + t.price_cents % 100).substr(1) + "\nEnter\n" +
            (*t.discount != '\0' ? std::string("text:") + t.discount + "\n" : "") +
            "Enter\ntext:" + std::to_string(t.rate) + "\nEnter\n";
    base_of[t.item] = (t.qty * t.price_cents * (10000 - t.discount_bp) + 5000) / 10000;
    by_rate[t.rate] += base_of[t.item];
  }
  Office office("invoice.txt /LP:66");
  const ProgramResult r = office.Invoices(keys + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  long base = 0, vat = 0;
  for (const auto& [rate, amount] : by_rate) {
    base += amount;
    vat += (amount * rate + 50) / 100;
  }
  const auto lines = office.Lines();
  ASSERT_EQ(lines.size(), 4u) << r.err;
  for (const auto& line : lines) {
    if (line[2] == "0") {
      EXPECT_EQ(CentsOf(line[16]), base);
      EXPECT_EQ(CentsOf(line[17]), vat);
      EXPECT_EQ(CentsOf(line[18]), base + vat);
      continue;
    }
    const Typed& t = *std::find_if(std::begin(typed), std::end(typed),
                                   [&](const Typed& c) { return line[9] == c.item; });
    EXPECT_EQ(line[13], t.discount) << t.item;
    EXPECT_EQ(CentsOf(line[16]), base_of[t.item]) << t.item;
    EXPECT_EQ(CentsOf(line[17]), (base_of[t.item] * t.rate + 50) / 100) << t.item;
  }
  std::map<long, long> registry;
  for (const auto& g : office.Registry()) registry[CentsOf(g[7]) / 100] += CentsOf(g[8]);
  EXPECT_EQ(registry, by_rate);
  // The printed invoice shows the discount and the discounted base.
  const std::string printed = office.Read("invoice.txt");
  EXPECT_EQ(Squeezed(printed, "SAW"), "SAW SAW 3.000 19.9900 12.50 21.00 52.47");
  EXPECT_EQ(Squeezed(printed, "Base imponible"), "Base imponible " + std::to_string(base / 100) +
                                                     "." +
                                                     std::to_string(100 + base % 100).substr(1));
}

// Two users type a new invoice with the same number at once: the one who saves second is refused
// and the first one's invoice stays whole (its records are not deleted and replaced).
TEST(InvoicesTest, TwoUsersCannotBothSaveTheSameNumber) {
  Office office("invoice.txt /LP:66");
  office.Write("first.txt",
               "text:41\nEnter\ntext:A\nEnter\ntext:01-15-26\nEnter\ntext:C00001\nEnter\n"
               "text:First user\nEnter\nEnter\ntext:BOLT\nEnter\ntext:Bolts M8\nEnter\n"
               "text:10\nEnter\ntext:0.25\nEnter\nEnter\nEnter\nwait:6000\nCtrl+End\n");
  RunningProgram first(kBilling, office.Prepared({kInvoices}, {{"ORVENDAL_KEYS", "first.txt"},
                                                               {"ORVENDAL_SCREENS", "first.scr"}}));
  office.WaitForScreen("first.scr", "Bolts M8");
  // Meanwhile the second user saves invoice 41 A.
  const ProgramResult second = office.Invoices(
      "text:41\nEnter\ntext:A\nEnter\ntext:01-16-26\nEnter\ntext:C00001\nEnter\n"
      "text:Second user\nEnter\nEnter\ntext:HOSE\nEnter\ntext:Garden hose\nEnter\n"
      "text:2\nEnter\ntext:18.90\nEnter\nEnter\nEnter\nCtrl+End\n");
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

// An invoice typed as the user finds it: the number offered (the one after the last taken from the
// counters, 1 at first) and kept.
std::string Accepted(const std::string& customer, const std::string& item,
                     const std::string& wait) {
  return "Enter\ntext:A\nEnter\ntext:01-20-26\nEnter\ntext:" + customer +
         "\nEnter\ntext:Buyer\nEnter\nEnter\ntext:" + item +
         "\nEnter\ntext:Item\nEnter\ntext:1\nEnter\ntext:10\nEnter\nEnter\nEnter\n" + wait +
         "Ctrl+End\n";
}

// The counters file's value of the invoices' counter (its name the invoice file's and NUMBER).
std::string InvoiceCounter(const AppFolder& app) {
  const std::string counters = app.Read("GACOUNT.DAT");
  const std::string names = counters.substr(0, counters.find(' '));
  size_t position = 0;
  std::istringstream list(names);
  for (std::string name; std::getline(list, name, ',');) {
    ++position;
    if (name == "gainvoice_NUMBER") {
      const std::string value = counters.substr(4096 + 8 * (position - 1), 8);
      return value.substr(value.find_first_not_of(' '));
    }
  }
  return "(no counter in " + names + ")";
}

// A new invoice starts with the number after the last one taken from the counters, past the
// invoices already on file (here 1 A, as the invoicing run writes them); saved with it, the number
// is taken. A number typed beyond it is taken too (the next one offered follows it); one typed
// below it (filling a gap) is kept as typed and takes nothing.
TEST(InvoicesTest, ANewInvoiceTakesItsNumberFromTheCounters) {
  Office office("invoice.txt /LP:66");
  office.Write("RUN.PRC",
               "FILESELECT 'gainvoice;4'\r\nX=FILELOCATE('NEW';14)\r\nNUMBER{14}=1\r\n"
               "SERIES{14}='A'\r\nCUSTOMER{14}='C00009'\r\nRC_INSERT 'gainvoice'\r\n");
  ASSERT_EQ(office.Run(kBilling, {"/RUN:'PrcExec RUN.PRC'"}).exit_code, 0);
  ProgramResult r =
      office.Invoices(Accepted("C00001", "BOLT", "") + Accepted("C00001", "HOSE", "") + "text:7\n" +
                      Accepted("C00001", "SEED", "") + "text:5\n" + Accepted("C00001", "RAKE", "") +
                      Accepted("C00001", "PIPE", ""));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> items;  // number -> the item of its line
  for (const auto& line : office.Lines()) {
    if (line[2] == "1") items[line[0] + line[1]] = line[9];
  }
  EXPECT_EQ(items,
            (std::map<std::string, std::string>{
                {"2A", "BOLT"}, {"3A", "HOSE"}, {"7A", "SEED"}, {"5A", "RAKE"}, {"8A", "PIPE"}}));
  EXPECT_EQ(InvoiceCounter(office), "8");
  // The invoice window opened again offers 9; F6 still finds invoice 2 by its customer.
  office.Write("keys.txt", "F6\ntext:C00001\nEnter\ntext:C00001\nEnter\n");
  r = office.Run(kBilling, {kInvoices},
                 {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "found.scr"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = office.Read("found.scr");
  EXPECT_NE(screens.find("Number: _______9"), std::string::npos) << screens.substr(0, 2000);
  const std::string last = screens.substr(screens.rfind("--- screen"));
  EXPECT_NE(last.find("Number: _______2"), std::string::npos) << last;
  EXPECT_NE(last.find("BOLT"), std::string::npos) << last;
}

// Two users start a new invoice at once and both are offered the same number; each keeps the
// number offered and saves. The first to save takes it, the second takes the next one as it saves:
// no number is used twice and neither save is refused.
TEST(InvoicesTest, TwoUsersNumberingFromTheCountersAtOnceNeverShareANumber) {
  Office office("invoice.txt /LP:66");
  office.Write("first.txt", Accepted("C00001", "BOLT", "wait:6000\n"));
  RunningProgram first(kBilling, office.Prepared({kInvoices}, {{"ORVENDAL_KEYS", "first.txt"},
                                                               {"ORVENDAL_SCREENS", "first.scr"}}));
  office.WaitForScreen("first.scr", "BOLT");
  // Meanwhile the second user, offered the same number 1, saves first.
  const ProgramResult second = office.Invoices(Accepted("C00001", "HOSE", ""));
  EXPECT_EQ(second.exit_code, 0) << second.err;
  const ProgramResult r = first.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Repeated Key"), std::string::npos) << r.err;
  EXPECT_NE(office.Read("first.scr").find("Number: _______1"), std::string::npos);
  std::map<std::string, std::string> items;
  for (const auto& line : office.Lines()) {
    if (line[2] == "1") items[line[0] + line[1]] = line[9];
  }
  EXPECT_EQ(items, (std::map<std::string, std::string>{{"1A", "HOSE"}, {"2A", "BOLT"}}));
  EXPECT_EQ(InvoiceCounter(office), "2");
}

// The equivalence surcharge of the VAT registry: for a customer subject to it, each rate's base
// times the surcharge of the VAT type of that rate; for others none. Values computed by hand.
TEST(InvoicesTest, TheRegistryCarriesTheEquivalenceSurcharge) {
  Office office("invoice.txt /LP:66");
  office.Write("VAT.PRC",
               "FILESELECT 'gavat;4,gacustomer;4'\r\n"
               "X=FILELOCATE('NEW';5)\r\nCODE{5}='G'\r\nRATE{5}=21\r\nSURCHARGE{5}=5.2\r\n"
               "RC_INSERT 'gavat'\r\n"
               "X=FILELOCATE('NEW';5)\r\nCODE{5}='R'\r\nRATE{5}=10\r\nSURCHARGE{5}=1.4\r\n"
               "RC_INSERT 'gavat'\r\n"
               "X=FILELOCATE('NEW';5)\r\nCODE{5}='S'\r\nRATE{5}=4\r\nSURCHARGE{5}=0.5\r\n"
               "RC_INSERT 'gavat'\r\n"
               "X=FILELOCATE('NEW';3)\r\nCODE{3}='C00002'\r\nNAME{3}='Bazar Sol'\r\n"
               "SURCHARGE{3}=1\r\nPAYMETH{3}='30'\r\nRC_INSERT 'gacustomer'\r\n");
  ASSERT_EQ(office.Run(kBilling, {"/RUN:'PrcExec VAT.PRC'"}).exit_code, 0);
  const auto typed = [](int number, const std::string& customer) {
    return "text:" + std::to_string(number) + "\nEnter\ntext:A\nEnter\ntext:02-10-26\nEnter\n" +
           "text:" + customer + "\nEnter\ntext:Shop\nEnter\nEnter\n" +
           "text:A1\nEnter\ntext:Saw\nEnter\ntext:4\nEnter\ntext:25\nEnter\nEnter\ntext:"
           "21\nEnter\n" +
           "text:A2\nEnter\ntext:Hose\nEnter\ntext:2\nEnter\ntext:18.90\nEnter\nEnter\ntext:"
           "10\nEnter\n" +
           "text:A3\nEnter\ntext:Seed\nEnter\ntext:5\nEnter\ntext:12.40\nEnter\nEnter\ntext:"
           "4\nEnter\n" +
           "Ctrl+End\n";
  };
  const ProgramResult r =
      office.Invoices("F5\n" + typed(51, "C00002") + "F5\n" + typed(52, "C00001"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // number, rate: base, VAT, surcharge, total.
  const std::map<std::string, std::string> expected = {
      {"51 21", "100|21|5.2|126.2"},     // 100.00 x 5.2 % = 5.20
      {"51 10", "37.8|3.78|.53|42.11"},  // 37.80 x 1.4 % = 0.5292
      {"51 4", "62|2.48|.31|64.79"},     // 62.00 x 0.5 % = 0.31
      {"52 21", "100|21||121"},         {"52 10", "37.8|3.78||41.58"}, {"52 4", "62|2.48||64.48"},
  };
  std::map<std::string, std::string> registry;
  for (const auto& g : office.Registry()) {
    registry[g[0] + " " + g[7]] = g[8] + "|" + g[9] + "|" + g[10] + "|" + g[11];
  }
  EXPECT_EQ(registry, expected);
  // The invoice's total includes the surcharge: on its header record and as printed.
  std::map<std::string, std::string> totals;
  for (const auto& record : office.Lines()) {
    if (record[2] == "0") totals[record[0]] = record[16] + "|" + record[17] + "|" + record[18];
  }
  EXPECT_EQ(totals, (std::map<std::string, std::string>{{"51", "199.8|27.26|233.1"},
                                                        {"52", "199.8|27.26|227.06"}}));
  const std::string printed = office.Read("invoice.txt");
  EXPECT_EQ(Squeezed(printed, "Recargo de equivalencia"), "Recargo de equivalencia 6.04");
  EXPECT_EQ(Squeezed(printed, "TOTAL EUR"), "TOTAL EUR 233.10");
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
  // The company's record and logo, as a company's data folder has them.
  CopyDemoCompany("billing", office.work());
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
  EXPECT_EQ(Squeezed(page, "Cliente"), "Cliente: C00001") << page;
  EXPECT_EQ(Squeezed(page, "TOTAL EUR"), "TOTAL EUR 116.96") << page;
  EXPECT_EQ(Squeezed(page, "en letra"),
            "Importe en letra: ciento diecis\xC3\xA9is euros con noventa y seis c\xC3\xA9ntimos");
  ProgramRun images;
  images.args = {"-list", pdf};
  const std::string listed = RunProgram("/usr/bin/pdfimages", images).out;
  EXPECT_NE(listed.find("460    56"), std::string::npos) << listed;  // the company's logo
  // The letterhead under it: the company's name, tax id and address from its record, and the
  // bank account the record names rather than the one of the older company file.
  EXPECT_EQ(Squeezed(page, "Supplies"), "Almendra Supplies S.L. FACTURA") << page;
  EXPECT_EQ(Squeezed(page, "B46123451"), "NIF: B46123451");
  EXPECT_EQ(Squeezed(page, "Almendro"), "Calle del Almendro 14");
  EXPECT_EQ(Squeezed(page, "46001"), "46001 Valencia");
  EXPECT_EQ(Squeezed(page, "IBAN"), "Pago a IBAN: ES6621000418401234567891");
  EXPECT_EQ(Squeezed(page, "Registro Mercantil"),
            "Registro Mercantil de Valencia, tomo 10234, folio 56, hoja V-178901");
}

// Whether the words of `text` stand in `page` in their order (a description wrapped over lines
// of its column).
bool WordsInOrder(const std::string& page, const std::string& text) {
  std::istringstream words(text);
  size_t at = 0;
  for (std::string word; words >> word;) {
    at = page.find(word, at);
    if (at == std::string::npos) return false;
    at += word.size();
  }
  return true;
}

// The amount in words as an invoice printed it: the text after `label` and the line below it.
std::string WordsAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "(no " + label + ")";
  const size_t end = text.find('\n', at);
  const size_t next = text.find('\n', end + 1);
  std::string words;
  for (const char c : text.substr(at + label.size(), next - at - label.size())) {
    const char d = c == '\r' || c == '\n' ? ' ' : c;
    if (d != ' ' || (!words.empty() && words.back() != ' ')) words += d;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// The words of an amount checked by num2words (tests/tools/currency_words_oracle.py): the
// amount in cents, the language (es or en), the words as printed (UTF-8).
void ExpectCurrencyWords(const AppFolder& app, long cents, const std::string& language,
                         const std::string& words) {
  const std::string amount = std::to_string(cents / 100) + "." + std::to_string(cents / 10 % 10) +
                             std::to_string(cents % 10);
  app.Write("words.txt", amount + "|" + language + "|EUR|" + words + "\n");
  const engine::testing::OracleResult r =
      engine::testing::RunOracle("currency_words_oracle.py", app.work() + "/words.txt");
  EXPECT_EQ(r.exit_code, 0) << r.report;
}

// A company that is not the demo's, a French customer with accents in name and address, and an
// invoice of 40 lines (every fourth with a description longer than its column): the invoice
// speaks English, runs over two pages with the sum carried forward at the foot of the first and
// brought forward at the top of the second, prints every description whole, the customer's
// address for a window envelope, the company's registry entry on each page, and nothing of the
// demo company.
TEST(InvoicesTest, ALongInvoiceForAForeignCustomer) {
  Office office("invoice.pdf /LP:66");
  office.Write("QNCLCUSR.DAT",
               "COMPANY$='Talleres Ruiz S.A.'\r\nTAXID$='A41000001'\r\n"
               "ADDRESS$='Calle Feria 3'\r\nPOSTCODE$='41003'\r\nCITY$='Sevilla'\r\n"
               "COUNTRY$='ES'\r\nPHONE$='+34 954 000 001'\r\nEMAIL$='taller@ruiz.example'\r\n"
               "REGISTRY$='Registro Mercantil de Sevilla, hoja SE-4242'\r\n"
               "IBAN$='ES9121000418450200051332'\r\nCURRENCY$='EUR'\r\nFORMATS$='US'\r\n");
  office.Write("CUST.PRC",
               "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00077'\r\n"
               "NAME{3}='Librer\xED"
               "a Pe\xF1"
               "alver SARL'\r\nTAXID{3}='FR40303265045'\r\n"
               "ADDRESS{3}='Rue des \xC9"
               "coles 12'\r\nCITY{3}='Paris'\r\nZIP{3}='75005'\r\n"
               "COUNTRY{3}='FR'\r\nPAYMETH{3}='30'\r\nRC_INSERT 'gacustomer'\r\n");
  ASSERT_EQ(office.Run(kBilling, {"/RUN:'PrcExec CUST.PRC'"}).exit_code, 0);
  std::string keys =
      "F5\ntext:77\nEnter\ntext:A\nEnter\ntext:03-20-26\nEnter\ntext:C00077\nEnter\n"
      "Enter\nEnter\n";
  std::vector<std::string> descriptions;
  long total_cents = 0;
  for (int i = 1; i <= 40; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    descriptions.push_back(i % 4 == 0 ? "Stainless steel bracket, wall plugs W" + n
                                      : "Hinge H" + n);
    keys += "text:BOLT\nEnter\ntext:" + descriptions.back() + "\nEnter\ntext:" + std::to_string(i) +
            "\nEnter\ntext:2.50\nEnter\nEnter\nEnter\n";
    total_cents += i * 250;
  }
  keys += "Ctrl+End\n";
  const ProgramResult r = office.Invoices(keys);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string pdf = office.work() + "/invoice.pdf";
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  std::vector<std::string> pages;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\f', at), text.size());
    pages.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) {
    pages.pop_back();
  }
  ASSERT_EQ(pages.size(), 2u) << text;
  EXPECT_EQ(text.find("Almendra"), std::string::npos) << text;
  for (const std::string& page : pages) {
    EXPECT_EQ(Squeezed(page, "Talleres"), "Talleres Ruiz S.A. INVOICE");
    EXPECT_EQ(Squeezed(page, "Registro"), "Registro Mercantil de Sevilla, hoja SE-4242");
    // The window envelope's address, in English as the customer is French.
    EXPECT_EQ(Squeezed(page, "Invoice no."),
              "Invoice no.: 77 A Librer\xC3\xAD"
              "a Pe\xC3\xB1"
              "alver SARL");
    EXPECT_EQ(Squeezed(page, "Rue des"),
              "Rue des \xC3\x89"
              "coles 12");
    EXPECT_EQ(Squeezed(page, "75005"), "Customer: C00077 75005 Paris");
    EXPECT_NE(page.find(" FR\n"), std::string::npos) << page;
  }
  // The page number and the count of pages on each page.
  EXPECT_EQ(Squeezed(pages[0], "Page:"), "Page: 1 of 2");
  EXPECT_EQ(Squeezed(pages[1], "Page:"), "Page: 2 of 2");
  // What the first page carries is the sum of its own lines, and the second page brings it.
  long first_cents = 0;
  for (int i = 1; i <= 40; ++i) {
    const std::string& d = descriptions[static_cast<size_t>(i) - 1];
    const std::string mark = d.substr(d.rfind(' ') + 1);
    EXPECT_TRUE(WordsInOrder(text, d)) << d;
    if (pages[0].find(mark) != std::string::npos) first_cents += i * 250;
  }
  ASSERT_GT(first_cents, 0);
  ASSERT_LT(first_cents, total_cents);
  char carried[32];
  std::snprintf(carried, sizeof carried, "%ld.%02ld", first_cents / 100, first_cents % 100);
  EXPECT_EQ(Squeezed(pages[0], "Carried forward"), std::string("Carried forward ") + carried);
  EXPECT_EQ(Squeezed(pages[1], "Brought forward"), std::string("Brought forward ") + carried);
  EXPECT_EQ(pages[1].find("Carried forward"), std::string::npos);
  EXPECT_EQ(pages[0].find("Taxable base"), std::string::npos);
  const long vat = (total_cents * 21 + 50) / 100;
  ExpectCurrencyWords(office, total_cents + vat, "en", WordsAfter(pages[1], "Amount in words:"));
}

// The demo's quarter invoiced by the invoicing run: the first customer's invoice, with lines at
// three VAT rates, as a PDF and as a text file: the customer's address, each description whole,
// the breakdown by the three rates, the totals right after the lines, the total in Spanish words
// with the currency's, the registry entry of the demo company.
TEST(InvoicesTest, TheDemosInvoiceWithThreeRates) {
  Demo shop("billing", kBilling, "/RUN:'PrcExec GASETUP.PRC'");
  shop.Write("input.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,03-31-26,01-01-26,03-31-26,0,\r\n");
  ASSERT_EQ(shop.Run(kBilling, {"/INPUT:input.txt"}).exit_code, 0);
  shop.Write("PRINT.PRC",
             "PRINV#=1\r\nPRSER$='A'\r\nFILESELECT 'gainvoice;1'\r\nREPORT 'GAREPORTS.PPN,5'\r\n");
  const std::string reports = shop.ReadApp("GAREPORTS.PPN");
  for (const char* device : {"invoice.pdf", "invoice.txt"}) {
    shop.WriteApp("GAREPORTS.PPN", reports);
    shop.Devices("GAREPORTS.PPN", {{5, device}});
    const ProgramResult r = shop.Run(kBilling, {"/RUN:'PrcExec PRINT.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  const std::string pdf = shop.work() + "/invoice.pdf";
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string page = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  const std::string printed = shop.Read("invoice.txt");
  // pdftotext's layout mode sets the words on a grid of characters, where the blank of "1 A"
  // (proportional type) can fall between two cells; its raw mode keeps the words as drawn.
  const std::string raw = Tool("/usr/bin/pdftotext", {"-raw", pdf, "-"});
  EXPECT_EQ(Squeezed(raw, "Factura n"), "Factura n\xC2\xBA: 1 A Ferreteria Norte S.L.");
  // The date of the operation, the delivery notes', differs from the date of issue.
  const std::string operation = Squeezed(page, "Av. del Puerto");
  EXPECT_EQ(operation.rfind("Fecha operaci\xC3\xB3n: ", 0), 0u) << operation;
  EXPECT_EQ(operation.substr(operation.find(" Av.")), " Av. del Puerto 120") << operation;
  EXPECT_NE(page.find("46023 Valencia"), std::string::npos) << page;
  EXPECT_NE(page.find("Registro Mercantil de Valencia, tomo 10234, folio 56, hoja V-178901"),
            std::string::npos);
  long total = 0;
  std::set<std::string> rates;
  int lines = 0;
  for (const auto& i : ReadRecordFields(shop, "gainvoice", kInvoiceWidths, "1:13")) {
    if (i[0] != "1") continue;
    if (i[2] == "0" || i[2].empty()) {
      total = CentsOf(i[18]);
      continue;
    }
    ++lines;
    rates.insert(i[15]);
    EXPECT_TRUE(WordsInOrder(page, i[10])) << i[10];
    EXPECT_TRUE(WordsInOrder(printed, i[10])) << i[10];
  }
  EXPECT_EQ(rates.size(), 3u);
  const std::string breakdown = printed.substr(printed.find("Cuota IVA"));
  for (const char* rate : {" 21.00 ", " 10.00 ", " 4.00 "}) {
    EXPECT_NE(Squeezed(breakdown, rate).find(rate + 1), std::string::npos) << rate;
  }
  ExpectCurrencyWords(shop, total, "es", WordsAfter(printed, "Importe en letra:"));
  // The totals follow the lines: no more than the breakdown's rows between the last line and
  // the taxable base.
  const size_t last_line = printed.rfind("\n", printed.find("Cuota IVA"));
  const std::string between = printed.substr(last_line, printed.find("Base imponible") - last_line);
  EXPECT_LT(std::count(between.begin(), between.end(), '\n'), 10) << printed;
  EXPECT_GT(lines, 0);
  // A customer without surcharge: no surcharge column or row at all.
  EXPECT_EQ(printed.find("Recargo"), std::string::npos) << printed;
  EXPECT_EQ(page.find("Recargo"), std::string::npos) << page;
  // Every font of the page is embedded, subset, with its Unicode map.
  const std::string fonts = Tool("/usr/bin/pdffonts", {pdf});
  int listed = 0;
  std::istringstream font_lines(fonts);
  for (std::string line; std::getline(font_lines, line);) {
    if (line.find("TrueType") == std::string::npos && line.find("Type ") == std::string::npos)
      continue;
    ++listed;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << fonts;
  }
  EXPECT_GT(listed, 0) << fonts;
}

// The screens a run dumped, one text each.
std::vector<std::string> DumpedScreens(const std::string& dump) {
  std::vector<std::string> screens;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("--- screen ", 0) == 0) {
      screens.emplace_back();
      continue;
    }
    if (!screens.empty()) screens.back() += line + "\n";
  }
  return screens;
}

// The row of a screen that holds `text`.
std::string RowWith(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return "(no row with " + text + ")";
  const size_t start = screen.rfind('\n', at) + 1;
  return screen.substr(start, screen.find('\n', at) - start);
}

// An invoice the demo's invoicing run made, opened in the invoice window: while the cursor is
// on the series, the series offered (DOCTYPETXT$) drop down in a frame of their own; once the
// invoice is shown, its name and tax id rows hold only their fields (the list drawn over them
// left " A " and " R" in them); the help line names F11 for the deletion, as the keys do. The
// note window's too.
TEST(InvoicesTest, TheInvoiceWindowLeavesNothingOfItsSeriesListAndNamesItsKeys) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  shop.Task("LnManMain GADOCS;2,2,-1,-1,14", "text:1\nEnter\ntext:A\nEnter\nEnter\n");
  const std::vector<std::string> screens = DumpedScreens(shop.Screens());
  ASSERT_GE(screens.size(), 3u);
  // On the series: the list framed below it, over what lies there.
  const auto listed = std::find_if(screens.begin(), screens.end(), [](const std::string& s) {
    return s.find("| R|") != std::string::npos;
  });
  ASSERT_NE(listed, screens.end()) << shop.Screens();
  EXPECT_NE(RowWith(*listed, "Name:").find("+--+"), std::string::npos) << *listed;
  EXPECT_NE(listed->find("A|"), std::string::npos) << *listed;
  // The invoice shown: its rows whole, nothing of the list in them.
  const std::string& shown = screens.back();
  EXPECT_NE(RowWith(shown, "Name:").find("Name: Jardines del Turia S.L.___"), std::string::npos)
      << shown;
  for (const char* row : {"Name:", "Tax id:", "Item       Description"}) {
    const std::string text = RowWith(shown, row);
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 2) << text;
    EXPECT_EQ(text.find(" R "), std::string::npos) << text;
  }
  EXPECT_NE(RowWith(shown, "Tax id:").find("Tax id: B46000022______ "), std::string::npos) << shown;
  EXPECT_NE(shown.find(">SEED-TOM"), std::string::npos) << shown;
  EXPECT_NE(shown.find("F11 delete invoice"), std::string::npos) << shown;
  EXPECT_EQ(shop.Screens().find("F10 delete"), std::string::npos);
  shop.Task("LnManMain GADOCS;1,1,-1,-1,7", "");
  EXPECT_NE(shop.Screens().find("F11 delete note"), std::string::npos) << shop.Screens();
  EXPECT_EQ(shop.Screens().find("F10 delete"), std::string::npos);
}

// The invoicing run asked to confirm each note line shows the line in its report window: the
// item and its description whole (the description lost its first letter under a blank of the
// document's picture).
TEST(InvoicesTest, TheRunsConfirmationShowsTheNoteLineWhole) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  shop.Write("run.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n,A,03-31-26,03-01-26,03-31-26,1,\r\n");
  shop.Write("keys.txt", "wait:10\n");
  const ProgramResult r =
      shop.Run(kBilling, {"/INPUT:run.txt"},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  (void)r;  // the run was left at its first question
  const std::string row = RowWith(shop.Read("screens.txt"), "Item: ");
  std::istringstream words(row.substr(row.find("Item: ") + 6));
  std::string item;
  words >> item;
  std::string description;
  for (const auto& n :
       ReadRecordFields(shop, "gadnote", "8,4,8,6,10,40,10,12,5,2,12,1,8,1", "1:8+9:4")) {
    if (n[4] == item) description = n[5];
  }
  ASSERT_FALSE(description.empty()) << row;
  EXPECT_NE(row.find(item + std::string(11 - item.size(), ' ') + description), std::string::npos)
      << row;
}

}  // namespace
}  // namespace orvendal::e2e
