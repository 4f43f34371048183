// Dated reports (layout, date and time, the default log file, failures) and the invariant
// check, which shows the broken invariant, reports it to assertions.log and ends the process.
#include "engine/core/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/file_system_faults.h"
#include "engine/core/message_box.h"
#include "engine/core/string_slots.h"
#include "engine/lang/dates.h"
#include "support/core_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using testing::Show;

constexpr LocalDateTime kMoment{2024, 3, 5, 9, 5, 3, 250};
// Seven fields, read as year, month, day, hour, minute, second and a last field; the header below
// stops at seconds, so the 250 never appears in a report.
constexpr const char* kMomentHeader =
    "*****************************\r\n Date:03-05-2024 - Time:09:05:03 - User:0\r\n";
// Every report ends with this footer: a blank line, a shorter line of asterisks, then two line
// breaks, so reports appended to one file stay apart.
constexpr const char* kFooter = "\r\n**********************\r\n\r\n";

class DiagnosticsTest : public testing::CoreFixture {
 protected:
  // The fixed clock makes every header date predictable, and the long-year formatter puts the date
  // in the order of the current language.
  void SetUp() override {
    CoreFixture::SetUp();
    SetClock(&clock_);
    SetReportDateFormat(static_cast<ReportDateFormat>(&FormatDateLongYear));
  }
  // Everything SetUp installed is reset, and the file system too, because a test may install a
  // fault layer that lives on its own stack and would otherwise outlive it.
  void TearDown() override {
    SetReportDateFormat(nullptr);
    SetClock(nullptr);
    SetFileSystem(nullptr);
    CoreFixture::TearDown();
  }

  FixedClock clock_{kMoment};
  testing::TempFolder dir_{true};
};

// An empty language and EN both give month first; ES, IT and DE give day first, and the year 987
// is padded to four digits.
TEST_F(DiagnosticsTest, ReportDatesAreLongYearDatesInTheLanguageOrderAndTimesHaveSeconds) {
  const struct {
    LocalDateTime when;
    const char* language;
    const char* date;
    const char* time;
  } cases[] = {
      {kMoment, "", "03-05-2024", "09:05:03"},
      {kMoment, "EN", "03-05-2024", "09:05:03"},
      {kMoment, "ES", "05-03-2024", "09:05:03"},
      {{1999, 12, 31, 23, 59, 59, 0}, "IT", "31-12-1999", "23:59:59"},
      {{987, 1, 1, 0, 0, 0, 0}, "DE", "01-01-0987", "00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.date);
    // ASSERT, not EXPECT, so a language that fails to set stops the case instead of checking dates
    // against a stale language.
    ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvLanguage, StrView(c.language)), kOk);
    EXPECT_EQ(Show(ReportDateText(c.when)), c.date);
    EXPECT_EQ(Show(ReportTimeText(c.when)), c.time);
  }
}

TEST_F(DiagnosticsTest, BeforeTheLanguageStartsAReportDateIsWrittenMonthFirst) {
  // With no formatter installed, the date is month first whatever the language, so ES gives the
  // same text as EN.
  SetReportDateFormat(nullptr);
  for (const char* language : {"EN", "ES"}) {
    SCOPED_TRACE(language);
    ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvLanguage, StrView(language)), kOk);
    EXPECT_EQ(Show(ReportDateText(kMoment)), "03-05-2024");
    EXPECT_EQ(Show(ReportDateText({987, 11, 30, 0, 0, 0, 0})), "11-30-0987");
  }
}

TEST_F(DiagnosticsTest, AReportIsAppendedWithItsHeaderAndFooter) {
  ASSERT_EQ(WriteReport(StrLit("first"), StrLit("report.log")), kOk);
  // The second report is appended under its own header with the new date, and the line break
  // inside its body is kept as it is.
  clock_.Set({2024, 3, 6, 10, 0, 0, 0});
  ASSERT_EQ(WriteReport(StrLit("second\r\nline"), StrLit("report.log")), kOk);
  EXPECT_EQ(dir_.Read("report.log"),
            std::string(kMomentHeader) + "first" + kFooter +
                "*****************************\r\n Date:03-06-2024 - Time:10:00:00 - User:0\r\n"
                "second\r\nline" +
                kFooter);
}

