// The year close of the bundled ledger on its demo books, run from the Year menu as a user runs
// it: 2026 closed into 2027 and checked against hledger on the journal read back from disk by the
// independent reader (the profit and loss accounts at zero, the opening entry equal to hledger's
// closing balances, the current balances equal to hledger's debit and credit totals); the step
// switches and the close log; a close refused when it was made already; a failing step and a
// kill at any point leaving the books as they were; the balances regenerated over whole months
// from every entry; a reopen that puts every balance back; and the balance sheet and the profit
// and loss account of the next year, the closed year's figures beside its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
constexpr const char* kJournalKeys = "1:8+9:6+15:4,21:10+1:8,31:10+1:8";
constexpr const char* kPeriodWidths = "10,8,14,14";
constexpr const char* kPeriodKeys = "1:10+11:8,11:8+1:10";
constexpr const char* kAccountWidths = "10,40,14,14,4,1";
constexpr const char* kAccountKeys = "1:10";

using Records = std::vector<std::vector<std::string>>;

int64_t Cents(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',' && c != ' ' && c != '"') digits += c;
  }
  return digits.empty() ? 0 : std::llround(std::stod(digits) * 100);
}

std::string Tool(const std::string& program, std::vector<std::string> args) {
  ProgramRun run;
  run.args = std::move(args);
  const ProgramResult r = RunProgram(program, run);
  EXPECT_EQ(r.exit_code, 0) << program << ": " << r.err;
  return r.out;
}

// The switches of the close form: amortisation, stocks, taxes, loss and profit, close, open.
std::string CloseKeys(const std::string& open, const std::string& last, const std::string& next,
                      const std::string& switches) {
  std::string keys =
      "text:" + open + "\nEnter\ntext:" + last + "\nEnter\ntext:" + next + "\nEnter\n";
  for (const char c : switches) keys += std::string("text:") + c + "\nEnter\n";
  return keys + "Enter\n";  // the answer to the box that reports the result
}

// The bundled application with the demo books of 2026 set up in work/.
class ClosingBooks : public AppFolder {
 public:
  ClosingBooks() : AppFolder("") {
    const fs::path source(ORVENDAL_SOURCE_DIR);
    CopyBundledApp("ledger", apps());
    fs::copy(source / "ledger" / "demo", work(), fs::copy_options::recursive);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec COSETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // A task of the Year menu answered by keys.
  ProgramResult Task(const std::string& task, const std::string& keys,
                     std::map<std::string, std::string> env = {}) const {
    Write("input.txt", task + "\r\n");
    Write("keys.txt", keys);
    env["ORVENDAL_KEYS"] = "keys.txt";
    return Run(kLedger, {"/INPUT:input.txt"}, env);
  }
  ProgramResult Close(const std::string& switches = "000111",
                      std::map<std::string, std::string> env = {}) const {
    return Task("AcceptRun COYEAR,1", CloseKeys("01-01-26", "12-31-26", "01-01-27", switches),
                std::move(env));
  }
  ProgramResult Procedure(const std::string& text) const {
    Write("STEP.PRC", text);
    return Run(kLedger, {"/RUN:'PrcExec STEP.PRC'"});
  }
  // Opening the books brings back what a writer that is gone left unfinished.
  ProgramResult OpenBooks() const {
    return Procedure("FILESELECT 'coaccount;4,cobalance;4,cojournal;4'\r\n");
  }
  Records Journal() const {
    return Sorted(ReadRecordFields(*this, "cojournal", kJournalWidths, kJournalKeys));
  }
  Records Periods() const {
    return Sorted(ReadRecordFields(*this, "cobalance", kPeriodWidths, kPeriodKeys));
  }
  Records Accounts() const {
    return Sorted(ReadRecordFields(*this, "coaccount", kAccountWidths, kAccountKeys));
  }
  // The user parameter file of the data folder (where the close saves FAPE$); empty when none.
  std::string Parameters() const {
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      if (entry.path().filename() == "COPARINI.DAT")
        return Read("../" + fs::relative(entry.path(), root()).string());
    }
    return {};
  }
  // The books as they are now, kept aside; Restore puts them back for the next run.
  fs::path Aside() const { return fs::path(root()) / "saved"; }
  void KeepAside() const { fs::copy(work(), Aside(), fs::copy_options::recursive); }
  void Restore() const {
    fs::remove_all(work());
    fs::copy(Aside(), work(), fs::copy_options::recursive);
  }
  std::string Log() const {
    const std::string name = Find("CLOSEYEAR.LOG");
    return name.empty() ? std::string() : Read(name);
  }
  // The journal as hledger reads it: one transaction per entry, its entry number as its code.
  std::string HledgerJournal() const {
    std::map<std::pair<std::string, int>, std::string> entries;
    for (const auto& f : Journal()) {
      std::string& t = entries[{f[0], f[1].empty() ? 0 : std::stoi(f[1])}];
      if (t.empty()) {
        t = f[0].substr(0, 4) + "-" + f[0].substr(4, 2) + "-" + f[0].substr(6, 2) + " (" +
            (f[1].empty() ? "0" : f[1]) + ") entry\n";
      }
      if (!f[4].empty()) t += "  a:" + f[4] + "  " + f[6] + "\n";
      if (!f[5].empty()) t += "  a:" + f[5] + "  -" + f[6] + "\n";
    }
    std::string journal;
    for (const auto& [key, text] : entries) journal += text + "\n";
    Write("books.journal", journal);
    return work() + "/books.journal";
  }

