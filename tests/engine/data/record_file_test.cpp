// Record files: opening and closing, the index format, searches and steps, insertion, update,
// deletion, the lock marker, open sets, the index check on open, and failures of the disk.
#include "engine/data/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_system_faults.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/waits.h"
#include "engine/data/data_functions.h"
#include "engine/data/field_ref.h"
#include "engine/data/file_paths.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/record_index.h"
#include "engine/lang/expression.h"
#include "items_fixture.h"

namespace engine {
namespace {

using testing::DefineTable;
using testing::Hex;
using testing::ItemsFixture;
using testing::Rec;

class RecordFileTest : public ItemsFixture {};

TEST_F(RecordFileTest, OpeningCreatesBothFilesAndAnEmptyFileStepsToTheEnd) {
  ASSERT_EQ(FileOpen(1, kModeCurrent), kOk);
  EXPECT_TRUE(folder().Has("items.FD"));
  EXPECT_TRUE(folder().Has("items.DIR"));
  EXPECT_EQ(SysWord(kSysCurFil), 1);
  EXPECT_EQ(KeyStep(1, kStepFirst), kEndOfFile);
  EXPECT_EQ(Current(1), std::string(16, ' '));
  EXPECT_EQ(FileCtrl(1).last_status, kEndOfFile);
  EXPECT_EQ(FileOpen(1, kModeCurrent), kOk);  // the same mode again changes nothing
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Hex(Numbers()), "00000000 00000000");  // empty, sealed by the first open
  EXPECT_EQ(FileCtrl(1).mode, 0);
  EXPECT_EQ(FileCtrl(1).data_handle, -1);
}

TEST_F(RecordFileTest, KeyFindOutcomes) {
  Fill({Rec("AB10", "one"), Rec("AB20", "two"), Rec("CD10", "three")});
  const struct {
    const char* text;
    uint8_t flags;
    Status status;
    const char* current;  // first four bytes of half 1 afterwards
    uint32_t cursor;
  } cases[] = {
      {"AB", 0, kFound, "AB10", 0},  // a shorter text finds the first key beginning with it
      {"AB20", 0, kFound, "AB20", 1},
      {"AB15", 0, kKeyNotFound, "AB20", 1},  // buffers left as they were (AB20 from before)
      {"AB15", kFindGreater, kKeyNotFound, "AB20", 1},
      {"B", kFindGreater, kKeyNotFound, "CD10", 2},
      {"", kFindGreater, kKeyNotFound, "AB10", 0},  // empty: one blank, before every key
      {"ZZ", 0, kEndOfFile, "AB10", 3},
      {"ZZ", kFindPrefill, kEndOfFile, "ZZ  ", 3},
      {"AB10 and more", 0, kFound, "AB10", 0},  // cut to the key's length
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(Find(1, 1, c.text, c.flags), c.status);
    EXPECT_EQ(Current(1).substr(0, 4), c.current);
    EXPECT_EQ(CursorPosition(1), c.cursor);
    EXPECT_EQ(FileCtrl(1).last_status, c.status);
  }
  EXPECT_EQ(Find(1, 3, "x"), kDataOutBound);
  // A prefilled miss leaves the rest of the record blank.
  ASSERT_EQ(Find(1, 2, "zzz", kFindPrefill), kEndOfFile);
  EXPECT_EQ(Current(1), "    zzz" + std::string(9, ' '));
  EXPECT_EQ(FileCtrl(1).key, 2);
}

TEST_F(RecordFileTest, DuplicateKeysAndTheRepeatedKeyStatus) {
  Fill({Rec("A1", "same"), Rec("A2", "other"), Rec("A3", "same")});
  ASSERT_EQ(Find(1, 2, "same"), kFound);
  EXPECT_EQ(Current(1).substr(0, 2), "A1");  // the first of the equal records
  // A new equal record goes after the last of them; in key 2 it repeats a key.
  EXPECT_EQ(Insert(1, Rec("A4", "same")), kRepeatedKey);
  EXPECT_EQ(Walk(1, 2, 2), (std::vector<std::string>{"A2", "A1", "A3", "A4"}));
  ASSERT_EQ(Find(1, 1, "A1"), kFound);
  EXPECT_EQ(Insert(1, Rec("A5", "same")), kFound);  // unique in the current key
  // A file with an N_LINE field never reports a repeated key.
  ASSERT_EQ(FileClose(1), kOk);
  DefineTable("lines", {{"DOC", 4, 'A'}, {"N_LINE", 2, 'N'}}, {}, 0);
  ASSERT_EQ(CompleteDefaultKeys(2), kOk);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  EXPECT_EQ(Insert(2, "D1 1"), kFound);
  EXPECT_EQ(Insert(2, "D1 1"), kFound);
}

TEST_F(RecordFileTest, StepsAtBothEnds) {
  Fill({Rec("A", "a"), Rec("B", "b"), Rec("C", "c")});
  ASSERT_EQ(KeyStep(1, kStepFirst), kFound);
  EXPECT_EQ(KeyStep(1, kStepPrevious), kKeyNotFound);
  EXPECT_EQ(Current(1), std::string(16, ' '));
  EXPECT_EQ(KeyStep(1, kStepPrevious | kStepReadLower), kKeyNotFound);
  EXPECT_EQ(Current(1).substr(0, 1), "A");  // the first record read again
  ASSERT_EQ(KeyStep(1, kStepLast), kFound);
  EXPECT_EQ(Current(1).substr(0, 1), "C");
  EXPECT_EQ(KeyStep(1, kStepNext), kEndOfFile);
  EXPECT_EQ(Current(1), std::string(16, ' '));
  EXPECT_EQ(CursorPosition(1), 2u);
  EXPECT_EQ(KeyStep(1, 0), kFound);  // stay: the record at the cursor again
  EXPECT_EQ(Current(1).substr(0, 1), "C");
  EXPECT_EQ(KeyStep(1, kStepClear), kCleared);
  EXPECT_EQ(Current(1), std::string(16, ' '));
  BufferClear(1, 2);
  EXPECT_EQ(Current(1), "\x1b" + std::string(15, ' '));
  EXPECT_EQ(RecordInsert(1), kBadInputData);  // a record marked deleted is never inserted
  EXPECT_EQ(IndexEntryCount(1), 3u);
}

TEST_F(RecordFileTest, InsertionLeavesTheCursorOnTheNewRecord) {
  Fill({Rec("A", "a"), Rec("C", "c"), Rec("E", "e")});
  ASSERT_EQ(Find(1, 1, "E"), kFound);
  EXPECT_EQ(Insert(1, Rec("B", "b")), kFound);
  EXPECT_EQ(CursorPosition(1), 1u);
  EXPECT_EQ(KeyStep(1, kStepNext), kFound);
  EXPECT_EQ(Current(1).substr(0, 1), "C");
  // The new record is current: an update right after it acts on it.
  ASSERT_EQ(Find(1, 1, "E"), kFound);
  ASSERT_EQ(Insert(1, Rec("D", "d")), kFound);
  BufferCopy(1, 1);
  ASSERT_EQ(FieldSet(1, 3, StrLit("7")), kOk);
  EXPECT_EQ(RecordUpdate(1), kFound);
  ASSERT_EQ(Find(1, 1, "D"), kFound);
  EXPECT_EQ(Current(1), Rec("D", "d", 7));
}

TEST_F(RecordFileTest, UpdateMovesTheChangedKeysOnly) {
  Fill({Rec("A", "delta"), Rec("B", "alpha"), Rec("C", "echo")});
  ASSERT_EQ(Find(1, 2, "alpha"), kFound);
  ASSERT_EQ(FieldSet(1, 2, StrLit("foxtrot")), kOk);
  EXPECT_EQ(RecordUpdate(1), kFound);
  EXPECT_EQ(CursorPosition(1), 2u);  // the cursor follows the record in key 2
  EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(Walk(1, 1, 1), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Data().substr(16, 16), Rec("B", "foxtrot"));
}

TEST_F(RecordFileTest, UpdateWithUnchangedBuffersWritesNothing) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  Fill({Rec("A", "a")});
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  const uint32_t writes = faults.writes();
  EXPECT_EQ(RecordUpdate(1), kFound);
  EXPECT_EQ(faults.writes(), writes);
  ASSERT_EQ(FileClose(1), kOk);
  SetFileSystem(nullptr);
}

