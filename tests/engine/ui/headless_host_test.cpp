// The window model's own behaviour (typing, lists, focus, the menu bar's keyboard mode, popup
// menus, timers) and the headless host's script, close rule, boxes and screen dump.
#include "engine/ui/headless_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/screen_render.h"
#include "model_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Runs each test on a window model driven by the headless host. Commands narrows a drained event
// list to its command events, which is what the tests count when a key clicks a button, picks a
// list row or chooses a menu item.
class HeadlessModelTest : public testing::ModelFixture<HeadlessHost> {
 protected:
  // Keeps the command events in their original order and drops focus, close and every other kind.
  // An index such as commands[0] is therefore the first command, however many focus events came
  // before it.
  static std::vector<HostEvent> Commands(const std::vector<HostEvent>& events) {
    std::vector<HostEvent> commands;
    for (const HostEvent& e : events) {
      if (e.kind == EventKind::kCommand) commands.push_back(e);
    }
    return commands;
  }
};

// An unregistered class name and a parent handle that names no window both give kNoWindow and
// report kWindowsControlError through the status out-parameter. An empty class name is refused
// with kBadInputData. TEST is already registered before the body runs.
TEST_F(HeadlessModelTest, WindowsNeedARegisteredClassAndControlsAWindow) {
  Status status = kOk;
  WindowDesc desc;
  desc.class_name = StrLit("Unknown");
  EXPECT_EQ(model_.CreateTopWindow(desc, &status), kNoWindow);
  EXPECT_EQ(status, kWindowsControlError);
  EXPECT_TRUE(model_.IsClassRegistered(StrLit("TEST")));
  ControlDesc control;
  control.parent = 12345;
  EXPECT_EQ(model_.CreateControl(control, &status), kNoWindow);
  EXPECT_EQ(status, kWindowsControlError);
  EXPECT_EQ(model_.RegisterWindowClass(StrLit("")), kBadInputData);
}

TEST_F(HeadlessModelTest, TypingGoesToTheFocusedEditWithinItsLimit) {
  const WinHandle w = Window();
  const WinHandle edit = Control(w, ControlKind::kEdit, 2001, {12, 24, 120, 24}, StrLit("old"));
  model_.SetTextLimit(edit, 5);
  model_.ShowWindow(w, kShowNormal);
  model_.SetFocus(edit);
  model_.SelectAllText(edit);
  host_.QueueText("abcdefg");
  host_.QueueKey({kVkBack, 0, 8});
  host_.QueueKey({kVkHome, 0, 0});
  host_.QueueText("X");
  host_.QueueKey({kVkEnd, 0, 0});
  host_.QueueKey({kVkLeft, 0, 0});
  host_.QueueKey({kVkDelete, 0, 0});
  // The remaining keys go like this: Home then X gives "Xabcd"; End then Left puts the caret
  // before "d"; Delete removes it, leaving "Xabc".
  Drain();
  // "old" was replaced (all of it selected), the limit kept "abcde", Backspace took the "e".
  EXPECT_EQ(model_.Find(edit)->text, "Xabc");
  model_.EnableWindow(w, true);
  // A read-only edit still takes the focus, but typed text leaves its contents alone.
  const WinHandle read_only = Control(w, ControlKind::kEdit, 2002, {12, 48, 120, 24},
                                      StrLit("fixed"), kCtlVisible | kCtlTabStop | kCtlReadOnly);
  model_.SetFocus(read_only);
  host_.QueueText("zz");
  Drain();
  EXPECT_EQ(model_.Find(read_only)->text, "fixed");
  // A script line is UTF-8; what reaches the control is Windows-1252.
  model_.SetFocus(edit);
  model_.SelectAllText(edit);
  ASSERT_TRUE(host_.QueueLine("text:a\u00F1o\u20AC"));
  Drain();
  // Each character becomes one byte: the n with tilde becomes F1 and the euro sign becomes 80.
  EXPECT_EQ(model_.Find(edit)->text, "a\xF1o\x80");
}

