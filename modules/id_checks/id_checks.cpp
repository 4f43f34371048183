// The registration of the identifier checks.
#include "modules/id_checks/id_checks.h"

#include "modules/id_checks/iban.h"
#include "modules/id_checks/tax_id.h"

namespace id_checks {

engine::Status RegisterIdChecks() {
  const engine::Status status = RegisterTaxIdCheck();
  return status.ok() ? RegisterIbanCheck() : status;
}

}  // namespace id_checks