TEST_F(RecordFileTest, ClosingMakesWrittenRecordsDurable) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  Fill({Rec("A", "a")});
  ASSERT_EQ(FileClose(1), kOk);
  // Nothing written: nothing to sync, even when the disk refuses everything.
  ASSERT_EQ(FileOpen(1, 0), kOk);
  faults.CrashAfterWrites(0);
  EXPECT_EQ(FileClose(1), kOk);
  for (const bool reopen : {false, true}) {  // closed, or reopened in another mode
    faults.Reset();
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(Find(1, 1, "A"), kFound);
    ASSERT_EQ(FieldSet(1, 3, StrView(reopen ? "6" : "5")), kOk);  // no key moves: data only
    ASSERT_EQ(RecordUpdate(1), kFound);
    faults.CrashAfterWrites(0);
    EXPECT_EQ(reopen ? FileOpen(1, kModeReadOnly) : FileClose(1), kDiskWriteError);
    EXPECT_FALSE(FileIsOpen(1));
  }
  SetFileSystem(nullptr);
  EXPECT_EQ(Data(), Rec("A", "a", 6));
}

TEST_F(RecordFileTest, UpdateAndDeleteActOnlyOnACurrentRecord) {
  Fill({Rec("A", "a"), Rec("B", "b")});
  const std::string before = Data();
  const struct {
    const char* name;
    uint8_t step;
    const char* find;
    Status status;
  } cases[] = {
      {"after a miss", 0, "AA", kKeyNotFound},
      {"after the end", 0, "Z", kEndOfFile},
      {"after clearing", kStepClear, nullptr, kCleared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.find) {
      ASSERT_EQ(Find(1, 1, c.find), c.status);
    } else {
      ASSERT_EQ(KeyStep(1, c.step), c.status);
    }
    Put(1, Rec("X", "x"));
    EXPECT_EQ(RecordUpdate(1), c.status);
    EXPECT_EQ(RecordDelete(1, 0), c.status);
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(IndexEntryCount(1), 2u);
  }
  // After a deletion no record is current: a second one deletes nothing more.
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  EXPECT_EQ(RecordDelete(1, 0), kFound);
  EXPECT_EQ(RecordDelete(1, 0), kCleared);
  EXPECT_EQ(IndexEntryCount(1), 1u);
  // With flag 2 the deletion stands on the record that followed.
  ASSERT_EQ(Insert(1, Rec("A", "a")), kFound);
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  EXPECT_EQ(RecordDelete(1, kDeleteFindNext), kKeyNotFound);
  EXPECT_EQ(Current(1).substr(0, 1), "B");
}

