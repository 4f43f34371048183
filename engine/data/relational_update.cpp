// Loading, choosing and applying the relational-update texts, and the save routine.
#include "engine/data/relational_update.h"

#include <algorithm>
#include <bitset>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/dictionary_load.h"
#include "engine/data/field_ref.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relations.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {

constexpr uint16_t kRelupFileEntry = 3;  // entries of kDictFileNames
constexpr uint16_t kRelupSqlFileEntry = 4;
// "0312 text", for example, is entry 12 of file 3.
constexpr uint16_t kLineHead = 4;  // two digits of file, two of entry
constexpr StrRef kLineListDefault = StrLit("1+(N_LINE{}>0)");
constexpr StrRef kFirstEntryList = StrLit("1");
// A list made only of these characters is a plain list; anything else makes it an expression.
constexpr StrRef kListCharacters = StrLit("0123456789, ");

bool TwoDigits(StrRef text, uint16_t at) {
  return text.len >= at + 2u && text[at] >= '0' && text[at] <= '9' && text[at + 1u] >= '0' &&
         text[at + 1u] <= '9';
}

// An empty text passes, so an empty list is taken as a plain list with no entries.
bool AllOf(StrRef text, StrRef set) {
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return set.view().find(c) != std::string_view::npos; });
}

// The comparison is exact after trimming: only "NONE" in capitals means none.
bool IsNone(StrRef list) { return StrTrim(list, kTrimBoth).view() == kRelupNone.view(); }

// The texts file of the current flavour along the definition folders (pushed), or a status.
StrRef RelupFilePath() {
  StrAreaScope scope;
  const uint16_t entry =
      SysWordTest(kSysAuxStat, kAuxStatSql) ? kRelupSqlFileEntry : kRelupFileEntry;
  const Status status = StrConcat(AppPrefix(), ListField(kDictFileNames, ',', entry));
  if (!status.ok()) return StrError(status);
  // The prefixed file name is searched along the environment's search path.
  return scope.Return(FindAlongFolders(SlotGet(kGroupEnvironment, kEnvSearchPath), StrAreaTop()));
}

// Stores the file's lines from the texts file under base + entry; *count receives the items.
Status ReadTexts(uint8_t file, StrRef path, uint16_t base, uint16_t* count) {
  uint16_t handle = kNoHandle;
  Status status = StreamOpen(path, kStreamReadOnly, &handle);
  if (!status.ok()) return DataReport(status, path);
  int64_t number = 0;
  for (;;) {
    StrAreaScope scope;
    // The scratch room is taken before the read: a line at least that long was cut.
    const size_t room = StrAreaScratch().len;
    const StrRef line = StreamReadLine(handle, kPosCurrent, kReadLine);
    if (line.IsStatus()) {
      // kNothing is the end of the file, not an error.
      if (StrCheck(line) != kNothing) status = DataReport(StrCheck(line), path);
      break;
    }
    // Every line is counted, skipped ones too, so a report names the line's real number in the
    // file.
    ++number;
    Status failed = kOk;
    if (line.len >= room) {
      failed = kStringTooLong;  // cut: its rest must not be read as lines of its own
    } else {
      // Lines without the four-digit head are skipped without error.
      if (line.len < kLineHead || !TwoDigits(line, 0) || !TwoDigits(line, 2)) continue;
      if (StrToInt64(StrSub(line, 0, 2)) != file) continue;
      const auto entry = static_cast<uint16_t>(StrToInt64(StrSub(line, 2, 2)));
      const StrRef text = StrTrim(StrSub(line, kLineHead, -1), kTrimLeft);
      const uint16_t item = base + entry;
      // An item beyond the group's items reads as empty, so an entry's first line is stored alone.
      const StrRef before =
          item < SlotCount(kGroupRelUpdates) ? SlotGet(kGroupRelUpdates, item) : StrLit("");
      // A later line's text is put before the earlier ones, which is why the last line of an entry
      // comes first.
      const StrRef joined = StrJoin(text, ';', before);
      failed = joined.IsStatus() ? StrCheck(joined) : SlotSet(kGroupRelUpdates, item, joined);
      // The count is the highest entry + 1: entries 0 and 5 give 6.
      if (failed.ok()) *count = std::max<uint16_t>(*count, entry + 1u);
    }
    if (!failed.ok()) {
      status = DataReport(failed, LineOfFile(path, number));
      break;
    }
  }
  // The stream is closed on every path after it opened, and the first failure stays the result.
  StreamClose(handle);
  return status;
}

