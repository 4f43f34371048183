// Error and site names, the built-in catalogue, message codes and inline defaults, status and
// report texts, the language file (replacement, gaps, range and size limits) and LANGVARS.
#include "engine/core/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "support/core_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using testing::Show;

// Wraps text without copying, so the string must outlive the returned reference.
StrRef S(std::string_view text) { return StrView(text); }

// The language, the application's catalogue and the LANGVARS evaluator are global, so they are
// reset before and after each test. SetLanguage sets the environment language slot, and Msg
// renders the text for a code string.
class MessagesTest : public testing::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    LanguageReset();
    SetAppCatalogue(StrLit(""));
    SetLangVarsEvaluator(nullptr);
  }
  void TearDown() override {
    LanguageReset();
    SetAppCatalogue(StrLit(""));
    SetLangVarsEvaluator(nullptr);
    CoreFixture::TearDown();
  }
  void SetLanguage(std::string_view code) {
    ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvLanguage, S(code)), kOk);
  }
  std::string Msg(std::string_view code_text) { return Show(Message(S(code_text))); }

  testing::TempFolder dir_{true};
};

// Unnamed codes, zero, out-of-range values and kNothing all fall back to "Undefined".
TEST_F(MessagesTest, ErrorNamesFollowTheirCodes) {
  const struct {
    uint16_t code;
    const char* name;
  } cases[] = {
      {kUserCanceled, "User Canceled"},
      {kOutOfData, "Out of Data"},
      {kTypeMismatch, "Type Mismatch"},
      {kOutOfMemory, "OUTOFMEMORY"},
      {kStringTooLong, "STRINGTOOLONG"},
      {kFileNotFound, "File Not Found"},
      {kSystemCmdError, "SYSTEMCMDERROR"},
      {kPermissionDenied, "Permission Denied"},
      {kVariableScreenField, "Variable ScreenField"},
      {kDataAlreadyExist, "Data Already exist"},
      {kGraphicSupportLow, "Graphic Support Low"},
      {kDetailOnly, "Undefined"},
      {0, "Undefined"},
      {50, "Undefined"},
      {174, "Undefined"},
      {182, "Undefined"},
      {186, "Data Damaged"},
      {187, "Undefined"},
      {300, "Undefined"},
      {kNothing, "Undefined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Show(ErrorName(c.code)), c.name);
  }
  // Every code from 122 to 185 has a name, except the two the engine never gave one.
  for (uint16_t code = kUserCanceled; code <= kGraphicSupportLow; ++code) {
    SCOPED_TRACE(code);
    // The comparison must hold exactly for 174 and 182 and fail for every other code in the range.
    EXPECT_EQ(Show(ErrorName(code)) == "Undefined", code == 174 || code == 182);
  }
}

TEST_F(MessagesTest, SiteNamesFollowTheirNumbers) {
  EXPECT_EQ(Show(SiteName(kSiteStringInit)), "STRINGINIT");
  EXPECT_EQ(Show(SiteName(kSiteMallocAcums)), "Malloc-MemAcums");
  EXPECT_EQ(Show(SiteName(kSiteFormatStrings)), "FormatStrings");
  EXPECT_EQ(Show(SiteName(kSiteStreams)), "Streams");
  EXPECT_EQ(Show(SiteName(kSiteHtmlScan)), "HtmlScan");
  // An unknown site number gives an empty name rather than a placeholder.
  EXPECT_EQ(Show(SiteName(0)), "");
  EXPECT_EQ(Show(SiteName(23)), "");
}

// The texts are checked byte for byte: note the trailing space of 8 and the "\n\r" order inside
// 33.
TEST_F(MessagesTest, TheBuiltInCatalogueHoldsTheEngineTextsAsWritten) {
  const struct {
    uint16_t code;
    std::string_view text;
  } cases[] = {
      {1, "Unable to initialize String area"},
      {5, "Process completed successfully"},
      {8, "Warning "},
      {11, "Yy,Nn"},
      {13, "Fatal error"},
      {17, "Wrong parameters for the screen field %s\r\n (%s)"},
      {19, ".,'0123456789.-D',' NY','  ,NO,YES'"},
      {33,
       "Remember to make your backup copies.\n\r"
       "Close the program? Open screens: %i, windows: %i"},
      {39, "Continue?"},
      {40, "View Log?"},
      {89, "record images,fixed-width lines,CSV,list"},
      {101, "%s: %s counted"},
      {106, "record,records"},
      {90, "Database access"},
      {110, "'Reports','\tCreate New,[$]','\tReports,[$]%APNAME%report.ppn'"},
      {120, "'Help','\tHelp,Help','\tAbout,Help About'"},
      {121, "Only the server-side copy was made"},
      {130, "Exit,Print,Save"},
      {131, "changed by another user"},
      {132, "Please check"},
      {146, "the file taken as: %s"},
      {148, "'Spreadsheet (;, decimal comma)','Plain (,)'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Show(Message(c.code)), c.text);
  }
  const std::string transactions = Show(Message(111));
  // Message 111 is checked only by its first 31 and last 16 characters.
  EXPECT_EQ(transactions.substr(0, 31), "'Transactions','\tExport','\t\tRel");
  EXPECT_EQ(transactions.substr(transactions.size() - 16), "Predefined,[$]0'");

  // Exactly the codes of the catalogue have texts.
  auto listed = [](uint16_t code) {
    // Texts exist for 1–68, 70–75, 77, 80–121 and 130–149. So 69, 76, 78, 79, 122–129 and
    // everything above 149 are empty, including 1001–1100 while no application block is set.
    return (code >= 1 && code <= 68) || (code >= 70 && code <= 75) || code == 77 ||
           (code >= 80 && code <= 109) || (code >= 110 && code <= 121) ||
           (code >= 130 && code <= 149);
  };
  for (uint16_t code = 1; code <= 1100; ++code) {
    SCOPED_TRACE(code);
    StrAreaScope scope;
    const StrRef text = Message(code);
    // A missing text is an empty string, never a status value.
    ASSERT_FALSE(text.IsStatus());
    EXPECT_EQ(!text.empty(), listed(code));
  }
}

// The prompts and results of the data transfers are in the user's words: none names the
// engine's own terms for them.
TEST_F(MessagesTest, TheTransferTextsShowNoEngineTerms) {
  const uint16_t codes[] = {51, 52, 55, 56, 57, 81,  85,  86,  87,  88,  94,
                            95, 96, 97, 98, 99, 100, 101, 102, 103, 133, 141};
  for (const uint16_t code : codes) {
    SCOPED_TRACE(code);
    const std::string text = Show(Message(code));
    ASSERT_FALSE(text.empty());
    // The search is case-sensitive and matches inside words, so "Table" also rules out "Tables".
    for (const char* term : {"Transaction", "Relational", "Table", "Expresion", "Target", "rows",
                             "Configuration", "Capture", "selector"}) {
      EXPECT_EQ(text.find(term), std::string::npos) << term << " in " << text;
    }
  }
}

// A code is exactly four digits, not all zero, followed by the end, a space or a colon. Text after
// the separator is an inline default that beats the built-in text: "0031 Own default" gives "Own
// default". A non-code comes back unchanged.
TEST_F(MessagesTest, OnlyFourDecimalDigitsMakeAMessageCode) {
  const struct {
    std::string_view text;
    bool code;
    std::string_view message;
  } cases[] = {
      {"0031", true, "Process not defined"},
      {"0031 Own default", true, "Own default"},
      {"0031:Own default", true, "Own default"},
      {"0069", true, ""},
      {"0069 Default", true, "Default"},
      {"12.5", false, "12.5"},
      {" 100", false, " 100"},
      {"00312", false, "00312"},
      {"0031abc", false, "0031abc"},
      {"0000", false, "0000"},
      {"003", false, "003"},
      {"Total", false, "Total"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsMessageCode(S(c.text)), c.code);
    EXPECT_EQ(Msg(c.text), c.message);
  }
  // A status value passed to Message comes out as the same status.
  EXPECT_EQ(StrCheck(Message(StrError(kOutOfMemory))), kOutOfMemory);
}

TEST_F(MessagesTest, TheApplicationRegistersItsOwnBlock) {
  EXPECT_EQ(Msg("1001"), "");
  // Entries are "NNNN text" separated by tabs. A tab inside quotes stays part of the text, and
  // commas need no quoting.
  SetAppCatalogue(StrLit("1001 Delete Full Entry?\t1002 'a\tb' quoted\t1010 Last,One"));
  EXPECT_EQ(Msg("1001"), "Delete Full Entry?");
  EXPECT_EQ(Msg("1002"), "'a\tb' quoted");
  EXPECT_EQ(Msg("1010"), "Last,One");
  // Codes inside the block that the catalogue skips are empty.
  EXPECT_EQ(Msg("1003"), "");
  EXPECT_EQ(Msg("0999"), "");
}

TEST_F(MessagesTest, StatusAndReportTexts) {
  EXPECT_EQ(Show(StatusText(kOk)), "Process completed successfully");
  EXPECT_EQ(Show(StatusText(50)), "Warning ");
  EXPECT_EQ(Show(StatusText(kDetailOnly)), "Undefined");
  EXPECT_EQ(Show(StatusText(kOutOfMemory)), "OUTOFMEMORY");
  EXPECT_EQ(Show(ErrorReportText(kUserCanceled)), "User Canceled");
  // Cancels read as their name alone. Errors get the "Error " prefix, then the latched site in
  // parentheses and ": detail" when there are any.
  EXPECT_EQ(Show(ErrorReportText(kOutOfMemory)), "Error OUTOFMEMORY");

  SetDetail(StrLit("Only the detail"));
  EXPECT_EQ(Show(StatusText(kDetailOnly)), "Only the detail");
  // kDetailOnly and kBadUserData show the detail text in place of a name.
  EXPECT_EQ(Show(StatusText(kBadUserData)), "Only the detail");
  DetailClear();

  // A failed format latches 146 at FormatStrings.
  EXPECT_EQ(StrCheck(StrFormat(3, StrLit("%s"), {StrLit("toolong")})), kStringTooLong);
  EXPECT_EQ(Show(ErrorReportText(kStringTooLong)), "Error STRINGTOOLONG(FormatStrings)");
  SetDetail(StrLit("A.DAT"));
  EXPECT_EQ(Show(ErrorReportText(kStringTooLong)), "Error STRINGTOOLONG(FormatStrings): A.DAT");
  // 0xFFFF stands for the latched code.
  EXPECT_EQ(Show(StatusText(kNothing)), "STRINGTOOLONG");
  EXPECT_EQ(Show(ErrorReportText(kNothing)), "Error STRINGTOOLONG(FormatStrings): A.DAT");
  LatchClear();
  EXPECT_EQ(Show(StatusText(kNothing)), "Undefined");
  // With the latch cleared there is no site in parentheses, but the detail is still appended.
  EXPECT_EQ(Show(ErrorReportText(kFileNotFound)), "Error File Not Found: A.DAT");
}

TEST_F(MessagesTest, ALanguageFileReplacesTextsAndKeepsItsGapsEmpty) {
  SetLanguage("ES");
  dir_.Write("QN_LANG_ES.MSJ",
             "0001 Uno\r\n0003 Tres\\nlineas\r\n0031 Proceso no definido\r\n0033\r\n");
  // The first lookup loads the file. Its state is kLoaded from then on.
  EXPECT_EQ(Msg("0001"), "Uno");
  EXPECT_EQ(LanguageTableState(), LanguageState::kLoaded);
  EXPECT_EQ(Msg("0002"), "");  // skipped by the file
  // The two characters "\n" in the file become CRLF.
  EXPECT_EQ(Msg("0003"), "Tres\r\nlineas");
  // The language file's text beats an inline default.
  EXPECT_EQ(Msg("0031 Process not defined"), "Proceso no definido");
  // A code listed with no text is empty, not built-in.
  EXPECT_EQ(Msg("0033"), "");
  // Outside the file's range the built-in texts and the inline defaults stay.
  EXPECT_EQ(Msg("0034"), "Application Selector");
  EXPECT_EQ(Msg("0034 Selector"), "Selector");
  SetAppCatalogue(StrLit("1001 Delete Full Entry?"));
  EXPECT_EQ(Msg("1001"), "Delete Full Entry?");

  // Loaded once for the run, until reset.
  dir_.Write("QN_LANG_ES.MSJ", "0001 Otro\r\n");
  // The table is read once, so the rewritten file has no effect until LanguageReset.
  EXPECT_EQ(Msg("0001"), "Uno");
  LanguageReset();
  EXPECT_EQ(Msg("0001"), "Otro");
  // The new file ends at 0001, so 0003 is outside it and built-in again.
  EXPECT_EQ(Msg("0003"), "Memory Leaks Detected");
}

// A line is kept only if it is a valid code above the last kept code. Blank lines are skipped too.
TEST_F(MessagesTest, LinesThatAreNotInOrderOrNotCodesAreSkipped) {
  SetLanguage("FR");
  dir_.Write("QN_LANG_FR.MSJ",
             "0005 cinq\n"
             "0003 trois\n"   // not above the previous code
             "0005 encore\n"  // nor is this
             " 006 six\n"     // not a code
             "12.5 x\n"
             "0000 zero\n"
             "\n"
             "0007 sept\n");
  EXPECT_EQ(Msg("0005"), "cinq");
  // 0006 lies between the kept 0005 and 0007, so it is an empty gap.
  EXPECT_EQ(Msg("0006"), "");
  EXPECT_EQ(Msg("0007"), "sept");
  // Codes below the file's first kept code, 0005, stay built-in.
  EXPECT_EQ(Msg("0003"), "Memory Leaks Detected");
  EXPECT_EQ(Msg("0004"), "File not found:%s");
}

TEST_F(MessagesTest, ALanguageFileKeepsAtMost256CodesAndTheRestStayBuiltIn) {
  SetLanguage("DE");
  std::string file;
  for (int code = 1000; code < 1300; ++code) {
    file += std::to_string(code) + " de" + std::to_string(code) + "\r\n";
  }
  dir_.Write("QN_LANG_DE.MSJ", file);
  SetAppCatalogue(StrLit("1255 app1255\t1256 app1256\t1299 app1299"));
  EXPECT_EQ(Msg("1000"), "de1000");
  // 1000 through 1255 are 256 codes, the limit. From 1256 on the application block or the inline
  // default answers.
  EXPECT_EQ(Msg("1255"), "de1255");
  EXPECT_EQ(Msg("1256"), "app1256");
  EXPECT_EQ(Msg("1299"), "app1299");
  EXPECT_EQ(Msg("1298 fallback"), "fallback");
  // 0013 lies below the table's range, so it keeps the built-in text.
  EXPECT_EQ(Msg("0013"), "Fatal error");

  // A gap that would pass the limit ends the table before it.
  LanguageReset();
  dir_.Write("QN_LANG_DE.MSJ", "0001 eins\r\n0400 vierhundert\r\n");
  // 0001 to 0400 would span 400 codes, more than 256, so the table holds only 0001.
  EXPECT_EQ(Msg("0001"), "eins");
  EXPECT_EQ(Msg("0002"), "Unable to Complete Initialization");
}

TEST_F(MessagesTest, TheLanguageFileIsFoundAlongTheSearchPathOrByAnyLanguage) {
  std::filesystem::create_directory(dir_.path() / "lang");
  // The file name is lowercase on disk, yet the uppercase name built from the language finds it.
  dir_.Write("lang/qn_lang_it.msj", "0020 Annulla\r\n");
  // The search path is comma-separated, and a folder that does not exist is passed over.
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvSearchPath, StrLit("nowhere,lang")), kOk);
  SetLanguage("IT");
  EXPECT_EQ(Msg("0020"), "Annulla");

  LanguageReset();
  SetLanguage("");
  EXPECT_EQ(Msg("0020"), "Annulla");  // no language set: the first file of any language

  LanguageReset();
  SetLanguage("EN");
  EXPECT_EQ(Msg("0020"), "Cancel");
  // With no EN file nothing loads, so the built-in texts stay and the state is kBuiltIn.
  EXPECT_EQ(LanguageTableState(), LanguageState::kBuiltIn);
}