TEST_F(RecordFileTest, DeletedSlotsAreReusedOnlyWhileTheyHoldADeletedRecord) {
  Fill({Rec("A", "a"), Rec("B", "b"), Rec("C", "c")});
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  ASSERT_EQ(RecordDelete(1, 0), kFound);
  EXPECT_EQ(Data().substr(16, 16), "\x1b" + Rec("B", "b").substr(1));
  // The deleted record's slot takes the next new record.
  ASSERT_EQ(Insert(1, Rec("D", "d")), kFound);
  EXPECT_EQ(CurrentRecordNumber(1), 1u);
  EXPECT_EQ(Data().substr(16, 16), Rec("D", "d"));
  // A free slot that someone else has filled meanwhile is not overwritten.
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  ASSERT_EQ(RecordDelete(1, 0), kFound);
  std::string data = Data();
  data.replace(0, 16, Rec("Q", "other"));
  folder().Write("items.FD", data);
  ASSERT_EQ(Insert(1, Rec("E", "e")), kFound);
  EXPECT_EQ(CurrentRecordNumber(1), 3u);
  EXPECT_EQ(Data().substr(0, 16), Rec("Q", "other"));
  EXPECT_EQ(Data().substr(48, 16), Rec("E", "e"));
  ASSERT_EQ(FileClose(1), kOk);
  // Counted on disk, without the file open: the live records only.
  folder().Write("items.FD", Data() + "\x1b" + Rec("F", "f").substr(1));
  EXPECT_EQ(FileRecordCount(1), 4u);
}

