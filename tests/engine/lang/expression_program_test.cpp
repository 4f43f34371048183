// Compiled expressions against the walk of their texts: thousands of random texts over variables,
// literals, calls, operators, signs, parentheses, assignments and items (valid and not) give the
// same status, result, report and variables either way; and a cached program follows variables that
// are created and released, _PRECIS that changes and functions that are registered, and so does a
// program kept by a site, under the engine it was kept in.
#include "engine/lang/expression_program.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/memory.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "lang_fixture.h"

namespace engine {
namespace {

// What an evaluation leaves behind, as text.
struct Outcome {
  uint16_t status = 0;
  std::string result;
  std::string detail;
  uint16_t latched = 0;
  std::string variables;
  bool area_kept = true;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "status " << o.status << " result [" << o.result << "] detail [" << o.detail
             << "] latched " << o.latched << " variables [" << o.variables << "]"
             << (o.area_kept ? "" : " area left dirty");
}

const char* const kVariables[] = {"I",  "J",  "K",   "A#",   "B#",  "C#",
                                  "S$", "T$", "NEW", "NEW#", "NEW$"};

class ExpressionProgramTest : public testing::LangFixture {
 protected:
  void TearDown() override {
    SetExprProgramsEnabled(true);
    ExprProgramsClear();
    LangFixture::TearDown();
  }

  // The same starting values before every evaluation; the variables a text created go.
  void Reset(const VarSnapshot& snapshot) {
    ASSERT_EQ(VarRelease(snapshot), kOk);
    Run("I=7;J=-3;K=0;A#=12.5;B#=-0.07;C#=1000000;S$='Madrid';T$='ab'");
    SysWordSet(kSysPrecis, 2);
    SysWordSet(kSysAuxStat, 0);
    LatchClear();
    DetailClear();
  }

  Outcome Evaluated(const std::string& text) {
    return Observed(text, [&](ValueKind* kind) { return Evaluate(StrView(text), kind); });
  }

  // What an evaluation by `evaluate` leaves behind.
  template <typename Evaluation>
  Outcome Observed(const std::string& text, Evaluation evaluate) {
    SCOPED_TRACE(text);
    Outcome o;
    const uint16_t mark = StrAreaMark();
    ValueKind kind;
    o.status = evaluate(&kind);
    if (!IsEvalFailure(o.status)) {
      o.result = (kind == ValueKind::kString ? "$" : "#") +
                 (kind == ValueKind::kString ? testing::Show(StrAreaTop())
                                             : testing::Show(NumberToText(NumberAt(StrAreaTop()))));
      StrAreaRelease(mark);
    }
    o.area_kept = StrAreaMark() == mark;
    o.detail = testing::Show(DetailText());
    o.latched = LatchedCode();
    for (const char* name : kVariables) {
      o.variables += std::string(name) + "=" + Eval(name) + ";";
    }
    return o;
  }

  // Evaluated, from a site.
  Outcome EvaluatedAt(EvalSite* site, const std::string& text) {
    return Observed(text, [&](ValueKind* kind) { return EvaluateAt(site, StrView(text), kind); });
  }

