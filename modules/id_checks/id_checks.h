// The identifier checks a program offers its definition files: TaxIdCheck$ (tax_id.h) and
// IbanCheck$ (iban.h). Each answers, in the user's words, what is wrong with the value, or the
// empty text when nothing is, so that a field check reads "TaxIdCheck$(_SCRF3$)==''".
#pragma once

#include "engine/core/status.h"

namespace id_checks {

// Registers TaxIdCheck$ and IbanCheck$ with the function table, in that order.
[[nodiscard]] engine::Status RegisterIdChecks();

}  // namespace id_checks
