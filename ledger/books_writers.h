// The writers of the books that read a set of records and write from what they read (the
// registration of billing invoices, the renumbering of entries, the year close): one at a time on
// the books of a data folder, through the run lock of the journal (engine/data/exclusive_run.h).
// A second one waits for the first and then finds what the first wrote (the invoices registered,
// the year closed).
#pragma once

#include <string_view>

#include "engine/core/status.h"
#include "engine/data/exclusive_run.h"
#include "engine/lang/function_table.h"

namespace ledger {

inline constexpr std::string_view kRenumberingRun = "renumbering of entries";
inline constexpr std::string_view kYearCloseRun = "year close";

// Takes the books' run lock for the writer `what`.
[[nodiscard]] engine::Status TakeBooksLock(engine::ExclusiveRun* lock, std::string_view what);

// AcExclusive(what): the books' run lock taken for the procedure that calls it, until it ends;
// 1 when it had to wait for another writer, else 0. The lock's failure (139 when the other writer
// did not finish in time, 122 when the user cancelled the wait) is the procedure's.
[[nodiscard]] engine::Status AcExclusiveFunction(engine::FunctionCall& call);

}  // namespace ledger
