// Help in the real programs: the About box, the help pages shown in the report window when no
// browser can show them (in English, and in Spanish when that is the language), and the records
// of a help text file, two-digit numbers up to 99 and four-digit ones from 100.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

class HelpApp : public AppFolder {
 public:
  HelpApp() : AppFolder("") { CopyBundledApp("billing", apps()); }
  ProgramResult Help(const std::string& line, const std::string& keys = "Esc\n") const {
    Write("keys.txt", keys);
    std::filesystem::remove(std::filesystem::path(work()) / "screens.txt");
    return Run(kBilling, {"/RUN:'" + line + "'"},
               {{"ORVENDAL_KEYS", "keys.txt"},
                {"ORVENDAL_SCREENS", "screens.txt"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""}});
  }
};

TEST(HelpTest, AboutNamesTheProgramAndItsFolders) {
  HelpApp app;
  const ProgramResult r = app.Help("Help About");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("About: Orvendal Billing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("billing "), std::string::npos) << r.err;
  // The folders as this system writes them.
  EXPECT_NE(r.err.find("Data folder: " + app.work() + "\n"), std::string::npos) << r.err;
}

TEST(HelpTest, TheHelpPagesReadInTheReportWindowInTheUsersLanguage) {
  HelpApp app;
  ProgramResult r = app.Help("Help");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("+- Help Pages -"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Orvendal Billing - Help"), std::string::npos) << screens;
  EXPECT_NE(screens.find("- Delivery notes:"), std::string::npos) << screens;
  EXPECT_EQ(screens.find("<p>"), std::string::npos) << screens;  // the text, not the markup
  // Spanish, set by the application's configuration file.
  app.WriteApp("GACLCFIX.DAT", app.ReadApp("GACLCFIX.DAT") + "L$=_$(0;4;'ES')\r\n");
  r = app.Help("Help");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("Ayuda"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Albaranes"), std::string::npos) << screens;
}

TEST(HelpTest, HelpRecordsUseTwoOrFourDigitNumbers) {
  HelpApp app;
  app.WriteApp("TEST.HLP",
               "05 Short record\r\n05 Its text.\r\n"
               "0150 Long record\r\n0150 Number 150, first line.\r\n0150 Second line.\r\n");
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"Help TEST.HLP,5", "Short record: Its text."},
      {"Help TEST.HLP,150", "Long record: Number 150, first line."},
      {"Help TEST.HLP,7", "File Not Found"},
      {"Help NOSUCH.HLP,5", "NOSUCH.HLP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramResult r = app.Help(c.line, "Enter\n");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

// F1 in a window shows the help record its HELP$ names: the customers' maintenance window, the
// delivery notes and the company settings form, as the menus open them.
TEST(HelpTest, F1ShowsTheWindowsHelp) {
  HelpApp app;
  const struct {
    const char* task;
    const char* said;
  } cases[] = {
      {"MantMain GASCREEN;3,3,-1,-1,3", "Customers: Type a code and Enter to find a customer"},
      {"LnManMain GADOCS;1,1,-1,-1,7", "Delivery notes: Type the note number and Enter"},
      {"AcceptRun GAFORMS,1", "Company settings: The company's name, its currency"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    const ProgramResult r = app.Help(c.task, "F1\nEnter\nEsc\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // A HELP$ naming no record says the page is not defined, and what was asked.
  std::string screens = app.ReadApp("GASCREEN.PPN");
  screens.replace(screens.find("GAHELP.HLP,3"), 12, "nowhere");
  app.WriteApp("GASCREEN.PPN", screens);
  const ProgramResult r = app.Help(cases[0].task, "F1\nEnter\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Help Pages: Help Page not defined"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvendal::e2e