TEST_F(HeadlessModelTest, FocusChangesAreEventsAndTabMovesAmongTabStops) {
  const WinHandle w = Window();
  const WinHandle a = Control(w, ControlKind::kEdit, 2001, {12, 24, 120, 24});
  const WinHandle b = Control(w, ControlKind::kButton, 3100, {12, 48, 120, 24}, StrLit("OK"));
  Control(w, ControlKind::kStatic, 4081, {12, 72, 120, 24}, StrLit("label"), kCtlVisible);
  model_.ShowWindow(w, kShowNormal);
  EXPECT_EQ(model_.GetFocus(), w);
  model_.SetFocus(a);
  std::vector<HostEvent> events = Drain();
  // Showing the window already gave it the focus, so moving to a adds more events. The last two
  // must be the kill-focus of the old holder followed by the set-focus of a.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 2].kind, EventKind::kKillFocus);
  EXPECT_EQ(events.back().kind, EventKind::kSetFocus);
  EXPECT_EQ(events.back().target, a);
  // Tab goes from a to b. The next Tab skips the label, which has only kCtlVisible, and wraps back
  // to a. Shift+Tab then steps back to b.
  host_.QueueKey({kVkTab, 0, '\t'});
  Drain();
  EXPECT_EQ(model_.GetFocus(), b);
  host_.QueueKey({kVkTab, 0, '\t'});  // the label is no tab stop
  Drain();
  EXPECT_EQ(model_.GetFocus(), a);
  host_.QueueKey({kVkTab, kModShift, '\t'});
  Drain();
  EXPECT_EQ(model_.GetFocus(), b);
  // A focused button clicks on Space and Enter.
  host_.QueueKey({kVkSpace, 0, ' '});
  host_.QueueKey({kVkReturn, 0, '\r'});
  // Space and Enter each post one command. Its id is the button's 3100, its target is the parent
  // window, and param carries the button's own handle.
  const std::vector<HostEvent> commands = Commands(Drain());
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].id, 3100);
  EXPECT_EQ(commands[0].target, w);
  EXPECT_EQ(commands[0].param, static_cast<int32_t>(b));
  // A disabled window takes neither focus nor keys; events of a destroyed one are dropped.
  model_.EnableWindow(w, false);
  model_.SetFocus(a);
  EXPECT_EQ(model_.GetFocus(), b);
  model_.EnableWindow(w, true);
  // The close is queued first and its target destroyed afterwards. Destroying w also takes a with
  // it, and the queued close is dropped, so the queue reads empty.
  model_.PostEvent(HostEvent{EventKind::kClose, w, 0, 0, 0, 0});
  model_.DestroyWindow(w);
  EXPECT_FALSE(model_.IsWindow(a));
  HostEvent e;
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kQueuedOnly));
}

TEST_F(HeadlessModelTest, ListsMoveWithTheArrowsAndPickWithEnter) {
  const WinHandle w = Window();
  const WinHandle list = Control(w, ControlKind::kListBox, 3350, {12, 24, 120, 72});
  for (const char* item : {"one", "two", "three"}) model_.ListAdd(list, StrFromC(item));
  model_.ListSetCurrent(list, 0);
  const WinHandle combo = Control(w, ControlKind::kComboBox, 3500, {12, 120, 120, 24});
  model_.ListAdd(combo, StrLit("COM1"));
  model_.ListAdd(combo, StrLit("COM2"));
  model_.ShowWindow(w, kShowNormal);
  model_.SetFocus(list);
  host_.QueueKey({kVkDown, 0, 0});
  host_.QueueKey({kVkDown, 0, 0});
  host_.QueueKey({kVkDown, 0, 0});  // stays on the last
  host_.QueueKey({kVkReturn, 0, '\r'});
  std::vector<HostEvent> commands = Commands(Drain());
  EXPECT_EQ(model_.ListCurrent(list), 2);
  // Trace: the first two Downs move from row 0 to rows 1 and 2, each posting a selection change.
  // The third Down changes nothing and posts nothing. Enter posts the double-click, so there are
  // three commands.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].code, kNotifySelChange);
  EXPECT_EQ(commands[2].code, kNotifyDoubleClick);
  // The combo has no current row set. One Down selects its first entry, gives a single SelEndOk,
  // and the box text becomes COM1.
  model_.SetFocus(combo);
  host_.QueueKey({kVkDown, 0, 0});
  commands = Commands(Drain());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].code, kNotifySelEndOk);
  EXPECT_EQ(ToString(model_.GetText(combo, 100)), "COM1");
}

