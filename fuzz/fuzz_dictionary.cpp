// Fuzz target: the input is a dictionary file (FZDICC.DAT in the scratch folder), loaded as the
// data files' start loads it. Every file, field and key it defined is then asked about, and the
// first few files are opened, searched by each key, given a blank record and closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/string_area.h"
#include "engine/data/data_start.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

constexpr uint8_t kFilesOpened = 4;

void AskAbout(uint8_t file) {
  StrAreaScope scope;
  const uint16_t length = RecordLength(file);
  (void)FileBaseName(file);
  (void)FileFolder(file);
  (void)FileOptions(file);
  for (uint16_t field = 1; field <= FieldCount(file); ++field) {
    (void)FieldDefOf(file, field);
    (void)FieldByName(file, FieldName(file, field));
  }
  const std::string blank(length, ' ');
  for (uint16_t key = 1; key <= KeyCount(file); ++key) {
    KeyFields fields;
    (void)KeyFieldList(file, key, &fields);
    (void)KeyLength(file, key, 0);
    (void)KeyValue(file, key, StrView(blank));
  }
  (void)KeyByDateField(file);
  (void)DefaultKey(file);
}

void UseRecords(uint8_t file) {
  StrAreaScope scope;
  if (FileOpen(file, 0) != kOk) return;
  for (uint16_t key = 1; key <= KeyCount(file); ++key) {
    (void)KeyFind(file, key, StrLit(""), kFindGreater);
    (void)KeyStep(file, kStepFirst);
  }
  const std::string blank(RecordLength(file), ' ');
  if (BufferPut(file, kHalfCurrent, StrView(blank)) == kOk && RecordInsert(file) == kOk) {
    (void)KeyFind(file, 1, StrLit(""), 0);
    (void)RecordDelete(file, 0);
  }
  (void)FileClose(file);
}

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  fuzz::ScratchClear();
  fuzz::ScratchWrite("FZDICC.DAT", {reinterpret_cast<const char*>(data), size});
  fuzz::LangSession lang;
  const StrRef folder = StrView(fuzz::ScratchFolder());
  (void)DataStart(folder, StrLit("FZ"), folder);
  for (uint8_t file = 1; file <= FileCount(); ++file) AskAbout(file);
  for (uint8_t file = 1; file <= FileCount() && file <= kFilesOpened; ++file) UseRecords(file);
  (void)DataStop();
  return 0;
}
