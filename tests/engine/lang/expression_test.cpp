// The evaluator: one table of expressions with their results or statuses (operators, priorities,
// operand classes, literals, constants, arrays, assignments, items, preparation), then the entry
// points, reporting, field references and name resolvers.
#include "engine/lang/expression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/lang/number.h"
#include "lang_fixture.h"

namespace engine {
namespace {

using ExpressionTest = testing::LangFixture;
using testing::Show;

// kN and kS shorten the kind column so each row of the table below fits on one line.
constexpr ValueKind kN = ValueKind::kNumber;
constexpr ValueKind kS = ValueKind::kString;

// One row of the table: setup is run with Run before text is passed to Evaluate, and a null result
// means the evaluation must push nothing onto the string area.
struct Case {
  const char* setup;  // statements evaluated first, in the same fresh variable scope
  const char* text;
  ValueKind kind;      // the result's kind when the evaluation does not fail
  const char* result;  // the result as text (a number in canonical text); null on failure
  uint16_t status;     // what Evaluate answers
};

// "÷" is the byte 0xF7; it is written apart from the digits that follow it.
#define DIV "\xF7"

// Rows do not depend on each other, because the loop restores the variable scope, precision 2 and
// aux status 0 around every row. Numbers carry the current precision as decimals, so at precision
// 2 "10/3" yields 3.33. In this table a false comparison, and also 1/0, reads back as empty text.
const Case kCases[] = {
    // Priorities and associativity.
    {"", "2+3*4", kN, "14", kOk},
    {"", "2*3|4", kN, "14", kOk},
    {"", "10-4-3", kN, "3", kOk},
    {"", "(2+3)*4", kN, "20", kOk},
    {"", "1+2&3", kN, "3", kOk},
    {"", "2*3&6", kN, "6", kOk},
    {"", "8/2/2", kN, "2", kOk},
    // A trailing '%' ends a name when no percentage can follow it; otherwise it is the operator.
    {"", "X%", kN, "", kOk},
    {"X%=5", "X%*2+1", kN, "11", kOk},
    {"X%=5", "(X%)*2", kN, "10", kOk},
    {"INDEX%=3", "INDEX%*2", kN, "6", kOk},
    {"A%=2", "A%==2", kN, "1", kOk},
    {"A%=2;B%=A%*10", "B%", kN, "20", kOk},
    {"A=200", "A%10", kN, "20", kOk},
    {"A=200", "A%-10", kN, "-20", kOk},
    {"A=200", "A%+10", kN, "20", kOk},
    // Prefix signs.
    {"", "-3*2", kN, "-6", kOk},
    {"", "5*-3", kN, "-15", kOk},
    {"", "2*-3+1", kN, "-5", kOk},  // the sign takes its own operand only
    {"", "10/-2*5", kN, "-25", kOk},
    {"", "200%-15+1", kN, "-29", kOk},
    {"", "200" DIV "-15+1", kN, "231", kOk},
    {"", "1234.5!-1+1", kN, "1231", kOk},
    {"", "2|-3+1", kN, "", kOk},
    {"", "5--3+1", kN, "9", kOk},
    {"", "2*+3+1", kN, "7", kOk},
    {"", "5*--3", kN, "15", kOk},
    {"", "-2|1", kN, "-3", kOk},
    {"", "2*-3|4", kN, "-14", kOk},
    {"", "1<-2*3", kN, "", kOk},
    {"", "5-", kN, nullptr, kSyntaxError},
    {"", "5*-", kN, nullptr, kSyntaxError},
    // Scaled arithmetic with two decimals.
    {"", "10/3", kN, "3.33", kOk},
    {"", "2/3", kN, ".67", kOk},
    {"", "0.07*0.10", kN, ".01", kOk},
    {"", "-0.07*0.10", kN, "-.01", kOk},
    {"", "1/0", kN, "", kOk},
    {"", "200%15", kN, "30", kOk},
    {"", "200" DIV "15", kN, "170", kOk},
    {"", "1/3*3", kN, ".99", kOk},
    {"", "2/-3", kN, "-.67", kOk},
    {"", "-5/2", kN, "-2.5", kOk},
    {"", "1.005", kN, "1.01", kOk},
    {"", "0.125*1", kN, ".13", kOk},
    {"", "15D2", kN, "1500", kOk},
    {"", "1.5D2", kN, "150", kOk},
    {"", "1.25D1", kN, "12.5", kOk},
    {"", "1!3", kN, "10", kOk},
    {"_PRECIS=3", "12.346!1", kN, "12.3", kOk},
    {"_PRECIS=3", "12.345!2", kN, "12.35", kOk},
    {"_PRECIS=3", "-12.345!2", kN, "-12.35", kOk},
    {"_PRECIS=0", "7/2", kN, "4", kOk},
    {"_PRECIS=0", "0", kN, "0", kOk},
    // Results that do not fit 64 bits.
    {"", "92233720368547758*10", kN, nullptr, kExpCalcError},
    {"", "92233720368547758+1", kN, nullptr, kExpCalcError},
    {"", "-92233720368547758-1", kN, nullptr, kExpCalcError},
    {"", "92233720368547758/0.5", kN, nullptr, kExpCalcError},
    {"", "100000000000000000", kN, nullptr, kExpCalcError},
    {"", "92233720368547758%200", kN, nullptr, kExpCalcError},
    {"", "1!30", kN, nullptr, kExpCalcError},
    {"", "92233720368547758", kN, "92233720368547758", kOk},
    // Comparisons and logic on numbers.
    {"", "3>2", kN, "1", kOk},
    {"", "3<2", kN, "", kOk},
    {"", "2>=2", kN, "1", kOk},
    {"", "2<=1", kN, "", kOk},
    {"", "2<>2", kN, "", kOk},
    {"", "2==2", kN, "1", kOk},
    {"", "6&3", kN, "2", kOk},
    {"", "4|3", kN, "7", kOk},
    {"", "6|3", kN, "", kOk},
    {"", "4@3", kN, "7", kOk},
    {"", "1&&0", kN, "", kOk},
    {"", "1&&2", kN, "1", kOk},
    {"", "0||3", kN, "1", kOk},
    {"", "4@@3", kN, "1", kOk},
    {"", "6@@3", kN, "", kOk},
    // Operators that are not in the table, and ':' as a separator.
    {"", "A!=B", kN, nullptr, kSyntaxError},
    {"", "A=>B", kN, nullptr, kSyntaxError},
    {"", "A=<B", kN, nullptr, kSyntaxError},
    {"", "A*=2", kN, nullptr, kSyntaxError},
    {"", "A|&B", kN, nullptr, kSyntaxError},
    {"", "1:2", kN, "2", kOk},
    {"", "A=1:B=2:A*10+B", kN, "12", kOk},
    // Strings.
    {"", "'AB'+'C'", kS, "ABC", kOk},
    {"", "'AB'-'C'", kN, nullptr, kSyntaxError},
    {"", "'A'*'B'", kN, nullptr, kSyntaxError},
    {"", "'A'&&'B'", kN, nullptr, kSyntaxError},
    {"", "'A'+1", kN, nullptr, kTypeMismatch},
    {"", "+'x'", kN, nullptr, kTypeMismatch},
    {"", "'x'+", kN, nullptr, kSyntaxError},
    {"", "'x'+-1", kN, nullptr, kSyntaxError},
    {"", "'b'>'a'", kN, "1", kOk},
    {"", "'ab'<'abc'", kN, "1", kOk},
    {"", "'abc'<='abd'", kN, "1", kOk},
    {"", "'b'<'a'", kN, "", kOk},
    {"", "'abc'=='ABC'", kN, "", kOk},
    {"", "'Madrid'=='MAD*'", kN, "1", kOk},
    {"_AUXSTAT=128", "'Madrid'=='MAD*'", kN, "", kOk},
    {"", "'Madrid'<>'MAD*'", kN, "1", kOk},
    {"", "'XABCY'=='*ABC*'", kN, "1", kOk},
    {"", "'xabcy'=='*ABC'", kN, "1", kOk},
    {"", "'xaby'=='*ABC*'", kN, "", kOk},
    {"", "'ab'=='abc*'", kN, "", kOk},
    {"", "'abc'=='*'", kN, "1", kOk},
    {"", "\"dq\"", kS, "dq", kOk},
    {"", "x'a'", kS, "X'A'", kOk},
    {"", "'it''s'", kS, "it''s", kOk},
    {"", "'a;b'", kS, "a;b", kOk},
    {"", "'a' + 'b'", kS, "ab", kOk},
    {"", "' a '", kS, " a ", kOk},
    {"", "'(x'", kS, "(x", kOk},
    // Constants and variables.
    {"", ".envvar", kN, "9", kOk},
    {"", ".dialog*1", kN, "7", kOk},
    {"", ".datey", kN, "10000", kOk},
    {"", ".iscgi", kN, "16384", kOk},
    {"", ".nosuch", kN, "", kOk},
    {"", ".5", kN, ".5", kOk},
    {"", ".lf$", kS, "\r\n", kOk},
    {"", ".tab$+'x'", kS, "\tx", kOk},
    {"", ".pchr$", kS, "\\", kOk},
    {"", ".null$", kS, "", kOk},
    {"", "_DEVHIG+_DEVWID+_LB+_BYEAR", kN, "2232", kOk},
    {"", "_PRECIS*10+_LASTKEY", kN, "24", kOk},
    // An integer takes whole numbers of 16 bits; one that leaves them is an error, not a wrap.
    {"N=32767", "N=N+1", kN, nullptr, kExpCalcError},
    {"N=32767", "N=N+1;N", kN, nullptr, kExpCalcError},
    {"", "N=-32768", kN, "-32768", kOk},
    {"", "N=40000", kN, nullptr, kExpCalcError},
    {"N=-32768", "N=N-1", kN, nullptr, kExpCalcError},
    {"X=C(3)", "C(1)=40000", kN, nullptr, kExpCalcError},
    {"X=C(3)", "C(1)=-32768.9;C(1)", kN, "-32768", kOk},
    {"I=2.5", "I", kN, "3", kOk},
    {"I=-2.5", "I", kN, "-3", kOk},
    {"", "T#=1.5;T#*2", kN, "3", kOk},
    {"", "S$='ab';S$+S$", kS, "abab", kOk},
    {"", "A$B=1", kN, nullptr, kTypeMismatch},
    {"", "A#='x'", kN, nullptr, kTypeMismatch},
    {"", "S$=1", kN, nullptr, kTypeMismatch},
    // Assignments.
    {"", "A=B=5", kN, "5", kOk},
    {"A=B=5", "A*10+B", kN, "55", kOk},
    {"X=3", "(X=X+1)>3", kN, "1", kOk},
    {"X=3;(X=X+1)>3", "X", kN, "4", kOk},
    {"", "A=1;B=2", kN, "2", kOk},
    {"", "A=-3+1", kN, "-2", kOk},
    {"", "5=1", kN, nullptr, kSyntaxError},
    {"", "(A)=1", kN, nullptr, kSyntaxError},
    {"", "'x'=1", kN, nullptr, kSyntaxError},
    {"", "1+A=5", kN, nullptr, kSyntaxError},
    {"", "A@B=1", kN, nullptr, kSyntaxError},
    {"", "=5", kN, nullptr, kSyntaxError},
    {"", "A=", kN, nullptr, kSyntaxError},
    {"", ".lf$='x'", kN, nullptr, kSyntaxError},
    {"", ".envvar=1", kN, nullptr, kSyntaxError},
    {"", ".x#=1", kN, nullptr, kSyntaxError},
    {"", "_PRECIS=10", kN, nullptr, kDataOutBound},
    {"", "_PRECIS=-1", kN, nullptr, kDataOutBound},
    {"", "_PRECIS=65538", kN, nullptr, kDataOutBound},
    // Arrays.
    {"T$('     ';9)", "T$(0;3)='ab';T$('';3)", kS, "ab   ", kOk},
    {"T$('    ';9)", "T$(2)='abcdefg';T$(2)+T$(3)", kS, "abcd    ", kOk},
    {"", "T$(3;'AB')", kN, nullptr, kSyntaxError},
    {"", "T$(2)", kN, nullptr, kSyntaxError},
    {"", "Z(0)", kN, nullptr, kSyntaxError},
    {"", "N(2)=7", kN, nullptr, kDimStructError},
    {"N(3)", "N(2)=7;N(2)+N(3)", kN, "7", kOk},
    {"N(3)", "N(2)=2.7;N(2)", kN, "2", kOk},
    {"N(3)", "N(4)", kN, nullptr, kDataOutBound},
    {"N(3)", "N(-1)", kN, nullptr, kDataOutBound},
    {"M(2;3)", "M(0;4)", kN, nullptr, kDataOutBound},
    {"M(2;3)", "M(2;3)=5;M(1;M(2;3)-2)", kN, "", kOk},
    {"M(2;3)", "M(1;0;3)", kN, nullptr, kDataOutBound},
    {"", "A(1;1;1;1;1)", kN, nullptr, kDimStructError},
    {"", "N(70000)", kN, nullptr, kDataOutBound},
    {"X#(2)", "X#(1)=1.5;X#(1)*2", kN, "3", kOk},
    {"N(3)", "N(1)='a'", kN, nullptr, kTypeMismatch},
    // Items, empty operands and parentheses.
    {"", "", kN, "", kNullExpression},
    {"", ";", kN, "", kNullExpression},
    {"", "A=1;", kN, "1", kOk},
    {"", "(1;2)+1", kN, "3", kOk},
    {"", "()", kN, "", kNullExpression},
    {"", "((1)", kN, nullptr, kLoopFailure},
    {"", ")(", kN, nullptr, kLoopFailure},
    {"", "N(1)X", kN, nullptr, kSyntaxError},
    {"", "(1)(2)", kN, nullptr, kSyntaxError},
    // Spaces.
    {"A=1;B=2", "A+ B", kN, "3", kOk},
    {"A=1;B=2", "A +B", kN, "3", kOk},
    {"A=1;B=2", " A  +  B", kN, "3", kOk},
    {"", "A B", kN, nullptr, kSyntaxError},
    {"", "A ", kN, nullptr, kSyntaxError},
    {"", "'a' 'b'", kN, nullptr, kSyntaxError},
    // Field references without data files, and grid cells without a window.
    {"", "NAME{1}", kN, nullptr, kFileOutBound},
    {"", "NAME{CLI}='x'", kN, nullptr, kFileOutBound},
    {"", "X{F}$", kS, "", kOk},  // a string variable, not a field
    {"", "_GRID1(2)", kN, nullptr, kSyntaxError},
};

// Each row is checked for its status, for how deep the string area ends up and for its value, and
// then everything the row changed is undone.
TEST_F(ExpressionTest, TableOfExpressions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("setup \"") + c.setup + "\", text \"" + c.text + "\"");
    // The snapshot is taken before the setup runs, so the variables created by both setup and text
    // are dropped by VarRelease at the end of the row.
    const VarSnapshot snapshot = VarMark();
    // Rows such as "_PRECIS=3" or "_AUXSTAT=128" change these words, and later rows expect two
    // decimals and a zero aux status.
    SysWordSet(kSysPrecis, 2);
    SysWordSet(kSysAuxStat, 0);
    Run(c.setup);
    // The mark is taken after the setup, so only what the expression itself pushes is counted.
    const uint16_t mark = StrAreaMark();
    ValueKind kind = ValueKind::kNumber;
    // Evaluate writes kind on success; the rows that fail never read it.
    const Status status = Evaluate(StrView(c.text), &kind);
    // The reported detail is printed with a mismatch, so the failing operand is visible in the
    // test output.
    EXPECT_EQ(status, c.status) << Show(DetailText());
    // On success exactly one value sits on top of the string area. A number is decoded with
    // NumberAt and printed with NumberToText, so "2+3*4" is compared as the text "14".
    if (c.result) {
      ASSERT_EQ(StrAreaMark(), mark + 1);
      EXPECT_EQ(kind, c.kind);
      const StrRef value = StrAreaTop();
      EXPECT_EQ(Show(kind == kN ? NumberToText(NumberAt(value)) : value), c.result);
    } else {
      // A failed evaluation must leave the string area exactly as deep as it found it.
      EXPECT_EQ(StrAreaMark(), mark);
    }
    // Dropping the pushed value makes the next row start from the same depth.
    StrAreaRelease(mark);
    ASSERT_EQ(VarRelease(snapshot), kOk);
    // No arguments may stay pushed after an evaluation, including one that failed part way.
    EXPECT_EQ(SlotCount(kGroupArguments), 0);
    // Clearing the latch and the detail keeps one row's failure out of the next row's message.
    LatchClear();
    DetailClear();
  }
}

