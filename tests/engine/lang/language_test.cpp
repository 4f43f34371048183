// The language driven with values: assignments, reads and calls that build no expression text,
// checked against what the evaluator then sees.
#include "engine/lang/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/lang/number.h"
#include "function_fixture.h"

namespace engine {
namespace {

using testing::Show;

// Values that cannot stand in a quoted literal, or that a list or a call would split.
constexpr const char* kAwkwardValues[] = {
    "O'Brien",           "say \"hi\"", "both ' and \" quotes", "a,b;c:d", "(open [bracket {brace",
    "')=1;X$='injected", "",           "  blanks kept  ",
};

// A data file of named fields: a field whose name starts with AMOUNT is a number, any other a
// text.
class FakeFields final : public FieldAccess {
 public:
  // Keyed by the reference text exactly as the language passes it, e.g. "NAME{CLIENTS}"; tests
  // read entries directly to see what was written.
  std::map<std::string, std::string> fields;

  // An unknown reference gives kFileOutBound, which the MISSING{CLIENTS} check expects back; the
  // type comes from the name prefix alone, 'N' for AMOUNT… and 'A' otherwise.
  Status Read(StrRef reference, FieldValue* value) override {
    const auto found = fields.find(ToString(reference));
    if (found == fields.end()) return kFileOutBound;
    value->text = StrView(found->second);
    value->type = found->first.starts_with("AMOUNT") ? 'N' : 'A';
    return kOk;
  }
  // Stores the text as given, with no trimming or quoting, so awkward values can be compared byte
  // for byte.
  Status Write(StrRef reference, StrRef text) override {
    fields[ToString(reference)] = ToString(text);
    return kOk;
  }
};

// A module function: its arguments joined as "S<text>" or "N<number>" with '|'.
Status Joined(FunctionCall& call) {
  // For arguments "ab" and the whole 3 this builds "Sab|N3"; with no arguments it stays empty.
  std::string joined;
  // Arguments are numbered from 1 up to call.Evaluated().
  for (uint16_t n = 1; n <= call.Evaluated(); ++n) {
    StrRef text;
    // Any argument that cannot be read as text ends the call with kInternalError.
    if (!call.ArgText(n, StrLit(""), &text).ok()) return kInternalError;
    joined += (n > 1 ? "|" : "") + std::string(call.IsString(n) ? "S" : "N") + ToString(text);
  }
  return ReturnText(StrView(joined));
}

// A whole number as the language writes it: zero is the empty text.
std::string Canonical(size_t n) { return n == 0 ? "" : std::to_string(n); }

// Each helper brackets its work with a string-area mark and release, so a check never leaves
// values behind for the next one.
class LanguageTest : public testing::FunctionFixture {
 protected:
  void TearDown() override {
    // LangCall must clear every argument slot it used; a leftover one fails here. Field access is
    // reset because FakeFields lives only inside one test.
    EXPECT_EQ(SlotCount(kGroupArguments), 0);
    SetFieldAccess(nullptr);
    FunctionFixture::TearDown();
  }

  std::string Get(const char* name) {
    const uint16_t mark = StrAreaMark();
    // Show copies the text out before the release below frees the area it lives in.
    const std::string shown = Show(LangGetText(StrView(std::string(name))));
    StrAreaRelease(mark);
    return shown;
  }

  int64_t Scaled(const char* text) {
    int64_t scaled = 0;
    // Converts under the current _PRECIS, so at the default two decimals "-12.5" gives -1250.
    EXPECT_EQ(NumberFromText(StrView(std::string(text)), &scaled), kOk);
    return scaled;
  }

