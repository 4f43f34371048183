// The procedure compiler: line classes, statement numbering, targets of jumps and blocks, the
// limits and their messages, the file look-up, and that a failed compile leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/block_pool.h"
#include "engine/core/list_string.h"
#include "proc_fixture.h"

namespace engine {
namespace {

using testing::Show;

// Every helper here writes its text to C.PRC, so each call replaces the file the previous case
// compiled.
class CompilerTest : public testing::ProcFixture {
 protected:
  // Compiles `text` and describes each statement as KEYWORD:target (EXPR for an expression).
  std::string Compiled(const std::string& text) {
    // Every call reuses the name C.PRC; inside a ProcedureFilesKept scope the first text read
    // stays in force, which is why the kept-files test sees EXPR:0 for a GOTO text.
    Write("C.PRC", text);
    uint16_t number = kNothing;
    const Status status = ProcedureCompile(StrLit("C.PRC"), &number);
    // A failed compile yields "<status N>" in place of a statement list, so a failing case shows
    // its code in the mismatch message.
    if (!status.ok()) return "<status " + std::to_string(status) + ">";
    CompiledProcedure record;
    EXPECT_TRUE(ProcedureGet(number, &record));
    std::string shown;
    for (uint16_t i = 0; i < record.statement_count; ++i) {
      const Statement& s = record.statements[i];
      if (!shown.empty()) shown += ' ';
      // The expression keyword has an empty name, as the keyword test shows, so it needs the
      // explicit EXPR spelling.
      shown += s.keyword == kKwExpression ? "EXPR" : ToString(KeywordName(s.keyword));
      shown += ':' + std::to_string(s.target);
    }
    // Freeing each compile here is what lets the tests expect ProcedureCount() to be zero
    // afterwards.
    EXPECT_EQ(ProcedureFree(number), kOk);
    return shown;
  }