class MenuModeTest : public HeadlessModelTest {
 protected:
  void SetUp() override {
    HeadlessModelTest::SetUp();
    // The bar holds Files (Customers 1500, Suppliers 1501, More leading to Banks 1502), Reports
    // (List 1503) and the plain item Exit 1504. The window text is what the dump test finds on the
    // last row.
    main_ = Window(FrameStyle::kCaptioned, {0, 0, 960, 576}, StrLit(" Status"));
    const MenuHandle bar = model_.CreateMenuBar();
    const MenuHandle files = model_.CreatePopupMenu();
    model_.AppendMenuItem(files, 1500, StrLit("Customers"));
    model_.AppendMenuItem(files, 1501, StrLit("Suppliers"));
    const MenuHandle more = model_.CreatePopupMenu();
    model_.AppendMenuItem(more, 1502, StrLit("Banks"));
    model_.AppendSubMenu(files, more, StrLit("More"));
    const MenuHandle reports = model_.CreatePopupMenu();
    model_.AppendMenuItem(reports, 1503, StrLit("List"));
    model_.AppendSubMenu(bar, files, StrLit("Files"));
    model_.AppendSubMenu(bar, reports, StrLit("Reports"));
    model_.AppendMenuItem(bar, 1504, StrLit("Exit"));
    ASSERT_TRUE(model_.SetWindowMenu(main_, bar));
    model_.ShowWindow(main_, kShowNormal);
  }
  // Queues the lines and drains the events. It requires menu tracking to have ended, then returns
  // the id of the last command, or 0 when none was posted.
  uint16_t Pick(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) EXPECT_TRUE(host_.QueueLine(line)) << line;
    const std::vector<HostEvent> commands = Commands(Drain());
    EXPECT_FALSE(model_.menu_track().active);
    return commands.empty() ? 0 : commands.back().id;
  }
  WinHandle main_ = kNoWindow;
};

// Traces: F10 selects Files on the bar, Enter opens it on Customers, and Down moves to Suppliers,
// giving 1501. Typed text selects the first caption starting with it, with case ignored ("rep"
// finds Reports). Right twice from Files reaches Exit.
TEST_F(MenuModeTest, F10TypedCaptionsArrowsEnterAndEscWalkTheMenu) {
  const struct {
    std::vector<std::string> keys;
    uint16_t chosen;
  } cases[] = {
      {{"F10", "Enter", "Down", "Enter"}, 1501},
      {{"F10", "text:Files", "Enter", "text:s", "Enter"}, 1501},
      {{"F10", "text:rep", "Down", "Enter"}, 1503},
      {{"F10", "Right", "Right", "Enter"}, 1504},
      {{"F10", "Enter", "text:More", "Right", "Enter"}, 1502},
      {{"F10", "Enter", "Right", "Enter"}, 1503},  // Right from a popup: the next one
      {{"F10", "Left", "Enter"}, 1504},            // Left wraps on the bar
      {{"Alt+R", "Enter"}, 1503},
      {{"F10", "Enter", "Esc", "Esc"}, 0},
      {{"F10", "F10"}, 0},
      {{"Alt+Q"}, 0},  // no caption starts with Q: no menu
  };
  // The trace names the first key and the count, since several cases share their first key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.front() + "," + std::to_string(c.keys.size()));
    EXPECT_EQ(Pick(c.keys), c.chosen);
  }
}

