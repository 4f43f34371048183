// Menu files: the line reader, the record-format conversion, building the menu bar, running an
// option, and the faults of empty titles and menus without popups.
#include "engine/shell/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/shell/task_line.h"
#include "engine/ui/window_layer.h"
#include "shell_fixture.h"

namespace engine {
namespace {

// Each task the handler receives, as "code:argument", in the order it ran; SetUp clears it so that
// tests can compare whole lists.
std::vector<std::string> g_tasks;

// Installed as the task handler in SetUp. It records the parsed code and argument and always
// returns kOk, so RunMenuOption's status reflects only the menu code.
Status RecordTask(const ParsedTask& task) {
  g_tasks.push_back(std::to_string(task.code) + ":" + ToString(task.argument));
  return kOk;
}

class MenusTest : public testing::ShellFixture {
 protected:
  // The list is cleared before the handler is installed, so a test never sees tasks from the test
  // before it.
  void SetUp() override {
    ShellFixture::SetUp();
    g_tasks.clear();
    SetTaskHandler(RecordTask);
  }
  void TearDown() override {
    // The menu from the last Load is destroyed here, so a test that stops midway still frees it
    // from the window model.
    if (menu_ != kNoMenu) model_.DestroyMenu(menu_);
    ShellFixture::TearDown();
  }

  // The menu as text: "Caption{...}" for a popup, "Caption=id" for an item.
  std::string Tree(MenuHandle menu) const {
    const ModelMenu* m = model_.Menu(menu);
    if (!m) return "<none>";
    std::string text;
    for (const ModelMenuItem& item : m->items) {
      if (!text.empty()) text += ' ';
      text += item.caption;
      text += item.popup != kNoMenu ? "{" + Tree(item.popup) + "}" : "=" + std::to_string(item.id);
    }
    return text;
  }
  // Each Load replaces the previous menu. The mark checked after LoadMenu proves that loading
  // leaves no temporary strings in the string area, whatever the file's size.
  std::string Load(const std::string& name, Status* status = nullptr) {
    if (menu_ != kNoMenu) model_.DestroyMenu(menu_);
    const uint16_t mark = StrAreaMark();
    menu_ = LoadMenu(StrView(name), status);
    EXPECT_EQ(StrAreaMark(), mark);
    return Tree(menu_);
  }
  // Lists a slot group in slot order. For kGroupMenuTasks this is the index that RunMenuOption
  // takes, so entry 1 is the second option's task line.
  std::vector<std::string> Queue(uint16_t group) const {
    std::vector<std::string> lines;
    for (uint16_t i = 0; i < SlotCount(group); ++i) lines.push_back(ToString(SlotGet(group, i)));
    return lines;
  }

  // Stays kNoMenu until a load succeeds; both Load and TearDown test it before destroying.
  MenuHandle menu_ = kNoMenu;
};

TEST_F(MenusTest, TheLineReaderGivesLevelsChangesAndOptions) {
  // The reader consumes lines from kMenuLinesPmt. The two spaces after "Files" are trimmed from
  // its text.
  ASSERT_EQ(SlotPush(kMenuLinesPmt, StrLit("Files  ")), kOk);
  ASSERT_EQ(SlotPush(kMenuLinesPmt, StrLit("\t\tCustomers,MantMain CUST")), kOk);
  ASSERT_EQ(SlotPush(kMenuLinesPmt, StrLit("\tQuoted,ExpEval A$='\t'")), kOk);
  ASSERT_EQ(SlotPush(kMenuLinesPmt, StrLit("\tTrailing,ExpEval B=1\t")), kOk);
  ASSERT_EQ(SlotPush(kMenuLinesPmt, StrLit("Exit")), kOk);
  // The reader's text lives in the string area, so the area is released only after the last check.
  const uint16_t mark = StrAreaMark();
  MenuLineReader r;
  ASSERT_TRUE(MenuLineFirst(&r, kMenuLinesPmt));
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(ToString(r.text), "Files");
  EXPECT_FALSE(r.option);
  // change is the level minus the previous line's level: going from 0 to 2 gives 2, so one line
  // can open two levels. option is set by the comma that divides the caption from the task line.
  ASSERT_TRUE(MenuLineNext(&r));
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.change, 2);
  EXPECT_TRUE(r.option);
  ASSERT_TRUE(MenuLineNext(&r));
  EXPECT_EQ(r.level, 1);  // the TAB inside quotes does not count
  EXPECT_EQ(r.change, -1);
  // Nor does one left at the end of the line.
  ASSERT_TRUE(MenuLineNext(&r));
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.change, 0);
  EXPECT_EQ(ToString(r.text), "Trailing,ExpEval B=1");
  ASSERT_TRUE(MenuLineNext(&r));
  EXPECT_EQ(r.change, -1);
  // The reader consumes the group: after its last line it reports false and leaves the group
  // empty.
  EXPECT_FALSE(MenuLineNext(&r));
  EXPECT_EQ(SlotCount(kMenuLinesPmt), 0);
  StrAreaRelease(mark);
}

