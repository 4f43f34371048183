// Transactions over several records and files: a commit keeps everything and leaves no rollback
// file; a rollback puts every data file back byte for byte, with indexes that follow; levels nest;
// and a crash or a full disk at any write leaves the books whole or not changed at all, once the
// rollback file the writer left is applied, also when the writer is a process killed at random
// points. The books are read back straight from the data files.
#include "engine/data/rollback_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data_fixture.h"
#include "engine/core/file_system_faults.h"
#include "engine/data/held_writes.h"
#include "support/reporting_child.h"

namespace engine {
namespace {

using testing::DataFixture;
using testing::DefineTable;

// stock (1): CODE A4 (key 1), QTY N6; moves (2): NUM A6 (key 1), CODE A4 (key 2), AMT N6.
class RollbackLogTest : public DataFixture {
 protected:
  static constexpr size_t kMove = 16;
  void SetUp() override {
    DataFixture::SetUp();
    DefineTable("stock", {{"CODE", 4, 'A'}, {"QTY", 6, 'N'}}, {{0, 4}});
    DefineTable("moves", {{"NUM", 6, 'A'}, {"CODE", 4, 'A'}, {"AMT", 6, 'N'}}, {{0, 6}, {6, 4}});
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FileOpen(2, 0), kOk);
    for (const char* code : {"A", "B", "C"}) ASSERT_EQ(Insert(1, Stock(code, 0)), kFound);
    ASSERT_EQ(Post("0001", "A", 100), kOk);
    ASSERT_EQ(Post("0002", "B", 200), kOk);
    ASSERT_EQ(Post("0003", "B", 30), kOk);
    // A deleted move leaves a free slot for the next insertion.
    ASSERT_EQ(Find(2, 1, "0003"), kFound);
    ASSERT_EQ(RecordDelete(2, 0), kOk);
    ASSERT_EQ(AddStock("B", -30), kOk);
    ASSERT_EQ(FileClose(1), kOk);
    ASSERT_EQ(FileClose(2), kOk);
  }
  void TearDown() override {
    SetFileSystem(nullptr);
    DataFixture::TearDown();
  }

  static std::string Stock(const std::string& code, int qty) {
    char r[16];
    std::snprintf(r, sizeof r, "%-4s%6d", code.c_str(), qty);
    return r;
  }
  static std::string Move(const std::string& num, const std::string& code, int amount) {
    char r[24];
    std::snprintf(r, sizeof r, "%-6s%-4s%6d", num.c_str(), code.c_str(), amount);
    return r;
  }
  // Adds to the stock of a code.
  static Status AddStock(const std::string& code, int amount) {
    const Status found = Find(1, 1, code);
    if (found != kFound) return found.IsError() ? found : Status(kBadInputData);
    Put(1, Stock(code, std::stoi(Current(1).substr(4)) + amount));
    return RecordUpdate(1);
  }
  // One posting: the move inserted and its amount added to the stock of its code.
  static Status Post(const std::string& num, const std::string& code, int amount) {
    Put(2, Move(num, code, amount));
    const Status inserted = RecordInsert(2);
    if (inserted != kFound) return inserted.IsError() ? inserted : Status(kBadInputData);
    return AddStock(code, amount);
  }
  // Moves a posting to another code (its key 2 moves) and deletes another: the day's work.
  static Status DaysWork() {
    Status status = Post("0004", "A", 5);  // takes the free slot
    if (status.ok()) status = Post("0005", "C", 7);
    if (status.ok()) status = Find(2, 1, "0001");
    if (status.ok()) {
      Put(2, Move("0001", "C", 100));
      status = RecordUpdate(2);
    }
    if (status.ok()) status = AddStock("A", -100);
    if (status.ok()) status = AddStock("C", 100);
    if (status.ok()) status = Find(2, 1, "0002");
    if (status.ok()) status = RecordDelete(2, 0);
    if (status.ok()) status = AddStock("B", -200);
    return status;
  }
  // The day's work as one transaction, its record writes held until the commit when `held`.
  static Status DaysWorkTogether(bool held = false) {
    TransactionBegin();
    std::optional<HoldRecordWrites> hold;
    if (held) hold.emplace();
    const Status status = DaysWork();
    return status.ok() ? TransactionCommit() : TransactionRollBack(status);
  }

