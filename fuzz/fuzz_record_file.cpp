// Fuzz target: the input is a record file of a fixed dictionary (items: CODE A4 key 1, NAME A8
// key 2, QTY N4; 16-byte records) and its index. Its first byte is the data file's record count,
// the data file (items.FD) is that many records of the bytes that follow, and what remains is the
// index (items.DIR). The file is opened, which checks the index and rebuilds it when it does not
// agree; walked by both keys, searched, given an insertion, an update and a deletion, walked again
// and closed. After the open and after the changes each key must hold every live record once in
// key order, and after the close the index on disk must describe the data file exactly.
//
// With ORVENDAL_FUZZ_SEEDS naming a folder, the target writes a few inputs made by the engine
// itself there and exits (fuzz/seeds.sh uses them as the corpus to start from).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/string_area.h"
#include "engine/data/data_start.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"
#include "engine/data/record_keys.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

constexpr uint16_t kLength = 16;
constexpr uint8_t kItems = 1;
constexpr char kDataFile[] = "items.FD";
constexpr char kIndexFile[] = "items.DIR";
constexpr KeySegment kKeys[] = {{0, 4}, {4, 8}};

void DefineItems() {
  Status status = DefineFile(1, StrLit("items"), StrLit(""));
  if (status == kOk) status = DefineField(StrLit("CODE"), 4, 'A');
  if (status == kOk) status = DefineField(StrLit("NAME"), 8, 'A');
  if (status == kOk) status = DefineField(StrLit("QTY"), 4, 'N');
  for (const KeySegment& segment : kKeys) {
    KeySegments key;
    key.count = 1;
    key.segment[0] = segment;
    if (status == kOk) status = DefineKey(kItems, key);
  }
  if (status != kOk) fuzz::FuzzFail("the items file could not be defined");
}

std::string CurrentRecord() {
  StrAreaScope scope;
  return ToString(BufferGet(kItems, kHalfCurrent));
}

// Walks `key` from its first record to its end: every live record once, in the key's order.
void CheckWalk(uint16_t key) {
  (void)KeyFind(kItems, key, StrLit(""), kFindGreater);
  const uint32_t count = IndexEntryCount(kItems);
  if (count == 0) return;
  const KeySegment segment = kKeys[key - 1];
  uint32_t seen = 0;
  std::string previous;
  for (Status s = KeyStep(kItems, kStepFirst); s == kFound; s = KeyStep(kItems, kStepNext)) {
    const std::string record = CurrentRecord();
    if (record.size() != kLength) fuzz::FuzzFail("a record read has the wrong length");
    if (static_cast<uint8_t>(record[0]) == kDeletedMark)
      fuzz::FuzzFail("a key holds a deleted record");
    const std::string value = record.substr(segment.start, segment.length);
    if (seen > 0 && value < previous) fuzz::FuzzFail("a key walks out of order");
    previous = value;
    if (++seen > count) fuzz::FuzzFail("a key walks past its entry count");
  }
  if (seen != count) fuzz::FuzzFail("a key walks fewer records than its entry count");
}

void CheckBothKeys() {
  CheckWalk(1);
  CheckWalk(2);
}

void Put(const std::string& record) {
  if (BufferPut(kItems, kHalfCurrent, StrView(record)) != kOk) fuzz::FuzzFail("BufferPut failed");
}

// Searches, an insertion, an update of the inserted record and the deletion of the first one.
void Change(std::string_view probe) {
  StrAreaScope scope;
  (void)KeyFind(kItems, 1, StrView(probe.substr(0, 4)), 0);
  (void)KeyFind(kItems, 2, StrView(probe.substr(0, 8)), kFindGreater);
  (void)KeyFind(kItems, 2, StrLit("zzzzzzzz"), 0);
  (void)KeyStep(kItems, kStepLast);
  (void)KeyStep(kItems, kStepPrevious);
  Put("FUZZinserted   1");
  if (RecordInsert(kItems) > kRepeatedKey) return;
  if (KeyFind(kItems, 1, StrLit("FUZZ"), 0) == kFound) {
    Put("FUZZupdated    2");
    (void)RecordUpdate(kItems);
  }
  if (KeyStep(kItems, kStepFirst) == kFound) (void)RecordDelete(kItems, kDeleteFindNext);
}

// The index file on disk against the data file.
void CheckSavedIndex() {
  const std::string data = fuzz::ScratchRead(kDataFile);
  if (data.size() % kLength != 0) fuzz::FuzzFail("the data file is no whole number of records");
  std::unique_ptr<File> file;
  if (CurrentFileSystem().Open(kIndexFile, kOpenRead, &file) != kOk) return;
  FlatIndex index;
  bool well_formed = false;
  if (IndexLoad(file.get(), 2, data.size() / kLength, &index, &well_formed) != kOk) return;
  std::vector<KeySegments> keys;
  for (const KeySegment& segment : kKeys) keys.push_back(KeySegments{1, {segment}});
  std::string reason;
  if (!well_formed ||
      !IndexMatchesData(index, IndexedData{{data.data(), data.size()}, kLength, &keys}, &reason)) {
    std::fprintf(stderr, "fuzz: %s\n", reason.c_str());
    fuzz::FuzzFail("the index saved at the close does not describe the data file");
  }
}

void RunInput(std::string_view bytes) {
  const size_t records = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  if (!bytes.empty()) bytes.remove_prefix(1);
  const size_t data_length = std::min(records * kLength, bytes.size());
  fuzz::ScratchWrite(kDataFile, bytes.substr(0, data_length));
  fuzz::ScratchWrite(kIndexFile, bytes.substr(data_length));
  DefineItems();
  if (FileOpen(kItems, 0) == kOk) {
    CheckBothKeys();
    Change(bytes);
    CheckBothKeys();
    if (FileClose(kItems) == kOk) CheckSavedIndex();
  }
  (void)DataStop();
}

// The inputs of a file that the engine wrote: whole, with a record appended behind the index's
// back, with its index lost, and cut in the middle of a record.
void WriteSeeds(const std::filesystem::path& folder) {
  fuzz::ScratchClear();
  {
    fuzz::LangSession lang;
    DefineItems();
    if (FileOpen(kItems, 0) != kOk) fuzz::FuzzFail("the seed file could not be opened");
    for (const char* record : {"B   zeta       3", "A   beta       1", "C   alpha     12",
                               "D   beta       4", "E   omega      5"}) {
      Put(record);
      (void)RecordInsert(kItems);
    }
    if (KeyFind(kItems, 1, StrLit("C"), 0) == kFound) (void)RecordDelete(kItems, 0);
    (void)FileClose(kItems);
    (void)DataStop();
  }
  const std::string data = fuzz::ScratchRead(kDataFile);
  const std::string index = fuzz::ScratchRead(kIndexFile);
  const auto seed = [&](const char* name, const std::string& d, const std::string& i) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << static_cast<char>(d.size() / kLength + (d.size() % kLength ? 1 : 0)) << d << i;
  };
  std::filesystem::create_directories(folder);
  seed("whole", data, index);
  seed("appended", data + "F   appended   6", index);
  seed("no-index", data, "");
  seed("cut", data.substr(0, data.size() - kLength / 2), "");
}

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStartOrWriteSeeds(&engine::WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::fuzz::ScratchClear();
  engine::fuzz::LangSession lang;
  engine::RunInput({reinterpret_cast<const char*>(data), size});
  return 0;
}
