// Two copies of a program doing the same bulk task on one data folder at once: an invoicing run,
// the registration of billing's invoices in the ledger, a renumbering of entries, a year close.
// The second one waits for the first and then finds its work done: nothing is doubled or lost, as
// the independent reader of the data files finds it. A soak test runs journal postings and
// invoicing runs side by side for a while (ORVENDAL_SOAK_SECONDS, a few seconds by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::vector<std::string>>;

const std::string kBillingSetup = "/RUN:'PrcExec GASETUP.PRC'";
const std::string kLedgerSetup = "/RUN:'PrcExec COSETUP.PRC'";

// The programs of `runs` started together in work/, each with its arguments; their results.
std::vector<ProgramResult> AtOnce(const AppFolder& app, const std::string& program,
                                  const std::vector<std::vector<std::string>>& runs,
                                  const std::map<std::string, std::string>& env = {}) {
  std::vector<std::unique_ptr<RunningProgram>> started;
  for (const auto& args : runs) {
    started.push_back(std::make_unique<RunningProgram>(program, app.Prepared(args, env)));
  }
  std::vector<ProgramResult> results;
  for (auto& p : started) results.push_back(p->Wait());
  return results;
}

// Delivery notes: note, line, date, customer, item, description, quantity, price, discount, VAT
// code, amount, invoiced, number, series.
Records NotesOnDisk(const AppFolder& shop) {
  return ReadRecordFields(shop, "gadnote", "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
                          "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4");
}
// Invoice records: number, series, line, date, customer, ..., note (9th field).
Records InvoicesOnDisk(const AppFolder& shop) {
  return ReadRecordFields(shop, "gainvoice", "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12",
                          "1:8+9:1+10:4,22:6+14:8,14:8+1:8+9:1");
}

// Every delivery note's lines on invoice lines of one invoice, each line once, and the note marked
// with that invoice; every note dated up to `through` is invoiced (none after it), unless
// `through` is empty. Answers the number of invoices.
size_t ExpectEachNoteInvoicedOnce(const AppFolder& shop, const std::string& through) {
  std::map<std::string, std::vector<std::string>> lines_of_note;  // note -> invoice of each line
  std::set<std::string> invoices;
  for (const auto& i : InvoicesOnDisk(shop)) {
    if (CentsOf(i[2]) == 0) continue;  // the footer
    lines_of_note[i[8]].push_back(i[0] + i[1]);
    invoices.insert(i[0] + i[1]);
  }
  std::map<std::string, size_t> note_lines;
  const Records notes = NotesOnDisk(shop);
  for (const auto& n : notes) {
    if (CentsOf(n[1]) != 0) ++note_lines[n[0]];
  }
  for (const auto& [note, lines] : lines_of_note) {
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 1u)
        << "note " << note << " is on several invoices";
    EXPECT_EQ(lines.size(), note_lines[note]) << "note " << note << " invoiced more than once";
  }
  for (const auto& n : notes) {
    if (CentsOf(n[1]) == 0 || through.empty()) continue;
    if (n[2] > through) {
      EXPECT_NE(n[11], "1") << "note " << n[0] << " of " << n[2];
      continue;
    }
    EXPECT_EQ(n[11], "1") << "note " << n[0] << " of " << n[2] << " not invoiced";
    const auto& lines = lines_of_note[n[0]];
    if (!lines.empty()) {
      EXPECT_EQ(n[12] + n[13], lines[0]) << "note " << n[0];
    }
  }
  return invoices.size();
}

