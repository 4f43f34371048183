// The command line: its normalized form, option look-up in its three spellings and cases, values
// read once when the line is set, a quote that is never closed, and the words that are no option
// the engine reads or whose values do not read whole.
#include "engine/shell/command_line.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace engine {
namespace {

class CommandLineTest : public testing::ShellFixture {
 protected:
  // The line is normalized, then set, and the environment slot must hold the normalized text.
  // Releasing to the mark frees the strings made meanwhile.
  void SetLine(const std::string& line) {
    const uint16_t mark = StrAreaMark();
    const StrRef normalized = NormalizeCommandLine(StrView(line));
    ASSERT_FALSE(normalized.IsStatus()) << line;
    ASSERT_EQ(SetCommandLine(normalized), kOk);
    EXPECT_EQ(ToString(SlotGet(kGroupEnvironment, kEnvCommandLine)), ToString(normalized));
    StrAreaRelease(mark);
  }
  // Clearing the command line keeps one test's options from reaching the next.
  void TearDown() override {
    ClearCommandLine();
    ShellFixture::TearDown();
  }
  std::string Option(uint16_t n) {
    const uint16_t mark = StrAreaMark();
    const std::string value = testing::Show(OptionValue(n));
    StrAreaRelease(mark);
    return value;
  }
};

// Blanks are trimmed and collapsed, and "-" or "--" before an option becomes "/". Dashes inside
// the single-quoted RUN value stay. In the double-quoted word, the double blank inside 'a  b'
// still becomes one.
TEST_F(CommandLineTest, NormalizingTrimsCollapsesBlanksAndRewritesDashesOutsideQuotes) {
  const struct {
    const char* line;
    const char* normalized;
  } cases[] = {
      {"  prog   --APNAME:XYZ  ", "prog /APNAME:XYZ"},
      {"prog -apname:xyz -TRACE:1", "prog /apname:xyz /TRACE:1"},
      {"prog /RUN:'ExpEval A%=-1 -B' --X", "prog /RUN:'ExpEval A%=-1 -B' /X"},
      {"prog \"/DPATH:'a  b'\"", "prog \"/DPATH:'a b'\""},
      {"prog", "prog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Text(&NormalizeCommandLine, c.line), c.normalized);
  }
}

// Unquoted values come back upper-case and quoted ones as written. An unquoted C:\APPS stops at
// its ':' and gives "C". '&' starts another option, so OUTPUT reads OUT.TXT. MYAPNAME is not
// APNAME.
TEST_F(CommandLineTest, OptionsAreFoundInEverySpellingAndUnquotedValuesAreUpperCase) {
  const struct {
    const char* line;
    uint16_t option;
    const char* value;
  } cases[] = {
      {"prog.exe --APNAME:XYZ", kOptApName, "XYZ"},
      {"prog.exe -apname:xyz", kOptApName, "XYZ"},
      {"prog.exe /APNAME:'xyz'", kOptApName, "xyz"},
      {"prog.exe APNAME=abc", kOptApName, "ABC"},
      {"prog.exe /DPATH:C:\\APPS", kOptDPath, "C"},
      {"prog.exe /DPATH:'C:\\APPS'", kOptDPath, "C:\\APPS"},
      {"prog.exe /RUN:'ExpEval X%=1' /TRACE:272", kOptRun, "ExpEval X%=1"},
      {"prog.exe /RUN:'ExpEval X%=1' /TRACE:272", kOptTrace, "272"},
      {"prog /RUN:'ExpEval WRITE('out.txt';-3;FN$TRIM(2+3*4))' /TRACE:1", kOptRun,
       "ExpEval WRITE('out.txt';-3;FN$TRIM(2+3*4))"},
      {"prog.exe /INPUT:in.txt&/OUTPUT:out.txt", kOptOutput, "OUT.TXT"},
      {"prog.exe /TRACE:272", kOptApName, ""},
      {"prog.exe /MYAPNAME:X", kOptApName, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetLine(c.line);
    EXPECT_EQ(Option(c.option), c.value);
  }
}

// Options are taken from the line only when SetCommandLine runs. A new line drops every earlier
// value, and after clearing, numbers 0 and kOptionCount + 1 also answer "".
TEST_F(CommandLineTest, ValuesAreReadOnceWhenTheLineIsSetAndEachLineReplacesThemAll) {
  SetLine("prog /APNAME:'xyz' /TRACE:5");
  // A later change of the stored text is no new command line.
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvCommandLine, StrLit("prog /APNAME:other")), kOk);
  EXPECT_EQ(Option(kOptApName), "xyz");
  EXPECT_EQ(ToString(OptionView(kOptTrace)), "5");
  SetLine("prog /RUN:'ExpEval A=1'");
  EXPECT_EQ(Option(kOptApName), "");
  EXPECT_EQ(Option(kOptTrace), "");
  EXPECT_EQ(Option(kOptRun), "ExpEval A=1");
  ClearCommandLine();
  EXPECT_EQ(Option(kOptRun), "");
  EXPECT_EQ(Option(0), "");
  EXPECT_EQ(Option(kOptionCount + 1), "");
}

TEST_F(CommandLineTest, OptionInAnswersThePositionOfTheValueInAList) {
  SetLine("prog /MODE:PRNTOFILE");
  // The answer is the value's position in the comma list, counted from 1, or 0 when it is absent;
  // PRNTOFILE is second, so 2.
  EXPECT_EQ(OptionIn(kOptMode, StrLit("SCREEN,PRNTOFILE")), 2);
  EXPECT_EQ(OptionIn(kOptMode, StrLit("SCREEN,PRINTER")), 0);
  EXPECT_EQ(OptionName(kOptRun).view(), "RUN");
  // HELP has two spellings joined by ';', and 20 gives an empty name.
  EXPECT_EQ(OptionName(kOptHelp).view(), "?;HELP");
  EXPECT_TRUE(OptionName(20).empty());
}

TEST_F(CommandLineTest, AQuoteThatIsNeverClosedIsABadCommandLine) {
  // Status 158 is the bad command line, and its detail holds the whole line as given.
  EXPECT_EQ(Text(&NormalizeCommandLine, "prog /APNAME:'xyz /TRACE:1"), "<status 158>");
  EXPECT_EQ(Detail(), "prog /APNAME:'xyz /TRACE:1");
  EXPECT_EQ(Text(&NormalizeCommandLine, "prog \"/RUN:'a'"), "<status 158>");
}

// Each line is normalized first, so the detail shows the normalized word ("--help=x" is reported
// as "/help=x"). Names pass in all upper or all lower case, but ApName fails. Values holding ':'
// '/' or '&' must be quoted, and empty values are refused.
TEST_F(CommandLineTest, EveryWordMustBeAnOptionTheEngineReadsWithAValueThatReadsWhole) {
  const struct {
    const char* line;
    const char* problem;  // the detail text of 158; empty when the line is good
  } cases[] = {
      {"prog", ""},
      {"\"/my apps/prog\" /APNAME:XYZ -apname:xyz --TRACE:272 APNAME=x", ""},
      {"prog /RUN:'ExpEval WRITE('a.txt';-3;1)' /DPATH:'/srv/apps' /TRACE=-3", ""},
      {"prog /SCRWID:' 80 ' /? -HELP", ""},
      {"prog /NOSUCH:1", "/NOSUCH:1: there is no option NOSUCH"},
      {"prog /ApName:x", "/ApName:x: there is no option ApName"},
      {"prog stray", "stray: is no option; options are written /NAME:value"},
      {"prog /TRACE:abc", "/TRACE:abc: TRACE takes a whole number"},
      {"prog /SCRHIG:24x", "/SCRHIG:24x: SCRHIG takes a whole number"},
      {"prog --help=x", "/help=x: HELP takes no value"},
      {"prog /RUN", "/RUN: RUN needs a value"},
      {"prog /RUN:", "/RUN:: RUN needs a value"},
      {"prog /RUN:''", "/RUN:'': RUN needs a value"},
      {"prog /INPUT:/", "/INPUT:/: a value holding ':' '/' or '&' is quoted, as in /INPUT:'/'"},
      {"prog /DPATH:C:\\APPS",
       "/DPATH:C:\\APPS: a value holding ':' '/' or '&' is quoted, as in /DPATH:'C:\\APPS'"},
      {"prog /APNAME:a&/RUN:b",
       "/APNAME:a&/RUN:b: a value holding ':' '/' or '&' is quoted, as in "
       "/APNAME:'a&/RUN:b'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const uint16_t mark = StrAreaMark();
    const StrRef normalized = NormalizeCommandLine(StrView(c.line));
    ASSERT_FALSE(normalized.IsStatus());
    DetailClear();
    const Status status = CheckCommandLine(normalized);
    StrAreaRelease(mark);
    // An empty problem means the line must pass.
    if (*c.problem == 0) {
      EXPECT_EQ(status, kOk) << Detail();
    } else {
      EXPECT_EQ(status, kBadCommandLine);
      EXPECT_EQ(Detail(), c.problem);
    }
  }
}

// No shell state is needed here. The words are joined with single blanks as typed, and only the
// program, the first word, is wrapped in double quotes when it holds a blank.
TEST(JoinCommandLineTest, ArgumentsAreJoinedAsTypedAndAProgramWithABlankIsQuoted) {
  const char* plain[] = {"/usr/bin/ledger", "/DPATH:'/srv/apps'", "/RUN:'ExpEval X%=1'"};
  EXPECT_EQ(JoinCommandLine(3, plain), "/usr/bin/ledger /DPATH:'/srv/apps' /RUN:'ExpEval X%=1'");
  const char* blank[] = {"/my apps/ledger", "-apname:x"};
  EXPECT_EQ(JoinCommandLine(2, blank), "\"/my apps/ledger\" -apname:x");
}

}  // namespace
}  // namespace engine
