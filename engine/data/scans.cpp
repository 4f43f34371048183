// Range checks, scans under a condition, and counts over the record files.
#include "engine/data/scans.h"

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relations.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/lang/function_seams.h"

namespace engine {

namespace {

// The step that puts the file on its first key in the chosen key order; ScanStart uses it when no
// start value is given.
constexpr uint8_t kStepTop = kStepFirst;

// A scan that stopped: failures as they are, anything else the end of the range or file.
Status Ended(Status status) { return IsEvalFailure(status) ? status : Status(kEndOfFile); }

// Failures and a user cancel are returned but not stored in last_status. Any other result is
// stored, so a later ScanStep or RangeCheck can tell whether the file still stands on a record.
Status SetStatus(uint8_t file, Status status) {
  if (!status.IsError() && status != kUserCanceled) FileCtrl(file).last_status = status;
  return status;
}

// The file resolved, open, with its open state.
Status Prepare(uint8_t* file, OpenRecordFile** of) {
  // ResolveOpenFile may rewrite the file number, so callers must go on with the number it leaves
  // in *file.
  const Status status = ResolveOpenFile(file);
  if (!status.ok()) return status;
  *of = OpenRecord(*file);
  if (!*of) return DataReport(kFileNotInit, FileBaseName(*file));
  return kOk;
}

// Copies of texts that may live in the slot store, which an evaluation can move.
StrRef Keep(StrRef text) {
  // A status stays as it is, so the caller's StrCheck reports the original failure.
  if (text.IsStatus()) return text;
  // The copy lives in the string area until the caller's StrAreaScope ends.
  return StrAreaPushCopy(text).ok() ? StrAreaTop() : StrError(kOutOfMemory);
}

Status Holds(StrRef condition, bool* truth) {
  // Only evaluation failures stop a scan. Any other status counts as success, with truth as
  // EvalCondition left it.
  const Status status = EvalCondition(condition, truth);
  return IsEvalFailure(status) ? status : Status(kOk);
}

// The display value of the current key's first field, for a progress callback.
Status Report(uint8_t file, const ScanProgress& progress) {
  // The callback's own result is returned, so a callback that answers with a non-ok status stops
  // the scan.
  if (!progress) return kOk;
  StrAreaScope scope;
  KeyFields fields;
  // When the key's fields cannot be listed, or there are none, the callback still runs, with an
  // empty text.
  if (!KeyFieldList(file, FileCtrl(file).key, &fields).ok() || fields.count == 0) {
    return progress(StrLit(""));
  }
  const StrRef value = FieldGet(file, fields.field[0]);
  if (value.IsStatus()) return progress(StrLit(""));
  const FieldDef def = FieldDefOf(file, fields.field[0]);
  // Only fields of type 'D' are formatted for display; every other type is passed as stored.
  if (def.type != 'D') return progress(value);
  const StrRef shown = FormatDisplay(def.type, value, kWidthAsIs);
  // If formatting fails, the raw value is shown instead of failing the scan.
  return progress(shown.IsStatus() ? value : shown);
}

// Physical-order scan from record `from` (after it with kScanAfter) to the first record that
// satisfies the condition.
Status PhysicalScan(uint8_t file, uint32_t from, uint8_t flags, StrRef condition,
                    const ScanProgress& progress) {
  uint32_t record = 0;
  // The first step starts at `from` with the caller's flags. Each later step uses kScanAfter on
  // the record just tested, so each record is tested once.
  Status status = ScanNext(file, from, flags, &record);
  while (status == kFound) {
    bool truth = false;
    status = Holds(condition, &truth);
    if (!status.ok()) return status;
    if (truth) return SetStatus(file, kFound);
    status = Report(file, progress);
    if (!status.ok()) return status;
    status = ScanNext(file, record, kScanAfter, &record);
  }
  // Running off the file, or any other non-failure stop, is stored and returned as kEndOfFile.
  return SetStatus(file, Ended(status));
}

// Key 0, or a file without an index, is scanned in physical record order.
bool Physical(const OpenRecordFile* of, uint16_t key) { return key == 0 || !of->indexed; }

}  // namespace

StrRef LastCondition() { return SlotGet(kGroupDiagnostics, kDiagLastCondition); }

Status SetLastCondition(StrRef condition) {
  return SlotSet(kGroupDiagnostics, kDiagLastCondition, condition);
}

// Builds the smallest text greater than every text that starts with `text`. Trailing 0xFF bytes
// are dropped, then the last byte is raised by one. For example, "AB" becomes "AC", and
// "A\xFF\xFF" becomes "B". It returns false when no byte is left.
bool KeySuccessor(StrRef text, std::string* successor) {
  successor->assign(text.view());
  while (!successor->empty() && static_cast<uint8_t>(successor->back()) == 0xFF) {
    successor->pop_back();
  }
  if (successor->empty()) return false;
  successor->back() = static_cast<char>(static_cast<uint8_t>(successor->back()) + 1);
  return true;
}

Status RangeCheck(uint8_t file, uint8_t flags, StrRef to) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  const DataFileCtrl& ctrl = FileCtrl(file);
  // A previous step that ended or failed is answered as it stands, without comparing.
  if (ctrl.last_status > kKeyNotFound) return ctrl.last_status;
  if (to.IsStatus()) return StrCheck(to);
  // An empty limit puts no end on the range.
  if (to.empty()) return kOk;
  StrAreaScope scope;
  const StrRef record = BufferHalf(file, kHalfCurrent);
  if (record.IsStatus()) return DataReport(kFileNotInit, FileBaseName(file));
  const StrRef value = KeyValue(file, ctrl.key, record);
  if (value.IsStatus()) return StrCheck(value);
  int order = 0;
  // Only the first to.len bytes of the key are compared. With the limit "AB", the key "ABZ"
  // compares equal and is in range, while "AC" is past the range going forward.
  status = StrCompare(StrSub(value, 0, to.len), to, &order);
  if (!status.ok()) return status;
  const bool backward = (flags & kStepMoveMask) == kStepPrevious;
  // Going forward, the key part must not exceed the limit; going backward, it must not be below
  // it.
  return (backward ? order >= 0 : order <= 0) ? Status(kOk) : Status(kEndOfFile);
}

