// What the maintenance windows do with the data files: indexes and their fields, the save and
// step phases of a record command, key searches and the position in an index.
#include "engine/record_windows/maintenance_files.h"

#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/scans.h"

namespace engine {

namespace {

constexpr uint16_t kSaveMove = kSaveApplyNew | kSaveWithdraw;  // the 0x0Fxx codes save on change

}  // namespace

std::vector<uint16_t> MantIndexFields(uint8_t file, uint16_t index) {
  KeyFields fields;
  std::vector<uint16_t> out;
  if (!KeyFieldList(file, index, &fields).ok()) return out;
  for (uint16_t i = 0; i < fields.count; ++i) out.push_back(fields.field[i]);
  return out;
}

uint16_t MantLastStatus(uint8_t file) { return FileCtrl(file).last_status; }

bool MantKeyChanged(uint8_t file, uint16_t index) {
  StrAreaScope scope;
  return KeyValue(file, index, BufferGet(file, kHalfCurrent)).view() !=
         KeyValue(file, index, BufferGet(file, kHalfRead)).view();
}

void MantRestoreKey(uint8_t file, uint16_t index) {
  StrAreaScope scope;
  const std::string read(KeyValue(file, index, BufferGet(file, kHalfRead)).view());
  (void)KeyFieldsSet(file, index, StrView(read));  // the key read from this file fits it
}

// The save phase (with the code's save options; the move codes only when the record changed; a
// file without current record neither withdraws nor deletes), the file reopened with the save's
// status, then the step phase, unless the save failed; a code without step marks the record as
// read.
Status MantRun(uint8_t file, uint16_t index, uint16_t code, StrRef relations, Status* save_phase) {
  FileCtrl(file).key = index;
  uint16_t word = code & 0xFF00;
  Status saved = kOk;
  if (word != 0) {
    const bool current = MantLastStatus(file) <= 1;
    if (!current) {
      if ((word & kSaveMove) == kSaveMove) word &= static_cast<uint16_t>(~kSaveWithdraw);
      if ((word & kSaveWithdraw) && !(word & kSaveApplyNew)) saved = kBadKey;
    }
    const bool move = (code & kSaveMove) == kSaveMove;
    if (saved.ok() && (!move || BuffersDiffer(file))) {
      // A new record (no current one) is inserted; a current one updated.
      if (move && !current) word = static_cast<uint16_t>((word & ~kSaveAction) | kSaveInsert);
      saved = SaveWithRelations(word, file, relations, StrLit(""));
    }
    saved = FileReopenData(file, saved);
  }
  if (save_phase) *save_phase = saved;
  const uint8_t step = static_cast<uint8_t>(code & 0xFF);
  // A save the file refused ends the command: the buffers keep what the user typed, so that it
  // can be put right (a New would otherwise clear it away).
  if (saved.IsError() || saved >= kBadKey) return saved;
  if (step == 0) {
    BufferCopy(file, 1);
    return saved;
  }
  return KeyStep(file, step);
}

Status MantFind(uint8_t file, uint16_t index, StrRef key) {
  const Status exact = KeyFind(file, index, key, 0);
  if (exact == kFound || exact.IsError()) return exact;
  return KeyFind(file, index, key, kFindGreater);
}

Status MantSearch(uint8_t file, uint16_t index, StrRef condition) {
  return ScanStart(file, index, StrLit(""), StrLit(""), condition,
                   [](StrRef) -> Status { return kOk; });
}

std::string MantFieldName(uint8_t file, uint16_t field) {
  StrAreaScope scope;
  return std::string(FieldName(file, field).view());
}

void MantPosition(uint8_t file, uint16_t index, uint32_t* at, uint32_t* count) {
  FileCtrl(file).key = index;
  *count = IndexEntryCount(file);
  *at = MantLastStatus(file) == 0 ? CursorPosition(file) + 1 : 0;
}

}  // namespace engine