TEST_F(MenuModeTest, TheOpenMenuIsDrawnOverTheMainWindow) {
  ASSERT_TRUE(host_.QueueLine("F10"));
  ASSERT_TRUE(host_.QueueLine("Enter"));
  ASSERT_TRUE(host_.QueueLine("Down"));
  Drain();
  ASSERT_TRUE(model_.menu_track().active);
  const std::string dump = ScreenDump(model_);
  const std::string expected_top =
      "[Files] Reports  Exit\n"
      "+-----------+\n"
      "| Customers |\n"
      "|>Suppliers |\n"
      "| More     >|\n"
      "+-----------+\n";
  // The bar shows the selected caption in brackets. In the popup, '>' before a row marks the
  // current one and '>' at the right edge marks a submenu.
  EXPECT_EQ(dump.substr(0, expected_top.size()), expected_top);
  EXPECT_NE(dump.find("\n Status\n"), std::string::npos);  // the status line, last row
}

// When the script is used up, a wait closes the main window. The open menu is left first, so
// tracking is no longer active when the close is returned.
TEST_F(MenuModeTest, ClosingTheWindowWhenTheKeysRunOutLeavesTheMenuFirst) {
  ASSERT_TRUE(host_.QueueLine("F10"));
  ASSERT_TRUE(host_.QueueLine("Enter"));
  Drain();
  ASSERT_TRUE(model_.menu_track().active);
  HostEvent e;
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kClose);
  EXPECT_EQ(e.target, main_);
  EXPECT_FALSE(model_.menu_track().active);
}

// TrackPopupMenu returns the chosen id at once. Two Downs from First reach Third (1702). text:s
// picks Second (1701). Esc gives 0, and so does an empty queue, which does not block. The Drain
// empties events left from setup.
TEST_F(MenuModeTest, APopupMenuAnswersTheChosenIdentifierOrNothing) {
  const MenuHandle popup = model_.CreatePopupMenu();
  model_.AppendMenuItem(popup, 1700, StrLit("First"));
  model_.AppendMenuItem(popup, 1701, StrLit("Second"));
  model_.AppendMenuItem(popup, 1702, StrLit("Third"));
  Drain();
  ASSERT_TRUE(host_.QueueLine("Down"));
  ASSERT_TRUE(host_.QueueLine("Down"));
  ASSERT_TRUE(host_.QueueLine("Enter"));
  EXPECT_EQ(model_.TrackPopupMenu(popup, {480, 288}, main_), 1702);
  ASSERT_TRUE(host_.QueueLine("text:s"));
  ASSERT_TRUE(host_.QueueLine("Enter"));
  EXPECT_EQ(model_.TrackPopupMenu(popup, {480, 288}, main_), 1701);
  ASSERT_TRUE(host_.QueueLine("Esc"));
  EXPECT_EQ(model_.TrackPopupMenu(popup, {480, 288}, main_), 0);
  EXPECT_EQ(model_.TrackPopupMenu(popup, {480, 288}, main_), 0);  // nothing queued
  HostEvent e;
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kQueuedOnly));  // a popup posts no command
}

TEST_F(HeadlessModelTest, AQueuedAnswerWaitsForItsBox) {
  const WinHandle w = Window();
  model_.ShowWindow(w, kShowNormal);
  host_.QueueAnswer(BoxButton::kNo);
  HostEvent e;
  // Empties the queued show and focus events so that only the script rule decides what follows.
  while (model_.GetEvent(&e, ReadMode::kQueuedOnly)) {
  }
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));  // an answer is no key
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));   // so the window is closed
  EXPECT_EQ(e.kind, EventKind::kClose);
  // The box takes the queued answer. Until then, the answer stayed in the queue without counting
  // as a key, so the wait closed the window first.
  EXPECT_EQ(model_.MessageBox(StrLit("Close?"), StrLit("Q"), kBoxYesNo), BoxButton::kNo);
  // The box answered: the same window may be closed once more before the loop ends.
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kClose);
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kQuit);
}

