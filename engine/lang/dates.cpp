// Dates and times: validation, day numbers, display styles, typed dates, arithmetic and the
// time texts of TIME$.
#include "engine/lang/dates.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/format_params.h"

namespace engine {

namespace {

// Days of each month in a common year, indexed by month - 1; MonthLength adds February's leap day.
constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int16_t kLastYear = 9999;
// 1461 days; DateFromDayNumber assumes each four-year block opens with its leap year (years 0, 4,
// 8 and so on), as IsLeap and DayNumber do.
constexpr int32_t kDaysPerCycle = 4 * 365 + 1;  // a leap year and three common ones
constexpr StrRef kDateSeparators = StrLit("-./");
constexpr StrRef kMonthYearTemplate = StrLit("[M] [Y]");
constexpr StrRef kDayField = StrLit("[D]");
constexpr StrRef kMonthField = StrLit("[M]");
constexpr StrRef kYearField = StrLit("[Y]");
constexpr uint16_t kShortMonthName = 3;
constexpr size_t kDateTextMax = 512;

// Every year divisible by 4 is leap, with no century rule, so 1900 counts as leap here;
// DayNumber's (year + 3) / 4 and DateFromDayNumber's cycles follow the same rule, so the three
// stay consistent.
bool IsLeap(int32_t year) { return year % 4 == 0; }

bool AllDigits(StrRef s) {
  if (s.empty()) return false;
  for (const char c : s.view()) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int32_t DigitsValue(StrRef s) { return static_cast<int32_t>(StrToInt64(s)); }

StrRef Blanks(uint16_t n) { return StrRepeat(StrLit(" "), n); }

StrRef TwoDigits(int32_t n) { return IntToStrPadded(static_cast<int16_t>(n), 2, '0'); }

StrRef FourDigits(int32_t n) { return IntToStrPadded(static_cast<int16_t>(n), 4, '0'); }

// The date when the text is empty: today, unless _AUXSTAT says an empty date stays empty.
bool EmptyDateIsToday() { return !SysWordTest(kSysAuxStat, kAuxEmptyDateNotToday); }

// Day, month and year with the separator of the current order ("12-31-26", "31/12/26").
StrRef NumericDate(const Date& date, StrRef year) {
  const StrRef day = TwoDigits(date.day);
  const StrRef month = TwoDigits(date.month);
  const DateOrder order = CurrentDateOrder();
  const char separator[2] = {order.separator, '\0'};
  const StrRef sep = StrMake(separator, 1);
  return StrFormat(kDateTextMax, StrLit("%s%s%s%s%s"),
                   {order.day_first ? day : month, sep, order.day_first ? month : day, sep, year});
}

StrRef FillTemplate(StrRef pattern, const Date& date, StrRef month_name) {
  StrRef text = StrReplace(pattern, kDayField, TwoDigits(date.day), true);
  text = StrReplace(text, kMonthField, month_name, true);
  return StrReplace(text, kYearField, FourDigits(date.year), true);
}

// Reads one part of a typed date; false when it is not a number.
bool ReadPart(StrRef part, int32_t* value, uint16_t* digits) {
  // An empty part, as in "31--26", fails AllDigits; the 4-digit cap keeps the value at most 9999,
  // so a year fits int16_t.
  const StrRef t = StrTrim(part, kTrimBoth);
  if (!AllDigits(t) || t.len > 4) return false;
  *value = DigitsValue(t);
  *digits = t.len;
  return true;
}

// A year typed with one or two digits is completed; a longer one is taken as written, and a
// written year 0 is no date.
bool CompleteYear(int32_t value, uint16_t digits, int16_t* year) {
  // "26" becomes a full year through ExpandYear, while "0026" stays year 26; a one- or two-digit 0
  // is still expanded, not rejected.
  if (digits <= 2) {
    *year = ExpandYear(static_cast<int16_t>(value));
    return true;
  }
  *year = static_cast<int16_t>(value);
  return value != 0;
}

// An impossible date such as 31 February gives the empty text rather than a date.
StrRef ValidDateText(const Date& date) {
  return DateValid(date) ? DateText(date) : StrAreaReturn(StrAreaMark(), StrLit(""));
}

// Reads "h:mm", "h:mm:ss", "hhmm" or "hhmmss".
bool ReadTime(StrRef text, LocalDateTime* time) {
  const StrRef t = StrTrim(text, kTrimBoth);
  int32_t parts[3] = {0, 0, 0};
  // With colons, each part has one or two digits: "9:05" gives 9, 5, 0. Without them, the digits
  // pair up: "0930" gives 9, 30, 0 and "093015" gives 9, 30, 15. The ranges are checked only after
  // reading.
  if (StrFindChar(t, 0, ':', true) != kNothing) {
    const uint16_t count = ListCount(t, ':');
    if (count < 2 || count > 3) return false;
    for (uint16_t i = 0; i < count; ++i) {
      const StrRef part = ListField(t, ':', i + 1);
      if (!AllDigits(part) || part.len > 2) return false;
      parts[i] = DigitsValue(part);
    }
  } else {
    if (!AllDigits(t) || (t.len != 4 && t.len != 6)) return false;
    for (uint16_t i = 0; i * 2 < t.len; ++i) parts[i] = DigitsValue(StrSub(t, i * 2, 2));
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  time->hour = static_cast<uint8_t>(parts[0]);
  time->minute = static_cast<uint8_t>(parts[1]);
  time->second = static_cast<uint8_t>(parts[2]);
  return true;
}

}  // namespace

uint8_t MonthLength(int16_t year, uint8_t month) {
  // 0 for a month outside 1..12, so DateValid rejects every day of such a month.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kMonthDays[month - 1];
}

bool DateValid(const Date& date) {
  return date.year >= 0 && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= MonthLength(date.year, date.month);
}

bool DateFromText(StrRef text, Date* date) {
  // Only the exact form YYYYMMDD, untrimmed: "20261231" gives 2026, 12, 31; callers trim first.
  if (text.len != 8 || !AllDigits(text)) return false;
  date->year = static_cast<int16_t>(DigitsValue(StrSub(text, 0, 4)));
  date->month = static_cast<uint8_t>(DigitsValue(StrSub(text, 4, 2)));
  date->day = static_cast<uint8_t>(DigitsValue(StrSub(text, 6, 2)));
  return DateValid(*date);
}

StrRef DateText(const Date& date) {
  // Zero-padded, so year 26, month 12, day 31 gives "00261231", which DateFromText reads back.
  StrAreaScope scope;
  return scope.Return(
      StrFormat(kDateTextMax, StrLit("%s%s%s"),
                {FourDigits(date.year), TwoDigits(date.month), TwoDigits(date.day)}));
}

Date Today() {
  const LocalDateTime now = CurrentClock().Now();
  return Date{now.year, now.month, now.day};
}

int32_t DayNumber(const Date& date) {
  // Day 0 is 1 January of year 0; (year + 3) / 4 counts the leap years before this one (year 0
  // gives 0, years 1 to 4 give 1, year 5 gives 2). For example, 1 March of year 4 is 1460 + 1 + 31
  // + 29 + 0 = 1521.
  int32_t days = date.year * 365 + (date.year + 3) / 4;
  for (uint8_t m = 1; m < date.month; ++m) days += MonthLength(date.year, m);
  return days + date.day - 1;
}

Date DateFromDayNumber(int32_t days) {
  // Inverse of DayNumber; negative input and years past 9999 give Date{}. For 2227: 2227 / 1461 =
  // 1 gives year 4 and rest 766. Taking away the leap year's 366 leaves 400, which is one more
  // 365-day year, so the year is 6 and rest 35, which is 5 February.
  if (days < 0) return Date{};
  int32_t year = days / kDaysPerCycle * 4;
  int32_t rest = days % kDaysPerCycle;
  if (rest >= 366) {
    rest -= 366;
    year += 1 + rest / 365;
    rest %= 365;
  }
  if (year > kLastYear) return Date{};
  Date date{static_cast<int16_t>(year), 1, 1};
  while (rest >= MonthLength(date.year, date.month)) rest -= MonthLength(date.year, date.month++);
  date.day = static_cast<uint8_t>(rest + 1);
  return date;
}

int16_t ExpandYear(int16_t yy) {
  const int32_t base = SysWord(kSysBYear);
  // Years below the _BKYEAR word land in the current century, the rest in the one before: with
  // base 2000 and break 50, 26 gives 2026 and 75 gives 1975.
  const int32_t year = yy < SysWord(kSysBkYear) ? yy + base : yy + base - 100;
  return static_cast<int16_t>(year);
}

StrRef FormatDate(StrRef date, uint16_t style) {
  StrAreaScope scope;
  if (date.IsStatus()) return scope.Return(date);
  // In a wide column, the short style widens to the four-digit year when the current order asks
  // for four-digit years.
  if (style & kDateWideColumn) {
    style &= ~kDateWideColumn;
    if (style == kDateShort && CurrentDateOrder().four_digit_years) style = kDateLongYear;
  }
  if (style > kDateLastStyle) return scope.Return(StrError(kSyntaxError));
  const StrRef t = StrTrim(date, kTrimBoth);
  Date d;
  bool valid;
  if (t.empty() && EmptyDateIsToday()) {
    d = Today();
    valid = DateValid(d);
  } else {
    valid = DateFromText(t, &d);
  }
  // An unreadable date keeps the width of the numeric styles (8 for "dd-mm-yy", 10 for
  // "dd-mm-yyyy") so columns stay aligned; other styles give the empty text.
  if (!valid) {
    if (style == kDateShort) return scope.Return(Blanks(8));
    if (style == kDateLongYear) return scope.Return(Blanks(10));
    return scope.Return(StrLit(""));
  }
  switch (style) {
    case kDateShort:
      // Only the last two digits of the year show: 2026 gives "26".
      return scope.Return(NumericDate(d, TwoDigits(d.year % 100)));
    case kDateLongYear:
      return scope.Return(NumericDate(d, FourDigits(d.year)));
    case kDateMonthYear:
    case kDateLong: {
      FormatParams params;
      Status status = LoadFormatParams(&params);
      if (!status.ok()) return scope.Return(StrError(status));
      // The month's name is the item at its position in the comma list of names; the month-year
      // style keeps the first three characters, as in "Dec 2026".
      const StrRef name = ListField(params.month_names, ',', d.month);
      if (style == kDateMonthYear) {
        return scope.Return(FillTemplate(kMonthYearTemplate, d, StrSub(name, 0, kShortMonthName)));
      }
      return scope.Return(FillTemplate(params.long_date, d, name));
    }
    default:
      // Any other style within range gives the stored form YYYYMMDD.
      return scope.Return(DateText(d));
  }
}

StrRef FormatDateLongYear(const Date& date) {
  StrAreaScope scope;
  // Ten blanks, the width of a four-digit-year date, for an invalid date.
  if (!DateValid(date)) return scope.Return(Blanks(10));
  return scope.Return(NumericDate(date, FourDigits(date.year)));
}

StrRef FormatDateLongYear(int16_t year, uint8_t month, uint8_t day) {
  return FormatDateLongYear(Date{year, month, day});
}

bool HasDateSeparator(StrRef text) {
  return StrFindAny(text, 0, kDateSeparators, true) != kNothing;
}

StrRef DatePartOf(StrRef text) {
  // The text before the first blank, so "20261231 09:30" gives "20261231".
  const StrRef t = StrTrim(text, kTrimBoth);
  const uint16_t blank = StrFindChar(t, 0, ' ', true);
  return blank == kNothing ? t : StrSub(t, 0, blank);
}

StrRef ParseDate(StrRef text) {
  StrAreaScope scope;
  if (text.IsStatus()) return scope.Return(text);
  const StrRef t = StrTrim(text, kTrimBoth);
  // Parses a typed date into YYYYMMDD, or the empty text when it does not read. Three forms are
  // accepted: parts split by any of "-./", six digits DDMMYY, or eight digits YYYYMMDD.
  if (t.empty()) return scope.Return(EmptyDateIsToday() ? DateText(Today()) : StrLit(""));
  Date date;
  if (HasDateSeparator(t)) {
    int32_t value[3];
    uint16_t digits[3];
    uint16_t count = 0;
    size_t start = 0;
    // Running to i == t.len lets the end close the last part. Separators may be mixed, as in
    // "31.12/26", and a fourth part fails.
    for (size_t i = 0; i <= t.len; ++i) {
      if (i < t.len && kDateSeparators.view().find(t[i]) == std::string_view::npos) continue;
      if (count == 3 ||
          !ReadPart(StrMake(t.ptr + start, i - start), &value[count], &digits[count])) {
        return scope.Return(StrLit(""));
      }
      ++count;
      start = i + 1;
    }
    if (count != 3) return scope.Return(StrLit(""));
    const bool day_first = CurrentDateOrder().day_first;
    // Values are capped at 255 before the narrowing cast, so a typed 257 cannot wrap round to day
    // 1. The order decides which of the first two parts is the day; the year is always third.
    date.day = static_cast<uint8_t>(std::min<int32_t>(value[day_first ? 0 : 1], 255));
    date.month = static_cast<uint8_t>(std::min<int32_t>(value[day_first ? 1 : 0], 255));
    if (!CompleteYear(value[2], digits[2], &date.year)) return scope.Return(StrLit(""));
    return scope.Return(ValidDateText(date));
  }
  // Six digits are always read day first, whatever the current order.
  if (t.len == 6 && AllDigits(t)) {
    date.day = static_cast<uint8_t>(DigitsValue(StrSub(t, 0, 2)));
    date.month = static_cast<uint8_t>(DigitsValue(StrSub(t, 2, 2)));
    date.year = ExpandYear(static_cast<int16_t>(DigitsValue(StrSub(t, 4, 2))));
    return scope.Return(ValidDateText(date));
  }
  return scope.Return(DateFromText(t, &date) ? DateText(date) : StrLit(""));
}

StrRef DateAdd(StrRef date, int32_t n, char unit) {
  StrAreaScope scope;
  if (date.IsStatus()) return scope.Return(date);
  Date d;
  const char u = AsciiUpper(unit);
  if (u != 'D' && u != 'M' && u != 'Y') return scope.Return(StrError(kSyntaxError));
  if (!DateFromText(StrTrim(date, kTrimBoth), &d)) return scope.Return(StrLit(""));
  Date result;
  if (u == 'D') {
    // Days go through day numbers and must stay within 0 and 31 December 9999; the 64-bit sum
    // cannot overflow.
    const int64_t days = int64_t{DayNumber(d)} + n;
    if (days < 0 || days > DayNumber(Date{kLastYear, 12, 31})) return scope.Return(StrLit(""));
    result = DateFromDayNumber(static_cast<int32_t>(days));
  } else {
    // Counts months from January of year 0; the day is cut to the new month's length, so 20260131
    // plus 1 M gives 20260228.
    const int64_t months = int64_t{d.year} * 12 + (d.month - 1) + (u == 'M' ? n : int64_t{n} * 12);
    if (months < 0 || months / 12 > kLastYear) return scope.Return(StrLit(""));
    result.year = static_cast<int16_t>(months / 12);
    result.month = static_cast<uint8_t>(months % 12 + 1);
    result.day = std::min(d.day, MonthLength(result.year, result.month));
  }
  return scope.Return(ValidDateText(result));
}

Status DateDiff(StrRef date, StrRef other, char unit, int32_t* difference) {
  *difference = 0;
  const char u = AsciiUpper(unit);
  if (u != 'D' && u != 'M' && u != 'Y') return kSyntaxError;
  Date a, b;
  // Either text failing YYYYMMDD gives kBadInputData with the difference left at 0.
  if (!DateFromText(StrTrim(date, kTrimBoth), &a) || !DateFromText(StrTrim(other, kTrimBoth), &b)) {
    return kBadInputData;
  }
  switch (u) {
    case 'D':
      *difference = DayNumber(a) - DayNumber(b);
      break;
    case 'M':
      *difference = (a.year - b.year) * 12 + (a.month - b.month);
      break;
    default:
      *difference = a.year - b.year;
      break;
  }
  return kOk;
}

StrRef TimeText(StrRef text, uint16_t format) {
  StrAreaScope scope;
  if (text.IsStatus()) return scope.Return(text);
  const uint16_t shape = format & kTimeFormatMask;
  if (shape > kTimeLastFormat) return scope.Return(StrError(kSyntaxError));
  const bool with_date = (format & kTimeWithDate) != 0;
  const StrRef t = StrTrim(text, kTrimBoth);
  LocalDateTime moment;
  Date date;
  // An empty text means the clock's current date and time.
  if (t.empty()) {
    moment = CurrentClock().Now();
    date = Date{moment.year, moment.month, moment.day};
  } else if (with_date) {
    // The date part may be in any form ParseDate takes; the time after it may be missing.
    const StrRef date_part = DatePartOf(t);
    const StrRef time_part = StrTrim(StrSub(t, date_part.len, -1), kTrimBoth);
    if (!DateFromText(ParseDate(date_part), &date)) return scope.Return(StrLit(""));
    if (!time_part.empty() && !ReadTime(time_part, &moment)) return scope.Return(StrLit(""));
  } else if (!ReadTime(t, &moment)) {
    return scope.Return(StrLit(""));
  }
  const StrRef hh = TwoDigits(moment.hour);
  const StrRef mm = TwoDigits(moment.minute);
  const StrRef ss = TwoDigits(moment.second);
  StrRef time;
  // Shape 1 gives "hh:mm", shape 2 gives "hhmmss", and any other shape up to kTimeLastFormat gives
  // "hh:mm:ss".
  switch (shape) {
    case 1:
      time = StrFormat(kDateTextMax, StrLit("%s:%s"), {hh, mm});
      break;
    case 2:
      time = StrFormat(kDateTextMax, StrLit("%s%s%s"), {hh, mm, ss});
      break;
    default:
      time = StrFormat(kDateTextMax, StrLit("%s:%s:%s"), {hh, mm, ss});
      break;
  }
  if (!with_date) return scope.Return(time);
  // With a date, the four-digit-year date in the current order comes first, then a blank and the
  // time.
  return scope.Return(StrFormat(kDateTextMax, StrLit("%s %s"), {FormatDateLongYear(date), time}));
}

}  // namespace engine
