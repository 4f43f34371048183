// The selection window, popup menus, the progress window and the floating text window, driven
// by key scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/screen_render.h"
#include "engine/ui/select_window.h"
#include "engine/ui/window_stack.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class SelectTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    main_ = OpenMain();
    (void)WinPump();
  }
  void Script(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(host_.QueueLine(line)) << line;
  }
  WinHandle main_ = kNoWindow;
};

// Each case gives the select flags, the keys queued before the call and the entry number expected
// back (1-based, 0 for none). The three entries make Down wrap from the last to the first and Up
// from the first to the last. Clicking control 1501 picks entry 2, and the many-buttons test finds
// the sixth entry at 1505, so the clicked id is the entry's zero-based index added to 1500.
TEST_F(SelectTest, ButtonsAndListsPickByKeys) {
  const struct {
    uint16_t flags;
    std::vector<std::string> keys;
    uint16_t picked;
  } cases[] = {
      {kSelectPopup, {"Enter"}, 1},
      {kSelectPopup, {"Down", "Down", "Enter"}, 3},
      {kSelectPopup, {"Down", "Down", "Down", "Enter"}, 1},  // Down on the last: the first
      {kSelectPopup, {"Up", "Enter"}, 3},
      {kSelectPopup, {"Tab", "Space"}, 2},
      {kSelectPopup, {"click:1501"}, 2},
      {kSelectPopup, {"Esc"}, 0},
      {kSelectPopup, {}, 0},  // nothing queued: the user closes it
      {kSelectPopup | kSelectListBox, {"Down", "Enter"}, 2},
      {kSelectPopup | kSelectListBox, {"Down", "Down", "Down", "Enter"}, 3},
      {kSelectPopup | kSelectListBox, {"Esc"}, 0},
  };
  // Each case starts from a cleared host. Every case shares one main window, so the checks after
  // the call must leave exactly that window on the stack for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + ":" + std::to_string(c.keys.size()) + " keys");
    host_.Clear();
    Script(c.keys);
    // Presetting 99 shows that WinSelect writes the status word on every outcome, including the 0
    // of a cancel or of an empty script.
    SysWordSet(kSysStat, 99);
    const uint16_t picked =
        WinSelect(StrLit("Choose"), StrLit("'Customers',Suppliers,Banks"), c.flags);
    EXPECT_EQ(picked, c.picked);
    EXPECT_EQ(SysWord(kSysStat), c.picked);
    // Only a non-zero pick leaves the popup on the stack, still titled with the prompt. After Esc
    // or a user close the window is already gone, so destroying it here would hit the main window.
    if (picked != 0) {
      // A pick leaves the window open for the caller to remove.
      ASSERT_NE(StackTop(), main_);
      EXPECT_EQ(model_.Find(StackTop())->text, "Choose");
      WinDestroy(StackTop());
    }
    EXPECT_EQ(StackTop(), main_);
    EXPECT_EQ(StackCount(), 1);
    // Even the case where the user closes the popup must not raise the quit request, because the
    // main window stays underneath.
    EXPECT_FALSE(WinQuitRequested());
    (void)WinPump();
  }
}

TEST_F(SelectTest, TheListIsAsWideAsItsLongestEntryOrTitle) {
  // This Down is pumped while only the main window is up, so it is consumed there and never
  // reaches the list, and the later Enter still picks entry 1.
  Script({"Down"});
  ASSERT_EQ(host_.SetScreenLog(""), kOk);
  (void)WinPump();
  // Seen while it waits: taken with the screen log of the host.
  testing::TempFolder dir;
  // From here the host writes each screen it draws to this file. The log then holds the list as it
  // waited, with ">" marking the highlighted entry and the frame showing the title.
  ASSERT_EQ(host_.SetScreenLog(dir / "screens.txt"), kOk);
  Script({"Enter"});
  EXPECT_EQ(WinSelect(StrLit("Font"), StrLit("24;12;;Lucida Console,16;8;BOLD;Courier"),
                      kSelectPopup | kSelectListBox),
            1);
  const WinHandle popup = StackTop();
  const Rect client = model_.GetClientRect(popup);
  // Worked example: "24;12;;Lucida Console" has 21 characters and is longer than "Font". (21 + 5)
  // cells × 12 px gives 312 px, and the two entries give 2 rows × 24 px.
  EXPECT_EQ(client.width, (21 + 5) * 12);  // the longest entry + 5
  EXPECT_EQ(client.height, 2 * 24);
  const std::string log = dir.Read("screens.txt");
  EXPECT_NE(log.find(">24;12;;Lucida Console"), std::string::npos) << log;
  EXPECT_NE(log.find("+- Font -"), std::string::npos) << log;
  WinDestroy(popup);
}

