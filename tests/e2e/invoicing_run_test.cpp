// The invoicing run in the billing program, started from its invoicing form (fixtures/invoicing,
// see invoicing_fixture.h): the confirmation of each note, two users at once, failures and kills
// that leave only whole invoices, and the bundled application's run from its menu and terminal.
// The groups and their numbers are in invoicing_groups_test.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"
#include "invoicing_fixture.h"
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

// With the confirmation on, each note is shown in the report window: Skip passes it over,
// Confirm takes it, Cancel ends the run with nothing of the open invoice written.
TEST(InvoicingRunTest, EachNoteIsConfirmedSkippedOrCancelled) {
  const std::vector<std::string> files = {"notes.FD", "invoice.FD", "regis.FD", "pays.FD"};
  {
    InvoicingApp app;
    app.Notes(kQuarter);
    app.Invoices({{7, 1}});
    app.Write("regis.FD", "");
    app.Write("pays.FD", "");
    std::map<std::string, std::string> before;
    for (const std::string& f : files) before[f] = app.Read(f);
    const ProgramResult r =
        app.Invoice(Form(41, 1), {"click:3001", "click:3001", "click:3001", "click:3001"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& f : files) EXPECT_EQ(app.Read(f), before[f]) << f;
    EXPECT_EQ(app.Read("rd.txt"), "RD_EXP$ 1000");
  }
  {
    InvoicingApp app;
    app.Notes(kQuarter);
    // C1: note 2 skipped, note 3 confirmed; C2: note 1 confirmed, note 4 skipped.
    const ProgramResult r =
        app.Invoice(Form(41, 1), {"click:3001", "click:3002", "click:3002", "click:3001"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto invoices = CheckWholeInvoices(app);
    ASSERT_EQ(invoices.size(), 2u) << r.err;
    EXPECT_EQ(invoices.at("41A").notes, (std::set<std::string>{"3"}));
    EXPECT_EQ(invoices.at("42A").notes, (std::set<std::string>{"1"}));
  }
  {
    InvoicingApp app;
    app.Notes(kQuarter);
    // C1 confirmed whole, then Cancel on the first note of C2.
    const ProgramResult r = app.Invoice(Form(41, 1), {"click:3002", "click:3002", "click:3000"});
    // Said as a stop the user asked for, with what was made before it.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Stopped at your request. 1 invoice made: A 41."), std::string::npos)
        << r.err;
    const auto invoices = CheckWholeInvoices(app);
    ASSERT_EQ(invoices.size(), 1u) << r.err;
    EXPECT_EQ(invoices.count("41A"), 1u);
  }
}

// A device that is not the screen prints the note and confirms it.
TEST(InvoicingRunTest, AConfirmationPrintedElsewhereConfirms) {
  InvoicingApp app;
  app.Notes(kQuarter);
  app.Params("01 INVOICE.DOC$='NOTE'", "01 INVOICE.DOC$='NOTE'\r\n01 INVOICE.DEVICE$='seen.txt'");
  const ProgramResult r = app.Invoice(Form(41, 1));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(CheckWholeInvoices(app).size(), 2u);
  EXPECT_NE(app.Read("seen.txt").find("Note"), std::string::npos);
}

// Two users invoicing at once in one data folder never take the same number: the first holds the
// invoice file while it waits for its user's confirmation, the second waits for it and then
// takes the next free number.
TEST(InvoicingRunTest, TwoUsersAtOnceTakeDifferentNumbers) {
  InvoicingApp app;
  app.Notes(kQuarter);
  app.Write("OPEN.PRC", "FILESELECT 'notes;4,invoice;4,regis;4,pays;4'\r\n");
  ASSERT_EQ(app.Run(kBilling, {"/RUN:'PrcExec OPEN.PRC'"}).exit_code, 0);
  app.Write("first.txt", "AcceptRun INVRUN;1,1,-1,-1\r\n" + Form(41, 1, "C1") + "\r\n");
  app.Write("second.txt", "AcceptRun INVRUN;1,1,-1,-1\r\n" + Form(41, 0, "C2") + "\r\n");
  app.Write("keys.txt", "wait:1500\nclick:3002\nclick:3002\n");
  ProgramResult first;
  std::thread user([&] {
    first = app.Run(kBilling, {"/INPUT:first.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const ProgramResult second = app.Run(kBilling, {"/INPUT:second.txt"});
  user.join();
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  const auto invoices = CheckWholeInvoices(app);
  ASSERT_EQ(invoices.size(), 2u);
  EXPECT_EQ(invoices.at("41A").customer, "C1");
  EXPECT_EQ(invoices.at("42A").customer, "C2");
}

// A failed step undoes its whole invoice (lines, footer, registry, payments, the notes' marks)
// and ends the run; the invoices before it stay whole.
TEST(InvoicingRunTest, AFailedInvoiceLeavesNothingOfItself) {
  const struct {
    const char* what;
    const char* find;
    const char* replace;
    const char* shown;
    size_t whole;  // invoices written before the failure
  } cases[] = {
      {"no payments file for the second customer", "PAY.TARGET$='pays'",
       "PAY.TARGET$=\"[CHK$(FN$TRIM(CUSTOMER{2})=='C2';'nothing';'pays')]\"", "TARGET$", 1},
      {"payments of the second customer that never end", "PAY.EOT_EXP$='K<2'",
       "PAY.EOT_EXP$=\"K<2||FN$TRIM(CUSTOMER{2})=='C2'\"", "EOT_EXP$", 1},
      {"no registry file", "REG.TARGET$='regis'", "REG.TARGET$='nothing'", "TARGET$", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InvoicingApp app;
    app.Notes(kQuarter);
    app.Params(c.find, c.replace);
    const ProgramResult r = app.Invoice(Form(41));
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    const auto invoices = CheckWholeInvoices(app);
    ASSERT_EQ(invoices.size(), c.whole) << r.err;
    if (c.whole == 1) {
      EXPECT_EQ(invoices.begin()->second.customer, "C1");
    }
    for (const auto& n : app.NotesOnDisk()) {
      const bool first_customer = n[0] == "2" || n[0] == "3";
      EXPECT_EQ(n[6] == "1", c.whole == 1 && first_customer) << "note " << n[0];
    }
  }
}

// A write that fails, or a kill, at any point of the run leaves (after the next start) only whole
// invoices, each with exactly its notes marked; a failed write is reported and ends the run.
TEST(InvoicingRunTest, AFailedWriteOrAKillAtAnyPointLeavesOnlyWholeInvoices) {
  for (const char* kind : {"write", "crash"}) {
    bool finished = false;
    int faults = 0;
    for (int n = 1; n <= 400 && !finished; n += 2) {
      SCOPED_TRACE(std::string(kind) + ":" + std::to_string(n));
      InvoicingApp app;
      app.Notes(kQuarter);
      // The files and their indexes made first, so that the faults meet the run alone.
      app.Write("OPEN.PRC", "FILESELECT 'notes;4,invoice;4,regis;4,pays;4'\r\n");
      ASSERT_EQ(app.Run(kBilling, {"/RUN:'PrcExec OPEN.PRC'"}).exit_code, 0);
      const ProgramResult r = app.Invoice(
          Form(41), {}, {{"ORVENDAL_FAULTS", std::string(kind) + ":" + std::to_string(n)}});
      EXPECT_LT(r.exit_code, 128 + 64) << r.err;  // no crash of the program itself
      // The next start puts back what was left unfinished; opening the files brings their
      // indexes up to date.
      EXPECT_EQ(app.Run(kBilling, {"/RUN:'PrcExec OPEN.PRC'"}).exit_code, 0);
      const auto invoices = CheckWholeInvoices(app);
      finished = invoices.size() == 2 && r.exit_code == 0;
      if (!finished) ++faults;
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(faults, 3);  // the faults hit the run at several points
  }
}

// ---- The bundled billing: its demo quarter invoiced from the Documents menu
// ----------------------

// The bundled application with its demo data built from the readable sources, as the demo does.
class DemoShop : public AppFolder {
 public:
  DemoShop() : AppFolder("") {
    const std::filesystem::path source(ORVENDAL_SOURCE_DIR);
    CopyBundledApp("billing", apps());
    std::filesystem::copy(source / "billing" / "demo", work(),
                          std::filesystem::copy_options::recursive);
    const ProgramResult r = Run(kBilling, {"/RUN:'PrcExec GASETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Delivery notes: note, line, date, customer, item, ..., VAT code, amount, invoiced, number,
  // series.
  std::vector<std::vector<std::string>> Notes() const {
    return ReadRecordFields(*this, "gadnote", "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
                            "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4");
  }
  // Invoices: number, series, line, date, customer, name, tax id, payment method, note, item,
  // description, quantity, price, discount, VAT code, rate, base, VAT, total.
  std::vector<std::vector<std::string>> Invoices() const {
    return ReadRecordFields(*this, "gainvoice", "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12",
                            "1:8+9:1+10:4,22:6+14:8,14:8+1:8+9:1");
  }
  // Registry: number, series, line, date, customer, tax id, name, rate, base, VAT, surcharge,
  // total.
  std::vector<std::vector<std::string>> Registry() const {
    return ReadRecordFields(*this, "garegis", "8,1,4,8,6,15,40,5,12,12,12,12", "1:8+9:1+10:4");
  }
  // Payments: number, series, line, customer, due date, amount, paid, paid on, IBAN.
  std::vector<std::vector<std::string>> Payments() const {
    return ReadRecordFields(*this, "gapayment", "8,1,4,6,8,12,1,8,34", "1:8+9:1+10:4");
  }
};

// The VAT rates of the demo by code, as make_demo.py gives them.
const std::map<std::string, std::string> kDemoRates = {
    {"G", "21.00"}, {"R", "10.00"}, {"S", "4.00"}};

TEST(InvoicingRunTest, TheDemoQuarterIsInvoicedFromTheMenu) {
  DemoShop shop;
  const auto notes = shop.Notes();
  ASSERT_GT(notes.size(), 50u);
  shop.Write("input.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,03-31-26,01-01-26,03-31-26,0,\r\n");
  const ProgramResult r = shop.Run(kBilling, {"/INPUT:input.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;

  // What the notes say each customer's invoice must hold: its lines' bases by rate.
  std::map<std::string, std::map<std::string, long>> expected;  // customer -> rate -> base
  for (const auto& n : shop.Notes()) {
    if (Cents(n[1]) == 0) continue;  // the note's header record
    EXPECT_EQ(n[11], "1") << "note " << n[0] << " line " << n[1];
    expected[n[3]][Rate(kDemoRates.at(n[9]))] += Cents(n[10]);
  }
  // Invoices by number: the customers in ascending order get 1, 2, 3 ...
  std::map<int, std::string> customer_of;
  std::map<int, std::map<std::string, long>> bases;
  std::map<int, long> header_total, header_base, header_vat;
  for (const auto& i : shop.Invoices()) {
    const int number = std::stoi(i[0]);
    EXPECT_EQ(i[1], "A");
    customer_of[number] = i[4];
    if (Cents(i[2]) == 0) {  // the invoice's header record
      header_base[number] = Cents(i[16]);
      header_vat[number] = Cents(i[17]);
      header_total[number] = Cents(i[18]);
    } else {
      bases[number][Rate(i[15])] += Cents(i[16]);
    }
  }
  ASSERT_EQ(customer_of.size(), expected.size());
  int number = 0;
  for (const auto& [customer, by_rate] : expected) {
    ++number;
    SCOPED_TRACE("invoice " + std::to_string(number));
    EXPECT_EQ(customer_of[number], customer);
    EXPECT_EQ(bases[number], by_rate);
    long base = 0;
    for (const auto& [rate, amount] : by_rate) base += amount;
    EXPECT_EQ(header_base[number], base);
    EXPECT_EQ(header_total[number], header_base[number] + header_vat[number]);
  }
  // The registry holds the invoices' VAT tables; the payments add up to each total.
  std::map<int, std::map<std::string, long>> registry;
  std::map<int, long> registry_vat, paid;
  for (const auto& g : shop.Registry()) {
    registry[std::stoi(g[0])][Rate(g[7])] += Cents(g[8]);
    registry_vat[std::stoi(g[0])] += Cents(g[9]);
  }
  for (const auto& p : shop.Payments()) paid[std::stoi(p[0])] += Cents(p[5]);
  for (const auto& [n, by_rate] : bases) {
    SCOPED_TRACE("invoice " + std::to_string(n));
    EXPECT_EQ(registry[n], by_rate);
    EXPECT_EQ(registry_vat[n], header_vat[n]);
    EXPECT_EQ(paid[n], header_total[n]);
  }

  // The invoice list and the VAT register show them.
  std::string reports = shop.ReadApp("GAREPORTS.PPN");
  reports += " 3 DEVICE$='register.txt /LP:66'\r\n 4 DEVICE$='invoices.txt /LP:66'\r\n";
  shop.WriteApp("GAREPORTS.PPN", reports);
  EXPECT_EQ(shop.Run(kBilling, {"/RUN:'Report GAREPORTS.PPN,4'"}).exit_code, 0);
  shop.Write("keys.txt", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n");
  EXPECT_EQ(shop.Run(kBilling, {"/RUN:'Report GAREPORTS.PPN,3'"}, {{"ORVENDAL_KEYS", "keys.txt"}})
                .exit_code,
            0);
  const std::string list = shop.Read("invoices.txt");
  const std::string book = shop.Read("register.txt");
  for (const auto& [n, customer] : customer_of) {
    const std::string shown =
        std::string(8 - std::to_string(n).size(), ' ') + std::to_string(n) + " A";
    EXPECT_NE(list.find(shown), std::string::npos) << list;
    EXPECT_NE(book.find(shown), std::string::npos) << book;
  }

  // Each invoice printed as a PDF with the invoice's document: its number, its total.
  for (const auto& [n, customer] : customer_of) {
    SCOPED_TRACE("printed invoice " + std::to_string(n));
    const std::string key =
        std::string(8 - std::to_string(n).size(), ' ') + std::to_string(n) + "A";
    const std::string pdf = "invoice" + std::to_string(n) + ".pdf";
    shop.WriteApp("GAREPORTS.PPN",
                  reports + " 9 DOCNAME$='GAINVOICE'\r\n 9 OPEN$='1,3,6,7,9,14'\r\n" +
                      " 9 LIMITS$=\"'" + key + "','" + key + "'\"\r\n" +
                      " 9 COND$='N_LINE{14}>0'\r\n 9 DEVICE$='" + pdf + " /LP:66'\r\n");
    const ProgramResult printed = shop.Run(kBilling, {"/RUN:'Report GAREPORTS.PPN,9'"});
    EXPECT_EQ(printed.exit_code, 0) << printed.err;
    ProgramRun check;
    check.args = {"--check", shop.work() + "/" + pdf};
    EXPECT_NE(RunProgram("/usr/bin/qpdf", check).out.find("No syntax or stream encoding errors"),
              std::string::npos);
    // The words as drawn (the layout mode sets them on a grid of characters, where the blank of
    // "1 A" in proportional type can fall between two cells).
    ProgramRun text;
    text.args = {"-raw", shop.work() + "/" + pdf, "-"};
    std::string page;  // blanks squeezed
    for (char c : RunProgram("/usr/bin/pdftotext", text).out) {
      if (!std::isspace(static_cast<unsigned char>(c))) {
        page += c;
      } else if (!page.empty() && page.back() != ' ') {
        page += ' ';
      }
    }
    // The demo's customers are Spanish: the invoice speaks Spanish.
    EXPECT_NE(page.find("Factura n\xC2\xBA: " + std::to_string(n) + " A"), std::string::npos)
        << page;
    EXPECT_NE(page.find("Cliente: " + customer), std::string::npos) << page;
    EXPECT_NE(page.find("TOTAL EUR " + Money(header_total[n])), std::string::npos) << page;
  }
}

// The notes' range left empty in the form: every note waiting up to the invoices' date is
// invoiced, none dated after it (an empty date field took today's date, so that an empty start
// selected nothing at all).
TEST(InvoicingRunTest, AnEmptyRangeTakesTheNotesUpToTheInvoicesDate) {
  const struct {
    const char* date;      // as typed
    const char* internal;  // YYYYMMDD
  } cases[] = {{"01-31-26", "20260131"}, {"03-15-26", "20260315"}, {"12-31-25", "20251231"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    DemoShop shop;
    std::set<std::string> customers, notes;  // expected: of the notes dated up to the date
    for (const auto& n : shop.Notes()) {
      if (n[2] <= c.internal) {
        customers.insert(n[3]);
        notes.insert(n[0]);
      }
    }
    shop.Write("input.txt",
               std::string("AcceptRun GAINVRUN;1,1,-1,-1\r\n,A,") + c.date + ",,,0,\r\n");
    const ProgramResult r = shop.Run(kBilling, {"/INPUT:input.txt"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> invoiced_customers, invoiced_notes;
    for (const auto& i : shop.Invoices()) {
      if (Cents(i[2]) != 0) invoiced_customers.insert(i[4]);
    }
    for (const auto& n : shop.Notes()) {
      if (n[11] == "1") invoiced_notes.insert(n[0]);
    }
    EXPECT_EQ(invoiced_customers, customers);
    EXPECT_EQ(invoiced_notes, notes);
    const std::string log = shop.Read("GAlog.txt");
    if (customers.empty()) {
      EXPECT_NE(log.find("No invoice made"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(std::to_string(customers.size()) + " invoices made: A 1 to A " +
                         std::to_string(customers.size())),
                std::string::npos)
          << log;
    }
  }
}

// An invoice the run made from notes with discounts, opened in the invoice window: the window
// shows each line's discount and the totals the run stored; saved again with a new name, its
// lines, its header totals and its VAT registry records are the run's, discounts kept.
TEST(InvoicingRunTest, ARunInvoiceWithDiscountsIsShownAndSavedAgainAsTheRunWroteIt) {
  DemoShop shop;
  shop.Write("input.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,01-31-26,01-01-26,01-31-26,0,\r\n");
  ASSERT_EQ(shop.Run(kBilling, {"/INPUT:input.txt"}).exit_code, 0);
  // The first invoice with a discounted line; its records as the run wrote them, the name and the
  // record order aside: line, payment method, item, quantity, price, discount, rate, base, VAT,
  // total; the registry's rate, base, VAT, surcharge and total.
  const auto Value = [](const std::string& text) {
    return std::to_string(text.empty() ? 0 : std::llround(std::stod(text) * 10000));
  };
  const auto Kept = [&shop, &Value](const std::string& number) {
    std::set<std::string> kept;
    for (const auto& i : shop.Invoices()) {
      if (i[0] != number) continue;
      std::string values = Value(i[2]) + " " + i[7] + " " + i[9];
      for (const size_t f : {11, 12, 13, 15, 16, 17, 18}) values += "|" + Value(i[f]);
      kept.insert(values);
    }
    for (const auto& g : shop.Registry()) {
      if (g[0] != number) continue;
      std::string values = "registry";
      for (const size_t f : {2, 7, 8, 9, 10, 11}) values += "|" + Value(g[f]);
      kept.insert(values);
    }
    return kept;
  };
  std::string number;
  std::vector<std::string> header;
  for (const auto& i : shop.Invoices()) {
    if (number.empty() && Cents(i[2]) != 0 && Cents(i[13]) != 0) number = i[0];
  }
  ASSERT_FALSE(number.empty());
  for (const auto& i : shop.Invoices()) {
    if (i[0] == number && Cents(i[2]) == 0) header = i;
  }
  ASSERT_FALSE(header.empty());
  const auto before = Kept(number);
  ASSERT_GT(before.size(), 2u);

  shop.Write("keys.txt", "text:" + number + "\nEnter\ntext:A\nEnter\nEnter\nEnter\n" +
                             "text:Saved again\nEnter\nCtrl+End\n");
  shop.Write("screens.txt", "");
  const ProgramResult r =
      shop.Run(kBilling, {"/RUN:'LnManMain GADOCS;2,2,-1,-1,14'"},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The window showed the stored totals (a field of 12 filled with '_') and the discounts.
  const std::string screens = shop.Read("screens.txt");
  const auto Shown = [](long cents) {
    const std::string text =
        std::to_string(cents / 100) + "." + std::to_string(100 + cents % 100).substr(1);
    return std::string(12 - text.size(), '_') + text;
  };
  EXPECT_NE(screens.find("Disc %"), std::string::npos);
  for (const size_t f : {16, 17, 18}) {
    EXPECT_NE(screens.find(Shown(Cents(header[f]))), std::string::npos)
        << "field " << f << " " << header[f] << "\n"
        << screens.substr(screens.rfind("--- screen"));
  }
  for (const auto& i : shop.Invoices()) {
    if (i[0] == number) {
      EXPECT_EQ(i[5], "Saved again");
    }
  }
  EXPECT_EQ(Kept(number), before);
}

// A user's journey on a real terminal: the Documents menu opens the invoicing run, the form is
// typed in, the quarter becomes invoices, and the program ends.
TEST(InvoicingRunTest, ATerminalJourneyInvoicesTheQuarter) {
  if (TmuxProgram().empty()) GTEST_SKIP() << "tmux is not installed";
  DemoShop shop;
  size_t customers = 0;
  {
    std::set<std::string> waiting;
    for (const auto& n : shop.Notes()) waiting.insert(n[3]);
    customers = waiting.size();
  }
  TmuxSession tmux(80, 24);
  ASSERT_TRUE(tmux.Start(shop.work(), kBilling, kTerminalEnv)) << tmux.error();
  ASSERT_TRUE(tmux.WaitFor("Documents"));
  tmux.Keys({"F10", "D", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Invoicing run"));
  tmux.Keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("First invoice number")) << Joined(tmux.Capture());
  for (const char* typed : {"1", "A", "03-31-26", "01-01-26", "03-31-26", "0"}) {
    tmux.Literal(typed);
    tmux.Keys({"Enter"});
  }
  tmux.Keys({"Enter"});  // no single customer: OK
  // The run ends saying what it made: every customer's invoice, numbered from 1.
  ASSERT_TRUE(tmux.WaitFor(std::to_string(customers) + " invoices made: A 1 to A " +
                           std::to_string(customers) + ","))
      << Joined(tmux.Capture());
  tmux.Keys({"Enter"});
  // The form closed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Joined(tmux.Capture()).find("First invoice number") != std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(Joined(tmux.Capture()).find("First invoice number"), std::string::npos)
      << Joined(tmux.Capture());
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Close the program?")) << Joined(tmux.Capture());
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  std::set<std::string> invoiced;
  for (const auto& i : shop.Invoices()) invoiced.insert(i[0] + i[1] + " " + i[4]);
  EXPECT_EQ(invoiced.size(), customers);
  for (const auto& n : shop.Notes()) {
    if (Cents(n[1]) != 0) {
      EXPECT_EQ(n[11], "1") << "note " << n[0] << " line " << n[1];
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
