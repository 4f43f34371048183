// Fuzz target: the input is a CSV file imported into a data file of a fixed dictionary (items:
// CODE A4 key 1, NAME A8, QTY 2 decimals in 8, DAY D8) that holds three records. Its first byte
// chooses the variant (bit 0: ENCODING$ Windows-1252, bit 1: DELETING, the data file emptied
// first); the rest is the CSV file. An import that fails must leave the data file and its index
// byte for byte as they were; one that succeeds must leave the records it kept and exactly as many
// new ones as it reports.
//
// With ORVENDAL_FUZZ_SEEDS naming a folder, the target writes a few inputs there and exits
// (fuzz/seeds.sh uses them as the corpus to start from).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/string_area.h"
#include "engine/data/data_start.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/transfer/transfer_run.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

constexpr uint8_t kItems = 1;
constexpr char kDataFile[] = "items.FD";
constexpr char kIndexFile[] = "items.DIR";
constexpr char kInput[] = "in.csv";
constexpr const char* kRecords[] = {"A1  Mug        12.5020260105", "B2  Hose        3.0020260106",
                                    "C3  Tap        -1.2520260107"};

void DefineItems() {
  Status status = DefineFile(kItems, StrLit("items"), StrLit(""));
  if (status == kOk) status = DefineField(StrLit("CODE"), 4, 'A');
  if (status == kOk) status = DefineField(StrLit("NAME"), 8, 'A');
  if (status == kOk) status = DefineField(StrLit("QTY"), 8, '2');
  if (status == kOk) status = DefineField(StrLit("DAY"), 8, 'D');
  KeySegments key;
  key.count = 1;
  key.segment[0] = KeySegment{0, 4};
  if (status == kOk) status = DefineKey(kItems, key);
  if (status != kOk) fuzz::FuzzFail("the items file could not be defined");
}

// The live records of the data file, walked by key 1.
std::multiset<std::string> Records() {
  std::multiset<std::string> records;
  if (FileOpen(kItems, 0) != kOk) fuzz::FuzzFail("the data file could not be opened");
  (void)KeyFind(kItems, 1, StrLit(""), kFindGreater);
  for (Status s = KeyStep(kItems, kStepFirst); s == kFound; s = KeyStep(kItems, kStepNext)) {
    StrAreaScope scope;
    records.insert(ToString(BufferGet(kItems, kHalfCurrent)));
  }
  if (FileClose(kItems) != kOk) fuzz::FuzzFail("the data file could not be closed");
  return records;
}

void WriteRecords() {
  if (FileOpen(kItems, 0) != kOk) fuzz::FuzzFail("the data file could not be made");
  for (const char* record : kRecords) {
    if (BufferPut(kItems, kHalfCurrent, StrView(std::string_view(record))) != kOk ||
        RecordInsert(kItems) != kOk) {
      fuzz::FuzzFail("a record could not be written");
    }
  }
  if (FileClose(kItems) != kOk) fuzz::FuzzFail("the data file could not be closed");
}

void RunInput(std::string_view bytes) {
  const uint8_t variant = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  if (!bytes.empty()) bytes.remove_prefix(1);
  DefineItems();
  WriteRecords();
  const std::string data = fuzz::ScratchRead(kDataFile);
  const std::string index = fuzz::ScratchRead(kIndexFile);
  const std::multiset<std::string> before = Records();
  fuzz::ScratchWrite(kInput, bytes);

  TransferRequest request;
  request.params =
      std::string("FILE=\"items\"") + ((variant & 1) ? ":ENCODING$=\"WINDOWS-1252\"" : "");
  request.mode = kTransBatchMode | kTransImport | kTransExternFile | kLayoutDelimited |
                 ((variant & 2) ? kTransDeleting : 0);
  request.target = kInput;
  TransferCounts counts;
  const Status status = TransferRun(request, &counts);
  LatchClear();
  DetailClear();
  if (status != kOk && status != kOutOfData) {
    if (fuzz::ScratchRead(kDataFile) != data || fuzz::ScratchRead(kIndexFile) != index) {
      fuzz::FuzzFail("a failed import changed the data file");
    }
    return;
  }
  const std::multiset<std::string> after = Records();
  const size_t kept = (variant & 2) ? 0 : before.size();
  if (after.size() != kept + counts.written) {
    fuzz::FuzzFail("an import left other records than it reports");
  }
  for (const std::string& record : (variant & 2) ? std::multiset<std::string>{} : before) {
    if (after.count(record) < before.count(record)) fuzz::FuzzFail("an import lost a record");
  }
}

void WriteSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto seed = [&](const char* name, char variant, const std::string& csv) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << variant << csv;
  };
  seed("good", 0, "\"D4\",\"Caf\xC3\xA9\",2.5,20260108\r\n\"E5\",\"Cup\",,\r\n");
  seed("bom", 0, "\xEF\xBB\xBF\"D4\",\"Cup\",1,20260108\r\n");
  seed("bad-date", 0, "\"D4\",\"Cup\",1,20261345\r\n");
  seed("short", 2, "\"D4\",\"Cup\"\r\n");
  seed("cp1252", 1, "\"D4\",\"Caf\xE9\",1,20260108\r\n\"A1\",\"Again\",1,20260108\r\n");
}

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStartOrWriteSeeds(&engine::WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::fuzz::ScratchClear();
  {
    engine::fuzz::LangSession lang;
    engine::RunInput({reinterpret_cast<const char*>(data), size});
    (void)engine::DataStop();
    engine::HooksClear();
  }
  return 0;
}
