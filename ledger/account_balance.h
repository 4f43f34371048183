// Balances of accounts over periods: the debit and credit totals of an account (or of every
// account a shorter code begins) between two dates, read from the journal for the partial months
// and from the period-balance file for the whole months between; the balance types that turn a
// pair into one amount; and the guard that lets the module read a data file without disturbing
// whoever stands on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

// The debit and credit totals of a period, as scaled numbers.
struct BalancePair {
  int64_t debit = 0;
  int64_t credit = 0;
};

inline constexpr int16_t kBalanceTypeFirst = 1;
inline constexpr int16_t kBalanceTypeLast = 6;

// Adds the pair's balance of `type` (1 D-C, 2 C-D, 3 debit balance, 4 credit balance, 5 D, 6 C)
// to *total; 163 for another type.
[[nodiscard]] engine::Status AddBalance(int16_t type, const BalancePair& pair, int64_t* total);

// Opens a file that is closed (and closes it again at the end), or keeps what an open file's
// user stands on (its buffers, cursor and control record) and puts it back at the end.
class FileVisit {
 public:
  explicit FileVisit(uint8_t file);
  ~FileVisit();
  FileVisit(const FileVisit&) = delete;
  FileVisit& operator=(const FileVisit&) = delete;
  engine::Status status() const { return status_; }

 private:
  uint8_t file_;
  bool opened_ = false;
  std::string snapshot_;
  engine::Status status_ = engine::kOk;
};

// A date YYYYMMDD as text; the helpers answer empty text for an invalid date.
std::string EndOfMonth(const std::string& date);
std::string NextDay(const std::string& date);
std::string ShiftYears(const std::string& date, int years);
bool IsDateText(const std::string& date);
// A date YYYYMMDD as the user reads it (the long-year date of the language); as given when it is
// no date.
std::string ShownDate(const std::string& date);
// The start of the fiscal year that holds `last`: FAPE$ moved back by whole years until it is
// not after `last`; 1 January of last's year without a valid FAPE$.
std::string FiscalYearStart(const std::string& last);
// The date in field n of the form being confirmed as YYYYMMDD (a date typed with separators read
// in the order the language writes it); empty when the form has no such field.
std::string FormDate(uint16_t n);

// Walks `key` of `file` from the first key value at or after `from` while the value, cut to the
// length of `to`, is not above `to`, calling `each` on every record (current in half 1). `each`
// answers false to stop. The first failure of 128 or more is the result.
[[nodiscard]] engine::Status WalkKey(uint8_t file, uint16_t key, const std::string& from,
                                     const std::string& to, const std::function<bool()>& each);

// What the chart of accounts holds under a code: an account a journal line may post to, nothing,
// or a group of accounts (a code shorter than the accounts').
enum class ChartAccount { kPostable, kMissing, kGroup };
ChartAccount AccountInChart(const std::string& code);

// A field's number value (0 when blank or unreadable).
int64_t FieldNumber(uint8_t file, uint16_t field);
// A field's text without the blanks at either end.
std::string FieldText(uint8_t file, uint16_t field);

// The totals of `account` from `from` to `to` (dates YYYYMMDD). A code shorter than the code
// length stands for every account it begins. The journal lines of the last day count only up to
// `last_suffix` (compared with the rest of the journal's key 1 after the date) when it is given.
// A range inside one month is read from the journal once.
[[nodiscard]] engine::Status AccountBalance(const BalanceFields& fields, const std::string& account,
                                            const std::string& from, const std::string& to,
                                            const std::string& last_suffix, BalancePair* pair);

}  // namespace ledger
