// StatMove over the scans of the current file, and its registration.
#include "engine/data/stat_move.h"

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/navigation.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/data/relations.h"
#include "engine/data/scans.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/function_table.h"

namespace engine {

namespace {

constexpr uint8_t kNextWord = 0x12;  // the step of NXT's command word
constexpr StrRef kIndexName = StrLit("INDEX");

// Only evaluation failures are passed on; any other status from EvalCondition counts as success,
// and *truth is left as the evaluation set it.
Status Holds(StrRef condition, bool* truth) {
  const Status status = EvalCondition(condition, truth);
  return IsEvalFailure(status) ? status : Status(kOk);
}

// Whether the current key's value, cut to the length of `from`, is greater than `from`.
bool PastGroup(uint8_t file, StrRef from) {
  // The scope gives back the area the key value is built in once the comparison is done.
  StrAreaScope scope;
  const StrRef value = KeyValue(file, FileCtrl(file).key, BufferHalf(file, kHalfCurrent));
  int order = 0;
  // A key value that is itself a status, or a failed comparison, counts as not past, so Bottom
  // keeps stepping. With from "AB", a key "ABZ" cuts to "AB", which is equal and still in the
  // group, while "AC1" cuts to "AC", which is greater and so past it.
  return !value.IsStatus() && StrCompare(StrSub(value, 0, from.len), from, &order).ok() &&
         order > 0;
}

Status Top(uint8_t file, uint16_t key, StrRef from, StrRef to, uint16_t given) {
  const bool in_pass = SysWordTest(kSysUpStat, kUpStatInPass);
  // With more than one argument the key number comes from the unquoted INDEX parameter in `to`;
  // otherwise the file's current key is used.
  const uint16_t by =
      given > 1 ? static_cast<uint16_t>(StrToInt(ParamValue(to, kIndexName, kParamUnquoted))) : key;
  // Key steps are used only inside an accumulate pass with a nonzero key; everything else starts a
  // fresh scan.
  if (in_pass && by != 0) {
    // With a `from`, the move lands on the first key greater than it, and the file's current key
    // is left as it was.
    if (!from.empty()) return KeyFind(file, by, from, kFindGreater);
    const Status status = CheckFileKey(file, by);
    if (!status.ok()) return DataReport(status, FileBaseName(file));
    // Only a key that checks out becomes the file's current key, so the following steps go by it.
    FileCtrl(file).key = by;
    return KeyStep(file, kStepFirst);
  }
  // The scan goes by the file's current key and the last condition, not by `by` or a condition
  // argument.
  RecListFree(file);
  return ScanStart(file, key, from, to, LastCondition(), ScanProgress());
}

Status Next(uint8_t file, uint16_t key, StrRef to, StrRef condition) {
  if (!SysWordTest(kSysUpStat, kUpStatInPass)) {
    // Outside a pass the last condition filters the records, not the `condition` argument.
    if (!to.empty()) return ScanNextMatching(file, key, LastCondition(), to, ScanProgress());
    return ScanStep(file, kNextWord | kScanMoveFirst, LastCondition(), StrLit(""), ScanProgress());
  }
  Status status = KeyStep(file, kNextWord);
  while (status == kFound) {
    status = RangeCheck(file, kNextWord, to);
    // Leaving the range ends the move as end of file, unless the range check itself failed to
    // evaluate.
    if (!status.ok()) return IsEvalFailure(status) ? status : Status(kEndOfFile);
    bool truth = false;
    status = Holds(condition, &truth);
    // The first record that satisfies the condition ends the move with kFound; a false condition
    // steps on, and an evaluation failure stops the move.
    if (!status.ok() || truth) return status;
    status = KeyStep(file, kNextWord);
  }
  return status;
}

Status Bottom(uint8_t file, uint16_t key, StrRef from, uint16_t given) {
  // The scope holds the copied condition until the stepping loop ends; with exactly three
  // arguments the copy is empty, so no condition filters the steps.
  StrAreaScope scope;
  // A copy: the last condition lives in the string registers, which evaluations move.
  Status status = StrAreaPushCopy(given == 3 ? StrLit("") : LastCondition());
  if (!status.ok()) return status;
  const StrRef condition = StrAreaTop();
  // Bottom starts from the previous move's status: if that move found no record, its status is
  // returned unchanged and nothing moves.
  status = FileCtrl(file).move_status;
  // Stepping stops on the first record whose key, cut to the length of `from`, is past it, or when
  // a step finds nothing more.
  while (status == kFound && !PastGroup(file, from)) {
    status = SysWordTest(kSysUpStat, kUpStatInPass)
                 ? KeyStep(file, kStepNext)
                 : ScanNextMatching(file, key, condition, StrLit(""), ScanProgress());
  }
  return status;
}

Status Reload(uint8_t file) {
  // The record the last move other than RELOAD ended on.
  const uint32_t record = FileCtrl(file).move_record;
  if (record == kNoRecord) return kEndOfFile;
  Status status = RecordRead(file, record, kHalfBoth);
  if (!status.ok()) return status;
  // A record whose current half starts with the deleted mark counts as end of file.
  if (BufferHalf(file, kHalfCurrent).byte(0) == kDeletedMark) return kEndOfFile;
  status = KeyLocateRecord(file, record);
  // Any result other than kFound, errors included, reads as end of file.
  return status == kFound ? status : Status(kEndOfFile);
}

Status StatMoveFunction(FunctionCall& call) {
  // The four arguments are command (NXT when omitted), from, to and condition; the first failure
  // stops reading the rest.
  Status status = call.ArgCount(0, 4);
  StrRef texts[4];
  const StrRef defaults[4] = {StrLit("NXT"), StrLit(""), StrLit(""), StrLit("")};
  for (uint16_t n = 1; status.ok() && n <= 4; ++n) {
    status = call.ArgText(n, defaults[n - 1u], &texts[n - 1u]);
  }
  if (!status.ok()) return status;
  status = StatMove(texts[0], texts[1], texts[2], texts[3], call.Total());
  if (IsEvalFailure(status)) return status;
  // Any other status, error codes included, comes back to the procedure as a whole number instead
  // of stopping it.
  return ReturnWhole(status.code());
}

}  // namespace

Status StatMove(StrRef command, StrRef from, StrRef to, StrRef condition, uint16_t given) {
  uint8_t file = 0;
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (!FileIsOpen(file)) return DataReport(kFileNotInit, FileBaseName(file));
  StrAreaScope scope;
  // Each argument is copied into the string area so later evaluations cannot move it. An argument
  // that already carries a status ends the call with that status.
  for (StrRef* text : {&command, &from, &to, &condition}) {
    if (text->IsStatus()) return StrCheck(*text);
    status = StrAreaPushCopy(*text);
    if (!status.ok()) return status;
    *text = StrAreaTop();
  }
  const uint16_t key = FileCtrl(file).key;
  const uint16_t number = NavCommandNumber(command);
  switch (number) {
    case kNavNew:
      status = ScanStart(file, key, from, to, condition, ScanProgress());
      break;
    case kNavTop:
      status = Top(file, key, from, to, given);
      break;
    case kNavReload:
      status = Reload(file);
      break;
    case kNavNext:
      status = Next(file, key, to, condition);
      break;
    case kNavBottom:
      status = Bottom(file, key, from, given);
      break;
    case kNavSave:
      // SAVE does nothing outside an accumulate pass.
      status = SysWordTest(kSysUpStat, kUpStatInPass) ? KeyedUpdatePass(file, key, from, to, false)
                                                      : Status(kOk);
      break;
    default:
      // An unknown command returns before any move state is recorded.
      return ReportStatus(kSyntaxError, command);
  }
  // Errors and cancellations leave the recorded state of the previous move untouched.
  if (status.IsError() || status == kUserCanceled) return status;
  DataFileCtrl& ctrl = FileCtrl(file);
  ctrl.last_status = status;
  // Bottom starts from move_status, and move_status2 and move_word name the command that produced
  // it.
  ctrl.move_status = status;
  ctrl.move_status2 = number;
  ctrl.move_word = NavCommandWordOf(number);
  // RELOAD keeps the record it reloaded, so a repeated RELOAD goes back to the same record.
  if (number != kNavReload) ctrl.move_record = CurrentRecordNumber(file);
  return status;
}

Status RegisterStatMove() {
  const Status status = FunctionRegister(kStatMoveName, StatMoveFunction);
  if (!status.ok()) return status;
  // A failure registering the function returns before the relation hook is registered.
  RegisterHookAs<RelationHook>(EngineRelationHook, kHookRelation);
  return kOk;
}

}  // namespace engine
