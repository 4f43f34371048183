// The tasks of other subsystems, as far as the engine holds them.
#include "engine/shell/task_entries.h"

#include "engine/core/error_latch.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/output/report_task.h"
#include "engine/record_windows/documents.h"
#include "engine/record_windows/maintenance.h"
#include "engine/shell/task_table.h"

namespace engine {

Status MaintenanceTask(StrRef argument, uint16_t option_bits) {
  return MantWindow(argument, option_bits);
}
Status DocumentTask(StrRef argument, DocumentMode mode) {
  return DocumentWindow(argument, mode == DocumentMode::kNavigation ? DocumentKind::kNavigation
                                                                    : DocumentKind::kDialog);
}
Status ReportTask(StrRef argument) { return ReportTask(argument, 0); }
Status ParamFileCopy(StrRef from, StrRef to) {
  StrAreaScope scope;
  const StrRef path = FileFindOnPath(ExpandPath(from));
  if (path.IsStatus()) return ReportStatus(kFileNotFound, from);
  const StrRef text = FileReadAll(path, 0, kReadToEnd);
  if (text.IsStatus()) return ReportStatus(StrCheck(text), from);
  // The values are read (in force from now on) and kept under the second name.
  const Status status = EvalExpressionFile(path);
  if (!status.ok()) return status;
  return FileWriteAll(ExpandPath(to), kPosReplace, text);
}

}  // namespace engine