// What another user did to a record since this copy read it: a change to other fields is merged
// with this copy's; a change to the same field (to another value), to the first key, or a deletion
// refuses the update ("changed by another user"); any change refuses a deletion. A refused change
// writes nothing and keeps this copy's edits in its buffer.
TEST_F(RecordFileTest, AnotherUsersChangeIsMergedOrRefusedNeverOverwritten) {
  const std::string a = Rec("A", "a", 1);
  const std::string b = Rec("B", "b", 2);
  const std::string deleted_a = "\x1b" + a.substr(1);
  const struct {
    const char* name;
    std::string disk;     // record A as the other user left it
    bool deleting;        // this copy deletes A; otherwise it sets QTY to 9 and saves
    std::string written;  // record A afterwards; empty when refused
  } cases[] = {
      {"untouched", a, false, Rec("A", "a", 9)},
      {"other field", Rec("A", "renamed", 1), false, Rec("A", "renamed", 9)},
      {"same field, same value", Rec("A", "renamed", 9), false, Rec("A", "renamed", 9)},
      {"same field, other value", Rec("A", "a", 7), false, ""},
      {"first key", Rec("Z", "a", 1), false, ""},
      {"slot taken by a new record", Rec("Q", "other", 1), false, ""},
      {"deleted", deleted_a, false, ""},
      {"delete untouched", a, true, deleted_a},
      {"delete changed", Rec("A", "a", 3), true, ""},
      {"delete deleted", deleted_a, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder().Write("items.FD", a + b);
    folder().Write("items.DIR", "");
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(Find(1, 1, "A"), kFound);
    folder().Write("items.FD", c.disk + b);
    Status status = kOk;
    if (c.deleting) {
      status = RecordDelete(1, 0);
    } else {
      ASSERT_EQ(FieldSet(1, 3, StrLit("9")), kOk);
      status = RecordUpdate(1);
    }
    if (c.written.empty()) {
      EXPECT_EQ(status, kNetAccessError);
      EXPECT_EQ(testing::Show(DetailText()), "items.FD #0: changed by another user");
      EXPECT_EQ(Data(), c.disk + b);
      if (!c.deleting) {
        EXPECT_EQ(Current(1), Rec("A", "a", 9));
      }
    } else {
      EXPECT_EQ(status, c.deleting ? kOk : kFound) << testing::Show(DetailText());
      EXPECT_EQ(Data(), c.written + b);
      if (!c.deleting) {
        // The buffer shows what was written; its read copy, what the disk held before.
        EXPECT_EQ(Current(1), c.written);
        StrAreaScope scope;
        EXPECT_EQ(testing::Show(BufferGet(1, kHalfRead)), c.disk);
      }
    }
    ASSERT_EQ(FileClose(1), kOk);
  }
}

// A run of changes keeps the data file locked against every other open until the program is
// about to wait; a long run also leaves its index written there.
TEST_F(RecordFileTest, ARunOfChangesHoldsTheDataFileUntilTheProgramWaits) {
  Fill({Rec("A", "a")});
  std::unique_ptr<File> other;
  ASSERT_EQ(CurrentFileSystem().Open(folder() / "items.FD", kOpenRead, &other), kOk);
  EXPECT_EQ(other->Lock(true, false), kFileOpening);
  BeforeWait();
  ASSERT_EQ(other->Lock(true, false), kOk);
  other->Unlock();
  EXPECT_EQ(Numbers().size(), 8u);  // a short run leaves the index to the close
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(Insert(1, Rec(std::to_string(1000 + i), "n")), kFound);
  EXPECT_EQ(other->Lock(false, false), kFileOpening);
  BeforeWait();
  EXPECT_EQ(other->Lock(false, false), kOk);
  EXPECT_EQ(Numbers().size(), 8u + 2 * 5001 * 4);
  other->Unlock();
  // The next change takes the lock again.
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  ASSERT_EQ(FieldSet(1, 2, StrLit("b")), kOk);
  ASSERT_EQ(RecordUpdate(1), kFound);
  EXPECT_EQ(other->Lock(false, false), kFileOpening);
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(other->Lock(true, false), kOk);
}

TEST_F(RecordFileTest, LockMarker) {
  ASSERT_EQ(FileOpen(1, kModeLocked), kOk);
  EXPECT_EQ(folder().Read("items.lock"), " ");
  // Its own marker refuses another locked mode of the same process, and the file stays open.
  EXPECT_EQ(FileOpen(1, kModeLocked | kModeCurrent), kPermissionDenied);
  EXPECT_TRUE(FileIsOpen(1));
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_FALSE(folder().Has("items.lock"));

  // Another process's marker: a locked open is refused and leaves it; an unlocked one works.
  folder().Write("items.lock", " ");
  EXPECT_EQ(FileOpen(1, kModeLocked), kPermissionDenied);
  EXPECT_FALSE(FileIsOpen(1));
  EXPECT_TRUE(folder().Has("items.lock"));
  EXPECT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_TRUE(folder().Has("items.lock"));
  std::filesystem::remove(folder().path() / "items.lock");

  // A failure after the marker was made removes it again.
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  faults.FailOpen(2, kPermissionDenied);  // the data file's open
  EXPECT_EQ(FileOpen(1, kModeLocked), kDiskOpenError);
  EXPECT_FALSE(folder().Has("items.lock"));
  EXPECT_FALSE(FileIsOpen(1));
  SetFileSystem(nullptr);
  EXPECT_EQ(SlotGet(kGroupRecordBuffers, 0).len, 0);

  // With temporary copies no marker is used and the files are new ones in the temporary folder.
  SetTemporaryFolder(StrView(folder().path().string()));
  SysWordSetBits(kSysUpStat, kUpStatTemporary, true);
  ASSERT_EQ(FileOpen(1, kModeLocked), kOk);
  EXPECT_FALSE(folder().Has("items.lock"));
  EXPECT_NE(testing::Show(OpenDataPath(1)), "items.FD");
  ASSERT_EQ(Insert(1, Rec("T", "t")), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  SysWordSetBits(kSysUpStat, kUpStatTemporary, false);
  EXPECT_EQ(TemporaryFileCount(), 2);
  DeleteTemporaryFiles();
  SetTemporaryFolder(StrLit(""));
}

TEST_F(RecordFileTest, AFailedLockedOpenLeavesNoMarkerBehind) {
  Fill({Rec("A", "a"), Rec("B", "b")});
  ASSERT_EQ(FileClose(1), kOk);
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  // Whichever read of the open fails, the open either works or leaves nothing open or marked.
  bool failed = false;
  for (uint32_t n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    faults.Reset();
    faults.FailRead(n);
    const Status status = FileOpen(1, kModeLocked);
    if (status.ok()) {
      ASSERT_EQ(FileClose(1), kOk);
    } else {
      failed = true;
      EXPECT_FALSE(FileIsOpen(1));
    }
    EXPECT_FALSE(folder().Has("items.lock"));
  }
  EXPECT_TRUE(failed);
  SetFileSystem(nullptr);
}

TEST_F(RecordFileTest, OpenSetsAndRestore) {
  DefineTable("other", {{"X", 2, 'A'}}, {}, 0);
  ASSERT_EQ(OpenFileSet(StrLit("items,other")), kOk);
  EXPECT_EQ(FileMode(1), 1);
  EXPECT_EQ(FileMode(2), 8);
  EXPECT_EQ(SysWord(kSysCurFil), 2);
  ASSERT_EQ(OpenFileSet(StrLit("2;1,items;2")), kOk);
  EXPECT_EQ(FileMode(1), 10);
  EXPECT_EQ(FileMode(2), 1);
  EXPECT_TRUE(folder().Has("items.lock"));
  EXPECT_EQ(OpenSetDepth(), 2);
  ASSERT_EQ(OpenFileSet(kRestoreSet), kOk);  // back to the set below
  EXPECT_EQ(FileMode(1), 1);
  EXPECT_EQ(FileMode(2), 8);
  EXPECT_FALSE(folder().Has("items.lock"));
  ASSERT_EQ(OpenFileSet(kRestoreSet), kOk);  // it was the only one: everything closes
  EXPECT_FALSE(FileIsOpen(1));
  EXPECT_FALSE(FileIsOpen(2));
  EXPECT_EQ(OpenFileSet(kRestoreSet), kInternalError);
  EXPECT_EQ(testing::Show(DetailText()), "RESTORE");
  EXPECT_EQ(OpenFileSet(StrLit("items,nothing")), kFileOpening);
  EXPECT_EQ(testing::Show(DetailText()), "nothing");
  EXPECT_EQ(OpenSetDepth(), 0);
  ASSERT_EQ(OpenFileSet(StrLit("items")), kOk);
  ASSERT_EQ(OpenFileSet(StrLit("other")), kOk);
  ASSERT_EQ(OpenSetRestoreTo(0), kOk);
  EXPECT_FALSE(FileIsOpen(1));
  // A data file that cannot be opened fails the set, naming the file.
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  faults.FailOpen(1);
  EXPECT_EQ(OpenFileSet(StrLit("items")), kDiskOpenError);
  EXPECT_EQ(testing::Show(DetailText()), "items.FD");
  EXPECT_FALSE(FileIsOpen(1));
  SetFileSystem(nullptr);
  ASSERT_EQ(OpenSetRestoreTo(0), kOk);
}

// Two windows each push a set; given back in either order, each takes only its own away.
TEST_F(RecordFileTest, SetsGivenBackOutOfOrderEachTakeTheirOwn) {
  DefineTable("other", {{"X", 2, 'A'}}, {}, 0);
  for (const bool first_closes_first : {true, false}) {
    SCOPED_TRACE(first_closes_first ? "first window closed first" : "in order");
    ASSERT_EQ(OpenFileSet(StrLit("items")), kOk);  // the program's own set
    const uint16_t first = OpenSetDepth();
    ASSERT_EQ(OpenFileSet(StrLit("other;1,items")), kOk);
    const uint16_t second = OpenSetDepth();
    ASSERT_EQ(OpenFileSet(StrLit("items;1,other")), kOk);
    EXPECT_EQ(FileMode(2), 8);
    if (first_closes_first) {
      ASSERT_EQ(OpenSetGiveBack(first), kOk);
      EXPECT_EQ(FileMode(1), 1);  // the second window's files stay as it has them
      EXPECT_EQ(FileMode(2), 8);
      ASSERT_EQ(OpenSetGiveBack(second - 1), kOk);  // its set moved down by one
    } else {
      ASSERT_EQ(OpenSetGiveBack(second), kOk);
      EXPECT_EQ(FileMode(2), 1);  // the first window's set is in force again
      EXPECT_EQ(FileMode(1), 8);
      ASSERT_EQ(OpenSetGiveBack(first), kOk);
    }
    EXPECT_EQ(OpenSetDepth(), 1);
    EXPECT_EQ(FileMode(1), 8);  // the program's set again
    EXPECT_FALSE(FileIsOpen(2));
    EXPECT_EQ(OpenSetGiveBack(5), kOk);  // nothing that deep: nothing changes
    EXPECT_EQ(OpenSetDepth(), 1);
    ASSERT_EQ(OpenSetRestoreTo(0), kOk);
  }
}

TEST_F(RecordFileTest, AnotherProcessesRecordsAppearAfterAReopen) {
  Fill({Rec("A", "a")});
  std::string data = Data();
  folder().Write("items.FD", data + Rec("B", "b"));  // appended by someone else
  EXPECT_EQ(IndexEntryCount(1), 1u);
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  EXPECT_EQ(FileReopenData(1, kOk), kOk);
  EXPECT_EQ(IndexEntryCount(1), 2u);
  EXPECT_EQ(CurrentRecordNumber(1), 0u);  // still on the same record
  EXPECT_EQ(Find(1, 2, "b"), kFound);
  EXPECT_EQ(FileReopenData(1, kKeyNotFound), kKeyNotFound);
  EXPECT_EQ(FileReopenData(2, kOk), kDataOutBound);
}

// An incomplete last record (a write that failed part-way) is cut off into a side file named in
// the log; the whole records are kept and the file is used. A read-only open leaves the file as it
// is and reads the whole records.
TEST_F(RecordFileTest, AnIncompleteLastRecordIsSetAsideAndTheWholeRecordsKept) {
  folder().Write("items.FD", Rec("A", "a") + "xyz");
  ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
  EXPECT_EQ(IndexEntryCount(1), 1u);
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Data(), Rec("A", "a") + "xyz");

  ASSERT_EQ(FileOpen(1, 0), kOk);
  EXPECT_EQ(Data(), Rec("A", "a"));
  EXPECT_EQ(Insert(1, Rec("B", "b")), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Data(), Rec("A", "a") + Rec("B", "b"));
  const std::string log = LogText();
  const size_t at = log.find("items.FD.torn-");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("items.FD: its last record was incomplete (3 bytes"), std::string::npos)
      << log;
  EXPECT_NE(log.find("3 bytes moved to "), std::string::npos) << log;
  const std::string side = log.substr(at, std::string("items.FD.torn-").size() + 10);
  EXPECT_EQ(folder().Read(side), "xyz");
}

