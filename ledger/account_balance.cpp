// Account balances over periods, from the journal and the period-balance file.
#include "ledger/account_balance.h"

#include <algorithm>

#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/dates.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/ui/forms.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

// Turns the pair into one amount and adds it to *total. With debit 500 and credit 200, type 1 adds
// 300, type 2 adds -300, type 3 adds 300 and type 4 adds 0.
Status AddBalance(int16_t type, const BalancePair& p, int64_t* total) {
  int64_t value = 0;
  switch (type) {
    case 1:
      value = p.debit - p.credit;
      break;
    case 2:
      value = p.credit - p.debit;
      break;
    case 3:
      value = p.debit > p.credit ? p.debit - p.credit : 0;
      break;
    case 4:
      value = p.credit > p.debit ? p.credit - p.debit : 0;
      break;
    case 5:
      value = p.debit;
      break;
    case 6:
      value = p.credit;
      break;
    default:
      // An unknown type returns before the addition, so *total is left as it was.
      return engine::kBadInputData;
  }
  *total += value;
  return engine::kOk;
}

// ---- Visiting a file ---------------------------------------------------------------------

FileVisit::FileVisit(uint8_t file) : file_(file) {
  // Only a file this object opened itself is closed again. A failed open leaves opened_ false, so
  // the destructor neither closes nor restores it.
  if (!engine::FileIsOpen(file)) {
    status_ = engine::FileOpen(file, engine::kModeReadOnly);
    opened_ = status_.ok();
    return;
  }
  // The snapshot is copied into snapshot_, a std::string the object owns, so the destructor can
  // still use it after this scope ends.
  engine::StrAreaScope scope;
  const StrRef snapshot = engine::FileSnapshot(file);
  // When the snapshot fails, status_ carries the failure and snapshot_ stays empty, so nothing is
  // restored at the end.
  if (snapshot.IsStatus()) {
    status_ = engine::StrCheck(snapshot);
  } else {
    snapshot_.assign(snapshot.view());
  }
}

FileVisit::~FileVisit() {
  // Exactly one of the two branches applies: the file was opened here, or it was already open and
  // its snapshot was taken.
  if (opened_) {
    (void)engine::FileClose(file_);  // opened read-only: nothing to save
  } else if (!snapshot_.empty()) {
    (void)engine::FileRestore(
        file_, engine::StrView(snapshot_));  // the file stays open: the snapshot fits it
  }
}

// ---- Dates -------------------------------------------------------------------------------

namespace {

bool ReadDate(const std::string& text, engine::Date* date) {
  return engine::DateFromText(engine::StrView(text), date);
}

// A date the language cannot write comes back as empty text, the helpers' answer for an invalid
// date.
std::string WriteDate(const engine::Date& date) {
  engine::StrAreaScope scope;
  const StrRef text = engine::DateText(date);
  return text.IsStatus() ? std::string() : std::string(text.view());
}

}  // namespace

bool IsDateText(const std::string& date) {
  engine::Date d;
  return ReadDate(date, &d);
}

std::string EndOfMonth(const std::string& date) {
  engine::Date d;
  if (!ReadDate(date, &d)) return {};
  // For 20240215 the day becomes the length of February 2024, giving the month's last day.
  d.day = engine::MonthLength(d.year, d.month);
  return WriteDate(d);
}

std::string NextDay(const std::string& date) {
  engine::Date d;
  if (!ReadDate(date, &d)) return {};
  // The date goes through day numbers, so the step crosses month and year ends: 20231231 becomes
  // 20240101.
  return WriteDate(engine::DateFromDayNumber(engine::DayNumber(d) + 1));
}

std::string ShiftYears(const std::string& date, int years) {
  engine::Date d;
  if (!ReadDate(date, &d)) return {};
  // The day is clamped to the new month's length. 20240229 moved back one year keeps day 29 only
  // if February 2023 has it; otherwise it becomes that month's last day.
  d.year = static_cast<int16_t>(d.year + years);
  d.day = std::min(d.day, engine::MonthLength(d.year, d.month));
  return WriteDate(d);
}

std::string ShownDate(const std::string& date) {
  if (!IsDateText(date)) return date;
  engine::StrAreaScope scope;
  const StrRef shown = engine::FormatDate(engine::StrView(date), engine::kDateLongYear);
  // If formatting fails, the date is shown as given.
  return shown.IsStatus() ? date : std::string(engine::TrimBlanks(shown.view()));
}

std::string FiscalYearStart(const std::string& last) {
  std::string start;
  {
    engine::StrAreaScope scope;
    // FAPE$ is evaluated as an expression of the language, and its text is trimmed.
    const StrRef value = engine::EvalText(engine::StrLit("FAPE$"));
    if (!value.IsStatus()) start.assign(engine::TrimBlanks(value.view()));
  }
  // With last 20240615 and no valid FAPE$, the answer is 20240101.
  if (!IsDateText(start)) return last.substr(0, 4) + "0101";
  while (start > last) start = ShiftYears(start, -1);
  return start;
}

