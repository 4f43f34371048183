// Backups and restores under a failing disk (the fault-injecting file system): a backup that fails
// half-way says so and leaves no copy that is not whole, so that the next incremental backup takes
// nothing half made for a good copy; a restore that fails half-way leaves the data file and its
// index as they were; the last-resort restore replaces the files whatever their times.
#include "engine/shell/copy_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/file_system_faults.h"
#include "engine/core/file_system_posix.h"
#include "engine/core/system_words.h"
#include "engine/data/data_start.h"
#include "engine/data/dictionary.h"
#include "shell_fixture.h"
#include "support/data_tables.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// One file of 5-byte records ("items"): its data and its index (of bytes the copy need not
// understand) in the current folder, of more than a copy's chunk so that a copy takes several
// writes.
class CopyTaskTest : public testing::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    testing::DefineTable("items", {{"CODE", 1, 'A'}, {"NAME", 4, 'A'}}, {{0, 1}});
    data_ = std::string(size_t{3} << 19, 'd') + "end of data";
    dir_.Write("items.FD", data_);
    dir_.Write("items.DIR", "index bytes");
    SysWordSet(kSysAuxStat, 0);
  }
  void TearDown() override {
    SetFileSystem(nullptr);
    SysWordSet(kSysAuxStat, 0);
    EXPECT_EQ(DataStop(), kOk);
    ShellFixture::TearDown();
  }
  // Every copy in the backup folder is its file's bytes (or is missing), and nothing half made
  // lies beside it.
  void ExpectNoHalfCopy(const std::string& folder) {
    for (const char* name : {"items.FD", "items.DIR"}) {
      SCOPED_TRACE(name);
      const std::string copy = dir_.Read(folder + "/" + name);
      if (copy != "<missing>") {
        EXPECT_EQ(copy, dir_.Read(name));
      }
      if (!faults_.crashed()) {
        EXPECT_FALSE(dir_.Has(folder + "/" + name + ".copying"));
      }
    }
  }

  std::string data_;
  FaultFileSystem faults_{PlatformFileSystem()};
};

TEST_F(CopyTaskTest, ABackupThatFailsHalfWaySaysSoAndTheNextIncrementalOneIsWhole) {
  const struct {
    const char* what;
    void (*arm)(FaultFileSystem&);
    const char* named;  // the file the report names
  } cases[] = {
      {"a write of the data file", [](FaultFileSystem& f) { f.FailWrite(2); }, "items.FD"},
      {"the write of the index", [](FaultFileSystem& f) { f.FailWrite(3); }, "items.DIR"},
      {"a read of the data file", [](FaultFileSystem& f) { f.FailRead(1); }, "items.FD"},
      {"a crash in the data file", [](FaultFileSystem& f) { f.CrashAfterWrites(1); }, "items.FD"},
      {"a full disk", [](FaultFileSystem& f) { f.DiskFullAfter(1000); }, "items.FD"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "backup" + std::to_string(++n);
    faults_.Reset();
    c.arm(faults_);
    SetFileSystem(&faults_);
    DetailClear();
    const Status status = CopyDataFile(1, dir_ / folder, kCopyBackup);
    EXPECT_TRUE(status.IsError()) << status.code();
    EXPECT_NE(Detail().find(c.named), std::string::npos) << Detail();
    ExpectNoHalfCopy(folder);

    // The next backup, incremental, on a sound disk: a copy that is not whole is never taken for
    // one as new as its file.
    faults_.Reset();
    SysWordSet(kSysAuxStat, kAuxStatIncremental);
    const Status again = CopyDataFile(1, dir_ / folder, kCopyBackup);
    SysWordSet(kSysAuxStat, 0);
    EXPECT_FALSE(again.IsError()) << again.code();
    EXPECT_EQ(dir_.Read(folder + "/items.FD"), data_);
    EXPECT_EQ(dir_.Read(folder + "/items.DIR"), "index bytes");
  }
}

TEST_F(CopyTaskTest, ARestoreThatFailsHalfWayLeavesTheDataFileAndItsIndexAsTheyWere) {
  fs::create_directory(dir_.path() / "saved");
  const std::string copy = data_ + " (saved)";
  dir_.Write("saved/items.FD", copy);
  dir_.Write("saved/items.DIR", "saved index");
  const struct {
    const char* what;
    void (*arm)(FaultFileSystem&);
  } cases[] = {
      {"a write of the data file", [](FaultFileSystem& f) { f.FailWrite(2); }},
      {"the write of the index, the data file whole beside its own",
       [](FaultFileSystem& f) { f.FailWrite(3); }},
      {"a read of the index", [](FaultFileSystem& f) { f.FailRead(4); }},
      {"the index beside cannot be created", [](FaultFileSystem& f) { f.FailOpen(4); }},
      {"a crash in the data file", [](FaultFileSystem& f) { f.CrashAfterWrites(1); }},
      {"a crash in the index", [](FaultFileSystem& f) { f.CrashAfterWrites(3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    faults_.Reset();
    c.arm(faults_);
    SetFileSystem(&faults_);
    DetailClear();
    const Status status = CopyDataFile(1, dir_ / "saved", kCopyRestore);
    EXPECT_TRUE(status.IsError()) << status.code();
    EXPECT_NE(Detail().find("items."), std::string::npos) << Detail();
    EXPECT_EQ(dir_.Read("items.FD"), data_);
    EXPECT_EQ(dir_.Read("items.DIR"), "index bytes");
    if (!faults_.crashed()) {
      EXPECT_FALSE(dir_.Has("items.FD.copying"));
      EXPECT_FALSE(dir_.Has("items.DIR.copying"));
    }
    SetFileSystem(nullptr);
  }
  // On a sound disk both come back.
  faults_.Reset();
  SetFileSystem(&faults_);
  ASSERT_EQ(CopyDataFile(1, dir_ / "saved", kCopyRestore), kOk);
  EXPECT_EQ(dir_.Read("items.FD"), copy);
  EXPECT_EQ(dir_.Read("items.DIR"), "saved index");
}

TEST_F(CopyTaskTest, TheLastResortRestoreReplacesFilesNewerThanTheirCopies) {
  fs::create_directory(dir_.path() / "saved");
  dir_.Write("saved/items.FD", "saved data");
  dir_.Write("saved/items.DIR", "saved index");
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(dir_.path() / "saved/items.FD", an_hour_ago);
  fs::last_write_time(dir_.path() / "saved/items.DIR", an_hour_ago);
  SysWordSet(kSysAuxStat, kAuxStatIncremental);
  // The Copy task's restore keeps a file newer than its copy (127)...
  EXPECT_EQ(CopyDataFile(1, dir_ / "saved", kCopyRestore), kOutOfData);
  EXPECT_EQ(dir_.Read("items.FD"), data_);
  // ...the last resort does not.
  EXPECT_EQ(CopyDataFile(1, dir_ / "saved", kCopyRestoreAll), kOk);
  EXPECT_EQ(dir_.Read("items.FD"), "saved data");
  EXPECT_EQ(dir_.Read("items.DIR"), "saved index");
}

}  // namespace
}  // namespace engine
