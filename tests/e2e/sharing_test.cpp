// Two copies of the ledger on one data folder, and a file system that refuses writes: a save
// never overwrites another copy's change, postings from two copies at once all reach the account
// totals, and writes that fail leave books that the next start opens whole. What reached the disk
// is read back by an independent reader of the data and index files (tests/tools/read_records.py).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kDictionary =
    "01*  *00accounts\r\n"
    "01       006 ACODE\r\n"
    "01       020 ANAME\r\n"
    "01       012 2BALANCE\r\n"
    "02*  *00movements\r\n"
    "02       006 ANUM\r\n"
    "02       006 AACCOUNT\r\n"
    "02       010 2AMOUNT\r\n"
    "03*  *00receipts\r\n"
    "03       006 ANUM\r\n"
    "03       006 AACCOUNT\r\n"
    "03       010 2AMOUNT\r\n"
    "31<0001006>\r\n"
    "32<0001006>\r\n"
    "32<00070060001006>\r\n"
    "33<0001006>\r\n"
    "33<00070060001006>\r\n"
    "62:1R1K1=ACCOUNT{2}:2R9K1=NUM{2}\r\n"
    "63:1R1K1=ACCOUNT{3}:3R9K1=NUM{3}\r\n";

// Every save of a movement or a receipt keeps its account's balance.
constexpr const char* kRelations =
    "0201FILEREL(2;1;1;4;BALANCE{1}=BALANCE{1}+_SGN*AMOUNT{2})\r\n"
    "0301FILEREL(3;1;1;4;BALANCE{1}=BALANCE{1}+_SGN*AMOUNT{3})\r\n";

std::map<std::string, std::string> Accounts(const AppFolder& app) {
  return ReadRecords(app, "accounts", "6,20,12", "1:6");
}

// The movements or the receipts.
std::map<std::string, std::string> Postings(const AppFolder& app, const std::string& file) {
  return ReadRecords(app, file, "6,6,10", "1:6,7:6+1:6");
}

// Each account's balance next to the sum of its movements, both in cents.
struct Totals {
  std::map<std::string, long> balances;
  std::map<std::string, long> sums;
};

long Cents(const std::string& text) {
  return text.empty() ? 0 : std::lround(std::stod(text) * 100);
}

Totals TotalsOnDisk(const AppFolder& app) {
  Totals totals;
  for (const auto& [code, rest] : Accounts(app)) {
    totals.balances[code] = Cents(rest.substr(rest.find('|') + 1));
    totals.sums[code] = 0;
  }
  for (const char* file : {"movements", "receipts"}) {
    for (const auto& [number, rest] : Postings(app, file)) {
      totals.sums[rest.substr(0, rest.find('|'))] += Cents(rest.substr(rest.find('|') + 1));
    }
  }
  return totals;
}

// A ledger application with the two files, accounts A100 "Cash" and A200 "Bank" at 10.00 each.
class Books : public AppFolder {
 public:
  Books() : AppFolder("ledger") {
    WriteApp("CODICC.DAT", kDictionary);
    WriteApp("CORELUP.DAT", kRelations);
    std::string setup = "FILESELECT 'accounts;4'\r\n";
    for (const char* account : {"A100Cash", "A200Bank"}) {
      const std::string a = account;
      setup += "X=FILELOCATE('NEW';1)\r\nCODE{1}='" + a.substr(0, 4) + "'\r\nNAME{1}='" +
               a.substr(4) + "'\r\nBALANCE{1}=10\r\nRC_INSERT 'accounts'\r\n";
    }
    Write("SETUP.PRC", setup);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }

  // Starts the procedure `name` in a copy of the ledger that goes on beside the test.
  std::unique_ptr<RunningProgram> Start(const std::string& name) const {
    return std::make_unique<RunningProgram>(kLedger, Prepared({"/RUN:'PrcExec " + name + "'"}));
  }