// Deep nesting must end in a status rather than a crash, and it must leave nothing behind.
TEST_F(ExpressionTest, NestingThousandsDeepEndsWithAStatus) {
  // nested("-(", 2) gives "-(-(1))". With an even depth such as 200 the minus signs cancel in
  // pairs, so the result is still 1.
  const auto nested = [](const std::string& open, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    return text + "1" + std::string(depth, ')');
  };
  // Two hundred levels lie within the limit, both for plain and for signed parentheses.
  EXPECT_EQ(Eval(nested("(", 200)), "1");
  EXPECT_EQ(Eval(nested("-(", 200)), "1");
  for (const char* open : {"(", "-("}) {
    SCOPED_TRACE(open);
    const uint16_t mark = StrAreaMark();
    // Five thousand levels are refused with kOutOfMemory, and the string area returns to its mark.
    EXPECT_EQ(EvalStatus(StrView(nested(open, 5000))), kOutOfMemory);
    EXPECT_EQ(StrAreaMark(), mark);
    // The limit counts only what is running: the next evaluation nests as deep as before.
    EXPECT_EQ(Eval(nested("(", 200)), "1");
  }
}

// "_PRECIS=12" is refused and 2 stays in place, while 9 is accepted, so 1/3 then prints nine
// decimals.
TEST_F(ExpressionTest, PrecisionOutsideItsRangeIsRefusedAndKeepsTheOldValue) {
  EXPECT_EQ(EvalStatus(StrLit("_PRECIS=12")), kDataOutBound);
  EXPECT_EQ(SysWord(kSysPrecis), 2);
  Run("_PRECIS=9");
  EXPECT_EQ(SysWord(kSysPrecis), 9);
  EXPECT_EQ(Eval("1/3"), ".333333333");
  // A value set by number elsewhere reads as the nearest bound.
  SysWordSet(kSysPrecis, 40);
  // The table refuses "_PRECIS=10", so 9 is the highest accepted value, and a stored 40 is read as
  // 9.
  EXPECT_EQ(Eval("1/3"), ".333333333");
}