TEST_F(MessagesTest, LanguageIndexAndLanguageFileNames) {
  const struct {
    std::string_view language;
    uint16_t index;
  } languages[] = {{"EN", 1}, {"ES", 2}, {"IT", 5}, {"XX", 0}, {"", 0}};
  for (const auto& c : languages) {
    SCOPED_TRACE(c.language);
    SetLanguage(c.language);
    // EN is 1, ES 2 and IT 5. An unknown or empty language gives 0.
    EXPECT_EQ(LanguageIndex(), c.index);
  }
  SetLanguage("DE");
  const struct {
    std::string_view name;
    int index;
    std::string_view result;
  } names[] = {
      {"HELP.HLP", 2, "HELP_es.HLP"},  {"HELP", 3, "HELP_fr"},
      {"A.B.C", 5, "A.B_it.C"},        {"dir.x\\HELP", 1, "dir.x\\HELP_en"},
      {"HELP.HLP", -1, "HELP_de.HLP"}, {"HELP.HLP", 0, "HELP.HLP"},
      {"HELP.HLP", 6, "HELP.HLP"},     {"", 1, "_en"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(LanguageFileName(S(c.name), c.index)), c.result);
  }
}

TEST_F(MessagesTest, TheApplicationPrefixIsTheStartOfTheApplicationCode) {
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvAppName, StrLit("COLDGR01:Orvendal")), kOk);
  // The prefix is the first two characters. A shorter name is used whole.
  EXPECT_EQ(Show(AppPrefix()), "CO");
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvAppName, StrLit("X")), kOk);
  EXPECT_EQ(Show(AppPrefix()), "X");
}