  struct Books {
    std::string stock;
    std::string moves;
    bool operator==(const Books&) const = default;
  };
  Books Disk() { return Books{folder().Read("stock.FD"), folder().Read("moves.FD")}; }
  // Puts `books` back on disk; with `unindexed` their indexes go, to be built at the next open.
  void PutBack(const Books& books, bool unindexed) {
    folder().Write("stock.FD", books.stock);
    folder().Write("moves.FD", books.moves);
    if (!unindexed) return;
    std::filesystem::remove(folder() / "stock.DIR");
    std::filesystem::remove(folder() / "moves.DIR");
  }

  // The stock of each code equals the sum of its live moves, read from the data files.
  void ExpectBalanced() {
    const Books books = Disk();
    std::map<std::string, int> stock;
    std::map<std::string, int> moved;
    for (size_t at = 0; at + 10 <= books.stock.size(); at += 10) {
      if (books.stock[at] != '\x1b')
        stock[books.stock.substr(at, 4)] = std::stoi(books.stock.substr(at + 4, 6));
    }
    for (size_t at = 0; at + kMove <= books.moves.size(); at += kMove) {
      if (books.moves[at] != '\x1b')
        moved[books.moves.substr(at + 6, 4)] += std::stoi(books.moves.substr(at + 10, 6));
    }
    for (const auto& [code, qty] : stock) EXPECT_EQ(qty, moved[code]) << code;
  }
  // The moves in key 2 order (code), walked through the index after a fresh open.
  std::vector<std::string> ByCode() {
    EXPECT_EQ(FileOpen(2, kModeReadOnly), kOk);
    std::vector<std::string> out = Walk(2, 2, kMove);
    EXPECT_EQ(FileClose(2), kOk);
    return out;
  }
  // Whether a rollback file is left; an empty one (its writer killed before it wrote anything)
  // is counted only when `even_empty`.
  bool RollbackFileLeft(bool even_empty = true) {
    for (const auto& entry : std::filesystem::directory_iterator(folder().path())) {
      if (entry.path().extension() != ".rbk") continue;
      if (even_empty || std::filesystem::file_size(entry.path()) > 0) return true;
    }
    return false;
  }

  // A crash after any number of writes: the changes the transaction made reach nothing beyond, its
  // own rollback fails, and the rollback file it leaves is applied when the next copy looks.
  void CrashAtEveryWrite(bool held) {
    const Books before = Disk();
    FaultFileSystem faults(PlatformFileSystem());
    SetFileSystem(&faults);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FileOpen(2, 0), kOk);
    const uint32_t start = faults.writes();
    ASSERT_EQ(DaysWorkTogether(held), kOk);
    const uint32_t writes = faults.writes() - start;
    ASSERT_EQ(FileClose(1), kOk);
    ASSERT_EQ(FileClose(2), kOk);
    const Books after = Disk();
    ASSERT_GT(writes, 10u);
    // One crash more than the writes comes after the commit: the books are then the day's.
    int whole = 0;
    for (uint32_t n = 0; n <= writes + 1; ++n) {
      SCOPED_TRACE(n);
      faults.Reset();
      PutBack(before, true);
      ASSERT_EQ(FileOpen(1, 0), kOk);
      ASSERT_EQ(FileOpen(2, 0), kOk);
      faults.CrashAfterWrites(n);
      (void)DaysWorkTogether(held);
      (void)FileCloseAll();
      EXPECT_FALSE(InTransaction());
      // The next copy, after the crash.
      faults.Reset();
      EXPECT_EQ(RollBackAbandoned("", ""), kOk);
      EXPECT_FALSE(RollbackFileLeft());
      const Books books = Disk();
      EXPECT_TRUE(books == before || books == after);
      ExpectBalanced();
      EXPECT_EQ(ByCode().size(), books == before ? 2u : 3u);
      whole += books == after ? 1 : 0;
    }
    EXPECT_EQ(whole, 1);
  }

