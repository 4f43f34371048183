// Task lines from the command line: the RUN option, an INPUT script, unknown tasks, and tasks
// whose subsystem the engine does not hold.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

TEST(TasksTest, ARunTaskLineThatSucceedsEndsWithZeroAndSaysNothing) {
  AppFolder app("ledger");
  // Two statements on one task line, the second using the first's value; success leaves stderr
  // empty and the run state at 0.
  const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=1;B=A+1'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
}

TEST(TasksTest, ARunTaskLineLeavesTheFileItWrites) {
  for (const ProgramCase& c : kBothPrograms) {
    SCOPED_TRACE(c.fixture);
    AppFolder app(c.fixture);
    const ProgramResult r =
        app.Run(c.program, {"/RUN:'ExpEval WRITE('out.txt';-3;FN$TRIM(2+3*4))'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("out.txt"), "14");
  }
}

TEST(TasksTest, AnInputScriptRunsItsLinesInOrderBeforeTheRunOption) {
  AppFolder app("ledger");
  // The script mixes CRLF and LF endings and a comma after the task name; N set on its second line
  // carries to its third line and to the RUN option, giving 42 and 43, and the RUN option runs
  // last.
  app.Write("script.txt",
            "ExpEval WRITE('a.txt';-3;'first')\r\n"
            "ExpEval N=6*7\r\n"
            "ExpEval,WRITE('b.txt';-3;FN$TRIM(N))\n");
  const ProgramResult r =
      app.Run(kLedger, {"/INPUT:script.txt", "/RUN:'ExpEval WRITE('c.txt';-3;FN$TRIM(N+1))'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("a.txt"), "first");
  EXPECT_EQ(app.Read("b.txt"), "42");
  EXPECT_EQ(app.Read("c.txt"), "43");
}

TEST(TasksTest, AnUnknownTaskFailsWithMessage0031) {
  for (const ProgramCase& c : kBothPrograms) {
    SCOPED_TRACE(c.fixture);
    AppFolder app(c.fixture);
    const ProgramResult r = app.Run(c.program, {"/RUN:'NoSuchTask X'"});
    // An unknown task name is a bad-input failure reported as a fatal error.
    EXPECT_EQ(r.exit_code, engine::kExitBadInput);
    EXPECT_NE(r.err.find("Fatal error: Error BADINPUTDATA: Process not defined"), std::string::npos)
        << r.err;
  }
}

TEST(TasksTest, AFailingExpressionIsTheExitStatus) {
  AppFolder app("ledger");
  // An unclosed parenthesis; only a nonzero status and a fatal error are required, not a
  // particular code.
  const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=('"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Fatal error"), std::string::npos) << r.err;
  // The run still ends normally as far as the run state goes.
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
}

TEST(TasksTest, TheInputScriptRunsUntilALineFails) {
  AppFolder app("ledger");
  // The blank line is passed over without a message, since only one "Process not defined" appears;
  // the failing line stops the script, so neither the later script line nor the RUN option runs.
  app.Write("script.txt",
            "ExpEval WRITE('a.txt';-3;'a')\r\n\r\nNoSuchTask\r\n"
            "ExpEval WRITE('b.txt';-3;'b')\r\n");
  const ProgramResult r =
      app.Run(kLedger, {"/INPUT:script.txt", "/RUN:'ExpEval WRITE('c.txt';-3;'c')'"});
  EXPECT_EQ(r.exit_code, engine::kExitBadInput);
  EXPECT_EQ(Occurrences(r.err, "Process not defined"), 1u) << r.err;
  EXPECT_TRUE(app.Has("a.txt"));
  EXPECT_FALSE(app.Has("b.txt"));
  EXPECT_FALSE(app.Has("c.txt"));
}

TEST(TasksTest, LedgerAcceptsLnManMainAndBillingOpensItsDocumentWindow) {
  AppFolder ledger("ledger");
  // The ledger's LnManMain ends with 0, while billing's opens its document window and fails naming
  // the missing INVOICES.PAN screen file.
  ProgramResult r = ledger.Run(kLedger, {"/RUN:'LnManMain INVOICES'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  AppFolder billing("billing");
  // The document window: a screen file that is not there is named.
  r = billing.Run(kBilling, {"/RUN:'LnManMain INVOICES'"});
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput);
  EXPECT_NE(r.err.find("INVOICES.PAN"), std::string::npos) << r.err;
}

TEST(TasksTest, EachProgramGivesItsOwnTasksAndTheEngineTheRest) {
  const struct {
    const std::string& program;
    const char* fixture;
    const char* line;
    int exit_code;
    const char* said;
  } cases[] = {
      {kLedger, "ledger", "LnNavMain JOURNAL", engine::kExitInputOutput, "JOURNAL.PAN"},
      {kBilling, "billing", "LnNavMain JOURNAL", engine::kExitBadInput, "Process not defined"},
      // Both programs open the maintenance window; a screen file that is not there is named.
      {kLedger, "ledger", "MantMain coaccount", engine::kExitInputOutput, "coaccount.PAN"},
      {kBilling, "billing", "MantMain gacustomer", engine::kExitInputOutput, "gacustomer.PAN"},
      {kBilling, "billing", "FileTrans 128,nosuch", engine::kExitBadInput,
       "There is no data file called nosuch"},
      {kLedger, "ledger", "Perform X", engine::kExitBadInput, "Process not defined"},
  };
  // Each line runs in a fresh folder of its fixture; a task a program does not provide, such as
  // billing's LnNavMain, is "Process not defined", while one it does provide fails later on its
  // missing file.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ": " + c.line);
    AppFolder app(c.fixture);
    const ProgramResult r = app.Run(c.program, {"/RUN:'" + std::string(c.line) + "'"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvendal::e2e
