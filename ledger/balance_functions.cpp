// The module functions that read balances and movements: AcGetBalance, AcGetAccount$, AcGetEntry
// and AcGetPerAcum.
#include "ledger/balance_functions.h"

#include <string>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/report_lines.h"

namespace ledger {

using engine::FunctionCall;
using engine::Status;
using engine::StrRef;

namespace {

// A text argument as a string (empty when omitted), without the blanks at either end unless it
// is a key suffix, whose blanks are key bytes (a suffix of blanks alone is none).
Status TextArg(FunctionCall& call, uint16_t n, std::string* out, bool raw = false) {
  engine::StrAreaScope scope;
  StrRef text;
  // An omitted argument reads as the empty default, so every text argument of these functions is
  // optional at this level.
  const Status status = call.ArgText(n, engine::StrLit(""), &text);
  if (!status.ok()) return status;
  const std::string_view trimmed = engine::TrimBlanks(text.view());
  // Only a suffix keeps its outer blanks: a suffix " A " stays " A ", but a suffix of blanks alone
  // becomes empty; an account " 43 " becomes "43".
  out->assign(raw && !trimmed.empty() ? text.view() : trimmed);
  return engine::kOk;
}

// The lower and upper bound of the codes an account stands for: itself, or for a shorter code
// every code it begins (filled with '0' and '9').
void AccountBounds(const std::string& account, std::string* low, std::string* high) {
  // With a code length of 6, account "43" gives low "430000" and high "439999"; a full-length code
  // gives itself as both bounds.
  const size_t length = CodeLength();
  *low = account;
  *high = account;
  if (account.size() < length) {
    low->append(length - account.size(), '0');
    high->append(length - account.size(), '9');
  }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The list condition "the debit or the credit account lies within the bounds".
std::string AccountCondition(uint8_t file, AcItem first, AcItem second,
                             const std::string& account) {
  // No account gives an empty condition, which the callers pass on as the list condition
  // unchanged.
  if (account.empty()) return {};
  std::string low;
  std::string high;
  AccountBounds(account, &low, &high);
  std::string condition;
  for (const AcItem item : {first, second}) {
    // The field is named as its item text followed by the file number in braces.
    const std::string field = AcItemText(item) + "{" + std::to_string(file) + "}";
    if (!condition.empty()) condition += "||";
    // For account "43" and a code length of 6 the result is
    // "(<debit>{n}>='430000'&&<debit>{n}<='439999')||(<credit>{n}>='430000'&&<credit>{n}<='439999')".
    condition += "(" + field + ">=" + Quoted(low) + "&&" + field + "<=" + Quoted(high) + ")";
  }
  return condition;
}

// A list status as the function's number: 0 to 5 as numbers, higher ones fail.
Status ListResult(Status status) {
  // Codes 0 to 5 become the function's whole-number result; any higher code is passed back as a
  // failure.
  if (status.code() > 5) return status;
  return engine::ReturnWhole(status.code());
}

Status ReadListed(uint8_t file, uint32_t row) {
  // Past the last row the list is released and end of file is returned.
  if (row >= engine::RecListCount(file)) {
    engine::RecListFree(file);
    return engine::kEndOfFile;
  }
  // _CURROW records the row now read, so that a call without arguments goes on from the row after
  // it.
  engine::SysWordSet(engine::kSysCurRow, static_cast<int16_t>(row));
  return engine::RecListRead(file, engine::kHalfBoth, row);
}

}  // namespace

// Reads the arguments, works out the balance pair over the period, combines it by type and leaves
// the debit and credit totals in accumulators 1 and 2.
Status AcGetBalanceFunction(FunctionCall& call) {
  Status status = call.ArgCount(1, 5);
  if (!status.ok()) return status;
  std::string account, last, suffix, first;
  status = TextArg(call, 1, &account);
  if (status.ok()) status = TextArg(call, 2, &last);
  // The suffix is read raw, because its blanks belong to the key.
  if (status.ok()) status = TextArg(call, 3, &suffix, true);
  if (status.ok()) status = TextArg(call, 5, &first);
  if (!status.ok()) return status;
  int16_t type = 1;
  // An omitted type counts as 1.
  status = call.ArgInteger(4, 1, &type);
  if (!status.ok()) return status;
  if (type < kBalanceTypeFirst || type > kBalanceTypeLast) return engine::kBadInputData;
  // Without a first date the period starts where the fiscal year of the last date starts.
  if (first.empty()) first = FiscalYearStart(last);
  BalanceFields fields;
  status = ResolveBalanceFields(&fields);
  if (!status.ok()) return status;
  BalancePair pair;
  status = AccountBalance(fields, account, first, last, suffix, &pair);
  if (!status.ok()) return status;
  int64_t total = 0;
  // The accumulators are set only once the type has combined the pair without error.
  status = AddBalance(type, pair, &total);
  if (status.ok()) status = AccumulatorSet(1, pair.debit);
  if (status.ok()) status = AccumulatorSet(2, pair.credit);
  if (!status.ok()) return status;
  return engine::ReturnNumber(total);
}

// Walks the accounts in code order from the given code and returns the first one whose balance
// over the period is not zero on both sides.
Status AcGetAccountFunction(FunctionCall& call) {
  Status status = call.ArgCount(3, 4);
  if (!status.ok()) return status;
  std::string code, first, last;
  status = TextArg(call, 1, &code);
  if (status.ok()) status = TextArg(call, 2, &first);
  if (status.ok()) status = TextArg(call, 3, &last);
  int16_t mode = 3;
  if (status.ok()) status = call.ArgInteger(4, 3, &mode);
  if (!status.ok()) return status;
  // Any mode other than 2 or 3 is a syntax error.
  if (mode != 2 && mode != 3) return engine::kSyntaxError;
  BalanceFields fields;
  status = ResolveBalanceFields(&fields);
  if (!status.ok()) return status;
  uint16_t key = engine::KeyByFirstField(kFileAccounts, fields.code);
  // Without a key that starts with the code field, key 1 is walked instead.
  if (key == 0) key = 1;
  std::string found;
  Status inner = engine::kOk;
  {
    FileVisit visit(kFileAccounts);
    if (!visit.status().ok()) return visit.status();
    // Open once for the walk, not once per account.
    const FileVisit journal(kFileJournal);
    if (!journal.status().ok()) return journal.status();
    const FileVisit periods(kFilePeriods);
    if (!periods.status().ok()) return periods.status();
    status = WalkKey(kFileAccounts, key, code, std::string(1, '\xff'), [&]() {
      const std::string candidate = FieldText(kFileAccounts, fields.code);
      // Empty codes and codes before the start are skipped; mode 2 also skips the given code
      // itself, so "43" in mode 2 goes on to the next code after "43".
      if (candidate.empty() || (mode == 2 && candidate <= code) || candidate < code) return true;
      BalancePair pair;
      inner = AccountBalance(fields, candidate, first, last, "", &pair);
      // Returning false stops the walk; the balance error is kept in inner, because the walk's own
      // status need not carry it.
      if (inner.IsError()) return false;
      // An account with no debit and no credit in the period has no movements there, so the walk
      // goes on.
      if (pair.debit == 0 && pair.credit == 0) return true;
      found = candidate;
      return false;
    });
  }
  if (inner.IsError()) return inner;
  if (status.IsError()) return status;
  // When no account qualifies, found stays empty and the result is the empty text.
  return engine::ReturnText(engine::StrView(found));
}

Status AcGetEntryFunction(FunctionCall& call) {
  constexpr uint8_t j = kFileJournal;
  Status status = call.ArgCount(0, 5);
  if (!status.ok()) return status;
  // Without arguments the next row after _CURROW of the list an earlier call built is read.
  if (call.Total() == 0) {
    return ListResult(
        ReadListed(j, static_cast<uint32_t>(engine::SysWord(engine::kSysCurRow)) + 1));
  }
  // With arguments, all five are needed.
  if (call.Total() != 5) return engine::kSyntaxError;
  std::string first, first_suffix, last, last_suffix, account;
  status = TextArg(call, 1, &first);
  if (status.ok()) status = TextArg(call, 2, &first_suffix, true);
  if (status.ok()) status = TextArg(call, 3, &last);
  if (status.ok()) status = TextArg(call, 4, &last_suffix, true);
  if (status.ok()) status = TextArg(call, 5, &account);
  if (!status.ok()) return status;
  // A line is listed when its debit or its credit account lies within the account's bounds.
  const std::string condition = AccountCondition(j, AcItem::kAssetAcc, AcItem::kPassAcc, account);
  // The key bounds are each date with its suffix appended, over key 1, with no limit on the list's
  // length.
  status = engine::RecListBuild(j, 1, engine::StrView(first + first_suffix),
                                engine::StrView(last + last_suffix), engine::kListNoLimit, 0,
                                engine::StrView(condition));
  if (status.IsError()) return status;
  // An empty list is released at once and reported as the end-of-file number.
  if (status == engine::kEndOfFile) {
    engine::RecListFree(j);
    return ListResult(status);
  }
  // The first row is read, which sets _CURROW to 0.
  return ListResult(ReadListed(j, 0));
}

namespace {

// Makes the group of period-balance records that starts at `row` current: its DATE and the sums
// of its P_EXPIRED and A_EXPIRED in the current record, _CURROW on its last record.
Status PeriodGroup(uint32_t row) {
  constexpr uint8_t p = kFilePeriods;
  BalanceFields f;
  Status status = ResolveBalanceFields(&f);
  if (!status.ok()) return status;
  status = ReadListed(p, row);
  if (!status.ok()) return status;
  const std::string date = FieldText(p, f.period_date);
  int64_t passive = FieldNumber(p, f.period_passive);
  int64_t assets = FieldNumber(p, f.period_assets);
  uint32_t last = row;
  // Following rows whose trimmed date equals the first row's date join the group; with dates
  // 20260301, 20260301, 20260401 starting at row 0, the group is rows 0 and 1.
  while (last + 1 < engine::RecListCount(p)) {
    engine::StrAreaScope scope;
    const StrRef next = engine::RecListField(p, last + 1, f.period_date);
    // The group also ends at a row whose date cannot be read.
    if (next.IsStatus() || engine::TrimBlanks(next.view()) != date) break;
    ++last;
    passive += FieldNumber(p, f.period_passive);
    assets += FieldNumber(p, f.period_assets);
  }
  // Reading the group's last row puts _CURROW on it, so the next call without arguments starts at
  // the following group.
  status = ReadListed(p, last);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  // The date and the two sums are written into the fields of the record now current, the last one
  // of the group.
  status = engine::FieldSet(p, f.period_date, engine::StrView(date));
  if (status.ok()) status = engine::FieldSet(p, f.period_passive, engine::NumberToText(passive));
  if (status.ok()) status = engine::FieldSet(p, f.period_assets, engine::NumberToText(assets));
  return status;
}

}  // namespace

// Builds the list of period balances between two keys, optionally for one account, and returns its
// first group of rows sharing a date.
Status AcGetPerAcumFunction(FunctionCall& call) {
  constexpr uint8_t p = kFilePeriods;
  Status status = call.ArgCount(0, 3);
  if (!status.ok()) return status;
  if (call.Total() == 0) {
    // Without arguments the group after _CURROW is made current.
    return ListResult(PeriodGroup(static_cast<uint32_t>(engine::SysWord(engine::kSysCurRow)) + 1));
  }
  if (call.Total() != 3) return engine::kSyntaxError;
  std::string first, last, account;
  status = TextArg(call, 1, &first);
  if (status.ok()) status = TextArg(call, 2, &last);
  if (status.ok()) status = TextArg(call, 3, &account);
  if (!status.ok()) return status;
  std::string condition;
  // Unlike the journal condition, only the period account field is compared with the bounds.
  if (!account.empty()) {
    std::string low, high;
    AccountBounds(account, &low, &high);
    const std::string field = AcItemText(AcItem::kPeriodAccount) + "{" + std::to_string(p) + "}";
    condition = field + ">=" + Quoted(low) + "&&" + field + "<=" + Quoted(high);
  }
  constexpr uint16_t kDateAccountKey = 2;
  status = engine::RecListBuild(p, kDateAccountKey, engine::StrView(first), engine::StrView(last),
                                engine::kListNoLimit, 0, engine::StrView(condition));
  if (status.IsError()) return status;
  if (status == engine::kEndOfFile) {
    engine::RecListFree(p);
    return ListResult(status);
  }
  // The first group starts at row 0.
  return ListResult(PeriodGroup(0));
}

}  // namespace ledger
