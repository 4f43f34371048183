// The index file: its layout, its growth in memory, its rebuild when it does not fit the data, a
// crash while it is saved, and its seal: trusted after a clean close without reading the data,
// checked again after a crash or a change by another copy of the program.
#include "engine/data/record_index.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/file_system_faults.h"
#include "engine/core/waits.h"
#include "engine/data/record_file.h"
#include "items_fixture.h"

namespace engine {
namespace {

using testing::Hex;
using testing::IndexNumbers;
using testing::ItemsFixture;
using testing::Rec;

class IndexFileTest : public ItemsFixture {
 protected:
  // Replaces the record with key 1 `code` by `record` in the open file 1.
  void Update(const std::string& code, const std::string& record) {
    ASSERT_EQ(Find(1, 1, code), kFound);
    ASSERT_EQ(BufferPut(1, kHalfCurrent, StrView(record)), kOk);
    ASSERT_EQ(RecordUpdate(1), kFound);
  }
  // The seal's state word: "clean" or "changing" ("none" without a seal).
  std::string Seal() {
    const std::string index = Index();
    const size_t at = IndexNumbers(index).size();
    if (index.size() < at + 12 || index.compare(at, 4, "OIXS") != 0) return "none";
    return index[at + 8] == 1 ? "clean" : "changing";
  }
  std::filesystem::path DataPath() { return folder().path() / "items.FD"; }
};

TEST_F(IndexFileTest, IndexLayoutAfterThreeInsertions) {
  Fill({Rec("B", "zeta"), Rec("A", "beta"), Rec("C", "alpha")});
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Data(), Rec("B", "zeta") + Rec("A", "beta") + Rec("C", "alpha"));
  // F, N, then key 1 (A B C: records 1 0 2), then key 2 (alpha beta zeta: 2 1 0).
  EXPECT_EQ(Hex(Numbers()),
            "00000000 03000000 01000000 00000000 02000000 02000000 01000000 00000000");
}

TEST_F(IndexFileTest, TheIndexGrowsInMemoryAndIsWrittenWholeByTheClose) {
  ASSERT_EQ(FileOpen(1, 0), kOk);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Insert(1, Rec(std::to_string(1000 + i), "n")), kFound);
  EXPECT_EQ(Numbers().size(), 8u);
  ASSERT_EQ(Insert(1, Rec("0999", "n")), kFound);
  EXPECT_EQ(Numbers().size(), 8u);  // growing saves nothing
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Numbers().size(), 8u + 2 * 65 * 4);
  ASSERT_EQ(FileOpen(1, 0), kOk);
  EXPECT_EQ(IndexEntryCount(1), 65u);
  const std::vector<std::string> walk = Walk(1, 1, 4);
  ASSERT_EQ(walk.size(), 65u);
  EXPECT_EQ(walk.front(), "0999");
  EXPECT_EQ(walk.back(), "1063");
  EXPECT_EQ(LogText(), "<missing>");  // the saved index matched its data
}

