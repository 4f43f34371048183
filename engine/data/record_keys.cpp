// Binary search over the key arrays, steps, and the changes that keep the arrays in order.
#include "engine/data/record_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/held_writes.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"

namespace engine {

namespace {

enum class End : uint8_t { kFirst, kLast };

// "changed by another user"
constexpr uint16_t kChangedMessage = 131;

struct Found {
  uint16_t status = kEndOfFile;
  uint32_t pos = 0;
};

// The file to act on, open and indexed.
Status PrepareIndexed(uint8_t* file, OpenRecordFile** of) {
  Status status = ResolveOpenFile(file);
  if (!status.ok()) return status;
  *of = OpenRecord(*file);
  if (!*of) return DataReport(kFileNotInit, ToString(FileBaseName(*file)));
  if (!(*of)->indexed) return DataReport(kIndexCmdError, (*of)->data_path);
  return kOk;
}

// The key values of records that a key does not keep in memory, read from the data file.
class RecordKeys final : public KeySource {
 public:
  RecordKeys(OpenRecordFile* of, uint16_t k) : of_(of), key_(of->keys[k - 1u]) {}
  std::string_view KeyOf(uint32_t record) override {
    const char* bytes = of_->RecordBytes(record);
    if (!bytes) {
      of_->key_value.clear();
    } else {
      ExtractKey(key_, bytes, of_->record_length, &of_->key_value);
    }
    return of_->key_value;
  }

