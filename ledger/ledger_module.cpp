// The accounting program's application module.
#include "ledger/ledger_module.h"

#include "engine/data/distinct_values.h"
#include "engine/data/stat_move.h"
#include "engine/shell/application.h"
#include "engine/shell/engine_start.h"
#include "engine/shell/shell_tasks.h"
#include "modules/payments/payment_schedule.h"

namespace ledger {

using engine::Status;
using engine::StrRef;
using engine::TaskEntry;

namespace {

// MantMain opens a file maintenance window, LnManMain does nothing, LnNavMain opens the journal
// (the document window in navigation mode).
constexpr TaskEntry kTasks[] = {
    {engine::kTaskMantMain, engine::OpenMaintenanceWindow},
    {engine::kTaskLnManMain, engine::TaskAccepted},
    {engine::kTaskLnNavMain, engine::OpenJournal},
};

}  // namespace

Status ModuleCallback(uint16_t code) {
  switch (code & 0xF) {
    case engine::kModuleInit: {
      engine::RegisterStandardHooks();
      // The engine's functions come first among the module functions.
      Status status = engine::RegisterStatMove();
      if (status.ok()) status = engine::RegisterStGetList();
      return status.ok() ? payments::RegisterPayments() : status;
    }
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

}  // namespace ledger