  // A random text from pieces the compiler knows and some it does not.
  std::string RandomText(std::mt19937& random) {
    static const char* const kOperands[] = {"I",
                                            "J",
                                            "K",
                                            "A#",
                                            "B#",
                                            "C#",
                                            "S$",
                                            "T$",
                                            "NEW",
                                            "NEW#",
                                            "NEW$",
                                            "3",
                                            "0",
                                            "1.005",
                                            "0.07",
                                            "15D2",
                                            ".5",
                                            "2.5",
                                            "'ab'",
                                            "'x*'",
                                            "'MAD*'",
                                            "\"Q\"",
                                            "'ab",
                                            ".top",
                                            ".lf$",
                                            "",
                                            "(I+1)",
                                            "(S$)",
                                            "(A#*2)",
                                            "(J=J+1)",
                                            "_LB",
                                            "X@Y",
                                            "F(1)",
                                            "99999999999999999",
                                            "FN#SLEN(S$)",
                                            "FN$TRIM(T$;I)",
                                            "CHK#(I>J;A#;FN#SLEN(T$))",
                                            "CHK$(K;S$;'q')",
                                            "FN#SLEN(FN$TRIM(S$+T$))",
                                            "CHK#(I;J=J+1;K=K+1)",
                                            "FN#SLEN(,)",
                                            "CHK#(I;S$;1)"};
    static const char* const kOperators[] = {"*", "/", "!", "%",  "\xF7", "+",  "-",
                                             "=", ">", "<", "==", ">=",   "<=", "<>",
                                             "&", "|", "@", "&&", "||",   "@@", "=<"};
    static const char* const kSeparators[] = {";", ",", ":"};
    std::string text;
    const int items = 1 + static_cast<int>(random() % 3);
    for (int item = 0; item < items; ++item) {
      if (item > 0) text += kSeparators[random() % 3];
      const int operands = 1 + static_cast<int>(random() % 4);
      for (int n = 0; n < operands; ++n) {
        if (n > 0) text += kOperators[random() % std::size(kOperators)];
        if (random() % 6 == 0) text += random() % 2 ? "-" : "+";
        text += kOperands[random() % std::size(kOperands)];
        if (random() % 25 == 0) text += " ";
      }
    }
    return text;
  }
};

TEST_F(ExpressionProgramTest, AProgramGivesWhatTheWalkOfItsTextGives) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  std::mt19937 random(20261213);
  const VarSnapshot snapshot = VarMark();
  int compiled = 0;
  constexpr int kTexts = 6000;
  for (int n = 0; n < kTexts; ++n) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(text);
    SetExprProgramsEnabled(false);
    Reset(snapshot);
    const Outcome walked = Evaluated(text);
    SetExprProgramsEnabled(true);
    Reset(snapshot);
    compiled += ExprProgramFor(StrView(text)) != nullptr ? 1 : 0;
    const Outcome first = Evaluated(text);
    Reset(snapshot);
    const Outcome again = Evaluated(text);  // from the cache
    ASSERT_EQ(first, walked);
    ASSERT_EQ(again, walked);
  }
  // Many texts hold a piece the compiler leaves to the walk; enough of them still reach the
  // programs for the comparison to mean something.
  EXPECT_GT(compiled, kTexts / 10);
  FunctionTableStop();
}

TEST_F(ExpressionProgramTest, ACachedProgramFollowsVariablesThatComeAndGo) {
  const VarSnapshot outer = VarMark();
  Run("L=5");
  EXPECT_EQ(Eval("L=L+1"), "6");
  ASSERT_NE(ExprProgramFor(StrLit("L=L+1")), nullptr);
  // L goes; M takes its number; the cached program must not write M.
  ASSERT_EQ(VarRelease(outer), kOk);
  Run("M=100");
  EXPECT_EQ(Eval("L=L+1"), "1");
  EXPECT_EQ(Eval("M"), "100");
  EXPECT_EQ(Eval("L=L+1"), "2");
  ASSERT_EQ(VarRelease(outer), kOk);
  EXPECT_EQ(Eval("L"), "");
}

TEST_F(ExpressionProgramTest, ACachedProgramReadsItsLiteralsWithTheCurrentPrecision) {
  EXPECT_EQ(Eval("X#=1.2555"), "1.26");
  SysWordSet(kSysPrecis, 3);
  EXPECT_EQ(Eval("X#=1.2555"), "1.256");
  SysWordSet(kSysPrecis, 2);
  EXPECT_EQ(Eval("X#=1.2555"), "1.26");
  // A text that sets _PRECIS itself reads its later literals with the new one.
  EXPECT_EQ(Eval("_PRECIS=3;Y#=1.2555"), "1.256");
  SysWordSet(kSysPrecis, 2);
}