TEST_F(IndexFileTest, ABadOrMissingIndexIsRebuiltFromTheData) {
  Fill({Rec("B", "b"), Rec("A", "a"), Rec("C", "c")});
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  ASSERT_EQ(RecordDelete(1, 0), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  const std::string good = Index();
  const struct {
    const char* name;
    std::string index;  // "<none>": no index file
  } cases[] = {
      {"missing", "<none>"},
      {"empty", ""},
      {"cut short", good.substr(0, 13)},
      {"header only", good.substr(0, 8)},
      {"garbage", std::string(40, '\xff')},
      {"stale counts", std::string("\0\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0", 16)},
      {"out of order",
       good.substr(0, 12) + good.substr(16, 4) + good.substr(12, 4) + good.substr(20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder().path() / "log.txt");
    if (c.index == "<none>") {
      std::filesystem::remove(folder().path() / "items.DIR");
    } else {
      folder().Write("items.DIR", c.index);
    }
    ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
    EXPECT_EQ(Walk(1, 1, 1), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(FileClose(1), kOk);
    EXPECT_NE(LogText().find("Index rebuilt from its data file: items.DIR"), std::string::npos);
    // Read-only: the rebuilt index stayed in memory.
    EXPECT_EQ(Index(), c.index == "<none>" ? "<missing>" : c.index);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FileClose(1), kOk);
    EXPECT_EQ(Numbers(), IndexNumbers(good));  // the writable open saved the rebuilt index
  }
}

TEST_F(IndexFileTest, ACrashWhileSavingTheIndexLeavesTheOldOrTheNewOne) {
  Fill({Rec("A", "a")});
  ASSERT_EQ(FileClose(1), kOk);
  std::string saved = Index();
  uint32_t records = 1;
  for (uint32_t writes = 0;; ++writes) {
    SCOPED_TRACE(writes);
    ASSERT_LT(writes, 10u);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(Insert(1, Rec("N" + std::to_string(writes), "n")), kFound);
    ++records;
    saved = Index();  // its seal marked by the change
    const std::string data = Data();
    FaultFileSystem faults(PlatformFileSystem());
    SetFileSystem(&faults);
    faults.CrashAfterWrites(writes);
    const Status closed = FileClose(1);
    SetFileSystem(nullptr);
    if (closed.ok()) {
      EXPECT_EQ(Numbers().size(), 8u + 2 * 4 * records);
      break;
    }
    EXPECT_EQ(closed, kDiskIO);
    EXPECT_EQ(Index(), saved);  // the old index, whole
    EXPECT_EQ(Data(), data);
    // The next open finds the index behind its data and rebuilds it.
    ASSERT_EQ(FileOpen(1, 0), kOk);
    EXPECT_EQ(IndexEntryCount(1), records);
    ASSERT_EQ(FileClose(1), kOk);
    EXPECT_EQ(Numbers().size(), 8u + 2 * 4 * records);
  }
}

// After a clean close the open takes the index from its seal and does not read the data: a key
// changed behind the program's back, the data file's size and time kept, is not seen; the same
// change with the file's time moved is found and the index rebuilt.
TEST_F(IndexFileTest, ACleanCloseIsTrustedUntilTheDataFileChanges) {
  const struct {
    const char* name;
    bool keep_time;
    std::vector<std::string> order;  // key 1 walked after the change
    bool rebuilt;
  } cases[] = {
      {"size and time kept", true, {"A", "Z", "C"}, false},
      {"time moved", false, {"A", "C", "Z"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder().path() / "items.FD");
    std::filesystem::remove(folder().path() / "items.DIR");
    std::filesystem::remove(folder().path() / "log.txt");
    Fill({Rec("B", "b"), Rec("A", "a"), Rec("C", "c")});
    ASSERT_EQ(FileClose(1), kOk);
    EXPECT_EQ(Seal(), "clean");
    const auto time = std::filesystem::last_write_time(DataPath());
    std::string data = Data();
    data[0] = 'Z';  // record 0's code: B becomes Z
    folder().Write("items.FD", data);
    std::filesystem::last_write_time(DataPath(),
                                     c.keep_time ? time : time + std::chrono::milliseconds(5));
    ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
    EXPECT_EQ(Walk(1, 1, 1), c.order);
    ASSERT_EQ(FileClose(1), kOk);
    EXPECT_EQ(LogText().find("Index rebuilt") != std::string::npos, c.rebuilt) << LogText();
  }
}

// A change marks the seal "changing" on disk before the record is written, so that the files a
// crash leaves (here: as they were just before the close) are checked by the next open, even when
// the change kept the data file's size and time.
TEST_F(IndexFileTest, WhatACrashLeavesIsCheckedByTheNextOpen) {
  Fill({Rec("B", "b"), Rec("A", "a"), Rec("C", "c")});
  ASSERT_EQ(FileClose(1), kOk);
  const auto time = std::filesystem::last_write_time(DataPath());
  ASSERT_EQ(FileOpen(1, 0), kOk);
  EXPECT_EQ(Seal(), "clean");  // opening changes nothing
  Update("A", Rec("A", "zz"));
  EXPECT_EQ(Seal(), "changing");
  const std::string data = Data();
  const std::string index = Index();
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Seal(), "clean");

  folder().Write("items.FD", data);
  folder().Write("items.DIR", index);
  std::filesystem::last_write_time(DataPath(), time);
  std::filesystem::remove(folder().path() / "log.txt");
  ASSERT_EQ(FileOpen(1, 0), kOk);
  EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"B", "C", "A"}));
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_NE(LogText().find("Index rebuilt"), std::string::npos);
  EXPECT_EQ(Seal(), "clean");  // the writable open sealed the rebuilt index
}