TEST_F(HeadlessModelTest, ScriptLinesNameKeysTextAndClicks) {
  const char* good[] = {"Enter",         "esc",      "Tab",        "Shift+Tab",  "F1",
                        "f11",           "F12",      "Up",         "Down",       "Left",
                        "Right",         "PgUp",     "PgDn",       "Home",       "End",
                        "Ctrl+End",      "Ctrl+]",   "Del",        "Space",      "Backspace",
                        "Alt+F",         "text:abc", "text: a,b ", "click:1110", "click:3200:4",
                        "rclick:3200:0", "# note",   "",           "  Enter  ",  "wait:350"};
  // Accepted lines include blank lines, '#' notes, lines with padding around them, and key names
  // in any case.
  for (const char* line : good) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(host_.QueueLine(line));
  }
  // F0 and F13 lie outside F1 to F12. A click number must fit 1 to 65535. "Alt+" and "Ctrl" name
  // no key. The text line holds a character that Windows-1252 cannot hold.
  const char* bad[] = {"F0",   "F13",  "Enterr",      "click:", "click:x",   "click:70000",
                       "Alt+", "Ctrl", "text:\u4E2D", "wait:",  "wait:99999"};
  const size_t queued = host_.queued();
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(host_.QueueLine(line));
  }
  EXPECT_EQ(host_.queued(), queued);
  // A bad line is named with why it is bad.
  const struct {
    const char* script;
    size_t line;
    const char* reason;
  } scripts[] = {
      {"Enter\nF3\nwhat\nEsc\n", 3, "names no key"},
      {"Enter\n\xFF\xFE\n", 2, "is not UTF-8 text"},
      {"text:\u4E2D\n", 1, "types a character that Windows-1252 cannot hold"},
      {"Esc\nclick:x\n", 2,
       "names no control number (click:1 to click:65535, click:ID:ROW for a list's row)"},
  };
  // Line numbers count from 1. A script is checked whole before anything is queued, so lines
  // before the bad one are not queued either.
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.script);
    ScriptError error;
    EXPECT_EQ(host_.QueueScript(s.script, &error), kBadInputData);
    EXPECT_EQ(error.line, s.line);
    EXPECT_EQ(error.reason, s.reason);
    EXPECT_EQ(host_.queued(), queued);  // nothing of a bad script is queued
  }
  // Text that is no UTF-8 is typed as Windows-1252.
  EXPECT_EQ(host_.QueueScript("Enter\r\n# c\r\ntext:\xE9t\xE9\r\n"), kOk);
  EXPECT_EQ(host_.queued(), queued + 2);
}

// A file is read as a script: three lines give three entries. A missing file reports
// kFileNotFound. A bad file names its line and leaves the queue as it was.
TEST_F(HeadlessModelTest, AScriptFileFillsTheQueue) {
  engine::testing::TempFolder dir;
  dir.Write("keys.txt", "F10\ntext:Files\nEnter\n");
  EXPECT_EQ(host_.LoadScriptFile(dir / "keys.txt"), kOk);
  EXPECT_EQ(host_.queued(), 3u);
  EXPECT_EQ(host_.LoadScriptFile(dir / "missing.txt"), kFileNotFound);
  dir.Write("bad.txt", "Enter\nNoSuchKey\n");
  ScriptError error;
  EXPECT_EQ(host_.LoadScriptFile(dir / "bad.txt", &error), kBadInputData);
  EXPECT_EQ(error.line, 2u);
  EXPECT_EQ(host_.queued(), 3u);
}