Status ScanStep(uint8_t file, uint8_t flags, StrRef condition, StrRef to,
                const ScanProgress& progress) {
  OpenRecordFile* of = nullptr;
  Status status = Prepare(&file, &of);
  if (!status.ok()) return status;
  StrAreaScope scope;
  // Evaluating the condition can move texts in the slot store, so the condition and the limit are
  // copied first.
  condition = Keep(condition);
  to = Keep(to);
  if (condition.IsStatus()) return StrCheck(condition);
  if (to.IsStatus()) return StrCheck(to);
  const auto step = static_cast<uint8_t>(flags & ~kScanMoveFirst);
  // With kScanMoveFirst, the file steps before anything is tested. Without it, the current record
  // is tested first, unless the stored status says the file is not on a record.
  if (flags & kScanMoveFirst) {
    status = KeyStep(file, step);
    if (status != kFound) return SetStatus(file, Ended(status));
    status = Report(file, progress);
    if (!status.ok()) return status;
  } else if (FileCtrl(file).last_status > kKeyNotFound) {
    return SetStatus(file, Ended(FileCtrl(file).last_status));
  }
  for (;;) {
    status = RangeCheck(file, step, to);
    if (!status.ok()) return SetStatus(file, Ended(status));
    bool truth = false;
    status = Holds(condition, &truth);
    if (!status.ok()) return status;
    if (truth) return SetStatus(file, kFound);
    status = KeyStep(file, step);
    if (status != kFound) return SetStatus(file, Ended(status));
    status = Report(file, progress);
    if (!status.ok()) return status;
  }
}

Status ScanStart(uint8_t file, uint16_t key, StrRef from, StrRef to, StrRef condition,
                 const ScanProgress& progress) {
  OpenRecordFile* of = nullptr;
  Status status = Prepare(&file, &of);
  if (!status.ok()) return status;
  if (from.IsStatus()) return StrCheck(from);
  StrAreaScope scope;
  condition = Keep(condition);
  if (condition.IsStatus()) return StrCheck(condition);
  if (key == kCurrentKey) key = FileCtrl(file).key;
  if (Physical(of, key)) {
    // A physical scan starts at record 0 and ignores `from` and `to`.
    status = PhysicalScan(file, 0, 0, condition, progress);
  } else {
    if (from.empty()) {
      // With no start value, the key is checked and made the file's current key before moving to
      // its first entry.
      status = CheckFileKey(file, key);
      if (!status.ok()) return DataReport(status, FileBaseName(file));
      FileCtrl(file).key = key;
      status = KeyStep(file, kStepTop);
    } else {
      status = KeyFind(file, key, from, kFindGreater);
    }
    // A near miss from KeyFind also goes on to test the record the file stands on; ScanStep stops
    // at once if the stored status shows there is none.
    if (status == kFound || status == kKeyNotFound) {
      status = ScanStep(file, kStepNext, condition, to, progress);
    } else if (!IsEvalFailure(status)) {
      status = SetStatus(file, kEndOfFile);
    }
  }
  // The condition is stored only for results ordered below kEndOfFile, such as kFound.
  if (status < kEndOfFile) {
    const Status kept = SetLastCondition(condition);
    if (!kept.ok()) return kept;
  }
  return status;
}

