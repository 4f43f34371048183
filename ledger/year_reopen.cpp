// The reopen of a closed year (hook slot 11) under the contexts "UNCLOSE,UNOPEN,REGEN": the
// close's entries on its last day and the opening entries on the next deleted, the open year set
// back a year, and the balances regenerated over both years, all in one transaction. And the
// user parameter file in which the close keeps the open year (FAPE$).
#include <string>

#include "engine/core/diagnostics.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/record_lists.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/language.h"
#include "engine/shell/config_files.h"
#include "engine/shell/paths.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/year_close.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kParameterFileItem = 3;

std::string ParameterFile() {
  engine::StrAreaScope scope;
  const StrRef name = engine::ExpandPathVars(engine::StrTrim(
      engine::ListField(engine::ListField(engine::kConfigFiles, ',', kParameterFileItem), ';', 1),
      engine::kTrimBoth));
  return name.IsStatus() ? std::string() : std::string(name.view());
}

// The items of the parameter file's statement list (lines and ';' items), FAPE$'s left out; its
// value in *saved.
std::string WithoutOpenYear(const std::string& text, std::string* saved) {
  std::string kept;
  std::string joined = text;
  for (char& c : joined) {
    if (c == '\r' || c == '\n') c = ';';
  }
  engine::StrAreaScope scope;
  const StrRef all = engine::StrView(joined);
  for (uint16_t n = 1; n <= engine::ListCount(all, ';'); ++n) {
    const std::string item(engine::TrimBlanks(engine::ListField(all, ';', n).view()));
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    if (equals != std::string::npos &&
        engine::TrimBlanks(std::string_view(item).substr(0, equals)) == kOpenYear.view()) {
      if (saved) {
        engine::StrAreaScope inner;
        saved->assign(engine::TrimBlanks(
            engine::StrUnquote(engine::StrView(item.substr(equals + 1))).view()));
      }
      continue;
    }
    kept += (kept.empty() ? "" : ";") + item;
  }
  return kept;
}

}  // namespace

std::string ParameterFileText() {
  const std::string path = ParameterFile();
  engine::StrAreaScope scope;
  const StrRef text = engine::FileReadAll(engine::StrView(path), 0, engine::kReadToEnd);
  return text.IsStatus() ? std::string() : std::string(text.view());
}

Status WriteParameterFile(const std::string& text) {
  const std::string path = ParameterFile();
  engine::StrAreaScope scope;
  const StrRef name = engine::StrView(path);
  if (!text.empty()) return engine::FileWriteAt(name, engine::kPosReplace, engine::StrView(text));
  return engine::FileExists(name) ? engine::FileDelete(name) : Status(engine::kOk);
}

Status PutBackOpenYear(Status failure, const std::string& open_year,
                       const std::string& parameters) {
  engine::StrAreaScope scope;
  // The variable is only the session's copy of the parameter file: its next load sets it again.
  (void)engine::LangSetText(kOpenYear, engine::StrView(open_year));
  if (ParameterFileText() == parameters) return failure;
  if (WriteParameterFile(parameters).ok()) return failure;
  const std::string said = CatalogueMessage(kMsgOpenYearNotPutBack, {ParameterFile()});
  engine::NoteInLog(engine::StrView(said));
  engine::SetDetail(engine::StrView(said), true);
  return failure;
}

std::string SavedOpenYear() {
  std::string saved;
  (void)WithoutOpenYear(ParameterFileText(), &saved);  // only the saved value is wanted
  return saved;
}

Status SaveOpenYear() {
  std::string text = WithoutOpenYear(ParameterFileText(), nullptr);
  engine::StrAreaScope scope;
  const std::string value(engine::TrimBlanks(engine::LangGetText(kOpenYear).view()));
  if (!value.empty()) {
    const StrRef quoted = engine::StrQuote(engine::StrView(value), '\'');
    if (quoted.IsStatus()) return engine::StrCheck(quoted);
    text += (text.empty() ? "" : ";") + std::string(kOpenYear.view()) + "=" +
            std::string(quoted.view());
  }
  return WriteParameterFile(text);
}

namespace {

constexpr StrRef kReopenSteps = engine::StrLit("UNCLOSE,UNOPEN,REGEN");
constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");

Status Reopen() {
  const std::string closed = FormDate(1);
  const std::string opened = NextDay(closed);
  if (!IsDateText(closed) || opened.empty()) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(closed));
  }
  // Only the close that the saved open year shows can be undone.
  const std::string saved = SavedOpenYear();
  if (!saved.empty() && saved != opened) {
    return engine::ReportStatus(
        engine::kBadUserData,
        engine::StrView(CatalogueMessage(kMsgNotLastClose, {ShownDate(closed), ShownDate(saved)})));
  }
  WritableBooks books;
  if (!books.status().ok()) return books.status();
  StepContexts contexts(kReopenSteps);
  if (!contexts.status().ok()) return contexts.status();
  // Without a close recorded, the journal must show one on that day: reopening a year never
  // closed would move the open year back over books that are still open.
  if (saved.empty()) {
    engine::SysWordSet(engine::kSysAux, 1);
    const std::string condition = StepParam(engine::kParamReadCondition);
    bool found = false;
    Status status = WalkKey(kFileJournal, 1, closed, closed, [&]() {
      bool holds = false;
      found = engine::EvalCondition(engine::StrView(condition), &holds).ok() && holds;
      return !found;
    });
    engine::SysWordSet(engine::kSysAux, 0);
    if (status.IsError()) return status;
    if (!found) {
      return engine::ReportStatus(
          engine::kBadUserData,
          engine::StrView(CatalogueMessage(kMsgNothingToReopen, {ShownDate(closed)})));
    }
  }
  const std::string parameters = ParameterFileText();
  const std::string open_year(engine::TrimBlanks(engine::LangGetText(kOpenYear).view()));
  Status status = engine::ProgressOpen(engine::kProgressDefaultWidth, 0, true);
  if (!status.ok()) return status;
  engine::TransactionBegin();
  for (int16_t step = 1; step <= 2 && status.ok(); ++step) {
    engine::SysWordSet(engine::kSysAux, step);
    const std::string condition = StepParam(engine::kParamReadCondition);
    if (engine::TrimBlanks(condition).empty()) continue;
    const std::string& day = step == 1 ? closed : opened;
    status = engine::ProgressText(engine::StrView(day));
    if (status.ok()) {
      status = engine::RecListDeleteAll(kFileJournal, 1, engine::StrView(day),
                                        engine::StrView(condition));
    }
    if (status == engine::kOutOfData || !status.IsError()) status = engine::kOk;
  }
  const std::string year_start = ShiftYears(opened, -1);
  if (status.ok()) {
    engine::SysWordSet(engine::kSysAux, 3);
    status = engine::LangSetText(kOpenYear, engine::StrView(year_start));
    if (status.ok()) status = engine::EvalStatus(engine::StrView(StepParam(kParamSet)));
  }
  // The balances up to the end of the year that was opened: its opening amounts are gone.
  if (status.ok()) status = BalancesRegenerate(year_start, ShiftYears(closed, 1));
  if (status.ok()) status = SaveOpenYear();
  status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  if (!status.ok()) status = PutBackOpenYear(status, open_year, parameters);
  engine::ProgressClose();
  return status;
}

}  // namespace

uint16_t YearReopenHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const Status status = Reopen();
  if (status.IsError() || status == engine::kUserCanceled || status == engine::kBadUserData) {
    return status.code();
  }
  engine::ShowStatus(engine::kOk);
  return engine::kOk;
}

}  // namespace ledger
