// The engine's task table and the tasks the modules choose from.
#include "engine/shell/task_table.h"

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/shell/reorg_task.h"
#include "engine/shell/shell_tasks.h"
#include "engine/shell/task_entries.h"
#include "engine/transfer/transfer_task.h"

namespace engine {

namespace {

// AcceptRun started from a menu or a script uses the task bits, and inside a window the window
// bits. Accept has only the window form.
Status AcceptRun(StrRef argument) { return AcceptTask(argument, kAcceptRunTaskBits); }
Status AcceptInWindow(StrRef argument) { return AcceptTask(argument, kAcceptWindowBits); }
Status MaintenanceInWindow(StrRef argument) {
  return MaintenanceTask(argument, kMaintenanceWindowBits);
}
Status Reorg(StrRef) { return ReorgTask(); }
// The argument is read as an integer for CopyTask.
Status Copy(StrRef argument) { return CopyTask(StrToInt(argument)); }
Status ChooseFont(StrRef) { return FontSet(); }
// Inside a window only the first comma field is evaluated: "1+2,rest" evaluates "1+2".
Status ExpEvalFirstField(StrRef argument) {
  StrAreaScope scope;
  return ExpEval(ListField(argument, ',', 1));
}

// Help and FontSet answer 0 whatever became of them; what went wrong is still shown, so that the
// user does not pick an option and see nothing at all.
constexpr TaskEntry kEngineTasks[] = {
    {kTaskAccept, nullptr, AcceptInWindow},
    {kTaskAcceptRun, AcceptRun, AcceptInWindow},
    {kTaskMantAux, MantAux},
    {kTaskMantMain, nullptr, MaintenanceInWindow},
    {kTaskPrcExec, PrcExec},
    {kTaskReport, ReportTask},
    {kTaskReorg, Reorg},
    {kTaskCopy, Copy},
    {kTaskFileTrans, FileTransTask},
    {kTaskHelp, HelpTask, nullptr, TaskFailure::kShownHere},
    {kTaskFontSet, ChooseFont, nullptr, TaskFailure::kShownHere},
    {kTaskExpEval, ExpEval, ExpEvalFirstField},
};

}  // namespace

uint16_t TaskCode(StrRef name) {
  if (name.IsStatus()) return 0;
  // Codes start at 1, so code n is at index n - 1: "Copy" is the 13th name and gets code 13. The
  // match is exact and case-sensitive.
  for (uint16_t code = 1; code <= kTaskCount; ++code) {
    if (kTaskNames[code - 1] == name.view()) return code;
  }
  return 0;
}

StrRef TaskName(uint16_t code) {
  // Code 0, or any code above kTaskCount, gives the empty string.
  return code >= 1 && code <= kTaskCount ? StrView(kTaskNames[code - 1]) : StrLit("");
}

const TaskEntry* FindTask(std::span<const TaskEntry> entries, uint16_t code) {
  // The first entry with the code wins; any later entry with the same code is never reached.
  for (const TaskEntry& entry : entries) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Codes without an entry in kEngineTasks, such as Menu or Perform, give null here, and callers
// then report the task undefined.
const TaskEntry* EngineTask(uint16_t code) { return FindTask(kEngineTasks, code); }

Status TaskUndefined() {
  StrAreaScope scope;
  return ReportStatus(kBadInputData, Message(kTaskUndefinedMessage));
}

Status RunTaskEntry(const TaskEntry& entry, StrRef argument) {
  // Entries with a window task only, such as Accept and MantMain, are undefined when started from
  // a menu, a script or a list of steps.
  if (!entry.run) return TaskUndefined();
  const Status status = entry.run(argument);
  if (entry.failure == TaskFailure::kReturned) return status;
  // With kShownHere, the status is shown only when Stops() holds for it, and the caller always
  // gets 0.
  if (status.Stops()) ShowStatus(status);
  return kOk;
}

// These bits differ from those MaintenanceInWindow passes for the same task inside a window.
Status OpenMaintenanceWindow(StrRef argument) {
  return MaintenanceTask(argument, kMaintenanceTaskBits);
}
Status OpenJournal(StrRef argument) { return DocumentTask(argument, DocumentMode::kNavigation); }
Status OpenDocumentDialog(StrRef argument) {
  return DocumentTask(argument, DocumentMode::kMaintenanceDialog);
}
Status TaskAccepted(StrRef) { return kOk; }

}  // namespace engine
