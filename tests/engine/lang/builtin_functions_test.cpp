// The engine's functions on texts and values, called through the evaluator: lists and ranges,
// replacement and filtering (an empty find and bad filter groups pinned), substrings with
// negative starts, trimming, numbers and dates read from texts, masks, conditionals, the summing
// loop (with its limit and the user's stop), accumulators kept within their 257, string registers,
// nesting depth, bracket expansion (rescanning bounded) and templates.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/user_cancel.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/variables.h"
#include "function_fixture.h"

namespace engine {
namespace {

using testing::ExprCase;
using testing::Show;

// Adds nothing to FunctionFixture, so each case below goes through its evaluator helpers. An empty
// expected text is how a zero result prints: FN#SLEN('') and an unset _#('B') both show "".
class BuiltinFunctionsTest : public testing::FunctionFixture {};

TEST_F(BuiltinFunctionsTest, ListsAndRanges) {
  // With a third argument of 0, the items are read as ranges and the result is the position of the
  // range that holds the value. For example, 42 lies in 10-99, the second item, so the result is
  // 2, and 1000 lies in none, so it gives 0. A list as the third argument instead returns the item
  // at the matched position, so 'B' at 2 gives 20.
  const ExprCase cases[] = {
      {"FN#PARM('A,B,C')", "3"},
      {"FN#PARM('')", ""},
      {"FN#PARM('A,B,C';'B')", "2"},
      {"FN#PARM('A,B,C';'D')", ""},
      {"FN#PARM('A,B,C';'B';'10,20,30')", "20"},
      {"FN#PARM('A,B,C';'D';'10,20,30')", ""},
      {"FN#PARM('1-9,10-99,100-999';'42';0)", "2"},
      {"FN#PARM('1-9,10-99,100-999';42;0)", "2"},
      {"FN#PARM('1-9,10-99,100-999';9;0)", "1"},
      {"FN#PARM('1-9,10-99,100-999';100;0)", "3"},
      {"FN#PARM('1-9,10-99,100-999';1000;0)", ""},
      {"FN#PARM('5,10-20';5;0)", "1"},
      {"FN#PARM('1,2,3';2)", "2"},  // a number item is its canonical text
      {"FN#PARM()", "<status 147>"},
      {"FN#PARM(1)", "<status 128>"},
      {"FN$PARM('a,b,c';2)", "b"},
      {"FN$PARM('a;b';2;59)", "b"},
      {"FN$PARM('a,b';3)", ""},
      {"FN$PARM('a,b';0)", ""},
      {"FN$PARM(\"a,'b,c',d\";2)", "'b,c'"},
      {"FN$PARM('a,b';1;300)", "<status 168>"},
      {"FN#SLEN('abc')", "3"},
      {"FN#SLEN('')", ""},
      {"FN#SLEN(5)", "<status 128>"},
  };
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, ReplacementAndFiltering) {
  // Quoted parts are passed over unless the fourth argument is 1, which is why "a 'a' a" becomes
  // "x 'a' x" but "x 'x' x" with 1. FILTER with one list keeps only its characters. With two
  // lists, the third argument is cut into as many equal groups as the fourth has characters, and
  // each group becomes its character: '<<>>' with '()' makes '<<' into '(' and '>>' into ')'.
  const ExprCase cases[] = {
      {"FN$CHNG('a,b';',';';')", "a;b"},
      {"FN$CHNG('x';'UCASE';'')", "X"},
      {"FN$CHNG('AbC';'LCASE';'')", "abc"},
      {"FN$CHNG(\"a  b   'c  d'\";'CLEAN';'')", "a b 'c  d'"},
      // An empty text to find leaves the text as it is.
      {"FN$CHNG('abcabc';'';'x')", "abcabc"},
      {"FN$CHNG(\"a 'a' a\";'a';'x')", "x 'a' x"},
      {"FN$CHNG(\"a 'a' a\";'a';'x';1)", "x 'x' x"},
      {"FN$CHNG(\"it's\";\"'\";'')", "its"},  // a single quote is found everywhere
      {"FN$CHNG('a1b22';'FILTER';'0123456789')", "122"},
      {"FN$CHNG('\xC1rbol \xC9l';'FILTER';'\xC1\xC9';'AE')", "Arbol El"},
      {"FN$CHNG('a<<b>>';'FILTER';'<<>>';'()')", "a(b)"},
      // A filter whose replacement cannot be cut into equal groups is refused.
      {"FN$CHNG('abc';'FILTER';'ab';'')", "<status 147>"},
      {"FN$CHNG('abc';'FILTER';'abc';'xy')", "<status 147>"},
      {"FN$CHNG('abc';'FILTER';'';'xy')", "<status 147>"},
      {"FN$CHNG('abc')", "<status 147>"},
      {"FN$CHRS(65)", "A"},
      {"FN$CHRS(65;3)", "AAA"},
      {"FN$CHRS('ab';2)", "abab"},
      {"FN$CHRS(65;0)", ""},
      {"FN$CHRS(300)", "<status 168>"},
      {"ENVELOP$('abc')", "'abc'"},
      {"ENVELOP$('abc';40)", "(abc)"},
      {"ENVELOP$('abc';91)", "[abc]"},
      {"ENVELOP$('x';34)", "\"x\""},
  };
  // ENVELOP$ takes a character code that picks the opening mark, and the matching closer follows.
  // Code 40 wraps in parentheses and 91 in square brackets; with no code the text is wrapped in
  // single quotes.
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, SubstringsAndTrimming) {
  // A negative start counts from the end, and a start before the first character is held at the
  // first. In 'ABCDEF', -3 lands on D, so a length of 2 gives "DE", while -10 begins at A. A start
  // of 0 acts like 1, and a length of -1 takes the rest of the text.
  const ExprCase cases[] = {
      {"FN$MIDS('ABCDEF';2;3)", "BCD"},
      {"FN$MIDS('ABCDEF';-2)", "EF"},
      {"FN$MIDS('ABCDEF';-3;2)", "DE"},
      {"FN$MIDS('ABCDEF';-1;5)", "F"},
      {"FN$MIDS('ABCDEF';-10)", "ABCDEF"},
      {"FN$MIDS('ABCDEF';-10;2)", "AB"},
      {"FN$MIDS('ABC';5)", ""},
      {"FN$MIDS('ABC')", "C"},  // an omitted start is -1
      {"FN$MIDS('ABC';2;0)", ""},
      {"FN$MIDS('ABC';0;2)", "AB"},
      {"FN$MIDS('ABC';2;-1)", "BC"},
      {"FN$TRIM('  a  ')", "a"},
      {"FN$TRIM(' a ';'FIT')", "a"},
      {"FN$TRIM('abc';'FIT')", "ABC"},
      {"FN$TRIM(' \"q\" ';'FIT')", "q"},
      {"FN$TRIM('  a  ';'LEFTTRIM')", "a  "},
      {"FN$TRIM('  a  ';'RIGHTRIM')", "  a"},
      {"FN$TRIM(12.50)", "12.5"},
      {"FN$TRIM('x';'TRIM')", "<status 147>"},
  };
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, NumbersDatesMasksAndTimes) {
  // Date arithmetic keeps the day inside the target month. 20240131 plus one month gives 20240229
  // in the leap year but 20230228 the year before. With a date as the third argument, 'D' counts
  // days between them: 20240101 to 20250101 is 366, because 2024 has a 29 February. The expected
  // current date and time are 20240305 and 09:05:03.
  const ExprCase cases[] = {
      {"FN#VALN('1,234.50')", "1234.5"},  // thousands separators are skipped
      {"FN#VALN(' 12.5 ';'N')", "12.5"},
      {"FN#VALN('12abc')", "12"},
      {"FN#VALN('')", ""},
      {"FN#VALN('20240131';'M';1)", "20240229"},
      {"FN#VALN('20230131';'m';1)", "20230228"},
      {"FN#VALN('20240131';'D';-31)", "20231231"},
      {"FN#VALN('20240229';'Y';1)", "20250228"},
      {"FN#VALN('20250101';'D';'20240101')", "366"},
      {"FN#VALN(20250101;'D';20240101)", "366"},  // a number of 10001 and above is a date
      {"FN#VALN('20250315';'M';'20240101')", "14"},
      {"FN#VALN('20250315';'Y';20240101)", "1"},
      {"FN#VALN('20240131';'V')", "20240131"},
      {"FN#VALN('2024013';'V')", ""},
      {"FN#VALN('20240131';'X';1)", "<status 147>"},
      {"FN$DATE('20240131';1)", "01-31-24"},
      {"FN$DATE(20240131;2)", "01-31-2024"},
      {"FN$DATE('20240131';3)", "Jan 2024"},
      {"FN$DATE('20240131';4)", "January 31,2024"},
      {"FN$DATE('1/31/24';2)", "01-31-2024"},
      {"FN$DATE('1/31/24 10:00';130)", "01-31-2024"},
      {"FN$DATE('13/45/24';2)", "          "},  // no such date: never today's
      {"FN$DATE('13/45/24';4)", ""},
      {"FN$DATE('')", "20240305"},
      {"FN$DATE('';1)", "03-05-24"},
      {"FN$MASK('###,###.##';1234.5)", "  1,234.50"},
      {"FN$MASK('###,###,.2';'1234.5')", "  1,234.50"},
      {"FN$MASK('##';123)", "**"},
      {"FN$MASK('###';'abc')", "###"},
      {"FN$MASK('(\\\\\\)';'ABCD')", "(ABC)"},
      {"TIME$()", "09:05:03"},
      {"TIME$('';1)", "09:05"},
      {"TIME$('1430';2)", "143000"},
      {"TIME$('';129)", "03-05-2024 09:05"},
      {"TIME$(5)", "<status 128>"},
      {"TIME$('';3)", "<status 147>"},
  };
  // These also cover masks: '##' cannot hold 123 and so fills with stars, and the non-numeric
  // 'abc' leaves '###' as it stands.
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, DatesInSpanish) {
  // With the language set to ES, dates are read day first, and '.' groups thousands while ','
  // marks decimals, so '1.234,5' reads as 1234.5.
  SetLanguage("ES");
  const ExprCase cases[] = {
      {"FN$DATE('31/01/24';2)", "31-01-2024"},
      {"FN$DATE('31.01.24';1)", "31-01-24"},
      {"FN$DATE('20240131';4)", "31 de Enero de 2024"},
      {"FN#VALN('1.234,5')", "1234.5"},
      {"TIME$('31/01/24 10:20';128)", "31-01-2024 10:20:00"},
  };
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, ConditionalsEvaluateOnlyTheirBranch) {
  // Each branch is an expression evaluated only when chosen. A stays 1 after CHK#(0;A=5), and the
  // else-branch A+10 yields 11. The unchosen FN$CHRS(1000) would fail with status 168 if it were
  // read.
  const ExprCase cases[] = {
      {"CHK#(1;A=1;A=2)", "1"},
      {"A", "1"},
      {"CHK#(0;A=5)", ""},
      {"A", "1"},
      {"CHK#(0;A=5;A+10)", "11"},
      {"CHK$(0;'a';'b')", "b"},
      {"CHK$(1;'a';B$=FN$CHRS(1000))", "a"},  // the third is never read
      {"CHK$(1;;'b')", ""},
      {"CHK#(1)", ""},
      {"CHK$(0;'a')", ""},
      {"CHK#('x';1)", "<status 128>"},
      {"N=CHK#(1;'a')", "<status 128>"},
  };
  CheckAll(cases);
  // A value of the wrong type in the taken branch is returned with a warning status rather than an
  // error. Assigning that value, as in N=CHK#(1;'a'), fails with 128.
  EXPECT_EQ(StatusOf("CHK$(1;5)"), kTypeWarning);
  EXPECT_EQ(StatusOf("CHK#(1;'a')"), kTypeWarning);
  EXPECT_EQ(StatusOf("CHK#(1;2)"), kOk);
}

TEST_F(BuiltinFunctionsTest, SummingLoops) {
  const ExprCase cases[] = {
      {"FN#ACUM(I;I;1;4)", "10"},
      {"I", "5"},
      {"FN#ACUM(2;I;1;0)", ""},
      {"FN#ACUM('1.5';I;1;2)", "3"},
      {"FN#ACUM((I*2);(I);1;3)", "12"},
      {"N=0;FN#ACUM(N;(N=N+1)<5)", "10"},
      {"N=0;FN#ACUM(10;N<3;(N=N+1)<3)", "30"},
      {"FN#ACUM(1;1==0)", ""},
      // The loop variable stops at the last integer instead of turning round.
      {"FN#ACUM(1;J;32766;32767)", "2"},
      {"FN#ACUM(1;X$;1;2)", "<status 147>"},
      {"FN#ACUM(1;5;1;2)", "<status 147>"},
      {"FN#ACUM(1)", "<status 147>"},
      {"FN#ACUM(1;I;1;2;3)", "<status 147>"},
      {"FN#ACUM('a'-1;I;1;2)", "<status 128>"},
  };
  CheckAll(cases);
}

// A loop that never ends on its own stops at its limit with an error naming the function; a
// configuration statement may raise the limit; the user's request to stop ends it too.
TEST_F(BuiltinFunctionsTest, SummingLoopsStopAtTheirLimitOrWhenTheUserAsks) {
  // The limit is set through the evaluator, as a configuration statement would set it. Exactly
  // 3000 turns pass, and 3001 fails with 129 unless the same expression first raises the limit to
  // 5000.
  ASSERT_EQ(EvalStatus(StrLit("LOOP_LIMIT#=3000")), kOk);
  const ExprCase cases[] = {
      {"FN#ACUM(1;1)", "<status 129>"},
      {"N=0;FN#ACUM(1;(N=N+1)<=3000)", "3000"},
      {"N=0;FN#ACUM(1;(N=N+1)<=3001)", "<status 129>"},
      {"LOOP_LIMIT#=5000;N=0;FN#ACUM(1;(N=N+1)<=3001)", "3001"},
  };
  CheckAll(cases);
  // The last case left the limit at 5000, so it is put back to 3000 before the endless loop is
  // checked for kLoopFailure and for the function's name in the detail text.
  ASSERT_EQ(EvalStatus(StrLit("LOOP_LIMIT#=3000")), kOk);
  EXPECT_EQ(EvalStatus(StrLit("FN#ACUM(1;1)")), kLoopFailure);
  EXPECT_NE(Show(DetailText()).find("FN#ACUM"), std::string::npos) << Show(DetailText());

  // Stopped by the user after a few polls, in either form of the loop.
  static int polls;
  // The callback is captureless, so the count has to be static. The third poll reports a cancel,
  // and a poll count of exactly 3 shows that the loop ends at the first cancel it sees.
  SetCancelPoll([]() -> Status { return ++polls < 3 ? Status(kOk) : Status(kUserCanceled); });
  // With the limit at 0, the two loops are still running when the cancel comes. The second loop
  // spans -32768 to 32767, 65536 turns, far beyond the three polls.
  ASSERT_EQ(EvalStatus(StrLit("LOOP_LIMIT#=0")), kOk);
  for (const char* text : {"FN#ACUM(1;1)", "FN#ACUM(1;I;-32768;32767)"}) {
    SCOPED_TRACE(text);
    polls = 0;
    EXPECT_EQ(Eval(text), "<status 122>");
    EXPECT_EQ(polls, 3);
  }
  // Removed so that later tests are never cancelled.
  SetCancelPoll(nullptr);
}

TEST_F(BuiltinFunctionsTest, AccumulatorsStayWithinTheir257) {
  // The name list lets _# take names as well as numbers. The second argument is added to the
  // position, so _#(254;2) reads accumulator 256, and _#(250;7) would reach 257 and is refused.
  // 'CLS' clears a count from a start: 'CLS';2;0 clears 0 and 1, leaving _#(3)=2, and 'CLS';7;250
  // clears 250 through 256.
  ASSERT_EQ(EvalStatus(StrLit("_ACUMX$='A,B,C'")), kOk);
  const ExprCase cases[] = {
      {"_#(3)=_#(3)+1;_#(3)=_#(3)+1;_#(3)", "2"},
      {"_#(256)=5;_#(256)", "5"},
      {"_#(0)=1.25;_#(0)", "1.25"},
      {"_#('B')", ""},
      {"_#('B')=7;_#(1)", "7"},
      {"_#('A';1)", "7"},
      {"_#('DIM';2)", "7"},  // "DIM" is position 0
      {"_#('Z')", ""},       // a name that is not listed reads 0
      {"_#(254;2)", "5"},
      {"_#('CLS';2;0);_#(0)+_#(1)+_#(3)", "2"},
      {"_#('CLS');_#(3)+_#(256)", ""},
      {"_#('CLS';7;250)", ""},
      // Nothing outside accumulators 0..256 is ever read, written or cleared.
      {"_#(257)", "<status 168>"},
      {"_#(-1)", "<status 168>"},
      {"_#(250;7)", "<status 168>"},
      {"_#('DIM')", "<status 168>"},
      {"_#(257)=1", "<status 168>"},
      {"_#(256;1)=1", "<status 168>"},
      {"_#('Z')=1", "<status 168>"},
      {"_#('CLS';8;250)", "<status 168>"},
      {"_#('CLS';1;257)", "<status 168>"},
      {"_#('CLS';-1)", "<status 168>"},
      {"_#('CLS';0;-1)", "<status 168>"},
      {"_#('CLS')=1", "<status 147>"},
      {"_#(1)='x'", "<status 128>"},
      {"_#()", "<status 147>"},
      {"_#(1;2;3)", "<status 147>"},
  };
  CheckAll(cases);
  // Confirms the array holds exactly 257 elements, numbered 0 to 256.
  EXPECT_EQ(ArrayElementCount(StrLit("_#(")), 257u);
}

TEST_F(BuiltinFunctionsTest, StringRegistersAndEnvironment) {
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvCommandLine, StrLit("/DEVICE:lpt1 /FILE:'a b.txt'")),
            kOk);
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvSearchPath, StrLit("C:\\APPS")), kOk);
  // Register 30 works as a stack. Two pushes of 'x' and 'y' leave 'y' on top; -1 removes 'y', so
  // 'x' is read; a second removal leaves nothing. Removing from an empty register 31 gives
  // kOutOfData. ENVRON$ reads switches from the command line, upper-casing lpt1 and taking the
  // quotes off 'a b.txt', while a second argument of 5 reads the search path.
  const ExprCase cases[] = {
      {"_$(9;7;'a,b')", "a,b"},
      {"_$(.envvar;.dialog)", "a,b"},
      {"_$(9;7;12.5)", "12.5"},
      {"_$(30;0;'x');_$(30;0;'y');_$()", "y"},
      {"_$(30;-1);_$(30)", "x"},
      {"_$(30;-1);_$(30)", ""},
      {"_$(9;-1)", "<status 147>"},
      {"_$(39)", "<status 147>"},
      {"_$(-1)", "<status 147>"},
      // The variable store and the argument stack are never written through _$.
      {"_$(12;0;'x')", "<status 147>"},
      {"_$(13;1;'x')", "<status 147>"},
      {"_$(35;-1)", "<status 147>"},
      {"ENVRON$('DEVICE')", "LPT1"},
      {"ENVRON$('FILE')", "a b.txt"},
      {"ENVRON$('NONE')", ""},
      {"ENVRON$('';5)", "C:\\APPS"},
  };
  CheckAll(cases);
  EXPECT_EQ(StatusOf("_$(31;-1)"), kOutOfData);
}

