// The class of an account of the chart as its code's groups give it: asset, liability, equity,
// revenue or expense, the classes a plain-text accounting tool reports its balance sheet and
// income statement by (hledger's account types A, L, E, R and X). The table follows the balance
// models (COBAL41.DAT, COBAL42.DAT and their abbreviated forms), so that the tool's totals are
// the program's own; the groups the models leave out follow the Spanish chart.
#pragma once

#include <string_view>

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

// 'A' asset, 'L' liability, 'E' equity, 'R' revenue, 'X' expense: the class of the longest
// group of the table that begins the code. A code no group begins (empty, or not a digit first)
// is 0.
char AccountClass(std::string_view code);

// AcAccountClass$(code): AccountClass as a one-letter text, empty for a code of no class.
[[nodiscard]] engine::Status AcAccountClassFunction(engine::FunctionCall& call);

}  // namespace ledger
