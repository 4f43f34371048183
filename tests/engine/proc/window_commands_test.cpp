// The procedure commands served by the window layer: the progress window with its cancel, the
// key wait, the selection window, the window clean-up of a whole run, and the procedure windows
// with their cursors, labels and the fields READ takes.
#include <gtest/gtest.h>

#include <string>

#include "engine/proc/command_chain.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_windows.h"
#include "engine/ui/forms.h"
#include "engine/ui/keys.h"
#include "engine/ui/screen_render.h"
#include "engine/ui/window_stack.h"
#include "proc_fixture.h"

namespace engine {
namespace {

class WindowCommandsTest : public testing::ProcFixture {
 protected:
  // A main window under the procedure's windows, as a program has one.
  void OpenMain() {
    SetExtentOverride(ScreenExtent{80, 22, 0, 0, 0, 0});
    const WinHandle window = WinOpen({.kind = kKindMain, .title = StrLit("Main")});
    ResetExtentOverride();
    ASSERT_NE(window, kNoWindow);
    WinShow(window);
  }
};

HeadlessHost* g_host = nullptr;
// PRINT: the user presses a key of the script line given as its text.
Status PressKey(const CommandArgs& args) {
  return g_host->QueueLine(args.Text(1).view()) ? Status(kOk) : Status(kBadInputData);
}

TEST_F(WindowCommandsTest, TheProgressWindowCancelsALongLoop) {
  g_host = &host_;
  CommandOperationSet(kKwPrint, PressKey);
  const struct {
    const char* cancel;
    uint16_t windows_before;
  } cases[] = {{"Esc", 0}, {"click:1110", 0}, {"Esc", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cancel) + " over " + std::to_string(c.windows_before));
    // Closing the last window asks the event loop to end; each case starts afresh.
    WinLayerReset();
    if (c.windows_before > 0) OpenMain();
    const std::string text =
        "WINOPEN 300,0,'PROGRESS'\r\nN=0\r\nDO_WHILE N<1000\r\nN=N+1\r\nIF N==50\r\nPRINT '" +
        std::string(c.cancel) + "'\r\nENDIF\r\nWINPROG '',1\r\nLOOP\r\nDONE=1";
    EXPECT_EQ(RunText(text), kUserCanceled);
    EXPECT_EQ(Eval("N"), "50");
    EXPECT_EQ(Eval("DONE"), "");
    EXPECT_EQ(LatchedCode(), 0);
    // The whole run closed the progress window, and only that.
    EXPECT_FALSE(ProgressIsOpen());
    EXPECT_FALSE(ProgressCancelled());
    EXPECT_EQ(StackCount(), c.windows_before);
  }
}

TEST_F(WindowCommandsTest, ProgressWindowsOpenAtTheFirstStepAndCloseOnRequest) {
  OpenMain();
  Write(
      "P.PRC",
      "DEF_FN BAR\r\nWINOPEN 200,4,'PROGRESS'\r\nWINPROG '',1\r\nWINPROG '',2\r\nA=_STAT\r\nEND\r\n"
      "DEF_FN TEXT\r\nWINPROG 'Copying'\r\nEND\r\n"
      "DEF_FN CLOSE\r\nWINCLOSE 'PROGRESS'\r\nEND\r\n");
  uint16_t number = kNothing;
  ASSERT_EQ(ProcedureCompile(StrLit("P.PRC"), &number), kOk);
  // Run by function name, the window stays open.
  ASSERT_EQ(ProcedureRun(StrLit("BAR"), StrLit(""), 0), kOk) << Detail();
  EXPECT_TRUE(ProgressIsOpen());
  EXPECT_EQ(ProgressPosition(), 3);
  EXPECT_EQ(ProgressTotal(), 4u);
  EXPECT_EQ(Eval("A"), "");
  ASSERT_EQ(ProcedureRun(StrLit("CLOSE"), StrLit(""), 0), kOk);
  EXPECT_FALSE(ProgressIsOpen());
  ASSERT_EQ(ProcedureRun(StrLit("TEXT"), StrLit(""), 0), kOk);
  EXPECT_TRUE(ProgressIsOpen());
  EXPECT_NE(ScreenDump(model_).find("Copying"), std::string::npos) << ScreenDump(model_);
  ASSERT_EQ(ProcedureRun(StrLit("CLOSE"), StrLit(""), 0), kOk);
  EXPECT_EQ(StackCount(), 1);
  EXPECT_EQ(ProcedureFree(number), kOk);
}

TEST_F(WindowCommandsTest, KeysTypedAheadWaitForTheCommandThatAsks) {
  OpenMain();
  ASSERT_TRUE(host_.QueueLine("F3"));
  ASSERT_EQ(RunText("A=1\r\nB=2\r\nWAIT 'KEY'\r\nK=_LASTKEY"), kOk) << Detail();
  EXPECT_EQ(Eval("K"), std::to_string(kKeyF3));
}

TEST_F(WindowCommandsTest, WinMenuPutsThePickInStat) {
  OpenMain();
  const struct {
    const char* keys;
    const char* picked;
  } cases[] = {{"Down\nEnter", "2"}, {"Enter", "1"}, {"Esc", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(host_.QueueScript(c.keys), kOk);
    ASSERT_EQ(RunText("_STAT=9\r\nWINMENU 'Pick one','One,Two,Three'\r\nP=_STAT"), kOk) << Detail();
    EXPECT_EQ(Eval("P"), c.picked);
    EXPECT_EQ(StackCount(), 1);
  }
}

TEST_F(WindowCommandsTest, ProcedureWindowsKeepACursorPerWindow) {
  OpenMain();
  // Fewer than three arguments; nothing to close or select.
  EXPECT_EQ(RunText("WINOPEN 20,5"), kSyntaxError);
  EXPECT_EQ(RunText("WINCLOSE ''"), kDataOutBound);
  EXPECT_EQ(RunText("WINSELECT 1"), kBadInputData);
  // The screen is logged while WAIT waits for its key.
  testing::TempFolder dir;
  ASSERT_EQ(host_.SetScreenLog(dir / "screens.txt"), kOk);
  ASSERT_EQ(host_.QueueScript("F3\n"), kOk);
  const std::string text =
      "WINOPEN 30,6,'Totals,Second row'\r\nLOCATE 3,5\r\nPRINT 'abcd'\r\nACCEPT 'A'\r\n"
      "WINOPEN 20,4,'Inner'\r\nLOCATE 2,2\r\nACCEPT 'B'\r\nWINSELECT 1\r\nACCEPT 'C'\r\n"
      "WAIT 'KEY'\r\nWINCLOSE ''\r\nWINCLOSE ''";
  EXPECT_EQ(RunText(text), kOk) << Detail();
  (void)host_.SetScreenLog("");
  // Each window keeps its own cursor: PRINT moved the first one's on by the text's length.
  ASSERT_EQ(SlotCount(kGroupReadQueue), 3);
  EXPECT_EQ(SlotGet(kGroupReadQueue, 0).view(), "A/ROW=3/COL=9");
  EXPECT_EQ(SlotGet(kGroupReadQueue, 1).view(), "B/ROW=2/COL=2");
  EXPECT_EQ(SlotGet(kGroupReadQueue, 2).view(), "C/ROW=3/COL=9");
  const std::string screen = dir.Read("screens.txt");
  EXPECT_NE(screen.find("+- Totals -"), std::string::npos) << screen;
  EXPECT_NE(screen.find("|Second row"), std::string::npos) << screen;
  EXPECT_NE(screen.find("|    abcd"), std::string::npos) << screen;
  EXPECT_EQ(ProcWindowCount(), 0);
  EXPECT_EQ(ProcWindowCurrent(), 0);
  EXPECT_EQ(StackCount(), 1);
  // Seven windows at most: an eighth is refused, and nothing of the seven is lost.
  std::string eight;
  for (int i = 1; i <= 8; ++i) eight += "WINOPEN 10,2,'W" + std::to_string(i) + "'\r\n";
  EXPECT_EQ(RunText(eight + "N=9"), kDataOutBound);
  EXPECT_EQ(Eval("N"), "");
  EXPECT_EQ(ProcWindowCount(), 0);  // the run's windows closed with it
  // WINSELECT of a window that is not open.
  EXPECT_EQ(RunText("WINOPEN 10,2,'W'\r\nWINSELECT 2"), kBadInputData);
  // A window the run left open is closed with its record when the run ends.
  EXPECT_EQ(RunText("WINOPEN 20,4,'Left open'"), kOk);
  EXPECT_EQ(ProcWindowCount(), 0);
  EXPECT_EQ(StackCount(), 1);
}

TEST_F(WindowCommandsTest, FieldsQueuedAtTheCursorAreReadAsOneForm) {
  OpenMain();
  FormsInstall();
  // The first READ is confirmed; the second cancelled with Esc, answered yes.
  ASSERT_EQ(host_.QueueScript("text:Ann\nEnter\ntext:7\nEnter\ntext:Bob\nEsc\ntext:Y\n"), kOk);
  const std::string text =
      "WINOPEN 30,6,'Order'\r\nLOCATE 2,2\r\nACCEPT \"'Name:':'A10':NAME$\"\r\n"
      "LOCATE 3,2\r\nACCEPT \"'Qty:':'N3':QTY\"\r\nREAD ''\r\nKEY=_LASTKEY\r\n"
      "WINOPEN 30,4,'Again'\r\nACCEPT \"'Name:':'A10':NAME$\"\r\nREAD ''\r\n"
      "AGAIN=_LASTKEY";
  EXPECT_EQ(RunText(text), kOk) << Detail();
  EXPECT_EQ(Eval("NAME$"), "Ann");
  EXPECT_EQ(Eval("QTY"), "7");
  EXPECT_EQ(Eval("KEY"), "");  // 0: confirmed
  EXPECT_EQ(Eval("AGAIN"), "15");
  ASSERT_FALSE(host_.boxes().empty());
  EXPECT_EQ(host_.boxes().back().text, "Leave this window without going on?");
  FormsReset();
}

// BOUNDS names the first and the last field READ moves between: Enter on the last comes round to
// the first instead of confirming, Ctrl+End confirms.
TEST_F(WindowCommandsTest, BoundsKeepReadWithinItsRange) {
  OpenMain();
  FormsInstall();
  ASSERT_EQ(host_.QueueScript("text:a\nEnter\ntext:b\nEnter\ntext:c\nCtrl+End\n"), kOk);
  const std::string text =
      "WINOPEN 30,6,'Range'\r\nBOUNDS '_SCRF1$,_SCRF2$'\r\nLOCATE 1,2\r\n"
      "ACCEPT \"'A:':'A3':A$\"\r\nLOCATE 2,2\r\nACCEPT \"'B:':'A3':B$\"\r\nLOCATE 3,2\r\n"
      "ACCEPT \"'C:':'A3':C$\"\r\nREAD ''\r\nKEY=_LASTKEY";
  EXPECT_EQ(RunText(text), kOk) << Detail();
  EXPECT_EQ(Eval("A$"), "c");  // typed over after coming round
  EXPECT_EQ(Eval("B$"), "b");
  EXPECT_EQ(Eval("C$"), "");
  EXPECT_EQ(Eval("KEY"), "");
  EXPECT_TRUE(SysWordTest(kSysScrStat, 16));
  FormsReset();
}

TEST_F(WindowCommandsTest, WaitForAKeyKeepsItsCode) {
  OpenMain();
  ASSERT_EQ(host_.QueueScript("F3\n"), kOk);
  EXPECT_EQ(RunText("WAIT 'KEY'\r\nK=_LASTKEY"), kOk);
  EXPECT_EQ(Eval("K"), "13");
}

}  // namespace
}  // namespace engine