  // Appends the line's index to each copy so every label or function name differs, e.g.
  // Repeat(":L", 2) gives ":L0\r\n:L1\r\n"; a GOTO to L127 then names the last of 128 labels.
  static std::string Repeat(const std::string& line, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line + std::to_string(i) + "\r\n";
    return text;
  }
};

TEST_F(CompilerTest, LinesBecomeStatementsWithTheirTargets) {
  const struct {
    const char* text;
    const char* compiled;
  } cases[] = {
      {"; only comments\r\n# and\r\n\r\n/ blank lines\r\n   \r\n", ""},
      {":L1\r\nA=A+1\r\ngoto L1", "EXPR:0 GOTO:0"},
      {"IF X>1\r\nA=1\r\nELSE\r\nA=2\r\nENDIF\r\nB=1", "IF:3 EXPR:0 ELSE:5 EXPR:0 ENDIF:2 EXPR:0"},
      {"IF_FALSE X\r\nA=1\r\nENDIF", "IF_FALSE:3 EXPR:0 ENDIF:0"},
      {"DO\r\nI=I+1\r\nLOOP_UNTIL I>3", "DO:3 EXPR:0 LOOP_UNTIL:0"},
      {"DO_WHILE I<3\r\nI=I+1\r\nLOOP", "DO_WHILE:3 EXPR:0 LOOP:0"},
      {"DO\r\nDO_UNTIL J\r\nLOOP\r\nLOOP_WHILE I", "DO:4 DO_UNTIL:3 LOOP:1 LOOP_WHILE:0"},
      // Labels, DEF_FN lines and comments take no statement number.
      {"DEF_FN F\r\n; note\r\n:S\r\nRETURN\r\nGOSUB S", "RETURN:0 GOSUB:0"},
      // Every line end: CR LF, a lone CR, a lone LF; blanks and tabs trimmed.
      {"A=1\rB=2\nC=3\r\n\t IF\tX \r\n  ENDIF", "EXPR:0 EXPR:0 EXPR:0 IF:5 ENDIF:3"},
      {"Message 'x'\r\nsystem 'ls'\r\nMESSAGEX 1", "MESSAGE:0 SYSTEM:0 EXPR:0"},
  };
  // Targets are zero-based statement indexes. An opener points just past its closer or ELSE, and a
  // closer points back to the last opener of its block. In the IF/ELSE case IF(0) targets 3, the
  // statement after ELSE(2); ELSE targets 5, after ENDIF(4); ENDIF targets 2. A label takes the
  // index of the next statement, so GOTO L1 targets 0. Keywords match regardless of case and only
  // as whole words, so MESSAGEX stays an expression.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Compiled(c.text), c.compiled);
  }
  EXPECT_EQ(ProcedureCount(), 0);
}

TEST_F(CompilerTest, StatementTextsAndFunctions) {
  // Six statements result: A = 1, GOTO, IF, ENDIF, B=2 and END; labels and DEF_FN lines take no
  // index. First starts at 4 (B=2), while Second and the repeated First both start at 5 (END).
  Write("T.PRC",
        "  A = 1  \r\nGOTO   L\r\n:L\r\nIF  X>1 \r\nENDIF\r\nDEF_FN  First\r\nB=2\r\nDEF_FN "
        "Second\r\nDEF_FN First\r\nEND");
  uint16_t number = kNothing;
  ASSERT_EQ(ProcedureCompile(StrLit("T.PRC"), &number), kOk);
  CompiledProcedure record;
  ASSERT_TRUE(ProcedureGet(number, &record));
  ASSERT_EQ(record.statement_count, 6);
  // Texts lose their outer blanks but keep inner spacing; a jump keeps only its label name and a
  // condition only its expression.
  EXPECT_EQ(Show(record.Text(0)), "A = 1");
  EXPECT_EQ(Show(record.Text(1)), "L");
  EXPECT_EQ(Show(record.Text(2)), "X>1");
  // ENDIF carries no text, and index 6, one past the last statement, reads empty too.
  EXPECT_EQ(Show(record.Text(3)), "");
  EXPECT_EQ(Show(record.Text(6)), "");
  EXPECT_EQ(Show(record.FunctionNames()), "First,Second,First");
  // Two functions of one name: the first is found.
  EXPECT_EQ(record.FunctionStart(StrLit("First")), 4);
  EXPECT_EQ(record.FunctionStart(StrLit("Second")), 5);
  // Function names are matched with case, unlike keywords.
  EXPECT_EQ(record.FunctionStart(StrLit("FIRST")), kNothing);
  uint16_t found = kNothing;
  uint16_t start = kNothing;
  EXPECT_TRUE(ProcedureFindFunction(StrLit("Second"), &found, &start));
  EXPECT_EQ(found, number);
  EXPECT_EQ(start, 5);
  EXPECT_FALSE(ProcedureFindFunction(StrLit("Third"), &found, &start));
  EXPECT_EQ(ProcedureFree(number), kOk);
}

TEST_F(CompilerTest, TheNewestProcedureDefiningAFunctionIsFound) {
  // OLD defines F and G; NEW defines F again after one statement, so its F starts at 1.
  Write("OLD.PRC", "DEF_FN F\r\nA=1\r\nDEF_FN G\r\nA=2");
  Write("NEW.PRC", "B=0\r\nDEF_FN F\r\nA=3");
  uint16_t old_number = kNothing;
  uint16_t new_number = kNothing;
  ASSERT_EQ(ProcedureCompile(StrLit("OLD.PRC"), &old_number), kOk);
  ASSERT_EQ(ProcedureCompile(StrLit("NEW.PRC"), &new_number), kOk);
  // Numbers are handed out in compile order from 0.
  EXPECT_EQ(old_number, 0);
  EXPECT_EQ(new_number, 1);
  uint16_t number = kNothing;
  uint16_t start = kNothing;
  ASSERT_TRUE(ProcedureFindFunction(StrLit("F"), &number, &start));
  EXPECT_EQ(number, new_number);
  EXPECT_EQ(start, 1);
  ASSERT_TRUE(ProcedureFindFunction(StrLit("G"), &number, &start));
  EXPECT_EQ(number, old_number);
  // Freeing the older one moves the newer down.
  EXPECT_EQ(ProcedureFree(old_number), kOk);
  ASSERT_TRUE(ProcedureFindFunction(StrLit("F"), &number, &start));
  // Freeing number 0 shifts the remaining procedure to 0, so numbers are positions rather than
  // fixed handles.
  EXPECT_EQ(number, 0);
  // With one procedure left, number 5 names none and is refused with kInternalError.
  EXPECT_EQ(ProcedureFree(5), kInternalError);
  EXPECT_EQ(ProcedureFree(0), kOk);
  EXPECT_EQ(ProcedureCount(), 0);
}

TEST_F(CompilerTest, FailuresNameTheirStatementAndLeaveNothingBehind) {
  std::string nested;
  // Seventeen DO lines exceed the 16-block nesting limit; the seventeenth DO is statement 17,
  // which the message names.
  for (int i = 0; i < 17; ++i) nested += "DO\r\n";
  for (int i = 0; i < 17; ++i) nested += "LOOP\r\n";
  const struct {
    std::string text;
    Status status;
    const char* detail;
  } cases[] = {
      {":L1\r\nGOTO l1", kSyntaxError,
       "C.PRC\r\nLabel 'l1' not found, in line 1 (blank and comment lines not counted)"},
      {"A=1\r\nGOSUB\r\n", kSyntaxError,
       "Label '' not found, in line 2 (blank and comment lines not counted)"},
      // The statement number, not the line number.
      {"; note\r\nA=1\r\n\r\nENDIF", kSyntaxError,
       "The end of a condition or loop (ENDIF, LOOP...) \r\nwithout its beginning, in line 2 "
       "(blank and comment lines not counted)"},
      {"A=1\r\nIF A\r\nB=1", kSyntaxError,
       "its end (ENDIF, LOOP...), in line 2 (blank and comment lines not counted)"},
      {nested, kOutOfMemory,
       "More than 16 nested blocks in line 17 (blank and comment lines not counted)"},
      {Repeat(":L", 129), kOutOfMemory, "More than 128 labels"},
      {Repeat("DEF_FN F", 129), kOutOfMemory, "More than 128 functions"},
  };
  // Taken once before the loop: every failed compile must hand back each block it took, so the
  // count returns to this value each time.
  const uint16_t live_blocks = BlockPoolLiveCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // Clearing the latch and the detail first means the checks below see only this compile's code
    // and message.
    LatchClear();
    DetailClear();
    Write("C.PRC", c.text);
    // Starts at 0 rather than kNothing, so the check below proves that a failure writes kNothing
    // itself.
    uint16_t number = 0;
    EXPECT_EQ(ProcedureCompile(StrLit("C.PRC"), &number), c.status);
    EXPECT_EQ(number, kNothing);
    EXPECT_NE(Detail().find(c.detail), std::string::npos) << Detail();
    EXPECT_EQ(LatchedCode(), c.status);
    EXPECT_EQ(ProcedureCount(), 0);
    EXPECT_EQ(BlockPoolLiveCount(), live_blocks);
    // Neither the checked slot group nor the string area may keep anything from the failed
    // compile.
    EXPECT_EQ(SlotCount(kGroupQueueA), 0);
    EXPECT_EQ(StrAreaMark(), 0);
  }
  // The next compile sees its own lines only.
  EXPECT_EQ(Compiled("A=1"), "EXPR:0");
}

