// The invoicing run in the billing program, started from its invoicing form (fixtures/invoicing:
// delivery notes, invoices, VAT registry and payments of a small dictionary): the groups by
// customer, the invoice numbers, the confirmation of each note, and what reaches the data files,
// read back by the independent reader and checked invoice by invoice.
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
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

struct NoteLine {
  int note;
  int line;
  std::string customer;
  std::string amount;
  std::string rate;
  std::string date = "20260115";
};

std::string Right(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}
std::string Left(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}
long Cents(const std::string& amount) {
  return amount.empty() ? 0 : std::lround(std::stod(amount) * 100);
}
// An amount as the documents print it: thousands separated by commas, two decimals.
std::string Money(long cents) {
  std::string whole = std::to_string(cents / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  const std::string decimals = std::to_string(100 + cents % 100).substr(1);
  return whole + "." + decimals;
}
// A VAT rate as a key, whatever decimals it is written with ("21", "21.00" -> "2100").
std::string Rate(const std::string& rate) { return std::to_string(Cents(rate)); }

// The values of the form: first number, series, dates, confirmation, customer.
std::string Form(int number, int confirm = 0, const std::string& customer = "") {
  return std::to_string(number) + ",A,20260101,20260331," + std::to_string(confirm) + "," +
         customer;
}

class InvoicingApp : public AppFolder {
 public:
  InvoicingApp() : AppFolder("billing") {
    std::filesystem::copy(kFixtures / "invoicing", apps(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

  // The delivery notes, written as the data file holds them (the index is rebuilt on open).
  void Notes(const std::vector<NoteLine>& lines) const {
    std::string data;
    for (const NoteLine& n : lines) {
      data += Right(std::to_string(n.note), 4) + Right(std::to_string(n.line), 2) + n.date +
              Left(n.customer, 4) + Right(n.amount, 10) + Right(n.rate, 5) + "0" + Right("0", 4);
    }
    Write("notes.FD", data);
  }
  // Invoice records given as number, series and line (the other fields blank or zero).
  void Invoices(const std::vector<std::pair<int, int>>& taken) const {
    std::string data;
    for (const auto& [number, line] : taken) {
      data += Right(std::to_string(number), 4) + "A" + Right(std::to_string(line), 4) + "OLD " +
              Right("0", 4) + Right("0.00", 10) + Right("0.00", 5) + Right("0.00", 10);
    }
    Write("invoice.FD", data);
  }
  void Params(const std::string& find, const std::string& replace) const {
    std::string params = ReadApp("INVRUN.PPN");
    const size_t at = params.find(find);
    ASSERT_NE(at, std::string::npos) << find;
    WriteApp("INVRUN.PPN", params.replace(at, find.size(), replace));
  }
  ProgramResult Invoice(const std::string& form, const std::vector<std::string>& keys = {},
                        std::map<std::string, std::string> env = {}) const {
    Write("input.txt", "AcceptRun INVRUN;1,1,-1,-1\r\n" + form + "\r\n");
    std::string typed;
    for (const std::string& key : keys) typed += key + "\n";
    Write("keys.txt", typed);
    env["ORVENDAL_KEYS"] = "keys.txt";
    return Run(kBilling, {"/INPUT:input.txt"}, env);
  }

  std::vector<std::vector<std::string>> NotesOnDisk() const {
    return ReadRecordFields(*this, "notes", "4,2,8,4,10,5,1,4", "1:4,7:8+1:4+5:2");
  }
  std::vector<std::vector<std::string>> InvoicesOnDisk() const {
    return ReadRecordFields(*this, "invoice", "4,1,4,4,4,10,5,10", "1:4+5:1+6:4");
  }
  std::vector<std::vector<std::string>> RegistryOnDisk() const {
    return ReadRecordFields(*this, "regis", "4,1,4,5,10", "1:4+5:1+10:5");
  }
  std::vector<std::vector<std::string>> PaymentsOnDisk() const {
    return ReadRecordFields(*this, "pays", "4,1,4,8,10", "1:4+5:1+6:4");
  }
};

struct InvoiceOnDisk {
  std::string customer;
  std::set<std::string> notes;             // of its lines
  std::map<std::string, long> note_bases;  // each line's base by its note
  std::map<std::string, long> line_bases;  // by VAT rate
  long lines_total = 0;
  int footers = 0;
  long footer_total = 0;
};

// Every invoice on disk whole: lines, one footer whose total is the lines' total, a registry base
// per rate equal to the lines' bases of that rate (the invoice's VAT table), payments summing to
// the total; and exactly its notes marked invoiced with its number, each line's base the sum of
// its note's amounts. Answers the invoices by number and series.
std::map<std::string, InvoiceOnDisk> CheckWholeInvoices(const InvoicingApp& app,
                                                        const std::set<std::string>& old = {}) {
  std::map<std::string, InvoiceOnDisk> invoices;
  for (const auto& r : app.InvoicesOnDisk()) {
    const std::string id = r[0] + r[1];
    if (old.count(id)) continue;
    InvoiceOnDisk& inv = invoices[id];
    if (r[2] == "9999") {
      ++inv.footers;
      inv.footer_total = Cents(r[7]);
    } else {
      inv.customer = r[3];
      inv.notes.insert(r[4]);
      inv.note_bases[r[4]] += Cents(r[5]);
      inv.line_bases[Rate(r[6])] += Cents(r[5]);
      inv.lines_total += Cents(r[7]);
    }
  }
  std::map<std::string, long> note_amounts;   // note -> the sum of its records
  std::map<std::string, std::string> marked;  // note -> invoice number
  for (const auto& n : app.NotesOnDisk()) {
    if (n[6] == "1") marked[n[0]] = n[7] + "A";
    note_amounts[n[0]] += Cents(n[4]);
  }
  std::map<std::string, std::map<std::string, long>> registry;
  for (const auto& g : app.RegistryOnDisk()) registry[g[0] + g[1]][Rate(g[3])] += Cents(g[4]);
  std::map<std::string, long> paid;
  for (const auto& p : app.PaymentsOnDisk()) paid[p[0] + p[1]] += Cents(p[4]);
  std::set<std::string> invoiced_notes;
  for (const auto& [id, inv] : invoices) {
    SCOPED_TRACE("invoice " + id);
    EXPECT_EQ(inv.footers, 1);
    EXPECT_FALSE(inv.notes.empty());
    EXPECT_EQ(inv.footer_total, inv.lines_total);
    EXPECT_EQ(registry[id], inv.line_bases);
    EXPECT_EQ(paid[id], inv.footer_total);
    for (const std::string& note : inv.notes) {
      EXPECT_EQ(marked[note], id) << "note " << note;
      EXPECT_EQ(inv.note_bases.at(note), note_amounts[note]) << "note " << note;
      invoiced_notes.insert(note);
    }
  }
  for (const auto& [note, id] : marked) {
    EXPECT_EQ(invoiced_notes.count(note), 1u) << "note " << note << " marked for " << id;
  }
  for (const auto& [id, bases] : registry) {
    if (!old.count(id)) {
      EXPECT_EQ(invoices.count(id), 1u) << "registry of " << id;
    }
  }
  for (const auto& [id, amount] : paid) {
    if (!old.count(id)) {
      EXPECT_EQ(invoices.count(id), 1u) << "payments of " << id;
    }
  }
  return invoices;
}

const std::vector<NoteLine> kQuarter = {
    {1, 1, "C2", "100.00", "21.00"}, {2, 1, "C1", "50.00", "10.00"}, {3, 1, "C1", "10.00", "21.00"},
    {3, 2, "C1", "20.00", "21.00"},  {3, 3, "C1", "30.00", "21.00"}, {4, 1, "C2", "200.00", "4.00"},
};

// Two customers: the smaller code first, an invoice each, numbered from the form's number on;
// the note of three records gives one line and runs RD_EXP$ three times.
TEST(InvoicingRunTest, NotesBecomeInvoicesByCustomerInAscendingOrder) {
  InvoicingApp app;
  app.Notes(kQuarter);
  const ProgramResult r = app.Invoice(Form(41));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto invoices = CheckWholeInvoices(app);
  ASSERT_EQ(invoices.size(), 2u) << r.err;
  EXPECT_EQ(invoices.at("41A").customer, "C1");
  EXPECT_EQ(invoices.at("41A").notes, (std::set<std::string>{"2", "3"}));
  EXPECT_EQ(invoices.at("41A").line_bases,
            (std::map<std::string, long>{{"1000", 5000}, {"2100", 6000}}));
  EXPECT_EQ(invoices.at("42A").customer, "C2");
  EXPECT_EQ(invoices.at("42A").line_bases,
            (std::map<std::string, long>{{"2100", 10000}, {"400", 20000}}));
  EXPECT_EQ(app.Read("rd.txt"), "RD_EXP$ 1006");

  // Only the customer of three records: one group, one line, RD_EXP$ three times.
  InvoicingApp one;
  one.Notes({kQuarter[2], kQuarter[3], kQuarter[4]});
  EXPECT_EQ(one.Invoice(Form(7)).exit_code, 0);
  const auto single = CheckWholeInvoices(one);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single.at("7A").notes, (std::set<std::string>{"3"}));
  EXPECT_EQ(one.Read("rd.txt"), "RD_EXP$ 1003");
  EXPECT_EQ(one.InvoicesOnDisk().size(), 2u);  // the line and the footer

  // A note without customer is a group of its own (the empty value, compared as a text), first.
  InvoicingApp blank;
  blank.Notes({{5, 1, "", "40.00", "21.00"}, kQuarter[1]});
  EXPECT_EQ(blank.Invoice(Form(7)).exit_code, 0);
  const auto groups = CheckWholeInvoices(blank);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups.at("7A").customer, "");
  EXPECT_EQ(groups.at("8A").customer, "C1");

  // Run again: nothing is waiting any more, nothing changes.
  const std::string before = one.Read("invoice.FD");
  EXPECT_EQ(one.Invoice(Form(8)).exit_code, 0);
  EXPECT_EQ(one.Read("invoice.FD"), before);
}

// Taken numbers are passed over; a number of all nines that is taken cannot grow (163).
TEST(InvoicingRunTest, TheFirstFreeNumberIsTaken) {
  {
    InvoicingApp app;
    app.Notes({kQuarter[1]});
    app.Invoices({{41, 1}, {41, 9999}, {42, 1}});
    const ProgramResult r = app.Invoice(Form(41));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto invoices = CheckWholeInvoices(app, {"41A", "42A"});
    ASSERT_EQ(invoices.size(), 1u) << r.err;
    EXPECT_EQ(invoices.count("43A"), 1u);
  }
  {
    InvoicingApp app;
    app.Notes({kQuarter[1]});
    app.Invoices({{9999, 1}});
    const std::string notes = app.Read("notes.FD");
    const ProgramResult r = app.Invoice(Form(9999));
    EXPECT_NE(r.err.find("NUMBER"), std::string::npos) << r.err;
    EXPECT_EQ(app.InvoicesOnDisk().size(), 1u);
    EXPECT_EQ(app.Read("notes.FD"), notes);
  }
}

// A numeric grouping field is compared as a number, sign included: the groups -5, -3, 2 and 10
// are invoiced in that order (as texts "10" would come before "2", and a guard that read "-3" as
// no greater than "-5" would end the run).
TEST(InvoicingRunTest, NumericGroupsComeInNumericOrder) {
  InvoicingApp app;
  app.Notes({{10, 1, "C1", "10.00", "21.00"},
             {-3, 1, "C1", "30.00", "21.00"},
             {2, 1, "C1", "20.00", "21.00"},
             {-5, 1, "C1", "50.00", "21.00"}});
  app.Params(",NUMBER,SERIES,CUSTOMER'", ",NUMBER,SERIES,NOTE'");
  const ProgramResult r = app.Invoice(Form(41));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto invoices = CheckWholeInvoices(app);
  ASSERT_EQ(invoices.size(), 4u) << r.err;
  const char* order[][2] = {{"41A", "-5"}, {"42A", "-3"}, {"43A", "2"}, {"44A", "10"}};
  for (const auto& [invoice, note] : order) {
    EXPECT_EQ(invoices.at(invoice).notes, (std::set<std::string>{note})) << invoice;
  }
}

// Many customers whose notes are interleaved in date order (and whose note numbers follow no
// date): one invoice per customer in ascending order of their codes, numbered on from the form's
// number, each with one line per note in the order of date and note, its base the sum of the
// note's records and its total base plus VAT; the footer holds the invoice's total.
TEST(InvoicingRunTest, InterleavedNotesOfManyCustomersGroupByCustomerInDateOrder) {
  const std::vector<std::string> customers = {"C1", "C2", "C3", "C4", "C5", "C6", "D1"};
  const char* rates[] = {"21.00", "10.00", "4.00"};
  std::vector<NoteLine> notes;
  for (int note = 1; note <= 42; ++note) {
    const std::string customer = customers[(note * 5) % customers.size()];
    const std::string date =
        "202601" + std::string(note * 11 % 28 < 9 ? "0" : "") + std::to_string(1 + note * 11 % 28);
    const std::string rate = rates[note % 3];
    notes.push_back({note, 1, customer, std::to_string(note * 3) + ".00", rate, date});
    // Every third note has a second record, of the same date and rate.
    if (note % 3 == 0)
      notes.push_back({note, 2, customer, std::to_string(note) + ".00", rate, date});
  }
  // The expected invoices, derived from the notes alone: by customer, then by date and note.
  struct Line {
    std::string date;
    int note;
    long base;
    long rate;
  };
  std::map<std::string, std::map<std::pair<std::string, int>, Line>> expected;
  for (const NoteLine& n : notes) {
    Line& line = expected[n.customer][{n.date, n.note}];
    line = {n.date, n.note, line.base + Cents(n.amount), Cents(n.rate)};
  }
  InvoicingApp app;
  app.Notes(notes);
  const ProgramResult r = app.Invoice(Form(41));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto invoices = CheckWholeInvoices(app);
  ASSERT_EQ(invoices.size(), customers.size()) << r.err;
  // The records of each invoice as written, by number: its lines in order, then the footer.
  std::map<int, std::vector<std::vector<std::string>>> written;
  for (const auto& i : app.InvoicesOnDisk()) written[std::stoi(i[0])].push_back(i);
  int number = 41;
  for (const auto& [customer, lines] : expected) {
    SCOPED_TRACE("customer " + customer);
    const std::vector<std::vector<std::string>>& records = written[number];
    ASSERT_EQ(records.size(), lines.size() + 1);
    long total = 0;
    int n = 0;
    for (const auto& [order, line] : lines) {
      const std::vector<std::string>& record = records[n];
      ++n;
      const long line_total = line.base + (line.base * line.rate + 5000) / 10000;
      EXPECT_EQ(record[2], std::to_string(n));
      EXPECT_EQ(record[3], customer);
      EXPECT_EQ(record[4], std::to_string(line.note)) << "line " << n;
      EXPECT_EQ(Cents(record[5]), line.base) << "line " << n;
      EXPECT_EQ(Cents(record[7]), line_total) << "line " << n;
      total += line_total;
    }
    EXPECT_EQ(records.back()[2], "9999");
    EXPECT_EQ(Cents(records.back()[7]), total);
    ++number;
  }
  EXPECT_EQ(app.Read("rd.txt"), "RD_EXP$ " + std::to_string(1000 + notes.size()));
}

// Each group's value must be above the last one's. Here a record's grouping value differs between
// the selection and the record read afterwards (as when another user changes a note meanwhile):
// the selection itself shows the invoiced note of A1 as a waiting note of C2 once C1 is invoiced,
// so the next group read is A1, not above C1. The run ends with 141 instead of invoicing a group
// again or going round; the invoice already made stays whole.
TEST(InvoicingRunTest, AGroupValueNotAboveTheLastEndsTheRun) {
  InvoicingApp app;
  app.Notes({{1, 1, "A1", "100.00", "21.00"}, kQuarter[1]});
  std::string notes = app.Read("notes.FD");
  notes[33] = '1';  // note 1 (customer A1) invoiced already
  app.Write("notes.FD", notes);
  app.WriteApp("SHIFT.PRC",
               "END\r\nDEF_FN SHIFT\r\nIF _AUX==9&&FN$TRIM(CUSTOMER{1})=='A1'\r\n"
               "CUSTOMER{1}='C2'\r\nINVOICED{1}=0\r\nENDIF\r\n1\r\nEND\r\n");
  app.Params("',,INVOICED{1}==0,",
             "',,FN#VALN(EXEC$(\"SHIFT\";\"SHIFT.PRC\"))==1&&INVOICED{1}==0,");
  const ProgramResult r = app.Invoice(Form(41));
  EXPECT_NE(r.err.find("INTERNALERROR: FN$TRIM(CUSTOMER{1})"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_code, engine::kExitInternal) << r.err;
  // Invoice 41 A of C1 whole (its line and footer, its registry and payments), nothing else.
  std::set<std::string> records;
  for (const auto& i : app.InvoicesOnDisk()) records.insert(i[0] + i[1] + " " + i[2] + " " + i[3]);
  EXPECT_EQ(records, (std::set<std::string>{"41A 1 C1", "41A 9999 C1"}));
  EXPECT_EQ(app.RegistryOnDisk().size(), 1u);
  EXPECT_EQ(app.PaymentsOnDisk().size(), 2u);
  const auto on_disk = app.NotesOnDisk();
  ASSERT_EQ(on_disk.size(), 2u);
  EXPECT_EQ(on_disk[1][0] + "|" + on_disk[1][6] + "|" + on_disk[1][7], "2|1|41");
}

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
    shop.WriteApp("GAREPORTS.PPN", reports + " 9 DOCNAME$='GAINVOICE'\r\n 9 OPEN$='1,6,9,14'\r\n" +
                                       " 9 LIMITS$=\"'" + key + "','" + key + "'\"\r\n" +
                                       " 9 COND$='N_LINE{14}>0'\r\n 9 DEVICE$='" + pdf +
                                       " /LP:66'\r\n");
    const ProgramResult printed = shop.Run(kBilling, {"/RUN:'Report GAREPORTS.PPN,9'"});
    EXPECT_EQ(printed.exit_code, 0) << printed.err;
    ProgramRun check;
    check.args = {"--check", shop.work() + "/" + pdf};
    EXPECT_NE(RunProgram("/usr/bin/qpdf", check).out.find("No syntax or stream encoding errors"),
              std::string::npos);
    ProgramRun text;
    text.args = {"-layout", shop.work() + "/" + pdf, "-"};
    std::string page;  // blanks squeezed
    for (char c : RunProgram("/usr/bin/pdftotext", text).out) {
      if (!std::isspace(static_cast<unsigned char>(c))) {
        page += c;
      } else if (!page.empty() && page.back() != ' ') {
        page += ' ';
      }
    }
    EXPECT_NE(page.find("INVOICE " + std::to_string(n) + " A"), std::string::npos) << page;
    EXPECT_NE(page.find("Customer: " + customer), std::string::npos) << page;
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
  tmux.Keys({"Enter"});  // no single customer: Ok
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
  ASSERT_TRUE(tmux.WaitFor("Do you want to Close Program?")) << Joined(tmux.Capture());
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
