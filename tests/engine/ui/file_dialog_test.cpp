// The file dialogs: filters and default names by file type, and choosing by keys in a folder of
// files and sub-folders: a pattern typed filters, a folder is entered, a file is chosen from the
// list or by name, Esc cancels, an open dialog refuses a file that does not exist.
#include "engine/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/process_env.h"
#include "engine/core/string_slots.h"
#include "engine/ui/screen_render.h"
#include "engine/ui/window_stack.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class FolderEnv : public ProcessEnv {
 public:
  bool Variable(std::string_view, std::string*) override { return false; }
  std::string CurrentFolder() override { return folder; }
  std::string ProgramFolder() override { return folder; }
  bool OnTerminal() override { return false; }
  std::string folder;
};

class FileDialogTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dir_.Write("a.PAN", "");
    dir_.Write("b.pan", "");
    dir_.Write("c.TXT", "");
    std::filesystem::create_directory(dir_ / "sub");
    dir_.Write("sub/d.PAN", "");
    env_.folder = dir_.path().string();
    SetProcessEnv(&env_);
    main_ = OpenMain();
    (void)WinPump();
  }
  void TearDown() override {
    SetProcessEnv(nullptr);
    UiFixture::TearDown();
  }
  std::string Choose(bool save, uint16_t flags, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) EXPECT_TRUE(host_.QueueLine(key)) << key;
    return ChooseFile(save, flags);
  }
  testing::TempFolder dir_;
  FolderEnv env_;
  WinHandle main_ = kNoWindow;
};

TEST_F(FileDialogTest, FiltersAndDefaultNamesFollowTheFileType) {
  EXPECT_EQ(FileTypeFilter(2), "Screen Files (*.PAN),*.PAN,All Files (*.*),*.*");
  EXPECT_EQ(FileTypeFilter(10), "FileStruct Files (*.DAT),*.DAT,All Files (*.*),*.*");
  EXPECT_EQ(FileTypeFilter(9), "All Files (*.*),*.*");
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvAppName, StrLit("CO")), kOk);
  EXPECT_EQ(DefaultFileName(1), "??DICC.DAT");
  EXPECT_EQ(DefaultFileName(1 | kChooseAppPrefix), "CODICC.DAT");
  EXPECT_EQ(DefaultFileName(2), "*.PAN");
  EXPECT_EQ(DefaultFileName(2 | kChooseAppPrefix), "CO*.PAN");
}

TEST_F(FileDialogTest, AFileIsChosenFromTheListOrByName) {
  struct Case {
    const char* name;
    bool save;
    std::vector<std::string> keys;
    std::string chosen;
  };
  const std::string sub = dir_.path().string() + "/sub";
  const Case cases[] = {
      // The list starts with the screen files; Down goes to it: ../, sub/, a.PAN, b.pan.
      {"from the list", false, {"Down", "Down", "Down", "Enter"}, "a.PAN"},
      {"a pattern typed", false, {"text:*.TXT", "Enter", "Down", "Down", "Down", "Enter"}, "c.TXT"},
      {"into a folder", false, {"text:sub", "Enter", "text:d.PAN", "Enter"}, sub + "/d.PAN"},
      {"a new name to save", true, {"text:new.PAN", "Enter"}, "new.PAN"},
      {"cancelled", false, {"Down", "Esc"}, ""},
      // A file that is not there is refused; the dialog stays for another name.
      {"missing", false, {"text:none.PAN", "Enter", "Enter", "text:b.pan", "Enter"}, "b.pan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    EXPECT_EQ(Choose(c.save, 2, c.keys), c.chosen);
    EXPECT_EQ(StackTop(), main_);
  }
  ASSERT_FALSE(host_.boxes().empty());
  EXPECT_NE(host_.boxes().back().text.find("none.PAN"), std::string::npos);
}

TEST_F(FileDialogTest, TheDialogShowsTheNameTheTypeTheFolderAndTheList) {
  testing::TempFolder logs;
  ASSERT_EQ(host_.SetScreenLog(logs / "screens.txt"), kOk);
  EXPECT_EQ(Choose(false, 2, {"Esc"}), "");
  (void)host_.SetScreenLog("");
  const std::string screen = logs.Read("screens.txt");
  EXPECT_NE(screen.find("+- Open -"), std::string::npos) << screen;
  EXPECT_NE(screen.find("File name: *.PAN__"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Type: Screen Files (*.PAN)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Folder: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("sub/"), std::string::npos) << screen;
  EXPECT_NE(screen.find("b.pan"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("c.TXT"), std::string::npos) << screen;
}

}  // namespace
}  // namespace engine
