// Reorganisation: deleted records dropped, keys rebuilt, and the reorganisation copy handled so
// that no record is lost whatever state an earlier run left behind.
#include "engine/data/reorganize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "engine/core/file_system_faults.h"
#include "engine/data/record_index.h"

namespace engine {
namespace {

using testing::DataFixture;
using testing::DefineTable;

// items: CODE A1 (key 1), NAME A4 (key 2): 5-byte records.
class ReorganizeTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    DefineTable("items", {{"CODE", 1, 'A'}, {"NAME", 4, 'A'}}, {{0, 1}, {1, 4}});
  }
  std::string Data() { return folder().Read("items.FD"); }
  std::string Copy() { return folder().Read("items.TMP"); }
  // The live records in key 1 order, after opening the file afresh.
  std::vector<std::string> Records() {
    EXPECT_EQ(FileOpen(1, kModeReadOnly), kOk);
    std::vector<std::string> out = Walk(1, 1, 5);
    EXPECT_EQ(Walk(1, 2, 5).size(), out.size());
    EXPECT_EQ(FileClose(1), kOk);
    return out;
  }
  static const std::string kDeleted;
};

const std::string ReorganizeTest::kDeleted =
    "\x1b"
    "bbbb";

TEST_F(ReorganizeTest, DropsDeletedRecordsAndRebuildsTheKeys) {
  folder().Write("items.FD", "Czzzz" + kDeleted +
                                 "Byyyy"
                                 "Axxxx");
  folder().Write("items.DIR", "garbage");
  folder().Write("items.lock", " ");  // left by a program that ended without closing
  std::vector<std::string> seen;
  uint32_t total = 0;
  ASSERT_EQ(FileReorganize(1,
                           [&](StrRef key, uint32_t count) {
                             seen.push_back(ToString(key));
                             total = count;
                             return Status(kOk);
                           }),
            kOk)
      << testing::Show(DetailText());
  EXPECT_EQ(seen, (std::vector<std::string>{"C", "\x1b", "B", "A"}));
  EXPECT_EQ(total, 4u);
  EXPECT_EQ(Data(),
            "Czzzz"
            "Byyyy"
            "Axxxx");
  EXPECT_FALSE(folder().Has("items.TMP"));
  EXPECT_FALSE(folder().Has("items.lock"));
  EXPECT_FALSE(FileIsOpen(1));
  // The index was saved by the reorganisation: opening finds nothing to rebuild.
  EXPECT_EQ(Records(), (std::vector<std::string>{"Axxxx", "Byyyy", "Czzzz"}));
  EXPECT_EQ(folder().Read("log.txt"), "<missing>");
}

TEST_F(ReorganizeTest, ACopyLeftByAnInterruptedRunIsRebuiltFrom) {
  const std::string records =
      "Aaaaa"
      "Bbbbb"
      "Ccccc";
  // No data file beside the copy.
  folder().Write("items.TMP", records);
  ASSERT_EQ(FileReorganize(1, nullptr), kOk);
  EXPECT_EQ(Data(), records);
  EXPECT_FALSE(folder().Has("items.TMP"));
  // A data file holding part of the copy's records: the unfinished rebuild is redone.
  folder().Write("items.TMP", records);
  folder().Write("items.FD", "Bbbbb");
  ASSERT_EQ(FileReorganize(1, nullptr), kOk);
  EXPECT_EQ(Data(), records);
  EXPECT_FALSE(folder().Has("items.TMP"));
}

// A copy from an older run beside a data file that has moved on is set aside, named in the log,
// and the data file is reorganised: the copy never stops the program.
TEST_F(ReorganizeTest, ACopyBesideADataFileWithOtherRecordsIsSetAside) {
  folder().Write("items.TMP",
                 "Aaaaa"
                 "Bbbbb");
  folder().Write("items.FD",
                 "Nnnnn"
                 "Bbbbb");
  EXPECT_EQ(FileReorganize(1, nullptr), kOk);
  EXPECT_FALSE(folder().Has("items.TMP"));
  EXPECT_EQ(Records(), (std::vector<std::string>{"Bbbbb", "Nnnnn"}));
  const std::string log = folder().Read("log.txt");
  const size_t at = log.find("items.TMP.old-");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(folder().Read(log.substr(at, std::string("items.TMP.old-").size() + 10)),
            "Aaaaa"
            "Bbbbb");
}

