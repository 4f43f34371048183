// Viewer commands from the environment and captured runs of real programs: output collected,
// input empty, exit codes as statuses, programs that are not there, and the user's cancel.
#include "engine/output/viewers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proc/run_resources.h"
#include "output_fixture.h"

namespace engine::testing {
namespace {

class ViewersTest : public OutputFixture {};

TEST_F(ViewersTest, CommandLinesSplitIntoWordsWithQuotesKeptTogether) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"printf %s x", {"printf", "%s", "x"}},
      {"  evince   --fullscreen ", {"evince", "--fullscreen"}},
      {"'/opt/my viewer/bin' \"a b\" c'd e'f", {"/opt/my viewer/bin", "a b", "cd ef"}},
      {"x ''", {"x", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CommandWords(c.line), c.words);
  }
}

TEST_F(ViewersTest, ViewersComeFromTheEnvironmentOrTheDesktop) {
  env_.vars["ORVENDAL_VIEWER_PDF"] = "pdfview -s";
  env_.vars["ORVENDAL_VIEWER_TXT"] = "textview";
  EXPECT_EQ(ViewerCommand(kViewerPdf), (std::vector<std::string>{"pdfview", "-s"}));
  for (uint16_t viewer : {kViewerText, kViewerWordPad, kViewerOffice}) {
    EXPECT_EQ(ViewerCommand(viewer), std::vector<std::string>{"textview"}) << viewer;
  }
  EXPECT_TRUE(ViewerCommand(kViewerHelp).empty());
  env_.vars["DISPLAY"] = ":0";
  EXPECT_EQ(ViewerCommand(kViewerHelp), std::vector<std::string>{"xdg-open"});
  env_.vars.erase("ORVENDAL_VIEWER_PDF");
  EXPECT_EQ(ViewerCommand(kViewerPdf), std::vector<std::string>{"xdg-open"});
  env_.vars.erase("DISPLAY");
  EXPECT_TRUE(ViewerCommand(kViewerPdf).empty());
  EXPECT_EQ(OpenInViewer(kViewerPdf, StrLit("a.pdf")), kNothing);
  // A viewer that is not there cannot be started.
  env_.vars["ORVENDAL_VIEWER_PDF"] = "/nonexistent/viewer";
  EXPECT_EQ(OpenInViewer(kViewerPdf, StrLit("a.pdf")), kNothing);
  // One that is starts and is not waited for.
  env_.vars["ORVENDAL_VIEWER_TXT"] = "touch";
  EXPECT_EQ(OpenInViewer(kViewerText, StrLit("viewed; x")), kOk);
  for (int i = 0; i < 200 && !Has("viewed; x"); ++i) ::usleep(10000);
  EXPECT_TRUE(Has("viewed; x"));
  EXPECT_FALSE(Has("x"));
}

TEST_F(ViewersTest, CapturedRunsCollectOutputAndTurnExitCodesIntoStatuses) {
  std::string output;
  ASSERT_EQ(RunCapturedText(StrLit("printf '%s|%s' 'a b' \"c;d\""), &output), kOk) << Detail();
  EXPECT_EQ(output, "a b|c;d");
  // Standard input is empty: a reader of it ends at once.
  ASSERT_EQ(RunCapturedText(StrLit("cat"), &output), kOk);
  EXPECT_EQ(output, "");
  // Standard error is captured too.
  ASSERT_EQ(RunCapturedText(StrLit("ls /nonexistent-folder"), &output), kSystemCmdError);
  EXPECT_NE(output.find("nonexistent-folder"), std::string::npos);
  EXPECT_EQ(Detail(), "ls /nonexistent-folder: exit code 2");
  EXPECT_EQ(RunCapturedText(StrLit("/nonexistent/program x"), &output), kFileNotFound);
  EXPECT_EQ(Detail(), "/nonexistent/program");
  EXPECT_EQ(RunCapturedText(StrLit("  "), &output), kFileNotFound);
  // A sink that has enough stops the run.
  int chunks = 0;
  EXPECT_EQ(RunCaptured(StrLit("yes"),
                        [&chunks](std::string_view) -> Status {
                          return ++chunks == 3 ? Status(kOutOfData) : Status(kOk);
                        }),
            kOutOfData);
  EXPECT_EQ(chunks, 3);
}

Status CancelAtOnce() { return kUserCanceled; }
int g_pumps = 0;
Status CountingPump() {
  ++g_pumps;
  return kOk;
}

TEST_F(ViewersTest, TheWindowsStayAliveWhileAProgramRunsAndTheUserMayCancel) {
  g_pumps = 0;
  SetEventPump(CountingPump);
  std::string output;
  ASSERT_EQ(RunCapturedText(StrLit("sleep 0.3"), &output), kOk);
  EXPECT_GE(g_pumps, 3);
  SetEventPump(CancelAtOnce);
  EXPECT_EQ(RunCapturedText(StrLit("sleep 30"), &output), kUserCanceled);
  SetEventPump(nullptr);
}

}  // namespace
}  // namespace engine::testing
