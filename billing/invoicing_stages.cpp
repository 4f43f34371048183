// The stages of the invoicing run and the steps that complete an invoice.
#include "billing/invoicing_stages.h"

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_lists.h"
#include "engine/data/relational_update.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"

namespace billing::invoicing {

using engine::Status;
using engine::StrRef;

namespace {

// Parameter numbers of the stage parameters. The value Param reads for one of them follows _AUX,
// which is why WindowRelations and StageTargetFile switch _AUX around their reads.
constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamTarget = engine::TaskParamNumber("TARGET$");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamUntil = engine::TaskParamNumber("EOT_EXP$");
constexpr uint16_t kParamRelations = engine::TaskParamNumber("RELOPT%");
constexpr uint16_t kParamUpdate = engine::TaskParamNumber("UPDFIELDS$");

// What this file keeps between calls, a part of the current engine.
struct InvoicingStagesState {
  // False until SetProgressShown(true), so PollProgress returns 0 and never polls while no
  // progress window is shown.
  bool progress_shown = false;
};

// This state lives in the current engine, not in a global, so each engine keeps its own flag.
InvoicingStagesState& S() { return engine::EnginePart<InvoicingStagesState>(); }

// The file named by the active stage's TARGET$ (bracket-expanded); 163 when it names none.
Status TargetFile(uint8_t* file) {
  std::string name;
  // TARGET$ is bracket-expanded here, so unlike StageTargetFile it may name its file through
  // brackets.
  Status status = ExpandedParam(kParamTarget, &name);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  const std::string trimmed(engine::TrimBlanks(name));
  *file = trimmed.empty() ? 0 : engine::FileByName(engine::StrView(trimmed));
  if (*file == 0) return engine::ReportStatus(engine::kBadInputData, engine::StrLit("TARGET$"));
  return engine::kOk;
}

// The invoicing window's own relational-update list (its RELOPT%, whatever stage is active).
std::string WindowRelations() {
  // _AUX is set to 0 for the read so that Param returns the window's own RELOPT% and not the
  // active stage's. It is then restored so that the active stage stays as it was.
  const int16_t aux = engine::SysWord(engine::kSysAux);
  engine::SysWordSet(engine::kSysAux, 0);
  std::string list = Param(kParamRelations);
  engine::SysWordSet(engine::kSysAux, aux);
  return list;
}

// Entering FOOT runs its SET$, then the expanded WR_EXP$ fills the footer, then the invoice record
// is inserted. Each step runs only when the one before it succeeded.
Status Footer(uint8_t invoice_file) {
  Status status = EnterStage(kFoot);
  std::string write;
  if (status.ok()) status = ExpandedParam(kParamWrite, &write);
  if (status.ok()) status = engine::EvalStatus(engine::StrView(write));
  if (status.ok()) status = InsertInvoiceRecord(invoice_file);
  return status;
}

// One registry record for each record of the invoice whose key 1 begins with the invoice key and
// the current record's line number, when REG's condition holds for it.
Status Registry(uint8_t invoice_file) {
  Status status = EnterStage(kReg);
  uint8_t target = 0;
  if (status.ok()) status = TargetFile(&target);
  std::string condition;
  if (status.ok()) status = ExpandedParam(kParamWrite, &condition);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  // Without a line field the prefix is the invoice key alone, so every record of the invoice is
  // visited. For example, key "1207B" and line "3" give the range "1207B3".
  const uint16_t line_field = engine::FieldByName(invoice_file, engine::kLineFieldName);
  std::string prefix = InvoiceKey(invoice_file);
  if (line_field != 0) prefix += engine::FieldGet(invoice_file, line_field).view();
  const StrRef range = engine::StrView(prefix);
  status = engine::RecListBuild(invoice_file, 1, range, range, engine::kListNoLimit, 0,
                                engine::StrLit(""));
  // An empty range ends in end-of-file. It is taken as zero records, which writes no registry
  // record and is not a failure.
  if (status == engine::kEndOfFile) status = engine::kOk;
  const uint32_t count = status.ok() ? engine::RecListCount(invoice_file) : 0;
  for (uint32_t i = 0; i < count && status.ok(); ++i) {
    status = engine::RecListRead(invoice_file, engine::kHalfBoth, i);
    bool holds = false;
    // The condition is evaluated on each record just read, so it sees that record's fields.
    if (status.ok()) status = engine::EvalCondition(engine::StrView(condition), &holds);
    if (status.ok() && holds) {
      status = engine::SaveWithRelations(engine::kSaveInsert, target, engine::StrLit(""),
                                         engine::StrLit(""));
    }
  }
  // Freed on every path, failures included, because the loop ends on a bad status rather than
  // returning.
  engine::RecListFree(invoice_file);
  return status;
}

// The payments: while EOT_EXP$ holds, WR_EXP$ prepares a payment and it is inserted. The loop
// polls the user's cancel request and gives up after kMostPayments payments.
Status Payments() {
  Status status = EnterStage(kPay);
  uint8_t target = 0;
  if (status.ok()) status = TargetFile(&target);
  if (!status.ok()) return status;
  // EOT_EXP$ is read as written, not bracket-expanded. A blank one is reported as 163 rather than
  // evaluated, because it could never end the loop.
  const std::string until = Param(kParamUntil);
  if (engine::TrimBlanks(until).empty()) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("EOT_EXP$"));
  }
  const std::string write = Param(kParamWrite);
  const std::string relations = Param(kParamRelations);
  // The condition is checked before each payment and n counts the payments inserted. If it still
  // holds after 999 payments (n = 0..998), the check at n = 999 returns the loop failure.
  for (uint32_t n = 0;; ++n) {
    bool more = false;
    status = engine::EvalCondition(engine::StrView(until), &more);
    if (!status.ok() || !more) return status;
    if (n == kMostPayments) {
      return engine::ReportStatus(engine::kLoopFailure, engine::StrLit("EOT_EXP$"));
    }
    // Polling before each payment lets a cancel (122) stop the loop between two inserts.
    status = PollProgress();
    if (status.ok()) status = engine::EvalStatus(engine::StrView(write));
    if (status.ok()) {
      status = engine::SaveWithRelations(engine::kSaveInsert, target, engine::StrView(relations),
                                         engine::StrLit(""));
    }
    if (!status.ok()) return status;
  }
}