// A stand-in for the expression evaluator: records each statement; a variable whose name
// starts with BAD fails with 147 (its statement as detail), one starting with WARN gives 5.
std::vector<std::string> g_statements;
Status RecordingEvaluator(StrRef statement) {
  // Records before checking, so failing statements appear in g_statements as well.
  g_statements.push_back(ToString(statement));
  // ReportStatus sets the statement as the detail and returns kSyntaxError.
  if (statement.view().starts_with("BAD")) return ReportStatus(kSyntaxError, statement);
  if (statement.view().starts_with("WARN")) return 5;
  return kOk;
}

// With the application name set, the prefix is "CO" and the file read is COLANGVARS.DAT.
class LangVarsTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    g_statements.clear();
    ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvAppName, StrLit("COLDGR01:Orvendal")), kOk);
  }
};

// Each "name=code" line becomes a statement with spaces around '=' removed. A name ending in '$'
// gets its text in quotes, and other names get it bare. Blank lines and lines without '=' are
// skipped. Loading goes on after a failure and returns the first one.
TEST_F(LangVarsTest, AssignsMessageTextsAndReportsTheFirstFailure) {
  dir_.Write("COLANGVARS.DAT",
             "TITLE$=0013\r\n"
             "COUNT = 0005\r\n"
             "BAD1=0014\r\n"
             "   \r\n"
             "no assignment here\r\n"
             "BAD2=0020\r\n"
             "WARN=0020\r\n"
             "LOCALE$=0019\r\n");
  SetLangVarsEvaluator(RecordingEvaluator);
  EXPECT_EQ(LoadLangVars(), kSyntaxError);
  EXPECT_EQ(g_statements, (std::vector<std::string>{
                              "TITLE$=\"Fatal error\"",
                              "COUNT=Process completed successfully",
                              "BAD1=Information Request",
                              "BAD2=Cancel",
                              "WARN=Cancel",
                              "LOCALE$=\".,'0123456789.-D',' NY','  ,NO,YES'\"",
                          }));
  // The detail keeps BAD1's statement and adds its source line "BAD1=0014". BAD2's later failure
  // does not change it.
  EXPECT_EQ(Show(DetailText()), "BAD1=Information Request\r\nBAD1=0014");
}

