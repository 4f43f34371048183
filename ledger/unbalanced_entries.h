// The entries of the journal whose debits and credits differ, found in one native walk of the
// journal in key order (the journal listing marks them, the CSV import names them).
#pragma once

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

// AcUnbalanced(): walks the journal and sets UNBAL$ (the last line of each unbalanced entry as
// date/entry/line, comma-separated), UNDIF$ (their differences, debits less credits, in the same
// order) and UNBALN (how many there are), which it also answers.
[[nodiscard]] engine::Status AcUnbalancedFunction(engine::FunctionCall& call);

}  // namespace ledger
