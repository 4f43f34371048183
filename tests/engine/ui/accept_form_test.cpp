// Accept forms: field specifications split and laid out, generated variable names, typing through
// a key script, OK and Esc, kept values between forms, the edit order, conditions, checks,
// hidden computed fields, dependent fields and passwords.
#include "engine/ui/accept_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_slots.h"
#include "engine/lang/expression.h"
#include "engine/ui/form_spec.h"
#include "engine/ui/forms.h"
#include "engine/ui/window_stack.h"
#include "ui_fixture.h"

namespace engine {
namespace {

std::vector<std::string>& OutputLines() {
  static std::vector<std::string> lines;
  return lines;
}

Status KeepLine(StrRef line) {
  OutputLines().emplace_back(line.view());
  return kOk;
}

class AcceptFormTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    FormsInstall();
    SetNameResolver(&FormFieldVariable);
    main_ = OpenMain();
    (void)WinPump();
  }
  void TearDown() override {
    FormsReset();
    SetNameResolver(nullptr);
    SetOutputLineWriter(nullptr);
    UiFixture::TearDown();
  }
  void Script(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(host_.QueueLine(line)) << line;
  }
  AcceptResult Run(const std::string& spec, const std::vector<std::string>& keys) {
    Script(keys);
    return AcceptForm(StrLit("Form"), StrView(spec));
  }
  std::string Text(const std::string& expression) {
    const StrRef value = EvalText(StrView(expression));
    return value.IsStatus() ? "<status " + std::to_string(StrCheck(value)) + ">"
                            : std::string(value.view());
  }
  // Builds the specification on an open dialog, without running it.
  const FormScreen& Build(const std::string& spec) {
    OpenDialog(60, 20);
    EXPECT_EQ(AcceptWinSelect(StrView(spec), kLayoutFitExtent), kOk) << spec;
    return *CurrentFormScreen();
  }
  WinHandle main_ = kNoWindow;
};

