// The date of one instalment of a payment schedule (PayDate$) and the amounts of a schedule's
// instalments; both programs register PayDate$ as a module function.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace payments {

inline constexpr engine::StrRef kPayDateName = engine::StrLit("PayDate$");
inline constexpr uint16_t kMaxInstalments = 36;

// The date (YYYYMMDD) of instalment `number` of a schedule starting at `date`: number 0 is the
// date itself; the first instalment is `first_delay` days later (whole months when the delay is a
// multiple of 30 and `days` is 0); every further one `days` days, else `months` months, after
// the first. With pay days (a comma list of days of the month), the date then moves on to the
// first pay day on or after it: a pay day past the end of the month stands for the month's last
// day, and when every pay day lies before the date the first one of the next month is taken.
// The empty text for a date that does not validate. Pushes one temporary.
engine::StrRef PayDate(engine::StrRef date, int32_t first_delay, int32_t days, int32_t months,
                       int32_t number, engine::StrRef pay_days);

// The amounts of `count` instalments (1 to kMaxInstalments) dividing `total` (in the smallest
// unit, e.g. cents): each the total divided by the count, truncated, the last taking the
// remainder so that they add up to the total exactly. Empty for a count outside the range.
std::vector<int64_t> InstalmentAmounts(int64_t total, int32_t count);

// Registers PayDate$ with the function table.
[[nodiscard]] engine::Status RegisterPayDate();

}  // namespace payments
