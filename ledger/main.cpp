// The ledger program's process entry.
#include "engine/core/engine.h"
#include "engine/shell/program_main.h"
#include "ledger/ledger_module.h"
#include "modules/company/new_company.h"

int main(int argc, char** argv) {
  engine::Engine engine;
  // The engine stays current for every call below, until main returns.
  engine::EngineScope current(engine);
  const engine::ProgramIdentity identity{
      "ledger", "Accounts: chart of accounts, journal, balances, reports and year close.",
      ORVENDAL_VERSION, ledger::kIdentifier.ptr, ledger::kStartMenu.ptr};
  // A new-company run and an ordinary run both end in ledger::Main, through different program
  // entries.
  if (company::AsksNewCompany(argc, argv)) {
    return company::NewCompanyMain(identity, argc, argv, &ledger::Main);
  }
  return engine::ProgramMain(identity, argc, argv, &ledger::Main);
}
