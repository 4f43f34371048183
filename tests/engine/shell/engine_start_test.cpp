// The program start as a module drives it: the module callback's codes, identity and paths, the
// dictionary's search along DPATH, configuration, the start-up trace, failures shown to the
// user; the start menu with INPUT, RUN and OUTPUT; the end and its exit status.
#include "engine/shell/engine_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/file_system_faults.h"
#include "engine/core/process_env.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/variables.h"
#include "engine/shell/run_state.h"
#include "engine/ui/headless_host.h"
#include "shell_fixture.h"

namespace engine {
namespace {

// Every code RecordingModule receives, in order. It is cleared in SetUp and before a second start
// within a test.
std::vector<uint16_t> g_codes;

// Behaves like a plain module callback, forwarding only kModuleConfigure codes to ModuleConfigure,
// and records each code it is given.
Status RecordingModule(uint16_t code) {
  g_codes.push_back(code);
  if ((code & 0xF) == kModuleConfigure) return ModuleConfigure();
  return kOk;
}

class EngineStartTest : public ::testing::Test {
 protected:
  // Each test runs with the temp folder as the current folder and its bin subfolder as the program
  // folder. A headless window host is installed, so boxes that would be shown to the user can be
  // read back instead.
  void SetUp() override {
    g_codes.clear();
    env_.current = dir_.path().string();
    env_.program = (dir_.path() / "bin").string();
    std::filesystem::create_directory(dir_.path() / "bin");
    SetProcessEnv(&env_);
    SetWindowHost(&model_);
    SetMemoryLimits(512, 64);
  }
  void TearDown() override {
    // Runs even when a start failed, so the next test starts from a released engine. Tests that
    // start twice call EngineRelease themselves in between.
    EngineRelease();
    SetWindowHost(nullptr);
    SetProcessEnv(nullptr);
  }

  // The application name and description are the same for every start. Only the command line and
  // the start flags vary.
  Status Start(const std::string& line, uint16_t flags = kStartLoadDictionary) {
    return EngineStart(StrView(line), StrLit("COLDGR01:Orvendal"), StrLit("Orvendal Accounts"),
                       flags, &RecordingModule);
  }
  // A minimal application: dictionary and fixed configuration in `folder` (the program's).
  void Application(const std::string& folder = "bin", const std::string& prefix = "CO") {
    const std::string at = folder + "/";
    std::filesystem::create_directories(dir_.path() / folder);
    dir_.Write(at + prefix + "DICC.DAT", "01*  *00ACCOUNTS\r\n01       010 ACODE\r\n");
    dir_.Write(at + prefix + "CLCFIX.DAT", "FIXED=1\r\n");
  }
  std::string Item(uint16_t item) { return ToString(SlotGet(kGroupEnvironment, item)); }
  // Returns empty when no box was shown, so it can be streamed into an assertion message whether
  // or not a box exists.
  std::string LastBoxText() const { return host_.boxes().empty() ? "" : host_.boxes().back().text; }

