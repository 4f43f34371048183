// Whole files over the file system: what the platform keeps about a file (size, time, folder),
// folders made with their parents, names made absolute, and files written or copied beside their
// name and renamed over it, so that a write, read or crash failing half-way leaves the old file
// (and nothing beside it) on disk.
#include "engine/core/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/file_system_faults.h"
#include "engine/core/file_system_posix.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using testing::TempFolder;

constexpr int64_t kOneSecond = 1000000000;

int64_t TimeOf(const TempFolder& dir, std::string_view name) {
  const auto time = std::filesystem::last_write_time(dir.path() / name);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::file_clock::to_sys(time).time_since_epoch())
      .count();
}

TEST(FileSystemInfoTest, TellsFilesFromFoldersWithTheirSizesAndTimes) {
  TempFolder dir;
  FileSystem& fs = PlatformFileSystem();
  dir.Write("Data.FD", "12345");
  std::filesystem::create_directory(dir.path() / "Sub");
  FileInfo info;
  ASSERT_EQ(fs.Info(dir / "DATA.fd", &info), kOk);  // found by case, as an open would
  EXPECT_FALSE(info.folder);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.modified, TimeOf(dir, "Data.FD"));
  ASSERT_EQ(fs.Info(dir / "sub", &info), kOk);
  EXPECT_TRUE(info.folder);
  EXPECT_EQ(fs.Info(dir / "none", &info), kFileNotFound);

  // A time set to the nanosecond (before and after the epoch) reads back as set.
  for (const int64_t time : {int64_t{1767225600} * kOneSecond + 123456789, -kOneSecond / 2}) {
    SCOPED_TRACE(time);
    ASSERT_EQ(fs.SetModifiedTime(dir / "data.fd", time), kOk);
    ASSERT_EQ(fs.Info(dir / "Data.FD", &info), kOk);
    EXPECT_EQ(info.modified, time);
    EXPECT_EQ(TimeOf(dir, "Data.FD"), time);
  }
  EXPECT_EQ(fs.SetModifiedTime(dir / "none", 0), kFileNotFound);
}

TEST(FileSystemInfoTest, MakesOneFolderAtATimeOrAChainOfThem) {
  TempFolder dir;
  FileSystem& fs = PlatformFileSystem();
  EXPECT_EQ(fs.MakeFolder(dir / "a"), kOk);
  EXPECT_EQ(fs.MakeFolder(dir / "A"), kFileExist);  // the existing one, found by case
  EXPECT_EQ(fs.MakeFolder(dir / "x/y"), kFileNotFound);
  EXPECT_FALSE(dir.Has("x"));

  EXPECT_EQ(MakeFolderChain(fs, dir / "a\\b/c/"), kOk);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
  EXPECT_EQ(MakeFolderChain(fs, dir / "a/b/c"), kOk);  // already there
  dir.Write("a/file", "x");
  EXPECT_EQ(MakeFolderChain(fs, dir / "a/file/d"), kFileExist);
  EXPECT_EQ(dir.Read("a/file"), "x");
  EXPECT_EQ(MakeFolderChain(fs, ""), kBadInputData);
}

TEST(FileSystemInfoTest, AbsoluteNamesTakeOutDotStepsWithoutLookingAnythingUp) {
  FileSystem& fs = PlatformFileSystem();
  const std::string here = std::filesystem::current_path().string();
  const struct {
    std::string name;
    std::string absolute;
  } cases[] = {
      {"/a/b/../c/./d", "/a/c/d"},
      {"C:\\APPS\\\\DICC.DAT", "/APPS/DICC.DAT"},
      {"/../x", "/x"},
      {"/a/b/", "/a/b"},
      {"/", "/"},
      {"report.txt", here + "/report.txt"},
      {".\\sub\\..\\report.txt", here + "/report.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs.AbsoluteName(c.name), c.absolute);
  }
}

class WholeFileTest : public ::testing::Test {
 protected:
  // Bytes enough for several chunks of a copy, none like its neighbour.
  static std::string Big() {
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t{5} << 19); ++i) bytes += std::to_string(i) + ",";
    return bytes;
  }

  TempFolder dir_;
  FaultFileSystem faults_{PlatformFileSystem()};
};