// Holds a file of work/ locked as a running task holds its run lock, until destroyed.
class HeldLock {
 public:
  HeldLock(const AppFolder& app, const std::string& name, const std::string& holder) {
    fd_ = ::open((app.work() + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    EXPECT_EQ(::write(fd_, holder.data(), holder.size()), static_cast<ssize_t>(holder.size()));
  }
  ~HeldLock() { ::close(fd_); }

 private:
  int fd_ = -1;
};

// Waits until `text` occurs `count` times in the file of work/ (bounded).
bool WaitForText(const AppFolder& app, const std::string& file, const std::string& text,
                 size_t count) {
  for (int i = 0; i < 12000; ++i) {
    if (app.Has(file) && Occurrences(app.Read(file), text) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Two invoicing runs of March started together, and two that start while another run (here the
// test) holds the invoice file: the notes are invoiced once, by one run; the other says that it
// found none left (and that it waited, when it did).
TEST(ConcurrencyTest, TwoInvoicingRunsAtOnceInvoiceEachNoteOnce) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "behind another run" : "started together");
    Demo shop("billing", kBilling, kBillingSetup);
    const size_t before = ExpectEachNoteInvoicedOnce(shop, "");
    shop.Write("input.txt", "AcceptRun GAINVRUN;1,1,-1,-1\r\n,A,03-31-26,,,0,\r\n");
    const std::vector<std::string> run = {"/INPUT:input.txt"};
    std::vector<ProgramResult> results;
    if (held) {
      auto lock = std::make_unique<HeldLock>(shop, "gainvoice.run", "invoicing run (a test)");
      std::vector<std::unique_ptr<RunningProgram>> started;
      for (int n = 0; n < 2; ++n) {
        started.push_back(std::make_unique<RunningProgram>(kBilling, shop.Prepared(run)));
      }
      EXPECT_TRUE(WaitForText(shop, "GAlog.txt",
                              "Another invoicing run (a test) is in progress on this data: "
                              "waiting for it to finish.",
                              2));
      lock.reset();
      for (auto& p : started) results.push_back(p->Wait());
    } else {
      results = AtOnce(shop, kBilling, {run, run});
    }
    for (const ProgramResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GT(ExpectEachNoteInvoicedOnce(shop, "20260331"), before);
    const std::string log = shop.Read("GAlog.txt");
    EXPECT_EQ(Occurrences(log, " invoices made: "), 1u) << log;
    EXPECT_EQ(Occurrences(log, "No invoice made: no delivery note"), 1u) << log;
    if (held) {
      EXPECT_EQ(Occurrences(log, "Waited for another invoicing run to finish."), 2u) << log;
    }
  }
}

// The ledger's journal and the books check after a task run twice at once equal those after the
// same task run once on the same books.
void ExpectSameAsOnce(const Demo& twice, const Demo& once) {
  const Records journal = JournalOnDisk(twice);
  EXPECT_EQ(journal, JournalOnDisk(once));
  std::set<std::string> keys;
  for (const auto& f : journal) {
    EXPECT_TRUE(keys.insert(f[0] + "/" + f[1] + "/" + f[2]).second)
        << "line " << f[0] << "/" << f[1] << "/" << f[2] << " twice";
  }
  ExpectBooksInOrder(twice);
}

// The ledger's bulk writers, each run twice at once and once alone on the demo books: the
// registration of billing's invoices (each invoice one entry), a renumbering of January (the
// numbers without duplicates), the year close (closed once; the other run finds it closed).
TEST(ConcurrencyTest, TheLedgersBulkWritersTwiceAtOnceDoTheirWorkOnce) {
  // March invoiced in billing and exported for the ledger.
  Demo billing("billing", kBilling, kBillingSetup);
  billing.Write("input.txt",
                "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,03-31-26,03-01-26,03-31-26,0,\r\n");
  ASSERT_EQ(billing.Run(kBilling, {"/INPUT:input.txt"}).exit_code, 0);
  const ProgramResult exported = billing.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const struct {
    const char* what;
    std::string input;
    std::string keys;
    const char* second_says;  // what the run that came second says
  } cases[] = {
      {"registration", "PrcExec COBILLING.PRC\r\n", "Enter\n", "No new invoice registered."},
      {"renumbering", "AcceptRun COENTRIES,1\r\n",
       "text:01-01-26\nEnter\ntext:01-31-26\nEnter\ntext:10\nEnter\n", ""},
      {"year close", "AcceptRun COYEAR,1\r\n",
       "text:01-01-26\nEnter\ntext:12-31-26\nEnter\ntext:01-01-27\nEnter\n"
       "text:0\nEnter\ntext:0\nEnter\ntext:0\nEnter\ntext:1\nEnter\ntext:1\nEnter\ntext:1\nEnter\n"
       "Enter\n",
       "is closed already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Demo twice("ledger", kLedger, kLedgerSetup);
    Demo once("ledger", kLedger, kLedgerSetup);
    const Records before = JournalOnDisk(twice);
    std::vector<ProgramResult> results;
    for (const Demo* books : {&twice, &once}) {
      books->Write("ledger_invoices.csv", billing.Read("ledger_invoices.csv"));
      books->Write("input.txt", c.input);
      books->Write("keys.txt", c.keys);
    }
    const std::map<std::string, std::string> env = {{"ORVENDAL_KEYS", "keys.txt"}};
    const std::vector<std::string> run = {"/INPUT:input.txt"};
    const ProgramResult alone = RunProgram(kLedger, once.Prepared(run, env));
    EXPECT_EQ(alone.exit_code, 0) << alone.err;
    results = AtOnce(twice, kLedger, {run, run}, env);
    std::string said;
    for (const ProgramResult& r : results) said += r.err + r.out;
    EXPECT_NE(JournalOnDisk(once), before);  // the task did change the books
    ExpectSameAsOnce(twice, once);
    if (*c.second_says) {
      EXPECT_NE(said.find(c.second_says), std::string::npos) << said;
    }
  }
}

// ---- Soak ----------------------------------------------------------------------------------

int SoakSeconds() {
  const char* given = std::getenv("ORVENDAL_SOAK_SECONDS");
  const int seconds = given ? std::atoi(given) : 0;
  return seconds > 0 ? seconds : 3;
}

// A journal poster: entries numbered from `base` on, two lines each (fees paid from the bank,
// concept "poster/round"), until the file stop.txt appears; then the count of its entries in
// doneN.txt.
std::string Poster(int n) {
  const std::string base = std::to_string(n * 100000);
  return "FILESELECT 'coaccount;4,cobalance;4,cojournal;4'\r\nI=0\r\n"
         "DO_WHILE READ$('stop.txt';0;1)==''\r\nI=I+1\r\n"
         "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260115'\r\nENTRY{9}=" +
         base +
         "+I\r\nN_LINE{9}=1\r\nASSET_ACC{9}='6260000000'\r\nPASS_ACC{9}=''\r\n"
         "AMOUNT{9}=I*0.01\r\nCONCEPT{9}='P" +
         std::to_string(n) +
         "/'+FN$TRIM(I)\r\nRC_INSERT 'cojournal'\r\n"
         "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260115'\r\nENTRY{9}=" +
         base +
         "+I\r\nN_LINE{9}=2\r\nASSET_ACC{9}=''\r\nPASS_ACC{9}='5720000001'\r\n"
         "AMOUNT{9}=I*0.01\r\nCONCEPT{9}='P" +
         std::to_string(n) +
         "/'+FN$TRIM(I)\r\nRC_INSERT 'cojournal'\r\nLOOP\r\n"
         "X=WRITE('done" +
         std::to_string(n) + ".txt';-3;FN$TRIM(I))\r\n";
}

// Four copies of the ledger posting journal lines and two of billing running invoicing runs day
// after day of March, on one data folder: afterwards every line a poster reported is on disk
// once, no note is on two invoices, the books check is clean and hledger's totals of the journal
// on disk are the accounts' totals.
TEST(ConcurrencyTest, PostingsAndInvoicingRunsSideBySideLoseAndDoubleNothing) {
  Demo shop("billing", kBilling, kBillingSetup);
  const fs::path source(ORVENDAL_SOURCE_DIR);
  CopyBundledApp("ledger", shop.apps(), fs::copy_options::skip_existing);
  fs::copy(source / "ledger" / "demo", shop.work(),
           fs::copy_options::recursive | fs::copy_options::skip_existing);
  ASSERT_EQ(shop.Run(kLedger, {kLedgerSetup}).exit_code, 0);
  const Records demo_journal = JournalOnDisk(shop);

  constexpr int kPosters = 4;
  std::vector<std::unique_ptr<RunningProgram>> posters;
  for (int n = 1; n <= kPosters; ++n) {
    shop.Write("POST" + std::to_string(n) + ".PRC", Poster(n));
    posters.push_back(std::make_unique<RunningProgram>(
        kLedger, shop.Prepared({"/RUN:'PrcExec POST" + std::to_string(n) + ".PRC'"})));
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(SoakSeconds());
  // The last day of March each invoicer ran through (each thread writes its own; read after join).
  int last_days[2] = {0, 0};
  std::vector<std::thread> invoicers;
  std::vector<std::vector<ProgramResult>> invoiced(2);
  for (int t = 0; t < 2; ++t) {
    invoicers.emplace_back([&, t] {
      for (int day = 1; day <= 31 && (day == 1 || std::chrono::steady_clock::now() < end); ++day) {
        const std::string name = "run" + std::to_string(t) + ".txt";
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        shop.Write(name, "AcceptRun GAINVRUN;1,1,-1,-1\r\n,A,03-" + dd + "-26,,,0,\r\n");
        invoiced[t].push_back(shop.Run(kBilling, {"/INPUT:" + name}));
        last_days[t] = day;
      }
    });
  }
  for (auto& t : invoicers) t.join();
  std::this_thread::sleep_until(end);
  shop.Write("stop.txt", "stop");
  std::map<int, int> rounds;  // poster -> entries it reported written
  for (int n = 1; n <= kPosters; ++n) {
    const ProgramResult r = posters[n - 1]->Wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    rounds[n] = shop.Has("done" + std::to_string(n) + ".txt")
                    ? std::stoi(shop.Read("done" + std::to_string(n) + ".txt"))
                    : 0;
    EXPECT_GT(rounds[n], 0) << "poster " << n;
  }
  for (const auto& results : invoiced) {
    for (const ProgramResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  }

  // The notes: each on one invoice line; those up to the furthest day a run reached invoiced (that
  // run went through every day before it), none after it.
  const int last_day = std::max(last_days[0], last_days[1]);
  const std::string through =
      "202603" + std::string(last_day < 10 ? "0" : "") + std::to_string(last_day);
  ExpectEachNoteInvoicedOnce(shop, through);

  // The journal: the demo's lines and each poster's lines, each once.
  std::map<std::string, int> posted;  // "date/entry/line concept" -> times on disk
  size_t demo_lines = 0;
  for (const auto& f : JournalOnDisk(shop)) {
    const int entry = std::stoi(f[1]);
    if (entry < 100000) {
      ++demo_lines;
      continue;
    }
    ++posted[f[1] + "/" + f[2] + " " + f[7]];
  }
  EXPECT_EQ(demo_lines, demo_journal.size());
  std::map<std::string, int> reported;
  for (const auto& [n, count] : rounds) {
    for (int i = 1; i <= count; ++i) {
      for (const int line : {1, 2}) {
        reported[std::to_string(n * 100000 + i) + "/" + std::to_string(line) + " P" +
                 std::to_string(n) + "/" + std::to_string(i)] = 1;
      }
    }
  }
  EXPECT_EQ(posted, reported);
  ExpectBooksInOrder(shop);

  // hledger's totals of the journal on disk are the accounts' debit and credit totals.
  std::string journal;
  for (const auto& f : JournalOnDisk(shop)) {
    journal += f[0].substr(0, 4) + "-" + f[0].substr(4, 2) + "-" + f[0].substr(6, 2) + " entry " +
               f[1] + "\n";
    if (!f[4].empty()) journal += "  a:" + f[4] + "  " + f[6] + "\n";
    if (!f[5].empty()) journal += "  a:" + f[5] + "  -" + f[6] + "\n";
    if (f[4].empty() || f[5].empty()) journal += "  zz:counterpart\n";
  }
  shop.Write("oracle.journal", journal);
  std::map<std::string, std::pair<int64_t, int64_t>> oracle;  // account -> (debit, credit)
  for (const bool debit : {true, false}) {
    std::istringstream rows(
        Tool("/usr/bin/hledger", {"-f", shop.work() + "/oracle.journal", "balance", "--flat", "-O",
                                  "csv", "acct:^a:", debit ? "amt:>0" : "amt:<0"}));
    for (std::string row; std::getline(rows, row);) {
      const size_t comma = row.find("\",\"");
      if (row.rfind("\"a:", 0) != 0 || comma == std::string::npos) continue;
      auto& cell = oracle[row.substr(3, comma - 3)];
      (debit ? cell.first : cell.second) = std::llabs(CentsOf(row.substr(comma + 3)));
    }
  }
  std::map<std::string, std::pair<int64_t, int64_t>> kept;
  for (const auto& a : ReadRecordFields(shop, "coaccount", "10,40,14,14,4,1", "1:10")) {
    if (CentsOf(a[2]) != 0 || CentsOf(a[3]) != 0) kept[a[0]] = {CentsOf(a[2]), CentsOf(a[3])};
  }
  EXPECT_EQ(kept, oracle);
}

}  // namespace
}  // namespace orvendal::e2e