// Each variable a program creates may move the values of all the others; what the program reads
// and writes afterwards is where they now are.
TEST_F(ExpressionProgramTest, AProgramThatCreatesVariablesReadsAndWritesThemWhereTheyNowAre) {
  const VarSnapshot snapshot = VarMark();
  std::string text = "A#=A#+1;V0#=A#";
  for (int n = 1; n < 70; ++n) {
    text += ";V" + std::to_string(n) + "#=V" + std::to_string(n - 1) + "#+A#;A#=A#+1";
  }
  text += ";A#*1000+V69#";
  SetExprProgramsEnabled(false);
  Reset(snapshot);
  const Outcome walked = Evaluated(text);
  const std::string walked_values = Eval("V0#+V35#*100+V69#*10000");
  SetExprProgramsEnabled(true);
  Reset(snapshot);
  ASSERT_NE(ExprProgramFor(StrView(text)), nullptr);
  EXPECT_EQ(Evaluated(text), walked);
  EXPECT_EQ(Eval("V0#+V35#*100+V69#*10000"), walked_values);
  // A# from 12.5 (Reset's), each V the one before plus A#, then A# one more.
  int64_t a = 1350, v = a;  // hundredths
  for (int n = 1; n < 70; ++n) {
    v += a;
    a += 100;
  }
  EXPECT_EQ(walked.result, "#" + std::to_string((a * 1000 + v) / 100));
}