// Another copy of the program changes a key while this one has the file open: this copy's index
// no longer describes the data, so its close must not seal it clean, and the next open rebuilds
// it with the other copy's change in its place.
TEST_F(IndexFileTest, AnotherCopysChangeKeepsThisCopysIndexFromBeingSealed) {
  Fill({Rec("B", "b"), Rec("A", "a"), Rec("C", "c")});
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(FileOpen(1, 0), kOk);
  ASSERT_EQ(Find(1, 1, "A"), kFound);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (FileClose(1) != kOk || FileOpen(1, 0) != kOk) _exit(2);
    if (Find(1, 1, "B") != kFound) _exit(3);
    if (BufferPut(1, kHalfCurrent, StrView(Rec("B", "zz"))) != kOk) _exit(4);
    if (RecordUpdate(1) != kFound) _exit(5);
    _exit(FileClose(1) == kOk ? 0 : 6);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
  EXPECT_EQ(Seal(), "clean");  // the other copy's own index was exact

  ASSERT_EQ(Insert(1, Rec("D", "d")), kFound);
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_EQ(Seal(), "changing");
  ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
  EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "C", "D", "B"}));
  ASSERT_EQ(FileClose(1), kOk);
  EXPECT_NE(LogText().find("Index rebuilt"), std::string::npos);
}

// The independent reader of the files on disk (tests/tools/read_records.py) finds in the clean
// seal the data file's size and every key's values in key order; a changed byte is caught.
TEST_F(IndexFileTest, AnIndependentReaderFindsTheSealTrue) {
  std::vector<std::string> records;
  for (int i = 0; i < 900; ++i) {
    records.push_back(Rec(std::to_string(5000 - i * 3 % 1700), "n" + std::to_string(i % 97)));
  }
  Fill(records);
  ASSERT_EQ(FileClose(1), kOk);
  ASSERT_EQ(Seal(), "clean");
  const std::string reader = std::string(ORVENDAL_SOURCE_DIR) + "/tests/tools/read_records.py";
  const std::string command = "python3 " + reader + " " + DataPath().string() + " 4,8,4 --index " +
                              (folder().path() / "items.DIR").string() +
                              " --keys 1:4,5:8 >/dev/null 2>" +
                              (folder().path() / "faults.txt").string();
  EXPECT_EQ(std::system(command.c_str()), 0) << folder().Read("faults.txt");
  std::string index = Index();
  index[Numbers().size() + 120] ^= 1;  // a byte of key 1's values
  folder().Write("items.DIR", index);
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(folder().Read("faults.txt").find("CRC"), std::string::npos);
}

// A read-only open that closes is kept for the next read-only open of the file, which takes it
// back only while the file is as it left it: after another copy changed a key in place (the data
// file's size unchanged, its time perhaps too) or added a record, the next open sees the change.
TEST_F(IndexFileTest, AReadOnlyOpenTakenBackSeesAnotherCopysChange) {
  const struct {
    const char* name;
    const char* code;                // the record the other copy updates, or none to insert
    std::vector<std::string> order;  // key 2 afterwards
  } cases[] = {
      {"a key changed in place", "B", {"A", "C", "B"}},
      {"a record added", nullptr, {"A", "B", "C", "D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder().path() / "items.FD");
    std::filesystem::remove(folder().path() / "items.DIR");
    Fill({Rec("B", "b"), Rec("A", "a"), Rec("C", "c")});
    ASSERT_EQ(FileClose(1), kOk);
    for (int round = 0; round < 2; ++round) {  // the second open takes the first one back
      ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
      EXPECT_EQ(Walk(1, 2, 1), (std::vector<std::string>{"A", "B", "C"}));
      ASSERT_EQ(FileClose(1), kOk);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (FileOpen(1, 0) != kOk) _exit(2);
      if (c.code) {
        if (Find(1, 1, c.code) != kFound) _exit(3);
        if (BufferPut(1, kHalfCurrent, StrView(Rec(c.code, "zz"))) != kOk) _exit(4);
        if (RecordUpdate(1) != kFound) _exit(5);
      } else if (Insert(1, Rec("D", "d")) != kFound) {
        _exit(6);
      }
      _exit(FileClose(1) == kOk ? 0 : 7);
    }
    int wait_status = 0;
    ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
    ASSERT_EQ(FileOpen(1, kModeReadOnly), kOk);
    EXPECT_EQ(Walk(1, 2, 1), c.order);
    ASSERT_EQ(FileClose(1), kOk);
  }
}

}  // namespace
}  // namespace engine
