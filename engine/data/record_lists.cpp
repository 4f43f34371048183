// The program's record-list slots and the per-file stack of lists in the control records.
#include "engine/data/record_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"
#include "engine/data/record_keys.h"
#include "engine/data/scans.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"

namespace engine {

namespace {

// One record list: the record numbers in the order they were appended, `count` of them in use out
// of `capacity` allocated in the block pool under kTagRecordLists. A slot that PushList has just
// taken is marked used but has no storage until the first Append.
struct ListSlot {
  bool used = false;
  uint8_t file = 0;
  uint32_t* entries = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

// What this file keeps between calls, a part of the current engine.
struct RecordListsState {
  // All files share these slots. A file's control record names its current slot as index + 1, so 0
  // means none, and `file` tells which file a slot belongs to.
  std::array<ListSlot, kListSlots> slots;
};

RecordListsState& S() { return EnginePart<RecordListsState>(); }

// saved_list_slot keeps one saved slot code per byte. A push shifts it left 8 and puts the current
// code in the low byte; a free takes the low byte back and shifts right. Example: current code 3,
// nothing saved, push into slot 5 gives saved 0x0003 and current 6; the free afterwards gives
// current 3 and saved 0.
constexpr uint16_t kSavedShift = 8;
constexpr uint16_t kSavedMask = 0xFF;

// Frees the storage and marks the slot unused; it leaves the control record alone, so callers
// reset list_slot themselves.
void ReleaseSlot(uint16_t slot) {
  ListSlot& list = S().slots[slot];
  if (list.entries) BlockRelease(kTagRecordLists, list.entries);
  list = ListSlot{};
}

// The slot of the file's current list, or kListSlots when it has none.
uint16_t CurrentSlot(uint8_t file) {
  const uint16_t code = FileCtrl(file).list_slot;
  // A code outside 1..kListSlots, or one naming a slot that is no longer used, counts as no list.
  return code >= 1 && code <= kListSlots && S().slots[code - 1u].used ? code - 1u : kListSlots;
}

// When the list is full it grows by the larger of kListGrowth and half its capacity, rounded up to
// a multiple of kListGrowth. The sums are done in 64 bits so the byte size can be checked before
// it is allocated. If allocation fails, the list is unchanged and the record is not added.
Status Append(ListSlot* list, uint32_t record) {
  if (list->count == list->capacity) {
    const uint64_t wanted = std::max<uint64_t>(uint64_t{list->capacity} + kListGrowth,
                                               uint64_t{list->capacity} * 3 / 2);
    const uint64_t capacity = (wanted + kListGrowth - 1) / kListGrowth * kListGrowth;
    if (capacity * sizeof(uint32_t) > UINT32_MAX) return kOutOfMemory;
    auto* grown = static_cast<uint32_t*>(
        BlockAllocZero(kTagRecordLists, static_cast<uint32_t>(capacity * sizeof(uint32_t))));
    if (!grown) return kOutOfMemory;
    if (list->entries) {
      std::memcpy(grown, list->entries, size_t{list->count} * sizeof(uint32_t));
      BlockRelease(kTagRecordLists, list->entries);
    }
    list->entries = grown;
    list->capacity = static_cast<uint32_t>(capacity);
  }
  list->entries[list->count++] = record;
  return kOk;
}

// Takes a free slot for the file and makes it the current list, saving the one it had.
Status PushList(uint8_t file, uint16_t* slot) {
  DataFileCtrl& ctrl = FileCtrl(file);
  // The nesting limit applies only when a list is current, because otherwise nothing is saved.
  if (ctrl.list_slot != 0 && ctrl.list_nesting >= kListSavedMax) {
    return DataReport(kDataOutBound, ToString(FileBaseName(file)) + ": two record lists are saved");
  }
  const auto free_slot =
      std::find_if(S().slots.begin(), S().slots.end(), [](const ListSlot& s) { return !s.used; });
  if (free_slot == S().slots.end()) {
    return DataReport(kDataOutBound, ToString(FileBaseName(file)) + ": no record list is free");
  }
  *slot = static_cast<uint16_t>(free_slot - S().slots.begin());
  *free_slot = ListSlot{true, file, nullptr, 0, 0};
  // The free slot is found before the control record is changed, so a refusal leaves the file's
  // stack as it was.
  if (ctrl.list_slot != 0) {
    ctrl.saved_list_slot =
        static_cast<uint16_t>((ctrl.saved_list_slot << kSavedShift) | ctrl.list_slot);
    ++ctrl.list_nesting;
  }
  ctrl.list_slot = static_cast<uint16_t>(*slot + 1u);
  return kOk;
}

}  // namespace

// Builds a list over `key` from `from`, or from the key after it with kListAfterStart. It keeps
// stepping while ScanStep answers kFound (it is given `condition` and `to`) and until `maximum`
// entries are taken. An empty result still leaves the new list pushed, returns kEndOfFile and
// restores the position the snapshot saved; the caller must free the list. An evaluation failure
// frees it.
Status RecListBuild(uint8_t file, uint16_t key, StrRef from, StrRef to, uint32_t maximum,
                    uint16_t from_mode, StrRef condition) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (from.IsStatus()) return StrCheck(from);
  if (!FileIsOpen(file)) return DataReport(kFileNotInit, FileBaseName(file));
  if (key == kCurrentKey) key = FileCtrl(file).key;
  status = CheckFileKey(file, key);
  if (!status.ok()) return DataReport(status, FileBaseName(file));