TEST_F(BuiltinFunctionsTest, FieldAndVariableValues) {
  // The resolver knows only _SCRF1$ and answers "read copy" for mode 2 and "on screen" otherwise,
  // so the FN$FLDS cases show which mode its second argument passes.
  SetNameResolver([](StrRef name, int mode) -> StrRef {
    if (name.view() != "_SCRF1$") return StrError(kBadInputData);
    return StrAreaReturn(StrAreaMark(), mode == 2 ? StrLit("read copy") : StrLit("on screen"));
  });
  const ExprCase cases[] = {
      {"X$='abc';FN$FLDS(X$)", "abc"},
      {"N#=12.5;FN$FLDS(N#)", "12.5"},
      {"K=7;FN$FLDS(K)", "7"},
      {"T$('ab';2);FN$FLDS(T$('';1))", "ab"},
      {"FN$FLDS(_SCRF1$)", "on screen"},
      {"FN$FLDS(_SCRF1$;2)", "read copy"},
      {"FN$FLDS(UNKNOWN$)", "<status 147>"},
      {"FN$FLDS(A@B)", "<status 147>"},
      {"FN$FLDS()", "<status 147>"},
      {"FN$FLDS(CODE{1})", "<status 148>"},  // no data files yet
  };
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, NestedEvaluationSavesAndRestoresItsWords) {
  // Inside SQLCHILD, _CURROW reads 0 and _SQLSTK reads 1, which gives X*10+Y of 1. When it
  // returns, _CURROW is 3 and _IER is 4 again, undoing the _IER=9 set inside.
  SysWordSet(kSysCurRow, 3);
  SysWordSet(kSysIer, 4);
  EXPECT_EQ(Eval("SQLCHILD(X=_CURROW;Y=_SQLSTK;_IER=9)"), "");
  EXPECT_EQ(Eval("X*10+Y"), "1");
  EXPECT_EQ(SysWord(kSysCurRow), 3);
  EXPECT_EQ(SysWord(kSysIer), 4);
  EXPECT_EQ(SysWord(kSysSqlStk), 0);

  // Seven levels are allowed; the eighth fails, and every level is undone.
  std::string nested = "Z=_SQLSTK";
  // Each turn wraps one more level, so Z records the depth it ran at. At depth 8 the call fails
  // with 159, and _SQLSTK must still return to 0, as it must after the type error at 750.
  for (int depth = 1; depth <= 8; ++depth) {
    nested = "SQLCHILD(" + nested + ")";
    SCOPED_TRACE(depth);
    EXPECT_EQ(Eval(nested), depth <= 7 ? "" : "<status 159>");
    EXPECT_EQ(SysWord(kSysSqlStk), 0);
    if (depth <= 7) {
      EXPECT_EQ(Eval("Z"), std::to_string(depth));
    }
  }
  EXPECT_EQ(Eval("SQLCHILD(1;'a'-1)"), "<status 128>");
  EXPECT_EQ(SysWord(kSysSqlStk), 0);
}