 private:
  OpenRecordFile* of_;
  const KeySegments& key_;
};

// The search of key k for `text`: 0 on the first (or last) entry whose value begins with it, 1
// on the next greater one, 2 past the end.
Found Search(OpenRecordFile* of, uint16_t k, std::string_view text, End end) {
  KeyOrder& order = of->index.Key(k);
  RecordKeys source(of, k);
  const uint32_t lower = order.LowerBound(text, source);
  if (lower < order.size() && CompareKeyText(text, order.ValueAt(lower, source)) == 0) {
    return Found{kFound, end == End::kFirst ? lower : order.UpperBound(text, source) - 1};
  }
  return Found{static_cast<uint16_t>(lower < order.size() ? kKeyNotFound : kEndOfFile), lower};
}

// Where a new entry with this value goes in key k: after the equal entries.
uint32_t InsertPlace(OpenRecordFile* of, uint16_t k, std::string_view value) {
  RecordKeys source(of, k);
  return of->index.Key(k).UpperBound(value, source);
}

void InsertEntry(OpenRecordFile* of, uint16_t k, uint32_t pos, uint32_t record,
                 std::string_view value) {
  RecordKeys source(of, k);
  of->index.Key(k).InsertAt(pos, record, value, source);
}

void RemoveEntry(OpenRecordFile* of, uint16_t k, uint32_t pos) {
  RecordKeys source(of, k);
  of->index.Key(k).RemoveAt(pos, source);
}

// The position of record r in key k, looked up by its value `value` (the run of equal entries
// is searched for r); when the value does not lead to it, by walking the whole key.
uint32_t LocateEntry(OpenRecordFile* of, uint16_t k, std::string_view value, uint32_t r,
                     uint32_t hint) {
  KeyOrder& order = of->index.Key(k);
  if (hint < order.size() && order.RecordAt(hint) == r) return hint;
  RecordKeys source(of, k);
  const uint32_t lower = order.LowerBound(value, source);
  for (uint32_t p = lower; p < order.size(); ++p) {
    if (order.RecordAt(p) == r) return p;
    if (CompareKeyText(value, order.ValueAt(p, source)) != 0) break;
  }
  uint32_t position = 0;
  uint32_t found = kNoRecord;
  order.ForEach([&](uint32_t record) {
    if (record == r && found == kNoRecord) found = position;
    ++position;
  });
  return found;
}

std::string HalfCopy(uint8_t file, uint16_t half) {
  const StrRef view = BufferHalf(file, half);
  return view.IsStatus() ? std::string() : ToString(view);
}

// "changed by another user", for the record at slot r.
Status ChangedByAnother(const OpenRecordFile* of, uint32_t r) {
  StrAreaScope scope;
  return DataReport(kNetAccessError, of->data_path + " #" + std::to_string(r) + ": " +
                                         ToString(Message(kChangedMessage)));
}

// The record at slot r as it is on disk; 136 when it cannot be read. In a run of changes.
Status DiskRecord(OpenRecordFile* of, uint32_t r, std::string* disk) {
  const char* bytes = of->RecordBytes(r);
  if (!bytes) return DataReport(kDiskReadError, of->data_path + " #" + std::to_string(r));
  disk->assign(bytes, of->record_length);
  return kOk;
}

// What this copy writes over slot r, where it read `read_copy` and now holds `record`, given
// what the disk holds there now (`disk`): `record` when the disk still holds the read copy. When
// another user changed the record since, the disk's record with the fields this copy changed
// written into it; refused ("changed by another user") when the other user deleted the record,
// changed its first key, or changed a field this copy changed too, to another value.
Status MergeWithDisk(const OpenRecordFile* of, uint32_t r, const std::string& read_copy,
                     const std::string& record, const std::string& disk, std::string* merged) {
  if (disk == read_copy) {
    *merged = record;
    return kOk;
  }
  if (static_cast<uint8_t>(disk[0]) == kDeletedMark) return ChangedByAnother(of, r);
  // A record whose first key changed is another record (deleted, its slot taken by a new one)
  // or one renamed: neither is merged into.
  std::string disk_key;
  std::string read_key;
  ExtractKey(of->keys[0], disk.data(), of->record_length, &disk_key);
  ExtractKey(of->keys[0], read_copy.data(), of->record_length, &read_key);
  if (disk_key != read_key) return ChangedByAnother(of, r);
  *merged = disk;
  for (const KeySegment& field : of->fields) {
    const auto part = [&](const std::string& s) {
      return std::string_view(s).substr(field.start, field.length);
    };
    if (part(record) == part(read_copy)) continue;
    if (part(disk) != part(read_copy) && part(disk) != part(record)) {
      return ChangedByAnother(of, r);
    }
    merged->replace(field.start, field.length, part(record));
  }
  return kOk;
}

// Writes `bytes` over slot r in the run of changes; on a failure what the disk held there
// (`disk`) is written back.
Status WriteOver(OpenRecordFile* of, uint32_t r, const std::string& disk,
                 std::span<const char> bytes) {
  const uint64_t offset = uint64_t{r} * of->record_length;
  if (of->WriteData(offset, bytes).ok()) return kOk;
  (void)of->WriteData(offset, disk);  // already failing: the first failure is reported
  return DataReport(kDiskWriteError, of->data_path + " #" + std::to_string(r));
}

// Writes a new record: into a free slot that still holds a deleted record, else at the end of
// the data file. In the run of changes, so that two processes adding records to one file never
// take the same slot.
Status WriteNewRecord(OpenRecordFile* of, const std::string& record, uint32_t* slot) {
  const Status begun = BeginChanges(of);
  if (!begun.ok()) return begun;
  const uint64_t count = of->known_size / of->record_length;
  IndexState& index = of->index;
  while (!index.free.empty()) {
    const uint32_t candidate = index.free.back();
    if (candidate < count) {
      const char* bytes = of->RecordBytes(candidate);
      if (bytes && static_cast<uint8_t>(bytes[0]) == kDeletedMark) {
        const Status written = of->WriteData(uint64_t{candidate} * of->record_length, record);
        if (!written.ok()) {
          return DataReport(kDiskWriteError, of->data_path + " #" + std::to_string(candidate));
        }
        index.free.pop_back();
        index.changed = true;
        *slot = candidate;
        return kOk;
      }
    }
    // Another process has used the slot since: it is no longer free.
    index.free.pop_back();
    index.changed = true;
  }
  if (count >= kNoRecord) return DataReport(kFileIO, of->data_path);
  const Status written = of->WriteData(of->known_size, record);
  if (!written.ok()) {
    // A full disk may have taken part of the record: the file is cut back to its whole records.
    const bool cut = of->data->Truncate(of->known_size).ok();
    return DataReport(kDiskWriteError, of->data_path + " #" + std::to_string(count) + ": " +
                                           (cut ? "the record was not written"
                                                : "the record was not written; its part on disk "
                                                  "is cut off when the file is next opened"));
  }
  of->known_size += of->record_length;
  *slot = static_cast<uint32_t>(count);
  return kOk;
}

// Whether a record is current: found or stepped onto, or just inserted.
bool HasCurrent(const DataFileCtrl& ctrl) {
  return ctrl.last_status == kFound || ctrl.last_status == kRepeatedKey;
}

Status SetStatus(uint8_t file, Status status) {
  FileCtrl(file).last_status = status;
  return status;
}

Status MarkedDeleted(const OpenRecordFile* of) {
  return DataReport(kBadInputData, of->data_path + ": the record is marked deleted");
}

// The search text of a key: cut to the key's length, one blank for an empty text.
std::string SearchText(const OpenRecordFile* of, uint16_t k, StrRef text) {
  uint32_t length = 0;
  const KeySegments& key = of->keys[k - 1u];
  for (uint16_t s = 0; s < key.count; ++s) length += key.segment[s].length;
  std::string cut(text.view().substr(0, length));
  return cut.empty() ? std::string(" ") : cut;
}

void Changed(IndexState* index) {
  index->changed = true;
  ++index->unsaved_changes;
}

}  // namespace

Status KeyFind(uint8_t file, uint16_t key, StrRef text, uint8_t flags) {
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  if (text.IsStatus()) return StrCheck(text);
  DataFileCtrl& ctrl = FileCtrl(file);
  if (key == kCurrentKey) key = ctrl.key;
  if (key == 0 || key > of->keys.size()) {
    return DataReport(kDataOutBound, of->data_path + " key " + std::to_string(key));
  }
  ctrl.key = key;
  const std::string wanted = SearchText(of, key, text);
  const Found found = Search(of, key, wanted, End::kFirst);
  of->index.cursor = found.pos;
  status = found.status;
  if (status == kFound || (status == kKeyNotFound && (flags & kFindGreater))) {
    const Status read = RecordRead(file, of->index.Key(key).RecordAt(found.pos), kHalfBoth);
    if (!read.ok()) status = read;
  } else if (flags & kFindPrefill) {
    BufferClear(file, 1);
    const Status set = KeyFieldsSet(file, key, StrView(wanted));
    if (set.IsError()) status = set;
  }
  return SetStatus(file, status);
}

Status KeyStep(uint8_t file, uint8_t flags) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (flags & kStepClear) {
    BufferClear(file, 1);
    return SetStatus(file, kCleared);
  }
  OpenRecordFile* of = nullptr;
  status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  IndexState& index = of->index;
  const uint16_t key = std::min<uint16_t>(FileCtrl(file).key, of->keys.size());
  if (index.live_count() == 0) {
    index.cursor = 0;
    BufferClear(file, 1);
    return SetStatus(file, kEndOfFile);
  }
  int64_t pos = index.cursor;
  switch (flags & kStepMoveMask) {
    case kStepNext:
      ++pos;
      break;
    case kStepPrevious:
      --pos;
      break;
    case kStepLast:
      pos = index.live_count() - 1;
      break;
    case kStepFirst:
      pos = 0;
      break;
    default:
      break;
  }
  status = kFound;
  if (pos < 0) {
    status = kKeyNotFound;
    pos = 0;
  } else if (pos >= index.live_count()) {
    status = kEndOfFile;
    pos = index.live_count() - 1;
  }
  index.cursor = static_cast<uint32_t>(pos);
  if (status == kFound || (status == kKeyNotFound && (flags & kStepReadLower))) {
    const Status read = RecordRead(file, index.Key(key).RecordAt(index.cursor), kHalfBoth);
    if (!read.ok()) status = read;
  } else {
    BufferClear(file, 1);
  }
  return SetStatus(file, status);
}