  // Waits until the file appears in work/ (a running copy's sign that it got that far).
  bool WaitFor(const std::string& name) const {
    for (int i = 0; i < 3000 && !Has(name); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Has(name);
  }
};

// Copy B reads account A100 and waits; copy A changes the account and saves; then B makes its
// own change and saves.
TEST(SharingTest, ASaveNeverOverwritesAnotherCopysChange) {
  struct Case {
    const char* name;
    const char* a_change;  // statements before A's save command
    const char* a_save;
    const char* b_change;
    const char* b_save;
    int b_exit;
    const char* a100;  // the account on disk afterwards; empty: deleted
  };
  const Case cases[] = {
      {"the same field", "BALANCE{1}=50", "RC_WRITE", "BALANCE{1}=99", "RC_WRITE",
       engine::kExitConflict, "Cash|50"},
      {"another field", "BALANCE{1}=50", "RC_WRITE", "NAME{1}='Petty cash'", "RC_WRITE", 0,
       "Petty cash|50"},
      {"a changed record deleted", "BALANCE{1}=50", "RC_WRITE", "", "RC_DELETE",
       engine::kExitConflict, "Cash|50"},
      {"a deleted record changed", "", "RC_DELETE", "NAME{1}='Petty cash'", "RC_WRITE",
       engine::kExitConflict, ""},
      {"nothing changed meanwhile", "", "; no save", "BALANCE{1}=99", "RC_WRITE", 0, "Cash|99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    books.Write("B.PRC", std::string("FILESELECT 'accounts;4'\r\nX=FILEFIND('A100';1;1)\r\n"
                                     "X=WRITE('b-read.txt';-3;'read')\r\n"
                                     "DO_WHILE FN#FLEN('go.txt')==0\r\nX=0\r\nLOOP\r\n") +
                             c.b_change + "\r\n" + c.b_save + " 'accounts'\r\n");
    books.Write("A.PRC", std::string("FILESELECT 'accounts;4'\r\nX=FILEFIND('A100';1;1)\r\n") +
                             c.a_change + "\r\n" + c.a_save +
                             " 'accounts'\r\nX=WRITE('go.txt';-3;'go')\r\n");
    std::unique_ptr<RunningProgram> b = books.Start("B.PRC");
    ASSERT_TRUE(books.WaitFor("b-read.txt"));
    const ProgramResult a = books.Run(kLedger, {"/RUN:'PrcExec A.PRC'"});
    EXPECT_EQ(a.exit_code, 0) << a.err;
    const ProgramResult r = b->Wait();
    EXPECT_EQ(r.exit_code, c.b_exit) << r.err;
    if (c.b_exit == engine::kExitConflict) {
      EXPECT_NE(r.err.find("accounts.FD #0: changed by another user"), std::string::npos) << r.err;
    }
    const std::map<std::string, std::string> accounts = Accounts(books);
    if (*c.a100 == '\0') {
      EXPECT_EQ(accounts.count("A100"), 0u);
    } else {
      EXPECT_EQ(accounts.at("A100"), c.a100);
    }
    EXPECT_EQ(accounts.at("A200"), "Bank|10");
  }
}

// Another user holds the accounts file's lock (here the test itself) while a copy saves: the save
// waits, and goes through once the lock is let go; a batch run that waits longer than
// ORVENDAL_LOCK_WAIT allows gives up with the conflict's exit status, naming the file, and changes
// nothing.
TEST(SharingTest, ASaveWaitsForABusyFileOrGivesUpSayingSo) {
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "held");
    Books books;
    // B reads the account and changes it, then saves once the test holds the file.
    books.Write("B.PRC",
                "FILESELECT 'accounts;4'\r\nX=FILEFIND('A100';1;1)\r\nBALANCE{1}=77\r\n"
                "X=WRITE('b-read.txt';-3;'read')\r\nDO_WHILE FN#FLEN('go.txt')==0\r\nX=0\r\n"
                "LOOP\r\nRC_WRITE 'accounts'\r\n");
    RunningProgram b(kLedger, books.Prepared({"/RUN:'PrcExec B.PRC'"},
                                             {{"ORVENDAL_LOCK_WAIT", released ? "600" : "1"}}));
    ASSERT_TRUE(books.WaitFor("b-read.txt"));
    const int held = ::open((books.work() + "/accounts.FD").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    books.Write("go.txt", "go");
    if (released) {
      // B is waiting on the lock (it cannot have saved): let it go.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(Accounts(books).at("A100"), "Cash|10");
      ::flock(held, LOCK_UN);
    }
    const ProgramResult r = b.Wait();
    ::close(held);
    if (released) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(Accounts(books).at("A100"), "Cash|77");
    } else {
      EXPECT_EQ(r.exit_code, engine::kExitConflict) << r.err;
      EXPECT_NE(r.err.find("accounts.FD: in use by another user"), std::string::npos) << r.err;
      EXPECT_EQ(Accounts(books).at("A100"), "Cash|10");
    }
  }
}