TEST_F(CompilerTest, LimitsThatStillCompile) {
  std::string nested;
  for (int i = 0; i < 16; ++i) nested += "IF 1\r\n";
  for (int i = 0; i < 16; ++i) nested += "ENDIF\r\n";
  // Sixteen nested IF blocks, one below the limit that fails at seventeen, still compile into 32
  // statements.
  EXPECT_EQ(ListCount(StrView(Compiled(nested)), ' '), 32);
  // All 128 labels stand before the GOTO, the only statement, so L127 resolves to index 0.
  EXPECT_EQ(Compiled(Repeat(":L", 128) + "GOTO L127"), "GOTO:0");
  EXPECT_EQ(Compiled(Repeat("DEF_FN F", 128)), "");
}

TEST_F(CompilerTest, FilesAreLookedUpAsGivenThenAlongTheSearchPath) {
  // LIB.PRC exists only in the defs subdirectory, so only the search path set below can find it.
  std::filesystem::create_directory(dir_.path() / "defs");
  dir_.Write("defs/LIB.PRC", "A=1\r\nB=2");
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvSearchPath, StrView((dir_.path() / "defs").string())),
            kOk);
  uint16_t number = kNothing;
  ASSERT_EQ(ProcedureCompile(StrLit("LIB.PRC"), &number), kOk);
  EXPECT_EQ(ProcedureFree(number), kOk);

  const struct {
    const char* name;
    const char* content;  // null: no such file
  } missing[] = {{"NONE.PRC", nullptr}, {"EMPTY.PRC", ""}};
  for (const auto& c : missing) {
    SCOPED_TRACE(c.name);
    // The empty file is written so that it exists, yet it is reported as not found like the absent
    // one.
    if (c.content) Write(c.name, c.content);
    DetailClear();
    EXPECT_EQ(ProcedureCompile(StrFromC(c.name), &number), kFileNotFound);
    EXPECT_NE(Detail().find(c.name), std::string::npos) << Detail();
  }
  EXPECT_EQ(ProcedureCount(), 0);
}

