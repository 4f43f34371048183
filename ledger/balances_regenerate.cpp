// The regeneration of the balances (hook slot 16, and the last step of the close and of the
// reopen) under the contexts "RESETBAL,REGENBAL,FITACC": the period balances of whole months
// deleted and rebuilt from every journal line of those months, then the current balances of each
// detail account set by FITACC.SET$. The step contexts and the writable books the close and the
// reopen share live here too.
#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/relations.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/dates.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/relation_lists.h"
#include "ledger/year_close.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

// ---- Step contexts -----------------------------------------------------------------------

StepContexts::StepContexts(StrRef names) : aux_(engine::SysWord(engine::kSysAux)) {
  engine::StrAreaScope scope;
  const StrRef saved = engine::SlotGet(engine::kGroupDiagnostics, engine::kDiagContextNames);
  if (!saved.IsStatus()) previous_.assign(saved.view());
  status_ = engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames, names);
  engine::SysWordSet(engine::kSysAux, 1);
}

StepContexts::~StepContexts() {
  engine::StrAreaScope scope;
  // Diagnostics only.
  (void)engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames,
                        engine::StrView(previous_));
  engine::SysWordSet(engine::kSysAux, aux_);
}

std::string StepParam(uint16_t number) {
  engine::StrAreaScope scope;
  const StrRef value = engine::TaskParam(number, 0);
  return value.IsStatus() ? std::string() : std::string(value.view());
}

// ---- The books open for writing ----------------------------------------------------------

WritableBooks::WritableBooks() {
  const uint8_t files[] = {kFileAccounts, kFileJournal, kFilePeriods};
  for (size_t i = 0; i < 3 && status_.ok(); ++i) {
    if (engine::FileIsOpen(files[i])) continue;
    status_ = engine::FileOpen(files[i], 0);
    if (status_.ok()) opened_[i] = files[i];
  }
}

Status WritableBooks::Close() {
  Status first = engine::kOk;
  for (uint8_t& file : opened_) {
    if (file != 0 && engine::FileIsOpen(file)) {
      const Status closed = engine::FileClose(file);
      if (first.ok()) first = closed;
    }
    file = 0;
  }
  return first;
}

WritableBooks::~WritableBooks() {
  // Closed by Close when the caller wants to hear of it; else its work failed already, or was
  // committed, and an index that could not be saved is rebuilt from its data at the next open.
  (void)Close();
}