  testing::TempFolder dir_{true};
  testing::FakeProcessEnv env_;
  HeadlessHost host_;
  WindowModel model_{host_};
};

TEST_F(EngineStartTest, AStartSetsIdentityAndPathsAndCallsTheModuleInOrder) {
  Application();
  ASSERT_EQ(Start("ledger  --TRACE:0"), kOk) << LastBoxText();
  // A successful start calls the module twice. EngineEnd adds a third code, checked at the end of
  // this test.
  EXPECT_EQ(g_codes, (std::vector<uint16_t>{0x21, 0x22}));
  // The stored command line has the doubled space collapsed and the "--" before TRACE rewritten as
  // "/".
  EXPECT_EQ(Item(kEnvCommandLine), "ledger /TRACE:0");
  EXPECT_EQ(Item(kEnvAppName), "COLDGR01:Orvendal");
  EXPECT_EQ(Item(kEnvAppDescription), "Orvendal Accounts");
  EXPECT_EQ(Item(kEnvLanguage), "EN");
  // The dictionary was found in the program folder, so that folder is the search path. The help
  // folder is built from it with a backslash separator.
  EXPECT_EQ(Item(kEnvSearchPath), env_.program);
  EXPECT_EQ(Item(kEnvHelpFolder), env_.program + "\\Help");
  const std::string locale = Item(kEnvLocale);
  EXPECT_EQ(locale.substr(0, 4), ".,'0");
  EXPECT_EQ(std::count(locale.begin(), locale.end(), '\0'), 2);
  EXPECT_EQ(locale.back(), ' ');
  EXPECT_EQ(SysWord(kSysTrace), 1);
  int16_t fixed = 0;
  EXPECT_TRUE(VarInteger(StrLit("FIXED"), &fixed));
  EXPECT_EQ(fixed, 1);
  // COFSTAT.DAT is written in the current folder: it reads "1" while the application runs and "0"
  // after EngineEnd.
  EXPECT_EQ(dir_.Read("COFSTAT.DAT"), "1");
  EXPECT_TRUE(host_.boxes().empty());
  // The run state is set to ended before EngineEnd, as every test that ends the engine does.
  EXPECT_EQ(RunState(kRunEnded), kOk);
  EXPECT_EQ(EngineEnd(&RecordingModule, kOk), kOk);
  EXPECT_EQ(g_codes.back(), 0x23);
  EXPECT_EQ(dir_.Read("COFSTAT.DAT"), "0");
}

TEST_F(EngineStartTest, ApNameRenamesTheApplicationAndItsFiles) {
  Application("bin", "xy");
  // Here the name "xyz" replaces the application name, and its files take "xy" as their prefix:
  // xyDICC.DAT was found and xyFSTAT.DAT was written.
  ASSERT_EQ(Start("ledger /APNAME:'xyz'"), kOk) << LastBoxText();
  EXPECT_EQ(Item(kEnvAppName), "xyz");
  EXPECT_TRUE(dir_.Has("xyFSTAT.DAT"));
}

TEST_F(EngineStartTest, TheDictionaryIsLookedForInTheDPathFolderWhenTheProgramFolderHasNone) {
  Application("apps");
  dir_.Write("COCLCFIX.DAT", "FIXED=2\r\n");
  ASSERT_EQ(Start("ledger /DPATH:'" + (dir_ / "apps") + "'"), kOk) << LastBoxText();
  // The search path becomes the DPATH folder in which the dictionary was found, not the program
  // folder that had none.
  EXPECT_EQ(Item(kEnvSearchPath), dir_ / "apps");
}

TEST_F(EngineStartTest, TheDictionaryNamesItsFilesAsVariables) {
  Application();
  ASSERT_EQ(Start("ledger"), kOk) << LastBoxText();
  ASSERT_EQ(FileCount(), 1);
  int16_t number = 0;
  // Each file's base name becomes an integer variable holding its file number, here 1 for
  // accounts.
  EXPECT_TRUE(VarInteger(StrLit("accounts"), &number));
  EXPECT_EQ(number, 1);
}

TEST_F(EngineStartTest, AFailedDictionaryLoadIsRetriedFromAnEmptyDictionary) {
  // The program's folder holds a dictionary that fails after defining a file; the DPATH folder
  // a good one. Only the good one's files may remain.
  Application("apps");
  // This dictionary defines a file and then fails on its last line, the line the
  // malformed-dictionary test sees named in the error box.
  dir_.Write("bin/CODICC.DAT", "01*  *00BROKEN\r\n01       010 ACODE\r\n31<00x>\r\n");
  ASSERT_EQ(Start("ledger /DPATH:'" + (dir_ / "apps") + "'"), kOk) << LastBoxText();
  // Only one file remains, and it is the good dictionary's. The file the broken dictionary defined
  // is not kept as file 1.
  ASSERT_EQ(FileCount(), 1);
  EXPECT_EQ(FileBaseName(1).view(), "accounts");
  int16_t number = 0;
  EXPECT_TRUE(VarInteger(StrLit("accounts"), &number));
  EXPECT_EQ(number, 1);
  // The failure in the program folder is not shown, because the retry from DPATH succeeded.
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(EngineStartTest, AMalformedDictionaryEndsTheStartNamingTheLine) {
  Application();
  dir_.Write("bin/CODICC.DAT", "01*  *00BROKEN\r\n01       010 ACODE\r\n31<00x>\r\n");
  // DPATH names the same folder, so the retry meets the same broken dictionary. The start ends
  // with kBadInputData after a single module call.
  EXPECT_EQ(Start("ledger /DPATH:'" + (dir_ / "bin") + "'"), kBadInputData);
  EXPECT_NE(LastBoxText().find("31<00x>"), std::string::npos) << LastBoxText();
  EXPECT_EQ(g_codes, (std::vector<uint16_t>{0x21}));
}

TEST_F(EngineStartTest, AMissingDictionaryIsShownAndEndsTheStartUnlessItIsOptional) {
  dir_.Write("COCLCFIX.DAT", "FIXED=1\r\n");
  // No dictionary is in bin and the DPATH folder does not exist. The start fails with
  // kFileNotFound, and one box titled "Fatal error" names CODICC.DAT.
  EXPECT_EQ(Start("ledger /DPATH:'" + (dir_ / "none") + "'"), kFileNotFound);
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_EQ(host_.boxes()[0].title, "Fatal error");
  EXPECT_NE(LastBoxText().find("CODICC.DAT"), std::string::npos) << LastBoxText();
  EXPECT_EQ(g_codes, (std::vector<uint16_t>{0x21}));
  // The failed start is released and the recorded boxes and codes are cleared before the same
  // start is tried again as optional.
  EngineRelease();
  host_.Clear();
  g_codes.clear();
  // With kStartDictionaryOptional the missing dictionary no longer ends the start. The module
  // receives a different pair of codes from a start that loaded a dictionary.
  EXPECT_EQ(Start("ledger", kStartLoadDictionary | kStartDictionaryOptional), kOk);
  EXPECT_EQ(g_codes, (std::vector<uint16_t>{0x61, 0x62}));
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(EngineStartTest, TheRequiredConfigurationFileMissingIs164NamingIt) {
  Application();
  std::filesystem::remove(dir_.path() / "bin" / "COCLCFIX.DAT");
  EXPECT_EQ(Start("ledger"), kFileNotFound);
  EXPECT_EQ(LastBoxText(), "Error File Not Found: COCLCFIX.DAT");
  // Ending the start over the missing configuration happens before the status file is written.
  EXPECT_FALSE(dir_.Has("COFSTAT.DAT"));
}

TEST_F(EngineStartTest, TheStartUpTraceWritesTheLanguageToLogTxtAndEndsQuietly) {
  Application();
  dir_.Write("log.txt", "old contents\r\n");
  // With this trace value, the start writes the language line to log.txt, replacing its old
  // contents, and ends with kDetailOnly. No box is shown, only the first module call is made and
  // no status file is written.
  EXPECT_EQ(Start("ledger /TRACE:272"), kDetailOnly);
  EXPECT_EQ(dir_.Read("log.txt"), "0,EN\r\n");
  EXPECT_TRUE(host_.boxes().empty());
  EXPECT_EQ(g_codes, (std::vector<uint16_t>{0x21}));
  EXPECT_FALSE(dir_.Has("COFSTAT.DAT"));
}

TEST_F(EngineStartTest, ABrokenQuoteInTheCommandLineIsShownAsABadCommandLine) {
  Application();
  // The unclosed quote is caught before the module is called at all, and the box quotes the whole
  // command line.
  EXPECT_EQ(Start("ledger /APNAME:'xyz"), kBadCommandLine);
  EXPECT_EQ(LastBoxText(), "Error BADCOMMANDLINE: ledger /APNAME:'xyz");
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(EngineStartTest, TheStartMenuRunsTheInputScriptThenTheRunOption) {
  Application();
  // The blank line and the leading spaces are both accepted. A=1 and B=A+1=2 come from the script,
  // and then the RUN option computes C=B*10=20.
  dir_.Write("script.txt", "ExpEval A=1\r\n\r\n  ExpEval B=A+1\r\n");
  ASSERT_EQ(Start("ledger /INPUT:script.txt /OUTPUT:out.txt /RUN:'ExpEval C=B*10'"), kOk);
  EXPECT_EQ(RunStartMenu(StrLit("C2MENU"), CommandLineStartOptions()), kOk);
  int16_t c = 0;
  EXPECT_TRUE(VarInteger(StrLit("C"), &c));
  EXPECT_EQ(c, 20);
  // After the script the input handle is back to 0. The /OUTPUT switch leaves the output handle at
  // 1.
  EXPECT_EQ(SysWord(kSysInHnd), 0);
  EXPECT_EQ(SysWord(kSysOutHnd), 1);
  EXPECT_TRUE(SysWordTest(kSysScrStat, 8));
  EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(EngineStartTest, TheStartMenuRunsTheScriptAndTheTaskItIsGiven) {
  Application();
  dir_.Write("given.txt", "ExpEval A=7\r\n");
  ASSERT_EQ(Start("ledger /RUN:'ExpEval C=1'"), kOk);
  StartOptions options;
  // The options passed in replace the command line's own. given.txt sets A=7, and the run option
  // makes C=A*2=14. Without an output option the output handle stays 0.
  options.input = StrLit("given.txt");
  options.run = StrLit("ExpEval C=A*2");
  EXPECT_EQ(RunStartMenu(StrLit(""), options), kOk);
  int16_t c = 0;
  EXPECT_TRUE(VarInteger(StrLit("C"), &c));
  EXPECT_EQ(c, 14);
  EXPECT_EQ(SysWord(kSysOutHnd), 0);
  // What the command line asked for is what the program runs.
  const StartOptions asked = CommandLineStartOptions();
  EXPECT_EQ(ToString(asked.run), "ExpEval C=1");
  EXPECT_EQ(ToString(asked.input), "");
  EXPECT_FALSE(asked.output);
}

TEST_F(EngineStartTest, AFailingScriptLineStopsTheScriptAndIsShown) {
  Application();
  dir_.Write("script.txt", "ExpEval A=1\r\nNoSuchTask\r\nExpEval B=1\r\n");
  ASSERT_EQ(Start("ledger /INPUT:script.txt"), kOk);
  // NoSuchTask fails with kBadInputData, so the script stops there. B, on the line after it, is
  // never assigned.
  EXPECT_EQ(RunStartMenu(StrLit("C2MENU"), CommandLineStartOptions()), kBadInputData);
  int16_t b = 0;
  EXPECT_FALSE(VarInteger(StrLit("B"), &b));
  EXPECT_EQ(LastBoxText(), "Error BADINPUTDATA: Process not defined");
  EXPECT_EQ(SysWord(kSysInHnd), 0);
  // A line too long to be read whole is refused before any of it runs.
  std::string tail;
  // 20000 copies of ";C=2" make the second line about 80000 characters long. It is refused with
  // kStringTooLong before any part runs, so neither B nor C is set, and D on the third line is
  // never reached.
  for (int i = 0; i < 20000; ++i) tail += ";C=2";
  dir_.Write("long.txt", "ExpEval A=1\r\nExpEval B=1" + tail + "\r\nExpEval D=1\r\n");
  // Released before starting again with the long script, as each start expects a released engine.
  EngineRelease();
  ASSERT_EQ(Start("ledger /INPUT:long.txt"), kOk);
  EXPECT_EQ(RunStartMenu(StrLit("C2MENU"), CommandLineStartOptions()), kStringTooLong);
  for (const char* name : {"B", "C", "D"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(VarInteger(StrFromC(name), &b));
  }
  // The box names the script in upper case together with the number of the refused line.
  EXPECT_EQ(LastBoxText(), "Error STRINGTOOLONG: LONG.TXT, line 2");
}

TEST_F(EngineStartTest, WithoutMenuOrRunOptionThereIsNothingToRun) {
  Application();
  ASSERT_EQ(Start("ledger"), kOk);
  // ResolveStartMenu's results live in the string area. The mark and release around these calls
  // return that space.
  const uint16_t mark = StrAreaMark();
  EXPECT_EQ(ResolveStartMenu(StrLit("")).view(), "");
  EXPECT_EQ(ResolveStartMenu(StrLit("C2MENU")).view(), "C2MENU");
  dir_.Write("COMENU.PPN", "01 MENU$:Files\r\n");
  // An empty menu name resolves to COMENU once COMENU.PPN exists in the current folder; before
  // that, it resolves to empty.
  EXPECT_EQ(ResolveStartMenu(StrLit("")).view(), "COMENU");
  StrAreaRelease(mark);
  EXPECT_EQ(RunStartMenu(StrLit(""), CommandLineStartOptions()), kBadInputData);
  // With a menu the main window opens and, with no key to read, closes after the question.
  host_.Clear();
  // With a menu named, the main window opens. The headless host has no key to give, so the window
  // closes after one yes/no confirmation and the call returns kOk.
  EXPECT_EQ(RunStartMenu(StrLit("C2MENU"), CommandLineStartOptions()), kOk);
  ASSERT_EQ(host_.boxes().size(), 1u);
  EXPECT_EQ(host_.boxes()[0].kind, kBoxYesNo);
}

TEST_F(EngineStartTest, TheEndStatusIsTheFirstFailureAndOnlyAnError) {
  const struct {
    uint16_t status;
    uint16_t result;
  } cases[] = {{0, 0}, {5, 0}, {122, 0}, {127, 0}, {128, 128}, {163, 163}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Application();
    ASSERT_EQ(Start("ledger"), kOk);
    EXPECT_EQ(RunState(kRunEnded), kOk);
    EXPECT_EQ(EngineEnd(&RecordingModule, c.status), c.result);
  }
}

TEST_F(EngineStartTest, AnIndexThatCannotBeSavedAtTheEndIsShownAndIsTheEndStatus) {
  Application();
  // The fault-injecting system wraps the platform one and stays installed from the start on. It
  // must be removed before faults goes out of scope at the end of the test.
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  ASSERT_EQ(Start("ledger"), kOk);
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FieldSet(1, 1, StrLit("A100")), kOk);
  ASSERT_EQ(RecordInsert(1), kFound);
  EXPECT_EQ(RunState(kRunEnded), kOk);
  host_.Clear();
  // Armed only after the insert, so none of the earlier opens fail. The failing open makes
  // EngineEnd return kDiskIO and show a box naming accounts.DIR.
  faults.FailOpen(1);  // the index's temporary file
  EXPECT_EQ(EngineEnd(&RecordingModule, kOk), kDiskIO);
  EXPECT_NE(LastBoxText().find("accounts.DIR"), std::string::npos) << LastBoxText();
  SetFileSystem(nullptr);
}

}  // namespace
}  // namespace engine
