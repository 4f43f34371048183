// The check of the books against the sums of the journal's lines.
#include "ledger/books_check.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/format_params.h"
#include "engine/lang/masks.h"
#include "engine/lang/number.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

// The report file when the argument is omitted or blank.
constexpr std::string_view kDefaultReport = "CHECKBOOKS.TXT";
// The open year used when FAPE$ gives no date: every dated line then counts for the current
// totals, while a line with an empty date sorts below it and does not.
constexpr std::string_view kNoDate = "00000000";
// The upper bound of every walk; the lower bound is the empty key.
constexpr std::string_view kLastDate = "99999999";

struct Totals {
  int64_t debit = 0;
  int64_t credit = 0;
  // Two totals are equal only when the debits and the credits both match.
  bool operator==(const Totals&) const = default;
};

std::string Money(int64_t value) {
  engine::StrAreaScope scope;
  // The mask is applied to the absolute value and the minus sign is put in front afterwards, so
  // the sign does not go through the mask; a failed mask gives an empty text.
  const StrRef text =
      engine::ApplyMask(engine::StrLit("###,###,###,###,##0.00"),
                        engine::NumberToText(value < 0 ? -value : value), engine::kMaskDefault);
  if (text.IsStatus()) return {};
  return (value < 0 ? "-" : "") + std::string(engine::TrimBlanks(text.view()));
}

// "debit 1,000.00 and credit 20.00".
std::string Shown(const Totals& t) {
  return "debit " + Money(t.debit) + " and credit " + Money(t.credit);
}

// A month's first day YYYYMM01 as the user reads it ("03-2026", "03/2026").
std::string ShownMonth(const std::string& first_day) {
  if (first_day.size() < 6) return first_day;
  // "20260301" gives "03", the date order's separator, then "2026".
  return first_day.substr(4, 2) + engine::CurrentDateOrder().separator + first_day.substr(0, 4);
}

std::string OpenYear() {
  engine::StrAreaScope scope;
  const StrRef value = engine::EvalText(engine::StrLit("FAPE$"));
  const std::string text =
      value.IsStatus() ? std::string() : std::string(engine::TrimBlanks(value.view()));
  return IsDateText(text) ? text : std::string(kNoDate);
}

}  // namespace

Status CheckBooks(BooksCheck* check) {
  BalanceFields f;
  Status status = ResolveBalanceFields(&f);
  if (!status.ok()) return status;
  const std::string open_year = OpenYear();
  // What the journal's lines add up to: per account and month, and per account from the first
  // day of the open year on.
  std::map<std::pair<std::string, std::string>, Totals> months;
  std::map<std::string, Totals> current;
  {
    const FileVisit journal(kFileJournal);
    if (!journal.status().ok()) return journal.status();
    // From the very first key: a line without a date is a line too.
    status = WalkKey(kFileJournal, 1, "", std::string(kLastDate), [&]() {
      ++check->lines;
      const std::string date = FieldText(kFileJournal, f.date);
      const int64_t amount = FieldNumber(kFileJournal, f.amount);
      // "20260315" gives the month "20260301"; an empty date gives "01".
      const std::string month = date.substr(0, 6) + "01";
      const std::string debit = FieldText(kFileJournal, f.asset_acc);
      const std::string credit = FieldText(kFileJournal, f.pass_acc);
      // A line adds its amount to the debit side of its debit account and to the credit side of
      // its credit account; a blank account side is skipped.
      if (!debit.empty()) {
        months[{debit, month}].debit += amount;
        // Dates are compared as YYYYMMDD text, so the string order is the date order.
        if (date >= open_year) current[debit].debit += amount;
      }
      if (!credit.empty()) {
        months[{credit, month}].credit += amount;
        if (date >= open_year) current[credit].credit += amount;
      }
      return true;
    });
    if (!status.ok()) return status;
  }
  // The period balances: each month on file against its lines, then the months whose lines have
  // no period balance.
  {
    const FileVisit periods(kFilePeriods);
    if (!periods.status().ok()) return periods.status();
    // Several period records for the same account and month are summed before they are compared.
    std::map<std::pair<std::string, std::string>, Totals> on_file;
    status = WalkKey(kFilePeriods, 1, "", std::string(kLastDate), [&]() {
      const std::string account = FieldText(kFilePeriods, f.period_account);
      const std::string month = FieldText(kFilePeriods, f.period_date);
      Totals& t = on_file[{account, month}];
      t.debit += FieldNumber(kFilePeriods, f.period_assets);
      t.credit += FieldNumber(kFilePeriods, f.period_passive);
      return true;
    });
    if (!status.ok()) return status;
    // A month on file with no journal lines is compared with zero totals.
    for (const auto& [key, kept] : on_file) {
      const auto it = months.find(key);
      const Totals lines = it == months.end() ? Totals{} : it->second;
      if (kept == lines) continue;
      check->differences.push_back("Account " + key.first + ", " + ShownMonth(key.second) +
                                   ": the period balance holds " + Shown(kept) +
                                   ", its journal lines add up to " + Shown(lines));
    }
    for (const auto& [key, lines] : months) {
      // Months whose lines add up to zero on both sides need no period balance.
      if (on_file.count(key) || lines == Totals{}) continue;
      check->differences.push_back("Account " + key.first + ", " + ShownMonth(key.second) +
                                   ": no period balance, its journal lines add up to " +
                                   Shown(lines));
    }
  }
  // The accounts' current totals of the open year.
  {
    const FileVisit accounts(kFileAccounts);
    if (!accounts.status().ok()) return accounts.status();
    std::map<std::string, bool> seen;
    status = WalkKey(kFileAccounts, 1, "", std::string(kLastDate), [&]() {
      const std::string code = FieldText(kFileAccounts, f.code);
      seen[code] = true;
      // The kept totals are the current debit and credit fields of the account record.
      const Totals kept{FieldNumber(kFileAccounts, f.cur_assets),
                        FieldNumber(kFileAccounts, f.cur_passive)};
      const auto it = current.find(code);
      const Totals lines = it == current.end() ? Totals{} : it->second;
      if (!(kept == lines)) {
        check->differences.push_back("Account " + code + ": its balance holds " + Shown(kept) +
                                     ", the open year's journal lines add up to " + Shown(lines));
      }
      return true;
    });
    if (!status.ok()) return status;
    // Journal accounts that the walk over the chart did not reach, and whose totals are not zero,
    // are reported as missing from the chart.
    for (const auto& [code, lines] : current) {
      if (seen.count(code) || lines == Totals{}) continue;
      check->differences.push_back("Account " + code + " is not in the chart of accounts, its " +
                                   "journal lines add up to " + Shown(lines));
    }
  }
  return engine::kOk;
}