// Twenty entries E1..E20 are laid out; the first call only checks that Esc returns 0 for such a
// list.
TEST_F(SelectTest, ManyButtonsAreLaidInColumns) {
  std::string entries;
  for (int i = 1; i <= 20; ++i)
    entries += (i > 1 ? "," : "") + std::string("E") + std::to_string(i);
  Script({"Esc"});
  EXPECT_EQ(WinSelect(StrLit("Many"), StrView(entries), kSelectPopup), 0);
  // 20 rows do not fit three times in 24 rows: halved to 10, then 5 (three times 5 rows fits).
  Script({"Down", "Down", "Down", "Down", "Down", "Enter"});
  EXPECT_EQ(WinSelect(StrLit("Many"), StrView(entries), kSelectPopup), 6);
  const WinHandle popup = StackTop();
  EXPECT_EQ(model_.GetClientRect(popup).height, 5 * 24);
  // Worked example: 20 entries in columns of 5 rows make 4 columns. Each column is the longest
  // entry "E10" (3 characters) plus 5 cells, so 8 × 12 = 96 px, and four columns give 384 px.
  EXPECT_EQ(model_.GetClientRect(popup).width, 4 * (3 + 5) * 12);
  const WinHandle sixth = model_.FindControl(popup, 1505);
  // Five Downs from E1 reach E6, which heads the second column one column width (96 px) to the
  // right of column 1.
  EXPECT_EQ(model_.Find(sixth)->rect.x, ColumnX(1) + (3 + 5) * 12);
  WinDestroy(popup);
}

// With flags 0 the entries become controls of the main window instead of a new popup. After the
// pick they are removed again, so main stays on top with no controls. An empty entry list with the
// popup flag returns 0 at once.
TEST_F(SelectTest, WithoutTheModalFlagTheEntriesGoIntoTheTopWindowAndLeaveAgain) {
  Script({"Down", "Enter"});
  EXPECT_EQ(WinSelect(StrLit("Here"), StrLit("A,B"), 0), 2);
  EXPECT_EQ(StackTop(), main_);
  EXPECT_TRUE(model_.ControlsOf(main_).empty());
  EXPECT_EQ(WinSelect(StrLit("Empty"), StrLit(""), kSelectPopup), 0);
}

// The menu answers the 1-based position of the chosen entry. Typed text "Se" moves to the entry
// starting with it, and Esc or an empty script gives 0. After every case no menu tracking may stay
// active.
TEST_F(SelectTest, APopupMenuAnswersThePositionChosen) {
  const struct {
    std::vector<std::string> keys;
    uint16_t chosen;
  } cases[] = {
      {{"Down", "Down", "Enter"}, 3},
      {{"Enter"}, 1},
      {{"text:Se", "Enter"}, 2},
      {{"Esc"}, 0},
      {{}, 0},
  };
  const Point at{100, 300};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    Script(c.keys);
    EXPECT_EQ(WinPopupMenu(StrLit("First,Second,'Third'"), &at), c.chosen);
    EXPECT_FALSE(model_.menu_track().active);
  }
  WinDestroy(main_);
  Script({"Down", "Enter"});
  // With the main window destroyed the menu has no owner, and it is called without a position.
  EXPECT_EQ(WinPopupMenu(StrLit("First,Second")), 2);  // with no window to own it
}

class ProgressTest : public SelectTest {};

// A total of 100000 is halved to 50000, so each bar position needs 2 units. Traced: Step(2) gives
// position 1, Step(0) brings the units to 3 and still position 1, and Step(1) brings them to 4 and
// position 2. The client width is the requested 200 plus 40.
TEST_F(ProgressTest, ALargeTotalIsHalvedAndStepsDivided) {
  ASSERT_EQ(ProgressOpen(200, 100000, false), kOk);
  EXPECT_EQ(ProgressTotal(), 50000u);
  const WinHandle window = ProgressWindowHandle();
  // While the progress window is open the window below is disabled; closing it enables that window
  // again.
  EXPECT_FALSE(model_.IsWindowEnabled(main_));
  EXPECT_EQ(model_.Find(window)->text, "Working...");
  const Insets frame = model_.FrameInsets(FrameStyle::kModalPopup, false);
  EXPECT_EQ(model_.GetWindowRect(window).width, 240 + frame.left + frame.right);
  EXPECT_EQ(model_.GetClientRect(window).height, 90);
  const WinHandle cancel = model_.FindControl(window, kIdProgressCancel);
  EXPECT_EQ(model_.Find(cancel)->text, "Cancel");
  EXPECT_EQ(model_.Find(cancel)->rect.x, 150);
  ASSERT_EQ(ProgressStep(2), kOk);
  EXPECT_EQ(ProgressPosition(), 1);
  ASSERT_EQ(ProgressStep(0), kOk);  // one unit: not a whole bar step yet
  EXPECT_EQ(ProgressPosition(), 1);
  ASSERT_EQ(ProgressStep(1), kOk);
  EXPECT_EQ(ProgressPosition(), 2);
  ProgressClose();
  EXPECT_FALSE(model_.IsWindow(window));
  EXPECT_TRUE(model_.IsWindowEnabled(main_));
  EXPECT_FALSE(ProgressIsOpen());
}