// Each copy posts movements and receipts to A100, and some receipts to A300, which no copy has
// created yet: the two copies' saves meet on the same files and the same account totals, and every
// posting reaches its account's balance.
TEST(SharingTest, PostingsFromTwoCopiesAtOnceAllReachTheTotals) {
  Books books;
  constexpr int kCopies = 2;
  constexpr int kRounds = 150;
  std::vector<std::unique_ptr<RunningProgram>> copies;
  for (int n = 1; n <= kCopies; ++n) {
    const std::string copy = std::to_string(n);
    // Round i posts movement n0000i and receipt n0000i, the receipt to A300 every third round.
    std::string post =
        "FILESELECT 'accounts;4,movements;4,receipts'\r\nI#=0\r\nJ=0\r\nDO_WHILE I#<" +
        std::to_string(kRounds) +
        "\r\nI#=I#+1\r\nJ=J+1\r\nA$='A100'\r\nIF J==3\r\nA$='A300'\r\nJ=0\r\nENDIF\r\n";
    for (const char* file : {"2", "3"}) {
      const std::string f = file;
      post += "X=FILELOCATE('NEW';" + f + ")\r\nNUM{" + f + "}=FN$TRIM(" + copy +
              "00000+I#)\r\nACCOUNT{" + f + "}=" + (f == "2" ? "'A100'" : "A$") + "\r\nAMOUNT{" +
              f + "}=I#*0." + copy + f + "-1\r\nRC_INSERT '" + f + ",1'\r\n";
    }
    post += "LOOP\r\nX=WRITE('done" + copy + ".txt';-3;'done')\r\n";
    books.Write("POST" + copy + ".PRC", post);
    copies.push_back(books.Start("POST" + copy + ".PRC"));
  }
  for (int n = 1; n <= kCopies; ++n) {
    const ProgramResult r = copies[n - 1]->Wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(books.Read("done" + std::to_string(n) + ".txt"), "done");
  }
  for (const char* file : {"movements", "receipts"}) {
    EXPECT_EQ(Postings(books, file).size(), size_t{kCopies * kRounds}) << file;
  }
  const Totals totals = TotalsOnDisk(books);
  ASSERT_EQ(totals.balances.size(), 3u);
  for (const auto& [account, balance] : totals.balances) {
    const long opening = account == "A300" ? 0 : 1000;
    EXPECT_EQ(balance, opening + totals.sums.at(account)) << account;
  }
}