Status RecordInsert(uint8_t file) {
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  const std::string record = HalfCopy(file, kHalfCurrent);
  if (record.size() != of->record_length) return DataReport(kFileNotInit, of->data_path);
  if (static_cast<uint8_t>(record[0]) == kDeletedMark) return SetStatus(file, MarkedDeleted(of));

  const uint16_t key_count = static_cast<uint16_t>(of->keys.size());
  std::vector<std::string> values(key_count);
  for (uint16_t k = 1; k <= key_count; ++k) {
    ExtractKey(of->keys[k - 1u], record.data(), of->record_length, &values[k - 1u]);
  }
  uint32_t slot = 0;
  status = WriteNewRecord(of, record, &slot);
  if (!status.ok()) return SetStatus(file, status);

  IndexState& index = of->index;
  DataFileCtrl& ctrl = FileCtrl(file);
  const uint16_t current = std::min<uint16_t>(ctrl.key, key_count);
  uint32_t cursor = 0;
  for (uint16_t k = 1; k <= key_count; ++k) {
    const uint32_t pos = InsertPlace(of, k, values[k - 1u]);
    InsertEntry(of, k, pos, slot, values[k - 1u]);
    if (k == current) cursor = pos;
  }
  Changed(&index);
  index.cursor = cursor;
  status = kFound;
  if (FieldByName(file, kLineFieldName) == kNothing && cursor > 0) {
    RecordKeys source(of, current);
    if (index.Key(current).ValueAt(cursor - 1, source) == values[current - 1u]) {
      status = kRepeatedKey;
    }
  }
  return SetStatus(file, status);
}

