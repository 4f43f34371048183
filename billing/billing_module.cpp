// The invoicing program's application module.
#include "billing/billing_module.h"

#include "billing/amount_words.h"
#include "billing/counters.h"
#include "billing/invoice_functions.h"
#include "billing/invoice_hooks.h"
#include "engine/core/messages.h"
#include "engine/data/stat_move.h"
#include "engine/shell/application.h"
#include "engine/shell/engine_start.h"
#include "engine/shell/shell_tasks.h"
#include "modules/company/new_company.h"
#include "modules/id_checks/id_checks.h"
#include "modules/payments/payment_schedule.h"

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

// The set-up of a new company's books and the data file it writes last.
constexpr company::CompanyBooks kNewCompanyBooks{engine::StrLit("gacompany"),
                                                 engine::StrLit("PrcExec GANEWCO.PRC")};

}  // namespace

Status RegisterModule() {
  engine::RegisterStandardHooks();
  RegisterInvoiceHooks();
  engine::SetAppCatalogue(kCatalogue);
  // The engine's function first, then the invoicing functions in their documented order, then
  // the modules' (payment dates, the tax id and IBAN checks), then the amount with its currency's
  // words.
  Status status = engine::RegisterStatMove();
  if (status.ok()) status = RegisterAmountWords();
  if (status.ok()) status = RegisterVatFunctions();
  if (status.ok()) status = RegisterCounters();
  if (status.ok()) status = RegisterDocumentFunctions();
  if (status.ok()) status = payments::RegisterPayments();
  if (status.ok()) status = id_checks::RegisterIdChecks();
  if (status.ok()) status = RegisterCurrencyWords();
  // A new company from the Tools menu.
  if (status.ok()) status = company::RegisterNewCompany();
  return status;
}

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

}  // namespace billing
