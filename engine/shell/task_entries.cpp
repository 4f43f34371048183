// The tasks of other subsystems, as far as the engine holds them.
#include "engine/shell/task_entries.h"

#include "engine/core/error_latch.h"
#include "engine/shell/task_table.h"
#include "engine/ui/maintenance.h"

namespace engine {

namespace {

Status Unavailable(uint16_t task) { return ReportStatus(kFeatureRemoved, TaskName(task)); }

}  // namespace

Status MaintenanceTask(StrRef argument, uint16_t option_bits) {
  return MantWindow(argument, option_bits);
}
Status DocumentTask(StrRef, DocumentMode mode) {
  return Unavailable(mode == DocumentMode::kNavigation ? kTaskLnNavMain : kTaskLnManMain);
}
Status ReportTask(StrRef) { return Unavailable(kTaskReport); }
Status CopyTask(int32_t) { return Unavailable(kTaskCopy); }
Status FileTransTask(StrRef) { return Unavailable(kTaskFileTrans); }
Status HelpTask(StrRef) { return Unavailable(kTaskHelp); }
Status ShowAbout(StrRef) { return ReportStatus(kFeatureRemoved, StrLit("About")); }
Status ParamFileCopy(StrRef, StrRef) { return Unavailable(kTaskMantAux); }

}  // namespace engine
