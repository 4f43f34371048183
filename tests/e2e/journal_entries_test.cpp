// The journal's entries in the real ledger program on its bundled application: the order numbers
// of an entry's lines as lines are inserted and deleted in the journal window, the repair of a
// line key found twice, entry numbers asked from a procedure, the renumbering of entries over a
// period, and the journal read back from disk by the independent reader and handed to hledger,
// which must accept every entry as balanced and agree that renumbering changed no balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"
#include "journal_books.h"
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

using namespace journal;

// The line-order cases: insert before line 3 of 1-5, delete it again, insert and delete at once,
// append after the last line; Esc on an inserted line leaves no gap in the numbers.
TEST(JournalEntriesTest, LinesKeepConsecutiveOrderNumbers) {
  Books books;
  ASSERT_EQ(books
                .Journal(Open("01-31-26", "1") +
                         TypedLines({Both("L1"), Both("L2"), Both("L3"), Both("L4"), Both("L5")}) +
                         "Ctrl+End\n")
                .exit_code,
            0);
  ASSERT_EQ(books.Lines(), Texts({"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L4", "1/5 L5"}));

  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"insert before line 3",
       "Down\nDown\nF9\ntext:6290000000\nEnter\ntext:5720000001\nEnter\ntext:10\nEnter\n"
       "text:New\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 New", "1/4 L3", "1/5 L4", "1/6 L5"}},
      {"delete line 3",
       "Down\nDown\nF8\ntext:Y\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L4", "1/5 L5"}},
      {"delete a line inserted and not written",
       "Down\nDown\nF9\nF8\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L4", "1/5 L5"}},
      {"delete line 4",
       "Down\nDown\nDown\nF8\ntext:Y\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L5"}},
      {"a new line after line 4",
       "Down\nDown\nDown\nDown\ntext:6290000000\nEnter\ntext:5720000001\nEnter\ntext:10\n"
       "Enter\ntext:Added\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L5", "1/5 Added"}},
      {"Esc on a line inserted and not written",
       "Down\nDown\nF9\nEsc\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L5", "1/5 Added"}},
      {"Esc on an inserted line half typed",
       "Down\nF9\ntext:6290000000\nEnter\nEsc\nCtrl+End\n",
       {"1/1 L1", "1/2 L2", "1/3 L3", "1/4 L5", "1/5 Added"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult r = books.Journal(Open("01-31-26", "1") + c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(books.Lines(), c.lines);
    ExpectUniqueKeys(books);
  }
  ExpectBooksInOrder(books);
  const ProgramResult checked = Hledger(books, {"print"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

// A line written while its key is on disk twice (lines numbered 1, 2, 2, 3): the later line 3
// becomes 4, the line just written keeps 2 and the other line numbered 2 becomes 3, nothing is
// lost, and the repair is logged.
TEST(JournalEntriesTest, ALineKeyFoundTwiceIsRepaired) {
  Books books;
  std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
  const std::pair<int, const char*> lines[] = {{1, "A"}, {2, "B"}, {2, "C"}, {3, "D"}};
  for (const auto& [number, text] : lines) {
    insert += "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260131'\r\nENTRY{9}=1\r\nN_LINE{9}=" +
              std::to_string(number) +
              "\r\nASSET_ACC{9}='6290000000'\r\nPASS_ACC{9}='5720000001'\r\nAMOUNT{9}=5\r\n"
              "CONCEPT{9}='" +
              text + "'\r\nRC_INSERT 'cojournal'\r\n";
  }
  ASSERT_EQ(books.Procedure(insert).exit_code, 0);
  // Line 2 (B) changed and left.
  const ProgramResult r = books.Journal(
      Open("01-31-26", "1") + "Down\nEnter\nEnter\nEnter\ntext:B2\nEnter\ntext:Y\n" + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(books.Lines(), Texts({"1/1 A", "1/2 B2", "1/3 C", "1/4 D"}));
  ExpectUniqueKeys(books);
  const std::string log = books.Read(books.Find("COlog.txt"));
  EXPECT_NE(log.find("NavsOrderUnique: 20260131     1"), std::string::npos) << log;
}

// AcGetEntryNum from a procedure: on an empty journal 1; with entries 1 to 3 on the date the next
// is 4 while the entry before balances (QNC1# 0), and stays 3 while it does not.
TEST(JournalEntriesTest, EntryNumbersFollowTheJournalAndTheRunningDifference) {
  Books books;
  const auto ask = [&books](const std::string& qnc, const std::string& date) {
    EXPECT_EQ(
        books
            .Procedure("FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\nQNC1#=" + qnc +
                       "\r\nX=WRITE('n.txt';-3;'n'+FN$TRIM(AcGetEntryNum('" + date + "';0;1)))\r\n")
            .exit_code,
        0);
    // The number after its mark (a zero is written as nothing).
    const std::string text = books.Read("n.txt").substr(1);
    return text.empty() ? 0 : std::stoi(text);
  };
  EXPECT_EQ(ask("0", "20260131"), 1);
  EXPECT_EQ(ask("12.5", "20260131"), 0);
  std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
  for (const auto& [date, entry] : std::vector<std::pair<std::string, int>>{
           {"20260105", 1}, {"20260131", 2}, {"20260131", 3}, {"20260210", 4}}) {
    insert += "X=FILELOCATE('NEW';9)\r\nDATE{9}='" + date +
              "'\r\nENTRY{9}=" + std::to_string(entry) +
              "\r\nN_LINE{9}=1\r\nASSET_ACC{9}='6290000000'\r\nPASS_ACC{9}='5720000001'\r\n"
              "AMOUNT{9}=1\r\nRC_INSERT 'cojournal'\r\n";
  }
  ASSERT_EQ(books.Procedure(insert).exit_code, 0);
  EXPECT_EQ(ask("0", "20260131"), 4);
  EXPECT_EQ(ask("-3", "20260131"), 3);
  EXPECT_EQ(ask("0", "20260120"), 2);
  EXPECT_EQ(ask("0", "20261231"), 5);
}

// A line moved to another entry by typing that entry's number (AcGetEntryNum from a procedure, on
// line 2 of entry 1): into an entry the journal lacks it becomes its line 1; into entry 2 it asks
// (message 1003) and, confirmed, follows that entry's last line; either way the later lines of
// entry 1 move down one. Declined, the journal on disk stays as it was.
TEST(JournalEntriesTest, ALineMovesToAnotherEntry) {
  struct Case {
    const char* name;
    int to;
    const char* answer;
    int entry;  // _LENT# afterwards
    Texts lines;
  };
  const Case cases[] = {
      {"a new entry", 5, "", 5, {"1/1 A", "1/2 C", "1/3 D", "2/1 E", "2/2 F", "5/1 B"}},
      {"an entry confirmed",
       2,
       "text:y\n",
       2,
       {"1/1 A", "1/2 C", "1/3 D", "2/1 E", "2/2 F", "2/3 B"}},
      {"an entry declined",
       2,
       "text:n\n",
       1,
       {"1/1 A", "1/2 B", "1/3 C", "1/4 D", "2/1 E", "2/2 F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
    const std::tuple<int, int, const char*> lines[] = {{1, 1, "A"}, {1, 2, "B"}, {1, 3, "C"},
                                                       {1, 4, "D"}, {2, 1, "E"}, {2, 2, "F"}};
    for (const auto& [entry, number, text] : lines) {
      insert += "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260131'\r\nENTRY{9}=" + std::to_string(entry) +
                "\r\nN_LINE{9}=" + std::to_string(number) +
                "\r\nASSET_ACC{9}='6290000000'\r\nPASS_ACC{9}='5720000001'\r\nAMOUNT{9}=5\r\n"
                "CONCEPT{9}='" +
                text + "'\r\nRC_INSERT 'cojournal'\r\n";
    }
    ASSERT_EQ(books.Procedure(insert).exit_code, 0);
    const auto before = books.Records();
    books.Write("STEP.PRC",
                "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n"
                "X=FILEFIND('20260131     1   2';9;1)\r\n"
                "X=AcGetEntryNum('20260131';" +
                    std::to_string(c.to) + ")\r\nX=WRITE('n.txt';-3;'n'+FN$TRIM(_LENT#))\r\n");
    books.Write("keys.txt", c.answer);
    const ProgramResult r =
        books.Run(kLedger, {"/RUN:'PrcExec STEP.PRC'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("The entry exists already. Continue?") != std::string::npos, c.to == 2)
        << r.err;
    EXPECT_EQ(books.Read("n.txt"), "n" + std::to_string(c.entry));
    EXPECT_EQ(books.Lines(), c.lines);
    ExpectUniqueKeys(books);
    if (c.entry == 1) {
      EXPECT_EQ(books.Records(), before);
    }
  }
}

// A journal window whose lines show their TYPE (fixtures/journal): leaving a line of a predefined
// entry whose TYPE was changed runs the maintenance of entry 5 of WINDOWS$ instead, and the line
// stays; a line whose other fields changed, or a line of an entry typed by hand, is left as usual.
TEST(JournalEntriesTest, AChangedPredefinedLineRunsItsMaintenance) {
  struct Case {
    const char* what;
    const char* type;         // the entry's TYPE
    const char* keys;         // on line 1, from its first field
    const char* maintenance;  // what the maintenance wrote ("" when it did not run)
    Texts lines;              // "entry/line concept TYPE" on disk afterwards
  };
  const Case cases[] = {
      {"its type changed, Down",
       "V",
       "Enter\nEnter\nEnter\nEnter\ntext:X\nDown\n",
       "ran:A",
       {"1/1 A V", "1/2 B V"}},
      {"its type changed, Ctrl+End",
       "V",
       "Enter\nEnter\nEnter\nEnter\ntext:X\nCtrl+End\n",
       "ran:A",
       {"1/1 A V", "1/2 B V"}},
      {"its concept changed",
       "V",
       "Enter\nEnter\nEnter\ntext:A2\nDown\nCtrl+End\n",
       "",
       {"1/1 A2 V", "1/2 B V"}},
      {"an entry typed by hand",
       "",
       "Enter\nEnter\nEnter\nEnter\ntext:X\nDown\nCtrl+End\n",
       "",
       {"1/1 A X", "1/2 B "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Books books;
    std::filesystem::copy(kFixtures / "journal", books.apps(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
    for (const auto& [number, text] :
         std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "B"}}) {
      insert += "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260131'\r\nENTRY{9}=1\r\nN_LINE{9}=" +
                std::to_string(number) +
                "\r\nASSET_ACC{9}='6290000000'\r\nPASS_ACC{9}='5720000001'\r\nAMOUNT{9}=5\r\n"
                "CONCEPT{9}='" +
                text + "'\r\nTYPE{9}='" + c.type + "'\r\nRC_INSERT 'cojournal'\r\n";
    }
    ASSERT_EQ(books.Procedure(insert).exit_code, 0);
    books.Write("keys.txt", Open("01-31-26", "1") + c.keys);
    const ProgramResult r = books.Run(kLedger, {"/RUN:'LnNavMain JRNTYPE;1,1,-1,-1,9'"},
                                      {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const bool ran = std::filesystem::exists(std::filesystem::path(books.work()) / "maint.txt");
    EXPECT_EQ(ran ? books.Read("maint.txt") : std::string(), c.maintenance);
    Texts lines;
    for (const auto& f : books.Records()) {
      lines.push_back(f[1] + "/" + f[2] + " " + f[7] + " " + f[3]);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.lines);
  }
}

// Renumbering January from 10: entries 3, 3, 7 on the 5th and 2 on the 12th become 10, 10, 11
// and 12, entries 14 and 15 on the 26th 13 and 14; February stays; hledger accepts the journal and
// its balances are those of before.
TEST(JournalEntriesTest, RenumberingAPeriodKeepsEveryBalance) {
  Books books;
  std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
  struct Line {
    const char* date;
    int entry;
    int line;
    const char* debit;
    const char* credit;
    const char* amount;
  };
  const Line lines[] = {
      {"20260105", 3, 1, "4300000001", "", "121"},
      {"20260105", 3, 2, "", "7000000000", "100"},
      {"20260105", 3, 3, "", "4770000000", "21"},
      {"20260105", 7, 1, "6000000000", "", "50"},
      {"20260105", 7, 2, "", "4000000001", "50"},
      {"20260112", 2, 1, "5720000001", "", "121"},
      {"20260112", 2, 2, "", "4300000001", "121"},
      // Numbered from 13, entry 14 would take the number entry 15 still has.
      {"20260126", 14, 1, "6260000000", "5720000001", "4"},
      {"20260126", 15, 1, "6290000000", "5720000001", "6"},
      {"20260203", 1, 1, "6260000000", "", "8"},
      {"20260203", 1, 2, "", "5720000001", "8"},
  };
  for (const Line& l : lines) {
    insert += std::string("X=FILELOCATE('NEW';9)\r\nDATE{9}='") + l.date +
              "'\r\nENTRY{9}=" + std::to_string(l.entry) +
              "\r\nN_LINE{9}=" + std::to_string(l.line) + "\r\nASSET_ACC{9}='" + l.debit +
              "'\r\nPASS_ACC{9}='" + l.credit + "'\r\nAMOUNT{9}=" + l.amount +
              "\r\nRC_INSERT 'cojournal'\r\n";
  }
  ASSERT_EQ(books.Procedure(insert).exit_code, 0);
  const ProgramResult before = Hledger(books, {"balance", "--flat", "-O", "csv"});
  ASSERT_EQ(before.exit_code, 0) << before.err;
  const auto periods = ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys);

  books.Write("input.txt", "AcceptRun COENTRIES,1\r\n");
  books.Write("keys.txt", "text:01-01-26\nEnter\ntext:01-31-26\nEnter\ntext:10\nEnter\n");
  const ProgramResult r = books.Run(kLedger, {"/INPUT:input.txt"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> keys;
  for (const auto& f : books.Records()) keys.push_back(f[0] + "/" + f[1] + "/" + f[2]);
  EXPECT_EQ(keys, Texts({"20260105/10/1", "20260105/10/2", "20260105/10/3", "20260105/11/1",
                         "20260105/11/2", "20260112/12/1", "20260112/12/2", "20260126/13/1",
                         "20260126/14/1", "20260203/1/1", "20260203/1/2"}));
  const ProgramResult after = Hledger(books, {"balance", "--flat", "-O", "csv"});
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys), periods);
}

// F2 on the amount of the line that closes an entry fills the difference; an entry left while
// it does not balance asks first, and "no" keeps it open for the line that balances it.
TEST(JournalEntriesTest, F2BalancesAnEntryAndAnUnbalancedOneIsNeverLeftSilently) {
  Books books;
  const ProgramResult r = books.Journal(
      Open("02-10-26", "1") +
      "text:4000000001\nEnter\nEnter\ntext:60.50\nEnter\ntext:Supplier\nEnter\ntext:Y\n"
      "Enter\ntext:5720000001\nEnter\nF2\nEnter\ntext:Payment\nCtrl+End\n" +
      Open("02-11-26", "2") +
      "text:6260000000\nEnter\nEnter\ntext:30\nEnter\ntext:Fee\nCtrl+End\n" +
      "text:N\nEnter\ntext:Y\nEnter\ntext:5720000001\nEnter\nF2\nEnter\ntext:Bank fee\n" +
      "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = books.Read("screens.txt");
  EXPECT_EQ(Occurrences(screens, "The entry does not balance (difference -30"), 1u) << screens;
  std::vector<std::string> lines;
  for (const auto& f : books.Records()) {
    lines.push_back(f[1] + "/" + f[2] + " " + f[4] + "|" + f[5] + " " + f[6]);
  }
  EXPECT_EQ(lines, Texts({"1/1 4000000001| 60.5", "1/2 |5720000001 60.5", "2/1 6260000000| 30",
                          "2/2 |5720000001 30"}));
  ExpectBooksInOrder(books);
  const ProgramResult checked = Hledger(books, {"print"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

// On a terminal: the journal from the menu, a bank payment typed with F2 balancing it, a line
// inserted in the middle of the entry, and the program closed; the journal on disk is numbered
// in order and hledger accepts it.
TEST(JournalEntriesTest, AJournalEntryIsTypedOnATerminal) {
  ASSERT_FALSE(TmuxProgram().empty()) << "tmux is needed (scripts/setup installs it)";
  Books books;
  TmuxSession tmux(80, 24);
  ASSERT_TRUE(tmux.Start(books.work(), kLedger, kTerminalEnv)) << tmux.error();
  const auto joined = [&tmux] { return Joined(tmux.Capture()); };
  ASSERT_TRUE(tmux.WaitFor("Orvendal Accounts")) << joined();
  tmux.Keys({"F10", "J", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Renumber entries")) << joined();
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Date: ________")) << joined();
  const auto type = [&tmux](const std::string& text) {
    tmux.Literal(text);
    tmux.Keys({"Enter"});
  };
  type("03-02-26");
  type("1");
  ASSERT_TRUE(tmux.WaitFor("Line editing")) << joined();
  type("4000000001");
  tmux.Keys({"Enter"});
  type("80");
  type("Supplier 1");
  ASSERT_TRUE(tmux.WaitFor("Data changed")) << joined();
  tmux.Keys({"y"});
  tmux.Keys({"Enter"});
  type("5720000001");
  tmux.Keys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("80.00")) << joined();
  tmux.Keys({"Enter"});
  type("Bank");
  ASSERT_TRUE(tmux.WaitFor("Data changed")) << joined();
  tmux.Keys({"y"});
  // A line inserted before the second: a bank fee paid with the payment.
  tmux.Keys({"Up", "F9"});
  type("6260000000");
  type("5720000001");
  type("2");
  tmux.Literal("Fee");
  tmux.Keys({"C-End"});
  ASSERT_TRUE(tmux.WaitFor("New/Print Disabled")) << joined();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("F10 or Alt")) << joined();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Close the program?")) << joined();
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << joined();
  EXPECT_EQ(books.Lines(), Texts({"1/1 Supplier 1", "1/2 Fee", "1/3 Bank"}));
  ExpectUniqueKeys(books);
  ExpectBooksInOrder(books);
  const ProgramResult checked = Hledger(books, {"print"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

// What a user got wrong is refused as it is typed, with its reason, and nothing of it reaches
// the books: an account the chart lacks (its creation declined), a group of the chart, an amount
// larger than the field holds. The largest amount that fits is taken, and its line deleted again
// leaves every balance as it was; the entry left unbalanced is asked about twice, No (the
// default) keeping it open. An account the chart lacks is created when the user says so.
TEST(JournalEntriesTest, WrongLinesAreRefusedAsTypedAndTheBooksStayInOrder) {
  Books books;
  const ProgramResult r = books.Journal(
      Open("03-31-26", "901") +
      "text:6999999999\nEnter\ntext:n\nEnter\n"  // not created: typed again
      "text:572\nEnter\nEnter\n"                 // a group: typed again
      "text:5720000001\nEnter\nEnter\n"
      "text:999999999999\nEnter\nEnter\n"  // too large: typed again
      "text:999999999.99\nEnter\ntext:Huge\nEnter\ntext:y\n"
      "Up\nF8\ntext:y\n"  // the huge line deleted
      "text:5720000001\nEnter\nEnter\ntext:100\nEnter\ntext:Unbalanced\nEnter\ntext:y\n"
      "Esc\nEnter\n"  // not left: No is the default
      "Esc\ntext:y\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* said :
       {"Account 6999999999 is not in the chart of accounts. Create it? [No]",
        "Account 6999999999 is not in the chart of accounts: create it (Files, Chart of accounts)",
        "572 is a group of the chart of accounts: post to one of its accounts (10 digits)",
        "Please check: 999999999999 does not fit this field: at most 999999999.99",
        "Leave it unbalanced? [No]", "Leave it unbalanced? [Yes]"}) {
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
  }
  std::vector<std::string> lines;
  for (const auto& f : books.Records()) {
    lines.push_back(f[1] + "/" + f[2] + " " + f[4] + "|" + f[5] + " " + f[6] + " " + f[7]);
  }
  EXPECT_EQ(lines, Texts({"901/1 5720000001| 100 Unbalanced"}));
  EXPECT_EQ(ReadRecords(books, "coaccount", "10,40,14,14,4,1", "1:10").count("6999999999"), 0u);
  ExpectBooksInOrder(books);

  // Created when the user says so: its name asked, the line posted to it.
  const ProgramResult created = books.Journal(
      Open("03-31-26", "902") +
      "text:6999999999\nEnter\ntext:y\ntext:Trade fair stand\nEnter\ntext:5720000001\nEnter\n"
      "text:250\nEnter\ntext:Stand\nEnter\ntext:y\nEsc\nEsc\n");
  EXPECT_EQ(created.exit_code, 0) << created.err;
  const auto accounts = ReadRecords(books, "coaccount", "10,40,14,14,4,1", "1:10");
  ASSERT_EQ(accounts.count("6999999999"), 1u);
  EXPECT_EQ(accounts.at("6999999999").substr(0, 17), "Trade fair stand|");
  EXPECT_EQ(books.Records().size(), 2u);
  ExpectBooksInOrder(books);
}

// Import stores records a procedure prepared: mode 0 the journal's current record with its
// relational updates (the period balances follow), mode 1 the register's, mode 2 the records an
// import definition's conditions build; a definition whose check fails stores nothing (126).
TEST(JournalEntriesTest, ImportStoresPreparedRecords) {
  Books books;
  books.WriteApp("IMP.PPN",
                 "01 SET$=\"N=0;1\"\r\n01 RD_COND$=\"N=N+1\"\r\n"
                 "01 WR_EXP$=\"DATE{9}='20260302';ENTRY{9}=2;N_LINE{9}=N;"
                 "ASSET_ACC{9}=CHK$(N==1;'6260000000';'');PASS_ACC{9}=CHK$(N==2;'5720000001';'');"
                 "AMOUNT{9}=3;1\"\r\n01 EOT_EXP$=\"N>=2\"\r\n"
                 "02 ALARM$=\"0\"\r\n02 WR_EXP$=\"1\"\r\n");
  const ProgramResult r = books.Procedure(
      "FILESELECT 'coaccount;4,cobalance;4,coregis;4,cojournal'\r\n"
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260301'\r\nENTRY{9}=1\r\nN_LINE{9}=1\r\n"
      "ASSET_ACC{9}='5720000001'\r\nPASS_ACC{9}='7690000000'\r\nAMOUNT{9}=7\r\n"
      "S0=Import(0)\r\n"
      "X=FILELOCATE('NEW';6)\r\nDATE{6}='20260301'\r\nENTRY{6}=1\r\nN_LINE{6}=1\r\n"
      "DOCUMENT{6}='R-1'\r\nS1=Import(1)\r\n"
      "S2=Import(2;'IMP,1')\r\nS3=Import(2;'IMP,2')\r\n"
      "X=WRITE('s.txt';-3;'s'+FN$TRIM(S0)+','+FN$TRIM(S1)+','+FN$TRIM(S2)+','+FN$TRIM(S3))\r\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(books.Read("s.txt"), "s,,,126");
  EXPECT_EQ(books.Lines(), Texts({"1/1 ", "2/1 ", "2/2 "}));
  EXPECT_EQ(
      ReadRecordFields(books, "coregis", "8,6,4,1,6,10,15,8,12,5,12,12,12", "1:8+9:6+15:4").size(),
      1u);
  // The period balance of the income account for March holds the line stored by mode 0.
  bool income = false;
  for (const auto& f : ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys)) {
    if (f[0] == "7690000000" && f[1] == "20260301") income = f[3] == "7";
  }
  EXPECT_TRUE(income);
}

// A sale or purchase invoice entered from the journal window's import choices (F7): the chosen
// concept's form asks the party, the invoice, the base and the VAT rate; the base and VAT lines
// come filled and the party's line is left to F2, which balances the entry; hledger accepts it
// as balanced.
TEST(JournalEntriesTest, AnInvoiceEnteredFromAPredefinedConceptIsBalancedByF2) {
  struct Case {
    std::string choice, party;
    Texts lines;
  };
  const Case cases[] = {
      {"Enter\n",
       "4300000001",
       {"20260120/5/1  |7000000000 1000 Invoice A-7", "20260120/5/2  |4770000000 210 Invoice A-7",
        "20260120/5/3  4300000001| 1210 Invoice A-7"}},
      {"Down\nEnter\n",
       "4000000001",
       {"20260120/5/1  6000000000| 1000 Invoice A-7", "20260120/5/2  4720000000| 210 Invoice A-7",
        "20260120/5/3  |4000000001 1210 Invoice A-7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.party);
    Books books;
    const ProgramResult r =
        books.Journal(Open("01-20-26", "5") + "F7\n" + c.choice + "text:" + c.party +
                      "\nEnter\ntext:A-7\nEnter\ntext:1000\nEnter\ntext:21\nEnter\n" +
                      // The party's line is current: its amount, F2, and the entry ends.
                      "Enter\nEnter\nF2\nCtrl+End\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(books.Read("screens.txt").find("Import Window"), std::string::npos);
    std::vector<std::string> lines;
    for (const auto& f : books.Records()) {
      lines.push_back(f[0] + "/" + f[1] + "/" + f[2] + " " + f[3] + " " + f[4] + "|" + f[5] + " " +
                      f[6] + " " + f[7]);
    }
    EXPECT_EQ(lines, c.lines);
    ExpectUniqueKeys(books);
    const ProgramResult balance = Hledger(books, {"balance", "-N", "--flat", "a:" + c.party});
    EXPECT_EQ(balance.exit_code, 0) << balance.err;
    EXPECT_NE(balance.out.find("1210"), std::string::npos) << balance.out;
    ExpectBooksInOrder(books);
  }
  // A party's account the chart lacks is refused in the import's form: nothing is imported.
  Books books;
  const ProgramResult r =
      books.Journal(Open("01-20-26", "5") + "F7\nEnter\ntext:4309999999\nEnter\nEnter\nEsc\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Please check: Account 4309999999 is not an account of the chart"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(books.Records().empty());
}

// Esc in the import form imports nothing: the entry keeps only the line typed before it.
TEST(JournalEntriesTest, AnImportFormCancelledImportsNothing) {
  Books books;
  const ProgramResult r = books.Journal(Open("01-20-26", "5") + TypedLines({Both("Fee")}) +
                                        "F7\nEnter\nEsc\n" + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(books.Lines(), Texts({"5/1 Fee"}));
}

}  // namespace
}  // namespace orvendal::e2e