TEST_F(RecordFileTest, AFailedWriteLeavesTheIndexAsItWas) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  Fill({Rec("A", "a"), Rec("B", "b")});
  faults.FailWrite(1);
  EXPECT_EQ(Insert(1, Rec("C", "c")), kDiskWriteError);
  EXPECT_EQ(IndexEntryCount(1), 2u);
  EXPECT_EQ(Find(1, 1, "C"), kEndOfFile);
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  ASSERT_EQ(FieldSet(1, 2, StrLit("zulu")), kOk);
  faults.FailWrite(1);
  EXPECT_EQ(RecordUpdate(1), kDiskWriteError);
  EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  faults.FailWrite(1);
  EXPECT_EQ(RecordDelete(1, 0), kDiskWriteError);
  EXPECT_EQ(IndexEntryCount(1), 2u);
  EXPECT_EQ(Current(1), Rec("B", "b"));  // the buffer is not left marked deleted
  EXPECT_EQ(Insert(1, Rec("C", "c")), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  SetFileSystem(nullptr);
  EXPECT_EQ(Data(), Rec("A", "a") + Rec("B", "b") + Rec("C", "c"));
}

TEST_F(RecordFileTest, ScanInPhysicalOrderSkipsDeletedRecords) {
  Fill({Rec("C", "c"), Rec("A", "a"), Rec("B", "b")});
  ASSERT_EQ(Find(1, 1, "A"), kFound);
  ASSERT_EQ(RecordDelete(1, 0), kFound);
  uint32_t record = 0;
  ASSERT_EQ(ScanNext(1, 0, 0, &record), kFound);
  EXPECT_EQ(record, 0u);
  EXPECT_EQ(Current(1).substr(0, 1), "C");
  ASSERT_EQ(ScanNext(1, record, kScanAfter, &record), kFound);
  EXPECT_EQ(record, 2u);
  // The scanned record is the current one: an update changes it and nothing else.
  EXPECT_EQ(CurrentRecordNumber(1), 2u);
  ASSERT_EQ(FieldSet(1, 3, StrLit("9")), kOk);
  ASSERT_EQ(RecordUpdate(1), kFound);
  EXPECT_EQ(Data().substr(32, 16), Rec("B", "b", 9));
  EXPECT_EQ(Data().substr(0, 16), Rec("C", "c"));
  EXPECT_EQ(ScanNext(1, record, kScanAfter, &record), kEndOfFile);
  EXPECT_EQ(record, 3u);
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileOpen(1, kModeNoIndex), kOk);
  EXPECT_EQ(FileRecordCount(1), 3u);
  EXPECT_EQ(Find(1, 1, "C"), kIndexCmdError);
  ASSERT_EQ(ScanNext(1, 0, 0, &record), kFound);
}