Status RecordUpdate(uint8_t file) {
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  DataFileCtrl& ctrl = FileCtrl(file);
  IndexState& index = of->index;
  if (!HasCurrent(ctrl)) return ctrl.last_status;
  if (index.cursor >= index.live_count()) return SetStatus(file, kEndOfFile);
  const std::string record = HalfCopy(file, kHalfCurrent);
  const std::string old = HalfCopy(file, kHalfRead);
  if (record.size() != of->record_length) return DataReport(kFileNotInit, of->data_path);
  if (record == old) return SetStatus(file, kFound);
  if (static_cast<uint8_t>(record[0]) == kDeletedMark) return SetStatus(file, MarkedDeleted(of));

  const uint16_t key_count = static_cast<uint16_t>(of->keys.size());
  const uint16_t current = std::min<uint16_t>(ctrl.key, key_count);
  const uint32_t r = index.Key(current).RecordAt(index.cursor);
  std::string disk;
  std::string written;
  status = BeginChanges(of);
  if (status.ok()) status = DiskRecord(of, r, &disk);
  if (status.ok()) status = MergeWithDisk(of, r, old, record, disk, &written);
  if (!status.ok()) return SetStatus(file, status);

  // The index knows the record by the values it was read with.
  std::vector<std::string> values(key_count);
  std::vector<uint32_t> positions(key_count, kNoRecord);
  std::string previous;
  for (uint16_t k = 1; k <= key_count; ++k) {
    ExtractKey(of->keys[k - 1u], written.data(), of->record_length, &values[k - 1u]);
    ExtractKey(of->keys[k - 1u], old.data(), of->record_length, &previous);
    if (previous == values[k - 1u]) continue;
    positions[k - 1u] = LocateEntry(of, k, previous, r, k == current ? index.cursor : kNoRecord);
    if (positions[k - 1u] == kNoRecord) {
      return SetStatus(file, DataReport(kInternalError, of->index_path));
    }
  }
  status = WriteOver(of, r, disk, written);
  if (!status.ok()) return SetStatus(file, status);
  for (uint16_t k = 1; k <= key_count; ++k) {
    if (positions[k - 1u] == kNoRecord) continue;
    RemoveEntry(of, k, positions[k - 1u]);
    const uint32_t pos = InsertPlace(of, k, values[k - 1u]);
    InsertEntry(of, k, pos, r, values[k - 1u]);
    if (k == current) index.cursor = pos;
    index.changed = true;
  }
  ++index.unsaved_changes;
  if (disk != old) {
    // Merged with another user's change: the buffer shows what was written, and its read copy
    // what the disk held before, so that what follows (a relational update's withdrawal) sees the
    // record as it really was.
    // The file is open, so its buffer is there: these cannot fail.
    (void)BufferPut(file, kHalfCurrent, StrView(written));
    (void)BufferPut(file, kHalfRead, StrView(disk));
  }
  return SetStatus(file, kFound);
}