 private:
  static Records Sorted(Records records) {
    std::sort(records.begin(), records.end());
    return records;
  }
};

// hledger's balances by account (cents), for the arguments after the journal.
std::map<std::string, int64_t> HledgerBalances(const std::string& journal,
                                               std::vector<std::string> query) {
  std::vector<std::string> args = {"-f", journal, "balance", "--flat", "-O", "csv", "-E"};
  args.insert(args.end(), query.begin(), query.end());
  std::map<std::string, int64_t> balances;
  std::istringstream lines(Tool("/usr/bin/hledger", args));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\"a:", 0) != 0) continue;
    const size_t comma = line.find("\",\"");
    balances[line.substr(3, comma - 3)] = Cents(line.substr(comma + 3));
  }
  return balances;
}

// hledger's opening transaction for the year before `end` (its postings by account, in cents).
std::map<std::string, int64_t> HledgerOpening(const std::string& journal, const std::string& end,
                                              const std::string& query) {
  std::map<std::string, int64_t> amounts;
  std::istringstream lines(
      Tool("/usr/bin/hledger", {"-f", journal, "close", "--open", "-x", "-e", end, query}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string account, amount;
    if (!(words >> account >> amount) || account.rfind("a:", 0) != 0) continue;
    amounts[account.substr(2)] = Cents(amount);
  }
  return amounts;
}

// The lines of an entry on disk: account -> amount (debit positive, credit negative).
std::map<std::string, int64_t> EntryLines(const Records& journal, const std::string& date,
                                          const std::string& type) {
  std::map<std::string, int64_t> lines;
  for (const auto& f : journal) {
    if (f[0] != date || f[3] != type) continue;
    if (!f[4].empty()) lines[f[4]] += Cents(f[6]);
    if (!f[5].empty()) lines[f[5]] -= Cents(f[6]);
  }
  return lines;
}

std::map<std::string, int64_t> WithoutZeros(std::map<std::string, int64_t> amounts) {
  std::erase_if(amounts, [](const auto& item) { return item.second == 0; });
  return amounts;
}

// The amounts of records by their first `key_fields` fields (debit|credit in cents), records
// whose amounts are both zero left out: a balance kept as blank and one kept as 0 are the same.
std::map<std::string, std::string> Amounts(const Records& records, size_t key_fields) {
  std::map<std::string, std::string> amounts;
  for (const auto& r : records) {
    std::string key;
    for (size_t i = 0; i < key_fields; ++i) key += r[i] + "/";
    const int64_t debit = Cents(r[2]);
    const int64_t credit = Cents(r[3]);
    if (debit != 0 || credit != 0) {
      amounts[key] = std::to_string(debit) + "|" + std::to_string(credit);
    }
  }
  return amounts;
}

// ---- The close ---------------------------------------------------------------------------

TEST(YearCloseTest, TheDemoYearIsClosedIntoTheNextAndAgreesWithHledger) {
  ClosingBooks books;
  const Records journal_before = books.Journal();
  ASSERT_GE(journal_before.size(), 700u);
  const std::string before = books.HledgerJournal();
  // What the year ends with, the profit and loss moved to the result of the year.
  std::map<std::string, int64_t> expected_opening =
      WithoutZeros(HledgerBalances(before, {"-e", "2027-01-01", "acct:^a:[1-5]"}));
  const auto result = HledgerBalances(before, {"-e", "2027-01-01", "acct:^a:[67]"});
  int64_t profit_and_loss = 0;
  for (const auto& [account, amount] : result) profit_and_loss += amount;
  ASSERT_NE(profit_and_loss, 0);
  expected_opening["1290000000"] += profit_and_loss;

  const std::string journal_file = books.Read("cojournal.FD");
  const ProgramResult r = books.Close("000111");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process completed successfully"), std::string::npos) << r.err;

  // The log: steps 1 to 3 cancelled, 4 to 8 completed, the backup named.
  const std::string log = books.Log();
  for (const char* line :
       {"Step 1. Depreciation (Cancelled by user)", "Step 3. Taxes (Cancelled by user)",
        "Step 4. Profit and loss (Process completed successfully)",
        "Step 5. Reset the accounts (Process completed successfully)",
        "Step 6. Close the year (Process completed successfully)",
        "Step 7. Open the new year (Process completed successfully)",
        "Step 8. Set the account balances (Process completed successfully)"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  const size_t named = log.find("Backup copy of the data files: ");
  ASSERT_NE(named, std::string::npos) << log;
  const std::string folder = log.substr(named + 31, log.find('\r', named) - named - 31);
  EXPECT_NE(folder.find("YearClose-20261231-"), std::string::npos) << folder;
  const std::string copy = folder.substr(books.work().size() + 1) + "/cojournal.FD";
  ASSERT_TRUE(books.Has(copy)) << copy;
  EXPECT_EQ(books.Read(copy), journal_file) << "the copy is the journal of before the close";

  // The new open year is saved.
  EXPECT_NE(books.Parameters().find("FAPE$='20270101'"), std::string::npos) << books.Parameters();

  const Records journal = books.Journal();
  const std::string after = books.HledgerJournal();
  // Every entry balances, the profit and loss accounts are at zero at the end of the year and
  // every account is at zero after the closing entry.
  EXPECT_TRUE(WithoutZeros(HledgerBalances(after, {"-e", "2027-01-01", "acct:^a:[67]"})).empty());
  EXPECT_TRUE(WithoutZeros(HledgerBalances(after, {"-e", "2027-01-01"})).empty());
  // The opening entry is hledger's opening transaction of the year without the closing entry.
  const auto opening = EntryLines(journal, "20270101", "OP");
  EXPECT_EQ(opening, expected_opening);
  EXPECT_EQ(opening, WithoutZeros(HledgerOpening(after, "2027-01-01", "not:code:999999")));
  // The current balances of every detail account are hledger's debit and credit totals of the
  // new year; the period balances of 2027 are hledger's months.
  const auto debits = HledgerBalances(after, {"-b", "2027-01-01", "amt:>0"});
  const auto credits = HledgerBalances(after, {"-b", "2027-01-01", "amt:<0"});
  for (const auto& a : books.Accounts()) {
    if (a[0].size() != 10) continue;
    const auto debit = debits.find(a[0]);
    const auto credit = credits.find(a[0]);
    EXPECT_EQ(Cents(a[2]), debit == debits.end() ? 0 : debit->second) << a[0];
    EXPECT_EQ(-Cents(a[3]), credit == credits.end() ? 0 : credit->second) << a[0];
  }
  std::map<std::string, int64_t> months;
  for (const auto& p : books.Periods()) {
    if (p[1] >= "20270101") months[p[0]] += Cents(p[2]) - Cents(p[3]);
  }
  EXPECT_EQ(WithoutZeros(months), expected_opening);
  ExpectBooksInOrder(books);
}

// The step switches 0,0,0,0,1,1: steps 1 to 4 are logged as cancelled and 5 to 8 run.
// Rehearsed on a copy, as the README suggests: the books copied to a folder of another name (no
// folder named "data" anywhere near) and closed with the form's own dates, those of the year
// being closed. The open year is kept in that folder's parameter file, nowhere else; the books
// are in order after it.
TEST(YearCloseTest, AnyDataFolderIsClosedWithTheDatesOfItsOpenYear) {
  ClosingBooks books;
  const fs::path copy = fs::path(books.root()) / "fresh_ledger";
  fs::copy(books.work(), copy, fs::copy_options::recursive);
  fs::remove_all(fs::path(books.root()) / "data");
  fs::create_directory(copy / "Backups");
  std::ofstream(copy / "keys.txt") << "Enter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\n"
                                      "Enter\nEnter\n";
  ProgramRun run;
  run.args = {"/RUN:'AcceptRun COYEAR,1'"};
  run.env = {{"ORVENDAL_HOST", "headless"},
             {"ORVENDAL_KEYS", "keys.txt"},
             {"ORVENDAL_SCREENS", "screens.txt"}};
  run.folder = copy.string();
  const ProgramResult r = RunProgram(kLedger, run);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process completed successfully"), std::string::npos) << r.err;
  std::ifstream screens(copy / "screens.txt");
  const std::string shown{std::istreambuf_iterator<char>(screens), {}};
  EXPECT_NE(shown.find("New year from:01-01-27"), std::string::npos) << shown;
  std::ifstream parameters(copy / "COPARINI.DAT");
  const std::string saved{std::istreambuf_iterator<char>(parameters), {}};
  EXPECT_NE(saved.find("FAPE$='20270101'"), std::string::npos) << saved;
  EXPECT_FALSE(fs::exists(fs::path(books.root()) / "data"));
  std::ifstream log(copy / "CLOSEYEAR.LOG");
  const std::string logged{std::istreambuf_iterator<char>(log), {}};
  EXPECT_EQ(logged.find('\\'), std::string::npos) << logged;  // paths as the system writes them
}

TEST(YearCloseTest, StepsSwitchedOffAreLoggedAsCancelled) {
  ClosingBooks books;
  const ProgramResult r = books.Close("000011");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string log = books.Log();
  for (const char* line :
       {"Step 1. Depreciation (Cancelled by user)", "Step 2. Stock (Cancelled by user)",
        "Step 3. Taxes (Cancelled by user)", "Step 4. Profit and loss (Cancelled by user)",
        "Step 5. Reset the accounts (Process completed successfully)",
        "Step 8. Set the account balances (Process completed successfully)"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_TRUE(EntryLines(books.Journal(), "20261231", "RG").empty());
  EXPECT_FALSE(EntryLines(books.Journal(), "20270101", "OP").empty());
}

// With _TRACE without bit 1 the close runs and its log is there but stays empty.
TEST(YearCloseTest, WithoutTheTraceBitTheLogStaysEmpty) {
  ClosingBooks books;
  std::string definition = books.ReadApp("COYEAR.PPN");
  const std::string confirm = "01 ON_CONFIRM$=\"";
  ASSERT_NE(definition.find(confirm), std::string::npos);
  definition.insert(definition.find(confirm) + confirm.size(), "_TRACE=0;");
  books.WriteApp("COYEAR.PPN", definition);
  const ProgramResult r = books.Close();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process completed successfully"), std::string::npos) << r.err;
  EXPECT_FALSE(books.Find("CLOSEYEAR.LOG").empty());
  EXPECT_EQ(books.Log(), "");
  EXPECT_FALSE(EntryLines(books.Journal(), "20270101", "OP").empty());
}

// A close made already is refused before anything changes: by the saved open year, and, with
// the parameter file lost, by the entries the close posted.
TEST(YearCloseTest, ASecondCloseIsRefused) {
  ClosingBooks books;
  ASSERT_EQ(books.Close().exit_code, 0);
  const Records closed = books.Journal();
  ProgramResult r = books.Close();
  EXPECT_NE(
      r.err.find("The year up to 12-31-2026 is closed already: the open year begins 01-01-2027"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(books.Journal(), closed);
  for (const auto& entry : fs::recursive_directory_iterator(books.root())) {
    if (entry.path().filename() == "COPARINI.DAT") fs::remove(entry.path());
  }
  r = books.Close();
  EXPECT_NE(r.err.find("already: the year was closed before"), std::string::npos) << r.err;
  EXPECT_EQ(books.Journal(), closed);
}

// A step that fails stops the close with its status, logged against the step; everything the
// earlier steps wrote is undone and the open year is not moved.
TEST(YearCloseTest, AFailingStepLeavesTheBooksAsTheyWere) {
  const struct {
    const char* what;
    const char* find;
    const char* replace;
    const char* logged;
    const char* shown;
  } cases[] = {
      {"SET$ that fails", "01 SET$='QNC1#=0'", "01 SET$='QNC1#=FN$MIDS(1)'",
       "Step 4. Profit and loss (", ""},
      {"no account to open", "01 OPEN.RD_COND$=\"", "01 OPEN.RD_COND$=\"0&&",
       "Step 7. Open the new year (Out of Data)", ""},
      {"no journal line template", "01 CLOSE.WR_EXP$=", "01 CLOSE.XX_EXP$=",
       "Step 6. Close the year (", "CLOSE.WR_EXP$ Not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClosingBooks books;
    std::string definition = books.ReadApp("COYEAR.PPN");
    ASSERT_NE(definition.find(c.find), std::string::npos);
    definition.replace(definition.find(c.find), std::string(c.find).size(), c.replace);
    books.WriteApp("COYEAR.PPN", definition);
    const Records journal = books.Journal();
    const Records periods = books.Periods();
    const Records accounts = books.Accounts();
    const ProgramResult r = books.Close("000111", {});
    EXPECT_LT(r.exit_code, 128 + 64) << r.err;
    EXPECT_NE(books.Log().find(c.logged), std::string::npos) << books.Log();
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Process completed successfully"), std::string::npos) << r.err;
    EXPECT_NE(books.Log().find("The close was undone: the books are as they were before it"),
              std::string::npos)
        << books.Log();
    EXPECT_EQ(books.Journal(), journal);
    EXPECT_EQ(books.Periods(), periods);
    EXPECT_EQ(books.Accounts(), accounts);
    EXPECT_EQ(books.Parameters().find("20270101"), std::string::npos) << books.Parameters();
  }
}

// A kill at any point of the close (every write after the nth failing as after a power cut)
// leaves, once the books are opened again, the books as they were; a close then succeeds.
TEST(YearCloseTest, AKillInTheMiddleLeavesTheBooksAsBefore) {
  ClosingBooks books;
  const Records journal = books.Journal();
  const Records periods = books.Periods();
  const Records accounts = books.Accounts();
  books.KeepAside();
  int killed = 0;
  // A close of the demo writes some 600 times (the backup copy first): the kills fall on every
  // step.
  for (int n = 10; n < 650; n += 70) {
    SCOPED_TRACE("crash:" + std::to_string(n));
    books.Restore();
    const ProgramResult r =
        books.Close("000111", {{"ORVENDAL_FAULTS", "crash:" + std::to_string(n)}});
    EXPECT_LT(r.exit_code, 128 + 64) << r.err;
    if (r.err.find("Process completed successfully") != std::string::npos) continue;
    ++killed;
    ASSERT_EQ(books.OpenBooks().exit_code, 0);
    EXPECT_EQ(books.Journal(), journal);
    EXPECT_EQ(books.Periods(), periods);
    EXPECT_EQ(books.Accounts(), accounts);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GE(killed, 7);
  books.Restore();
  const ProgramResult r = books.Close();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(EntryLines(books.Journal(), "20270101", "OP").empty());
}

// ---- Regeneration and reopen -------------------------------------------------------------

// The balances regenerated from the 15th of March to the 10th of May: exactly the months March to
// May are rebuilt, from every entry of each day (hledger's months), and the months around them
// are left as they were, even when they were wrong.
TEST(YearCloseTest, RegenerationRebuildsWholeMonthsFromEveryEntry) {
  ClosingBooks books;
  const std::string journal = books.HledgerJournal();
  // The debit totals of February and June spoiled on disk (records of 46 bytes: account, date,
  // debit, credit).
  ProgramRun spoil;
  spoil.args = {"-c",
                "import sys\n"
                "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                "for at in range(0, len(data), 46):\n"
                "    if data[at + 10:at + 18] in (b'20260201', b'20260601'):\n"
                "        data[at + 18:at + 32] = b'7'.rjust(14)\n"
                "open(sys.argv[1], 'wb').write(data)\n",
                books.work() + "/cobalance.FD"};
  ASSERT_EQ(RunProgram("/usr/bin/python3", spoil).exit_code, 0);
  Records spoiled;
  for (const auto& p : books.Periods()) {
    if (p[1] == "20260201" || p[1] == "20260601") spoiled.push_back(p);
  }
  ASSERT_FALSE(spoiled.empty());
  const ProgramResult r =
      books.Task("AcceptRun COYEAR,3", "text:03-15-26\nEnter\ntext:05-10-26\nEnter\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process completed successfully"), std::string::npos) << r.err;
  std::map<std::string, int64_t> expected;
  for (const char* month : {"2026-03", "2026-04", "2026-05"}) {
    for (const auto& [account, amount] : HledgerBalances(journal, {"-p", month})) {
      expected[account + "/" + month] = amount;
    }
  }
  std::map<std::string, int64_t> rebuilt;
  Records kept;
  for (const auto& p : books.Periods()) {
    if (p[1] >= "20260301" && p[1] <= "20260531") {
      rebuilt[p[0] + "/" + p[1].substr(0, 4) + "-" + p[1].substr(4, 2)] +=
          Cents(p[2]) - Cents(p[3]);
    }
    if (p[1] == "20260201" || p[1] == "20260601") kept.push_back(p);
  }
  EXPECT_EQ(WithoutZeros(rebuilt), WithoutZeros(expected));
  EXPECT_EQ(kept, spoiled);
}

// A regeneration whose writes fail in turn (the last ones close the books it opened): one that
// says it succeeded left the books in order, one that failed left the period balances as they
// were.
TEST(YearCloseTest, ARegenerationThatFailsAtAnyWriteSaysSo) {
  ClosingBooks books;
  // February's debit totals spoiled on disk, for the regeneration to mend.
  ProgramRun spoil;
  spoil.args = {"-c",
                "import sys\n"
                "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                "for at in range(0, len(data), 46):\n"
                "    if data[at + 10:at + 18] == b'20260201':\n"
                "        data[at + 18:at + 32] = b'7'.rjust(14)\n"
                "open(sys.argv[1], 'wb').write(data)\n",
                books.work() + "/cobalance.FD"};
  ASSERT_EQ(RunProgram("/usr/bin/python3", spoil).exit_code, 0);
  const Records periods = books.Periods();
  books.KeepAside();
  // Whether the run with its nth write failing says it succeeded; checks the books either way.
  const auto run = [&](int n) {
    SCOPED_TRACE("write:" + std::to_string(n));
    books.Restore();
    const ProgramResult r =
        books.Task("AcceptRun COYEAR,3", "text:01-01-26\nEnter\ntext:12-31-26\nEnter\nEnter\n",
                   {{"ORVENDAL_FAULTS", "write:" + std::to_string(n)}});
    EXPECT_LT(r.exit_code, 128 + 64) << r.err;
    // (A write failing after the regeneration said so fails the run, not the regeneration.)
    const bool succeeded = r.err.find("Process completed successfully") != std::string::npos;
    if (succeeded) {
      ExpectBooksInOrder(books);
    } else {
      EXPECT_NE(r.exit_code, 0) << r.err;
      EXPECT_EQ(books.OpenBooks().exit_code, 0);
      EXPECT_EQ(books.Periods(), periods) << r.err;
    }
    return succeeded;
  };
  // The first write that fails the run and the last, found by halving; then the last writes
  // one by one (the books closed, the change committed).
  int below = 0;
  int above = 1;
  while (!run(above) && above < 1000000 && !::testing::Test::HasFailure()) {
    below = above;
    above *= 2;
  }
  ASSERT_GT(below, 0) << "no write failed the run";
  while (above - below > 1 && !::testing::Test::HasFailure()) {
    const int middle = below + (above - below) / 2;
    (run(middle) ? above : below) = middle;
  }
  for (int n = below; n > below - 12 && n > 0 && !::testing::Test::HasFailure(); --n) {
    EXPECT_FALSE(run(n)) << "write:" << n << " failed and the run said it succeeded";
  }
}

// A reopen takes the close's entries out and regenerates the balances to the end of the new
// year: the journal, the period balances and the accounts are as before the close, and the open
// year is 2026 again (so the year can be closed once more).
TEST(YearCloseTest, AReopenPutsEveryBalanceBack) {
  ClosingBooks books;
  const Records journal = books.Journal();
  const Records periods = books.Periods();
  const Records accounts = books.Accounts();
  ASSERT_EQ(books.Close().exit_code, 0);
  const Records closed = books.Journal();
  ASSERT_NE(closed, journal);
  // Only the last close can be undone: a year before it is refused and nothing changes.
  const ProgramResult refused = books.Task("AcceptRun COYEAR,2", "text:12-31-25\nEnter\nEnter\n");
  EXPECT_NE(refused.err.find("The year up to 12-31-2025 is not the last one closed: the open "
                             "year begins 01-01-2027"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(books.Journal(), closed);
  const ProgramResult r = books.Task("AcceptRun COYEAR,2", "text:12-31-26\nEnter\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process completed successfully"), std::string::npos) << r.err;
  EXPECT_EQ(books.Journal(), journal);
  EXPECT_EQ(Amounts(books.Periods(), 2), Amounts(periods, 2));
  EXPECT_EQ(Amounts(books.Accounts(), 1), Amounts(accounts, 1));
  EXPECT_NE(books.Parameters().find("FAPE$='20260101'"), std::string::npos) << books.Parameters();
  EXPECT_EQ(books.Close().exit_code, 0);
}

// The lines of a balance sheet or a profit and loss account printed to a text file: label ->
// the amount of the year and of the year before, each as printed ("" when blank).
using BalanceColumns = std::map<std::string, std::pair<std::string, std::string>>;
BalanceColumns ReadBalanceColumns(const std::string& text) {
  const auto trimmed = [](const std::string& part) {
    const size_t first = part.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : part.substr(first, part.find_last_not_of(' ') + 1 - first);
  };
  BalanceColumns columns;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 44 || line[42] != ' ') continue;
    const std::string label = trimmed(line.substr(0, 42));
    const std::string year = trimmed(line.substr(43, 17));
    const std::string before = line.size() > 61 ? trimmed(line.substr(61)) : "";
    const auto amount = [](const std::string& a) {
      return a.empty() || (a.find('.') != std::string::npos &&
                           a.find_first_not_of("0123456789,.-") == std::string::npos);
    };
    if (!label.empty() && amount(year) && amount(before)) columns[label] = {year, before};
  }
  return columns;
}

// One column of the lines, the lines blank in it left out.
std::map<std::string, std::string> Column(const BalanceColumns& columns, bool previous) {
  std::map<std::string, std::string> column;
  for (const auto& [label, amounts] : columns) {
    const std::string& amount = previous ? amounts.second : amounts.first;
    if (!amount.empty()) column[label] = amount;
  }
  return column;
}

// The year closed, the next year's balance sheet and profit and loss account show beside it the
// figures of the closed year's own reports (printed before the close, and the same again after
// it: the close's regularisation and closing entries are no part of a year's figures); its result
// is hledger's. Before the close no year precedes the demo's, and that column is blank.
TEST(YearCloseTest, TheNextYearsBalanceReportsShowTheClosedYearBesideIt) {
  ClosingBooks books;
  books.WriteApp("COREPORTS.PPN", books.ReadApp("COREPORTS.PPN") +
                                      " 3 DEVICE$='balance.txt /LP:66'\r\n 3 PROG_MODE$='NONE'\r\n"
                                      " 4 DEVICE$='profit.txt /LP:66'\r\n 4 PROG_MODE$='NONE'\r\n");
  const auto print = [&books](const std::string& last) {
    books.Write("keys.txt", "text:" + last + "\nEnter\n");
    const ProgramResult r =
        books.Run(kLedger, {"/RUN:'PrcExec COBALANCE.PRC'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return std::make_pair(ReadBalanceColumns(books.Read("balance.txt")),
                          ReadBalanceColumns(books.Read("profit.txt")));
  };
  const std::string journal = books.HledgerJournal();
  const auto result = HledgerBalances(journal, {"-e", "2027-01-01", "acct:^a:[67]"});
  int64_t profit_and_loss = 0;
  for (const auto& [account, amount] : result) profit_and_loss += amount;
  ASSERT_NE(profit_and_loss, 0);

  const auto [sheet, profit] = print("12-31-26");
  ASSERT_TRUE(sheet.count("Cash and banks")) << books.Read("balance.txt");
  ASSERT_TRUE(profit.count("RESULT OF THE YEAR")) << books.Read("profit.txt");
  EXPECT_TRUE(Column(sheet, true).empty()) << books.Read("balance.txt");
  EXPECT_TRUE(Column(profit, true).empty()) << books.Read("profit.txt");

  ASSERT_EQ(books.Close("000111").exit_code, 0);
  const auto [closed_sheet, closed_profit] = print("12-31-26");
  EXPECT_EQ(closed_sheet, sheet) << books.Read("balance.txt");
  EXPECT_EQ(closed_profit, profit) << books.Read("profit.txt");

  const auto [next_sheet, next_profit] = print("12-31-27");
  EXPECT_EQ(Column(next_sheet, true), Column(sheet, false)) << books.Read("balance.txt");
  EXPECT_EQ(Column(next_profit, true), Column(profit, false)) << books.Read("profit.txt");
  EXPECT_EQ(Cents(next_profit.at("RESULT OF THE YEAR").second), -profit_and_loss);
  // The new year holds its opening entry: the balance sheet's assets of the year are those the
  // closed year ended with.
  EXPECT_EQ(next_sheet.at("ASSETS").first, sheet.at("ASSETS").first);
}

// On a terminal: the Year menu's close, its form filled in, the result reported, the program
// closed; the journal holds the closing and the opening entries.
TEST(YearCloseTest, TheYearIsClosedOnATerminal) {
  ASSERT_FALSE(TmuxProgram().empty()) << "tmux is needed (scripts/setup installs it)";
  ClosingBooks books;
  TmuxSession tmux(80, 24);
  ASSERT_TRUE(tmux.Start(books.work(), kLedger, kTerminalEnv)) << tmux.error();
  const auto joined = [&tmux] { return Joined(tmux.Capture()); };
  ASSERT_TRUE(tmux.WaitFor("Orvendal Accounts")) << joined();
  tmux.Keys({"F10", "Y", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Close the year")) << joined();
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Open year from")) << joined();
  for (const char* value : {"01-01-26", "12-31-26", "01-01-27", "0", "0", "0", "1", "1", "1"}) {
    tmux.Literal(value);
    tmux.Keys({"Enter"});
  }
  ASSERT_TRUE(tmux.WaitFor("Process completed successfully", std::chrono::milliseconds(120000)))
      << joined();
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("F10 or Alt")) << joined();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Close the program?")) << joined();
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << joined();
  const Records journal = books.Journal();
  EXPECT_FALSE(EntryLines(journal, "20261231", "CL").empty());
  EXPECT_FALSE(EntryLines(journal, "20270101", "OP").empty());
}

// A disk that fails in the last step of the close and goes on failing through its rollback: the
// books come back from the backup copy when the disk recovers in time, and from the rollback log
// at the next start when it does not; the user is told which, and never that the close was
// simply undone.
TEST(YearCloseTest, WhenTheRollbackCannotWriteTheBooksComeBackAllTheSame) {
  ClosingBooks books;
  const Records journal = books.Journal();
  const Records periods = books.Periods();
  const Records accounts = books.Accounts();
  books.KeepAside();
  struct Case {
    const char* faults;  // writes 520 on fall in the last step, after records were overwritten
    const char* shown;
    bool restored_at_once;
  };
  const Case cases[] = {
      {"write:520-524", "they were restored from the backup copy", true},
      {"write:520-99999", "Neither the rollback log nor the backup copy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    books.Restore();
    const ProgramResult r = books.Close("000111", {{"ORVENDAL_FAULTS", c.faults}});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("The close was undone"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Process completed successfully"), std::string::npos) << r.err;
    if (c.restored_at_once) {
      EXPECT_NE(books.Log().find(c.shown), std::string::npos) << books.Log();
      EXPECT_EQ(books.Journal(), journal);
      EXPECT_EQ(books.Periods(), periods);
    }
    ASSERT_EQ(books.OpenBooks().exit_code, 0);
    EXPECT_EQ(books.Journal(), journal);
    EXPECT_EQ(books.Periods(), periods);
    EXPECT_EQ(books.Accounts(), accounts);
  }
}

// A disk that stops making data durable at the commit, after the new open year was saved: the
// commit rolls back, the rollback and the restore of the backup cannot be made durable either,
// and the user is told so; the open year is put back, and the next start puts the books back.
TEST(YearCloseTest, ACommitThatCannotBeMadeDurableLeavesTheBooksAsBefore) {
  ClosingBooks books;
  const Records journal = books.Journal();
  const Records periods = books.Periods();
  books.KeepAside();
  const auto close_failing_syncs_from = [&](int n) {
    books.Restore();
    return books.Close("000111", {{"ORVENDAL_FAULTS", "sync:" + std::to_string(n) + "-99999"}});
  };
  const auto completed = [](const ProgramResult& r) {
    return r.err.find("Process completed successfully") != std::string::npos;
  };
  // The last sync the close cannot do without is its commit's.
  int failed = 1;
  int survived = 4000;
  ASSERT_TRUE(completed(close_failing_syncs_from(survived)));
  while (survived - failed > 1) {
    const int n = (failed + survived) / 2;
    (completed(close_failing_syncs_from(n)) ? survived : failed) = n;
  }
  const ProgramResult r = close_failing_syncs_from(failed);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Neither the rollback log nor the backup copy"), std::string::npos) << r.err;
  EXPECT_EQ(books.Parameters().find("20270101"), std::string::npos) << books.Parameters();
  const ProgramResult opened = books.OpenBooks();
  ASSERT_EQ(opened.exit_code, 0) << opened.err << "\nafter\n" << r.err;
  EXPECT_EQ(books.Journal(), journal);
  EXPECT_EQ(books.Periods(), periods);
}

}  // namespace
}  // namespace orvendal::e2e