TEST_F(HeadlessModelTest, WithTheScriptUsedUpTheActiveWindowIsClosedThenTheLoopQuits) {
  const WinHandle main = Window(FrameStyle::kCaptioned, {0, 0, 960, 576});
  model_.ShowWindow(main, kShowNormal);
  const WinHandle dialog = Window();
  model_.ShowWindow(dialog, kShowNormal);
  HostEvent e;
  // The first poll succeeds because showing the windows queued focus events.
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kPoll));  // focus events
  while (model_.GetEvent(&e, ReadMode::kQueuedOnly)) {
  }
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));  // polling never closes anything
  // With nothing queued, a wait closes the most recently shown window, the dialog, not the main
  // window.
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kClose);
  EXPECT_EQ(e.target, dialog);
  model_.DestroyWindow(dialog);
  model_.SetFocus(main);
  while (model_.GetEvent(&e, ReadMode::kQueuedOnly)) {
  }
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kClose);
  EXPECT_EQ(e.target, main);
  // The main window refused to close: the next wait ends the loop.
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kQuit);
  model_.DestroyWindow(main);
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kQuit);
}

// Traces: with nothing queued, the box answers Yes. Esc gives the box's escape button: No, Cancel
// or Ok. A typed letter picks the button starting with it. Tab and Right move along the buttons;
// Left from the first button reaches Cancel. F5 is used up without effect before "r" picks Retry.
// Enter answers, leaving Down queued.
TEST_F(HeadlessModelTest, MessageBoxesTakeTheirAnswersFromTheScript) {
  const struct {
    std::vector<std::string> keys;
    int kind;
    BoxButton answer;
    size_t left;  // entries the box did not use
  } cases[] = {
      {{}, kBoxYesNo, BoxButton::kYes, 0},
      {{"Enter"}, kBoxYesNo, BoxButton::kYes, 0},
      {{"Esc"}, kBoxYesNo, BoxButton::kNo, 0},
      {{"Esc"}, kBoxYesNoCancel, BoxButton::kCancel, 0},
      {{"Esc"}, kBoxInformation, BoxButton::kOk, 0},
      {{"text:n"}, kBoxYesNo, BoxButton::kNo, 0},
      {{"Tab", "Enter"}, kBoxYesNo, BoxButton::kNo, 0},
      {{"Right", "Right", "Enter"}, kBoxYesNoCancel, BoxButton::kCancel, 0},
      {{"Left", "Enter"}, kBoxOkCancel, BoxButton::kCancel, 0},
      {{"F5", "text:r"}, kBoxRetryCancel, BoxButton::kRetry, 0},
      {{"Enter", "Down"}, kBoxError, BoxButton::kOk, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ":" + (c.keys.empty() ? "" : c.keys.front()));
    host_.Clear();
    for (const std::string& k : c.keys) ASSERT_TRUE(host_.QueueLine(k));
    EXPECT_EQ(model_.MessageBox(StrLit("Sure?"), StrLit("Question"), c.kind), c.answer);
    EXPECT_EQ(host_.queued(), c.left);
    // After the box returns, it is no longer marked as shown.
    EXPECT_FALSE(model_.box().shown);
  }
}

TEST_F(HeadlessModelTest, TheScreenDumpShowsWindowsControlsAndBoxes) {
  const WinHandle w = Window(FrameStyle::kModalPopup, {120, 48, 480, 168}, StrLit("Customer"));
  Control(w, ControlKind::kStatic, 4081, {1, 1, 60, 24}, StrLit("Code:"), kCtlVisible);
  const WinHandle code = Control(w, ControlKind::kEdit, 2000, {73, 1, 120, 24}, StrLit("C01"));
  Control(w, ControlKind::kEdit, 2001, {73, 25, 60, 24}, StrLit("secret"),
          kCtlVisible | kCtlPassword);
  const WinHandle box = Control(w, ControlKind::kCheckBox, 2002, {73, 49, 48, 24}, StrLit("Y"));
  model_.SetCheck(box, true);
  const WinHandle ok = Control(w, ControlKind::kButton, 3100, {264, 73, 96, 24}, StrLit("OK"));
  const WinHandle bar = Control(w, ControlKind::kProgress, 0, {1, 97, 120, 17}, StrLit(""));
  model_.ProgressSetRange(bar, 0, 10);
  model_.ProgressSetPosition(bar, 5);
  model_.ShowWindow(w, kShowNormal);
  model_.SetFocus(code);
  model_.SetButtonPressed(ok, true);
  const std::string expected =
      "\n"
      "\n"
      "          +- Customer ---------------------------+\n"
      "          |Code: C01_______                      |\n"
      "          |      *****                           |\n"
      "          |      [X]Y                            |\n"
      "          |                      <  OK  >        |\n"
      "          |#####.....                            |\n"
      "          +- Enter: next/OK  Esc: Cancel --------+\n";  // a form names its keys
  // With 12 by 24 cells, the frame at x 120 and y 48 starts at column 10, row 2. The 120-pixel
  // edit is 10 cells: "C01" and seven fill marks. Progress 5 of 10 over 10 cells gives five '#'
  // marks.
  EXPECT_EQ(ScreenDump(model_).substr(0, expected.size()), expected);
  ScreenGrid grid;
  RenderScreen(model_, &grid);
  // The edit sits at x 73, column 6 of the client area, which starts at column 11, so column 17.
  // The caret follows "C01", three columns on. Row 3 is the first row inside the frame.
  EXPECT_EQ(grid.cursor_row, 3);
  EXPECT_EQ(grid.cursor_column, 17 + 3);
}