Status ScreenUpdate() {
  Status status = EnterStage(kScreenUp);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  const std::string names = Param(kParamUpdate);
  const StrRef list = engine::StrView(names);
  // UPDFIELDS$ is a comma list of window variable names. Names that match no window field are
  // skipped, and the loop stops at the first failing recompute.
  for (uint16_t i = 1; i <= engine::ListCount(list, ',') && status.ok(); ++i) {
    const uint16_t field = WindowField(engine::Trimmed(engine::ListField(list, ',', i).view()));
    if (field != 0) status = engine::FormFieldRecompute(field);
  }
  return status;
}

}  // namespace

void SetProgressShown(bool shown) { S().progress_shown = shown; }

Status PollProgress() { return S().progress_shown ? engine::ProgressPoll() : Status(engine::kOk); }

// _AUX is set before SET$ is read, so the new stage's SET$ is the one evaluated. Stage 0 skips
// SET$, and a blank SET$ is not evaluated.
Status EnterStage(int16_t stage) {
  engine::SysWordSet(engine::kSysAux, stage);
  if (stage == 0) return engine::kOk;
  std::string set;
  Status status = ExpandedParam(kParamSet, &set);
  if (status.ok() && !engine::TrimBlanks(set).empty()) {
    status = engine::EvalStatus(engine::StrView(set));
  }
  return status;
}

uint8_t StageTargetFile(int16_t stage) {
  const int16_t aux = engine::SysWord(engine::kSysAux);
  engine::SysWordSet(engine::kSysAux, stage);
  const std::string name(engine::TrimBlanks(Param(kParamTarget)));
  engine::SysWordSet(engine::kSysAux, aux);
  // A name containing '[' would need expansion in that stage's context, so it counts as no file,
  // as does an empty name.
  if (name.empty() || name.find('[') != std::string::npos) return 0;
  engine::StrAreaScope scope;
  const uint8_t file = engine::FileByName(engine::StrView(name));
  return file != 0 && engine::FileIsOpen(file) ? file : 0;
}

std::string Param(uint16_t n) {
  engine::StrAreaScope scope;
  const StrRef value = engine::TaskParam(n, 0);
  // A parameter that is not set comes back as a status value and is turned into the empty text.
  return value.IsStatus() ? std::string() : std::string(value.view());
}

Status Expand(std::string_view text, std::string* expanded) {
  engine::StrAreaScope scope;
  const StrRef value = engine::BracketExpand(engine::StrView(text), 0, engine::StrLit(""));
  // On failure *expanded is left untouched.
  if (value.IsStatus()) return engine::StrCheck(value);
  *expanded = std::string(value.view());
  return engine::kOk;
}

