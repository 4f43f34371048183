// Output devices through the real program: procedures of fixtures/output print on files (pages,
// lines, wrapping, positioning, appending), on a printer port sent to a file with the control
// sequences of a fixture QNPRNP00.DAT, to the print file with MODE=PRNTOFILE, on a serial pair
// made by socat, and through the printing system (lp), whose refusal keeps the output; bad device
// texts are clear statuses, and a viewer gets its file as one argument.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

// The ledger fixture application with the procedures and printer configuration of
// fixtures/output beside its definitions; TEMP is the work folder.
class OutputApp : public AppFolder {
 public:
  OutputApp() : AppFolder("ledger") {
    std::filesystem::copy(kFixtures / "output", apps(), std::filesystem::copy_options::recursive);
  }
  ProgramResult RunProcedure(const std::string& file, std::vector<std::string> more = {},
                             std::map<std::string, std::string> env = {}) const {
    more.push_back("/RUN:'PrcExec " + file + "'");
    env["TEMP"] = work();
    env["TMPDIR"] = work();
    return Run(kLedger, more, env);
  }
};

TEST(OutputTest, PagesLinesWrappingAndPositioning) {
  OutputApp app;
  const ProgramResult r = app.RunProcedure("PAGES.PRC");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Three line ends fill page 1 (3 lines); the long text wraps at 10 onto lines 2 and 3 of page 2.
  EXPECT_EQ(app.Read("pages.dev"), "100,2,3,6");
  // DLOCATE to line 2 from line 3 goes over the page end first, then 4 blanks to column 5; no
  // command adds a line end of its own.
  EXPECT_EQ(app.Read("pages.txt"),
            "one\r\ntwo\r\nthree\r\nabcdefghij\r\nklmnopqrst\r\nuvwxy\r\n\r\n    *");
}

