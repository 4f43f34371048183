// Backup copies and reorganisation in the real program: a backup of billing's data files into a
// folder chosen in the folder chooser, an incremental backup right after it that copies nothing, a
// restore of a damaged file from its copy (the records read back by the independent reader), the
// refusals, and a file whose index was deleted rebuilt by Reorg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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
  ProgramResult Copy(const std::string& mode, const std::string& keys,
                     const std::string& faults = "") const {
    Write("keys.txt", keys);
    std::map<std::string, std::string> env = {{"ORVENDAL_KEYS", "keys.txt"}};
    if (!faults.empty()) env["ORVENDAL_FAULTS"] = faults;
    return Run(kBilling, {"/RUN:'Copy " + mode + "'"}, env);
  }
  // The data and index files of the work folder, by name.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work())) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".FD" || ext == ".DIR") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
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
  EXPECT_NE(r.err.find("Process completed"), std::string::npos) << r.err;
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
  EXPECT_EQ(r.err.find("Process completed"), std::string::npos) << r.err;

  // The data file damaged, then restored from the copy chosen in the file dialog.
  app.Write("gacustomer.FD", "broken");
  r = app.Copy("1", "text:" + data + "\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Customers(), (std::vector<std::string>{"C00001", "C00002", "C00003"}));
  EXPECT_FALSE(std::filesystem::exists(app.work() + "/gacustomer.FD.copying"));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Nothing half copied is left under a name of its own or beside it.
void ExpectNoHalfCopy(const std::string& folder) {
  if (!std::filesystem::exists(folder)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    EXPECT_EQ(entry.path().string().find(".copying"), std::string::npos) << entry.path();
  }
}

// A backup on a failing disk (the nth write of the run failing, for every n until a run gets
// through, each on fresh books) ends with a failure, naming the file when its copy failed, and
// every copy it left is whole; the next incremental backup copies what was missing. A restore
// failing at any write leaves the damaged data file and its index as they were.
TEST(CopyTest, ABackupOrARestoreOnAFailingDiskSaysSoAndLeavesNothingHalfCopied) {
  const std::vector<std::string> files = {"gacustomer.DIR", "gacustomer.FD"};
  int copies_failed = 0;
  int index_fault = 0;  // the write whose failure fails the index's copy
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE("backup, write:" + std::to_string(n));
    CopyApp app;
    ASSERT_EQ(app.DataFiles(), files);
    const std::string backup = app.root() + "/saved";
    const ProgramResult r =
        app.Copy("0", "text:" + backup + "\nEnter\n", "write:" + std::to_string(n));
    if (r.exit_code == 0) break;
    // The failing write may come after the backup, at the end of the run.
    const bool completed = r.err.find("Process completed") != std::string::npos;
    copies_failed += r.err.find("gacustomer.") != std::string::npos;
    if (r.err.find("gacustomer.DIR") != std::string::npos) index_fault = n;
    size_t copied = 0;
    for (const std::string& name : files) {
      const std::string copy = backup + "/" + name;
      if (!std::filesystem::exists(copy)) continue;
      ++copied;
      EXPECT_EQ(app.Read(name), ReadFile(copy)) << name;
    }
    EXPECT_EQ(copied == files.size(), completed) << r.err;
    ExpectNoHalfCopy(backup);
  }
  EXPECT_EQ(copies_failed, 2);  // the data file's copy, then the index's
  ASSERT_NE(index_fault, 0);

  // A backup that failed on the index, then an incremental one: the index is copied.
  CopyApp app;
  const std::string backup = app.root() + "/saved";
  ProgramResult r =
      app.Copy("0", "text:" + backup + "\nEnter\n", "write:" + std::to_string(index_fault));
  ASSERT_NE(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(backup + "/gacustomer.FD"));
  EXPECT_FALSE(std::filesystem::exists(backup + "/gacustomer.DIR"));
  const std::string settings = app.ReadApp("GACLCFIX.DAT");
  app.WriteApp("GACLCFIX.DAT", settings + "_AUXSTAT=512\r\n");
  r = app.Copy("0", "text:" + backup + "\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& name : files) EXPECT_EQ(app.Read(name), ReadFile(backup + "/" + name));

  int restores_failed = 0;
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE("restore, write:" + std::to_string(n));
    CopyApp books;
    const std::string saved = books.root() + "/saved";
    ASSERT_EQ(books.Copy("0", "text:" + saved + "\nEnter\n").exit_code, 0);
    const std::string index = books.Read("gacustomer.DIR");
    books.Write("gacustomer.FD", "broken");
    r = books.Copy("1", "text:" + saved + "/gacustomer.FD\nEnter\n", "write:" + std::to_string(n));
    if (r.exit_code == 0 || r.err.find("Process completed") != std::string::npos) {
      EXPECT_EQ(books.Customers(), (std::vector<std::string>{"C00001", "C00002", "C00003"}));
      break;
    }
    restores_failed += r.err.find("gacustomer.") != std::string::npos;
    EXPECT_EQ(books.Read("gacustomer.FD"), "broken");
    EXPECT_EQ(books.Read("gacustomer.DIR"), index);
    ExpectNoHalfCopy(books.work());
  }
  EXPECT_EQ(restores_failed, 2);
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
  EXPECT_NE(reorg.err.find("Process completed"), std::string::npos) << reorg.err;
  EXPECT_TRUE(std::filesystem::exists(app.work() + "/gacustomer.DIR"));
  EXPECT_EQ(app.Customers(), (std::vector<std::string>{"C00001", "C00002", "C00003"}));
}

}  // namespace
}  // namespace orvendal::e2e