std::string FormDate(uint16_t n) {
  engine::StrAreaScope scope;
  const StrRef value = engine::FormFieldText(n);
  if (value.IsStatus()) return {};
  const std::string text(engine::TrimBlanks(value.view()));
  // Text with no separator, such as 20240131, is kept as it was typed.
  if (!engine::HasDateSeparator(engine::StrView(text))) return text;
  return std::string(engine::ParseDate(engine::StrView(text)).view());
}

// ---- Reading -----------------------------------------------------------------------------

ChartAccount AccountInChart(const std::string& code) {
  const FileVisit visit(kFileAccounts);
  if (!visit.status().ok() || code.empty()) return ChartAccount::kMissing;
  // Shorter codes are padded with blanks to the code length, so they match key 1's fixed width.
  // Longer codes are not cut.
  std::string key = code;
  key.resize(std::max<size_t>(key.size(), CodeLength()), ' ');
  engine::StrAreaScope scope;
  if (engine::KeyFind(kFileAccounts, 1, engine::StrView(key), 0) != engine::kFound) {
    return ChartAccount::kMissing;
  }
  // A shorter code found in the chart is a group heading, not an account a line may post to.
  return code.size() < CodeLength() ? ChartAccount::kGroup : ChartAccount::kPostable;
}

// Answering 0 for blank, unreadable or failed fields lets callers add the value without checking
// it.
int64_t FieldNumber(uint8_t file, uint16_t field) {
  engine::StrAreaScope scope;
  const StrRef text = engine::FieldGet(file, field);
  if (text.IsStatus()) return 0;
  const std::string_view trimmed = engine::TrimBlanks(text.view());
  int64_t value = 0;
  if (trimmed.empty() || !engine::NumberFromText(engine::StrView(trimmed), &value).ok()) return 0;
  return value;
}

std::string FieldText(uint8_t file, uint16_t field) {
  engine::StrAreaScope scope;
  const StrRef text = engine::FieldGet(file, field);
  return text.IsStatus() ? std::string() : std::string(engine::TrimBlanks(text.view()));
}

Status WalkKey(uint8_t file, uint16_t key, const std::string& from, const std::string& to,
               const std::function<bool()>& each) {
  // kKeyNotFound also enters the loop, because the cursor then stands on the next key value after
  // `from`.
  Status status = engine::KeyFind(file, key, engine::StrView(from), engine::kFindGreater);
  while (status == engine::kFound || status == engine::kKeyNotFound) {
    {
      engine::StrAreaScope scope;
      const StrRef value =
          engine::KeyValue(file, key, engine::BufferHalf(file, engine::kHalfCurrent));
      if (value.IsStatus()) return engine::StrCheck(value);
      // The value is cut to the length of `to`, so a short `to` acts as a prefix bound. With `to`
      // "430", every value that begins with 430 passes.
      const std::string_view cut = value.view().substr(0, to.size());
      if (cut > std::string_view(to)) return engine::kOk;
    }
    if (!each()) return engine::kOk;
    status = engine::KeyStep(file, engine::kStepNext);
  }
  // An error status is returned; any other status that ends the loop gives kOk.
  return status.IsError() ? status : Status(engine::kOk);
}