TEST_F(RecordFileTest, RawRecordInputAndOutput) {
  Fill({Rec("A", "a"), Rec("B", "b")});
  Put(1, Rec("Z", "raw"));
  ASSERT_EQ(RecordWrite(1, 1), kOk);  // no index change: the record at 1 is simply replaced
  EXPECT_EQ(Data().substr(16), Rec("Z", "raw"));
  ASSERT_EQ(RecordRead(1, 0, kHalfBoth), kOk);
  EXPECT_EQ(Current(1), Rec("A", "a"));
  EXPECT_FALSE(BuffersDiffer(1));
  EXPECT_EQ(RecordRead(1, 2, kHalfCurrent), kDiskReadError);
  EXPECT_NE(testing::Show(DetailText()).find("items.FD #2"), std::string::npos);
  EXPECT_EQ(DataFileDeleteAll(), kFeatureRemoved);
  EXPECT_EQ(testing::Show(DetailText()), "DataFileDeleteAll");
}

TEST_F(RecordFileTest, SnapshotPutsBackPositionAndBuffers) {
  Fill({Rec("A", "a"), Rec("C", "c"), Rec("E", "e")});
  ASSERT_EQ(Find(1, 1, "C"), kFound);
  StrAreaScope scope;
  const StrRef snapshot = FileSnapshot(1);
  ASSERT_FALSE(snapshot.IsStatus());
  // A nested operation inserts before the record and moves away.
  ASSERT_EQ(Insert(1, Rec("B", "b")), kFound);
  ASSERT_EQ(KeyStep(1, kStepLast), kFound);
  ASSERT_EQ(FileRestore(1, snapshot), kOk);
  EXPECT_EQ(Current(1).substr(0, 1), "C");
  EXPECT_EQ(CurrentRecordNumber(1), 1u);
  EXPECT_EQ(FileCtrl(1).last_status, kFound);
  EXPECT_EQ(KeyStep(1, kStepNext), kFound);
  EXPECT_EQ(Current(1).substr(0, 1), "E");
  EXPECT_EQ(FileRestore(1, StrLit("short")), kBadInputData);
}