TEST_F(MenusTest, AnIndentedFileGivesPopupsAndOptionsThatRunTheirTaskLines) {
  // Lines end in CRLF. The second comma in the Totals line stays in its task line, since only the
  // first comma divides the caption from the command.
  dir_.Write("C2MENU.PMT",
             "Files\r\n\tCustomers,MantMain CUST\r\n\tSuppliers,MantMain SUPP\r\nReports\r\n"
             "\tList,Report LIST01\r\n\tTotals,ExpEval A%=1,B%=2\r\n");
  Status status = kNothing;
  // Only the part before the comma names the file, so "C2MENU,other" loads C2MENU.PMT. Options are
  // numbered from 1500 in file order across popups, and their task lines are queued in that same
  // order.
  EXPECT_EQ(Load("C2MENU,other", &status),
            "Files{Customers=1500 Suppliers=1501} Reports{List=1502 Totals=1503}");
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(Queue(kGroupMenuTasks),
            (std::vector<std::string>{"MantMain CUST", "MantMain SUPP", "Report LIST01",
                                      "ExpEval A%=1,B%=2"}));
  // Option numbers index the task queue from 0: 1 runs "MantMain SUPP" and 3 runs the Totals line,
  // which the handler records as "5:SUPP" and "19:A%=1,B%=2".
  ASSERT_EQ(RunMenuOption(1), kOk);
  ASSERT_EQ(RunMenuOption(3), kOk);
  EXPECT_EQ(g_tasks, (std::vector<std::string>{"5:SUPP", "19:A%=1,B%=2"}));
  EXPECT_EQ(RunMenuOption(4), kOk);  // no such option: nothing runs
  EXPECT_EQ(g_tasks.size(), 2u);
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(MenusTest, LevelsOpenAndCloseNestedPopups) {
  const struct {
    const char* file;
    const char* tree;
  } cases[] = {
      // A title with nothing under it is an empty popup.
      {"Exit\n", "Exit{}"},
      // Going back two levels in one line closes two popups.
      {"A\n\tB\n\t\tC,ExpEval 1\nE\n\tF,ExpEval 2\n", "A{B{C=1500}} E{F=1501}"},
      // An empty title followed by a sibling does not swallow the sibling.
      {"Exit\nHelp\n\tAbout,Help ABOUT\n", "Exit{} Help{About=1500}"},
      {"Files\n\tEmpty\n\tCustomers,MantMain CUST\nTools\n",
       "Files{Empty{} Customers=1500} Tools{}"},
      // Options on the bar itself, blank lines and four-character message codes.
      {"Go,ExpEval 1\n\nFiles\n\t0020,ExpEval 2\n", "Go=1500 Files{Cancel=1501}"},
      // A line deeper than the one before goes into the innermost popup.
      {"Files\n\t\t\tDeep,ExpEval 1\n", "Files{Deep=1500}"},
  };
  // Each case writes M.PMT afresh, and Load destroys the previous case's menu before building.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dir_.Write("M.PMT", c.file);
    Status status = kNothing;
    EXPECT_EQ(Load("M", &status), c.tree);
    EXPECT_EQ(status, kOk);
  }
}