std::vector<std::string> BooksCheckLines(const BooksCheck& check) {
  // With no differences, the single line gives the number of journal lines read.
  if (check.differences.empty()) {
    return {"The books are in order: every balance is the sum of its journal lines (" +
            std::to_string(check.lines) + " lines read)."};
  }
  // The heading line gives the count of differences; one line for each difference follows it.
  std::vector<std::string> lines{std::to_string(check.differences.size()) +
                                 " balances differ from the sums of their journal lines (" +
                                 std::to_string(check.lines) +
                                 " lines read); Year, Regenerate balances rebuilds them from the "
                                 "journal."};
  lines.insert(lines.end(), check.differences.begin(), check.differences.end());
  return lines;
}

Status BooksDamageCheck(std::vector<std::string>* lines) {
  BooksCheck check;
  const Status status = CheckBooks(&check);
  if (!status.ok()) return status;
  const std::vector<std::string> found = BooksCheckLines(check);
  // The found lines are appended after whatever the caller's list already holds.
  lines->insert(lines->end(), found.begin(), found.end());
  return engine::kOk;
}

// Writes the check's lines to the report file, with CR LF line ends, and returns the number of
// differences.
Status AcCheckBooksFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(0, 1);
  if (!status.ok()) return status;
  std::string report(kDefaultReport);
  {
    engine::StrAreaScope scope;
    StrRef given;
    status = call.ArgText(1, engine::StrView(kDefaultReport), &given);
    if (!status.ok()) return status;
    // A blank argument keeps the default report name.
    if (!engine::TrimBlanks(given.view()).empty()) report.assign(engine::TrimBlanks(given.view()));
  }
  BooksCheck check;
  status = CheckBooks(&check);
  if (!status.ok()) return status;
  std::string text;
  for (const std::string& line : BooksCheckLines(check)) text += line + "\r\n";
  std::unique_ptr<engine::File> file;
  // An existing report is truncated and written over from the start.
  status = engine::CurrentFileSystem().Open(
      report, engine::kOpenWrite | engine::kOpenCreate | engine::kOpenTruncate, &file);
  if (status.ok()) status = file->Write(0, text);
  if (status.ok()) status = file->Sync();
  // A failure to open, write or sync is reported together with the report's name.
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(report));
  return engine::ReturnWhole(static_cast<int64_t>(check.differences.size()));
}

}  // namespace ledger