// A site keeps the program of its text only while that program stands: whatever happened between
// two evaluations from the site, the second gives what the walk of the text gives.
TEST_F(ExpressionProgramTest, ASiteFollowsWhatHappensToItsProgram) {
  const VarSnapshot snapshot = VarMark();
  const std::string text = "L#=L#+1.2555;L#*2";
  const struct {
    const char* what;
    void (*between)(const VarSnapshot& snapshot);
  } cases[] = {
      {"nothing", [](const VarSnapshot&) {}},
      {"the programs forgotten", [](const VarSnapshot&) { ExprProgramsClear(); }},
      {"its cache entry taken by other texts",
       [](const VarSnapshot&) {
         for (int n = 0; n < 4096; ++n)
           ASSERT_EQ(EvalStatus(StrView("Z#=" + std::to_string(n))), kOk);
       }},
      {"_PRECIS changed", [](const VarSnapshot&) { SysWordSet(kSysPrecis, 3); }},
      {"the programs turned off", [](const VarSnapshot&) { SetExprProgramsEnabled(false); }},
      {"its variable gone and another in its number",
       [](const VarSnapshot& snapshot) {
         ASSERT_EQ(VarRelease(snapshot), kOk);
         ASSERT_EQ(EvalStatus(StrLit("M#=100")), kOk);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The reference: the walk, with the same thing happening in between.
    SetExprProgramsEnabled(false);
    SysWordSet(kSysPrecis, 2);
    Reset(snapshot);
    const Outcome walked_first = Evaluated(text);
    c.between(snapshot);
    SetExprProgramsEnabled(false);
    const Outcome walked = Evaluated(text);
    const std::string walked_m = Eval("M#");
    const std::string walked_z = Eval("Z#");

    SetExprProgramsEnabled(true);
    SysWordSet(kSysPrecis, 2);
    Reset(snapshot);
    EvalSite site;
    EXPECT_EQ(EvaluatedAt(&site, text), walked_first);
    ASSERT_NE(site.program, nullptr);
    c.between(snapshot);
    EXPECT_EQ(EvaluatedAt(&site, text), walked);
    EXPECT_EQ(Eval("M#"), walked_m);
    EXPECT_EQ(Eval("Z#"), walked_z);
    SetExprProgramsEnabled(true);
    ASSERT_EQ(VarRelease(snapshot), kOk);
  }
}

// The same for a condition, whose blank text holds without being evaluated.
TEST_F(ExpressionProgramTest, AConditionFromASiteHoldsAsEvalConditionSays) {
  Run("N#=3;T$='ab'");
  for (const char* text : {"N#>2", "N#<2", "'yes'", "  ", "N#=N#+1", "1/0", "T$='ab'", "T$<>'ab'",
                           "T$+'c'", "ZZ(1)"}) {
    SCOPED_TRACE(text);
    EvalSite site;
    for (int n = 0; n < 3; ++n) {
      Run("N#=3");
      bool expected = false;
      const Status expected_status = EvalCondition(StrView(text), &expected);
      const std::string after_expected = Eval("N#");
      Run("N#=3");
      bool truth = !expected;
      EXPECT_EQ(EvalConditionAt(&site, StrView(text), &truth), expected_status);
      EXPECT_EQ(truth, expected);
      EXPECT_EQ(Eval("N#"), after_expected);
      EXPECT_EQ(StrAreaMark(), 0);
    }
  }
  LatchClear();
  DetailClear();
}

// A site is trusted only by the engine it was kept under: another engine, or a new one made after
// the first is gone, has programs and variables of its own.
TEST_F(ExpressionProgramTest, ASiteKeptUnderOneEngineIsNotTrustedUnderAnother) {
  const std::string text = "L#=L#+1";
  EvalSite site;
  Run("A#=1;B#=2");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Engine other;
    EngineScope use(other);
    BlockPoolConfig() = BlockPoolSettings{64, 512};
    ASSERT_EQ(MemoryStart(), kOk);
    ASSERT_EQ(SystemVariablesInit(), kOk);
    Run("Q#=7");
    EXPECT_EQ(EvaluatedAt(&site, text).result, "#1");
    EXPECT_EQ(EvaluatedAt(&site, text).result, "#2");
    EXPECT_EQ(Eval("Q#"), "7");
    VariablesStop();
    EXPECT_EQ(MemoryStop(), 0);
  }
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#1");
  EXPECT_EQ(Eval("A#*10+B#"), "12");
}

Status FortyTwo(FunctionCall&) { return PushNumber(IntegerToNumber(42)); }

// N# grows by the argument; the result is the argument.
Status Bump(FunctionCall& call) {
  int64_t step = 0;
  Status status = call.ArgNumber(1, 0, &step);
  if (!status.ok()) return status;
  ValueKind kind;
  const uint16_t mark = StrAreaMark();
  status = Evaluate(StrView("N#=N#+" + std::string(testing::Show(NumberToText(step)))), &kind);
  StrAreaRelease(mark);
  if (IsEvalFailure(status)) return status;
  return PushNumber(step);
}

Status Refuses(FunctionCall&) { return kBadInputData; }

// Texts with calls are kept prepared, with what their walks read at each operand; each of these
// gives, from the cache and again, what the walk of the text prepared afresh gives.
TEST_F(ExpressionProgramTest, ATextWithCallsGivesWhatItsWalkGivesAndAgainFromTheCache) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("BUMP"), &Bump), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("REFUSES"), &Refuses), kOk);
  const char* const texts[] = {
      "FN#SLEN('abc')+1",
      "FN#SLEN(FN$TRIM('  ab  '))*2",
      "FN$MIDS('abcdef',2,3)+S$",
      "S$=FN$TRIM(' q ')+'r';S$",
      "BUMP(2)+N#",  // the call first, then the variable it changed
      "N#+BUMP(2)",
      "N#=BUMP(N#)+BUMP(1);N#*10",
      "BUMP(BUMP(1)+1)*(N#+FN#SLEN(T$))",
      "CHK#(N#>3,BUMP(1),BUMP(100))+N#",  // arguments left as text, one of them evaluated
      "CHK#(N#<3,BUMP(1),CHK#(N#=5,BUMP(20),BUMP(300)))*N#",
      "REFUSES(1)+2",
      "1+BUMP(REFUSES('x'))",
      "BUMP(1)+REFUSES(BUMP(2));N#",
      "BUMP('x')",
      "BUMP(,)",
      "A(2)+1;A(2)=BUMP(4);A(2)*N#",
      "FN#SLEN('abc')+'x'",
      "FN#SLEN('abc')2",
      "FN#SLEN(('abc')",
      "(BUMP(1)+N#)*2:FN$TRIM(S$)",
  };
  const VarSnapshot snapshot = VarMark();
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    SetExprProgramsEnabled(false);
    Reset(snapshot);
    Run("N#=5");
    const Outcome walked = Evaluated(text);
    const std::string walked_n = Eval("N#");
    SetExprProgramsEnabled(true);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      Reset(snapshot);
      Run("N#=5");
      EXPECT_EQ(Evaluated(text), walked);
      EXPECT_EQ(Eval("N#"), walked_n);
      EXPECT_EQ(SlotCount(kGroupArguments), 0);
    }
    EvalSite site;
    for (int round = 0; round < 2; ++round) {
      Reset(snapshot);
      Run("N#=5");
      EXPECT_EQ(EvaluatedAt(&site, text), walked);
      EXPECT_EQ(Eval("N#"), walked_n);
    }
  }
  // A few of them worked out by hand, so that the comparison is not of two wrong answers.
  Reset(snapshot);
  Run("N#=5");
  EXPECT_EQ(Eval("BUMP(2)+N#"), "9");                   // 2, then N# as the call left it
  EXPECT_EQ(Eval("N#+BUMP(2)"), "9");                   // 7, read before the call, plus 2
  EXPECT_EQ(Eval("N#=BUMP(N#)+BUMP(1);N#*10"), "100");  // 9 and 1 returned; the assignment last
  FunctionTableStop();
}