TEST_F(MenusTest, AMenuWithoutPopupsIsAnErrorNamingTheFile) {
  // An empty file, a file of only blank lines, and options placed on the bar with no popup all
  // build nothing.
  const char* files[] = {"", "\n\n", "Go,ExpEval 1\nStop,ExpEval 2\n"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // Clearing the boxes of the previous case lets exactly one error box be counted per file.
    host_.Clear();
    dir_.Write("BARE.PMT", file);
    Status status = kOk;
    EXPECT_EQ(Load("BARE", &status), "<none>");
    EXPECT_EQ(status, kBadInputData);
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].kind, kBoxError);
    EXPECT_NE(host_.boxes()[0].text.find("BARE.PMT"), std::string::npos);
    // The error text carries no success wording.
    EXPECT_EQ(host_.boxes()[0].text.find("successfully"), std::string::npos);
  }
}

TEST_F(MenusTest, NoMenuFileBuildsNothingQuietly) {
  Status status = kNothing;
  // A name with neither a .PMT nor a .PPN file gives no menu, kOk, and no message box.
  EXPECT_EQ(Load("NOSUCH", &status), "<none>");
  EXPECT_EQ(status, kOk);
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(MenusTest, OptionsBeyondThe200thAreShownButStartNothing) {
  std::string file = "Many\n";
  // There are 201 options under one popup. With ids counted from 1500, the 200th option gets 1699
  // and the 201st gets 1700.
  for (int i = 1; i <= 201; ++i)
    file += "\tO" + std::to_string(i) + ",ExpEval " + std::to_string(i) + "\n";
  dir_.Write("MANY.PMT", file);
  const std::string tree = Load("MANY");
  EXPECT_NE(tree.find("O200=1699 O201=1700}"), std::string::npos);
  // Only the first kMenuOptionLimit task lines are queued; the 201st option keeps its caption and
  // id but has no task.
  EXPECT_EQ(SlotCount(kGroupMenuTasks), kMenuOptionLimit);
  // Index 199 runs the 200th option, which is recorded as "19:200". Index 200 is past the queue
  // and runs nothing.
  ASSERT_EQ(RunMenuOption(199), kOk);
  ASSERT_EQ(RunMenuOption(200), kOk);
  EXPECT_EQ(g_tasks, std::vector<std::string>{"19:200"});
  // Command 1700 is no menu command: the main window is not asked to run anything.
  EXPECT_EQ(ActionClass(CommandAction(1700)), kActPopupItem);
}

TEST_F(MenusTest, ALongMenuLeavesTheStringAreaAsItWas) {
  // Sixty popups of three options each make 180 options, with ids 1500 to 1679. The first option
  // of P60 is the 178th option, so its id is 1500 + 177 = 1677.
  std::string file;
  for (int i = 1; i <= 60; ++i) {
    file += "P" + std::to_string(i) + "\n";
    for (int j = 1; j <= 3; ++j) file += "\tO" + std::to_string(j) + ",ExpEval 1\n";
  }
  dir_.Write("LONG.PMT", file);
  Status status = kNothing;
  const std::string tree = Load("LONG", &status);
  EXPECT_EQ(status, kOk);
  EXPECT_NE(tree.find("P60{O1=1677 O2=1678 O3=1679}"), std::string::npos);
}

TEST_F(MenusTest, RecordFilesAreConvertedIntoIndentedLines) {
  // Record 01 lists, through CALLER$, the records that become popups on the bar. In each MENU$ the
  // first item is the popup title and the rest are options, paired by position with the entries of
  // EXEC$ and LOAD$.
  dir_.Write("G2MENU.PPN",
             "01 CALLER$=2,3\r\n"
             "02 MENU$='Files,Customers,Suppliers'\r\n"
             "02 EXEC$='MantMain CUST,MantMain SUPP'\r\n"
             "03 MENU$='Reports,List,Totals,Stock'\r\n"
             "03 EXEC$='Report LIST01'\r\n"
             "03 LOAD$=',,\"REPS,2\"'\r\n");
  dir_.Write("REPS.PPN", "02 MENU$='Stock'\r\n");
  // The converted lines go to kMenuLinesPpn in the same tab-indented form that the .PMT reader
  // takes.
  ASSERT_EQ(ConvertRecordMenu(StrLit("G2MENU.PPN")), kOk);
  EXPECT_EQ(
      Queue(kMenuLinesPpn),
      (std::vector<std::string>{"Files", "\tCustomers,MantMain CUST", "\tSuppliers,MantMain SUPP",
                                "Reports", "\tList,Report LIST01", "\tTotals,2", "\tStock",
                                // no EXEC$: the base command and number 0 + 1
                                "\t\tStock,3,1"}));
  EXPECT_FALSE(SysWordTest(kSysCompat, 16));  // put back as it was
  // The definition stack must be empty as well, so nothing pushed during the conversion outlives
  // it.
  EXPECT_EQ(SlotCount(kGroupDefinitionStack), 0);
}

TEST_F(MenusTest, RecordsThatCallThemselvesAreRefusedNamingTheRecord) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"a record calling itself", "01 CALLER$=2\r\n02 MENU$=T:CALLER$=2\r\n"},
      {"two records calling each other",
       "01 CALLER$=2\r\n02 MENU$=A:CALLER$=3\r\n03 MENU$=B:CALLER$=2\r\n"},
      {"a record inserting itself", "01 CALLER$=2\r\n02 MENU$='T,X'\r\n02 LOAD$='\"LOOP,2\"'\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("LOOP.PPN", c.file);
    // Each cycle is refused instead of being followed. The detail names the file and the record,
    // and the stack and the compat bit are put back even on this failure.
    EXPECT_EQ(ConvertRecordMenu(StrLit("LOOP.PPN")), kBadInputData);
    EXPECT_NE(ToString(DetailText()).find("LOOP.PPN, record "), std::string::npos)
        << ToString(DetailText());
    EXPECT_EQ(SlotCount(kGroupDefinitionStack), 0);
    EXPECT_FALSE(SysWordTest(kSysCompat, 16));
  }
}

