// The run of a program.
#include "engine/shell/application.h"

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/shell/damage_report.h"
#include "engine/shell/run_state.h"
#include "engine/shell/task_line.h"
#include "engine/ui/fonts.h"
#include "engine/ui/screen_extent.h"

namespace engine {

Status RunApplication(const Application& app, StrRef command_line) {
  SessionFailureClear();
  SetMemoryLimits(kProgramAreaKb, kNothing);
  SetApplicationTasks(app.tasks);
  SetDefaultScreen(kProgramColumns, kProgramRows, 0, 0, 0);
  (void)AddFont(kProgramFontHeight, kProgramFontWidth, kProgramFontWeight,
                kProgramFontFace);  // the default font stays
  Status status = EngineStart(command_line, app.identifier, app.title, app.flags, app.callback);
  if (!status.ok()) return status;
  {
    StrAreaScope scope;
    status = RunStartMenu(ResolveStartMenu(app.start_menu), CommandLineStartOptions());
  }
  // Damage found by the run's last task is told now; a run that told of any ends with a failure.
  (void)ReportDataDamage();  // read back through DataDamageReported
  if (status.ok() && DataDamageReported()) status = kDataDamaged;
  const Status ended = RunState(kRunEnded);
  if (status.ok()) status = ended;
  return EngineEnd(app.callback, status);
}

}  // namespace engine
