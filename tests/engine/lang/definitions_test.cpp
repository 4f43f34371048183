// Definition files and task parameters: extensions by type, reading whole files and single
// records onto the definition stack, parameter names by number with the context prefix, and the
// values of parameters from the current task window's parameter text or from variables.
#include "engine/lang/definitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/lang/variables.h"
#include "lang_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

class DefinitionsTest : public testing::LangFixture {
 protected:
  void TearDown() override {
    // The window texts pointer is cleared first, since a test can point it at a local. The
    // definition stack and the detail text are emptied so the next test starts without them.
    SetTaskWindowTexts(nullptr);
    (void)SlotClearGroup(kGroupDefinitionStack);
    DetailClear();
    LangFixture::TearDown();
  }
  // The result is copied out of the string area before the mark is released; releasing first would
  // leave Show reading freed text.
  std::string Text(StrRef (*fn)(StrRef), const std::string& arg) {
    const uint16_t mark = StrAreaMark();
    const std::string shown = testing::Show(fn(StrView(arg)));
    StrAreaRelease(mark);
    return shown;
  }
  std::string Detail() { return ToString(DetailText()); }
  std::string ParamName(uint16_t n) {
    const uint16_t mark = StrAreaMark();
    const std::string name = testing::Show(TaskParamName(n));
    StrAreaRelease(mark);
    return name;
  }
  // The last slot of the group is the definition pushed most recently.
  std::string Top() { return ToString(SlotLast(kGroupDefinitionStack)); }
  std::string Value(const char* key) { return Text(&DefinitionValue, key); }

  // ReadDefinition finds files written here by their bare names.
  testing::TempFolder dir_{true};
};

// Types 4 and 5 share .DAT. Types outside the known ones, 0 and 15 here, keep the name without an
// extension.
TEST_F(DefinitionsTest, DefinitionFileNamesTakeTheExtensionOfTheirType) {
  const struct {
    uint16_t type;
    const char* name;
  } cases[] = {{1, "MENU.PPN"},  {4, "MENU.DAT"}, {5, "MENU.DAT"}, {9, "MENU.PMT"},
               {14, "MENU.CFG"}, {0, "MENU"},     {15, "MENU"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const uint16_t mark = StrAreaMark();
    EXPECT_EQ(testing::Show(DefFileName(StrLit("MENU"), c.type)), c.name);
    StrAreaRelease(mark);
  }
}

// The names sit in separate ranges, 1.., 64.., 74.., 80..83, 91..99 and 104..116. Numbers in the
// gaps, such as 0, 10, 84, 90, 100 and 117, give an empty name.
TEST_F(DefinitionsTest, ParameterNamesComeFromTheirRangeAndTakeTheContextPrefix) {
  const struct {
    uint16_t n;
    const char* name;
  } cases[] = {{1, "MODULES$"},
               {4, "SUBMENU$"},
               {74, "COND$"},
               {80, "TITLE$"},
               {81, "WD"},
               {82, "SHADE%"},
               {83, "BOX%"},
               {84, ""},
               {91, "DEVICE$"},
               {92, "DOCNAME$"},
               {98, "STEPS$"},
               {99, "PRCNAME$"},
               {104, "PARM_FILE$"},
               {105, "PARM_FILE_WRITE$"},
               {116, "STRUCT$"},
               {117, ""},
               {90, ""},
               {100, ""},
               {0, ""},
               {10, ""},
               {64, "USR_COND$"},
               {65, "IK$(1)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ParamName(c.n), c.name);
  }
  // _AUX 2 picks the second context name, LINE, as the prefix. A number without a name stays empty
  // and gets no prefix.
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagContextNames, StrLit("ORDER,LINE")), kOk);
  SysWordSet(kSysAux, 2);
  EXPECT_EQ(ParamName(92), "LINE.DOCNAME$");
  EXPECT_EQ(ParamName(90), "");
  // _AUX is reset so that later tests read names without a context.
  SysWordSet(kSysAux, 0);
}