// The entry numbers of a list: its text when it is a plain comma list, else the value of the
// list as an expression evaluated with the file current (pushed).
StrRef ListEntries(uint8_t file, StrRef list) {
  StrAreaScope scope;
  const StrRef trimmed = StrTrim(list, kTrimBoth);
  // A plain list is returned as it is, without evaluation.
  if (AllOf(trimmed, kListCharacters)) return scope.Return(trimmed);
  const int16_t current = SysWord(kSysCurFil);
  SysWordSet(kSysCurFil, file);
  ValueKind kind;
  const Status status = Evaluate(trimmed, &kind);
  // The current file is given back before the failure is checked, so it is restored on failure
  // too.
  SysWordSet(kSysCurFil, current);
  if (IsEvalFailure(status)) return StrError(status);
  if (kind == ValueKind::kString) return scope.Return(StrAreaTop());
  const int64_t whole = NumberRoundWhole(NumberAt(StrAreaTop()));
  // A numeric value becomes a single entry: 2 gives "2".
  return scope.Return(StrView(std::to_string(whole)));
}

// Replaces half 1 by a text of the record's length.
Status PutCurrent(uint8_t file, StrRef text) { return BufferPut(file, kHalfCurrent, text); }

bool KeyBlank(uint8_t file) {
  StrAreaScope scope;
  const StrRef record = BufferHalf(file, kHalfCurrent);
  // A record or key that cannot be read counts as blank, so the key check then refuses the save.
  if (record.IsStatus()) return true;
  const StrRef key = KeyValue(file, 1, record);
  return key.IsStatus() || StrTrim(key, kTrimBoth).empty();
}

// The key check of a save: *passed tells whether the record may be saved.
Status KeyCheck(uint8_t file, StrRef key_expression, bool* passed) {
  *passed = !KeyBlank(file);
  // Without a key expression only the blank-key test applies.
  if (!*passed || StrTrim(key_expression, kTrimBoth).empty()) return kOk;
  StrAreaScope scope;
  Status status = StrAreaPushCopy(key_expression);
  if (!status.ok()) return status;
  key_expression = StrAreaTop();
  const StrRef kept = BufferGet(file, kHalfCurrent);
  if (kept.IsStatus()) return StrCheck(kept);
  // The record is replaced by spaces of the same length, so the expression's value for a blank
  // record can be compared with its value for this one.
  status = StrAreaAlloc(kept.len, ' ');
  if (!status.ok()) return status;
  status = PutCurrent(file, StrAreaTop());
  if (!status.ok()) return status;
  const StrRef blank = EvalText(key_expression);
  // The record is put back before the blank evaluation's failure is checked, so the buffer is
  // restored either way.
  status = PutCurrent(file, kept);
  if (!status.ok()) return status;
  if (blank.IsStatus()) return StrCheck(blank);
  const StrRef own = EvalText(key_expression);
  if (own.IsStatus()) return StrCheck(own);
  *passed = own.view() != blank.view();
  return kOk;
}

// Whether key 1 already holds the record's key-1 value; the buffers and position are kept.
Status DuplicateKey(uint8_t file, bool* duplicate) {
  *duplicate = false;
  StrAreaScope scope;
  const StrRef snapshot = FileSnapshot(file);
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  const StrRef value = KeyValue(file, 1, BufferHalf(file, kHalfCurrent));
  if (value.IsStatus()) return StrCheck(value);
  // Any status but kFound means no duplicate; the snapshot is restored before any failure is
  // returned.
  const Status status = KeyFind(file, 1, value, 0);
  *duplicate = status == kFound;
  const Status restored = FileRestore(file, snapshot);
  // A failure of the search goes before the restore's status.
  if (IsEvalFailure(status)) return status;
  return restored;
}

