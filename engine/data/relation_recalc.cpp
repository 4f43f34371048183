// The recalculation pass over a virtual target file.
#include "engine/data/relation_recalc.h"

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/data_tasks.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_scan.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/relations.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {

// A comma item of a parameter, trimmed and unquoted.
StrRef Item(StrRef text, uint16_t n) {
  // The n-th comma item is trimmed before it is unquoted, so spaces around a quoted item do not
  // keep its quotes on.
  return StrUnquote(StrTrim(ListField(text, ',', n), kTrimBoth));
}

// The file an expression names: a number, or the text of a file name.
Status SourceFile(StrRef expression, uint8_t* file) {
  StrAreaScope scope;
  ValueKind kind;
  const Status status = Evaluate(StrTrim(expression, kTrimBoth), &kind);
  if (IsEvalFailure(status)) return status;
  int64_t number = 0;
  if (kind == ValueKind::kString) {
    *file = FileByName(StrAreaTop());
  } else {
    // A number is rounded to a whole one; one outside 1..FileCount() becomes 0, which the check
    // below reports.
    number = NumberRoundWhole(NumberAt(StrAreaTop()));
    *file = number > 0 && number <= FileCount() ? static_cast<uint8_t>(number) : 0;
  }
  // Both forms end here: a name whose FileByName result is not in 1..FileCount() and an
  // out-of-range number give the same kFileOpening report naming the expression.
  if (*file == 0 || *file > FileCount()) return ReportStatus(kFileOpening, expression);
  return kOk;
}

// RD_COND$ and COND$ joined with "&&" (pushed).
StrRef ScanCondition() {
  StrAreaScope scope;
  DataTasks& tasks = CurrentDataTasks();
  const StrRef read = StrTrim(tasks.TaskParam(kParamReadCondition), kTrimBoth);
  const StrRef cond = StrTrim(tasks.TaskParam(kParamCond), kTrimBoth);
  // When either condition is a status or empty the other is returned alone, so an empty RD_COND$
  // and COND$ give the empty text.
  if (read.IsStatus() || read.empty()) return scope.Return(cond);
  if (cond.IsStatus() || cond.empty()) return scope.Return(read);
  // Each side is put in parentheses so its own operators keep their meaning: "A>1" and "B=2||C=3"
  // give "(A>1)&&(B=2||C=3)".
  const StrRef joined = StrFormat(kMaxStrLen, StrLit("(%s)&&(%s)"), {read, cond});
  return scope.Return(joined);
}

// Evaluates the first three comma items of the struct parameter as texts and defines a structure
// from them; the new file is then taken to be the last one, FileCount().
Status DefineFromStruct(uint8_t* target) {
  StrAreaScope scope;
  const StrRef params = CurrentDataTasks().TaskParam(kParamStruct);
  if (params.IsStatus()) return StrCheck(params);
  StrRef parts[3];
  for (uint16_t n = 1; n <= 3; ++n) {
    parts[n - 1u] = EvalText(StrTrim(ListField(params, ',', n), kTrimBoth));
    if (parts[n - 1u].IsStatus()) return StrCheck(parts[n - 1u]);
  }
  const Status status = DefineStructure(parts[0], parts[1], parts[2]);
  if (status.ok()) *target = FileCount();
  return status;
}

// A status that stops the list: a cancel, another user-level condition (122 to 127) or an error.
bool StopsTheList(Status status) { return status.Stops(); }

// Runs the task items in order; the first item that ends with a status of 122 or more stops them
// and its status is the result (a step the user cancelled or refused is no success).
Status RunItems(uint8_t target, StrRef tasks) {
  const uint16_t count = ListCount(tasks, ',');
  // A task list without any item is bad input data.
  if (count == 0) return ReportStatus(kBadInputData, StrLit("RelationRecalc"));
  Status status = kOk;
  // The loop ends at the first stopping status; a status that does not stop is overwritten by the
  // next item's.
  for (uint16_t n = 1; n <= count && !StopsTheList(status); ++n) {
    StrAreaScope scope;
    const StrRef text = StrTrim(ListField(tasks, ',', n), kTrimBoth);
    // Empty items are skipped and leave the status as it was.
    if (text.empty()) continue;
    const StrRef item = StrTrim(EvalText(text), kTrimBoth);
    if (item.IsStatus()) return StrCheck(item);
    bool step = false;
    StrRef parameters;
    // ParseItem tells a recalculation step with its parameters from a task, which RunTask runs.
    status = CurrentDataTasks().ParseItem(item, &step, &parameters);
    if (!status.ok()) return status;
    status = step ? RecalcStep(target, parameters) : CurrentDataTasks().RunTask(item);
  }
  // A last status that does not stop the list is not passed on: the result is then 0.
  return StopsTheList(status) ? status : Status(kOk);
}

}  // namespace