TEST_F(BuiltinFunctionsTest, BracketExpansion) {
  ASSERT_EQ(EvalStatus(StrLit("A=2;B$='  k ';R$='[R$]'")), kOk);
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvCommandLine, StrLit("/USER:bob")), kOk);
  SetEnvironmentReader([](StrRef name) {
    return StrAreaReturn(StrAreaMark(), name.view() == "HOME" ? StrLit("/home/ann") : StrLit(""));
  });
  // The flags change how brackets expand. 2 keeps the value's spaces. 32 pads the value to the
  // width of its bracket text ('[A]' is three wide, giving "2  "), and 96 pads with zeros ("002").
  // 1 expands inside quotes, and 128 rescans, so '[[A]]' gives "2". 4 looks names up in the list,
  // the command line and the environment. 256 turns escaped braces into brackets. R$ expands to
  // itself, so a rescan stops at its bound with 159, while a single pass returns "[R$]".
  const ExprCase cases[] = {
      {"MACRO$('Total: [A+1]')", "Total: 3"},
      {"MACRO$('[0]')", "0"},
      {"MACRO$('[0]';16)", ""},
      {"MACRO$('x[B$]y')", "xky"},
      {"MACRO$('x[B$]y';2)", "x  k y"},
      {"MACRO$('[A] x';32)", "2   x"},
      {"MACRO$('[A] x';96)", "002 x"},
      {"MACRO$('no brackets ] here [')", "no brackets ] here ["},
      {"MACRO$(\"'[A]'\")", "'[A]'"},
      {"MACRO$(\"'[A]'\";1)", "'2'"},
      {"MACRO$('[[A]]')", "[2]"},
      {"MACRO$('[[A]]';128)", "2"},
      {"MACRO$('[NAME] is [AGE]';4;'NAME=Ann,AGE=5')", "Ann is 5"},
      {"MACRO$('[USER]';4)", "BOB"},
      {"MACRO$('[HOME]';4)", "/home/ann"},
      {"MACRO$('[A+1]';4)", "3"},
      {"MACRO$('[A]+1';8)", "3"},
      {"MACRO$('\\{x\\}';256)", "[x]"},
      {"MACRO$('[1+]')", "<status 147>"},
      // A value that brings its own bracket back is rescanned a bounded number of times.
      {"MACRO$('[R$]';128)", "<status 159>"},
      {"MACRO$('[R$]')", "[R$]"},
  };
  CheckAll(cases);
}

TEST_F(BuiltinFunctionsTest, Templates) {
  // Each $n_ becomes the text of argument n as written, with quotes kept, so 'a' stays 'a' and C+1
  // stays C+1. A marker with no argument, such as $3_ here, stays as it is, $$ gives a plain $,
  // and $1 without the underscore is left alone.
  const ExprCase cases[] = {
      {"EXP$('$1_-$2_';B;C+1)", "B-C+1"}, {"EXP$('$2_$1_';'a';x)", "x'a'"},
      {"EXP$('$3_$1_';a;b)", "$3_a"},     {"EXP$('cost $$1_ $1';5)", "cost $5 $1"},
      {"EXP$('none')", "none"},           {"EXP$(5)", "<status 128>"},
  };
  CheckAll(cases);
}

}  // namespace
}  // namespace engine
