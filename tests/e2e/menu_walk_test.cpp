// Every option of both bundled menus, chosen as a user would with nothing typed afterwards (each
// window it opens is closed again): none may end in an unavailable task, an error box or a crash,
// nor show a window that reaches past the screen's edge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

// The options of a menu file: (menu and caption, task line) for every indented line.
std::vector<std::pair<std::string, std::string>> MenuOptions(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> options;
  std::string menu;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != '\t') {
      menu = line;
      continue;
    }
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    options.emplace_back(menu + " / " + line.substr(1, comma - 1), line.substr(comma + 1));
  }
  return options;
}

TEST(MenuWalkTest, EveryOptionOfBothMenusRunsWithoutAnErrorOrACrash) {
  for (const ProgramCase& p : kBothPrograms) {
    AppFolder app("");
    const std::filesystem::path source = std::filesystem::path(ORVENDAL_SOURCE_DIR) / p.fixture;
    std::filesystem::copy(source / "app", app.apps(), std::filesystem::copy_options::recursive);
    std::filesystem::copy(source / "demo", app.work(), std::filesystem::copy_options::recursive);
    app.Write("keys.txt", "");
    const auto options = MenuOptions(app.ReadApp(p.prefix.substr(0, 1) + "2MENU.PMT"));
    ASSERT_GT(options.size(), 10u) << p.fixture;
    for (const auto& [caption, task] : options) {
      SCOPED_TRACE(std::string(p.fixture) + ": " + caption + " (" + task + ")");
      ASSERT_EQ(task.find('\''), std::string::npos);
      app.Write("screens.txt", "");
      const ProgramResult r =
          app.Run(p.program, {"/RUN:'" + task + "'"},
                  {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      // Nothing the option shows reaches past the screen's edge.
      for (const std::string& row : RowsCutAtTheEdge(app.Read("screens.txt"))) {
        ADD_FAILURE() << "cut: " << row;
      }
      EXPECT_EQ(r.err.find("FEATUREREMOVED"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
      // A window closed asks in words what it means (it asked a bare "Cancel").
      EXPECT_EQ(r.err.find(": Cancel ["), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
