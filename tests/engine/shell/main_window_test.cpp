// The close confirmation of the main window, and the main window of a run without a window
// layer, closed at once as the headless host does when no key is queued.
#include "engine/shell/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/shell/menus.h"
#include "engine/shell/task_line.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"
#include "shell_fixture.h"

namespace engine {
namespace {

// The fixture supplies the temp folder dir_ and the headless host_ whose boxes these tests read.
class MainWindowTest : public testing::ShellFixture {};

// One "code:argument" entry for each task line a menu option ran, in order.
std::vector<std::string> g_tasks;
Status RecordTask(const ParsedTask& task) {
  g_tasks.push_back(std::to_string(task.code) + ":" + ToString(task.argument));
  // Report tasks fail with kFileNotFound, so the menu test also sees a failed task shown in an
  // error box.
  return task.code == kTaskReport ? Status(kFileNotFound) : Status(kOk);
}

uint16_t g_close_answer = 0;
// Ignores the code it is passed and returns whatever the test last put in g_close_answer.
uint16_t CloseHook(uint16_t) { return g_close_answer; }

TEST_F(MainWindowTest, CloseIsAskedUnlessWindowsAreOpenOrTheSettingSaysNotTo) {
  // With 0 screens and 1 window the user is asked. With no answer queued, the headless host
  // answers yes, so the call returns true.
  EXPECT_TRUE(ConfirmClose(0, 1));
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_EQ(host_.boxes()[0].kind, kBoxYesNo);
  EXPECT_NE(host_.boxes()[0].text.find("Close the program? Open screens: 0, windows: 1"),
            std::string::npos);
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_FALSE(ConfirmClose(0, 1));
  host_.Clear();
  // With screens open, nothing is asked: an information box reports the counts and closing is
  // refused.
  EXPECT_FALSE(ConfirmClose(2, 1));
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_EQ(host_.boxes()[0].text, "There are windows open. Screens: 2, windows: 1");
  host_.Clear();
  // With bit 0x20 of kSysAuxStat set, closing is allowed without any box, even with a screen open.
  SysWordSetBits(kSysAuxStat, 0x20, true);
  EXPECT_TRUE(ConfirmClose(1, 1));
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(MainWindowTest, TheCloseHookDecidesUnlessItAnswersFeatureRemoved) {
  // kOk from the hook allows closing without a box, even with 3 screens open, and kUserCanceled
  // refuses. kFeatureRemoved falls back to the usual question, which is why exactly one box was
  // shown in all.
  RegisterHookAs<TaskWindowHook>(&CloseHook, kHookLowLevel);
  g_close_answer = kOk;
  EXPECT_TRUE(ConfirmClose(3, 3));
  g_close_answer = kUserCanceled;
  EXPECT_FALSE(ConfirmClose(0, 1));
  g_close_answer = kFeatureRemoved;
  EXPECT_TRUE(ConfirmClose(0, 1));
  EXPECT_EQ(host_.boxes().size(), 1u);
}

TEST_F(MainWindowTest, WithoutKeysTheMainWindowClosesAfterTheConfirmation) {
  // The queued No answers the first confirmation. The second gets no key and is answered yes, so
  // two boxes are shown before the window closes.
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_EQ(RunMainWindow(StrLit("Orvendal Accounts"), StrLit("C2MENU")), kOk);
  EXPECT_EQ(host_.boxes().size(), 2u);
  EXPECT_TRUE(SysWordTest(kSysScrStat, 2));
}

TEST_F(MainWindowTest, MenuOptionsChosenByKeysRunTheirTaskLines) {
  g_tasks.clear();
  SetTaskHandler(RecordTask);
  SetItem(kEnvAppDescription, "Orvendal Accounts");
  dir_.Write("C2MENU.PMT",
             "Files\n\tCustomers,MantMain CUST\n\tSuppliers,MantMain SUPP\nReports\n"
             "\tList,Report LIST01\n");
  // Files is chosen by text, and Down then Enter runs "MantMain SUPP". Right moves to Reports,
  // where Enter opens it and Enter runs "Report LIST01", which fails. Enter dismisses its error
  // box, then F10, Esc and Esc leave the menu and close the main window.
  for (const char* line : {"F10", "text:Files", "Enter", "Down", "Enter",  // Suppliers
                           "F10", "Right", "Enter", "Enter",               // List: fails
                           "Enter",                                        // its error box
                           "F10", "Esc", "Esc"}) {
    ASSERT_TRUE(host_.QueueLine(line)) << line;
  }
  // Every drawn screen is appended to screens.txt, so the text checks below can look at the menu
  // bar, the status line and the logo.
  ASSERT_EQ(host_.SetScreenLog((dir_.path() / "screens.txt").string()), kOk);
  EXPECT_EQ(RunMainWindow(SlotGet(kGroupEnvironment, kEnvAppDescription), StrLit("C2MENU")), kOk);
  EXPECT_EQ(g_tasks, (std::vector<std::string>{"5:SUPP", "11:LIST01"}));
  ASSERT_EQ(host_.boxes().size(), 2u);
  EXPECT_EQ(host_.boxes()[0].kind, kBoxError);  // the failed task, shown
  EXPECT_EQ(host_.boxes()[1].kind, kBoxYesNo);  // the close confirmation, answered yes
  // After the close is confirmed, no window is left on the stack.
  EXPECT_EQ(StackCount(), 0);
  const std::string screens = dir_.Read("screens.txt");
  // The open Files menu is drawn with its heading bracketed in the bar, and the cursor is on
  // Customers before Down is pressed.
  EXPECT_NE(screens.find("[Files] Reports\r\n"
                         "+-----------+\r\n"
                         "|>Customers |\r\n"
                         "| Suppliers |\r\n"),
            std::string::npos)
      << screens;
  EXPECT_NE(screens.find("\r\n Orvendal Accounts  |  "), std::string::npos) << screens;
  EXPECT_NE(screens.find("Orvendal Accounts\r\n"), std::string::npos);  // the logo
  EXPECT_NE(screens.find("F10 or Alt with an initial letter opens the menu\r\n"),
            std::string::npos);
}

TEST_F(MainWindowTest, TheActionHandlerClosesOnlyWhenConfirmed) {
  // The override applies only while the main window is opened. It is reset so that the Mant window
  // opens with the usual extent.
  SetExtentOverride(ScreenExtent{80, 22, 0, 0, 0, 0});
  const WinHandle main = WinOpen({.kind = kKindMain, .title = StrLit("Main")});
  ResetExtentOverride();
  WinShow(main);
  const WinHandle other = WinOpen({.kind = kKindMant, .title = StrLit("Mant")});
  // Two windows open: message 0032, nothing closes.
  EXPECT_EQ(MainWindowAction(main, MakeAction(kActCloseMain)), kOk);
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_EQ(host_.boxes()[0].text, "There are windows open. Screens: 0, windows: 2");
  EXPECT_TRUE(CurrentWindowHost().IsWindow(main));
  WinDestroy(other);
  // The queued No keeps the main window. The next close, with nothing queued, is answered yes and
  // destroys it.
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_EQ(MainWindowAction(main, MakeAction(kActCloseMain)), kOk);
  EXPECT_TRUE(CurrentWindowHost().IsWindow(main));
  EXPECT_EQ(MainWindowAction(main, MakeAction(kActCloseMain)), kOk);
  EXPECT_FALSE(CurrentWindowHost().IsWindow(main));
  EXPECT_EQ(StackCount(), 0);
  // F1 opens the help pages; with none along the search list it says so.
  const size_t shown = host_.boxes().size();
  // With no help pages along the search list, a box names index.html and the action still returns
  // kOk.
  EXPECT_EQ(MainWindowAction(kNoWindow, MakeAction(kActHelp)), kOk);
  ASSERT_EQ(host_.boxes().size(), shown + 1);
  EXPECT_NE(host_.boxes().back().text.find("index.html"), std::string::npos);
  EXPECT_EQ(MainWindowAction(kNoWindow, MakeAction(kActPopupItem, 0)), kOk);
}

TEST_F(MainWindowTest, AMenuThatCannotBeBuiltIsShownAndTheWindowOpensWithoutIt) {
  dir_.Write("BARE.PMT", "Go,ExpEval 1\n");
  // This menu file cannot be built, so RunMainWindow returns kBadInputData. The main window still
  // opens without the menu and ends with the close confirmation, the second box.
  EXPECT_EQ(RunMainWindow(StrLit("Title"), StrLit("BARE")), kBadInputData);
  ASSERT_EQ(host_.boxes().size(), 2u);
  EXPECT_NE(host_.boxes()[0].text.find("BARE.PMT"), std::string::npos);
  EXPECT_EQ(host_.boxes()[1].kind, kBoxYesNo);
}

}  // namespace
}  // namespace engine