Status Holds(StrRef condition, bool* truth) {
  const Status status = EvalCondition(condition, truth);
  // Only evaluation failures are passed on; any other status of EvalCondition is dropped.
  return IsEvalFailure(status) ? status : Status(kOk);
}

}  // namespace

Status RelupLoad(uint8_t file, StrRef list) {
  if (list.IsStatus()) return StrCheck(list);
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  DataFileCtrl& ctrl = FileCtrl(file);
  if (ctrl.relup_base >= 0 || IsNone(list)) return kOk;
  StrAreaScope scope;
  // The file's texts go on top of the items already in the group.
  const uint16_t base = SlotCount(kGroupRelUpdates);
  uint16_t count = 0;
  const StrRef path = RelupFilePath();
  // When the path cannot be found no texts are read and the file still counts as loaded, with 0
  // items.
  if (!path.IsStatus()) status = ReadTexts(file, path, base, &count);
  if (!status.ok()) {
    // Items stored before the failure are dropped, so nothing of the file's texts stays.
    SlotDropTo(kGroupRelUpdates, base);
    return status;
  }
  // The base is kept even with 0 items, so the texts file is not searched again for this file.
  ctrl.relup_base = static_cast<int16_t>(base);
  ctrl.relup_count = static_cast<int16_t>(count);
  return kOk;
}

void RelupUnload(uint8_t /*file*/, uint16_t level) {
  SlotDropTo(kGroupRelUpdates, level);
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    DataFileCtrl& ctrl = FileCtrl(f);
    if (ctrl.relup_base < 0) continue;
    // A negative count counts as 0. At level 10 a file with base 8 and 4 items ends at 12 and is
    // forgotten.
    const int32_t end = ctrl.relup_base + std::max<int16_t>(ctrl.relup_count, 0);
    if (ctrl.relup_base >= level || end > level) {
      ctrl.relup_base = -1;
      ctrl.relup_count = -1;
    }
  }
}

bool RelupLoaded(uint8_t file) { return FileCtrl(ResolveFile(file)).relup_base >= 0; }

uint16_t RelupBase(uint8_t file) {
  const DataFileCtrl& ctrl = FileCtrl(ResolveFile(file));
  return ctrl.relup_base >= 0 ? static_cast<uint16_t>(ctrl.relup_base) : kNothing;
}

uint16_t RelupItemCount(uint8_t file) {
  const DataFileCtrl& ctrl = FileCtrl(ResolveFile(file));
  return ctrl.relup_base >= 0 ? static_cast<uint16_t>(std::max<int16_t>(ctrl.relup_count, 0)) : 0;
}

StrRef RelupDefaultList(uint8_t file, StrRef text, bool just_loaded) {
  const uint16_t mark = StrAreaMark();
  if (text.IsStatus()) return text;
  file = ResolveFile(file);
  if (IsNone(text)) return StrAreaReturn(mark, kRelupNone);
  if (!text.empty() || !just_loaded) return StrAreaReturn(mark, text);
  const uint16_t items = RelupItemCount(file);
  // The count includes entry 0, so one or two items mean at most entries 0 and 1.
  if (items == 1 || items == 2) return StrAreaReturn(mark, kFirstEntryList);
  if (FieldByName(file, kLineFieldName) != kNothing) return StrAreaReturn(mark, kLineListDefault);
  // In the remaining cases the empty text stays, and RelupText then applies entry 0 alone.
  return StrAreaReturn(mark, text);
}

