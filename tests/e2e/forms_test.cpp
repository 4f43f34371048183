// Accept forms in the real ledger program: AcceptRun lines of an INPUT script open the forms of
// a PPN file (fixtures/forms/FORMS.PPN), keys typed from a key script fill them; what the forms
// leave is read back from the variables, the OUTPUT file and the screens the program showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

class FormsApp : public AppFolder {
 public:
  FormsApp() : AppFolder("ledger") {
    std::filesystem::copy(kFixtures / "forms", apps(), std::filesystem::copy_options::recursive);
  }
  // Runs the task lines with the keys; the OUTPUT file is out.txt.
  ProgramResult Ask(const std::vector<std::string>& tasks,
                    const std::vector<std::string>& keys) const {
    std::string script;
    for (const std::string& task : tasks) script += task + "\r\n";
    Write("input.txt", script);
    std::string typed;
    for (const std::string& key : keys) typed += key + "\n";
    Write("keys.txt", typed);
    return Run(kLedger, {"/INPUT:input.txt", "/OUTPUT:out.txt"},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  }
  // The OUTPUT file (its name is taken as the command line stores it).
  std::string Output() const {
    const std::string name = Find("out.txt");
    return name.empty() ? "<none>" : Read(name);
  }
};

TEST(FormsTest, AConfirmedFormAssignsItsTargetsAndWritesItsValuesOnce) {
  FormsApp app;
  const ProgramResult r =
      app.Ask({"AcceptRun FORMS,1", "ExpEval X=WRITE('v.txt';-3;NAME$+'/'+FN$TRIM(QTY))"},
              {"text:Ann Lee", "Enter", "text:12", "Enter", "text:K1", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("v.txt"), "Ann Lee/12");
  EXPECT_EQ(app.Output(), "'Ann Lee',12,'K1'\r\n");
  // The form as it was filled: titled, labels ending where the inputs start, widths shown.
  const std::string screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("+- Customer -"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Name:Ann Lee____________"), std::string::npos) << screens;
  EXPECT_NE(screens.find(" Qty:"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Enter:OK Esc:Cancel"), std::string::npos) << screens;
}

// Esc, and a close request right after Enter: the targets keep their values (as ON_CANCEL$ sees
// them), nothing is written, and the cancelled task ends the script.
TEST(FormsTest, EscAndCloseCancelWithoutChangingAnything) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"text:after", "Enter", "text:3", "Esc"},
        std::vector<std::string>{"text:after", "Enter"}}) {
    SCOPED_TRACE(keys.back());
    FormsApp app;
    const ProgramResult r = app.Ask({"ExpEval NAME$='before',QTY=5,F$='v.txt'",
                                     "AcceptRun FORMS,13", "ExpEval X=WRITE('ran.txt';-3;'ran')"},
                                    keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("User Canceled"), std::string::npos) << r.err;
    EXPECT_EQ(app.Read("v.txt"), "before5");
    EXPECT_EQ(app.Output(), "<none>");
    EXPECT_FALSE(app.Has("ran.txt"));
  }
}

TEST(FormsTest, FormsOfTheDefinitionFileGiveTheirValuesAndConditions) {
  struct Case {
    const char* record;
    std::vector<std::string> keys;
    const char* output;
    const char* after;  // an expression written out after the form
    const char* written;
  };
  const Case cases[] = {
      // A hidden field computed from the first; Enter on the last editable field confirms.
      {"2", {"text:21", "Enter"}, "21.00,42.00\r\n", "FN$TRIM(_ACCEPT#(2))", "42"},
      // Named fields; the second is computed but can be typed over.
      {"3", {"text:5", "Enter", "Enter"}, "5.00,6.00\r\n", "_ACCEPT$(2)", "6.00"},
      // ';' separates the parts of a specification without ':'.
      {"4", {"text:ABC", "Enter"}, "'ABC'\r\n", "CODE$", "ABC"},
      // A condition target quotes what was typed.
      {"5", {"text:O'Brien", "Enter"}, "\"O'Brien\"\r\n", "_$(9;1)", "CODE{}==\"O'Brien\""},
      // The edit order: field 3, then field 2; field 1 is not visited.
      {"6", {"text:ccc", "Enter", "text:bbb", "Enter"}, "'','bbb','ccc'\r\n", "_ACCEPT$(3)", "ccc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    FormsApp app;
    const ProgramResult r =
        app.Ask({std::string("AcceptRun FORMS,") + c.record,
                 std::string("ExpEval X=WRITE('after.txt';-3;") + c.after + ")"},
                c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Output(), c.output);
    EXPECT_EQ(app.Read("after.txt"), c.written);
  }
}

TEST(FormsTest, TheSameFormTwiceTakesTheKeptValuesAndAnotherFormDoesNot) {
  FormsApp app;
  const ProgramResult r = app.Ask({"AcceptRun FORMS,1", "AcceptRun FORMS,1", "AcceptRun FORMS,4"},
                                  {"text:Bob", "Enter", "text:7", "Enter", "text:X9", "Enter",
                                   "Enter", "Enter", "Enter", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Output(), "'Bob',7,'X9'\r\n'Bob',7,'X9'\r\n''\r\n");
}

TEST(FormsTest, FieldsArePlacedWhereTheSpecificationSays) {
  FormsApp app;
  const ProgramResult r = app.Ask({"AcceptRun FORMS,7"}, {"Esc"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = app.Read("screens.txt");
  const size_t code = screens.find("Code:____");
  const size_t name = screens.find("Name:____________________");
  ASSERT_NE(code, std::string::npos) << screens;
  ASSERT_NE(name, std::string::npos) << screens;
  // Row 3 then row 5, the name input 20 columns right of the code input.
  const size_t code_line = screens.rfind('\n', code);
  const size_t name_line = screens.rfind('\n', name);
  EXPECT_EQ(std::count(screens.begin() + code_line, screens.begin() + name_line, '\n'), 2);
  EXPECT_EQ((name - name_line) - (code - code_line), 20u);
}

TEST(FormsTest, AConfirmedFormRunsItsStepsWhileItIsOpen) {
  FormsApp app;
  const ProgramResult r = app.Ask({"AcceptRun FORMS,8"}, {"text:Zoe", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("step.txt"), "step:Zoe");
}

TEST(FormsTest, BadSpecificationsAreNamedAndNothingRuns) {
  struct Case {
    const char* record;
    int exit_code;
    const char* named;
  };
  const Case cases[] = {
      {"9", engine::kExitBadInput, "'Bad':'A10':X:Y:Z:W"},
      {"10", engine::kExitBadInput, "'Kgs:':'Z9'"},
      {"11", engine::kExitBadInput, "ACBOUND$"},
      {"12", engine::kExitInputOutput, "FORMS.PPN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    FormsApp app;
    const ProgramResult r =
        app.Ask({std::string("AcceptRun FORMS,") + c.record, "ExpEval X=WRITE('ran.txt';-3;'ran')"},
                {"Enter"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_FALSE(app.Has("ran.txt"));
  }
}

// Data-capture dialogs: the screen file CAPTURE.PAN with the parameters of CAPTURE.PPN; each
// confirmed capture runs CAPTURE.PRC, which reads the dialog's fields by name.
TEST(FormsTest, LinesOfTheInputScriptFillDataCaptureDialogs) {
  FormsApp app;
  ProgramResult r = app.Ask({"AcceptRun CAPTURE;1,1,-1,-1", "Ann,12", "AcceptRun CAPTURE;1,1,-1,-1",
                             "Bob,3", "ExpEval X=WRITE('after.txt';-3;_ACCEPT$(1))"},
                            {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("captured.txt"), "Ann/12/24;Bob/3/6;");  // the third field computed
  EXPECT_EQ(app.Output(), "'Ann',12,24\r\n'Bob',3,6\r\n");
  EXPECT_EQ(app.Read("after.txt"), "Bob");

  // Typed instead: the computed field is passed over.
  FormsApp typed;
  typed.Write("keys.txt", "text:Dee\nEnter\ntext:2\nEnter\n");
  r = typed.Run(kLedger, {"/RUN:'AcceptRun CAPTURE;1,1,-1,-1'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(typed.Read("captured.txt"), "Dee/2/4;");
}

TEST(FormsTest, ADataCaptureThatCannotServeStopsTheScriptWithItsReason) {
  struct Case {
    std::vector<std::string> lines;
    int exit_code;
    const char* named;
  };
  const Case cases[] = {
      {{"AcceptRun CAPTURE;1,1,-1,-1", "Carl,123456"},
       engine::kExitBadInput,
       "123456"},  // does not fit N4
      {{"AcceptRun CAPTURE;2,1,-1,-1", "Dora,1"}, engine::kExitBadInput, "ACCEPT_PRC%"},  // no hook
      {{"AcceptRun CAPTURE;1,3,-1,-1", "Eve,1"},
       engine::kExitBadInput,
       "1xx08000006A"},  // a line not read
      {{"AcceptRun CAPTURE;1,9,-1,-1", "Fay,1"},
       engine::kExitInputOutput,
       "CAPTURE.PAN"},  // no such section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    FormsApp app;
    std::vector<std::string> lines = c.lines;
    lines.push_back("ExpEval X=WRITE('ran.txt';-3;'ran')");
    const ProgramResult r = app.Ask(lines, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_FALSE(app.Has("captured.txt"));
    EXPECT_FALSE(app.Has("ran.txt"));
  }
}

// STATSTEPS opens the screen RECALC;1 so that its RESET$ and STEPS$ apply, runs the steps (into
// a fresh virtual file 1) with bit 2 of _SCRSTAT set, and closes the screen again.
TEST(FormsTest, StatStepsRunsUnderTheTaskParametersOfItsScreen) {
  FormsApp app;
  const ProgramResult r = app.Run(kLedger, {"/RUN:'PrcExec STATRUN.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const int before = std::stoi(app.Read("before.txt"));
  EXPECT_EQ(std::stoi(app.Read("recalc.txt")), before + 2);
  EXPECT_EQ(std::stoi(app.Read("after.txt")), before);
}

// The ledger's hook 12: a form with ACCEPT_PRC% 12 runs the task line of its WINDOWS$ once it is
// confirmed.
TEST(FormsTest, TheLedgerRunsTheWindowsTaskOfAConfirmedForm) {
  FormsApp app;
  app.Write("keys.txt", "text:two\nEnter\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'AcceptRun FORMS,17'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(app.Has("win.txt"));
}

// Hook 7 of both programs: a form with ACCEPT_PRC% 7 runs the task items of its STEPS$ in order on
// a fresh copy of the file its RESET$ names (the current file meanwhile, with bit 2 of _SCRSTAT
// set); the accounts of the data folder are left as they were. A step that ends with a status of
// 122 or more (the user cancels a form, a step fails) stops the list there, and that status is
// the form's: the INPUT script stops too, and an error is the program's exit code.
TEST(FormsTest, AFormRunsItsStepsOnAFreshCopyOfItsFile) {
  FormsApp app;
  const std::string found =
      "ExpEval X=WRITE('real.txt';-3;FN$TRIM(FILEFIND('4300';1;1))+'/'+FN$TRIM(FILEFIND('9999';1;"
      "1)))";
  const ProgramResult r =
      app.Ask({"ExpEval FILESEL('ACCOUNTS;4')", "AcceptRun FORMS,14", "AcceptRun FORMS,18", found,
               "ExpEval X=WRITE('ran.txt';-3;'ran')"},
              {"text:4300", "Enter", "text:Suppliers", "Enter", "text:Totals", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("fill.txt"), "Totals/1");  // the copy held nothing before
  EXPECT_EQ(std::stoi(app.Read("recalc.txt")) & 2, 2);
  // In the data folder's file 4300 is found (0, written as nothing); 9999, which went to the copy
  // only, is not (2, past the last key).
  EXPECT_EQ(app.Read("real.txt"), "/2");
  EXPECT_TRUE(app.Has("ran.txt"));

  // The billing program fills slot 7 with the same handler (its file 1 holds customers).
  AppFolder shop("billing");
  std::filesystem::copy(kFixtures / "forms", shop.apps(), std::filesystem::copy_options::recursive);
  shop.Write("keys.txt", "text:Totals\nEnter\n");
  const ProgramResult billed =
      shop.Run(kBilling, {"/RUN:'AcceptRun FORMS,18'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(billed.exit_code, 0) << billed.err;
  EXPECT_EQ(shop.Read("fill.txt"), "Totals/1");

  struct Case {
    const char* what;
    std::string steps;
    std::vector<std::string> keys;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {"a step cancelled",
       "'AcceptRun FORMS,1','PrcExec RECALC.PRC'",
       {"text:Totals", "Enter", "Esc"},
       0,
       "User Canceled"},
      {"a step that fails",
       "'PrcExec NOSUCH.PRC','PrcExec RECALC.PRC'",
       {"text:Totals", "Enter"},
       engine::kExitInputOutput,
       "NOSUCH"},
      {"a recalculation step without texts",
       "'Perform 1,1','PrcExec RECALC.PRC'",
       {"text:Totals", "Enter"},
       engine::kExitBadInput,
       "No RELOPT defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormsApp failing;
    std::string forms = failing.ReadApp("FORMS.PPN");
    forms += "19 STEPS$=\"" + c.steps + "\"\r\n";
    failing.WriteApp("FORMS.PPN", forms);
    const ProgramResult f =
        failing.Ask({"AcceptRun FORMS,19", "ExpEval X=WRITE('ran.txt';-3;'ran')"}, c.keys);
    EXPECT_EQ(f.exit_code, c.exit_code) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
    EXPECT_FALSE(failing.Has("recalc.txt"));
    EXPECT_FALSE(failing.Has("ran.txt"));
  }
}

// FILEDEF$ binds fields to the fields of a data file: what is typed goes into the record, which
// the form's steps save; an entry that names no field is refused with its text.
TEST(FormsTest, FieldsBoundToADataFileFillItsRecord) {
  FormsApp app;
  const ProgramResult r =
      app.Ask({"ExpEval FILESEL('ACCOUNTS;4')", "AcceptRun FORMS,14",
               "ExpEval FILEFIND('4300';1;1),X=WRITE('acc.txt';-3;FN$TRIM(NAME{1}))",
               "AcceptRun FORMS,15", "ExpEval X=WRITE('ran.txt';-3;'ran')"},
              {"text:4300", "Enter", "text:Suppliers", "Enter"});
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_EQ(app.Read("acc.txt"), "Suppliers");
  EXPECT_NE(r.err.find("NOSUCH{ACCOUNTS}"), std::string::npos) << r.err;
  EXPECT_FALSE(app.Has("ran.txt"));

  // A numeric field of the file takes the number typed.
  FormsApp numbers;
  numbers.WriteApp("CODICC.DAT",
                   "01*  *00ACCOUNTS\r\n01       010 ACODE\r\n01       030 ANAME\r\n"
                   "01       012 2BALANCE\r\n31<0001010>\r\n");
  const ProgramResult n =
      numbers.Ask({"ExpEval FILESEL('ACCOUNTS;4')", "AcceptRun FORMS,16",
                   "ExpEval FILEFIND('5720';1;1),X=WRITE('bal.txt';-3;FN$TRIM(BALANCE{1}))"},
                  {"text:5720", "Enter", "text:1234.5", "Enter"});
  EXPECT_EQ(n.exit_code, 0) << n.err;
  EXPECT_EQ(numbers.Read("bal.txt"), "1234.5");
}

// A procedure window (PROCWIN.PRC): labels printed at the cursor, two fields queued there and
// read as one form; a WINCLOSE with no window left is 168.
TEST(FormsTest, AProcedureWindowReadsTheFieldsQueuedAtItsCursor) {
  FormsApp app;
  app.Write("keys.txt", "text:Ann\nEnter\ntext:5\nEnter\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'PrcExec PROCWIN.PRC'"},
              {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("WINCLOSE"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("read.txt"), "Ann/5/");  // _LASTKEY 0: the form was confirmed
  EXPECT_EQ(app.Read("closed.txt"), "closed");
  EXPECT_FALSE(app.Has("twice.txt"));
  // LOCATE 3,2 then PRINT 'Name:' leaves the cursor at column 7, where the field was queued.
  const std::string screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("+- Customer -"), std::string::npos) << screens;
  EXPECT_NE(screens.find("|Enter the customer"), std::string::npos) << screens;
  EXPECT_NE(screens.find("| Name:Ann_________"), std::string::npos) << screens;
  EXPECT_NE(screens.find("| Qty:  _____"), std::string::npos) << screens;
}

// FILESELECT kind,flags: the open dialog of screen files (PICK.PRC), a file chosen from its list
// by keys; Esc leaves an empty name.
TEST(FormsTest, FileSelectAsksForAFileWithTheOpenDialog) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    FormsApp app;
    app.Write("X.PAN", "");
    app.Write("keys.txt", cancel ? "Esc\n" : "Down\nDown\nEnter\n");
    const ProgramResult r =
        app.Run(kLedger, {"/RUN:'PrcExec PICK.PRC'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("picked.txt"), cancel ? "" : "X.PAN");
  }
}

}  // namespace
}  // namespace orvendal::e2e