TEST(OutputTest, LogFilesAreAppendedToAndTextFilesRewritten) {
  OutputApp app;
  for (int run = 0; run < 2; ++run) {
    const ProgramResult r = app.RunProcedure("LOG.PRC");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_EQ(app.Read("report.log"), "run\r\nrun\r\n");
  EXPECT_EQ(app.Read("report.txt"), "run\r\n");
}

TEST(OutputTest, PrinterPortsGetTheControlSequencesOfThePrinterConfiguration) {
  OutputApp app;
  const ProgramResult r = app.RunProcedure("LPT.PRC");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Block 1 of QNPRNP00.DAT: width 100 ('d'), 66 lines ('B').
  EXPECT_EQ(app.Read("lpt.dev"), "1066,1100");
  const std::string resets = "<c-><w-><b-><i-><u->";
  // A port's file is a file the user gets: UTF-8 (N with tilde is C3 91), unless the device asks
  // for the printer's code page (A5 there).
  EXPECT_EQ(app.Read("lpt1.out"), resets + "<c+>\xC3\x91u<c-><w->" + "<c->" + resets);
  EXPECT_EQ(app.Read("lpt1-1252.out"), resets + "<c+>\xA5u<c-><w->" + "<c->" + resets);
  EXPECT_EQ(app.Read("plain.txt"), " \xC3\x91u ");
}

TEST(OutputTest, PrintToFileSendsThePrinterPortToThePrintFile) {
  OutputApp app;
  const ProgramResult r = app.RunProcedure("PORT.PRC", {"/MODE:PRNTOFILE"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("port.dev"), "100");
  const std::string resets = "<c-><w-><b-><i-><u->";
  EXPECT_EQ(app.Read("unixprn.txt"), resets + "to the printer<c->" + resets);
}

// Whether a CUPS scheduler answers here.
bool SchedulerRunning() {
  ProgramRun run;
  run.args = {"-r"};
  const ProgramResult r = RunProgram("/usr/bin/lpstat", run);
  return r.exit_code == 0 && r.out.find("scheduler is running") != std::string::npos;
}

TEST(OutputTest, APrinterQueueThatRefusesTheJobKeepsTheOutput) {
  OutputApp app;
  const ProgramResult r =
      app.RunProcedure("PORT.PRC", {}, {{"ORVENDAL_LPT1", "orvendal-no-such-queue"}});
  // lp is missing, finds no scheduler, or has no such queue: each refuses the job.
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput) << r.err;
  EXPECT_EQ(app.Read("port.dev"), "100");
  EXPECT_NE(r.err.find("LPT1: the printing system"), std::string::npos) << r.err;
  const size_t kept_at = r.err.find("the output is kept in ");
  ASSERT_NE(kept_at, std::string::npos) << r.err;
  const std::string kept =
      r.err.substr(kept_at + 22, r.err.find_first_of("\r\n", kept_at) - kept_at - 22);
  EXPECT_EQ(std::filesystem::path(kept).parent_path(), app.work());
  const std::string resets = "<c-><w-><b-><i-><u->";
  EXPECT_EQ(app.Read(std::filesystem::path(kept).filename().string()),
            resets + "to the printer<c->" + resets);
}

TEST(OutputTest, APrinterQueueOfCupsPrintsTheJob) {
  if (!std::filesystem::exists("/usr/bin/lp"))
    GTEST_SKIP() << "skipped: lp (cups-client) is not installed";
  if (!SchedulerRunning()) GTEST_SKIP() << "skipped: no CUPS scheduler is running here";
  ProgramRun check;
  check.args = {"-p", "orvendal-test"};
  if (RunProgram("/usr/bin/lpstat", check).exit_code != 0) {
    GTEST_SKIP() << "skipped: CUPS runs, but has no queue named orvendal-test to print on";
  }
  OutputApp app;
  const ProgramResult r = app.RunProcedure("PORT.PRC", {}, {{"ORVENDAL_LPT1", "orvendal-test"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The spool file is gone once the queue has the job.
  for (const auto& entry : std::filesystem::directory_iterator(app.work())) {
    EXPECT_NE(entry.path().extension(), ".prn") << entry.path();
  }
}

// A pseudo-terminal pair joined by socat: the program writes on `device`, the test reads `peer`.
class SerialPair {
 public:
  explicit SerialPair(const std::string& folder)
      : device_(folder + "/ttyA"), peer_(folder + "/ttyB") {
    ProgramRun run;
    run.args = {"pty,raw,echo=0,link=" + device_, "pty,raw,echo=0,link=" + peer_};
    run.timeout = std::chrono::milliseconds(60000);
    socat_ = std::make_unique<RunningProgram>("/usr/bin/socat", run);
    for (int i = 0;
         i < 200 && !(std::filesystem::exists(device_) && std::filesystem::exists(peer_)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    peer_fd_ = ::open(peer_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  }
  ~SerialPair() {
    if (peer_fd_ >= 0) ::close(peer_fd_);
    socat_->Kill();
    (void)socat_->Wait();
  }
  bool ready() const { return peer_fd_ >= 0; }
  const std::string& device() const { return device_; }
  // What arrived at the peer within `ms` milliseconds of quiet.
  std::string Arrived(int ms) {
    std::string out;
    char piece[256];
    pollfd in{peer_fd_, POLLIN, 0};
    while (::poll(&in, 1, ms) > 0) {
      const ssize_t got = ::read(peer_fd_, piece, sizeof piece);
      if (got <= 0) break;
      out.append(piece, static_cast<size_t>(got));
    }
    return out;
  }

 private:
  std::string device_;
  std::string peer_;
  std::unique_ptr<RunningProgram> socat_;
  int peer_fd_ = -1;
};

TEST(OutputTest, ASerialDeviceSendsTheTextWithItsSettingsAndRefusesABadParity) {
  OutputApp app;
  SerialPair pair(app.root());
  ASSERT_TRUE(pair.ready()) << "socat made no pseudo-terminal pair";
  ProgramResult r = app.RunProcedure("SERIAL.PRC", {}, {{"ORVENDAL_COM1", pair.device()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("serial.dev"), "100");
  EXPECT_EQ(pair.Arrived(500), "hello\r\n");
  ProgramRun stty;
  stty.args = {"-F", pair.device()};
  const ProgramResult settings = RunProgram("/usr/bin/stty", stty);
  EXPECT_NE(settings.out.find("speed 4800 baud"), std::string::npos) << settings.out;

  r = app.RunProcedure("BADPAR.PRC", {}, {{"ORVENDAL_COM1", pair.device()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("badpar.dev"), "163");
  EXPECT_EQ(pair.Arrived(300), "");
}

TEST(OutputTest, BadDeviceTextsAreClearStatusesNeverACrash) {
  OutputApp app;
  const ProgramResult r = app.RunProcedure("BADDEV.PRC");
  // Both opens are statuses in _STAT; printing with no device open ends the run with 168.
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  const std::string stats = app.Read("baddev.dev");
  EXPECT_EQ(stats.substr(0, 4), "163,") << stats;
  EXPECT_NE(stats.substr(4), "0");
  EXPECT_NE(r.err.find("DPRINT"), std::string::npos) << r.err;
  EXPECT_FALSE(app.Has("x.txt"));
}

TEST(OutputTest, AViewerGetsTheFileAsOneArgument) {
  OutputApp app;
  const ProgramResult r = app.RunProcedure("VIEW.PRC", {}, {{"ORVENDAL_VIEWER_TXT", "touch"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("view.dev"), "100");
  for (int i = 0; i < 200 && !app.Has("seen; touch hacked.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(app.Has("seen; touch hacked.txt"));
  EXPECT_FALSE(app.Has("hacked.txt"));
}

}  // namespace
}  // namespace orvendal::e2e
