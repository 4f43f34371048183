// The rule that a journal line posts to accounts of the chart (a group, or a code the chart
// lacks, would leave its amount in no account's balance), shared by the journal window, the
// registration of documents and the journal's import.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"

namespace ledger {

// Why a journal line may not post to `code`: empty when the code is an account of the chart;
// message 1041 for a group; `missing_message` (its one value the code) for a code the chart
// lacks.
std::string AccountRefusal(const std::string& code, uint16_t missing_message);

// The journal line current in half 1 posts to accounts of the chart: 126 with the account named
// (message 1042) otherwise.
[[nodiscard]] engine::Status LinePostsToTheChart();

// Hook slot kHookImportCheck: a journal line read by an import posts to accounts of the chart;
// 163 with the field of the account refused and why (message 1045) otherwise. Records of other
// files pass.
engine::Status JournalImportCheck(uint8_t file, uint16_t* field, std::string* problem);

}  // namespace ledger