TEST_F(DiagnosticsTest, WithoutAFileTheReportGoesToTheLogFile) {
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvAppName, StrLit("GAINVC01:Orvendal")), kOk);
  EXPECT_EQ(Show(LogFileName()), "GAlog.txt");
  // An empty file name and the kNothing error text below both send the report to the log file; the
  // test expects GAlog.txt for this application name.
  ASSERT_EQ(WriteReport(StrLit("to the log"), StrLit("")), kOk);
  EXPECT_EQ(dir_.Read("GAlog.txt"), std::string(kMomentHeader) + "to the log" + kFooter);

  // A log file set in the diagnostics group replaces the name derived from the application name.
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagLogFile, StrLit("trace.txt")), kOk);
  EXPECT_EQ(Show(LogFileName()), "trace.txt");
  ASSERT_EQ(WriteReport(StrLit("x"), StrError(kNothing)), kOk);
  EXPECT_EQ(dir_.Read("trace.txt"), std::string(kMomentHeader) + "x" + kFooter);
}

TEST_F(DiagnosticsTest, ALogThatCannotBeWrittenLeavesTheDetailOfTheFailureBeingReported) {
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagLogFile, StrLit("no-such-folder/log.txt")), kOk);
  EXPECT_NE(WriteReport(StrLit("x"), StrLit("")), kOk);
  EXPECT_EQ(Show(DetailText()), "no-such-folder/log.txt");

  // NoteInLog keeps a detail set earlier, whether the log write fails (the path is still
  // unwritable here) or succeeds.
  SetDetail(StrLit("C.DAT"));
  NoteInLog(StrLit("the run stopped"));
  EXPECT_EQ(Show(DetailText()), "C.DAT");
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagLogFile, StrLit("trace.txt")), kOk);
  NoteInLog(StrLit("the run stopped"));
  EXPECT_EQ(dir_.Read("trace.txt"), std::string(kMomentHeader) + "the run stopped" + kFooter);
  EXPECT_EQ(Show(DetailText()), "C.DAT");
}

TEST_F(DiagnosticsTest, AFileThatCannotBeOpenedIsFileNotFoundWithItsName) {
  EXPECT_EQ(WriteReport(StrLit("lost"), StrLit("no-folder\\report.log")), kFileNotFound);
  EXPECT_EQ(Show(DetailText()), "no-folder\\report.log");
  EXPECT_EQ(LatchedCode(), kFileNotFound);

  // Opening fails with kFileNotFound even when the file system reports permission denied, and a
  // failed write gives kDiskWriteError; the file is left empty either way.
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  faults.FailOpen(1, kPermissionDenied);
  EXPECT_EQ(WriteReport(StrLit("lost"), StrLit("report.log")), kFileNotFound);
  faults.FailWrite(1);
  EXPECT_EQ(WriteReport(StrLit("lost"), StrLit("report.log")), kDiskWriteError);
  EXPECT_EQ(dir_.Read("report.log"), "");
}

// A display that tells on standard error what box it was asked to show, so that a test can see
// it from outside a process that has ended.
class TellingDisplay : public MessageDisplay {
 public:
  // The title is printed before the text, and kOk is returned so the caller goes on as if the box
  // were closed.
  BoxButton MessageBox(StrRef text, StrRef title, int kind) override {
    std::fprintf(stderr, "box[%s|%s|%d]\n", ToString(title).c_str(), ToString(text).c_str(), kind);
    return BoxButton::kOk;
  }
  void ReleaseDisplay() override { std::fprintf(stderr, "display released\n"); }
};

// A holding invariant gives back its name and writes no assertions.log.
TEST_F(DiagnosticsTest, AHoldingInvariantReturnsItsName) {
  TellingDisplay display;
  SetMessageDisplay(&display);
  EXPECT_EQ(Show(InvariantCheck(true, StrLit("MantWindow"))), "MantWindow");
  SetMessageDisplay(nullptr);
  EXPECT_FALSE(dir_.Has("assertions.log"));
}

// The box is shown, then the display given back (a terminal restored) before the process ends.
TEST_F(DiagnosticsTest, ABrokenInvariantIsShownReportedAndEndsTheProcess) {
  // The child writes into the same temporary folder, so the parent can read assertions.log once it
  // has exited.
  GTEST_FLAG_SET(death_test_style, "fast");
  dir_.Write("COFSTAT.DAT", "1");
  TellingDisplay display;
  SetMessageDisplay(&display);
  // The pattern requires the box line before the release line, and the title to be Assertion Fail
  // with the invariant's name as the text.
  EXPECT_EXIT((void)InvariantCheck(false, StrLit("ScreenActionSet")),
              ::testing::ExitedWithCode(kInvariantExitStatus),
              "box\\[Assertion Fail\\|ScreenActionSet\\|3\\]\ndisplay released\n");
  // Removed before display goes out of scope at the end of the test.
  SetMessageDisplay(nullptr);
  EXPECT_EQ(dir_.Read("assertions.log"), std::string(kMomentHeader) + "ScreenActionSet" + kFooter);
  EXPECT_EQ(dir_.Read("COFSTAT.DAT"), "1");  // the run state still says "running"
}

}  // namespace
}  // namespace engine
