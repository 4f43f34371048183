// The year close (hook slot 10): eight switchable steps under the contexts
// "AMOR,STOCK,TAX,LOWI,RESET,CLOSE,OPEN,REGEN", logged in CLOSEYEAR.LOG. A close that was made
// already is refused before anything changes; the data files are copied to a dated backup folder
// first; every step writes inside one transaction, so a failure (or a kill) at any point leaves
// the books as they were; the new open year (FAPE$) is saved only when all the steps succeeded.
#include "ledger/year_close.h"

#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/language.h"
#include "engine/lang/number.h"
#include "engine/shell/copy_task.h"
#include "engine/shell/log_file.h"
#include "engine/shell/paths.h"
#include "engine/transfer/transfer_run.h"
#include "engine/ui/progress_window.h"
#include "ledger/account_balance.h"
#include "ledger/books_writers.h"
#include "ledger/full_balance.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/relation_lists.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr StrRef kCloseSteps = engine::StrLit("AMOR,STOCK,TAX,LOWI,RESET,CLOSE,OPEN,REGEN");
constexpr StrRef kCloseSwitches = engine::StrLit("_AMOR,_EXIS,_TASA,_PEGA,_CIER,_CIER,_APER,1");
constexpr const char* kCaptions[] = {
    "\r\nStep 1. Depreciation %s",
    "\r\nStep 2. Stock %s",
    "\r\nStep 3. Taxes %s",
    "\r\nStep 4. Profit and loss %s",
    "\r\nStep 5. Reset the accounts %s",
    "\r\nStep 6. Close the year %s",
    "\r\nStep 7. Open the new year %s",
    "\r\nStep 8. Set the account balances %s",
};
constexpr const char* kExpressionFiles[] = {"COAMORT.PRC", "COSTOCK.PRC", "COTAXES.PRC"};
constexpr int16_t kStepCount = 8;
constexpr int16_t kStepLowi = 4;
constexpr int16_t kStepReset = 5;
constexpr int16_t kStepClose = 6;
constexpr int16_t kStepOpen = 7;
constexpr uint32_t kStepUnits = 1000;
constexpr uint16_t kTransferReset = 259;
constexpr uint16_t kLogCategory = 1;

constexpr uint16_t kMsgCompleted = 5;
constexpr uint16_t kMsgCancelled = 6;
constexpr uint16_t kMsgWarning = 8;
constexpr uint16_t kMsgNotDefined = 10;
constexpr uint16_t kMsgInProgress = 16;

constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamRead = engine::TaskParamNumber("RD_EXP$");
constexpr uint16_t kParamRelopt = engine::TaskParamNumber("RELOPT%");

void Log(const std::string& text) {
  engine::StrAreaScope scope;
  (void)engine::LogLine(engine::StrView(text), kLogCategory);  // a trace: never stops the close
}

std::string Variable(StrRef name) {
  engine::StrAreaScope scope;
  return std::string(engine::TrimBlanks(engine::ToString(engine::LangGetText(name))));
}

Status Refused(uint16_t code, std::initializer_list<std::string> values) {
  const std::string text = CatalogueMessage(code, values);
  return engine::ReportStatus(engine::kBadInputData, engine::StrView(text));
}