// A name with parentheses that is an array the first time a kept text is walked is the function
// once one of that name is registered, from the cache and from a site alike.
TEST_F(ExpressionProgramTest, AKeptTextFollowsTheFunctionTable) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  EvalSite site;
  const std::string text = "LATER(3)+FN#SLEN('ab')";
  EXPECT_EQ(Eval(text), "2");
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#2");
  ASSERT_EQ(FunctionRegister(StrLit("LATER"), &FortyTwo), kOk);
  EXPECT_EQ(Eval(text), "44");
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#44");
  FunctionTableStop();
}

TEST_F(ExpressionProgramTest, RegisteringAFunctionChangesWhatANameWithParenthesesIs) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  EXPECT_EQ(Eval("ANSWER(3)+1"), "1");  // an array, created empty
  ASSERT_EQ(FunctionRegister(StrLit("ANSWER"), &FortyTwo), kOk);
  EXPECT_EQ(Eval("ANSWER(3)+1"), "43");  // now the function
  FunctionTableStop();
}

// Two fields of one file, a number (AMOUNT{9}) and a text (NAME{9}), whose kinds are told in
// advance; `Redefine` makes AMOUNT a text field, as a dictionary loaded again may.
class TwoFields final : public FieldAccess {
 public:
  Status Read(StrRef reference, FieldValue* value) override {
    ++reads;
    std::string* field = Find(reference);
    if (!field) return kFileOutBound;
    value->text = StrView(*field);
    value->type = reference.view() == "AMOUNT{9}" ? amount_type : 'A';
    return kOk;
  }
  Status Write(StrRef reference, StrRef text) override {
    std::string* field = Find(reference);
    if (!field) return kFileOutBound;
    field->assign(text.view());
    return kOk;
  }
  bool KindOf(StrRef reference, ValueKind* kind) override {
    if (!Find(reference)) return false;
    *kind = reference.view() == "AMOUNT{9}" && amount_type == 'N' ? ValueKind::kNumber
                                                                  : ValueKind::kString;
    return true;
  }
  uint64_t Generation() override { return generation; }
  void Redefine() {
    amount_type = 'A';
    ++generation;
  }

  std::string amount = "12.5";
  std::string name = "  Ana  ";
  char amount_type = 'N';
  uint64_t generation = 1;
  int reads = 0;

 private:
  std::string* Find(StrRef reference) {
    if (reference.view() == "AMOUNT{9}") return &amount;
    if (reference.view() == "NAME{9}") return &name;
    return nullptr;
  }
};