  StrAreaScope scope;
  const StrRef snapshot = FileSnapshot(file);
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  std::string start(from.view());
  // has_start is false only when a successor of `from` was asked for and none exists; the list
  // then stays empty.
  const bool has_start = from_mode != kListAfterStart || KeySuccessor(from, &start);
  uint16_t slot = 0;
  status = PushList(file, &slot);
  if (!status.ok()) return status;

  if (!has_start) {
    status = kEndOfFile;
  } else if (start.empty()) {
    FileCtrl(file).key = key;
    status = KeyStep(file, kStepFirst);
  } else {
    status = KeyFind(file, key, StrView(start), kFindGreater);
  }
  ListSlot& list = S().slots[slot];
  // Any maximum at or above kListNoLimit means no limit.
  const uint32_t limit = maximum >= kListNoLimit ? UINT32_MAX : maximum;
  bool first = true;
  while (!IsEvalFailure(status) && list.count < limit && FileCtrl(file).last_status < kEndOfFile) {
    status = ScanStep(file, first ? kStepNext : (kStepNext | kScanMoveFirst), condition, to,
                      ScanProgress());
    first = false;
    if (status != kFound) break;
    status = Append(&list, CurrentRecordNumber(file));
    if (!status.ok()) status = DataReport(status, FileBaseName(file));
  }
  if (IsEvalFailure(status)) {
    RecListFree(file);
    return status;
  }
  if (list.count == 0) {
    status = FileRestore(file, snapshot);
    return status.ok() ? Status(kEndOfFile) : status;
  }
  return kOk;
}

// Pushes a list holding `records` exactly as given, in the same order, with duplicates kept and
// nothing checked against the file. `key` becomes the current key even for an empty span, which
// returns kEndOfFile with the empty list pushed.
Status RecListAdopt(uint8_t file, uint16_t key, std::span<const uint32_t> records) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (!FileIsOpen(file)) return DataReport(kFileNotInit, FileBaseName(file));
  if (key == kCurrentKey) key = FileCtrl(file).key;
  status = CheckFileKey(file, key);
  if (!status.ok()) return DataReport(status, FileBaseName(file));
  uint16_t slot = 0;
  status = PushList(file, &slot);
  if (!status.ok()) return status;
  FileCtrl(file).key = key;
  ListSlot& list = S().slots[slot];
  for (const uint32_t record : records) {
    status = Append(&list, record);
    if (!status.ok()) {
      RecListFree(file);
      return DataReport(status, FileBaseName(file));
    }
  }
  return list.count == 0 ? Status(kEndOfFile) : Status(kOk);
}

// 0 both when there is no current list and when the list is empty.
uint32_t RecListCount(uint8_t file) {
  const uint16_t slot = CurrentSlot(ResolveFile(file));
  return slot < kListSlots ? S().slots[slot].count : 0;
}

uint32_t RecListEntry(uint8_t file, uint32_t i) {
  const uint16_t slot = CurrentSlot(ResolveFile(file));
  if (slot >= kListSlots || i >= S().slots[slot].count) return kNoRecord;
  return S().slots[slot].entries[i];
}

