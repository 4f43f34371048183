// The registration of invoices as journal entries in the real ledger program: a sale invoice
// from the journal window (a protected entry), a purchase invoice with its payment schedule, a
// registration that never writes into an entry typed by hand, and one from the menu alone, which
// writes an entry of its own; every journal read back from disk and handed to hledger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"
#include "journal_books.h"

namespace orvendal::e2e {
namespace {

using namespace journal;

// A sale invoice registered as a journal entry from the journal window: its lines (customer,
// sales, VAT) written with the predefined type, its register record beside them; the entry is
// then protected (no line inserted after the first, a line's deletion asks for the whole entry)
// and hledger accepts it.
TEST(JournalEntriesTest, ASaleInvoiceIsRegisteredAsAProtectedEntry) {
  Books books;
  books.Write("input.txt", "LnNavMain CODOCS;1,1,-1,-1,9\r\nAcceptRun COENTRIES,2\r\n");
  books.Write("keys.txt",
              "text:01-20-26\nEnter\ntext:5\nEnter\ntext:4300000001\nEnter\ntext:A-7\nEnter\n"
              "text:100\nEnter\ntext:21\nEnter\n");
  const ProgramResult r = books.Run(kLedger, {"/INPUT:input.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // In the journal window the entry is protected: Insert on its second line is refused, Delete
  // asks for the whole entry ("no" keeps it).
  const ProgramResult protected_entry =
      books.Journal(Open("01-20-26", "5") + "Down\nF9\nEnter\nF8\ntext:N\nCtrl+End\n");
  EXPECT_EQ(protected_entry.exit_code, 0) << protected_entry.err;
  EXPECT_NE(protected_entry.err.find("A predefined entry: no line can be inserted"),
            std::string::npos)
      << protected_entry.err;
  EXPECT_NE(protected_entry.err.find("Delete the whole entry?"), std::string::npos)
      << protected_entry.err;
  std::vector<std::string> lines;
  for (const auto& f : books.Records()) {
    lines.push_back(f[0] + "/" + f[1] + "/" + f[2] + " " + f[3] + " " + f[4] + "|" + f[5] + " " +
                    f[6] + " " + f[7]);
  }
  EXPECT_EQ(lines, Texts({"20260120/5/1 SI 4300000001| 121 Invoice A-7",
                          "20260120/5/2 SI |7000000000 100 Invoice A-7",
                          "20260120/5/3 SI |4770000000 21 Invoice A-7"}));
  const auto registered =
      ReadRecordFields(books, "coregis", "8,6,4,1,6,10,15,8,12,5,12,12,12", "1:8+9:6+15:4");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0][0] + "/" + registered[0][1] + " " + registered[0][5] + " " +
                registered[0][6] + " " + registered[0][8] + " " + registered[0][10] + " " +
                registered[0][12],
            "20260120/5 4300000001 A-7 100 21 121");
  ExpectBooksInOrder(books);
  const ProgramResult checked = Hledger(books, {"print"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

// A purchase invoice registered from the journal window with its payment schedule: the schedule
// is generated (the total in 3 monthly instalments that add up to it exactly, the remainder on
// the last), shown in its grid and kept in the payments file under the entry's key; then the
// entry (purchases, input VAT, the supplier) is written. Without instalments no schedule is asked
// for; a schedule cancelled in its grid registers nothing; an entry refused after its schedule was
// kept takes the schedule back with it.
TEST(JournalEntriesTest, APurchaseInvoiceIsRegisteredWithItsPaymentSchedule) {
  const std::string form =
      "text:02-10-26\nEnter\ntext:7\nEnter\ntext:4000000001\nEnter\ntext:F-123\nEnter\n"
      "text:1000\nEnter\ntext:21\nEnter\ntext:";
  const std::string generated = "Enter\nEnter\nEnter\nEnter\n";  // first date, pays, spacing
  const Texts written = {"7/1 PI 6000000000| 1000", "7/2 PI 4720000000| 210",
                         "7/3 PI |4000000001 1210"};
  const Texts by_hand = {"7/1  6290000000|5720000001 10", "7/2  6290000000|5720000001 10"};
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> schedule;  // pay date and amount of each instalment
    bool typed_before;                  // entry 7 of that day typed by hand first
    Texts lines;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {"three instalments",
       form + "3\nEnter\n" + generated + "click:3100\n",
       {"20260210 403.33", "20260310 403.33", "20260410 403.34"},
       false,
       written,
       0,
       ""},
      {"paid at once", form + "0\nEnter\n", {}, false, written, 0, ""},
      {"the schedule cancelled",
       form + "2\nEnter\n" + generated + "Esc\n",
       {},
       false,
       {},
       0,
       "User Canceled"},
      // The schedule kept, then the entry refused: the schedule goes with it.
      {"the entry refused after its schedule",
       form + "3\nEnter\n" + generated + "click:3100\n",
       {},
       true,
       by_hand,
       engine::kExitBadInput,
       "The journal has this entry already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Books books;
    if (c.typed_before) {
      ASSERT_EQ(
          books.Journal(Open("02-10-26", "7") + TypedLines({Both("H1"), Both("H2")}) + "Ctrl+End\n")
              .exit_code,
          0);
    }
    books.Write("input.txt", "LnNavMain CODOCS;1,1,-1,-1,9\r\nAcceptRun COENTRIES,3\r\n");
    books.Write("keys.txt", c.keys);
    const ProgramResult r =
        books.Run(kLedger, {"/INPUT:input.txt"},
                  {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "s.txt"}});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    std::vector<std::string> schedule;
    long cents = 0;
    for (const auto& f : ReadRecordFields(books, "copay", "8,6,4,8,9,10,1,8", "1:8+9:6+15:4")) {
      EXPECT_EQ(f[0] + "/" + f[1], "20260210/7");
      schedule.push_back(f[3] + " " + f[4]);
      cents += std::lround(std::stod(f[4]) * 100);
    }
    EXPECT_EQ(schedule, c.schedule);
    if (!schedule.empty()) {
      EXPECT_EQ(cents, 121000);  // the invoice's total, to the cent
      EXPECT_NE(books.Read("s.txt").find("403.34"), std::string::npos);  // shown in the grid
    }
    std::vector<std::string> lines;
    for (const auto& f : books.Records()) {
      lines.push_back(f[1] + "/" + f[2] + " " + f[3] + " " + f[4] + "|" + f[5] + " " + f[6]);
    }
    EXPECT_EQ(lines, c.lines);
    ExpectBooksInOrder(books);
    const ProgramResult checked = Hledger(books, {"print"});
    EXPECT_EQ(checked.exit_code, 0) << checked.err;
  }
}

// An invoice registered under the number of an entry typed by hand on that date is refused with
// the entry named, and nothing changes: the hand-typed lines stay, no key is written twice, no
// register record or balance is added.
TEST(JournalEntriesTest, ARegistrationNeverWritesIntoAnEntryTypedByHand) {
  Books books;
  ASSERT_EQ(
      books.Journal(Open("02-10-26", "7") + TypedLines({Both("H1"), Both("H2")}) + "Ctrl+End\n")
          .exit_code,
      0);
  const auto periods = ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys);
  books.Write("input.txt", "LnNavMain CODOCS;1,1,-1,-1,9\r\nAcceptRun COENTRIES,2\r\n");
  books.Write("keys.txt",
              "text:02-10-26\nEnter\ntext:7\nEnter\ntext:4300000001\nEnter\ntext:A-7\nEnter\n"
              "text:100\nEnter\ntext:21\nEnter\n");
  const ProgramResult r = books.Run(kLedger, {"/INPUT:input.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("The journal has this entry already: 20260210     7"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("QNC1#"), std::string::npos) << r.err;  // the entry's difference is set
  EXPECT_EQ(books.Lines(), Texts({"7/1 H1", "7/2 H2"}));
  ExpectUniqueKeys(books);
  EXPECT_TRUE(ReadRecordFields(books, "coregis", "8,6,4,1,6,10,15,8,12,5,12,12,12", "1:8+9:6+15:4")
                  .empty());
  EXPECT_EQ(ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys), periods);
}

// From the menu, without the journal window, a registration writes a new entry of its own: the
// entry number typed, or without one the number after the last entry of the invoice's year. An
// account the chart lacks refuses the registration with its reason, and nothing is written.
TEST(JournalEntriesTest, ARegistrationFromTheMenuWritesAnEntryOfItsOwn) {
  Books books;
  books.Write("input.txt", "AcceptRun COENTRIES,2\r\n");
  const auto registration = [&books](const std::string& entry, const std::string& account,
                                     const std::string& document) {
    books.Write("keys.txt", "text:01-20-26\nEnter\ntext:" + entry + "\nEnter\ntext:" + account +
                                "\nEnter\ntext:" + document +
                                "\nEnter\ntext:100\nEnter\ntext:21\n"
                                "Enter\nEnter\n");
    return books.Run(kLedger, {"/INPUT:input.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  };
  ProgramResult r = registration("5", "4300000001", "A-7");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("INTERNALERROR"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Entry 5 of 01-20-2026 written."), std::string::npos) << r.err;
  r = registration("", "4300000001", "A-8");
  EXPECT_NE(r.err.find("Entry 6 of 01-20-2026 written."), std::string::npos) << r.err;
  r = registration("", "4309999999", "A-9");
  EXPECT_NE(r.err.find("Account 4309999999 is not in the chart of accounts"), std::string::npos)
      << r.err;
  std::vector<std::string> lines;
  for (const auto& f : books.Records()) {
    lines.push_back(f[1] + "/" + f[2] + " " + f[3] + " " + f[4] + "|" + f[5] + " " + f[6] + " " +
                    f[8]);
  }
  EXPECT_EQ(lines, Texts({"5/1 SI 4300000001| 121 A-7", "5/2 SI |7000000000 100 A-7",
                          "5/3 SI |4770000000 21 A-7", "6/1 SI 4300000001| 121 A-8",
                          "6/2 SI |7000000000 100 A-8", "6/3 SI |4770000000 21 A-8"}));
  EXPECT_EQ(
      ReadRecordFields(books, "coregis", "8,6,4,1,6,10,15,8,12,5,12,12,12", "1:8+9:6+15:4").size(),
      2u);
  ExpectBooksInOrder(books);
  const ProgramResult checked = Hledger(books, {"print"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

}  // namespace
}  // namespace orvendal::e2e