TEST_F(MenusTest, SubmodulesTakeTheirCaptionsAndCommandsFromTheParent) {
  // Record 02's CALLER$ makes records 4, 0 and 5 its options by position. The caption "Unused"
  // pairs with the 0 and is dropped, and record 06 is never listed, so it adds nothing.
  dir_.Write("SUB.PPN",
             "01 CALLER$=2\r\n"
             "02 CALLER$=4,0,5\r\n"
             // Captions follow the positions of CALLER$, the 0 included.
             "02 MENU$='Accounts,Chart,Unused,Journal'\r\n"
             "04 EXEC$='MantMain CHART'\r\n"
             "05 EXEC$='LnNavMain JOURNAL'\r\n"
             "06 MENU$='Unused'\r\n");
  ASSERT_EQ(ConvertRecordMenu(StrLit("SUB.PPN")), kOk);
  EXPECT_EQ(Queue(kMenuLinesPpn), (std::vector<std::string>{"Accounts", "\tChart,MantMain CHART",
                                                            "\tJournal,LnNavMain JOURNAL"}));
}

TEST_F(MenusTest, InsertedMenusTakeTheirCommandsFromTheBaseText) {
  // The quoted EXEC$ entry "PrcExec,TOTALS,10" is the base text for the menu that LOAD$ inserts
  // under Totals. Month has no EXEC$ of its own, so it gets the base command with 10 + 1 = 11.
  // Year keeps its own command, and Totals itself gets no task line.
  dir_.Write("MAIN.PPN",
             "01 CALLER$=2\r\n"
             "02 MENU$='Tools,Totals'\r\n"
             "02 EXEC$='\"PrcExec,TOTALS,10\"'\r\n"
             "02 LOAD$='\"EXTRA,7\"'\r\n");
  dir_.Write("EXTRA.PPN", "07 MENU$='Month,Year'\r\n07 EXEC$=',PrcExec YEAR'\r\n");
  ASSERT_EQ(ConvertRecordMenu(StrLit("MAIN.PPN")), kOk);
  EXPECT_EQ(Queue(kMenuLinesPpn),
            (std::vector<std::string>{"Tools", "\tTotals", "\t\tMonth,PrcExec TOTALS,11",
                                      "\t\tYear,PrcExec YEAR"}));
}

