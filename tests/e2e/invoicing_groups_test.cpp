// The invoicing run's groups: the customers in ascending order (numeric groups in numeric
// order), an invoice each numbered on from the form's number, the notes of many customers
// interleaved in date order, the first free number taken, and a group value not above the last
// one ending the run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"
#include "invoicing_fixture.h"

namespace orvendal::e2e {
namespace {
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

}  // namespace
}  // namespace orvendal::e2e