StrRef RelupText(uint8_t file, StrRef list) {
  const uint16_t mark = StrAreaMark();
  if (list.IsStatus()) return list;
  file = ResolveFile(file);
  const DataFileCtrl& ctrl = FileCtrl(file);
  if (ctrl.relup_base < 0 || IsNone(list)) return StrAreaReturn(mark, StrLit(""));
  const auto base = static_cast<uint16_t>(ctrl.relup_base);
  const auto count = static_cast<uint16_t>(std::max<int16_t>(ctrl.relup_count, 0));
  const StrRef entries = ListEntries(file, list);
  if (entries.IsStatus()) return StrAreaReturn(mark, entries);
  // "0," is put in front so entry 0 always applies: "2,1,2" becomes "0,2,1,2" and applies entries
  // 0, 2 and 1 in that order.
  Status status = StrConcat(StrLit("0,"), entries);
  if (!status.ok()) return StrAreaReturn(mark, StrError(status));
  const StrRef all = StrAreaTop();
  std::bitset<kRelupEntries> applied;
  StrRef text = StrLit("");
  for (uint16_t n = 1; n <= ListCount(all, ','); ++n) {
    const StrRef item = StrTrim(ListField(all, ',', n), kTrimBoth);
    if (item.empty()) continue;
    const int64_t entry = StrToInt64(item);
    // Negative entries, entries of 100 or more and repeated ones are skipped.
    if (entry < 0 || entry >= kRelupEntries || applied.test(static_cast<size_t>(entry))) continue;
    applied.set(static_cast<size_t>(entry));
    // Entries at or beyond the file's count are skipped, so no item of another file is read.
    if (entry >= count) continue;
    text = StrJoin(text, ';', SlotGet(kGroupRelUpdates, static_cast<uint16_t>(base + entry)));
    // A failed join ends the loop and is returned as a status value.
    if (text.IsStatus()) break;
  }
  return StrAreaReturn(mark, text);
}

Status RelupApply(uint8_t file, int sign, StrRef text) {
  if (text.IsStatus()) return StrCheck(text);
  // With relational updates switched off, or with an empty text, nothing is evaluated and the
  // result is 0.
  if (!SysWordTest(kSysUpStat, kUpStatRelations) || StrTrim(text, kTrimBoth).empty()) return kOk;
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  StrAreaScope scope;
  status = StrAreaPushCopy(text);
  if (!status.ok()) return status;
  text = StrAreaTop();
  StrRef kept = StrLit("");
  if (sign < 0) {
    kept = BufferGet(file, kHalfCurrent);
    if (kept.IsStatus()) return StrCheck(kept);
    // The current record is kept so it can be put back after the evaluation.
    BufferCopy(file, 2);
  }
  // The SQL bit of _UPSTAT follows _AUXSTAT only during the evaluation and is cleared after it.
  SysWordSetBits(kSysUpStat, kUpStatSql, SysWordTest(kSysAuxStat, kAuxStatSql));
  SysWordSet(kSysSgn, static_cast<int16_t>(sign < 0 ? -1 : 1));
  status = EvalStatus(text);
  SysWordSet(kSysSgn, 0);
  SysWordSetBits(kSysUpStat, kUpStatSql, false);
  if (sign < 0) {
    // The current record is put back even when the evaluation failed; the evaluation's status goes
    // first.
    const Status put = PutCurrent(file, kept);
    if (status.ok()) status = put;
  }
  return status;
}

