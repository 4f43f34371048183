// Bad input: a missing dictionary, a configuration file that cannot be read, a quote that is
// never closed, options the programs do not read or whose values do not read whole, task scripts,
// screen logs and key scripts that cannot serve, expressions nested too deep, a script line too
// long. Each ends with a clear
// message on standard error and a non-zero exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

// With the dictionary removed, startup ends with the input/output status; the message shows the
// folders searched inside the brackets, just before the file name.
TEST(BadInputTest, AMissingDictionaryIsNamedWithTheFoldersSearched) {
  AppFolder app("ledger");
  app.RemoveApp("CODICC.DAT");
  const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=1'"});
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput);
  EXPECT_NE(r.err.find("Fatal error: Error File Not Found(DataFile): ["), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("]CODICC.DAT"), std::string::npos) << r.err;
  // No COFSTAT.DAT may be left behind when the dictionary cannot be loaded.
  EXPECT_FALSE(app.Has("COFSTAT.DAT"));
}

TEST(BadInputTest, AMalformedDictionaryNamesItsBadLine) {
  // The cases put the malformed line in different places: after a valid header and field line, in
  // the field line itself, or as the only line. Each case gives the text the error must quote.
  const struct {
    const char* dictionary;
    const char* shown;
  } cases[] = {
      {"01*  *00ACCOUNTS\r\n01       010 ACODE\r\n31<00x1010>\r\n", "31<00x1010>"},
      {"01*  *00ACCOUNTS\r\n01       0x0 ACODE\r\n", "0x0 ACODE"},
      {"31<0001010>\r\n", "31<0001010>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dictionary);
    AppFolder app("ledger");
    app.WriteApp("CODICC.DAT", c.dictionary);
    const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=1'"});
    EXPECT_NE(r.exit_code, 0);
    // A non-zero exit with no signal means the program stopped on the error itself instead of
    // crashing.
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("Fatal error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_FALSE(app.Has("COFSTAT.DAT"));
  }
}

TEST(BadInputTest, AConfigurationFileThatCannotBeReadIsNamed) {
  AppFolder app("ledger");
  app.RemoveApp("COCLCFIX.DAT");
  // A folder takes the configuration file's name, so the name exists but cannot be read as a file.
  std::filesystem::create_directory(app.apps() + "/COCLCFIX.DAT");
  const ProgramResult r = app.Run(kLedger, {"/RUN:'ExpEval A=1'"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("COCLCFIX.DAT"), std::string::npos) << r.err;
  EXPECT_FALSE(app.Has("COFSTAT.DAT"));
}

TEST(BadInputTest, AnOptionWithABrokenQuoteIsABadCommandLine) {
  AppFolder app("ledger");
  // The quote opened in /APNAME is never closed, and the message must repeat both arguments joined
  // by one space.
  const ProgramResult r = app.Run(kLedger, {"/APNAME:'xyz", "/RUN:'ExpEval A=1'"});
  EXPECT_EQ(r.exit_code, engine::kExitUsage);
  EXPECT_NE(r.err.find("BADCOMMANDLINE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/APNAME:'xyz /RUN:'ExpEval A=1'"), std::string::npos) << r.err;
}

// Each bad word is refused with 158 naming it, before the program touches any file.
TEST(BadInputTest, BadOptionsAndValuesAreRefusedBeforeAnyFileIsTouched) {
  // Each case holds the arguments and the text expected after "Error BADCOMMANDLINE: ". The
  // "--help=x" and "-RUN:" cases are reported in /NAME form, so dash prefixes are read like the
  // slash.
  const struct {
    std::vector<std::string> args;
    const char* shown;
  } cases[] = {
      {{"/NOSUCH:1", "/RUN:'ExpEval A=1'"}, "/NOSUCH:1: there is no option NOSUCH"},
      {{"/TRACE:abc", "/RUN:'ExpEval A=1'"}, "/TRACE:abc: TRACE takes a whole number"},
      {{"--help=x"}, "/help=x: HELP takes no value"},
      {{"/RUN"}, "/RUN: RUN needs a value"},
      {{"-RUN:"}, "/RUN:: RUN needs a value"},
      {{"/INPUT:/"}, "/INPUT:/: a value holding ':' '/' or '&' is quoted, as in /INPUT:'/'"},
      {{"accounts.txt"}, "accounts.txt: is no option; options are written /NAME:value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    AppFolder app("ledger");
    const ProgramResult r = app.Run(kLedger, c.args);
    EXPECT_EQ(r.exit_code, engine::kExitUsage);
    EXPECT_NE(r.err.find("Error BADCOMMANDLINE: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    // An empty work folder shows the refusal came before any file was created.
    EXPECT_TRUE(std::filesystem::is_empty(app.work()));
  }
}

// A device or a folder given as the task script is refused with its name, and so is a screen log
// that cannot be written; a key script line says what is wrong with it.
TEST(BadInputTest, ScriptsAndLogsThatCannotServeAreRefusedWithTheirNames) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string keys;
    int exit_code;
    const char* shown;
  } cases[] = {
      {{"/INPUT:'/dev/zero'"},
       {},
       "",
       engine::kExitInputOutput,
       "File Opening(Streams): /dev/zero"},
      {{"/INPUT:'..'"}, {}, "", engine::kExitInputOutput, "File Opening(Streams): .."},
      {{"/RUN:'ExpEval A=1'"},
       {{"ORVENDAL_SCREENS", "no/such/folder/screens.txt"}},
       "",
       engine::kExitInputOutput,
       "ORVENDAL_SCREENS: no/such/folder/screens.txt cannot be written (File Not Found)"},
      {{"/RUN:'ExpEval A=1'"},
       {{"ORVENDAL_KEYS", "keys.txt"}},
       "Enter\n\xFF\xFE\n",
       engine::kExitBadInput,
       "ORVENDAL_KEYS: line 2 of keys.txt is not UTF-8 text"},
      {{"/RUN:'ExpEval A=1'"},
       {{"ORVENDAL_KEYS", "keys.txt"}},
       "text:\xE4\xB8\xAD\n",
       engine::kExitBadInput,
       "ORVENDAL_KEYS: line 1 of keys.txt types a character that Windows-1252 cannot hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    AppFolder app("ledger");
    // keys.txt is written only when the case has key text.
    if (!c.keys.empty()) app.Write("keys.txt", c.keys);
    const ProgramResult r = app.Run(kLedger, c.args, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
  }
}

TEST(BadInputTest, AnInputScriptThatDoesNotExistIsNamed) {
  AppFolder app("ledger");
  const ProgramResult r = app.Run(kLedger, {"/INPUT:missing.txt"});
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput);
  // The message gives the script name in upper case, and the run still leaves COFSTAT.DAT holding
  // "0".
  EXPECT_NE(r.err.find("MISSING.TXT"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
}

TEST(BadInputTest, InputTooDeepOrTooLongEndsWithAStatusAndTheRunStateClean) {
  std::string nested;
  // There are 3000 nested FN$TRIM calls here, and the second case uses 3000 bare parentheses. Both
  // are expected to end with OUTOFMEMORY and the internal status.
  for (int i = 0; i < 3000; ++i) nested += "FN$TRIM(";
  nested += "1" + std::string(3000, ')');
  std::string long_line = "ExpEval WRITE(\"first.txt\";-3;1)";
  for (int i = 0; i < 16400; ++i) long_line += ";B=2";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    int exit_code;
    const char* shown;
  } cases[] = {
      {"nested calls",
       {"/RUN:'ExpEval X=" + nested + "'"},
       "",
       engine::kExitInternal,
       "OUTOFMEMORY"},
      {"nested parentheses",
       {"/RUN:'ExpEval X=" + std::string(3000, '(') + "1" + std::string(3000, ')') + "'"},
       "",
       engine::kExitInternal,
       "OUTOFMEMORY"},
      {"a script line too long",
       {"/INPUT:script.txt"},
       long_line + "\r\n",
       engine::kExitBadInput,
       "SCRIPT.TXT, line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFolder app("ledger");
    if (!c.script.empty()) app.Write("script.txt", c.script);
    const ProgramResult r = app.Run(kLedger, c.args);
    // Only the first 400 characters of standard error are printed, since the error output may echo
    // the very long input.
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err.substr(0, 400);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err.substr(0, 400);
    // first.txt must not exist, which shows the WRITE at the start of the long line never ran.
    // COFSTAT.DAT holding "0" shows the run state is left clean.
    EXPECT_FALSE(app.Has("first.txt"));
    EXPECT_EQ(app.Read("COFSTAT.DAT"), "0");
  }
}

}  // namespace
}  // namespace orvendal::e2e