// A#=12.5 at precision 2 is stored as 1250. Read at precision 3 that is 1.250, which prints as
// "1.25", because the stored digits are kept and only reinterpreted.
TEST_F(ExpressionTest, ChangingPrecisionDoesNotRescaleStoredNumbers) {
  Run("A#=12.5");
  Run("_PRECIS=3");
  EXPECT_EQ(Eval("A#"), "1.25");
}

TEST_F(ExpressionTest, TextInTheStringRegistersSurvivesTheAssignmentsItMakes) {
  // Creating variables moves every register after the name lists, this line among them.
  ASSERT_EQ(SlotPush(kGroupQueueA, StrLit("A1$='abc';A2$=A1$+'def';A3$=A2$+A1$")), kOk);
  const uint16_t mark = StrAreaMark();
  ValueKind kind;
  // The slot is handed over directly rather than as a copy, so the reference must stay valid while
  // A1$, A2$ and A3$ are created. The result A3$ is "abcdef" followed by "abc".
  ASSERT_EQ(Evaluate(SlotLast(kGroupQueueA), &kind), kOk);
  EXPECT_EQ(Show(StrAreaTop()), "abcdefabc");
  StrAreaRelease(mark);
  // Popping the slot leaves queue A empty for the tests that follow.
  ASSERT_EQ(SlotPop(kGroupQueueA), kOk);
}