Status RecalcStep(uint8_t target, StrRef parameters) {
  if (parameters.IsStatus()) return StrCheck(parameters);
  StrAreaScope scope;
  // The parameters are copied into this scope's string area and read back from its top, so the
  // items taken below come from that copy.
  Status status = StrAreaPushCopy(parameters);
  if (!status.ok()) return status;
  parameters = StrAreaTop();
  uint8_t source = 0;
  status = SourceFile(ListField(parameters, ',', 1), &source);
  if (!status.ok()) return status;
  // The source is opened read-only only when it was closed, and only then closed again at the end.
  const bool opened = !FileIsOpen(source);
  if (opened) {
    status = FileOpen(source, kModeReadOnly);
    if (!status.ok()) return status;
  }
  // The group-7 count before the load is the level RelupUnload drops back to, so only the items
  // this step added are removed, and only when the texts were not loaded before.
  const uint16_t level = SlotCount(kGroupRelUpdates);
  const bool loaded = !RelupLoaded(source);
  // The recalculation always reads the plain texts file; the flavour is given back afterwards.
  const bool sql = SysWordTest(kSysAuxStat, kAuxStatSql);
  // The SQL bit is cleared just for the load and put back right after it, whatever the load
  // returned.
  SysWordSetBits(kSysAuxStat, kAuxStatSql, false);
  status = RelupLoad(source, StrLit(""));
  SysWordSetBits(kSysAuxStat, kAuxStatSql, sql);
  StrRef text = StrLit("");
  if (status.ok()) {
    // Inside the comma-separated parameters the entries are separated by ';', which is turned into
    // ',': "1;3" becomes the list "1,3".
    const StrRef entries = StrReplace(Item(parameters, 2), StrLit(";"), StrLit(","), true);
    text = RelupText(source, entries);
    if (text.IsStatus()) {
      status = StrCheck(text);
    } else if (StrTrim(text, kTrimBoth).empty()) {
      status = ReportStatus(kBadInputData, kNoRelupDefined);
    }
  }
  if (status.ok()) {
    DataTasks& tasks = CurrentDataTasks();
    const StrRef limits = tasks.TaskParam(kParamLimits);
    const StrRef index = tasks.TaskParam(kParamIndex);
    AccumulateParams params;
    params.source = source;
    params.target = target;
    params.key = static_cast<uint16_t>(StrToInt(index));
    params.from = Item(limits, 1);
    params.to = Item(limits, 2);
    params.condition = ScanCondition();
    params.assign = text;
    params.counted = true;
    status = AccumulatePass(params);
    // kOutOfData from the pass only means the records ran out and counts as success.
    if (status == kOutOfData) status = kOk;
  }
  if (loaded) RelupUnload(source, level);
  if (opened) {
    const Status closed = FileClose(source);
    if (status.ok()) status = closed;
  }
  return status;
}

Status RelationRecalc(uint8_t target, StrRef tasks) {
  if (tasks.IsStatus()) return StrCheck(tasks);
  StrAreaScope scope;
  Status status = StrAreaPushCopy(tasks);
  if (!status.ok()) return status;
  tasks = StrAreaTop();
  // The current file is restored on every path at the end.
  const int16_t current = SysWord(kSysCurFil);
  // A target number beyond the open files asks for a structure to be defined first from the struct
  // parameter.
  const bool defined = target > FileCount();
  if (defined) status = DefineFromStruct(&target);
  if (status.ok()) status = ResolveOpenFile(&target);
  if (status.ok()) {
    const bool was_virtual = IsVirtual(target);
    // An open file that is not virtual is reopened afterwards in the mode it had; the mode is
    // taken before any close.
    const bool reopen = !was_virtual && FileIsOpen(target);
    const uint8_t reopen_mode = FileMode(target);
    // The in-pass bit stays set until the target's virtual close below.
    SysWordSetBits(kSysUpStat, kUpStatInPass, true);
    if (was_virtual) status = VirtualClose(target);
    if (status.ok()) status = VirtualOpen(target);
    // The freshly opened target must have no index entries; otherwise it is reported as existing
    // and no item runs.
    if (status.ok() && IndexEntryCount(target) != 0) {
      status = ReportStatus(kFileExist, FileBaseName(target));
    }
    // The items work on the fresh target: it is the current file while they run.
    if (status.ok()) SysWordSet(kSysCurFil, target);
    if (status.ok()) status = RunItems(target, tasks);
    // The target is closed even after a failure; its close status counts only when nothing failed
    // before.
    const Status closed = VirtualClose(target);
    if (status.ok()) status = closed;
    SysWordSetBits(kSysUpStat, kUpStatInPass, false);
    if (reopen) {
      const Status reopened = FileOpen(target, reopen_mode);
      if (status.ok()) status = reopened;
    }
  }
  if (defined && StructureDepth() > 0) {
    const Status restored = RestoreStructure();
    if (status.ok()) status = restored;
  }
  SysWordSet(kSysCurFil, current);
  // Only a status that stops the list is shown to the user; the caller gets every status.
  if (StopsTheList(status)) ShowStatus(status);
  return status;
}

}  // namespace engine