Status ScanNextMatching(uint8_t file, uint16_t key, StrRef condition, StrRef to,
                        const ScanProgress& progress) {
  OpenRecordFile* of = nullptr;
  const Status status = Prepare(&file, &of);
  if (!status.ok()) return status;
  if (key == kCurrentKey) key = FileCtrl(file).key;
  if (!Physical(of, key)) {
    return ScanStep(file, kStepNext | kScanMoveFirst, condition, to, progress);
  }
  StrAreaScope scope;
  condition = Keep(condition);
  if (condition.IsStatus()) return StrCheck(condition);
  // A physical scan resumes after the last scanned record, or starts at record 0 when there is
  // none.
  const uint32_t from = of->scan_record;
  return PhysicalScan(file, from == kNoRecord ? 0 : from, from == kNoRecord ? 0 : kScanAfter,
                      condition, progress);
}

Status RecordCount(uint8_t file, uint16_t key, StrRef from, StrRef to, StrRef condition,
                   uint32_t* count) {
  *count = 0;
  OpenRecordFile* of = nullptr;
  Status status = Prepare(&file, &of);
  if (!status.ok()) return status;
  // Without an index, the count is the whole file, whatever the key, range or condition.
  if (!of->indexed) {
    *count = FileRecordCount(file);
    return kOk;
  }
  if (key == kCurrentKey) key = FileCtrl(file).key;
  if (key != 0) {
    status = CheckFileKey(file, key);
    if (!status.ok()) return DataReport(status, FileBaseName(file));
  }
  // With a key and no range or condition, the index's entry count is the answer and no scan is
  // needed.
  if (key != 0 && from.empty() && to.empty() && StrTrim(condition, kTrimBoth).empty()) {
    *count = IndexEntryCount(file);
    return kOk;
  }
  StrAreaScope scope;
  // The counting scans move the file and overwrite the stored condition, so both are saved here
  // and put back afterwards.
  const StrRef snapshot = FileSnapshot(file);
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  const StrRef last = Keep(LastCondition());
  if (last.IsStatus()) return StrCheck(last);
  uint32_t counted = 0;
  status = ScanStart(file, key, from, to, condition, ScanProgress());
  while (status == kFound) {
    ++counted;
    status = ScanNextMatching(file, key, condition, to, ScanProgress());
  }
  const Status restored = FileRestore(file, snapshot);
  const Status kept = SetLastCondition(last);
  // An evaluation failure leaves the count at 0. The file is restored all the same.
  if (IsEvalFailure(status)) return status;
  *count = counted;
  // A failed restore outranks a failed save of the condition.
  return restored.ok() ? kept : restored;
}

Status KeyedUpdatePass(uint8_t file, uint16_t key, StrRef prefix, StrRef expression, bool insert) {
  OpenRecordFile* of = nullptr;
  Status status = Prepare(&file, &of);
  if (!status.ok()) return status;
  if (prefix.IsStatus()) return StrCheck(prefix);
  StrAreaScope scope;
  prefix = Keep(prefix);
  expression = Keep(expression);
  if (prefix.IsStatus()) return StrCheck(prefix);
  if (expression.IsStatus()) return StrCheck(expression);
  const StrRef snapshot = FileSnapshot(file);
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  if (key == kCurrentKey) key = FileCtrl(file).key;
  // The records are read and written back under the file's lock.
  status = FileHoldForChanges(file);
  if (status.ok()) status = KeyFind(file, key, prefix, 0);
  if (status != kFound && !IsEvalFailure(status)) {
    // No match and no insert means nothing to update. That status is dropped at the end, so the
    // result is then that of the restore.
    if (!insert) status = kEndOfFile;
    if (insert) {
      BufferClear(file, 1);
      status = KeyFieldsSet(file, key, prefix);
      if (status.ok()) status = RecordInsert(file);
      // A repeated key also counts as created. kSysRelRes records the creation, and kFound lets
      // the loop below apply the expression to the new record.
      if (status == kFound || status == kRepeatedKey) {
        SysWordSet(kSysRelRes, kRelResCreated);
        BufferCopy(file, 1);
        status = SetStatus(file, kFound);
      }
    }
  }
  // Each record whose key starts with the prefix is evaluated, written back and stepped past,
  // until the prefix no longer matches or a step fails.
  while (status == kFound && RangeCheck(file, kStepNext, prefix) == kOk) {
    status = EvalStatus(expression);
    if (status.ok()) status = RecordUpdate(file);
    if (status.ok()) status = KeyStep(file, kStepNext);
  }
  // The file is always restored. Only evaluation failures outrank the restore's result; any other
  // stop, such as the end of the range, is not reported.
  const Status restored = FileRestore(file, snapshot);
  if (IsEvalFailure(status)) return status;
  return restored;
}

}  // namespace engine