TEST_F(AcceptFormTest, SpecificationsSplitIntoFieldsPartsAndOptions) {
  struct Case {
    const char* spec;
    std::vector<std::string> labels;  // part 1 of each field
    std::vector<std::string> types;   // part 2
    const char* options;
  };
  const Case cases[] = {
      {"'Kgs:':'26','Tot:':'26'", {"'Kgs:'", "'Tot:'"}, {"'26'", "'26'"}, ""},
      {"'Kgs:':'26' /FD$=\"_SUM#,_TOT#\"", {"'Kgs:'"}, {"'26'"}, "FD$=\"_SUM#,_TOT#\""},
      // Without any ':' the ';' separates parts; with one it is text.
      {"'Code';'A10'", {"'Code'"}, {"'A10'"}, ""},
      {"'a;b':'A10'", {"'a;b'"}, {"'A10'"}, ""},
      // Commas inside quotes and brackets do not split fields.
      {"'x, y':'A5':X$:FN$TRIM('a,b')", {"'x, y'"}, {"'A5'"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    FormSpec spec;
    ASSERT_EQ(ParseFormSpec(StrView(c.spec), &spec), kOk);
    ASSERT_EQ(spec.fields.size(), c.labels.size());
    for (size_t i = 0; i < spec.fields.size(); ++i) {
      EXPECT_EQ(spec.fields[i].label, c.labels[i]);
      EXPECT_EQ(spec.fields[i].type, c.types[i]);
    }
    EXPECT_EQ(spec.options, c.options);
  }
  FormSpec placed;
  ASSERT_EQ(ParseFormSpec(StrLit("'Name:':'A20'/ROW=5;/COL=30"), &placed), kOk);
  EXPECT_EQ(placed.fields[0].row, 5);
  EXPECT_EQ(placed.fields[0].column, 30);
  EXPECT_EQ(placed.fields[0].type, "'A20'");
  // Malformed: 163 naming the text.
  for (const char* bad : {"", "'a':'A1':b:c:d:e", "'a':'A1',,'b':'A1'", "'a':'A1'/ROW=x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseFormSpec(StrView(bad), &placed), kBadInputData);
  }
}

TEST_F(AcceptFormTest, FieldsAreNamedLaidOutAndTyped) {
  {
    const FormScreen& s = Build("'Kgs:':'26','Total:':'26'");
    ASSERT_EQ(s.fields.size(), 2u);
    EXPECT_EQ(s.fields[0].name, "_SCRF1#");
    EXPECT_EQ(s.fields[1].name, "_SCRF2#");
    EXPECT_EQ(s.options, "FD$=\"_SCRF1#,_SCRF2#\"");
    // Labels end where the inputs start, at the longest label.
    EXPECT_EQ(s.fields[0].column, 7);
    EXPECT_EQ(s.fields[1].column, 7);
    EXPECT_EQ(s.fields[0].row, 1);
    EXPECT_EQ(s.fields[1].row, 2);
    EXPECT_EQ(s.fields[0].type, '2');
    EXPECT_EQ(s.fields[0].length, 6);
    WinDestroy(WinTop());
    FormsReset();
  }
  {
    const FormScreen& s = Build("'Kgs:':'26','Tot:':'26' /FD$=\"_SUM#,_TOT#\"");
    EXPECT_EQ(s.fields[0].name, "_SUM#");
    EXPECT_EQ(s.fields[1].name, "_TOT#");
    WinDestroy(WinTop());
    FormsReset();
  }
  {
    const FormScreen& s =
        Build("'Name:':'A20'/ROW=5;/COL=30,'{3,10}Code:':'A4','Date:':'D10','Pass:':'P8'");
    EXPECT_EQ(s.fields[0].row, 5);
    EXPECT_EQ(s.fields[0].column, 30);
    EXPECT_EQ(s.fields[1].row, 3);
    EXPECT_EQ(s.fields[1].column, 10);
    EXPECT_EQ(s.fields[1].label, "Code:");
    EXPECT_EQ(s.fields[2].width, 8);  // a date shows 8 characters at most
    EXPECT_EQ(s.fields[3].type, 'A');
    EXPECT_TRUE(s.fields[3].password);
    EXPECT_EQ(s.fields[3].name, "_SCRF4$");
    WinDestroy(WinTop());
    FormsReset();
  }
}

TEST_F(AcceptFormTest, TypedValuesConfirmedWithEnterReachTheTargets) {
  const AcceptResult r = Run("'Name:':'A20':NAME$,'Qty:':'26':QTY#,'Code:':'A5'",
                             {"text:Ann Lee", "Enter", "text:12.5", "Enter", "text:K1", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(r.key, kKeyEnter);
  EXPECT_EQ(r.values, "'Ann Lee',12.50,'K1'");
  EXPECT_EQ(r.condition, "");
  EXPECT_EQ(Text("NAME$"), "Ann Lee");
  EXPECT_EQ(Text("QTY#"), "12.5");
  EXPECT_EQ(std::string(SlotGet(kGroupDiagnostics, 7).view()), r.values);
  EXPECT_EQ(StackTop(), main_);
  EXPECT_EQ(CurrentFormWindow(), nullptr);
}

TEST_F(AcceptFormTest, ADateIsTypedInTheLanguagesOrderAndStoredAsYearMonthDay) {
  const AcceptResult r = Run("'Due:':'D8':DUE$", {"text:12-31-26", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(Text("DUE$"), "20261231");
  EXPECT_EQ(r.values, "'20261231'");
  // A date that does not exist is refused and the field keeps what it had.
  const AcceptResult bad = Run("'Due:':'D8':DUE$", {"text:02-30-26", "Enter", "Esc"});
  EXPECT_EQ(bad.status, kUserCanceled);
  EXPECT_EQ(Text("DUE$"), "20261231");
}

// A date is typed whole, with its four-digit year, into a field that stores eight characters;
// the field shows ten only where the company's formats write four-digit years (FORMATS$), with
// or without a width of its own.
TEST_F(AcceptFormTest, ADateTakesItsFourDigitYearWhereTheCompanysFormatsWriteIt) {
  const struct {
    const char* formats;
    const char* typed;
    const char* stored;
    uint16_t width;
  } cases[] = {
      {"", "12-31-2026", "20261231", 8},
      {"US", "12/31/2026", "20261231", 8},
      {"ES", "31/12/2026", "20261231", 10},
      {"ES", "31/12/26", "20261231", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formats) + " " + c.typed);
    ASSERT_EQ(EvalStatus(StrView(std::string("FORMATS$='") + c.formats + "'")), kOk);
    const AcceptResult r = Run("'Due:':'D8':DUE$", {"text:" + std::string(c.typed), "Enter"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(Text("DUE$"), c.stored);
    const FormScreen& s = Build("'Due:':'D8','Day:':'D8' /WIDTHS$='10'");
    EXPECT_EQ(s.fields[0].width, c.width);
    EXPECT_EQ(s.fields[1].width, c.width);
    WinDestroy(WinTop());
    FormsReset();
  }
}

TEST_F(AcceptFormTest, EscAndCloseRequestsCancelAndChangeNothing) {
  ASSERT_EQ(EvalStatus(StrLit("NAME$='before'")), kOk);
  const std::vector<std::vector<std::string>> scripts = {
      {"text:after", "Esc"},
      {"text:after", "Tab"},  // then the user closes the window: a cancel, not a confirm
      {"text:after", "Enter"},
  };
  for (const auto& keys : scripts) {
    SCOPED_TRACE(keys.back());
    const AcceptResult r = Run("'Name:':'A20':NAME$,'Other:':'A5'", keys);
    EXPECT_EQ(r.status, kUserCanceled);
    EXPECT_EQ(Text("NAME$"), "before");
    EXPECT_EQ(StackTop(), main_);
  }
}

TEST_F(AcceptFormTest, AFormWithTheSameLabelsTakesTheKeptValuesAsDefaults) {
  AcceptResult r = Run("'Name:':'A20','Qty:':'N4'", {"text:Bob", "Enter", "text:7", "Enter"});
  ASSERT_EQ(r.status, kOk);
  EXPECT_EQ(r.values, "'Bob',7");
  // The same labels: Enter twice keeps Bob and 7.
  r = Run("'Name:':'A20','Qty:':'N4'", {"Enter", "Enter"});
  EXPECT_EQ(r.values, "'Bob',7");
  // Other labels: no defaults.
  r = Run("'Client:':'A20','Qty:':'N4'", {"Enter", "Enter"});
  EXPECT_EQ(r.values, "'',0");
  // And the kept values now belong to that form.
  r = Run("'Name:':'A20','Qty:':'N4'", {"Enter", "Enter"});
  EXPECT_EQ(r.values, "'',0");
}

TEST_F(AcceptFormTest, EditOrderVisitsTheListedFieldsFirst) {
  // Field 3 first, then field 2; field 1 shares sequence 2 with field 2 and drops out.
  const AcceptResult r = Run("'A:':'A3','B:':'A3','C:':'A3' /EDIT$='_SCRF3$,_SCRF1$'",
                             {"text:ccc", "Enter", "text:bbb", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(r.values, "'','bbb','ccc'");
}

TEST_F(AcceptFormTest, ConditionTargetsQuoteWhatWasTyped) {
  struct Case {
    const char* typed;
    Status status;
    const char* condition;
  };
  const Case cases[] = {
      {"", kOk, ""},
      {"ABC", kOk, "CODE{}=='ABC'"},
      {"O'Brien", kOk, "CODE{}==\"O'Brien\""},
      {"x'||1||\"y", kBadInputData, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> keys;
    if (*c.typed) keys.push_back(std::string("text:") + c.typed);
    keys.push_back("Enter");
    const AcceptResult r = Run("'Code:':'A10':CODE{}==", keys);
    EXPECT_EQ(r.status, c.status);
    if (c.status == kOk) {
      EXPECT_EQ(r.condition, c.condition);
    }
  }
}

TEST_F(AcceptFormTest, AFailingCheckKeepsTheFieldAndShowsItsMessage) {
  const AcceptResult r =
      Run("'Qty:':'N4','Name:':'A5' /ALARM$=\"_SCRF1#>0;'Quantity must be positive'\"",
          {"text:0", "Enter", "Enter", "text:5", "Enter", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(r.values, "5,''");
  ASSERT_FALSE(host_.boxes().empty());
  EXPECT_NE(host_.boxes().front().text.find("Quantity must be positive"), std::string::npos)
      << host_.boxes().front().text;
}

// An amount with two decimal points is refused with a message that shows how to type one, in the
// company's forms. (Each form has labels of its own: a form keeps its values for the next one
// with the same labels.)
TEST_F(AcceptFormTest, ATypedAmountThatIsNoNumberIsRefusedWithAnExample) {
  const struct {
    const char* formats;
    const char* typed;
    const char* example;
  } cases[] = {{"ES", "1.234.56", "1.234,56"}, {"", "1.2.3", "1,234.56"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(EvalStatus(StrView(std::string("FORMATS$='") + c.formats + "'")), kOk);
    const size_t shown = host_.boxes().size();
    const AcceptResult r =
        Run("'" + std::string(c.typed) + ":':'29':AMOUNT#",
            {"text:" + std::string(c.typed), "Enter", "Enter", "text:7", "Enter"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(Text("AMOUNT#"), "7");
    ASSERT_EQ(host_.boxes().size(), shown + 1) << host_.boxes().back().text;
    EXPECT_EQ(host_.boxes().back().text,
              std::string(c.typed) + " is not a number: type it as " + c.example);
  }
}

TEST_F(AcceptFormTest, HiddenAndDependentFieldsAreRecomputedOncePerChange) {
  // Field 2 is hidden and computed; field 1 lists it (and itself) for recomputing; fields 3 and
  // 4 list each other.
  const AcceptResult r =
      Run("'Kgs:':'N4','Twice:':'N6','X:':'N4','Y:':'N4' /HIDDEN$='_SCRF2#':"
          "ASSIGN$=',_SCRF1#*2,,_SCRF3#+1':UPDFIELDS$='_SCRF2#;_SCRF1#,,_SCRF4#,_SCRF3#'",
          {"text:21", "Enter", "text:5", "Enter", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(r.values, "21,42,5,6");
}

// The two calculator forms a field window offers: amounts typed one after another add up in the
// total, which is the last value of the confirmed form.
TEST_F(AcceptFormTest, TheCalculatorFormsAddUpTheAmountsTyped) {
  struct Case {
    const char* title;
    std::vector<std::string> keys;
    const char* total;
  };
  const Case cases[] = {
      // Add_Applet: each amount goes into the total and the amount field returns to 0.
      {"Add_Applet", {"text:5", "Enter", "text:7", "Enter", "Ctrl+End"}, "12.00"},
      // Calculator: the total is computed from the amount and stays editable.
      {"Calculator", {"text:5", "Enter", "Enter"}, "5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Both forms have the same labels: each starts without the other's kept values.
    ASSERT_EQ(SlotSet(kGroupDiagnostics, 6, StrLit("")), kOk);
    Script(c.keys);
    const std::string spec = CalculatorSpec(StrView(c.title));
    const AcceptResult r = AcceptForm(StrLit(""), StrView(spec));
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(LastListValue(r.values), c.total) << r.values;
  }
  EXPECT_TRUE(CalculatorSpec(StrLit("Other")).empty());
}

TEST_F(AcceptFormTest, APasswordReachesItsVariableOnly) {
  OutputLines().clear();
  SetOutputLineWriter(&KeepLine);
  SysWordSet(kSysOutHnd, 1);
  const AcceptResult r = Run("'User:':'A10':USER$,'Password:':'P10':PASS$",
                             {"text:ann", "Enter", "text:s3cret", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(Text("PASS$"), "s3cret");
  EXPECT_EQ(r.values, "'ann',''");
  EXPECT_EQ(std::string(SlotGet(kGroupDiagnostics, 7).view()), "'ann',''");
  EXPECT_EQ(OutputLines(), (std::vector<std::string>{"'ann',''"}));  // once, without the password
  SysWordSet(kSysOutHnd, 0);
  // The next form with the same labels does not get the password back.
  const AcceptResult again = Run("'User:':'A10':USER$,'Password:':'P10':PASS$", {"Enter", "Enter"});
  EXPECT_EQ(Text("PASS$"), "");
  EXPECT_EQ(again.values, "'ann',''");
}

TEST_F(AcceptFormTest, ScreenFieldVariablesReadAndStoreTheFields) {
  const AcceptResult r = Run("'Qty:':'N4','Total:':'26' /PERFORM$='_SCRF2#=_SCRF1#*1.5'",
                             {"text:4", "Enter", "Enter"});
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(r.values, "4,6.00");
}

}  // namespace
}  // namespace engine
