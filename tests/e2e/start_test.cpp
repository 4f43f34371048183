// Starting the programs: option spellings, the DPATH folder, expansion of configuration file
// names, the required configuration file, the start-up trace, and the run of the main window
// in a batch run.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

// Each case gives the option in one spelling (double dash, single dash, slash, or NAME=value) and
// what it must lead to: an unquoted value is upper-cased ("xyz" gives "XYZ"), a quoted one keeps
// its case, and the run-state file is the name's first two letters before FSTAT.DAT.
TEST(StartTest, TheApplicationNameOptionWorksInEverySpelling) {
  const struct {
    const char* option;
    const char* name;
    const char* run_state;
  } cases[] = {
      {"--APNAME:XYZ", "XYZ", "XYFSTAT.DAT"},
      {"-apname:xyz", "XYZ", "XYFSTAT.DAT"},
      {"/APNAME:'xyz'", "xyz", "xyFSTAT.DAT"},
      {"APNAME=xyz", "XYZ", "XYFSTAT.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    AppFolder app("ledger");
    // The RUN task writes the application name into name.txt, so the file shows the name the
    // option set.
    const ProgramResult r =
        app.Run(kLedger, {c.option, "/RUN:'ExpEval WRITE('name.txt';-3;_$(0;2))'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("name.txt"), c.name);
    // The run-state file follows the new name, and the ledger's own COFSTAT.DAT is never made.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(app.work()) / c.run_state));
    EXPECT_FALSE(app.Has("COFSTAT.DAT"));
    // The file holds "0": the run ended normally.
    EXPECT_EQ(app.Read(c.run_state), "0");
  }
}

// The RUN option comes before the help or version option, yet ran.txt must stay absent: these
// options answer and end before any task runs or any run state is written.
TEST(StartTest, HelpAndVersionAnswerWithoutStartingTheProgram) {
  const struct {
    const std::string* program;
    const char* option;
    const char* output;
  } cases[] = {
      {&kLedger, "--help", "Usage: ledger [/NAME:value ...]\nAccounts:"},
      {&kBilling, "--help", "Usage: billing [/NAME:value ...]\n"},
      {&kLedger, "/?", "Usage: ledger [/NAME:value ...]\n"},
      {&kBilling, "-help", "Usage: billing [/NAME:value ...]\n"},
      {&kLedger, "--version", "ledger (Orvendal) "},
      {&kBilling, "--version", "billing (Orvendal) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(*c.program) + " " + c.option);
    AppFolder app("ledger");
    const ProgramResult r = app.Run(*c.program, {"/RUN:'ExpEval WRITE('ran.txt';-3;1)'", c.option});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // rfind at position 0 matches only at the start, so the output must begin with the expected
    // text.
    EXPECT_EQ(r.out.rfind(c.output, 0), 0u) << r.out;
    EXPECT_FALSE(app.Has("ran.txt"));
    EXPECT_FALSE(app.Has("COFSTAT.DAT"));
  }
}

TEST(StartTest, HelpNamesTheInstalledCommandAndTheLaunchersOptions) {
  for (const ProgramCase& c : kBothPrograms) {
    const std::string program = c.fixture;
    const std::string command = "orvendal-" + program;
    SCOPED_TRACE(command);
    AppFolder app(c.fixture);
    // The launcher passes its name; --help and --version then name it.
    ProgramResult r = app.Run(c.program, {"--help"}, {{"ORVENDAL_COMMAND", command}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Usage: " + command + " [/NAME:value ...]\n", 0), 0u) << r.out;
    std::string variable = "$ORVENDAL_" + program + "_DATA";
    // Upper-cased in place, so a fixture named ledger gives $ORVENDAL_LEDGER_DATA.
    for (char& ch : variable) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& said :
         {std::string("--demo"), std::string("--data DIR"), std::string("--new-company"), variable,
          std::string("${XDG_CONFIG_HOME:-~/.config}/orvendal/company"),
          "${XDG_DATA_HOME:-~/.local/share}/orvendal/" + program}) {
      EXPECT_NE(r.out.find(said), std::string::npos) << said << " not in\n" << r.out;
    }
    r = app.Run(c.program, {"--version"}, {{"ORVENDAL_COMMAND", command}});
    EXPECT_EQ(r.out.rfind(command + " (Orvendal) ", 0), 0u) << r.out;
    // Run directly, the program names itself.
    r = app.Run(c.program, {"--help"});
    // Without ORVENDAL_COMMAND the usage line uses the bare fixture name.
    EXPECT_EQ(r.out.rfind("Usage: " + program + " [/NAME:value ...]\n", 0), 0u) << r.out;
  }
}

TEST(StartTest, AnUnquotedDPathWithAColonIsRefusedAndAQuotedOneIsWhole) {
  AppFolder app("");
  // Read unquoted, the value would stop at the colon and name another folder.
  ProgramResult r = app.Run(kLedger, {"/DPATH:C:\\APPS", "/RUN:'ExpEval A=1'"});
  // The bare value is refused as a usage error before any folder is looked at.
  EXPECT_EQ(r.exit_code, engine::kExitUsage);
  EXPECT_NE(r.err.find("/DPATH:C:\\APPS: a value holding ':' '/' or '&' is quoted"),
            std::string::npos)
      << r.err;
  // "C:\APPS" is the folder /APPS here, which holds no dictionary.
  r = app.Run(kLedger, {"/DPATH:'C:\\APPS'", "/RUN:'ExpEval A=1'"});
  // Quoted, the whole value is taken; the run then fails on input/output because CODICC.DAT is not
  // found there, and the message gives the folder in brackets before the file name.
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput);
  EXPECT_NE(r.err.find("[C:\\APPS]CODICC.DAT"), std::string::npos) << r.err;
}

TEST(StartTest, ConfigurationFileNamesExpandTheDataFolderAndThePrefix) {
  AppFolder app("ledger");
  // %APPPATH_DATA%\%APNAME%PARINI.DAT is COPARINI.DAT of the data folder, the one the program
  // runs in whatever its name: a statement in it that fails names the file as the system writes
  // it.
  app.Write("COPARINI.DAT", "BROKEN=(\r\n");
  const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=1'"});
  EXPECT_NE(r.exit_code, 0);
  // The path in the message uses forward slashes; no backslash from the configured name survives.
  EXPECT_NE(r.err.find(app.work() + "/COPARINI.DAT"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\\'), std::string::npos) << r.err;
}

TEST(StartTest, FileNamesExpandPathAndEnvironmentVariablesOncePerVariable) {
  AppFolder app("ledger");
  const std::filesystem::path data = std::filesystem::path(app.work());
  std::ofstream(data / "big.dat") << std::string(1234, 'x');
  app.Write("small.dat", "12345");
  // TEMP is set empty and TMPDIR points at the data folder, so the lower-case %temp% must still
  // reach big.dat there, and the unknown %NOSUCHNAME% must expand to nothing, leaving small.dat in
  // the folder the program runs in.
  const ProgramResult r =
      app.Run(kLedger,
              {"/RUN:'ExpEval WRITE('len.txt';-3;FN$TRIM(FN#FLEN('%APPPATH_DATA%\\big.dat')+"
               "FN#FLEN('%temp%\\big.dat')+FN#FLEN('%NOSUCHNAME%small.dat')))'"},
              {{"TMPDIR", data.string()}, {"TEMP", ""}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // 1234 for big.dat through %APPPATH_DATA%, 1234 again through %temp%, and 5 for small.dat give
  // 2473; a name that failed to expand would change the sum.
  EXPECT_EQ(app.Read("len.txt"), "2473");
  // A variable whose value holds its own name is expanded once, and the run ends.
  const ProgramResult self =
      app.Run(kLedger, {"/RUN:'ExpEval L=FN#FLEN('%TEMP%\\x');WRITE('done.txt';-3;'done')'"},
              {{"TEMP", "%TEMP%%TEMP%"}});
  // A repeated expansion would never end, so the run must finish in time before its status is
  // checked.
  EXPECT_FALSE(self.timed_out);
  EXPECT_EQ(self.exit_code, 0) << self.err;
  EXPECT_EQ(app.Read("done.txt"), "done");
}

TEST(StartTest, AMissingRequiredConfigurationFileFailsNamingIt) {
  for (const ProgramCase& c : kBothPrograms) {
    const std::string file = c.prefix + "CLCFIX.DAT";
    SCOPED_TRACE(file);
    AppFolder app(c.fixture);
    app.RemoveApp(file);
    const ProgramResult r = app.Run(c.program, {"/RUN:'ExpEval A=1'"});
    // The missing file is an input/output failure, and the message carries the prefixed file name.
    EXPECT_EQ(r.exit_code, engine::kExitInputOutput);
    EXPECT_NE(r.err.find("Error File Not Found: " + file), std::string::npos) << r.err;
  }
}

TEST(StartTest, TheStartUpTraceWritesLogTxtAndEndsWithoutAWindow) {
  AppFolder app("ledger");
  app.Write("log.txt", "left from before\r\n");
  const ProgramResult r = app.Run(kLedger, {"/TRACE:272"});
  EXPECT_EQ(r.exit_code, 0);
  // The earlier content is gone: the trace rewrites log.txt rather than appending to it.
  EXPECT_EQ(app.Read("log.txt"), "0,EN\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(app.Has("COFSTAT.DAT"));
}

TEST(StartTest, WithoutRunOptionTheMainWindowClosesAfterTheQuestionInABatchRun) {
  for (const ProgramCase& c : kBothPrograms) {
    SCOPED_TRACE(c.fixture);
    AppFolder app(c.fixture);
    // With no options the main window opens; in this batch run the close question is asked exactly
    // once, answered Yes, and the run-state file holds 0 for a normal end.
    const ProgramResult r = app.Run(c.program, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Close the program?"), 1u) << r.err;
    EXPECT_NE(r.err.find("[Yes]"), std::string::npos);
    EXPECT_EQ(app.Read(c.prefix + "FSTAT.DAT"), "0");
  }
}

}  // namespace
}  // namespace orvendal::e2e