Status ExpandedParam(uint16_t n, std::string* text) { return Expand(Param(n), text); }

std::string Setting(uint16_t item) {
  engine::StrAreaScope scope;
  // The settings come from the last slot of the run's group. When that group has no slot, every
  // item is empty.
  if (engine::SlotCount(engine::kGroupInvoicingRun) == 0) return {};
  return engine::Trimmed(
      engine::ListField(engine::SlotLast(engine::kGroupInvoicingRun), ',', item).view());
}

// Item i of the list belongs to window field i. With list "A,,C" and fields 1 and 3 filled, the
// result is A and C expanded, joined by "&&". Field 2's empty item is skipped, as is any item that
// expands to blanks.
Status FieldCondition(std::string_view list, std::string* condition) {
  condition->clear();
  engine::StrAreaScope scope;
  const StrRef items = engine::StrView(list);
  const uint16_t count = engine::ListCount(items, ',');
  for (uint16_t i = 1; i <= count; ++i) {
    const std::string item = engine::Trimmed(engine::ListField(items, ',', i).view());
    if (item.empty() || engine::TrimBlanks(engine::FormFieldText(i).view()).empty()) continue;
    std::string expanded;
    const Status status = Expand(item, &expanded);
    if (!status.ok()) return status;
    if (engine::TrimBlanks(expanded).empty()) continue;
    if (!condition->empty()) *condition += "&&";
    *condition += expanded;
  }
  return engine::kOk;
}

std::string JoinConditions(std::string_view a, std::string_view b) {
  std::string joined;
  for (std::string_view part : {a, b}) {
    part = engine::TrimBlanks(part);
    // The "1&&" check comes after trimming. For example, a = " 1&&x>0", b = "" gives "(x>0)", and
    // a = "p", b = "q" gives "(p)&&(q)".
    if (part.substr(0, 3) == "1&&") part.remove_prefix(3);
    if (part.empty()) continue;
    if (!joined.empty()) joined += "&&";
    joined += "(" + std::string(part) + ")";
  }
  return joined;
}

uint16_t WindowField(std::string_view name) {
  const engine::FormScreen* screen = engine::CurrentFormScreen();
  return screen && !name.empty() ? engine::FormFieldByName(*screen, name) : 0;
}

Status StoreWindowField(std::string_view name, StrRef value) {
  const uint16_t field = WindowField(name);
  // A name of no field is success, so optional window fields need no check by callers.
  if (field == 0) return engine::kOk;
  return engine::FormFieldStore(field, value, engine::kStoreTyped);
}

std::string InvoiceKey(uint8_t invoice_file) {
  engine::StrAreaScope scope;
  std::string key;
  // The number comes before the series: number "1207" and series "B" give "1207B". A setting that
  // is empty, a field that is missing or a value that is a status is left out.
  for (const uint16_t item : {kNumberField, kSeriesField}) {
    const std::string name = Setting(item);
    const uint16_t field =
        name.empty() ? 0 : engine::FieldByName(invoice_file, engine::StrView(name));
    if (field == 0) continue;
    const StrRef value = engine::FieldGet(invoice_file, field);
    if (!value.IsStatus()) key += value.view();
  }
  return key;
}

Status InsertInvoiceRecord(uint8_t invoice_file) {
  engine::StrAreaScope scope;
  const std::string given = WindowRelations();
  const StrRef relations = engine::StrView(given);
  // The window's relations are loaded first, and the default list derived from them is the one the
  // insert uses.
  Status status = engine::RelupLoad(invoice_file, relations);
  if (!status.ok()) return status;
  const StrRef list = engine::RelupDefaultList(invoice_file, relations, true);
  if (list.IsStatus()) return engine::StrCheck(list);
  return engine::SaveWithRelations(engine::kSaveInsert, invoice_file, list, engine::StrLit(""));
}

Status CompleteInvoice(uint8_t invoice_file) {
  // Footer comes first because it inserts the invoice record, and Registry then lists the invoice
  // file's records by that key. PREPNEXT only runs its SET$. The first failure skips every later
  // stage.
  Status status = Footer(invoice_file);
  if (status.ok()) status = Registry(invoice_file);
  if (status.ok()) status = Payments();
  if (status.ok()) status = EnterStage(kPrepNext);
  if (status.ok()) status = ScreenUpdate();
  return status;
}

}  // namespace billing::invoicing