TEST_F(RecordFileTest, FieldsThroughBuffersAndExpressions) {
  DefineTable("dates", {{"D6", 6, 'F'}, {"AMOUNT", 6, 'N'}}, {}, 0);
  ASSERT_EQ(FileOpen(2, 0), kOk);
  ASSERT_EQ(FileOpen(1, kModeCurrent), kOk);
  SysWordSetBits(kSysCompat, kCompatDateCodes, true);
  const struct {
    const char* value;
    const char* stored;
    const char* read;
  } dates[] = {
      {"", "      ", "        "},  // a blank date stays blank
      {"20240131", "C4 131", "20240131"},
      {"19991231", "991231", "19991231"},
      {"20000105", "A0 1 5", "20000105"},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.value);
    ASSERT_EQ(FieldSet(2, 1, StrView(d.value)), kOk);
    StrAreaScope scope;
    EXPECT_EQ(testing::Show(FieldGetRaw(2, 1, 1)), d.stored);
    EXPECT_EQ(testing::Show(FieldGet(2, 1)), d.read);
  }
  SysWordSetBits(kSysCompat, kCompatDateCodes, false);
  {
    StrAreaScope scope;
    EXPECT_EQ(testing::Show(FieldGet(2, 1)), "A0 1 5");
    ASSERT_EQ(BufferPut(2, kHalfCurrent, StrLit("      D12345")), kOk);
    EXPECT_EQ(testing::Show(FieldGet(2, 2)), "12339");  // the integer exclusive-or 10
    EXPECT_EQ(FieldSet(2, 2, StrLit("1234567")), kDataOutBound);
    EXPECT_EQ(testing::Show(FieldGetRaw(2, 2, 1)), "D12345");
    EXPECT_EQ(testing::Show(FieldGet(2, 3)), "<status 168>");
    EXPECT_EQ(testing::Show(DetailText()), "(File:2, Field:3)");
  }
  // NAME{FILE} references in expressions read and write the current record.
  InstallFieldAccess();
  Put(1, Rec("K1", "first", 12));
  EXPECT_EQ(EvalStatus(StrLit("QTY{1}=QTY{items}+30")), kOk) << testing::Show(DetailText());
  EXPECT_EQ(Current(1), Rec("K1", "first", 42));
  StrAreaScope scope;
  EXPECT_EQ(testing::Show(EvalText(StrLit("NAME{}"))), "first   ");
  ASSERT_EQ(FileClose(2), kOk);
  EXPECT_EQ(FieldSet(2, 1, StrLit("x")), kFileNotInit);
}