TEST_F(DefinitionsTest, AWholeFileOrOneRecordIsPushedOnTheDefinitionStack) {
  dir_.Write("MENU.PPN",
             "01 MENU$:Files,Customers\r\n01 EXEC$:'MantMain CUST'\r\n 2 MENU$:Reports\r\n"
             "10 TITLE$=Ten\n");
  // All records are joined with the separator given. CR LF and bare LF both end a line, and each
  // line keeps its record number.
  ASSERT_EQ(ReadDefinition(StrLit("MENU.PPN"), kAllRecords, kDefPpn, ':'), kOk);
  EXPECT_EQ(Top(),
            "01 MENU$:Files,Customers:01 EXEC$:'MantMain CUST': 2 MENU$:Reports:10 TITLE$=Ten");
  // A single record drops the number columns and joins only that record's lines. The lowercase
  // name still finds the file written as MENU.PPN.
  ASSERT_EQ(ReadDefinition(StrLit("menu.ppn"), 1, kDefPpn, ':'), kOk);
  EXPECT_EQ(Top(), "MENU$:Files,Customers:EXEC$:'MantMain CUST'");
  // DefinitionValue reads the top definition. It strips the quotes in one case and gives MENU$ in
  // capitals in the other.
  EXPECT_EQ(Value("EXEC$"), "MantMain CUST");
  EXPECT_EQ(Value("MENU$"), "FILES,CUSTOMERS");
  ASSERT_EQ(ReadDefinition(StrLit("MENU.PPN"), 2, kDefPpn, '|'), kOk);
  EXPECT_EQ(Top(), "MENU$:Reports");
  EXPECT_EQ(SlotCount(kGroupDefinitionStack), 3);
  ASSERT_EQ(DropDefinition(), kOk);
  EXPECT_EQ(Top(), "MENU$:Files,Customers:EXEC$:'MantMain CUST'");
  // A record the file lacks, or a file that does not exist, pushes nothing, so the count ends at 2
  // after one drop. The missing file's name becomes the detail text.
  EXPECT_EQ(ReadDefinition(StrLit("MENU.PPN"), 7, kDefPpn, ':'), kFileNotFound);
  EXPECT_EQ(ReadDefinition(StrLit("NONE.PPN"), kAllRecords, kDefPpn, ':'), kFileNotFound);
  EXPECT_EQ(Detail(), "NONE.PPN");
  EXPECT_EQ(SlotCount(kGroupDefinitionStack), 2);
}

// Each file type keeps its record number in its own columns. For kDefPdc the text is the whole
// line, and kDefPmt lines have no record number at all.
TEST_F(DefinitionsTest, RecordTypesAreReadWhereEachFileTypeKeepsThem) {
  const struct {
    uint16_t type;
    const char* line;
    uint16_t record;
    const char* text;
  } cases[] = {
      {kDefPpn, "12 text", 12, "text"},
      {kDefPpn, " 3 text", 3, "text"},
      {kDefPan, "\"12text\"", 12, "text"},
      {kDefStp, "0042 step", 42, "step"},
      {kDefDat, "31<0001010>", 31, "<0001010>"},
      {kDefPdc, "00007rest", 7, "00007rest"},
      {kDefPmt, "Files", 0, "Files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LineRecordType(c.type, StrView(c.line)), c.record);
    EXPECT_EQ(LineRecordText(c.type, StrView(c.line)).view(), c.text);
  }
}

TEST_F(DefinitionsTest, AParameterWithoutAWindowIsTheVariableOfItsName) {
  // With no window texts set, the parameter's name is looked up as a variable.
  ASSERT_EQ(VarAssign(StrLit("STEPS$"), StrLit("'ExpEval A=1',B"), ValueKind::kString), kOk);
  ASSERT_EQ(VarAssignInteger(StrLit("MAX_IDS_ATTR"), 12), kOk);
  const struct {
    uint16_t n;
    uint16_t field;
    const char* value;
  } cases[] = {{98, 0, "'ExpEval A=1',B"},
               {98, 2, "B"},
               {98, kNothing, "'ExpEval A=1',B"},
               {8, 0, "12"},
               {92, 0, ""},
               {65, 0, ""}};
  // Field 2 takes the second comma item, and the quoted first item counts as one item despite the
  // ',' inside it. Field 0 and kNothing give the whole value. Number 8 shows the integer variable
  // as "12", and names never assigned give empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const uint16_t mark = StrAreaMark();
    EXPECT_EQ(testing::Show(TaskParam(c.n, c.field)), c.value);
    StrAreaRelease(mark);
  }
  // Under a context the bare name still reaches the variable.
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagContextNames, StrLit("ORDER")), kOk);
  SysWordSet(kSysAux, 1);
  const uint16_t mark = StrAreaMark();
  EXPECT_EQ(testing::Show(TaskParam(98, 2)), "B");
  StrAreaRelease(mark);
  SysWordSet(kSysAux, 0);
}