// What the user asked cannot be done: the reason, for the user to check the dates.
Status Declined(uint16_t code, std::initializer_list<std::string> values) {
  const std::string text = CatalogueMessage(code, values);
  return engine::ReportStatus(engine::kBadUserData, engine::StrView(text));
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

// The text a step's result gives its log line.
std::string ResultText(Status status) {
  if (status.ok()) return CatalogueMessage(kMsgCompleted);
  if (status.IsWarning()) return CatalogueMessage(kMsgWarning);
  engine::StrAreaScope scope;
  return engine::ToString(engine::ErrorName(status.code()));
}

void LogStep(int16_t step, const std::string& result) {
  std::string line = kCaptions[step - 1];
  ReplaceAll(&line, "%s", "(" + result + ")");
  Log(line);
}

// An error, or the user's cancel: the close goes no further.
bool EndsTheClose(Status status) { return status.IsError() || status.IsUserCondition(); }

// ---- Posting -----------------------------------------------------------------------------

struct CloseRun {
  BalanceFields fields;
  std::string open;  // FAPE$: the first day of the open year
  std::string last;  // _FINI$: the last day the close covers
  std::string next;  // _FFIN$: the first day of the new year
  std::string backup;
  uint16_t code_length = 0;
};

std::string AmountText(int64_t amount) {
  engine::StrAreaScope scope;
  const std::string text = engine::ToString(engine::NumberToText(amount));
  return text.empty() ? "0" : text;
}

// The step's journal line: WR_EXP$ with the amount, the counterpart's variable name and the
// account in place of %AMNT%, %DESC% and %ACCT%.
Status LineText(const std::string& account, const char* counterpart, int64_t amount,
                std::string* text) {
  *text = StepParam(kParamWrite);
  if (engine::TrimBlanks(*text).empty()) {
    engine::StrAreaScope scope;
    const std::string name = engine::ToString(engine::TaskParamName(kParamWrite));
    return engine::ReportStatus(engine::kBadInputData,
                                engine::StrView(name + " " + CatalogueMessage(kMsgNotDefined)));
  }
  ReplaceAll(text, "%AMNT%", AmountText(amount));
  ReplaceAll(text, "%DESC%", counterpart);
  ReplaceAll(text, "%ACCT%", account);
  return engine::kOk;
}

std::string JournalKey() {
  engine::StrAreaScope scope;
  return engine::ToString(
      engine::KeyValue(kFileJournal, 1, engine::BufferGet(kFileJournal, engine::kHalfCurrent)));
}

// Inserts one journal line from the template, with its relational updates, and logs it. A line
// whose key is blank or on the journal already is refused: the close never writes over an entry.
Status Post(const std::string& account, const char* counterpart, int64_t amount) {
  std::string text;
  Status status = LineText(account, counterpart, amount, &text);
  if (!status.ok()) return status;
  engine::BufferClear(kFileJournal, 0);
  status = engine::EvalStatus(engine::StrView(text));
  if (!status.ok()) return status;
  const std::string key = JournalKey();
  if (engine::TrimBlanks(key).empty()) return Refused(kMsgNoLineKey, {text});
  std::string list;
  status = RelationList(kFileJournal, StepParam(kParamRelopt), &list);
  if (!status.ok()) return status;
  status = engine::SaveWithRelations(engine::kSaveInsert | engine::kSaveKeyCheck, kFileJournal,
                                     engine::StrView(list), engine::StrLit(""));
  if (status == engine::kBadKey) return Refused(kMsgLineTaken, {key});
  if (status.ok()) Log(text);
  return status;
}

// ---- The accounts ------------------------------------------------------------------------

// The detail accounts (codes that fill the code field) whose code is at or after `from` while it
// begins with `prefix`, in code order.
Status DetailAccounts(const CloseRun& run, const std::string& prefix,
                      std::vector<std::string>* codes) {
  std::string from = prefix;
  from.resize(run.code_length, '0');
  return WalkKey(kFileAccounts, 1, from, prefix.empty() ? std::string(1, '\xff') : prefix, [&]() {
    const std::string code = FieldText(kFileAccounts, run.fields.code);
    if (code.size() == run.code_length && code.starts_with(prefix)) {
      codes->push_back(code);
    }
    return true;
  });
}

Status Balance(const CloseRun& run, const std::string& account, int64_t* amount) {
  BalancePair pair;
  const Status status = AccountBalance(run.fields, account, run.open, run.last, "", &pair);
  *amount = pair.debit - pair.credit;
  return status.IsError() ? status : Status(engine::kOk);
}

// The groups of the profit-and-loss model (the second model file: "COBAL<n>2.DAT", n 2 for the
// abbreviated models, else 4).
Status ProfitAndLossGroups(std::vector<ModelLine>* lines) {
  const std::string name = std::string("COBAL") +
                           (engine::EvalInteger(engine::StrLit("_EABR")) != 0 ? "2" : "4") +
                           "2.DAT";
  Status status = engine::ReadDefinition(engine::StrView(name), 1, engine::kDefDat, ':');
  if (!status.ok()) return status;
  status = ModelLines(lines);
  const Status dropped = engine::DropDefinition();
  return status.ok() ? dropped : status;
}

// Step 4: every account of each profit-and-loss group moved to _CPTG$ at its balance, and the sum
// (when not zero) posted from _CTAP$ against _CPTG$. An account under two groups is moved once.
Status Regularise(const CloseRun& run) {
  std::vector<ModelLine> groups;
  Status status = ProfitAndLossGroups(&groups);
  if (!status.ok()) return status;
  std::set<std::string> moved;
  int64_t sum = 0;
  for (const ModelLine& group : groups) {
    std::vector<std::string> codes;
    engine::StrAreaScope scope;
    const StrRef prefixes = engine::StrView(group.prefixes);
    for (uint16_t n = 1; status.ok() && n <= engine::ListCount(prefixes, ','); ++n) {
      const std::string prefix(engine::TrimBlanks(engine::ListField(prefixes, ',', n).view()));
      if (!prefix.empty()) status = DetailAccounts(run, prefix, &codes);
    }
    for (const std::string& code : codes) {
      if (!status.ok()) break;
      if (!moved.insert(code).second) continue;
      int64_t amount = 0;
      status = Balance(run, code, &amount);
      if (status.ok() && amount != 0) {
        status = Post(code, "_CPTG$", amount);
        sum += amount;
      }
    }
    if (status.ok()) status = engine::ProgressStep(kStepUnits);
    if (!status.ok()) return status;
  }
  if (sum == 0) return engine::kOk;
  const std::string result = Variable(engine::StrLit("_CTAP$"));
  if (result.empty()) return Refused(kMsgNoResultAccount, {"_CTAP$"});
  return Post(result, "_CPTG$", -sum);
}

// Step 5: the accounts reset by the transfer 259 (update, batch mode) with WR_EXP$ as the
// expression evaluated for each record.
Status ResetAccounts() {
  const int16_t current = engine::SysWord(engine::kSysCurFil);
  std::string expression = StepParam(kParamWrite);
  std::string params;
  {
    engine::StrAreaScope scope;
    const char quote = expression.find('"') == std::string::npos ? '"' : '\'';
    params = "FILE=" + std::string(engine::FileBaseName(kFileAccounts).view());
    if (!engine::TrimBlanks(expression).empty()) {
      const StrRef quoted = engine::StrQuote(engine::StrView(expression), quote);
      if (quoted.IsStatus()) return engine::StrCheck(quoted);
      params += ":WREXP$=" + std::string(quoted.view());
    }
  }
  engine::TransferRequest request;
  request.params = params;
  request.mode = kTransferReset;
  request.record = [](StrRef) { return engine::ProgressCheck(); };
  const Status status = engine::TransferRun(request);
  engine::SysWordSet(engine::kSysCurFil, current);
  return status;
}

// Step 6: every detail account with a balance moved to _CPTC$ at it.
Status CloseAccounts(const CloseRun& run) {
  std::vector<std::string> codes;
  Status status = DetailAccounts(run, "", &codes);
  char digit = 0;
  for (const std::string& code : codes) {
    if (!status.ok()) break;
    if (code[0] != digit) {
      if (digit != 0) status = engine::ProgressStep(kStepUnits);
      digit = code[0];
    }
    int64_t amount = 0;
    if (status.ok()) status = Balance(run, code, &amount);
    if (status.ok() && amount != 0) status = Post(code, "_CPTC$", amount);
  }
  return status;
}

// Step 7: the accounts for which RD_COND$ holds, each posted against _CPT1$ at the amount RD_EXP$
// gives (all read before the first is posted). 127 when none is.
Status OpenAccounts() {
  const std::string condition = StepParam(engine::kParamReadCondition);
  const std::string expression = StepParam(kParamRead);
  std::vector<std::pair<std::string, int64_t>> lines;
  uint16_t code_field = 0;
  Status status = AcField(kFileAccounts, AcItem::kCode, &code_field);
  if (status.ok())
    status = engine::KeyFind(kFileAccounts, 1, engine::StrLit(""), engine::kFindGreater);
  while (status == engine::kFound || status == engine::kKeyNotFound) {
    bool holds = false;
    status = engine::EvalCondition(engine::StrView(condition), &holds);
    if (status.IsError()) return status;
    if (holds) {
      const int64_t amount = engine::EvalNumber(engine::StrView(expression), &status);
      if (status.IsError()) return status;
      lines.emplace_back(FieldText(kFileAccounts, code_field), amount);
    }
    status = engine::KeyStep(kFileAccounts, engine::kStepNext);
  }
  if (status.IsError()) return status;
  for (const auto& [code, amount] : lines) {
    status = Post(code, "_CPT1$", amount);
    if (!status.ok()) return status;
  }
  return lines.empty() ? Status(engine::kOutOfData) : Status(engine::kOk);
}

Status StepWork(const CloseRun& run, int16_t step) {
  switch (step) {
    case 1:
    case 2:
    case 3:
      return engine::EvalExpressionFile(engine::StrView(kExpressionFiles[step - 1]));
    case kStepLowi:
      return Regularise(run);
    case kStepReset:
      return ResetAccounts();
    case kStepClose:
      return CloseAccounts(run);
    case kStepOpen:
      return OpenAccounts();
    default:
      return BalancesRegenerate(run.next, ShiftYears(run.last, 1));
  }
}

bool SwitchedOn(int16_t step) {
  engine::StrAreaScope scope;
  bool on = false;
  const StrRef name = engine::ListField(kCloseSwitches, ',', static_cast<uint16_t>(step));
  return engine::EvalCondition(name, &on).ok() && on;
}

// ---- Before anything changes -------------------------------------------------------------

Status ReadDates(CloseRun* run) {
  run->open = Variable(kOpenYear);
  run->last = Variable(engine::StrLit("_FINI$"));
  run->next = Variable(engine::StrLit("_FFIN$"));
  if (!IsDateText(run->open) || !IsDateText(run->last) || !IsDateText(run->next) ||
      run->open > run->last || run->next <= run->last) {
    return Declined(kMsgCloseDates,
                    {ShownDate(run->open), ShownDate(run->last), ShownDate(run->next)});
  }
  return engine::kOk;
}

// A close made already is refused: the saved open year begins after the year given, or the
// journal holds an entry that a step would post (the same date and entry number).
Status NotClosedYet(const CloseRun& run) {
  const std::string saved = SavedOpenYear();
  if (!saved.empty() && (run.open < saved || run.next <= saved)) {
    return Declined(kMsgYearClosed, {ShownDate(run.last), ShownDate(saved)});
  }
  const uint16_t prefix_length = engine::KeyLength(kFileJournal, 1, 2);
  for (const int16_t step : {kStepLowi, kStepClose, kStepOpen}) {
    engine::SysWordSet(engine::kSysAux, step);
    if (!SwitchedOn(step)) continue;
    std::string text;
    Status status = LineText("",
                             step == kStepLowi    ? "_CPTG$"
                             : step == kStepClose ? "_CPTC$"
                                                  : "_CPT1$",
                             0, &text);
    if (!status.ok()) continue;  // the step says so when it runs
    engine::BufferClear(kFileJournal, 0);
    if (!engine::EvalStatus(engine::StrView(text)).ok()) continue;
    const std::string prefix = JournalKey().substr(0, prefix_length);
    if (engine::TrimBlanks(prefix).empty()) continue;
    status = engine::KeyFind(kFileJournal, 1, engine::StrView(prefix), 0);
    if (status.IsError()) return status;
    if (status == engine::kFound && JournalKey().starts_with(prefix)) {
      return Declined(kMsgEntryPosted, {ShownDate(prefix.substr(0, 8)),
                                        std::string(engine::TrimBlanks(prefix.substr(8)))});
    }
  }
  engine::SysWordSet(engine::kSysAux, 0);
  return engine::EvalStatus(engine::StrLit("QNC1#=0"));
}

std::string Stamp() {
  const engine::LocalDateTime now = engine::CurrentClock().Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

// Every data file (and its index) copied into a dated folder below the default backup folder.
Status Backup(CloseRun* run) {
  {
    engine::StrAreaScope scope;
    const std::string name = "YearClose-" + run->last + "-" + Stamp();
    run->backup = engine::CurrentFileSystem().DisplayName(
        engine::PathJoin(engine::AppPath(engine::kPathBackRel), engine::StrView(name)).view());
  }
  Status status = engine::MakeFolders(run->backup);
  for (uint8_t file = 1; status.ok() && file <= engine::FileCount(); ++file) {
    status = engine::CopyDataFile(file, run->backup, engine::kCopyBackup);
    if (status == engine::kFileNotFound) status = engine::kOk;
  }
  if (!status.ok()) return status;
  Log(CatalogueMessage(kMsgBackupFolder, {run->backup}));
  return engine::kOk;
}

// When the rollback log could not put the books back: every data file comes back from the backup.
Status RestoreBackup(const CloseRun& run) {
  Status status = engine::FileCloseAll();
  for (uint8_t file = 1; file <= engine::FileCount(); ++file) {
    const Status restored = engine::CopyDataFile(file, run.backup, engine::kCopyRestoreAll);
    if (restored.IsError() && restored != engine::kFileNotFound && status.ok()) status = restored;
  }
  return status;
}

// ---- The close ---------------------------------------------------------------------------

Status RunSteps(const CloseRun& run) {
  Status status;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    engine::SysWordSet(engine::kSysAux, step);
    if (!SwitchedOn(step)) {
      LogStep(step, CatalogueMessage(kMsgCancelled));
    } else {
      status = engine::EvalStatus(engine::StrView(StepParam(kParamSet)));
      if (!status.ok()) {
        LogStep(step, ResultText(status));
        return status;
      }
      LogStep(step, CatalogueMessage(kMsgInProgress));
      engine::SysWordSet(engine::kSysAux, step);
      status = StepWork(run, step);
      engine::SysWordSet(engine::kSysAux, step);
      LogStep(step, ResultText(status));
      if (EndsTheClose(status)) return status;
    }
    status = engine::ProgressStep(kStepUnits);
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

Status Close() {
  // A second close at once would find the year still open: it waits and then finds it closed.
  engine::ExclusiveRun one_at_a_time;
  Status status = TakeBooksLock(&one_at_a_time, kYearCloseRun);
  if (!status.ok()) return status;
  CloseRun run;
  status = ResolveBalanceFields(&run.fields);
  if (!status.ok()) return status;
  run.code_length = CodeLength();
  status = ReadDates(&run);
  if (!status.ok()) return status;
  WritableBooks books;
  if (!books.status().ok()) return books.status();
  StepContexts contexts(kCloseSteps);
  if (!contexts.status().ok()) return contexts.status();
  status = NotClosedYet(run);
  if (!status.ok()) return status;
  ScopedLog log(kCloseLogName);
  if (!log.status().ok()) return log.status();
  status = Backup(&run);
  if (!status.ok()) return status;
  status = engine::ProgressOpen(engine::kProgressDefaultWidth, kStepCount * kStepUnits, false);
  if (!status.ok()) return status;
  const std::string saved_open = Variable(kOpenYear);
  const std::string parameters = ParameterFileText();
  engine::TransactionBegin();
  status = RunSteps(run);
  if (status.ok()) {
    // The new open year is saved before the books commit: a kill between the two leaves the
    // books as before and the year shown closed, which a reopen puts right; never the reverse.
    status = engine::EvalStatus(engine::StrLit("FAPE$=_FFIN$"));
    if (status.ok()) status = SaveOpenYear();
  }
  // A commit that fails rolls back too: either way the books must be as before the close.
  const Status cause = status;
  status = cause.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(cause);
  if (!status.ok()) {
    const Status failure = cause.ok() ? status : cause;
    if (engine::TransactionLeftForNextStart()) {
      // The rollback could not write the books back: the backup copy does.
      const Status restored = RestoreBackup(run);
      // A restore that failed too says so, after the file it could not bring back.
      const std::string said = CatalogueMessage(
          restored.ok() ? kMsgBackupRestored : kMsgBackupNotRestored, {run.backup});
      Log(said);
      status = engine::ReportStatus(restored.ok() ? failure : restored, engine::StrView(said),
                                    !restored.ok());
    } else {
      status = failure;
      Log(CatalogueMessage(kMsgCloseUndone));
      engine::StrAreaScope scope;
      const std::string detail = engine::ToString(engine::DetailText());
      engine::SetDetail(engine::StrView(detail.empty()
                                            ? CatalogueMessage(kMsgCloseUndone)
                                            : detail + "\r\n" + CatalogueMessage(kMsgCloseUndone)));
    }
  }
  // FAPE$ goes back with the books.
  if (!status.ok()) status = PutBackOpenYear(status, saved_open, parameters);
  engine::ProgressClose();
  return status;
}

}  // namespace

uint16_t YearCloseHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const Status status = Close();
  if (EndsTheClose(status)) {
    // The form set FAPE$ to the year it was asked to close: the saved open year stays in force.
    const std::string saved = SavedOpenYear();
    // The session's copy only: the parameter file keeps the saved year for the next start.
    if (!saved.empty()) (void)engine::LangSetText(kOpenYear, engine::StrView(saved));
    return status.code();
  }
  engine::ShowStatus(engine::kOk);
  return engine::kOk;
}

}  // namespace ledger
