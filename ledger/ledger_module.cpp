// The accounting program's application module.
#include "ledger/ledger_module.h"

#include "engine/core/hooks.h"
#include "engine/core/string_area.h"
#include "engine/data/data_damage.h"
#include "engine/data/distinct_values.h"
#include "engine/data/stat_move.h"
#include "engine/lang/definitions.h"
#include "engine/lang/function_table.h"
#include "engine/record_windows/documents.h"
#include "engine/shell/accept_tasks.h"
#include "engine/shell/application.h"
#include "engine/shell/engine_start.h"
#include "engine/shell/shell_tasks.h"
#include "engine/shell/task_line.h"
#include "engine/transfer/transfer_run.h"
#include "ledger/account_classes.h"
#include "ledger/balance_functions.h"
#include "ledger/books_check.h"
#include "ledger/books_writers.h"
#include "ledger/entry_order.h"
#include "ledger/full_balance.h"
#include "ledger/journal_accounts.h"
#include "ledger/journal_window.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/unbalanced_entries.h"
#include "ledger/year_close.h"
#include "modules/company/new_company.h"
#include "modules/id_checks/id_checks.h"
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

// The set-up of a new company's books and the data file it writes last.
constexpr company::CompanyBooks kNewCompanyBooks{engine::StrLit("cocompany"),
                                                 engine::StrLit("PrcExec CONEWCO.PRC")};

struct ModuleFunction {
  StrRef name;
  engine::FunctionHandler handler;
};
// In the order the module registers them, after the engine's StatMove and StGetList.
constexpr ModuleFunction kFunctions[] = {
    {engine::StrLit("AcFitEntry"), &AcFitEntryFunction},
    {engine::StrLit("AcFullBalance"), &AcFullBalanceFunction},
    {engine::StrLit("AcGetAccount$"), &AcGetAccountFunction},
    {engine::StrLit("AcGetBalance"), &AcGetBalanceFunction},
    {engine::StrLit("AcGetEntry"), &AcGetEntryFunction},
    {engine::StrLit("AcGetEntryNum"), &AcGetEntryNumFunction},
    {engine::StrLit("AcGetPerAcum"), &AcGetPerAcumFunction},
    {engine::StrLit("AcGetPAccount$"), &AcGetPAccountFunction},
    {engine::StrLit("AcBLabel"), &AcBLabelFunction},
    {engine::StrLit("Import"), &ImportFunction},
};
// Registered after PayDate$, so that the functions above keep their numbers.
constexpr ModuleFunction kLaterFunctions[] = {
    {engine::StrLit("AcNextEntry"), &AcNextEntryFunction},
    {engine::StrLit("AcCheckBooks"), &AcCheckBooksFunction},
    {engine::StrLit("AcExclusive"), &AcExclusiveFunction},
};
// Registered after the modules' own, keeping every number above.
constexpr ModuleFunction kLastFunctions[] = {
    {engine::StrLit("AcUnbalanced"), &AcUnbalancedFunction},
    {engine::StrLit("AcAccountClass$"), &AcAccountClassFunction},
};

constexpr uint16_t kParamWindows = engine::TaskParamNumber("WINDOWS$");
constexpr uint16_t kHookWindowsTask = 12;
constexpr uint16_t kHookRegistration = 13;
constexpr uint16_t kHookRegistrationToo = 14;
constexpr uint16_t kHookRenumbering = 15;
constexpr uint16_t kHookJournalWindow = 17;
constexpr uint16_t kHookYearClose = 10;
constexpr uint16_t kHookYearReopen = 11;
constexpr uint16_t kHookRegenerate = 16;

// Hook slot 12: runs the task line of the task's WINDOWS$ parameter when the form is confirmed.
uint16_t WindowsTaskHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  engine::StrAreaScope scope;
  return engine::RunTaskLine(engine::TaskParam(kParamWindows, 0)).code();
}

Status RegisterModule() {
  engine::RegisterStandardHooks();
  engine::RegisterHookAs<engine::TaskWindowHook>(&WindowsTaskHook, kHookWindowsTask);
  for (const auto& [hook, slot] :
       {std::pair{&RegistrationHook, kHookRegistration},
        std::pair{&RegistrationHook, kHookRegistrationToo},
        std::pair{&RenumberHook, kHookRenumbering},
        std::pair{&JournalWindowHook, kHookJournalWindow},
        std::pair{&YearCloseHook, kHookYearClose}, std::pair{&YearReopenHook, kHookYearReopen},
        std::pair{&BalancesRegenerateHook, kHookRegenerate}}) {
    engine::RegisterHookAs<engine::TaskWindowHook>(hook, slot);
  }
  // An imported journal line posts to accounts of the chart, as a typed one does.
  engine::RegisterHookAs<engine::ImportCheckHook>(&JournalImportCheck, engine::kHookImportCheck);
  // The journal window keeps its line keys unique and its entries balanced.
  engine::SetLineKeyRepair(&RepairLineKey);
  // Damaged data files found by an open are followed by the check of the books.
  engine::SetDamageCheck(&BooksDamageCheck);
  InstallJournalWindow();
  RegisterLedgerCatalogue();
  // The engine's functions come first among the module functions.
  Status status = engine::RegisterStatMove();
  if (status.ok()) status = engine::RegisterStGetList();
  for (const ModuleFunction& f : kFunctions) {
    if (status.ok()) status = engine::FunctionRegister(f.name, f.handler);
  }
  // The payment schedules shared with billing: PayDate$ after the ledger's own functions.
  if (status.ok()) status = payments::RegisterPayments();
  for (const ModuleFunction& f : kLaterFunctions) {
    if (status.ok()) status = engine::FunctionRegister(f.name, f.handler);
  }
  // The tax id and IBAN checks of the company settings and the third parties, as billing has.
  if (status.ok()) status = id_checks::RegisterIdChecks();
  // A new company from the Tools menu.
  if (status.ok()) status = company::RegisterNewCompany();
  for (const ModuleFunction& f : kLastFunctions) {
    if (status.ok()) status = engine::FunctionRegister(f.name, f.handler);
  }
  return status;
}

}  // namespace

Status ModuleCallback(uint16_t code) {
  switch (code & 0xF) {
    case engine::kModuleInit:
      return RegisterModule();
    case engine::kModuleConfigure: {
      const Status status = engine::ModuleConfigure();
      // A new company's books are made from its country's template at their first start.
      return status.ok() ? company::MakeBooksWhenNew(kNewCompanyBooks) : status;
    }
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