// Reads both halves for kHalfBoth and only the current half for any other value. A record deleted
// since it was listed, or one the current key no longer holds, sets status kKeyNotFound, so no
// record is current and a later update or delete will not act on it.
Status RecListRead(uint8_t file, uint16_t half, uint32_t i) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  const uint32_t record = RecListEntry(file, i);
  if (record == kNoRecord) {
    return DataReport(kDataOutBound, ToString(FileBaseName(file)) + ": record list entry " +
                                         std::to_string(i) + " of " +
                                         std::to_string(RecListCount(file)));
  }
  status = RecordRead(file, record, half == kHalfBoth ? kHalfBoth : kHalfCurrent);
  if (!status.ok()) return status;
  const StrRef current = BufferHalf(file, kHalfCurrent);
  if (current.IsStatus() || current.byte(0) == kDeletedMark ||
      KeyLocateRecord(file, record) != kFound) {
    FileCtrl(file).last_status = kKeyNotFound;
    return kKeyNotFound;
  }
  return kOk;
}

// Answers an empty text when the read or the field fails; StrAreaReturn keeps only the result
// above `mark`.
StrRef RecListField(uint8_t file, uint32_t i, uint16_t field) {
  const uint16_t mark = StrAreaMark();
  if (!RecListRead(file, kHalfCurrent, i).ok()) return StrAreaReturn(mark, StrLit(""));
  const StrRef value = FieldGet(file, field);
  return StrAreaReturn(mark, value.IsStatus() ? StrLit("") : value);
}

// Pops the file's stack: it frees the current list and makes the saved one current again, or
// leaves none.
void RecListFree(uint8_t file) {
  file = ResolveFile(file);
  DataFileCtrl& ctrl = FileCtrl(file);
  if (ctrl.list_slot == 0) return;
  const uint16_t slot = CurrentSlot(file);
  if (slot < kListSlots) ReleaseSlot(slot);
  ctrl.list_slot = ctrl.list_nesting > 0 ? (ctrl.saved_list_slot & kSavedMask) : 0;
  ctrl.saved_list_slot = static_cast<uint16_t>(ctrl.saved_list_slot >> kSavedShift);
  if (ctrl.list_nesting > 0) --ctrl.list_nesting;
}

// Collects every match first and deletes afterwards, because each deletion changes the index and
// leaves no record current, so deleting while stepping would lose the place. Entries that vanished
// in between are skipped. The first other failure stops the loop, but the list is still freed and
// *deleted counts the records removed.
Status RecListDeleteAll(uint8_t file, uint16_t key, StrRef prefix, StrRef condition,
                        uint32_t* deleted) {
  if (deleted) *deleted = 0;
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  status = RecListBuild(file, key, prefix, prefix, kListNoLimit, 0, condition);
  if (status == kEndOfFile) {
    RecListFree(file);
    return kOk;
  }
  if (!status.ok()) return status;
  const uint32_t count = RecListCount(file);
  uint32_t done = 0;
  for (uint32_t i = 0; i < count && status.ok(); ++i) {
    status = RecListRead(file, kHalfBoth, i);
    if (status == kKeyNotFound) {
      status = kOk;
      continue;
    }
    if (status.ok()) status = RecordDelete(file, 0);
    if (status.ok()) ++done;
  }
  RecListFree(file);
  if (deleted) *deleted = done;
  return status;
}

// Frees every slot of the file, saved lists included, and empties its stack whatever state it was
// in.
void RecListReleaseFile(uint8_t file) {
  if (file < 1 || file > kMaxFiles) return;
  for (uint16_t slot = 0; slot < kListSlots; ++slot) {
    if (S().slots[slot].used && S().slots[slot].file == file) ReleaseSlot(slot);
  }
  DataFileCtrl& ctrl = FileCtrl(file);
  ctrl.list_slot = 0;
  ctrl.saved_list_slot = 0;
  ctrl.list_nesting = 0;
}

// Counts used slots across all files.
uint16_t RecListSlotsInUse() {
  return static_cast<uint16_t>(
      std::count_if(S().slots.begin(), S().slots.end(), [](const ListSlot& s) { return s.used; }));
}

}  // namespace engine
