// The accounting module's expression functions, as the module registers them.
#pragma once

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

// AcGetBalance(account; last date; key suffix of the last day; type = 1; first date): the balance
// of that type; accumulators 1 and 2 receive the debit and the credit total.
[[nodiscard]] engine::Status AcGetBalanceFunction(engine::FunctionCall& call);
// AcGetAccount$(code; first date; last date; mode = 3): the next account (mode 2) or the first at
// or after the code (mode 3) that has movements in the period; empty at the end.
[[nodiscard]] engine::Status AcGetAccountFunction(engine::FunctionCall& call);
// AcGetEntry(first date; suffix; last date; suffix; account), or without arguments the next line.
[[nodiscard]] engine::Status AcGetEntryFunction(engine::FunctionCall& call);
// AcGetPerAcum(first key; last key; account), or without arguments the next group of a month.
[[nodiscard]] engine::Status AcGetPerAcumFunction(engine::FunctionCall& call);
// AcGetPAccount$(level = 1; text): the account code built from the level's picture.
[[nodiscard]] engine::Status AcGetPAccountFunction(engine::FunctionCall& call);
// Import(mode = 0; definition): stores prepared records with their relational updates.
[[nodiscard]] engine::Status ImportFunction(engine::FunctionCall& call);

}  // namespace ledger