TEST_F(LangVarsTest, AMissingFileIsNothingAndNoEvaluatorCannotSucceed) {
  SetLangVarsEvaluator(RecordingEvaluator);
  // A missing COLANGVARS.DAT is not an error and runs nothing.
  EXPECT_EQ(LoadLangVars(), kOk);
  EXPECT_TRUE(g_statements.empty());

  dir_.Write("COLANGVARS.DAT", "WARN=0020\r\nOK=0005\r\n");
  EXPECT_EQ(LoadLangVars(), kOk);  // a warning is not a failure
  EXPECT_EQ(g_statements.size(), 2u);

  SetLangVarsEvaluator(nullptr);
  // With no evaluator, the first statement fails with kExpCalcError, which is latched with that
  // statement as the detail.
  EXPECT_EQ(LoadLangVars(), kExpCalcError);
  EXPECT_EQ(Show(DetailText()), "WARN=Cancel");
  EXPECT_EQ(LatchedCode(), kExpCalcError);

  dir_.Write("COLANGVARS.DAT", "X=12.5\r\n");
  SetLangVarsEvaluator(RecordingEvaluator);
  DetailClear();
  // A value that is not a message code fails with kBadInputData, and its line becomes the detail.
  EXPECT_EQ(LoadLangVars(), kBadInputData);
  EXPECT_EQ(Show(DetailText()), "X=12.5");
}

}  // namespace
}  // namespace engine