  // A full disk in the middle: the transaction's own rollback needs no room (it writes over records
  // that exist and cuts files back), so the books are as before and no rollback file stays.
  void FullDiskAtEveryPoint(bool held) {
    const Books before = Disk();
    FaultFileSystem faults(PlatformFileSystem());
    SetFileSystem(&faults);
    // The room the day's work takes, its rollback file included.
    constexpr uint64_t kPlenty = 1 << 20;
    faults.DiskFullAfter(kPlenty);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FileOpen(2, 0), kOk);
    ASSERT_EQ(DaysWorkTogether(held), kOk);
    const uint64_t needed = kPlenty - faults.disk_room();
    faults.Reset();
    ASSERT_EQ(FileClose(1), kOk);
    ASSERT_EQ(FileClose(2), kOk);
    PutBack(before, false);
    for (uint64_t room = 0; room < needed; room += 9) {
      SCOPED_TRACE(room);
      faults.Reset();
      ASSERT_EQ(FileOpen(1, 0), kOk);
      ASSERT_EQ(FileOpen(2, 0), kOk);
      faults.DiskFullAfter(room);
      EXPECT_EQ(DaysWorkTogether(held), kDiskWriteError) << testing::Show(DetailText());
      faults.Reset();
      ASSERT_EQ(FileClose(1), kOk);
      ASSERT_EQ(FileClose(2), kOk);
      EXPECT_EQ(Disk(), before);
      EXPECT_FALSE(RollbackFileLeft());
    }
  }
};

TEST_F(RollbackLogTest, ACommitKeepsEveryChangeAndLeavesNoRollbackFile) {
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  ASSERT_EQ(DaysWorkTogether(), kOk);
  EXPECT_FALSE(InTransaction());
  EXPECT_FALSE(RollbackFileLeft());
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileClose(2), kOk);
  ExpectBalanced();
  // 0001 moved to C after 0005 was posted there: it follows the equal entries.
  EXPECT_EQ(ByCode(), (std::vector<std::string>{Move("0004", "A", 5), Move("0005", "C", 7),
                                                Move("0001", "C", 100)}));
}

// Held writes: the work sees them at once, the data files stay as they were until the commit,
// which leaves them byte for byte as writes made one by one do; a rollback drops them.
TEST_F(RollbackLogTest, HeldWritesAreSeenAtOnceAndLeaveTheSameFilesAtTheCommit) {
  const Books before = Disk();
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  ASSERT_EQ(DaysWorkTogether(false), kOk);
  ASSERT_EQ(FileCloseAll(), kOk);
  const Books one_by_one = Disk();
  const std::vector<std::string> order = ByCode();
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    PutBack(before, true);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FileOpen(2, 0), kOk);
    TransactionBegin();
    {
      const HoldRecordWrites hold;
      ASSERT_EQ(DaysWork(), kOk);
      EXPECT_EQ(Disk(), before);
      EXPECT_EQ(Find(2, 1, "0005"), kFound);
      EXPECT_EQ(Current(2), Move("0005", "C", 7));
      EXPECT_EQ(Find(2, 1, "0002"), kKeyNotFound);
      EXPECT_EQ(Find(1, 1, "C"), kFound);
      EXPECT_EQ(Current(1), Stock("C", 107));
      EXPECT_EQ(Walk(2, 2, kMove), order);
    }
    if (commit) {
      ASSERT_EQ(TransactionCommit(), kOk);
    } else {
      EXPECT_EQ(TransactionRollBack(kBadUserData), kBadUserData);
    }
    EXPECT_FALSE(RollbackFileLeft());
    EXPECT_EQ(Disk(), commit ? one_by_one : before);
    ASSERT_EQ(FileCloseAll(), kOk);
    EXPECT_EQ(Disk(), commit ? one_by_one : before);
    if (commit) {
      EXPECT_EQ(ByCode(), order);
    }
    ExpectBalanced();
  }
}