TEST_F(RecordFileTest, TheBuiltInFunctionsReachTheRecordFiles) {
  Fill({Rec("A", "alpha", 3), Rec("B", "beta", 4)});
  ASSERT_EQ(FileClose(1), kOk);
  InstallFieldAccess();
  InstallDataFunctions();
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"FN#FLEN('items')", "2"},
      {"FN#FLEN('ITEMS')", "2"},
      {"FILESEL('items;0')", ""},
      {"FN#FLEN('items')", "2"},
      {"FILEFIND('B')", ""},  // 0: found
      {"IER(1)", ""},
      {"KEY$(1;1)", "B   "},
      {"FN$FLDS(QTY{1})", "   4"},
      {"FILEFIND('C')", "2"},
      {"FILELOCATE('TOP')", ""},
      {"KEY$(1;1)", "A   "},
      {"FN#FLEN('items.FD')", "32"},  // no data file of that name: the disk file's size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    StrAreaScope scope;
    EXPECT_EQ(testing::Show(EvalText(StrView(c.expression))), c.result)
        << testing::Show(DetailText());
  }
  EXPECT_EQ(FileMode(1), 8);
  ASSERT_EQ(Find(1, 2, "beta"), kFound);
  ASSERT_EQ(FieldSet(1, 2, StrLit("renamed")), kOk);
  StrAreaScope scope;
  EXPECT_EQ(testing::Show(EvalText(StrLit("KEY$(1;2;2)+'/'+KEY$(1;2)"))), "beta    /renamed ");
  EXPECT_EQ(testing::Show(EvalText(StrLit("FN$FLDS(NAME{1};2)"))), "beta    ");
  EXPECT_EQ(testing::Show(EvalText(StrLit("IER()"))), "");
  RemoveDataFunctions();
}

}  // namespace
}  // namespace engine
