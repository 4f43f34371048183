// The lines of a balance report kept in the `_#` accumulators: line names registered in _ACUMX$
// in order of first use, the current period at the line's position less 1 and the previous year
// 128 further on; an amount added to a hierarchical line (A_B_C) also raises its parents (A_B,
// A). The labels of the last full balance's lines are kept for AcBLabel.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"

namespace ledger {

inline constexpr int32_t kPreviousYearOffset = 128;
inline constexpr int32_t kMaxReportLines = 128;

// Accumulator n (0 when it cannot be read).
int64_t AccumulatorGet(int32_t n);
[[nodiscard]] engine::Status AccumulatorSet(int32_t n, int64_t value);
// Zeroes every accumulator and empties _ACUMX$.
[[nodiscard]] engine::Status AccumulatorsReset();

// The accumulator of a line name (its position in _ACUMX$ less 1), registering it when it is
// new; 168 when the list would pass kMaxReportLines names.
[[nodiscard]] engine::Status LineAccumulator(const std::string& name, int32_t* number);
// The accumulator of a registered line name, -1 when it is not registered.
int32_t FindLineAccumulator(const std::string& name);

// Adds `amount` to the line and its parents at `offset` (0 or kPreviousYearOffset), logging each
// new total with message 1012.
[[nodiscard]] engine::Status AddToLine(const std::string& name, int32_t offset, int64_t amount);

// Labels of the lines of the last full balance.
void ForgetLabels();
void KeepLabel(const std::string& name, const std::string& label);
std::string LineLabel(const std::string& name);

}  // namespace ledger