TEST_F(RollbackLogTest, ARollBackPutsEveryFileBackByteForByteAndTheIndexesFollow) {
  const Books before = Disk();
  const std::vector<std::string> order = ByCode();
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  TransactionBegin();
  ASSERT_EQ(DaysWork(), kOk);
  EXPECT_EQ(TransactionRollBack(kBadUserData), kBadUserData);
  EXPECT_FALSE(InTransaction());
  EXPECT_FALSE(RollbackFileLeft());
  EXPECT_EQ(Disk(), before);
  // The open files' indexes were reloaded: what they find is what the disk holds.
  EXPECT_EQ(Walk(2, 2, kMove), order);
  EXPECT_EQ(Find(1, 1, "A"), kFound);
  EXPECT_EQ(Current(1), Stock("A", 100));
  // And work goes on from there.
  ASSERT_EQ(Post("0006", "C", 1), kOk);
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileClose(2), kOk);
  ExpectBalanced();
}

TEST_F(RollbackLogTest, LevelsNestAndARollBackEndsThemAll) {
  const Books before = Disk();
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  TransactionBegin();
  ASSERT_EQ(Post("0004", "A", 5), kOk);
  TransactionBegin();
  ASSERT_EQ(Post("0005", "C", 7), kOk);
  EXPECT_EQ(TransactionCommit(), kOk);  // an inner commit commits nothing yet
  TransactionBegin();
  ASSERT_EQ(Post("0006", "C", 8), kOk);
  EXPECT_EQ(TransactionRollBack(kDiskWriteError), kDiskWriteError);
  EXPECT_EQ(Disk(), before);
  // Until the outermost level ends nothing more is written, and its commit answers the failure.
  EXPECT_TRUE(InTransaction());
  EXPECT_EQ(Post("0007", "A", 1), kDiskWriteError);
  EXPECT_EQ(TransactionCommit(), kDiskWriteError);
  EXPECT_FALSE(InTransaction());
  EXPECT_EQ(Disk(), before);
  EXPECT_FALSE(RollbackFileLeft());
}

// A crash after any number of writes, the writes made as they come or held until the commit.
TEST_F(RollbackLogTest, ACrashAtAnyWriteLeavesTheBooksWholeOrUnchanged) {
  CrashAtEveryWrite(false);
}
TEST_F(RollbackLogTest, ACrashAtAnyWriteWithHeldWritesLeavesTheBooksWholeOrUnchanged) {
  CrashAtEveryWrite(true);
}

// A full disk in the middle, the writes made as they come or held until the commit.
TEST_F(RollbackLogTest, AFullDiskInTheMiddleRollsTheTransactionBack) {
  FullDiskAtEveryPoint(false);
}
TEST_F(RollbackLogTest, AFullDiskInTheMiddleRollsATransactionWithHeldWritesBack) {
  FullDiskAtEveryPoint(true);
}

// A rollback file whose writer still runs is never applied by another copy.
TEST_F(RollbackLogTest, TheChangesOfAWriterThatStillRunsAreLeftAlone) {
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  TransactionBegin();
  ASSERT_EQ(Post("0004", "A", 5), kOk);
  EXPECT_TRUE(RollbackFileLeft());
  EXPECT_FALSE(AbandonedChangesOn("stock.FD"));
  EXPECT_EQ(RollBackAbandoned("", ""), kOk);
  EXPECT_TRUE(RollbackFileLeft());
  ASSERT_EQ(TransactionCommit(), kOk);
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileClose(2), kOk);
  const std::vector<std::string> moves = ByCode();
  EXPECT_NE(std::find(moves.begin(), moves.end(), Move("0004", "A", 5)), moves.end());
  ExpectBalanced();
}

// A committed transaction whose rollback file cannot be removed: the file left behind undoes
// nothing when it is next applied, neither before the next change nor at the next start.
TEST_F(RollbackLogTest, ARollbackFileThatCannotBeRemovedAfterACommitUndoesNothing) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  faults.FailRemove(1);
  ASSERT_EQ(DaysWorkTogether(), kOk);
  EXPECT_EQ(Find(1, 1, "C"), kFound);
  EXPECT_EQ(Current(1), Stock("C", 107));
  ASSERT_EQ(AddStock("A", 1), kOk);
  ASSERT_EQ(FileCloseAll(), kOk);
  const Books books = Disk();
  EXPECT_EQ(RollBackAbandoned("", ""), kOk);
  EXPECT_FALSE(RollbackFileLeft());
  EXPECT_EQ(Disk(), books);
  EXPECT_EQ(ByCode().size(), 3u);
}