// While files are kept, a procedure file is read and compiled once, and each later compile is a
// copy of its own (freed on its own): a change to the file is seen after the last scope ends. A
// file that was not found is looked for again at each compile.
TEST_F(CompilerTest, KeptFilesAreReadOnceUntilTheLastScopeEnds) {
  {
    const ProcedureFilesKept kept;
    EXPECT_EQ(Compiled("A=1"), "EXPR:0");
    {
      const ProcedureFilesKept inner;
      // This text is never read: the file is already kept, and the inner scope ending does not end
      // the outer one, so the next compile still sees A=1.
      EXPECT_EQ(Compiled("GOTO L\r\n:L"), "EXPR:0");
    }
    EXPECT_EQ(Compiled("GOTO L\r\n:L"), "EXPR:0");
    uint16_t first = kNothing;
    uint16_t second = kNothing;
    Write("TWO.PRC", "DEF_FN F\r\nA=1\r\nEND\r\nGOTO L\r\n:L");
    ASSERT_EQ(ProcedureCompile(StrLit("TWO.PRC"), &first), kOk);
    ASSERT_EQ(ProcedureCompile(StrLit("TWO.PRC"), &second), kOk);
    CompiledProcedure a, b;
    ASSERT_TRUE(ProcedureGet(first, &a));
    ASSERT_TRUE(ProcedureGet(second, &b));
    EXPECT_NE(a.block, b.block);
    // Every part of the copy lies in its own block, which outlives the first one's.
    const auto within = [&](const CompiledProcedure& p, const void* part) {
      return part >= p.block && part < static_cast<const char*>(p.block) + 4096;
    };
    EXPECT_NE(a.sites, b.sites);
    EXPECT_TRUE(within(b, b.sites));
    EXPECT_TRUE(within(b, b.statements));
    EXPECT_TRUE(within(b, b.texts));
    // Freeing the first leaves the copy intact and moves it to number 0: A=1, END and GOTO L,
    // whose target 3 lies past the end where :L stands.
    EXPECT_EQ(ProcedureFree(first), kOk);
    ASSERT_TRUE(ProcedureGet(0, &b));
    EXPECT_EQ(Show(b.FunctionNames()), "F");
    EXPECT_EQ(b.FunctionStart(StrLit("F")), 0);
    EXPECT_EQ(b.statement_count, 3);
    EXPECT_EQ(Show(b.Text(0)), "A=1");
    EXPECT_EQ(b.statements[2].keyword, kKwGoto);
    EXPECT_EQ(b.statements[2].target, 3);
    EXPECT_EQ(ProcedureFree(0), kOk);
    uint16_t number = kNothing;
    // A missing file is not kept, so writing it afterwards lets the next compile succeed within
    // the same scope.
    EXPECT_EQ(ProcedureCompile(StrLit("LATE.PRC"), &number), kFileNotFound);
    Write("LATE.PRC", "A=1\r\nB=2");
    ASSERT_EQ(ProcedureCompile(StrLit("LATE.PRC"), &number), kOk);
    EXPECT_EQ(ProcedureFree(number), kOk);
  }
  // With the last scope gone, C.PRC is read again and the GOTO text compiles, its target 1 lying
  // past its only statement.
  EXPECT_EQ(Compiled("GOTO L\r\n:L"), "GOTO:1");
  EXPECT_EQ(ProcedureCount(), 0);
}

TEST_F(CompilerTest, KeywordsAreNumberedInTheirTableOrder) {
  const StrRef table = ProcedureKeywords();
  // The table is a list of names separated by NUL bytes, one per keyword.
  EXPECT_EQ(ListCount(table, '\0'), kKeywordCount);
  EXPECT_EQ(Show(ListField(table, '\0', kKwGoto)), "GOTO");
  EXPECT_EQ(Show(ListField(table, '\0', kKwDefFn)), "DEF_FN");
  EXPECT_EQ(Show(ListField(table, '\0', kKwAccept)), "ACCEPT");
  EXPECT_EQ(Show(ListField(table, '\0', kKwRcUpdate)), "RC_UPDATE");
  EXPECT_EQ(Show(ListField(table, '\0', kKwSystem)), "SYSTEM");
  // Numbers run from 1 to kKeywordCount, and each one survives a round trip through its name.
  for (uint16_t n = 1; n <= kKeywordCount; ++n) {
    EXPECT_EQ(KeywordNumber(KeywordName(n)), n);
  }
  // Lookup ignores case, and a word that is not a keyword, such as GOTOX, maps to the expression
  // keyword.
  EXPECT_EQ(KeywordNumber(StrLit("goto")), kKwGoto);
  EXPECT_EQ(KeywordNumber(StrLit("Loop_Until")), kKwLoopUntil);
  EXPECT_EQ(KeywordNumber(StrLit("GOTOX")), kKwExpression);
  EXPECT_EQ(Show(KeywordName(kKwExpression)), "");
  // A number past the table has an empty name, like the expression keyword.
  EXPECT_EQ(Show(KeywordName(kKeywordCount + 1)), "");
}

}  // namespace
}  // namespace engine