// Statements run from left to right. A=1 is kept, B='x' fails, and C=3 never runs, so C reads back
// as empty.
TEST_F(ExpressionTest, AssignmentsBeforeAFailureKeepTheirValues) {
  EXPECT_EQ(EvalStatus(StrLit("A=1;B='x';C=3")), kTypeMismatch);
  EXPECT_EQ(Eval("A"), "1");
  EXPECT_EQ(Eval("C"), "");
}

// EvalCondition returns a status and writes the truth separately. truth starts as the opposite of
// the expected value to prove it is written on every row. Empty or blank text counts as true, a
// string counts as false, and a failure leaves false.
TEST_F(ExpressionTest, ConditionsReportFailureApartFromTruth) {
  struct Row {
    const char* text;
    uint16_t status;
    bool truth;
  };
  const Row rows[] = {
      {"", kOk, true},
      {"   ", kOk, true},
      {"1", kOk, true},
      {"0", kOk, false},
      {"'x'", kOk, false},
      {"2>1", kOk, true},
      {"A B", kSyntaxError, false},
      {"'a'-'b'", kSyntaxError, false},
      {"1/0", kOk, false},
      {"(1", kLoopFailure, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const uint16_t mark = StrAreaMark();
    bool truth = !row.truth;
    EXPECT_EQ(EvalCondition(StrView(row.text), &truth), row.status);
    EXPECT_EQ(truth, row.truth);
    // A condition never leaves its value on the string area, whether it succeeds or fails.
    EXPECT_EQ(StrAreaMark(), mark);
  }
}

// EvalInteger rounds 3.5 to 4 and reads the string '12' as 12. EvalNumber returns the scaled
// value, so 4.5 at precision 2 comes back as 450.
TEST_F(ExpressionTest, IntegerNumberTextAndStatusEntryPoints) {
  Status status = kOk;
  EXPECT_EQ(EvalInteger(StrLit("7/2"), &status), 4);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(EvalInteger(StrLit("'12'"), &status), 12);
  EXPECT_EQ(EvalInteger(StrLit("1+"), &status), 0);
  EXPECT_EQ(status, kSyntaxError);
  EXPECT_EQ(EvalNumber(StrLit("1.5*3")), 450);
  EXPECT_EQ(EvalNumber(StrLit("'x'*2"), &status), 0);
  EXPECT_EQ(status, kTypeMismatch);
  // Trailing zeros are dropped in the canonical text.
  EXPECT_EQ(Eval("12.50"), "12.5");
  EXPECT_EQ(Eval("'a'+1"), "<status 128>");
  EXPECT_EQ(EvalStatus(StrLit("A=1;B=2")), kOk);
  EXPECT_EQ(EvalStatus(StrLit("")), kOk);
  EXPECT_EQ(EvalStatus(StrLit("A B")), kSyntaxError);
  // EvalStatements runs all three assignments, so C# holds 1*2.5. Adding the string B$ to it
  // afterwards is a mismatch.
  EXPECT_EQ(EvalStatements(StrLit("A=1;B$='x';C#=A*2.5")), kOk);
  EXPECT_EQ(Eval("B$+C#"), "<status 128>");
  EXPECT_EQ(Eval("C#"), "2.5");
}

// EvalAssignment accepts exactly one assignment, and a semicolon inside quotes does not split it.
// Lists, bare names, comparisons, array elements, a trailing ';' and literals are refused before
// anything runs.
TEST_F(ExpressionTest, SingleAssignmentEntryRefusesAnythingElse) {
  Status (*assign)(StrRef) = EvalAssignment;  // the shape a file reader is handed
  EXPECT_EQ(assign(StrLit("GREETING$='Good morning; all'")), kOk);
  EXPECT_EQ(Eval("GREETING$"), "Good morning; all");
  EXPECT_EQ(assign(StrLit("COUNT=12")), kOk);
  EXPECT_EQ(Eval("COUNT"), "12");
  for (const char* text : {"A=1;B=2", "A", "A==1", "F(1)", "A=1;", "'x'"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(assign(StrView(text)), kSyntaxError);
  }
  // If "A=1;B=2" had run in part, A would read 1 here.
  EXPECT_EQ(Eval("A"), "");  // nothing of a refused text was evaluated
  // A type mismatch leaves COUNT holding its earlier value of 12.
  EXPECT_EQ(assign(StrLit("COUNT='x'")), kTypeMismatch);
  EXPECT_EQ(Eval("COUNT"), "12");
}

// A failure is latched with code and site. The detail shows the failing operand, then a CR LF,
// then the whole item it occurred in.
TEST_F(ExpressionTest, FailureIsReportedWithOperandAndItemAndLatched) {
  LatchClear();
  DetailClear();
  EXPECT_EQ(EvalStatus(StrLit("A=1;B=X$-'a';C=1")), kSyntaxError);
  EXPECT_EQ(LatchedCode(), kSyntaxError);
  EXPECT_EQ(LatchedSite(), kSiteExpExec);
  EXPECT_EQ(Show(DetailText()), "X$-'a'\r\nB=X$-'a'");
  // A*10+C gives 10, so A=1 ran and C=1 did not: the items after the failing one are skipped.
  EXPECT_EQ(Eval("A*10+C"), "10");
  DetailClear();
  EXPECT_EQ(EvalStatus(StrLit("A B")), kSyntaxError);
  // For "A B" the detail is the text from the stray space onward.
  EXPECT_EQ(Show(DetailText()), " B");
  DetailClear();
  // An unclosed parenthesis reports the whole text and the status kLoopFailure.
  EXPECT_EQ(EvalStatus(StrLit("(1")), kLoopFailure);
  EXPECT_EQ(Show(DetailText()), "(1");
}

// kNullExpression is answered as a status but leaves the latch at zero.
TEST_F(ExpressionTest, WarningsDoNotLatch) {
  LatchClear();
  ValueKind kind;
  const uint16_t mark = StrAreaMark();
  EXPECT_EQ(Evaluate(StrLit(";"), &kind), kNullExpression);
  StrAreaRelease(mark);
  EXPECT_EQ(LatchedCode(), 0);
}

// ---- Field references ------------------------------------------------------------------

// Two fields of one record: NAME{1} of type A and AMOUNT{1} of type N.
class FakeRecord final : public FieldAccess {
 public:
  // These two strings are the record's field contents. Read hands them out and Write replaces
  // them, so the test can inspect both directions.
  std::string name = "Smith";
  std::string amount = "12.50";
  // Only the exact reference text is matched. The type letter tells the evaluator whether the text
  // is a string ('A') or a number ('N'), and any other reference answers kFileOutBound.
  Status Read(StrRef reference, FieldValue* value) override {
    if (reference.view() == "NAME{1}") {
      *value = FieldValue{StrView(name), 'A'};
    } else if (reference.view() == "AMOUNT{1}") {
      *value = FieldValue{StrView(amount), 'N'};
    } else {
      return kFileOutBound;
    }
    return kOk;
  }
  // The text is stored exactly as the evaluator formats it, so a number arrives in canonical text.
  Status Write(StrRef reference, StrRef text) override {
    if (reference.view() == "NAME{1}") {
      name = ToString(text);
    } else if (reference.view() == "AMOUNT{1}") {
      amount = ToString(text);
    } else {
      return kFileOutBound;
    }
    return kOk;
  }
};

TEST_F(ExpressionTest, FieldReferencesReadAndWriteThroughTheInstalledAccess) {
  FakeRecord record;
  // Installing the access routes every name{...} reference through this object, and passing
  // nullptr later removes it.
  SetFieldAccess(&record);
  EXPECT_EQ(Eval("NAME{1}+'!'"), "Smith!");
  // The numeric field "12.50" is read as 12.5, so doubling it prints 25.
  EXPECT_EQ(Eval("AMOUNT{1}*2"), "25");
  // A numeric field compares with a string read as a number; no other mix does.
  EXPECT_EQ(Eval("AMOUNT{1}=='12.5'"), "1");
  // Because the field is numeric, '1' is read as the number 1, giving 13.5 rather than a
  // concatenation.
  EXPECT_EQ(Eval("AMOUNT{1}+'1'"), "13.5");
  // With the string on the left and the field on the right, the mix is refused.
  EXPECT_EQ(Eval("'12.5'==AMOUNT{1}"), "<status 128>");
  EXPECT_EQ(Eval("NAME{1}==1"), "<status 128>");
  // 10/4 is written back as the canonical text "2.5".
  Run("AMOUNT{1}=10/4");
  EXPECT_EQ(record.amount, "2.5");
  Run("NAME{1}='Jones'");
  EXPECT_EQ(record.name, "Jones");
  // An unknown reference passes the Read status through to the result.
  EXPECT_EQ(Eval("OTHER{2}"), "<status 161>");
  SetFieldAccess(nullptr);
  // Without an installed access, even a known field fails with that same status.
  EXPECT_EQ(Eval("NAME{1}"), "<status 161>");
}

// ---- Resolvers -------------------------------------------------------------------------

StrRef g_assigned;

// The resolver receives the name and whether it is being read or assigned. It returns text for the
// names it answers and StrError for a failure. The test below shows that the kBadInputData answer
// lets the store handle the name instead.
StrRef AnswerUnderscoreNames(StrRef name, int mode) {
  if (name.view() == "_TODAY$" && mode == kNameRead) return StrLit("20240131");
  if (name.view() == "_TEN" && mode == kNameRead) return StrLit("10");
  // _BAD fails in every mode, so both reading and assigning it give kDataOutBound.
  if (name.view() == "_BAD") return StrError(kDataOutBound);
  if (name.view() == "_SINK$" && mode == kNameAssign) {
    // During an assignment the value being assigned sits on top of the string area, and the
    // reference is kept so the test can read it.
    g_assigned = StrAreaTop();
    return StrLit("");
  }
  return StrError(kBadInputData);
}

TEST_F(ExpressionTest, UnderscoreNamesGoToTheNameResolverFirst) {
  SetNameResolver(AnswerUnderscoreNames);
  EXPECT_EQ(Eval("_TODAY$"), "20240131");
  EXPECT_EQ(Eval("_TEN*2"), "20");
  EXPECT_EQ(Eval("_BAD"), "<status 168>");
  // _DEVWID gets the fallback answer, so the value comes from the system words.
  EXPECT_EQ(Eval("_DEVWID"), "80");  // not handled: the store answers
  Run("_SINK$='kept'");
  EXPECT_EQ(Show(g_assigned), "kept");
  EXPECT_EQ(Eval("_SINK$"), "");  // the resolver took it; nothing was stored
}

StrRef AnswerCells(StrRef name, int16_t line) {
  if (name.view() == "_QTY") return line == 3 ? StrLit("7") : StrLit("0");
  if (name.view() == "_DESC$") return StrLit("widget");
  return StrError(kDataOutBound);
}

TEST_F(ExpressionTest, GridCellsGoToTheCellResolver) {
  SetCellResolver(AnswerCells);
  // The cell answer "7" takes part in the arithmetic as a number, giving 14.
  EXPECT_EQ(Eval("_QTY(1+2)*2"), "14");
  EXPECT_EQ(Eval("_DESC$(1)"), "widget");
  // The resolver's StrError status becomes the result of the evaluation.
  EXPECT_EQ(Eval("_OTHER(1)"), "<status 168>");
}

}  // namespace
}  // namespace engine
