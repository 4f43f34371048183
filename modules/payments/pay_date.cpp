// PayDate$ and the division of a total into instalments.
#include "modules/payments/pay_date.h"

#include <algorithm>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/dates.h"
#include "engine/lang/function_table.h"

namespace payments {

using engine::Date;
using engine::Status;
using engine::StrRef;

namespace {

// PayDate counts a first delay that is a multiple of this as whole months.
constexpr int32_t kDaysPerMonth = 30;

// The date moved on to its next pay day (see PayDate); unchanged without usable pay days.
Date MoveToPayDay(const Date& date, StrRef pay_days) {
  // Blank items and days outside 1 to 31 are skipped. The list is sorted so that the first day on
  // or after the date is the earliest one. With pay days "25,5" and the 10th, the 25th of the same
  // month is taken; with the 28th, the 5th of the next month is taken. A pay day of 31 in a 28-day
  // February becomes the 28th.
  std::vector<int32_t> listed;
  const uint16_t count = engine::ListCount(pay_days, ',');
  for (uint16_t n = 1; n <= count; ++n) {
    const StrRef item = engine::StrTrim(engine::ListField(pay_days, ',', n), engine::kTrimBoth);
    if (item.empty()) continue;
    const int32_t day = engine::StrToInt(item);
    if (day >= 1 && day <= 31) listed.push_back(day);
  }
  if (listed.empty()) return date;
  std::sort(listed.begin(), listed.end());
  const uint8_t length = engine::MonthLength(date.year, date.month);
  for (const int32_t day : listed) {
    const int32_t target = std::min<int32_t>(day, length);
    if (target >= date.day) return Date{date.year, date.month, static_cast<uint8_t>(target)};
  }
  // December rolls over to January of the following year.
  Date next{date.year, static_cast<uint8_t>(date.month + 1), 1};
  if (next.month > 12) next = Date{static_cast<int16_t>(date.year + 1), 1, 1};
  next.day = static_cast<uint8_t>(
      std::min<int32_t>(listed.front(), engine::MonthLength(next.year, next.month)));
  return engine::DateValid(next) ? next : date;
}

Status PayDateFunction(engine::FunctionCall& call) {
  // The sixth argument, the pay days, is optional and defaults to the empty text, which leaves the
  // date unmoved.
  Status status = call.ArgCount(5, 6);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef date;
  StrRef pay_days;
  int16_t numbers[4] = {};
  status = call.ArgText(1, engine::StrLit(""), &date);
  // Arguments 2 to 5 fill numbers[0..3] in the order first delay, days, months, number. The loop
  // stops at the first failure.
  for (uint16_t n = 2; status.ok() && n <= 5; ++n) {
    status = call.ArgInteger(n, 0, &numbers[n - 2]);
  }
  if (status.ok()) status = call.ArgText(6, engine::StrLit(""), &pay_days);
  if (!status.ok()) return status;
  return engine::ReturnText(
      scope.Return(PayDate(date, numbers[0], numbers[1], numbers[2], numbers[3], pay_days)));
}

}  // namespace

StrRef PayDate(StrRef date, int32_t first_delay, int32_t days, int32_t months, int32_t number,
               StrRef pay_days) {
  engine::StrAreaScope scope;
  // A status passed in as the date is handed back unchanged.
  if (date.IsStatus()) return scope.Return(date);
  Date d;
  if (!engine::DateFromText(engine::StrTrim(date, engine::kTrimBoth), &d)) {
    return scope.Return(engine::StrLit(""));
  }
  StrRef result = engine::DateText(d);
  // Number 0 is the start date itself, and it is not moved to a pay day.
  if (number == 0) return scope.Return(result);
  // A delay of 60 with days 0 adds two months; a delay of 45, or of 60 with days set, adds 45 or
  // 60 days.
  if (first_delay != 0 && first_delay % kDaysPerMonth == 0 && days == 0) {
    result = engine::DateAdd(result, first_delay / kDaysPerMonth, 'M');
  } else {
    result = engine::DateAdd(result, first_delay, 'D');
  }
  // Instalment n lies n - 1 intervals after the first. Days win over months, and with neither set
  // every instalment falls on the first's date.
  if (number > 1) {
    if (days != 0) {
      result = engine::DateAdd(result, days * (number - 1), 'D');
    } else if (months != 0) {
      result = engine::DateAdd(result, months * (number - 1), 'M');
    }
  }
  if (result.IsStatus() || !engine::DateFromText(result, &d)) {
    return scope.Return(result.IsStatus() ? result : engine::StrLit(""));
  }
  return scope.Return(engine::DateText(MoveToPayDay(d, pay_days)));
}

std::vector<int64_t> InstalmentAmounts(int64_t total, int32_t count) {
  if (count < 1 || count > kMaxInstalments) return {};
  // For 1000 in 3 parts the amounts are 333, 333 and 334. For -1000 the division truncates toward
  // zero: -333, -333, and -334 for the last.
  const int64_t each = total / count;
  std::vector<int64_t> amounts(static_cast<size_t>(count), each);
  amounts.back() = total - each * (count - 1);
  return amounts;
}

Status RegisterPayDate() { return engine::FunctionRegister(kPayDateName, &PayDateFunction); }

}  // namespace payments