  std::string Call(const char* function, std::initializer_list<LangValue> args) {
    const uint16_t mark = StrAreaMark();
    ValueKind kind = ValueKind::kNumber;
    // kind starts as kNumber; on success LangCall sets it and leaves the result on top of the
    // string area.
    const Status status = LangCall(StrView(std::string(function)), args, &kind);
    // Failure is rendered as "<status N>" so tests compare statuses and values as one string.
    std::string shown = "<status " + std::to_string(status.code()) + ">";
    if (status.ok()) {
      shown = kind == ValueKind::kString ? ToString(StrAreaTop())
                                         : ToString(NumberToText(NumberAt(StrAreaTop())));
    }
    StrAreaRelease(mark);
    // Confirms the release put the area back to the mark taken before the call.
    EXPECT_EQ(StrAreaMark(), mark);
    return shown;
  }
};

// Each awkward value goes in through LangSetText, not through expression text, so quotes,
// separators and the injection-shaped value must come back byte for byte.
TEST_F(LanguageTest, TextsRoundTripThroughVariablesUnchanged) {
  for (const char* value : kAwkwardValues) {
    SCOPED_TRACE(value);
    const uint16_t mark = StrAreaMark();
    ASSERT_EQ(LangSetText(StrLit("V$"), StrView(std::string(value))), kOk);
    // Assigning must leave the string area exactly where it was; nothing is left pushed.
    EXPECT_EQ(StrAreaMark(), mark);
    EXPECT_EQ(Get("V$"), value);
    // The evaluator reads the same value, and nothing in it was run.
    EXPECT_EQ(Eval("V$"), value);
    EXPECT_EQ(Eval("FN#SLEN(V$)"), Canonical(std::string(value).size()));
    // X$ staying empty shows the "')=1;X$='injected" value was stored as data and never run as an
    // assignment.
    EXPECT_EQ(Eval("X$"), "");
  }
}

// Scaled values follow NumberFromText at the fixture's two decimals, so "-12.5" is -1250 and reads
// back as the canonical text "-12.5".
TEST_F(LanguageTest, NumbersAndWholesReachEveryNumberKind) {
  ASSERT_EQ(LangSetNumber(StrLit("AMOUNT#"), Scaled("-12.5")), kOk);
  EXPECT_EQ(Eval("AMOUNT#"), "-12.5");
  EXPECT_EQ(Get("AMOUNT#"), "-12.5");
  int64_t scaled = 0;
  ASSERT_EQ(LangGetNumber(StrLit("AMOUNT#"), &scaled), kOk);
  EXPECT_EQ(scaled, Scaled("-12.5"));

  ASSERT_EQ(LangSetWhole(StrLit("COUNT"), 7), kOk);
  EXPECT_EQ(Eval("COUNT+1"), "8");
  // An integer variable takes a number rounded to a whole, as an assignment does.
  ASSERT_EQ(LangSetNumber(StrLit("COUNT"), Scaled("2.5")), kOk);
  EXPECT_EQ(Eval("COUNT"), "3");

  // A text variable read as a number.
  ASSERT_EQ(LangSetText(StrLit("DIGITS$"), StrLit("41.25")), kOk);
  // A text holding digits converts on read, so "41.25" yields the same scaled value as
  // Scaled("41.25").
  ASSERT_EQ(LangGetNumber(StrLit("DIGITS$"), &scaled), kOk);
  EXPECT_EQ(scaled, Scaled("41.25"));
}

// Every refused case must leave both the string area and the earlier values untouched, and the
// detail text must contain the target as given.
TEST_F(LanguageTest, RefusedAssignmentsLeaveTheFormerValueAndSayWhy) {
  ASSERT_EQ(LangSetText(StrLit("KEEP$"), StrLit("before")), kOk);
  ASSERT_EQ(LangSetWhole(StrLit("SMALL"), 5), kOk);
  struct Case {
    const char* target;
    LangValue value;
    Status expected;
  };
  const Case cases[] = {
      {"KEEP$", LangValue::Number(1), kTypeMismatch},
      {"SMALL", LangValue::Text(StrLit("1")), kTypeMismatch},
      {"SMALL", LangValue::Whole(40000), kExpCalcError},
      {"SMALL", LangValue::Whole(INT64_MAX), kExpCalcError},
      {"'literal'", LangValue::Text(StrLit("x")), kSyntaxError},
      {"ARRAY$(1)", LangValue::Text(StrLit("x")), kSyntaxError},
      {"", LangValue::Text(StrLit("x")), kSyntaxError},
      {"12", LangValue::Number(1), kSyntaxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const uint16_t mark = StrAreaMark();
    EXPECT_EQ(LangSet(StrView(std::string(c.target)), c.value), c.expected);
    EXPECT_EQ(StrAreaMark(), mark);
    // The detail names the target.
    EXPECT_NE(Show(DetailText()).find(c.target), std::string::npos) << Show(DetailText());
  }
  EXPECT_EQ(Get("KEEP$"), "before");
  EXPECT_EQ(Get("SMALL"), "5");
  // Reading a literal as a variable is refused too; Get shows the status code instead of a value.
  EXPECT_EQ(Get("'literal'"), "<status 147>");
}

// Fields are written through the FieldAccess hook, so the raw map entry can be compared with what
// was sent.
TEST_F(LanguageTest, FieldsTakeTextsAsTheyAreAndNumbersAsTheirText) {
  FakeFields fields;
  SetFieldAccess(&fields);
  for (const char* value : kAwkwardValues) {
    SCOPED_TRACE(value);
    ASSERT_EQ(LangSetText(StrLit("NAME{CLIENTS}"), StrView(std::string(value))), kOk);
    EXPECT_EQ(fields.fields["NAME{CLIENTS}"], value);
    EXPECT_EQ(Get("NAME{CLIENTS}"), value);
  }
  // A number written to a field is stored as its canonical text, so 125075 at two decimals becomes
  // "1250.75".
  ASSERT_EQ(LangSetNumber(StrLit("AMOUNT{CLIENTS}"), Scaled("1250.75")), kOk);
  EXPECT_EQ(fields.fields["AMOUNT{CLIENTS}"], "1250.75");
  int64_t scaled = 0;
  ASSERT_EQ(LangGetNumber(StrLit("AMOUNT{CLIENTS}"), &scaled), kOk);
  EXPECT_EQ(scaled, Scaled("1250.75"));
  // The same as the evaluator's FIELD=FIELD+1.
  ASSERT_EQ(LangSetNumber(StrLit("AMOUNT{CLIENTS}"), scaled + Scaled("1")), kOk);
  EXPECT_EQ(Eval("AMOUNT{CLIENTS}"), "1251.75");
  // The FakeFields miss status kFileOutBound is passed back to the caller unchanged.
  EXPECT_EQ(LangGetNumber(StrLit("MISSING{CLIENTS}"), &scaled), kFileOutBound);
}

// Calls take a list of LangValue arguments, so texts with commas, quotes or brackets reach the
// function as single arguments.
TEST_F(LanguageTest, CallsHandValuesToEngineAndModuleFunctions) {
  ASSERT_EQ(FunctionRegister(StrLit("JOINED$"), Joined), kOk);
  for (const char* value : kAwkwardValues) {
    SCOPED_TRACE(value);
    const std::string text = value;
    EXPECT_EQ(Call("FN#SLEN", {LangValue::Text(StrView(text))}), Canonical(text.size()));
    // Joined tags each argument, so "S" plus the text followed by "|N3" proves the text arrived as
    // one string and the whole as a number.
    EXPECT_EQ(Call("JOINED$", {LangValue::Text(StrView(text)), LangValue::Whole(3)}),
              "S" + text + "|N3");
  }
  EXPECT_EQ(Call("FN$TRIM", {LangValue::Text(StrLit("  it's \"x\", (y)  "))}), "it's \"x\", (y)");
  // With no arguments Joined's loop never runs and the result is the empty text.
  EXPECT_EQ(Call("JOINED$", {}), "");
  // Unknown functions and wrong argument kinds come back as the status codes shown, through the
  // "<status N>" form of Call.
  EXPECT_EQ(Call("NO$SUCH", {LangValue::Whole(1)}), "<status 147>");
  EXPECT_EQ(Call("FN#SLEN", {LangValue::Number(1)}), "<status 128>");
  EXPECT_EQ(Call("JOINED$", {LangValue::Whole(INT64_MAX)}), "<status 155>");
}

// LangAssignCall stores through the accumulator function with index 3, the same route the
// evaluator takes for "_#(3)=…".
TEST_F(LanguageTest, AccumulatorsAreSetThroughTheirFunction) {
  ASSERT_EQ(LangAssignCall(StrLit("_#"), {LangValue::Whole(3)}, LangValue::Number(Scaled("2.5"))),
            kOk);
  EXPECT_EQ(Eval("_#(3)"), "2.5");
  EXPECT_EQ(Call("_#", {LangValue::Whole(3)}), "2.5");
  // The evaluator's own assignment through the function agrees.
  Run("_#(3)=_#(3)+1");
  EXPECT_EQ(Call("_#", {LangValue::Whole(3)}), "3.5");
  // A text cannot go into a number accumulator, and FN$TRIM cannot be assigned at all; neither
  // refusal may change element 3.
  EXPECT_EQ(LangAssignCall(StrLit("_#"), {LangValue::Whole(3)}, LangValue::Text(StrLit("x"))),
            kTypeMismatch);
  EXPECT_EQ(LangAssignCall(StrLit("FN$TRIM"), {LangValue::Text(StrLit("x"))},
                           LangValue::Text(StrLit("y"))),
            kSyntaxError);
  // Still 3.5, so neither refused assignment wrote anything.
  EXPECT_EQ(Eval("_#(3)"), "3.5");
}

}  // namespace
}  // namespace engine