Status RecordRebase(uint8_t file, bool* changed) {
  *changed = false;
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  DataFileCtrl& ctrl = FileCtrl(file);
  IndexState& index = of->index;
  if (!HasCurrent(ctrl) || index.cursor >= index.live_count()) return kOk;
  const std::string record = HalfCopy(file, kHalfCurrent);
  const std::string old = HalfCopy(file, kHalfRead);
  if (record.size() != of->record_length || old.size() != of->record_length) return kOk;
  const uint16_t current = std::min<uint16_t>(ctrl.key, static_cast<uint16_t>(of->keys.size()));
  const uint32_t r = index.Key(current).RecordAt(index.cursor);
  std::string disk;
  status = DiskRecord(of, r, &disk);
  if (!status.ok()) return status;
  if (disk == old) return kOk;
  *changed = true;
  std::string disk_key;
  std::string read_key;
  ExtractKey(of->keys[0], disk.data(), of->record_length, &disk_key);
  ExtractKey(of->keys[0], old.data(), of->record_length, &read_key);
  if (static_cast<uint8_t>(disk[0]) == kDeletedMark || disk_key != read_key) {
    return ChangedByAnother(of, r);
  }
  std::string rebased = disk;
  for (const KeySegment& field : of->fields) {
    const std::string_view mine = std::string_view(record).substr(field.start, field.length);
    if (mine != std::string_view(old).substr(field.start, field.length)) {
      rebased.replace(field.start, field.length, mine);
    }
  }
  // The file is open, so its buffer is there: these cannot fail.
  (void)BufferPut(file, kHalfCurrent, StrView(rebased));
  (void)BufferPut(file, kHalfRead, StrView(disk));
  return kOk;
}

Status RecordDelete(uint8_t file, uint8_t flags) {
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  DataFileCtrl& ctrl = FileCtrl(file);
  IndexState& index = of->index;
  if (!HasCurrent(ctrl)) return ctrl.last_status;
  if (index.cursor >= index.live_count()) return SetStatus(file, kEndOfFile);

  const uint16_t key_count = static_cast<uint16_t>(of->keys.size());
  const uint16_t current = std::min<uint16_t>(ctrl.key, key_count);
  const uint32_t r = index.Key(current).RecordAt(index.cursor);
  const std::string old = HalfCopy(file, kHalfRead);
  // Only the record as this copy read it is deleted: another user's change since refuses it.
  std::string disk;
  status = BeginChanges(of);
  if (status.ok()) status = DiskRecord(of, r, &disk);
  if (status.ok() && disk != old) status = ChangedByAnother(of, r);
  if (!status.ok()) return SetStatus(file, status);
  std::vector<uint32_t> positions(key_count);
  std::string value;
  std::string current_value;
  for (uint16_t k = 1; k <= key_count; ++k) {
    ExtractKey(of->keys[k - 1u], old.data(), of->record_length, &value);
    if (k == current) current_value = value;
    positions[k - 1u] = LocateEntry(of, k, value, r, k == current ? index.cursor : kNoRecord);
    if (positions[k - 1u] == kNoRecord) {
      return SetStatus(file, DataReport(kInternalError, of->index_path));
    }
  }
  const StrRef half = BufferHalf(file, kHalfCurrent);
  if (half.IsStatus()) return DataReport(kFileNotInit, of->data_path);
  std::string deleted(half.ptr, half.len);
  deleted[0] = static_cast<char>(kDeletedMark);
  status = WriteOver(of, r, disk, deleted);
  if (!status.ok()) return SetStatus(file, status);
  StrWritable(half)[0] = static_cast<char>(kDeletedMark);
  for (uint16_t k = 1; k <= key_count; ++k) RemoveEntry(of, k, positions[k - 1u]);
  index.free.push_back(r);
  Changed(&index);
  index.cursor = std::min(index.cursor, index.live_count());
  if (flags & kDeleteFindNext) {
    return KeyFind(file, current, StrView(current_value), kFindGreater);
  }
  (void)SetStatus(file, kCleared);  // recorded; the deletion answers kOk
  return kOk;
}

