// The billing program's process entry.
#include "billing/billing_module.h"
#include "engine/core/engine.h"
#include "engine/shell/program_main.h"
#include "modules/company/new_company.h"

int main(int argc, char** argv) {
  engine::Engine engine;
  // Makes this engine the thread's current one until main returns, so every part reached below
  // through EnginePart belongs to it and is destroyed with it.
  engine::EngineScope current(engine);
  const engine::ProgramIdentity identity{
      "billing", "Invoicing: customers, delivery notes, invoices, VAT registers and payments.",
      ORVENDAL_VERSION, billing::kIdentifier.ptr, billing::kStartMenu.ptr};
  // When company::AsksNewCompany accepts the arguments, company::NewCompanyMain runs the program
  // instead of engine::ProgramMain; both get the same identity and billing::Main.
  if (company::AsksNewCompany(argc, argv)) {
    return company::NewCompanyMain(identity, argc, argv, &billing::Main);
  }
  return engine::ProgramMain(identity, argc, argv, &billing::Main);
}
