// The two-half record buffers in the slot store, fields in them, and the stored encodings.
#include "engine/data/record_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/field_ref.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/field_types.h"

namespace engine {

namespace {

// A snapshot starts with the control block, then the cursor and the record number at 32 bits each;
// both buffer halves follow.
constexpr uint16_t kSnapshotHead = sizeof(DataFileCtrl) + 2 * sizeof(uint32_t);
constexpr uint16_t kShortDate = 6;
constexpr char kCenturyShift = 17;  // "0" + 17 is "A": a date of the 2000s
constexpr char kEncodedNumber = 'D';
constexpr int64_t kEncodedNumberMask = 10;
constexpr StrRef kFieldCheckFormat = StrLit("(File:%s, Field:%s)");

// File numbers start at 1, so file 1 uses slot 0.
uint16_t Slot(uint8_t file) { return static_cast<uint16_t>(file - 1u); }

// The status is reported with "(File:n, Field:m)" as its text.
Status FieldFailure(Status status, uint8_t file, uint16_t field) {
  StrAreaScope scope;
  return DataReport(status, StrFormat(kMaxStrLen, kFieldCheckFormat,
                                      {FormatArg(int64_t{file}), FormatArg(int64_t{field})}));
}

// The file resolved and its field checked; *def receives the field and *half1 the buffer half.
Status FieldAccessPrepare(uint8_t* file, uint16_t field, uint16_t half, FieldDef* def,
                          StrRef* view) {
  *file = ResolveFile(*file);
  // kAnyField is refused as out of bounds even when the check accepts it.
  Status status = CheckFileField(*file, field);
  if (status.ok() && field == kAnyField) status = kDataOutBound;
  if (!status.ok()) return FieldFailure(status, *file, field);
  *view = BufferHalf(*file, half);
  // A missing buffer and a field reaching past the half are both reported as a file not
  // initialised; the sum is taken in 32 bits so it cannot wrap.
  if (view->IsStatus()) return FieldFailure(kFileNotInit, *file, field);
  *def = FieldDefOf(*file, field);
  if (uint32_t{def->offset} + def->length > view->len) {
    return FieldFailure(kFileNotInit, *file, field);
  }
  return kOk;
}

bool AllBlank(StrRef s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Six-character F date as stored: the century in the first byte, blank tens of month and day.
void EncodeShortDate(StrRef value, char* stored) {
  // A value that formats to blanks stays blank, with no century mark.
  if (AllBlank(StrMake(stored, kShortDate))) return;
  const StrRef trimmed = StrTrim(value, kTrimBoth);
  // Only an eight-character value beginning "19" keeps its first byte; any other has it raised by
  // kCenturyShift, so a digit 2 becomes "C", and a "0" in the tens of month or day is stored as a
  // blank.
  const bool nineteenth = trimmed.len == 8 && trimmed[0] == '1' && trimmed[1] == '9';
  if (!nineteenth) stored[0] = static_cast<char>(stored[0] + kCenturyShift);
  if (stored[2] == '0') stored[2] = ' ';
  if (stored[4] == '0') stored[4] = ' ';
}

StrRef DecodeShortDate(StrRef stored) {
  // The result is eight bytes: two for the century, then the six stored bytes copied at offset 2.
  const uint16_t mark = StrAreaMark();
  Status status = StrAreaAlloc(kShortDate + 2, ' ');
  if (!status.ok()) return StrError(status);
  char* out = StrWritable(StrAreaTop());
  std::memcpy(out + 2, stored.ptr, kShortDate);
  if (stored[0] != ' ') {
    // A byte up to 64 covers the digits, which mean the 1900s; a higher byte is a shifted digit,
    // put back after "20".
    if (stored.byte(0) <= 64) {
      out[0] = '1';
      out[1] = '9';
    } else {
      out[0] = '2';
      out[1] = '0';
      out[2] = static_cast<char>(stored[0] - kCenturyShift);
    }
    // Blanks become zeros, which restores the tens of month and day that the encoding blanked.
    std::replace(out, out + kShortDate + 2, ' ', '0');
  }
  return StrAreaReturn(mark, StrMake(out, kShortDate + 2));
}

bool ShortDateEncoded(const FieldDef& def) {
  return def.type == 'F' && def.length == kShortDate && SysWordTest(kSysCompat, kCompatDateCodes);
}

}  // namespace

Status BufferAllocate(uint8_t file, uint16_t record_length) {
  StrAreaScope scope;
  // Both halves, each record_length blank bytes, lie one after the other in one slot.
  Status status = StrAreaAlloc(size_t{record_length} * 2, ' ');
  if (!status.ok()) return status;
  return SlotSet(kGroupRecordBuffers, Slot(file), StrAreaTop());
}

void BufferRelease(uint8_t file) {
  if (file >= 1 && SlotGet(kGroupRecordBuffers, Slot(file)).len > 0) {
    (void)SlotSet(kGroupRecordBuffers, Slot(file), StrLit(""));  // emptying takes no room
  }
}

bool BufferExists(uint8_t file) { return !BufferHalf(ResolveFile(file), 1).IsStatus(); }

StrRef BufferHalf(uint8_t file, uint16_t half) {
  if (file < 1 || file > kMaxFiles) return StrError(kFileNotInit);
  const StrRef buffer = SlotGet(kGroupRecordBuffers, Slot(file));
  // Each half is half the slot, with an odd last byte in neither: a 200-byte slot has half 1 at
  // 0..99 and half 2 at 100..199.
  const uint16_t length = buffer.len / 2;
  if (length == 0 || (half != 1 && half != 2)) return StrError(kFileNotInit);
  return StrMake(buffer.ptr + (half == 2 ? length : 0), length);
}

void BufferClear(uint8_t file, uint16_t how) {
  file = ResolveFile(file);
  const StrRef buffer = SlotGet(kGroupRecordBuffers, Slot(file));
  // A missing buffer is left alone; otherwise both halves are blanked, and with how 2 the first
  // byte of half 1 gets kDeletedMark.
  if (buffer.len < 2) return;
  std::memset(StrWritable(buffer), ' ', buffer.len);
  if (how == 2) StrWritable(buffer)[0] = static_cast<char>(kDeletedMark);
}

void BufferCopy(uint8_t file, uint16_t direction) {
  file = ResolveFile(file);
  const StrRef one = BufferHalf(file, 1);
  const StrRef two = BufferHalf(file, 2);
  if (one.IsStatus()) return;
  // Direction 1 copies half 1 over half 2, direction 2 the reverse, and any other value does
  // nothing.
  if (direction == 1) std::memcpy(StrWritable(two), one.ptr, one.len);
  if (direction == 2) std::memcpy(StrWritable(one), two.ptr, two.len);
}

StrRef BufferGet(uint8_t file, uint16_t half) {
  const StrRef view = BufferHalf(ResolveFile(file), half);
  return StrAreaReturn(StrAreaMark(), view);
}

Status BufferPut(uint8_t file, uint16_t half, StrRef text) {
  if (text.IsStatus()) return StrCheck(text);
  file = ResolveFile(file);
  for (uint16_t h = 1; h <= 2; ++h) {
    // kHalfBoth writes the text into each half; a text shorter than a half leaves the bytes after
    // it as they were, and a longer one is cut.
    if (half != h && half != kHalfBoth) continue;
    const StrRef view = BufferHalf(file, h);
    if (view.IsStatus()) return FieldFailure(kFileNotInit, file, 0);
    std::memcpy(StrWritable(view), text.ptr, std::min(text.len, view.len));
  }
  return kOk;
}

bool BuffersDiffer(uint8_t file) {
  file = ResolveFile(file);
  const StrRef one = BufferHalf(file, 1);
  const StrRef two = BufferHalf(file, 2);
  return !one.IsStatus() && one.view() != two.view();
}

StrRef FileSnapshot(uint8_t file) {
  file = ResolveFile(file);
  const StrRef buffer = SlotGet(kGroupRecordBuffers, Slot(file));
  if (file < 1 || file > kMaxFiles || buffer.len == 0) return StrError(kFileNotInit);
  const uint16_t mark = StrAreaMark();
  Status status = StrAreaAlloc(size_t{kSnapshotHead} + buffer.len, 0);
  if (!status.ok()) return StrError(status);
  char* out = StrWritable(StrAreaTop());
  // The cursor and the current record number are kept so that FileRestore can put the index
  // position back.
  const uint32_t cursor = CursorPosition(file);
  const uint32_t record = CurrentRecordNumber(file);
  std::memcpy(out, &FileCtrl(file), sizeof(DataFileCtrl));
  std::memcpy(out + sizeof(DataFileCtrl), &cursor, sizeof cursor);
  std::memcpy(out + sizeof(DataFileCtrl) + sizeof cursor, &record, sizeof record);
  // The slot store has not been written since `buffer` was taken.
  std::memcpy(out + kSnapshotHead, SlotGet(kGroupRecordBuffers, Slot(file)).ptr, buffer.len);
  return StrAreaReturn(mark, StrMake(out, kSnapshotHead + buffer.len));
}

Status FileRestore(uint8_t file, StrRef snapshot) {
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  file = ResolveFile(file);
  const StrRef buffer = SlotGet(kGroupRecordBuffers, Slot(file));
  // The snapshot must be exactly a header plus the file's present buffer, so one taken under
  // another record length is refused.
  if (file < 1 || file > kMaxFiles || buffer.len == 0 ||
      snapshot.len != kSnapshotHead + buffer.len) {
    return DataReport(kBadInputData, StrLit("FileRestore"));
  }
  DataFileCtrl saved;
  uint32_t cursor = 0;
  uint32_t record = kNoRecord;
  std::memcpy(&saved, snapshot.ptr, sizeof saved);
  std::memcpy(&cursor, snapshot.ptr + sizeof saved, sizeof cursor);
  std::memcpy(&record, snapshot.ptr + sizeof saved + sizeof cursor, sizeof record);
  std::memcpy(StrWritable(buffer), snapshot.ptr + kSnapshotHead, buffer.len);
  DataFileCtrl& ctrl = FileCtrl(file);
  // The mode and data handle stay those of the file as it is open now, not the snapshot's.
  saved.mode = ctrl.mode;
  saved.data_handle = ctrl.data_handle;
  // The record lists and relational-update texts the file holds now stay its own: they are
  // owned, not positions, and the snapshot's may have been freed since.
  saved.list_slot = ctrl.list_slot;
  saved.saved_list_slot = ctrl.saved_list_slot;
  saved.list_nesting = ctrl.list_nesting;
  saved.relup_base = ctrl.relup_base;
  saved.relup_count = ctrl.relup_count;
  ctrl = saved;
  if (OpenRecordFile* of = OpenRecord(file); of && of->indexed) {
    // The cursor is clamped to the live count; when the record at it is not the saved one,
    // KeyLocateRecord seeks that record.
    of->index.cursor = std::min(cursor, of->index.live_count());
    if (record != kNoRecord && CurrentRecordNumber(file) != record) {
      (void)KeyLocateRecord(file, record);  // a record gone leaves the cursor as it was
    }
    // The saved last status is set again after the seek, so the snapshot's status is the one that
    // remains.
    ctrl.last_status = saved.last_status;
  }
  return kOk;
}

StrRef FieldGet(uint8_t file, uint16_t field) {
  FieldDef def;
  StrRef half;
  const Status status = FieldAccessPrepare(&file, field, kHalfCurrent, &def, &half);
  if (!status.ok()) return StrError(status);
  const StrRef stored = StrMake(half.ptr + def.offset, def.length);
  const uint16_t mark = StrAreaMark();
  // A short date comes back with its century; an N field starting with kEncodedNumber has the rest
  // read, XORed with kEncodedNumberMask and returned in decimal; otherwise the stored bytes come
  // back.
  if (ShortDateEncoded(def)) return StrAreaReturn(mark, DecodeShortDate(stored));
  if (def.type == 'N' && !stored.empty() && stored[0] == kEncodedNumber) {
    const int64_t value = StrToInt64(StrSub(stored, 1, -1)) ^ kEncodedNumberMask;
    const std::string text = std::to_string(value);
    return StrAreaReturn(mark, StrView(text));
  }
  return StrAreaReturn(mark, stored);
}

StrRef FieldGetRaw(uint8_t file, uint16_t field, uint16_t half) {
  FieldDef def;
  StrRef view;
  const Status status = FieldAccessPrepare(&file, field, half == 2 ? 2 : 1, &def, &view);
  if (!status.ok()) return StrError(status);
  return StrAreaReturn(StrAreaMark(), StrMake(view.ptr + def.offset, def.length));
}

Status FieldSet(uint8_t file, uint16_t field, StrRef value) {
  if (value.IsStatus()) return StrCheck(value);
  FieldDef def;
  StrRef half;
  Status status = FieldAccessPrepare(&file, field, kHalfCurrent, &def, &half);
  if (!status.ok()) return status;
  StrAreaScope scope;
  // The value is formatted for the field's type into a blank area of exactly the field's length,
  // cut when longer, and a short date is encoded there before the bytes go into the half.
  const StrRef formatted = FormatStored(def.type, value, def.length);
  if (formatted.IsStatus()) return FieldFailure(StrCheck(formatted), file, field);
  status = StrAreaAlloc(def.length, ' ');
  if (!status.ok()) return status;
  char* stored = StrWritable(StrAreaTop());
  std::memcpy(stored, formatted.ptr, std::min(formatted.len, def.length));
  if (ShortDateEncoded(def)) EncodeShortDate(value, stored);
  // The slot store was not written since the half was taken.
  half = BufferHalf(file, kHalfCurrent);
  std::memcpy(StrWritable(half) + def.offset, stored, def.length);
  return kOk;
}

Status FieldSetByRef(StrRef reference, StrRef value) {
  FieldRef ref;
  const Status status = ParseFieldRef(reference, &ref);
  if (!status.ok()) return status;
  return FieldSet(ref.file, ref.field, value);
}

Status KeyFieldsSet(uint8_t file, uint16_t key, StrRef text) {
  if (text.IsStatus()) return StrCheck(text);
  file = ResolveFile(file);
  const KeySegments segments = KeySegmentsOf(file, key);
  // A key with no segments is reported as out of bounds with the file's base name.
  if (segments.count == 0) return DataReport(kDataOutBound, FileBaseName(file));
  // Each segment's part of the text goes to every field the segment covers: a field within the
  // segment is set (formatted), the bytes of a field the segment covers only in part are copied.
  uint32_t at = 0;
  // The text is consumed from its start: segments in order and, within each, fields in
  // field-number order; both loops stop once the text is used up.
  for (uint16_t s = 0; s < segments.count && at < text.len; ++s) {
    const uint32_t start = segments.segment[s].start;
    const uint32_t end = start + segments.segment[s].length;
    for (uint16_t f = 1; f <= FieldCount(file) && at < text.len; ++f) {
      const FieldDef def = FieldDefOf(file, f);
      const uint32_t from = std::max<uint32_t>(start, def.offset);
      const uint32_t to = std::min<uint32_t>(end, uint32_t{def.offset} + def.length);
      if (from >= to) continue;
      // For a segment over bytes 10..19, with field 1 at 8..13 and field 2 at 14..19, text bytes
      // 0..3 are copied raw into bytes 10..13 and text bytes 4..9 go through FieldSet for field 2.
      const StrRef part = StrSub(text, static_cast<int32_t>(at), static_cast<int32_t>(to - from));
      at += to - from;
      if (from == def.offset && to == uint32_t{def.offset} + def.length) {
        const Status status = FieldSet(file, f, part);
        if (!status.ok()) return status;
        continue;
      }
      const StrRef half = BufferHalf(file, kHalfCurrent);
      if (half.IsStatus()) return FieldFailure(kFileNotInit, file, f);
      std::memcpy(StrWritable(half) + from, part.ptr, part.len);
    }
  }
  return kOk;
}

}  // namespace engine