// A rollback file another copy has just made and not yet locked or headed is left to it by an
// open of the books; a start with no other copy running clears it away.
TEST_F(RollbackLogTest, ARollbackFileBeingMadeIsLeftToItsWriter) {
  folder().Write("rollback-being-made.rbk", "");
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  ASSERT_EQ(Post("0004", "A", 5), kOk);
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileClose(2), kOk);
  EXPECT_TRUE(RollbackFileLeft());
  EXPECT_EQ(RollBackAbandoned("", ""), kOk);
  EXPECT_FALSE(RollbackFileLeft());
}

// A writer killed at random points: each of its transactions (two postings) is on disk whole or
// not at all once the next copy opens the books or starts, and every one it reported committed is
// there.
TEST_F(RollbackLogTest, AWriterKilledAtRandomPointsLeavesEachTransactionWholeOrAbsent) {
  std::mt19937 random(20261213);
  std::set<int> committed;
  int next = 100;
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  // Forty rounds or ten seconds, and on a slow disk more, until enough transactions committed.
  for (;; ++rounds) {
    const auto spent = std::chrono::steady_clock::now() - start;
    const bool enough = rounds >= 40 || (rounds >= 10 && spent > std::chrono::seconds(10));
    if (enough && (committed.size() > 20 || spent > std::chrono::seconds(60))) break;
    SCOPED_TRACE("round " + std::to_string(rounds));
    const uint32_t seed = static_cast<uint32_t>(random());
    testing::ReportingChild child([&](int report) {
      std::mt19937 work(seed);
      if (FileOpen(1, 0) != kOk || FileOpen(2, 0) != kOk) _exit(2);
      for (int num = next;; num += 2) {
        testing::ChildReport(report, "b " + std::to_string(num));
        const char* codes[] = {"A", "B", "C"};
        TransactionBegin();
        Status status = Post(std::to_string(num), codes[work() % 3], static_cast<int>(work() % 50));
        if (status.ok()) {
          status = Post(std::to_string(num + 1), codes[work() % 3], static_cast<int>(work() % 50));
        }
        status = status.ok() ? TransactionCommit() : TransactionRollBack(status);
        if (!status.ok()) _exit(4);
        testing::ChildReport(report, "c " + std::to_string(num));
      }
    });
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
    const int wait_status = child.Kill();
    ASSERT_TRUE(WIFSIGNALED(wait_status)) << "the child ended by itself: " << wait_status;
    const std::string log = child.Log();
    int pending = 0;
    std::istringstream lines(log);
    for (std::string kind, number; lines >> kind >> number;) {
      if (kind == "b") pending = std::stoi(number);
      if (kind == "c") {
        committed.insert(std::stoi(number));
        pending = 0;
      }
    }

    // The next copy: its start on every other round, an open of the books on the others.
    if (rounds % 2 == 1) {
      ASSERT_EQ(RollBackAbandoned("", ""), kOk);
    }
    ASSERT_EQ(FileOpen(1, 0), kOk) << testing::Show(DetailText());
    ASSERT_EQ(FileOpen(2, 0), kOk) << testing::Show(DetailText());
    // An open leaves an empty one alone (its writer may be about to lock it); a start does not.
    EXPECT_FALSE(RollbackFileLeft(rounds % 2 == 1));
    ExpectBalanced();
    for (const int num : committed) {
      EXPECT_EQ(Find(2, 1, std::to_string(num)), kFound) << num;
      EXPECT_EQ(Find(2, 1, std::to_string(num + 1)), kFound) << num + 1;
    }
    if (pending != 0) {
      const bool first = Find(2, 1, std::to_string(pending)) == kFound;
      const bool second = Find(2, 1, std::to_string(pending + 1)) == kFound;
      EXPECT_EQ(first, second) << "transaction " << pending << " is on disk in part";
      if (first) committed.insert(pending);
    }
    next = (pending != 0 ? pending : next) + 2;
    while (committed.count(next)) next += 2;
    ASSERT_EQ(FileClose(1), kOk);
    ASSERT_EQ(FileClose(2), kOk);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(rounds, 10);
  EXPECT_GT(committed.size(), 20u);
}

}  // namespace
}  // namespace engine