namespace {

// The key of `file` that begins with `field` and holds `date_field` right after it; 0 when none.
uint16_t AccountDateKey(uint8_t file, uint16_t field, uint16_t date_field) {
  // Keys are numbered from 1. A key whose field list cannot be read, or that has fewer than two
  // fields, is skipped, and the first match wins.
  for (uint16_t key = 1; key <= engine::KeyCount(file); ++key) {
    engine::KeyFields list;
    if (!engine::KeyFieldList(file, key, &list).ok() || list.count < 2) continue;
    if (list.field[0] == field && list.field[1] == date_field) return key;
  }
  return 0;
}

// The part of `file` for `account` between two dates: by the key account + date when the file
// has one, else through every record (a file without such a key is read whole). `add` takes each
// record of the account inside the dates.
Status AccountPart(uint8_t file, uint16_t account_field, uint16_t date_field,
                   const std::string& account, const std::string& from, const std::string& to,
                   const std::function<void()>& add, const std::function<bool()>& accept) {
  const uint16_t width = engine::FieldDefOf(file, account_field).length;
  // The account is whole when it is at least as long as the field; it is then compared by
  // equality, and otherwise by prefix as a group.
  const bool whole = account.size() >= width;
  std::string code = account.substr(0, width);
  const auto inside = [&]() {
    const std::string date = FieldText(file, date_field);
    // Dates are compared as YYYYMMDD text.
    if (date < from || date > to) return true;
    const std::string stored = FieldText(file, account_field);
    if (stored.empty()) return true;  // a line without an account on this side
    if (!whole && stored.compare(0, code.size(), code) != 0) return true;
    if (whole && stored != engine::TrimBlanks(code)) return true;
    if (accept()) add();
    // The callback always answers true, so only the key bound in WalkKey ends the walk.
    return true;
  };
  const uint16_t key = AccountDateKey(file, account_field, date_field);
  // Without a suitable key, the walk runs over key 1 from empty text to a 0xFF bound, and `inside`
  // does all the filtering.
  if (key == 0) return WalkKey(file, 1, std::string(), std::string(1, '\xff'), inside);
  if (whole) {
    code.resize(width, ' ');
    // With width 8, the walk runs from "43000001"+from to "43000001"+to, covering exactly the
    // account's dates.
    return WalkKey(file, key, code + from, code + to, inside);
  }
  // For group 430 at width 8, the bound is 430 followed by five 0xFF bytes, so every account
  // beginning with 430 is reached and `inside` checks the dates.
  return WalkKey(file, key, code, code + std::string(width - code.size(), '\xff'), inside);
}

Status JournalPart(const BalanceFields& f, const std::string& account, const std::string& from,
                   const std::string& to, const std::string& suffix, BalancePair* pair) {
  constexpr uint8_t j = kFileJournal;
  // A line of the last day counts only when the rest of its key 1 is not above the suffix.
  const auto accept = [&]() {
    // The suffix only limits lines dated on the last day; every other line is accepted.
    if (suffix.empty() || FieldText(j, f.date) != to) return true;
    engine::StrAreaScope scope;
    const StrRef key = engine::KeyValue(j, 1, engine::BufferHalf(j, engine::kHalfCurrent));
    if (key.IsStatus()) return false;
    // The first to.size() characters of key 1 are skipped as the date. The rest is compared over
    // the suffix's length: with suffix 0005, a rest of 0007… is left out.
    const std::string_view rest = key.view().substr(std::min<size_t>(key.len, to.size()));
    return rest.substr(0, suffix.size()) <= std::string_view(suffix);
  };
  // A line adds to debit when its asset account matches and to credit when its passive account
  // matches. Each side is walked separately.
  Status status = AccountPart(
      j, f.asset_acc, f.date, account, from, to, [&]() { pair->debit += FieldNumber(j, f.amount); },
      accept);
  if (!status.ok()) return status;
  return AccountPart(
      j, f.pass_acc, f.date, account, from, to, [&]() { pair->credit += FieldNumber(j, f.amount); },
      accept);
}

Status PeriodPart(const BalanceFields& f, const std::string& account, const std::string& from,
                  const std::string& to, BalancePair* pair) {
  // Each period record adds to both totals at once, and it is never filtered by a suffix.
  constexpr uint8_t p = kFilePeriods;
  return AccountPart(
      p, f.period_account, f.period_date, account, from, to,
      [&]() {
        pair->debit += FieldNumber(p, f.period_assets);
        pair->credit += FieldNumber(p, f.period_passive);
      },
      []() { return true; });
}

}  // namespace

Status AccountBalance(const BalanceFields& f, const std::string& account, const std::string& from,
                      const std::string& to, const std::string& last_suffix, BalancePair* pair) {
  *pair = BalancePair{};
  if (!IsDateText(from) || !IsDateText(to)) return engine::kBadInputData;
  // Both files are held for the whole call, and their guards are released in reverse order.
  FileVisit journal(kFileJournal);
  if (!journal.status().ok()) return journal.status();
  FileVisit periods(kFilePeriods);
  if (!periods.status().ok()) return periods.status();
  // A month is whole when the range covers it from its first to its last day (the whole last day
  // when a suffix cuts it).
  const auto whole_month = [&](const std::string& first) {
    const std::string end = EndOfMonth(first);
    // A month is whole only if the range starts on day 01 of it.
    return first.compare(6, 2, "01") == 0 && (end < to || (end == to && last_suffix.empty()));
  };
  std::string cursor = from;
  while (cursor <= to) {
    Status status;
    if (whole_month(cursor)) {
      std::string last = EndOfMonth(cursor);
      while (NextDay(last) <= to && whole_month(NextDay(last))) last = EndOfMonth(NextDay(last));
      status = PeriodPart(f, account, cursor, last, pair);
      cursor = NextDay(last);
    } else {
      const std::string end = std::min(EndOfMonth(cursor), to);
      // Only the piece that ends on `to` carries the suffix.
      status = JournalPart(f, account, cursor, end, end == to ? last_suffix : "", pair);
      cursor = NextDay(end);
    }
    if (status.IsError()) return status;
    // Empty text sorts before any date, so without this break an invalid NextDay would keep the
    // loop running.
    if (cursor.empty()) break;
  }
  return engine::kOk;
}

}  // namespace ledger