// The parameter text separates entries with '&'. A name is followed by ':' or '=', and LINE.COND$
// is a prefixed entry.
StrRef WindowParams() { return StrLit("DOCNAME$:INVOICE&LINE.COND$:X>1&STEPS$=A"); }
StrRef WindowDefinition() { return StrLit("TITLE$:Customers"); }

TEST_F(DefinitionsTest, AParameterOfTheCurrentTaskWindowComesFromItsParameterText) {
  const TaskWindowTexts texts{&WindowParams, &WindowDefinition};
  // texts lives on the stack, so the pointer is cleared at the end of this test before texts goes.
  SetTaskWindowTexts(&texts);
  EXPECT_EQ(ToString(WindowDefinitionText()), "TITLE$:Customers");
  ASSERT_EQ(VarAssign(StrLit("DOCNAME$"), StrLit("from the variable"), ValueKind::kString), kOk);
  const uint16_t mark = StrAreaMark();
  EXPECT_EQ(testing::Show(TaskParam(kParamSteps, 0)), "A");
  // The window's DOCNAME$ wins over the variable assigned just before.
  EXPECT_EQ(testing::Show(TaskParam(92, 0)), "INVOICE");
  // A name the window does not define is still the variable of that name.
  ASSERT_EQ(VarAssign(StrLit("TITLE$"), StrLit("Own"), ValueKind::kString), kOk);
  EXPECT_EQ(testing::Show(TaskParam(kParamTitle, 0)), "Own");
  // Under a context the prefixed name comes first, then the bare one.
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagContextNames, StrLit("ORDER,LINE")), kOk);
  // Under LINE, LINE.COND$ is found as written, and DOCNAME$, which has no LINE entry, falls back
  // to the bare entry.
  SysWordSet(kSysAux, 2);
  EXPECT_EQ(testing::Show(TaskParam(kParamCond, 0)), "X>1");
  EXPECT_EQ(testing::Show(TaskParam(92, 0)), "INVOICE");
  SysWordSet(kSysAux, 0);
  StrAreaRelease(mark);
  SetTaskWindowTexts(nullptr);
  EXPECT_EQ(ToString(TaskWindowParams()), "");
  EXPECT_EQ(ToString(WindowDefinitionText()), "");
}

// A definition read under a task's context (_AUX not 0, as while a window's event or a run's
// stage is active) gives the prefixed name first and the bare name when the context defines none:
// a definition written without contexts reads the same under any of them.
TEST_F(DefinitionsTest, ADefinitionParameterUnderAContextFallsBackToItsBareName) {
  // Both SET$ lines belong to record 1, and the quotes around the values are stripped when read.
  dir_.Write("ENT.PPN", "01 SET$=\"BL=0\"\r\n01 LOAD.SET$=\"BL=9\"\r\n01 WR_EXP$=\"X=1\"\r\n");
  ASSERT_EQ(ReadDefinition(StrLit("ENT.PPN"), 1, kDefPpn, ':'), kOk);
  // TaskParamNumber is constexpr, so the numbers are fixed at compile time.
  constexpr uint16_t kSet = TaskParamNumber("SET$");
  constexpr uint16_t kWrite = TaskParamNumber("WR_EXP$");
  const auto param = [](uint16_t n) {
    const uint16_t mark = StrAreaMark();
    const std::string shown = testing::Show(DefinitionParam(n));
    StrAreaRelease(mark);
    return shown;
  };
  EXPECT_EQ(param(kSet), "BL=0");
  ASSERT_EQ(SlotSet(kGroupDiagnostics, kDiagContextNames, StrLit("INIT,LOAD")), kOk);
  SysWordSet(kSysAux, 2);
  EXPECT_EQ(param(kSet), "BL=9");
  EXPECT_EQ(param(kWrite), "X=1");
  // _AUX 1 selects INIT, which has no SET$ of its own, so the bare line answers.
  SysWordSet(kSysAux, 1);
  EXPECT_EQ(param(kSet), "BL=0");
  SysWordSet(kSysAux, 0);
}

