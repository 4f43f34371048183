// A record file shared with other writers and a disk that fills: a run of changes takes in the
// records another copy appended since this one last looked, so that its keys are checked against
// them and they can be found; an insert the disk cannot hold leaves no part of it behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_system_faults.h"
#include "engine/core/waits.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"
#include "items_fixture.h"

namespace engine {
namespace {

using testing::Rec;

class RecordSharingTest : public testing::ItemsFixture {};

// Another copy appends B and C while this one waits; the next change of this copy indexes them.
TEST_F(RecordSharingTest, ARunOfChangesTakesInTheRecordsAnotherCopyAppended) {
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(Insert(1, Rec("A", "a")), kFound);
  BeforeWait();
  folder().Write("items.FD", Data() + Rec("B", "b") + Rec("C", "c"));
  EXPECT_EQ(IndexEntryCount(1), 1u);

  // An insert under a key the other copy used is a repeated key, as it would be in one copy.
  EXPECT_EQ(Insert(1, Rec("C", "z")), kRepeatedKey);
  EXPECT_EQ(Insert(1, Rec("D", "d")), kFound);
  EXPECT_EQ(IndexEntryCount(1), 5u);
  EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "B", "C", "D", "C"}));
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  EXPECT_EQ(CurrentRecordNumber(1), 1u);
  ASSERT_EQ(FileClose(1), kOk);

  // The saved index holds all of them: the next open finds nothing to rebuild.
  ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
  EXPECT_EQ(Walk(1, 1, 1), (std::vector<std::string>{"A", "B", "C", "C", "D"}));
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(folder().Read("log.txt").find("rebuilt"), std::string::npos)
      << folder().Read("log.txt");
}

// The disk has room for part of a record: the insert fails with 137, the data file keeps only its
// whole records and the index is as it was; once there is room the same insert goes through.
TEST_F(RecordSharingTest, AnInsertTheDiskCannotHoldLeavesNoPartOfIt) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(Insert(1, Rec("A", "a")), kFound);
  const std::string before = Data();
  for (const uint64_t room : {uint64_t{0}, uint64_t{5}, uint64_t{15}}) {
    SCOPED_TRACE(room);
    faults.DiskFullAfter(room);
    EXPECT_EQ(Insert(1, Rec("B", "b")), kDiskWriteError);
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(IndexEntryCount(1), 1u);
    EXPECT_EQ(Find(1, 1, "B"), kEndOfFile);
    faults.Reset();
  }
  EXPECT_EQ(Insert(1, Rec("B", "b")), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  SetFileSystem(nullptr);
  EXPECT_EQ(Data(), before + Rec("B", "b"));
}

}  // namespace
}  // namespace engine