TEST_F(HeadlessModelTest, ABoxIsDrawnCentredWithItsButtons) {
  host_.QueueLine("Tab");
  std::string shown;
  // Turning the screen log off when none is open still succeeds.
  ASSERT_EQ(host_.SetScreenLog(""), kOk);
  // The dump while the box waits: taken through the screen log.
  engine::testing::TempFolder dir;
  ASSERT_EQ(host_.SetScreenLog(dir / "screens.txt"), kOk);
  (void)model_.MessageBox(StrLit("Close the program?"), StrLit("Question"), kBoxYesNo);
  const std::string log = dir.Read("screens.txt");
  // Screen 1 is drawn with Yes current; the queued Tab makes No current in screen 2. Log lines end
  // in CRLF.
  EXPECT_NE(log.find("--- screen 1\r\n"), std::string::npos);
  EXPECT_NE(log.find("| Close the program? |"), std::string::npos) << log;
  EXPECT_NE(log.find("<Yes>  [No]"), std::string::npos) << log;
  EXPECT_NE(log.find("--- screen 2\r\n"), std::string::npos);
  EXPECT_NE(log.find("[Yes]  <No>"), std::string::npos) << log;
}

TEST_F(HeadlessModelTest, TimersTickWhenTheirTimeHasCome) {
  host_.UseManualTicks(true);
  const WinHandle w = Window();
  model_.SetTimer(w, 7, 350);
  HostEvent e;
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));
  // With manual ticks, the timer is not due one tick short of its 350, and falls due exactly at
  // 350.
  host_.AdvanceTicks(349);
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));
  host_.AdvanceTicks(1);
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kPoll));
  EXPECT_EQ(e.kind, EventKind::kTimer);
  EXPECT_EQ(e.id, 7);
  host_.AdvanceTicks(10000);
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kPoll));
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));  // ticks that are due are one event
  model_.KillTimer(w, 7);
  host_.AdvanceTicks(10000);
  EXPECT_FALSE(model_.GetEvent(&e, ReadMode::kPoll));
}

// A script's wait lets time pass: a timer falls due while the script waits.
TEST_F(HeadlessModelTest, AScriptWaitLetsATimerFallDue) {
  host_.UseManualTicks(true);
  const WinHandle w = Window();
  model_.SetTimer(w, 7, 350);
  ASSERT_EQ(host_.QueueScript("wait:200\nwait:200\nEsc\n"), kOk);
  HostEvent e;
  ASSERT_TRUE(model_.GetEvent(&e, ReadMode::kWait));
  EXPECT_EQ(e.kind, EventKind::kTimer);
  // The two waits add 400 ticks, passing the timer's 350, so the wait returns the timer while Esc
  // is still queued.
  EXPECT_EQ(host_.queued(), 1u);  // both waits taken, the key still to come
}

}  // namespace
}  // namespace engine
