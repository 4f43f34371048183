// The invoicing program's application module.
#include "billing/billing_module.h"

#include "engine/data/stat_move.h"
#include "engine/shell/application.h"
#include "engine/shell/engine_start.h"
#include "engine/shell/shell_tasks.h"

namespace billing {

using engine::Status;
using engine::StrRef;
using engine::TaskEntry;

namespace {

// MantMain opens a file maintenance window, LnManMain the document window as a maintenance
// dialog with the documents toolbar.
constexpr TaskEntry kTasks[] = {
    {engine::kTaskMantMain, engine::OpenMaintenanceWindow},
    {engine::kTaskLnManMain, engine::OpenDocumentDialog},
};

}  // namespace

Status ModuleCallback(uint16_t code) {
  switch (code & 0xF) {
    case engine::kModuleInit:
      engine::RegisterStandardHooks();
      return engine::RegisterStatMove();
    case engine::kModuleConfigure:
      return engine::ModuleConfigure();
    default:
      return engine::kOk;
  }
}

Status Main(StrRef command_line) {
  const engine::Application app{kIdentifier,     kTitle, kStartMenu, engine::kStartLoadDictionary,
                                &ModuleCallback, kTasks};
  return engine::RunApplication(app, command_line);
}

}  // namespace billing