TEST_F(MenusTest, OlderParameterNamesCountInRecordFiles) {
  // MODULOS$ acts as CALLER$, SUBMENU$ and OPTIONS$ act as MENU$ items, and MODULO$ gives a popup
  // title in capitals, so "Other" becomes "OTHER".
  dir_.Write("OLD.PPN",
             "01 MODULOS$=2,3\r\n"
             "02 SUBMENU$='Files,Customers'\r\n"
             "02 EXEC$='MantMain CUST'\r\n"
             "03 MODULO$=Other\r\n"
             "03 OPTIONS$='First'\r\n"
             "03 EXEC$='ExpEval 1'\r\n");
  ASSERT_EQ(ConvertRecordMenu(StrLit("OLD.PPN")), kOk);
  EXPECT_EQ(Queue(kMenuLinesPpn), (std::vector<std::string>{"Files", "\tCustomers,MantMain CUST",
                                                            "OTHER", "\tFirst,ExpEval 1"}));
}

TEST_F(MenusTest, AMissingRecordIsFileNotFoundWithTheFileName) {
  // CALLER$ names record 9, which the file does not have.
  dir_.Write("HOLE.PPN", "01 CALLER$=2,9\r\n02 MENU$='Files,A'\r\n02 EXEC$='ExpEval 1'\r\n");
  // A compat value set before the call must come back unchanged after the failure.
  SysWordSet(kSysCompat, 4);
  EXPECT_EQ(ConvertRecordMenu(StrLit("HOLE.PPN")), kFileNotFound);
  EXPECT_NE(Detail().find("HOLE.PPN"), std::string::npos);
  EXPECT_EQ(SysWord(kSysCompat), 4);
  EXPECT_EQ(SlotCount(kGroupDefinitionStack), 0);
  // Loading a .PPN whose conversion fails returns that failure's status and shows one box naming
  // the file.
  host_.Clear();
  Status status = kOk;
  EXPECT_EQ(Load("HOLE", &status), "<none>");
  EXPECT_EQ(status, kFileNotFound);
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_NE(host_.boxes()[0].text.find("HOLE.PPN"), std::string::npos);
}

TEST_F(MenusTest, APmtFileIsPreferredToAPpnFile) {
  // When both BOTH.PMT and BOTH.PPN exist, only the indented file is read.
  dir_.Write("BOTH.PMT", "Indented\n\tA,ExpEval 1\n");
  dir_.Write("BOTH.PPN", "01 CALLER$=2\r\n02 MENU$='Records,B'\r\n");
  EXPECT_EQ(Load("BOTH"), "Indented{A=1500}");
  dir_.Write("ONLY.PPN", "01 CALLER$=2\r\n02 MENU$='Records,B'\r\n02 EXEC$='ExpEval 2'\r\n");
  EXPECT_EQ(Load("ONLY"), "Records{B=1500}");
  // Building the menu consumes the converted lines and leaves the group empty.
  EXPECT_EQ(SlotCount(kMenuLinesPpn), 0);
}

}  // namespace
}  // namespace engine