TEST_F(ReorganizeTest, AFailureBeforeOrDuringTheRebuildKeepsTheData) {
  const std::string records =
      "Aaaaa"
      "Bbbbb"
      "Ccccc";
  folder().Write("items.FD", records);
  folder().Write("items.DIR", "old index");
  {
    // The rename fails: nothing is changed, the index is not deleted.
    FaultFileSystem faults(PlatformFileSystem());
    SetFileSystem(&faults);
    faults.CrashAfterWrites(0);
    EXPECT_EQ(FileReorganize(1, nullptr), kFileIO);
    SetFileSystem(nullptr);
    EXPECT_EQ(Data(), records);
    EXPECT_EQ(folder().Read("items.DIR"), "old index");
  }
  {
    // A data file that cannot be read is named and left with its index; no copy is made.
    FaultFileSystem faults(PlatformFileSystem());
    SetFileSystem(&faults);
    faults.FailOpen(1);
    EXPECT_EQ(FileReorganize(1, nullptr), kPermissionDenied);
    SetFileSystem(nullptr);
    EXPECT_NE(testing::Show(DetailText()).find("items.FD"), std::string::npos);
    EXPECT_EQ(Data(), records);
    EXPECT_EQ(folder().Read("items.DIR"), "old index");
    EXPECT_FALSE(folder().Has("items.TMP"));
  }
  // Cancelled half-way: the data file is put back.
  int calls = 0;
  EXPECT_EQ(FileReorganize(
                1, [&](StrRef, uint32_t) { return Status(++calls == 2 ? kUserCanceled : kOk); }),
            kUserCanceled);
  EXPECT_EQ(Data(), records);
  EXPECT_FALSE(folder().Has("items.TMP"));
  EXPECT_EQ(Records(), (std::vector<std::string>{"Aaaaa", "Bbbbb", "Ccccc"}));

  // The rebuilt file cannot be closed (its data not synced, its index not saved): the copy is
  // kept.
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  calls = 0;
  EXPECT_EQ(FileReorganize(1,
                           [&](StrRef, uint32_t) {
                             if (++calls == 3)
                               faults.CrashAfterWrites(2);  // the index's mark, the data
                             return Status(kOk);
                           }),
            kDiskWriteError);
  SetFileSystem(nullptr);
  EXPECT_EQ(Copy(), records);
  EXPECT_EQ(Data(), records);
  EXPECT_EQ(Records(), (std::vector<std::string>{"Aaaaa", "Bbbbb", "Ccccc"}));

  // The file is open with a change whose index the disk refuses: the closing's failure is the
  // answer, and nothing is moved.
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  ASSERT_EQ(FieldSet(1, 2, StrLit("bxxx")), kOk);
  ASSERT_EQ(RecordUpdate(1), kFound);
  SetFileSystem(&faults);
  faults.Reset();
  faults.CrashAfterWrites(0);
  EXPECT_EQ(FileReorganize(1, nullptr), kDiskIO);
  SetFileSystem(nullptr);
  EXPECT_FALSE(FileIsOpen(1));
  EXPECT_EQ(Copy(), records);
  EXPECT_EQ(Records(), (std::vector<std::string>{"Aaaaa", "Bbxxx", "Ccccc"}));
}

// A data file or copy ending in part of a record (a write that failed part-way): the whole
// records are rebuilt and the part is set aside, named in the log.
TEST_F(ReorganizeTest, APartRecordAtTheEndIsSetAsideAndTheWholeRecordsRebuilt) {
  folder().Write("items.FD",
                 "Aaaaa"
                 "Bbbbb"
                 "Cc");
  EXPECT_EQ(FileReorganize(1, nullptr), kOk);
  EXPECT_FALSE(folder().Has("items.TMP"));
  EXPECT_EQ(Data(),
            "Aaaaa"
            "Bbbbb");
  EXPECT_EQ(Records(), (std::vector<std::string>{"Aaaaa", "Bbbbb"}));
  const std::string log = folder().Read("log.txt");
  const size_t at = log.find("items.TMP.torn-");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(folder().Read(log.substr(at, std::string("items.TMP.torn-").size() + 10)), "Cc");
}

TEST_F(ReorganizeTest, RecoveryRebuildsEveryFileThatExists) {
  DefineTable("absent", {{"X", 3, 'A'}}, {});
  DefineTable("third", {{"Y", 1, 'A'}}, {});
  folder().Write("items.FD", "Bbbbb" + kDeleted + "Aaaaa");
  folder().Write("third.TMP", "xyz");
  EXPECT_EQ(RecoverDataFiles(nullptr), kOk);
  EXPECT_EQ(Data(),
            "Bbbbb"
            "Aaaaa");
  EXPECT_FALSE(folder().Has("absent.FD"));
  EXPECT_EQ(folder().Read("third.FD"), "xyz");
  // A failing file does not stop the others; the first failure is the result.
  std::filesystem::remove(folder() / "items.FD");
  std::filesystem::create_directory(folder() / "items.FD");
  folder().Write("third.FD", "zy");
  EXPECT_EQ(RecoverDataFiles(nullptr), kFileOpening);
  EXPECT_EQ(folder().Read("third.FD"), "zy");
  EXPECT_FALSE(folder().Has("third.TMP"));
}

// Recovery, which runs when no other copy is working, removes the temporaries of index saves cut
// short, and only those.
TEST_F(ReorganizeTest, RecoveryRemovesTheTemporariesOfIndexSavesCutShort) {
  folder().Write("items.FD", "Aaaaa");
  const std::vector<std::string> stale = {"items.DIR~0123456789", "ITEMS.DIR~abcdef0123"};
  const std::vector<std::string> kept = {"items.DIR~012345678", "items.DIR~012345678g",
                                         "items.FD~0123456789", "items.DIR.0123456789"};
  for (const std::string& name : stale) folder().Write(name, "part of an index");
  for (const std::string& name : kept) folder().Write(name, "someone's file");
  EXPECT_EQ(RecoverUnfinishedChanges(), kOk);
  for (const std::string& name : stale) EXPECT_FALSE(folder().Has(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(folder().Has(name)) << name;
  EXPECT_EQ(Data(), "Aaaaa");
  EXPECT_NE(folder().Read("log.txt").find("Removed the temporary of an index save cut short"),
            std::string::npos);
}

}  // namespace
}  // namespace engine