// Texts with calls and fields compile; each gives, compiled, what its walk gives: the result,
// status, report, variables and fields, a function that changes a variable read later included;
// and the fields' kinds are read again when the field access says they may have changed.
TEST_F(ExpressionProgramTest, ATextWithFieldsAndCallsCompilesAndGivesWhatItsWalkGives) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("BUMP"), &Bump), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("REFUSES"), &Refuses), kOk);
  TwoFields fields;
  SetFieldAccess(&fields);
  const struct {
    const char* text;
    bool compiles;
  } cases[] = {
      {"AMOUNT{9}*2", true},
      {"FN$TRIM(NAME{9})+'x'", true},
      {"CHK#(FN#SLEN(FN$TRIM(NAME{9}))>0;AMOUNT{9};0)", true},
      {"CHK#(FN#SLEN(FN$TRIM(NAME{9}))>9;AMOUNT{9};BUMP(3))+N#", true},
      {"AMOUNT{9}=AMOUNT{9}+BUMP(1)*N#;AMOUNT{9}", true},
      {"NAME{9}=FN$TRIM(NAME{9})+S$;FN#SLEN(NAME{9})", true},
      {"CHK#(AMOUNT{9}>1;REFUSES(AMOUNT{9});1)+1", true},
      {"FN$TRIM(MISSING{9})", false},
      {"AMOUNT{9}+'x'", false},
      {"_SGN*AMOUNT{9}", true},
  };
  const VarSnapshot snapshot = VarMark();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetExprProgramsEnabled(false);
    Reset(snapshot);
    Run("N#=5");
    fields = TwoFields{};
    const Outcome walked = Evaluated(c.text);
    const std::string walked_fields = fields.amount + "|" + fields.name;
    SetExprProgramsEnabled(true);
    ExprProgramsClear();
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      Reset(snapshot);
      Run("N#=5");
      fields = TwoFields{};
      EXPECT_EQ(ExprProgramFor(StrView(c.text)) != nullptr, c.compiles);
      EXPECT_EQ(Evaluated(c.text), walked);
      EXPECT_EQ(fields.amount + "|" + fields.name, walked_fields);
      EXPECT_EQ(SlotCount(kGroupArguments), 0);
    }
  }
  // Worked out by hand: 12.5 plus 1 times N# (6 after BUMP(1)).
  Reset(snapshot);
  Run("N#=5");
  fields = TwoFields{};
  EXPECT_EQ(Eval("AMOUNT{9}=AMOUNT{9}+BUMP(1)*N#;AMOUNT{9}"), "18.5");

  // AMOUNT becomes a text field between two evaluations of a program kept by a site.
  const std::string text = "AMOUNT{9}+AMOUNT{9}";
  EvalSite site;
  fields = TwoFields{};
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#25");
  ASSERT_NE(site.program, nullptr);
  fields.Redefine();
  EXPECT_EQ(EvaluatedAt(&site, text).result, "$12.512.5");
  EXPECT_EQ(Eval(text), "12.512.5");
  SetFieldAccess(nullptr);
  FunctionTableStop();
}

// A compiled call runs the function its name stands for in the current table: another table, or
// another function registered under the name, is what the next evaluation calls.
TEST_F(ExpressionProgramTest, ACompiledCallFollowsTheFunctionTable) {
  ASSERT_EQ(FunctionTableStart(), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("BUMP"), &Bump), kOk);
  Run("N#=5");
  const std::string text = "BUMP(1)+N#";
  EvalSite site;
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#7");
  ASSERT_NE(site.program, nullptr);
  FunctionTableStop();
  ASSERT_EQ(FunctionTableStart(), kOk);
  ASSERT_EQ(FunctionRegister(StrLit("BUMP"), &FortyTwo), kOk);
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#48");  // 42, N# left at 6
  EXPECT_EQ(Eval(text), "48");
  FunctionTableStop();
  EXPECT_EQ(EvaluatedAt(&site, text).result, "#6");  // no function: an array, created empty
}

}  // namespace
}  // namespace engine