// Writes refused part-way through inserts, updates, deletes and an index save, as on a full disk
// (the program may write no file past a size): the run reports the failure naming the file, and
// the next start opens whole books that hold every change the run reported made, each with its
// relational update, and nothing of the change that failed.
TEST(SharingTest, WritesRefusedLikeOnAFullDiskLeaveWholeBooks) {
  Books books;
  // Movements 100001 to 100120 of 1.00 to 120.00, to A100 and A200 in turn: 2,640 bytes of data,
  // 968 of index. Then 100 empty accounts and Z900, whose record lies 3,876 bytes in.
  books.Write(
      "SETUP.PRC",
      "FILESELECT 'accounts;4,movements'\r\nI#=0\r\nA$='A200'\r\n"
      "DO_WHILE I#<120\r\nI#=I#+1\r\nA$=CHK$(A$=='A100';'A200';'A100')\r\n"
      "X=FILELOCATE('NEW';2)\r\nNUM{2}=FN$TRIM(100000+I#)\r\nACCOUNT{2}=A$\r\n"
      "AMOUNT{2}=I#\r\nRC_INSERT 'movements,1'\r\nLOOP\r\n"
      "I#=0\r\nDO_WHILE I#<101\r\nI#=I#+1\r\nX=FILELOCATE('NEW';1)\r\n"
      "CODE{1}=CHK$(I#==101;'Z900';'B'+FN$TRIM(I#+100))\r\nRC_INSERT 'accounts'\r\nLOOP\r\n");
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(Postings(books, "movements").size(), 120u);
  ASSERT_EQ(Accounts(books).at("Z900"), "|");

  // Each step changes movements first to last, noting each change the program reports made.
  enum Kind { kInsert, kUpdate, kMove, kDelete };
  struct Step {
    const char* name;
    Kind kind;
    uint64_t limit;
    int first, last;
    const char* change;   // on movement 1000nn, or on a new one numbered 2000nn
    const char* failing;  // the file named in the failure
  };
  const Step steps[] = {
      {"inserts", kInsert, 3200, 1, 100,
       "X=FILELOCATE('NEW';2)\r\nNUM{2}=N$\r\nACCOUNT{2}='A100'\r\nAMOUNT{2}=2\r\n"
       "RC_INSERT 'movements,1'",
       "movements.FD"},
      {"updates", kUpdate, 1000, 100, 120,
       "X=FILEFIND(N$;2;1)\r\nAMOUNT{2}=AMOUNT{2}+1000\r\nRC_WRITE 'movements,1'", "movements.FD"},
      // Past the marks in the indexes' seals (written in place before a change), short of
      // Z900's record.
      {"relational updates", kMove, 2000, 1, 10,
       "X=FILEFIND(N$;2;1)\r\nACCOUNT{2}='Z900'\r\nRC_WRITE 'movements,1'", "accounts.FD"},
      {"deletes", kDelete, 1000, 100, 120, "X=FILEFIND(N$;2;1)\r\nRC_DELETE 'movements,1'",
       "movements.FD"},
      {"an index save", kDelete, 1000, 1, 20, "X=FILEFIND(N$;2;1)\r\nRC_DELETE 'movements,1'",
       "movements.DIR"},
  };
  std::map<std::string, std::string> expected = Postings(books, "movements");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const bool inserting = step.kind == kInsert;
    books.Write("STEP.PRC",
                "FILESELECT 'accounts;4,movements'\r\nI#=" + std::to_string(step.first - 1) +
                    "\r\nDO_WHILE I#<" + std::to_string(step.last) + "\r\nI#=I#+1\r\nN$=FN$TRIM(" +
                    (inserting ? "200000" : "100000") + "+I#)\r\n" + step.change +
                    "\r\nX=WRITE('made.txt';-1;N$)\r\nLOOP\r\n");
    std::filesystem::remove(books.work() + "/made.txt");
    ProgramRun run = books.Prepared({"/RUN:'PrcExec STEP.PRC'"});
    run.file_size_limit = step.limit;
    r = RunProgram(kLedger, run);
    // The class of a failed write, never 137, which a shell reads as killed by SIGKILL.
    EXPECT_EQ(r.exit_code, engine::kExitInputOutput) << r.err;
    EXPECT_NE(r.err.find(step.failing), std::string::npos) << r.err;

    // What the run reported made (the numbers one after another) the books must now hold.
    const std::string made = books.Has("made.txt") ? books.Read("made.txt") : "";
    for (size_t at = 0; at + 6 <= made.size(); at += 6) {
      const std::string number = made.substr(at, 6);
      std::string& posting = expected[number];
      const std::string account = posting.substr(0, posting.find('|'));
      const std::string amount = posting.substr(posting.find('|') + 1);
      switch (step.kind) {
        case kInsert:
          posting = "A100|2";
          break;
        case kUpdate:
          posting = account + "|" + std::to_string(Cents(amount) / 100 + 1000);
          break;
        case kMove:
          posting = "Z900|" + amount;
          break;
        case kDelete:
          expected.erase(number);
          break;
      }
    }
    // The next start opens the books, and they are whole.
    r = books.Run(kLedger, {"/RUN:'ExpEval FILESEL('accounts;4,movements')'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Postings(books, "movements"), expected);
    const Totals totals = TotalsOnDisk(books);
    for (const auto& [account, balance] : totals.balances) {
      const long opening = account == "A100" || account == "A200" ? 1000 : 0;
      EXPECT_EQ(balance, opening + totals.sums.at(account)) << account;
    }
    for (const auto& entry : std::filesystem::directory_iterator(books.work())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find('~'), std::string::npos) << name;
      EXPECT_EQ(name.find("rollback-"), std::string::npos) << name;
      EXPECT_EQ(name.find(".torn-"), std::string::npos) << name;  // cut back when it failed
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