namespace {

// The steps of a save; SaveWithRelations makes them one change.
Status SaveSteps(uint16_t word, uint8_t file, StrRef list, StrRef key_expression) {
  if (list.IsStatus()) return StrCheck(list);
  if (key_expression.IsStatus()) return StrCheck(key_expression);
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  StrAreaScope scope;
  // The action bits overlap the apply bits: 0x0500 holds kSaveApplyNew, 0x0600 kSaveWithdraw and
  // 0x0700 both, so an update withdraws the old record and applies the new one.
  const uint16_t action = word & kSaveAction;
  // The key check and the write under one lock: no other user inserts the same key between them.
  if (action == kSaveInsert) {
    status = FileHoldForChanges(file);
    if (!status.ok()) return status;
  }
  if (word & kSaveKeyCheck) {
    bool passed = false;
    status = KeyCheck(file, key_expression, &passed);
    if (!status.ok()) return status;
    // A failed check returns 0 before anything is written or applied.
    if (!passed) return kOk;
    // The test picks words with bit 0x0100 set and 0x0200 clear: 0x0500 and 0x0D00 give 1, while
    // 0x0700 gives 3.
    if (((word >> 8) & 3) == 1 && !SysWordTest(kSysUpStat, kUpStatNoKeyCheck)) {
      bool duplicate = false;
      status = DuplicateKey(file, &duplicate);
      if (!status.ok()) return status;
      if (duplicate) return kBadKey;
    }
  }
  // The texts are read when the file first needs them, before anything is written.
  if (!(word & kSaveNoRelup)) {
    status = RelupLoad(file, list);
    if (!status.ok()) return status;
  }
  bool repeated = false;
  if (action == kSaveInsert) {
    status = RecordInsert(file);
    // A repeated key is reported but the record is written, so the steps go on.
    repeated = status == kRepeatedKey;
    if (repeated) status = kOk;
  } else if (action == kSaveUpdate) {
    status = RecordUpdate(file);
  }
  if (!status.ok()) return status;
  StrRef text = StrLit("");
  if (!(word & kSaveNoRelup)) {
    text = RelupText(file, list);
    if (text.IsStatus()) return StrCheck(text);
  }
  if (word & kSaveWithdraw) {
    // Only the 0x0600 action deletes; an update withdraws without deleting.
    if (action == kSaveDelete) status = RecordDelete(file, 0);
    if (status.ok() && !(word & kSaveNoRelup)) status = RelupApply(file, -1, text);
  }
  // Both bits are tested at once: kSaveApplyNew must be set and kSaveNoRelup clear.
  if (status.ok() && (word & (kSaveApplyNew | kSaveNoRelup)) == kSaveApplyNew) {
    status = RelupApply(file, 1, text);
  }
  if (!status.ok()) return status;
  // The read copy becomes the record as written, so the next save withdraws what this one applied.
  if (action == kSaveInsert || action == kSaveUpdate) BufferCopy(file, 1);
  return repeated ? Status(kRepeatedKey) : Status(kOk);
}

}  // namespace

Status SaveWithRelations(uint16_t word, uint8_t file, StrRef list, StrRef key_expression) {
  // The record and the totals its relational updates keep in other files change together or not
  // at all.
  TransactionBegin();
  const Status status = SaveSteps(word, file, list, key_expression);
  // Errors and cancels are rolled back and the rollback's result is returned; any other status,
  // kBadKey and kRepeatedKey included, is committed.
  if (status.IsError() || status == kUserCanceled) return TransactionRollBack(status);
  const Status committed = TransactionCommit();
  // A failed commit replaces the steps' status.
  return committed.ok() ? status : committed;
}

Status InsertWhile(uint8_t file, StrRef start, StrRef step, StrRef record, StrRef list,
                   StrRef until, const InsertCallback& per_record, const InsertCallback& progress,
                   uint32_t* count) {
  *count = 0;
  StrAreaScope scope;
  // All five texts are copied into the string area, so later pushes are made above them.
  for (StrRef* text : {&start, &step, &record, &list, &until}) {
    const Status status = StrAreaPushCopy(*text);
    if (!status.ok()) return status;
    *text = StrAreaTop();
  }
  bool truth = false;
  Status status = Holds(start, &truth);
  // When the start condition fails the result is 0 with no record inserted.
  if (!status.ok() || !truth) return status;
  for (;;) {
    status = Holds(step, &truth);
    if (!status.ok()) return status;
    // When the step condition fails nothing is inserted, but the progress callback and the until
    // test still run.
    if (truth) {
      status = Holds(record, &truth);
      if (!status.ok()) return status;
      if (!truth) return kOk;
      status = SaveWithRelations(kSaveInsert, file, list, StrLit(""));
      // A repeated key was written, so it is counted like any insertion.
      if (status != kOk && status != kRepeatedKey) return status;
      ++*count;
      if (per_record) {
        status = per_record();
        if (!status.ok()) return status;
      }
    }
    if (progress) {
      status = progress();
      if (!status.ok()) return status;
    }
    status = Holds(until, &truth);
    // When the until condition holds the loop ends with 0.
    if (!status.ok() || truth) return status;
  }
}

}  // namespace engine