namespace {

constexpr StrRef kRegenerateSteps = engine::StrLit("RESETBAL,REGENBAL,FITACC");
constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamRelopt = engine::TaskParamNumber("RELOPT%");

std::string FirstOfMonth(const std::string& date) { return date.substr(0, 6) + "01"; }

// The key of the period balances that begins with the date.
uint16_t PeriodDateKey(const BalanceFields& f) {
  for (uint16_t key = 1; key <= engine::KeyCount(kFilePeriods); ++key) {
    engine::KeyFields list;
    if (engine::KeyFieldList(kFilePeriods, key, &list).ok() && list.count > 0 &&
        list.field[0] == f.period_date) {
      return key;
    }
  }
  return 0;
}

// RESETBAL: the period balances of the months from..to that satisfy COND$, deleted. Only those
// months: REGENBAL rebuilds exactly them, and older balances are never lost.
Status ResetPeriods(const BalanceFields& f, const std::string& from, const std::string& to) {
  const std::string condition = StepParam(engine::kParamCond);
  const uint16_t key = PeriodDateKey(f);
  std::vector<uint32_t> records;
  Status failed = engine::kOk;
  const auto take = [&]() {
    const std::string date = FieldText(kFilePeriods, f.period_date);
    if (date < from || date > to) return true;
    bool holds = false;
    const Status status = engine::EvalCondition(engine::StrView(condition), &holds);
    if (status.IsError()) {
      failed = status;
      return false;
    }
    if (holds) records.push_back(engine::CurrentRecordNumber(kFilePeriods));
    return true;
  };
  Status status = key != 0 ? WalkKey(kFilePeriods, key, from, to, take)
                           : WalkKey(kFilePeriods, 1, "", std::string(1, '\xff'), take);
  if (!failed.ok()) return failed;
  for (const uint32_t record : records) {
    if (!status.ok()) break;
    status = engine::RecordRead(kFilePeriods, record, engine::kHalfBoth);
    if (status.ok()) status = engine::KeyLocateRecord(kFilePeriods, record);
    if (status.ok()) status = engine::RecordDelete(kFilePeriods, 0);
  }
  return status;
}

// REGENBAL: every journal line dated from..to (all the lines of each day) added to the period
// balances through the relational updates of RELOPT%.
Status ReplayJournal(const BalanceFields& f, const std::string& from, const std::string& to) {
  std::vector<uint32_t> records;
  Status status = WalkKey(kFileJournal, 1, from, to, [&]() {
    records.push_back(engine::CurrentRecordNumber(kFileJournal));
    return true;
  });
  if (!status.ok()) return status;
  std::string list;
  status = RelationList(kFileJournal, StepParam(kParamRelopt), &list);
  if (!status.ok()) return status;
  const bool updates = engine::SysWordTest(engine::kSysUpStat, engine::kUpStatRelations);
  engine::SysWordSetBits(engine::kSysUpStat, engine::kUpStatRelations, true);
  std::string shown;
  for (const uint32_t record : records) {
    engine::StrAreaScope scope;
    status = engine::RecordRead(kFileJournal, record, engine::kHalfBoth);
    if (!status.ok()) break;
    const std::string date = FieldText(kFileJournal, f.date);
    if (date != shown) {
      shown = date;
      status = engine::ProgressText(engine::StrView(date));
      if (!status.ok()) break;
    }
    const StrRef text = engine::RelupText(kFileJournal, engine::StrView(list));
    status = text.IsStatus() ? engine::StrCheck(text) : engine::RelupApply(kFileJournal, 1, text);
    if (status.IsError()) break;
    status = engine::kOk;
  }
  engine::SysWordSetBits(engine::kSysUpStat, engine::kUpStatRelations, updates);
  return status;
}

// FITACC: each detail account (a code that fills the code field) gets the result of SET$.
Status FitAccounts(const BalanceFields& f) {
  const std::string expression = StepParam(kParamSet);
  const uint16_t width = engine::FieldDefOf(kFileAccounts, f.code).length;
  std::vector<uint32_t> records;
  Status status = WalkKey(kFileAccounts, 1, "", std::string(1, '\xff'), [&]() {
    if (FieldText(kFileAccounts, f.code).size() == width) {
      records.push_back(engine::CurrentRecordNumber(kFileAccounts));
    }
    return true;
  });
  for (const uint32_t record : records) {
    if (!status.ok()) break;
    status = engine::RecordRead(kFileAccounts, record, engine::kHalfBoth);
    if (status.ok()) status = engine::KeyLocateRecord(kFileAccounts, record);
    if (status.ok())
      status = engine::ProgressText(engine::StrView(FieldText(kFileAccounts, f.code)));
    if (status.ok()) status = engine::EvalStatus(engine::StrView(expression));
    if (status.ok()) status = engine::RecordUpdate(kFileAccounts);
  }
  return status;
}

}  // namespace

Status BalancesRegenerate(const std::string& from, const std::string& to) {
  if (!IsDateText(from) || !IsDateText(to) || from > to) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(from + " - " + to));
  }
  BalanceFields f;
  Status status = ResolveBalanceFields(&f);
  if (!status.ok()) return status;
  WritableBooks books;
  if (!books.status().ok()) return books.status();
  StepContexts contexts(kRegenerateSteps);
  if (!contexts.status().ok()) return contexts.status();
  const std::string first = FirstOfMonth(from);
  const std::string last = EndOfMonth(to);
  engine::SysWordSet(engine::kSysAux, 1);
  status = ResetPeriods(f, first, last);
  if (!status.IsError()) {
    engine::SysWordSet(engine::kSysAux, 2);
    status = ReplayJournal(f, first, last);
  }
  if (!status.IsError()) {
    engine::SysWordSet(engine::kSysAux, 3);
    status = FitAccounts(f);
  }
  return status.IsError() || status == engine::kUserCanceled ? status : Status(engine::kOk);
}

// Hook slot 16: the balances regenerated between the form's first and second dates, whole or
// not at all.
uint16_t BalancesRegenerateHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const std::string from = FormDate(1);
  const std::string to = FormDate(2);
  Status status = engine::ProgressOpen(engine::kProgressDefaultWidth, 0, true);
  // The books stay open past the commit: their indexes are saved when they close, and must never
  // reach the disk before the records they list (nor list records a rollback took away).
  const WritableBooks books;
  if (status.ok()) status = books.status();
  if (status.ok()) {
    engine::TransactionBegin();
    status = BalancesRegenerate(from, to);
    status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  }
  engine::ProgressClose();
  if (status.IsError() || status == engine::kUserCanceled || status == engine::kBadUserData) {
    return status.code();
  }
  engine::ShowStatus(engine::kOk);
  return engine::kOk;
}

}  // namespace ledger