Status ScanNext(uint8_t file, uint32_t from, uint8_t flags, uint32_t* record) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  OpenRecordFile* of = OpenRecord(file);
  const StrRef half = BufferHalf(file, kHalfCurrent);
  if (!of || half.IsStatus()) return DataReport(kFileNotInit, ToString(FileBaseName(file)));
  // The scan reads the data file itself: what is held is written first.
  status = FlushHeldWrites(of);
  if (!status.ok()) return SetStatus(file, status);
  uint64_t n = uint64_t{from} + ((flags & kScanAfter) ? 1 : 0);
  for (;; ++n) {
    size_t got = 0;
    if (n >= kNoRecord ||
        !of->data->Read(n * of->record_length, {StrWritable(half), half.len}, &got).ok() ||
        got < of->record_length) {
      *record = static_cast<uint32_t>(std::min<uint64_t>(n, kNoRecord));
      return SetStatus(file, kEndOfFile);
    }
    if (half.byte(0) != kDeletedMark) break;
  }
  *record = static_cast<uint32_t>(n);
  of->scan_record = *record;
  BufferCopy(file, 1);
  if (!of->indexed) return SetStatus(file, kFound);
  // The record read becomes the current one, so that an update or deletion acts on it.
  if (!KeyLocateRecord(file, *record).ok()) (void)SetStatus(file, kKeyNotFound);  // recorded only
  return kFound;
}

uint32_t CurrentRecordNumber(uint8_t file) {
  file = ResolveFile(file);
  OpenRecordFile* of = OpenRecord(file);
  if (!of || !of->indexed || of->index.cursor >= of->index.live_count()) return kNoRecord;
  const uint16_t key = std::min<uint16_t>(FileCtrl(file).key, of->keys.size());
  return of->index.Key(key).RecordAt(of->index.cursor);
}

uint32_t CursorPosition(uint8_t file) {
  const OpenRecordFile* of = OpenRecord(ResolveFile(file));
  return of && of->indexed ? of->index.cursor : 0;
}

uint32_t IndexEntryCount(uint8_t file) {
  const OpenRecordFile* of = OpenRecord(ResolveFile(file));
  return of && of->indexed ? of->index.live_count() : 0;
}

Status KeyLocateRecord(uint8_t file, uint32_t record) {
  OpenRecordFile* of = nullptr;
  Status status = PrepareIndexed(&file, &of);
  if (!status.ok()) return status;
  const uint16_t key = std::min<uint16_t>(FileCtrl(file).key, of->keys.size());
  RecordKeys source(of, key);
  const std::string value(source.KeyOf(record));
  const uint32_t pos = LocateEntry(of, key, value, record, of->index.cursor);
  if (pos == kNoRecord) return kKeyNotFound;
  of->index.cursor = pos;
  return SetStatus(file, kFound);
}

Status DataFileDeleteAll() { return DataReport(kFeatureRemoved, StrLit("DataFileDeleteAll")); }

void IndexAppendedRecords(OpenRecordFile* of, uint32_t from, uint32_t to) {
  // The cursor stays on the record it stands on in the current key.
  IndexState& index = of->index;
  const uint16_t current = std::min<uint16_t>(FileCtrl(of->number).key, of->keys.size());
  const bool on_record = index.cursor < index.live_count();
  const uint32_t at = on_record ? index.Key(current).RecordAt(index.cursor) : kNoRecord;
  std::string value;
  for (uint32_t r = from; r < to; ++r) {
    const char* bytes = of->RecordBytes(r);
    if (!bytes || static_cast<uint8_t>(bytes[0]) == kDeletedMark) continue;
    const std::string record(bytes, of->record_length);
    for (uint16_t k = 1; k <= of->keys.size(); ++k) {
      ExtractKey(of->keys[k - 1u], record.data(), of->record_length, &value);
      InsertEntry(of, k, InsertPlace(of, k, value), r, value);
    }
    Changed(&index);
  }
  if (!on_record) {
    index.cursor = index.live_count();
    return;
  }
  RecordKeys source(of, current);
  const std::string current_value(source.KeyOf(at));
  const uint32_t pos = LocateEntry(of, current, current_value, at, kNoRecord);
  if (pos != kNoRecord) index.cursor = pos;
}

}  // namespace engine