// A zero total falls back to 200 units. Step 201 starts the bar again at 1 instead of going past
// the end.
TEST_F(ProgressTest, WithoutATotalTheBarWrapsAfter200) {
  ASSERT_EQ(ProgressOpen(0, 0, false), kOk);
  EXPECT_EQ(ProgressTotal(), 200u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ProgressStep(1), kOk);
  EXPECT_EQ(ProgressPosition(), 200);
  ASSERT_EQ(ProgressStep(1), kOk);
  EXPECT_EQ(ProgressPosition(), 1);
}

// The second cancel input is control 1110, the same id the first test looks up as the cancel
// button. Once cancelled, every step, text and check call answers kUserCanceled until
// ProgressClose. Close clears the flag, which lets the next case open again.
TEST_F(ProgressTest, EscOrTheCancelButtonCancelsEveryStepAfter) {
  const struct { const char* key; } cases[] = {{"Esc"}, {"click:1110"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(ProgressOpen(300, 10, false), kOk);
    ASSERT_EQ(ProgressStep(1), kOk);
    Script({c.key});
    EXPECT_EQ(ProgressStep(1), kUserCanceled);
    EXPECT_TRUE(ProgressCancelled());
    EXPECT_EQ(ProgressStep(1), kUserCanceled);
    EXPECT_EQ(ProgressText(StrLit("still")), kUserCanceled);
    EXPECT_EQ(ProgressCheck(), kUserCanceled);
    ProgressClose();
    EXPECT_FALSE(ProgressCancelled());
  }
}

// ProgressPrepare only records width and total; the first step opens the window with them, giving
// 250 + 40 = 290 px. The prepared values do not survive ProgressClose, so the later text and step
// open with the default width, 400 + 40.
TEST_F(ProgressTest, StepsAndTextsOpenWhatIsMissing) {
  ProgressPrepare(250, 40, false);
  EXPECT_FALSE(ProgressIsOpen());
  ASSERT_EQ(ProgressStep(4), kOk);
  EXPECT_TRUE(ProgressIsOpen());
  EXPECT_EQ(ProgressTotal(), 40u);
  EXPECT_EQ(model_.GetClientRect(ProgressWindowHandle()).width, 290);
  ProgressClose();
  ASSERT_EQ(ProgressText(StrLit("Copying CUST.FD")), kOk);
  EXPECT_EQ(model_.GetClientRect(ProgressWindowHandle()).width, 440);
  EXPECT_EQ(model_.Find(ProgressWindowHandle())->painted, "Copying CUST.FD");
  EXPECT_NE(ScreenDump(model_).find("Copying CUST.FD"), std::string::npos);
  ProgressClose();
  ASSERT_EQ(ProgressStep(1), kOk);  // no prepared width: 400 pixels
  EXPECT_EQ(model_.GetClientRect(ProgressWindowHandle()).width, 440);
}

// With manual ticks the poll advances the bar only after at least 32 ticks since the last advance.
// At 0 ticks nothing moves, at 32 the bar moves one position, and 31 more ticks are not enough.
TEST_F(ProgressTest, PollingStepsAtMostEvery32Milliseconds) {
  host_.UseManualTicks(true);
  ASSERT_EQ(ProgressOpen(100, 100, false), kOk);
  ASSERT_EQ(ProgressPoll(), kOk);
  EXPECT_EQ(ProgressPosition(), 0);
  host_.AdvanceTicks(32);
  ASSERT_EQ(ProgressPoll(), kOk);
  EXPECT_EQ(ProgressPosition(), 1);
  host_.AdvanceTicks(31);
  ASSERT_EQ(ProgressPoll(), kOk);
  EXPECT_EQ(ProgressPosition(), 1);
}

TEST_F(ProgressTest, TheFloatingTextIsCentredAndReplaced) {
  ASSERT_EQ(FloatingTextShow(StrLit("Please wait\r\nreading the files")), kOk);
  const WinHandle w = FloatingTextWindow();
  const Rect r = model_.GetWindowRect(w);
  // Worked example: the longer line "reading the files" has 17 characters, so 17 × 12 = 204 px.
  // The two lines plus 3 rows give 5 × 24 = 120 px.
  EXPECT_EQ(r.width, 17 * 12);
  EXPECT_EQ(r.height, (2 + 3) * 24);
  EXPECT_EQ(r.x, (model_.ScreenRect().width - r.width) / 2);
  EXPECT_EQ(model_.GetFocus(), main_);  // it never takes the focus
  // The floating text is not pushed on the window stack, so only the main window is counted.
  EXPECT_EQ(StackCount(), 1);
  ASSERT_EQ(FloatingTextShow(StrLit("Done")), kOk);
  // Showing new text repaints the same window instead of opening another one.
  EXPECT_EQ(FloatingTextWindow(), w);
  EXPECT_EQ(model_.Find(w)->painted, "Done");
  EXPECT_NE(ScreenDump(model_).find("Done"), std::string::npos);
  std::string wide(200, 'x');
  ASSERT_EQ(FloatingTextShow(StrView(wide)), kOk);
  // A text wider than the screen is cut to the screen width less 10 pixels.
  EXPECT_EQ(model_.GetWindowRect(w).width, model_.ScreenRect().width - 10);
  FloatingTextClose();
  EXPECT_FALSE(model_.IsWindow(w));
}

}  // namespace
}  // namespace engine
