// The run state file between real processes: a copy killed while running leaves "1" and the next
// start asks once to recover; a copy running beside another is recognised by its lock, is not
// offered a recovery, and the first copy's next task is refused; copies started at the same
// instant all start and run their tasks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kRecovery = "The last session was not closed properly. Recovering data";

// Whether some process holds a lock on the file.
bool Locked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// The processes, other than this one, that hold or wait for a flock on the file (/proc/locks).
size_t FlockUsers(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::ifstream locks("/proc/locks");
  std::set<std::string> pids;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    const auto flock = std::find(w.begin(), w.end(), "FLOCK");
    if (flock == w.end() || w.end() - flock < 5) continue;
    const std::string& pid = flock[3];
    const std::string& file = flock[4];
    if (file.size() > inode.size() && file.ends_with(inode) && pid != std::to_string(::getpid())) {
      pids.insert(pid);
    }
  }
  return pids.size();
}

// Starts ledger with an INPUT file that is a FIFO: the program stops in the middle of its run,
// between the start and the script, until something opens the FIFO for writing.
class HeldRun {
 public:
  HeldRun(const AppFolder& app, std::vector<std::string> extra) : fifo_(app.work() + "/hold") {
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    ProgramRun run;
    run.args = {"/INPUT:hold"};
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.env["ORVENDAL_HOST"] = "headless";
    run.folder = app.work();
    program_ = std::make_unique<RunningProgram>(kLedger, run);
    const std::string state = app.work() + "/COFSTAT.DAT";
    // The copy takes the lock and then writes its "1": both are waited for.
    for (int i = 0; i < 1000 && !(Locked(state) && app.Read("COFSTAT.DAT") == "1"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Locked(state)) << "the held run did not start";
  }
  // Lets the program go on: the script it reads is empty.
  void Release() {
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  RunningProgram& program() { return *program_; }

 private:
  std::string fifo_;
  std::unique_ptr<RunningProgram> program_;
};

TEST(RunStateTest, AKilledRunLeavesOneAndTheNextStartAsksOnceToRecover) {
  AppFolder app("ledger");
  {
    HeldRun held(app, {});
    EXPECT_EQ(app.Read("COFSTAT.DAT"), "1");
    held.program().Kill();
    EXPECT_EQ(held.program().Wait().signal, SIGKILL);
  }
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "1");
  // What an interrupted reorganisation leaves: the records in the copy, no data file. The
  // recovery rebuilds the data file from it.
  app.Write("ACCOUNTS.TMP",
            std::string("0000000001") + std::string(30, 'a') + "0000000002" + std::string(30, 'b'));
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'ExpEval WRITE('n.txt';-3;FN$TRIM(FN#FLEN('accounts')))'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Occurrences(r.err, kRecovery), 1u) << r.err;
  EXPECT_NE(r.err.find(std::string(kRecovery) + " [Yes]"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
  EXPECT_EQ(app.Read("n.txt"), "2");
  const std::string data_file = app.Find("ACCOUNTS.FD");
  ASSERT_FALSE(data_file.empty());
  EXPECT_EQ(app.Read(data_file).size(), 80u);
  EXPECT_EQ(app.Find("ACCOUNTS.TMP"), "");
  // A normal end asks nothing the next time.
  const ProgramResult again = app.Run(kLedger, {"/RUN:'ExpEval A=1'"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(Occurrences(again.err, kRecovery), 0u) << again.err;
}

// A full disk then a crash: the data file ends in part of a record, and a reorganisation copy
// from another time lies beside it. The next start recovers, sets both aside with log lines,
// keeps every whole record and runs its task.
TEST(RunStateTest, AStartAfterAFullDiskAndACrashSetsTheLeftoversAsideAndRuns) {
  AppFolder app("ledger");
  {
    HeldRun held(app, {});
    held.program().Kill();
    EXPECT_EQ(held.program().Wait().signal, SIGKILL);
  }
  const std::string records =
      std::string("0000000001") + std::string(30, 'a') + "0000000002" + std::string(30, 'b');
  app.Write("ACCOUNTS.FD", records + "00000");
  app.Write("ACCOUNTS.TMP", std::string("0000000009") + std::string(30, 'z'));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const ProgramResult r =
        app.Run(kLedger, {"/RUN:'ExpEval WRITE('n.txt';-3;FN$TRIM(FN#FLEN('accounts')))'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("n.txt"), "2");
    EXPECT_EQ(app.Read(app.Find("ACCOUNTS.FD")), records);
    EXPECT_EQ(app.Find("ACCOUNTS.TMP"), "");
  }
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(app.work())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".torn-") != std::string::npos || name.find(".old-") != std::string::npos) {
      aside.push_back(app.Read(name));
    }
  }
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(aside, (std::vector<std::string>{"00000", "0000000009" + std::string(30, 'z')}));
}

TEST(RunStateTest, ASecondCopyRunningAtTheSameTimeIsDetected) {
  AppFolder app("ledger");
  HeldRun first(app, {"/RUN:'ExpEval A=1'"});
  // The second copy sees a running copy, not a crash: nothing is asked, and nothing is rebuilt
  // under the copy that is running.
  app.Write("ACCOUNTS.TMP", std::string("0000000001") + std::string(30, 'a'));
  const ProgramResult second = app.Run(kLedger, {"/RUN:'ExpEval B=1'"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(Occurrences(second.err, kRecovery), 0u) << second.err;
  EXPECT_TRUE(app.Has("ACCOUNTS.TMP"));
  // The first copy still runs: its "1" stays.
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "1");
  // The second copy wrote the file, so the first copy's next task is refused.
  first.Release();
  const ProgramResult r = first.program().Wait();
  EXPECT_EQ(r.exit_code, engine::kExitConflict) << r.err;
  EXPECT_NE(r.err.find("NETACCESERROR"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("COFSTAT.DAT"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
}

// A copy in the middle of its start holds the start gate; a copy that reaches the end of its own
// start waits for it, and what the other start writes does not refuse its first task.
TEST(RunStateTest, AStartWaitsForAnotherStartInProgressAndIsNotRefusedByIt) {
  AppFolder app("ledger");
  const std::string gate = app.work() + "/COFSTAT.LCK";
  const int fd = ::open(gate.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  ProgramRun run;
  run.args = {"/RUN:'ExpEval WRITE('ran.txt';-3;'ran')'"};
  run.env["ORVENDAL_HOST"] = "headless";
  run.folder = app.work();
  RunningProgram copy(kLedger, run);
  const std::string state = app.work() + "/COFSTAT.DAT";
  for (int i = 0; i < 1000 && !Locked(state); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Its start is through but for the other start, which it waits for.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(app.Has("ran.txt"));
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "1");
  // The other copy writes its "1" and ends its start.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  app.Write("COFSTAT.DAT", "1");
  ::close(fd);
  const ProgramResult r = copy.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("ran.txt"), "ran");
}

// Copies whose starts overlap all run their tasks. The test itself holds the start gate while the
// copies are launched, until each of them holds it too or waits for it, so that their starts
// overlap however slowly the machine starts them.
TEST(RunStateTest, CopiesStartedAtTheSameInstantAllRunTheirTasks) {
  AppFolder app("ledger");
  constexpr int kRounds = 8;
  constexpr int kCopies = 3;
  const std::string gate = app.work() + "/COFSTAT.LCK";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const int fd = ::open(gate.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    std::vector<std::unique_ptr<RunningProgram>> copies;
    for (int n = 0; n < kCopies; ++n) {
      ProgramRun run;
      run.args = {"/RUN:'ExpEval WRITE('copy" + std::to_string(n) + ".txt';-3;'ran')'"};
      run.env["ORVENDAL_HOST"] = "headless";
      run.folder = app.work();
      copies.push_back(std::make_unique<RunningProgram>(kLedger, run));
    }
    for (int i = 0; i < 2000 && FlockUsers(gate) < kCopies; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(FlockUsers(gate), static_cast<size_t>(kCopies));
    ::close(fd);
    for (int n = 0; n < kCopies; ++n) {
      const ProgramResult r = copies[n]->Wait();
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(app.Read("copy" + std::to_string(n) + ".txt"), "ran");
      std::filesystem::remove(app.work() + "/copy" + std::to_string(n) + ".txt");
    }
    EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
  }
}

}  // namespace
}  // namespace orvendal::e2e
