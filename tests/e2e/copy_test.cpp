// Backup copies and reorganisation in the real program: a backup of billing's data files into a
// folder chosen in the folder chooser, an incremental backup right after it that copies nothing, a
// restore of a damaged file from its copy (the records read back by the independent reader), the
// refusals, and a file whose index was deleted rebuilt by Reorg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kCustomerWidths = "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14";

class CopyApp : public AppFolder {
 public:
  CopyApp() : AppFolder("") {
    CopyBundledApp("billing", apps());
    std::string setup = "FILESELECT 'gacustomer;4'\r\n";
    for (const char* code : {"C00001", "C00002", "C00003"}) {
      setup += std::string("X=FILELOCATE('NEW';3)\r\nCODE{3}='") + code +
               "'\r\nNAME{3}='Customer " + code + "'\r\nRC_INSERT 'gacustomer'\r\n";
    }
    Write("SETUP.PRC", setup);
    EXPECT_EQ(Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  }
  ProgramResult Copy(const std::string& mode, const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(kBilling, {"/RUN:'Copy " + mode + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
  std::vector<std::string> Customers() const {
    std::vector<std::string> codes;
    for (const auto& f : ReadRecordFields(*this, "gacustomer", kCustomerWidths, "1:6")) {
      if (!f.empty()) codes.push_back(f[0]);
    }
    return codes;
  }
};

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(CopyTest, ABackupIsMadeAgainOnlyWhenNeededAndRestoresADamagedFile) {
  CopyApp app;
  // The folder typed into the chooser does not exist yet: it is made, parents and all.
  const std::string backup = app.root() + "/saved/2026/december";
  ProgramResult r = app.Copy("0", "text:" + backup + "\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Process Completed"), std::string::npos) << r.err;
  const std::string data = backup + "/gacustomer.FD";
  ASSERT_TRUE(std::filesystem::exists(data)) << r.err;
  EXPECT_TRUE(std::filesystem::exists(backup + "/gacustomer.DIR"));
  // The copy keeps its source's time.
  EXPECT_EQ(std::filesystem::last_write_time(data),
            std::filesystem::last_write_time(app.work() + "/gacustomer.FD"));
  // Incremental (bit 512 of _AUXSTAT, set by the configuration): nothing to copy; the task ends
  // with 124, a warning (no completion message), which leaves the program's exit status 0.
  app.WriteApp("GACLCFIX.DAT", app.ReadApp("GACLCFIX.DAT") + "_AUXSTAT=512\r\n");
  const ino_t before = Inode(data);
  r = app.Copy("0", "text:" + backup + "\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Inode(data), before);  // not written again
  EXPECT_EQ(r.err.find("Process Completed"), std::string::npos) << r.err;

  // The data file damaged, then restored from the copy chosen in the file dialog.
  app.Write("gacustomer.FD", "broken");
  r = app.Copy("1", "text:" + data + "\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Customers(), (std::vector<std::string>{"C00001", "C00002", "C00003"}));
  EXPECT_FALSE(std::filesystem::exists(app.work() + "/gacustomer.FD.copying"));
}

TEST(CopyTest, WhatCannotBeRestoredIsRefusedAndNothingChanges) {
  CopyApp app;
  const std::string original = app.Read("gacustomer.FD");
  // A file that is no data file of the dictionary: 163.
  app.Write("notes.txt", "x");
  ProgramResult r = app.Copy("1", "text:notes.txt\nEnter\n");
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  // A copy without its index beside it: 164 naming the missing one, nothing replaced.
  std::filesystem::create_directory(app.root() + "/half");
  std::filesystem::copy_file(app.work() + "/gacustomer.FD", app.root() + "/half/gacustomer.FD");
  app.Write("gacustomer.FD", original + "more");
  r = app.Copy("1", "text:" + app.root() + "/half/gacustomer.FD\nEnter\n");
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput) << r.err;
  EXPECT_NE(r.err.find("gacustomer.DIR"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("gacustomer.FD"), original + "more");
  // The dialog cancelled: nothing happens; mode 2 is refused and shown, 3 does nothing.
  r = app.Copy("1", "Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("gacustomer.FD"), original + "more");
  r = app.Copy("2", "");
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("FEATUREREMOVED"), std::string::npos) << r.err;
  EXPECT_EQ(app.Copy("3", "").exit_code, 0);
}

TEST(CopyTest, ReorgRebuildsAFileWhoseIndexWasDeleted) {
  CopyApp app;
  std::filesystem::remove(app.work() + "/gacustomer.DIR");
  // The third file of the dictionary, picked in the table selection.
  app.Write("keys.txt", "Down\nDown\nEnter\n");
  const ProgramResult reorg = app.Run(kBilling, {"/RUN:'Reorg'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(reorg.exit_code, 0) << reorg.err;
  EXPECT_NE(reorg.err.find("Process Completed"), std::string::npos) << reorg.err;
  EXPECT_TRUE(std::filesystem::exists(app.work() + "/gacustomer.DIR"));
  EXPECT_EQ(app.Customers(), (std::vector<std::string>{"C00001", "C00002", "C00003"}));
}

}  // namespace
}  // namespace orvendal::e2e