// A record is queued as prefixed lines and replaces the lines of its record type where they
// stood; a record type the file lacks goes before the first greater one, or at the end.
TEST_F(DefinitionsTest, ARecordReplacesItsLinesInPlace) {
  // Text queued for one record is split at ':' outside quotes into separate lines, and quotes
  // wrapping a whole item are removed. The rewritten file always uses CR LF. Where no file exists,
  // the record alone creates it.
  const struct {
    const char* before;
    uint16_t record;
    const char* text;
    const char* after;
  } cases[] = {
      {" 0 FD$=\"A\"\r\n 1 X=1\r\n 2 Y=2\r\n", 0, "FD$=\"A,B\"",
       " 0 FD$=\"A,B\"\r\n 1 X=1\r\n 2 Y=2\r\n"},
      {" 0 FD$=A\r\n 1 X=1\r\n 1 Z=3\r\n 3 W\r\n", 1, "X=\"7\":'Q=\"a\"'",
       " 0 FD$=A\r\n 1 X=\"7\"\r\n 1 Q=\"a\"\r\n 3 W\r\n"},
      {" 0 FD$=A\n 3 W\n", 2, "T=1", " 0 FD$=A\r\n 2 T=1\r\n 3 W\r\n"},
      {" 0 FD$=A\r\n", 12, "T=1", " 0 FD$=A\r\n12 T=1\r\n"},
      {nullptr, 0, "'FD$=\"N\"'", " 0 FD$=\"N\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    const std::string path = dir_ / "trans.ppn";
    // The file is removed so that the case without a starting file really has none.
    std::filesystem::remove(path);
    if (c.before) dir_.Write("trans.ppn", c.before);
    ASSERT_EQ(QueueDefinitionText(kDefPpn, StrView(c.text), c.record), kOk);
    ASSERT_EQ(ReplaceDefinitionRecord(StrView(path), kDefPpn, c.record), kOk);
    EXPECT_EQ(dir_.Read("trans.ppn"), c.after);
    // The replacement consumes every queued line.
    EXPECT_EQ(SlotCount(kGroupQueueA), 0);
  }
}

TEST_F(DefinitionsTest, QueuedLinesTakeThePrefixOfTheirType) {
  const struct {
    uint16_t type;
    uint16_t record;
    const char* line;
  } cases[] = {{kDefPpn, 5, " 5 a"}, {kDefPan, 5, "\" 5a"}, {kDefStp, 42, "  42 a"},
               {kDefDat, 31, "31a"}, {kDefPdc, 7, "7a"},    {kDefPmt, 0, "0a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(QueueDefinitionText(c.type, StrLit("a"), c.record), kOk);
    EXPECT_EQ(ToString(SlotLast(kGroupQueueA)), c.line);
    // Clearing the queue makes SlotLast show only this case's line.
    ASSERT_EQ(SlotClearGroup(kGroupQueueA), kOk);
  }
}

TEST(TaskParamNumberTest, NumbersFollowTheRangesOfTheNameLists) {
  static_assert(TaskParamNumber("MODULES$") == 1);
  static_assert(TaskParamNumber("VOIDMODE%") == 29);
  // IK$(3) is 67 because IK$(1) is 65, so IK$(n) is 64 plus n.
  static_assert(TaskParamNumber("IK$(3)") == 67);
  static_assert(TaskParamNumber("WD") == 81);
  static_assert(TaskParamNumber("PRCNAME$") == 99);
  static_assert(TaskParamNumber("STRUCT$") == 116);
  EXPECT_EQ(kParamCond, 74);
  EXPECT_EQ(kParamParmFileWrite, 105);
}

}  // namespace
}  // namespace engine