TEST_F(WholeFileTest, AWholeWriteReplacesTheFileOrLeavesItAsItWas) {
  dir_.Write("report.txt", "old");
  ASSERT_EQ(WriteWholeFile(faults_, dir_ / "report.txt", "new"), kOk);
  EXPECT_EQ(dir_.Read("report.txt"), "new");
  EXPECT_FALSE(dir_.Has("report.txt.copying"));
  ASSERT_EQ(WriteWholeFile(faults_, dir_ / "empty.txt", ""), kOk);
  EXPECT_EQ(dir_.Read("empty.txt"), "");

  faults_.FailWrite(1);
  EXPECT_EQ(WriteWholeFile(faults_, dir_ / "report.txt", "newer"), kDiskWriteError);
  EXPECT_EQ(dir_.Read("report.txt"), "new");
  EXPECT_FALSE(dir_.Has("report.txt.copying"));

  // A crash after the write: the sync fails, the rename never happens.
  faults_.CrashAfterWrites(1);
  EXPECT_EQ(WriteWholeFile(faults_, dir_ / "report.txt", "newest"), kDiskWriteError);
  EXPECT_EQ(dir_.Read("report.txt"), "new");
  // A folder that is not there: nothing is written anywhere.
  faults_.Reset();
  EXPECT_EQ(WriteWholeFile(faults_, dir_ / "none/report.txt", "x"), kFileNotFound);
}

TEST_F(WholeFileTest, ACopyIsWholeWithItsSourcesTimeOrIsNotMadeAtAll) {
  const std::string big = Big();
  dir_.Write("source.FD", big);
  const int64_t time = int64_t{1700000000} * kOneSecond + 987654321;
  ASSERT_EQ(PlatformFileSystem().SetModifiedTime(dir_ / "source.FD", time), kOk);

  ASSERT_EQ(CopyWholeFile(faults_, dir_ / "source.FD", dir_ / "copy.FD"), kOk);
  EXPECT_EQ(dir_.Read("copy.FD"), big);
  EXPECT_EQ(TimeOf(dir_, "copy.FD"), time);
  EXPECT_GE(faults_.writes(), 3u) << "the copy was expected in several chunks";

  // Each failure half-way: the old copy stays, nothing is left beside it.
  dir_.Write("copy.FD", "previous copy");
  const struct {
    const char* what;
    void (*arm)(FaultFileSystem&);
    Status status;
  } cases[] = {
      {"the second write fails", [](FaultFileSystem& f) { f.FailWrite(2); }, kDiskWriteError},
      {"the second read fails", [](FaultFileSystem& f) { f.FailRead(2); }, kDiskReadError},
      {"a crash after one write", [](FaultFileSystem& f) { f.CrashAfterWrites(1); },
       kDiskWriteError},
      {"the disk fills up", [](FaultFileSystem& f) { f.DiskFullAfter(1000); }, kDiskWriteError},
      {"the copy cannot be created", [](FaultFileSystem& f) { f.FailOpen(2); }, kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    faults_.Reset();
    c.arm(faults_);
    EXPECT_EQ(CopyWholeFile(faults_, dir_ / "source.FD", dir_ / "copy.FD"), c.status);
    EXPECT_EQ(dir_.Read("copy.FD"), "previous copy");
    // After a crash the file system refuses even the removal: what is beside is never the copy.
    if (!faults_.crashed()) {
      EXPECT_FALSE(dir_.Has("copy.FD.copying"));
    }
  }
  faults_.Reset();
  EXPECT_EQ(CopyWholeFile(faults_, dir_ / "none.FD", dir_ / "copy.FD"), kFileNotFound);
  EXPECT_EQ(dir_.Read("copy.FD"), "previous copy");
  EXPECT_FALSE(dir_.Has("copy.FD.copying"));
}

TEST_F(WholeFileTest, ACrashLetsNoFolderOrTimeChangeThrough) {
  dir_.Write("f", "x");
  const int64_t before = TimeOf(dir_, "f");
  faults_.CrashAfterWrites(0);
  EXPECT_EQ(faults_.MakeFolder(dir_ / "d"), kDiskWriteError);
  EXPECT_EQ(MakeFolderChain(faults_, dir_ / "d/e"), kDiskWriteError);
  EXPECT_FALSE(dir_.Has("d"));
  EXPECT_EQ(faults_.SetModifiedTime(dir_ / "f", 0), kDiskWriteError);
  EXPECT_EQ(TimeOf(dir_, "f"), before);
  // What only reads goes on.
  FileInfo info;
  EXPECT_EQ(faults_.Info(dir_ / "f", &info), kOk);
  EXPECT_EQ(info.size, 1u);
  EXPECT_EQ(faults_.DisplayName("C:\\A\\B"), "/A/B");
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(faults_, dir_ / "f", 10, &bytes), kOk);
  EXPECT_EQ(bytes, "x");
  EXPECT_EQ(ReadWholeFile(faults_, dir_ / "f", 0, &bytes), kFileIO);  // longer than allowed
}

}  // namespace
}  // namespace engine
