// The invoicing run: groups, invoice conditions, numbering, the notes and their confirmation.
#include "billing/invoicing_run.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "billing/invoicing_stages.h"
#include "engine/core/diagnostics.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/exclusive_run.h"
#include "engine/data/field_ref.h"
#include "engine/data/held_writes.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_index.h"
#include "engine/data/record_lists.h"
#include "engine/data/rollback_log.h"
#include "engine/data/scans.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/language.h"
#include "engine/lang/masks.h"
#include "engine/lang/number.h"
#include "engine/output/device_text.h"
#include "engine/output/print_document.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"

namespace billing {

using engine::Status;
using engine::StrRef;
using namespace invoicing;

namespace {

constexpr uint16_t kParamTarget = engine::TaskParamNumber("TARGET$");
constexpr uint16_t kParamSettings = engine::TaskParamNumber("FD$");
constexpr uint16_t kParamReadCondition = engine::TaskParamNumber("RD_COND$");
constexpr uint16_t kParamUserCondition = engine::TaskParamNumber("USR_COND$");
constexpr uint16_t kParamReadExpression = engine::TaskParamNumber("RD_EXP$");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamDocument = engine::TaskParamNumber("DOC$");
constexpr uint16_t kParamDevice = engine::TaskParamNumber("DEVICE$");
constexpr uint16_t kParamProgress = engine::TaskParamNumber("PROG_MODE$");

constexpr StrRef kConfirmButtons = engine::StrLit("Cancel,Skip,Confirm");
constexpr std::string_view kConfirmDocument = "qnInvSel";
// The run as named to another one that finds it in progress.
constexpr std::string_view kRunName = "invoicing run";
constexpr std::string_view kWaited = "Waited for another invoicing run to finish. ";
constexpr uint16_t kKeyOfNotes = 1;
constexpr uint16_t kKeyOfRange = 2;
enum Choice : int16_t { kCancel = 0, kSkip = 1, kConfirm = 2 };

// What the run made, for its closing summary: each invoice's number and series as shown, and
// the sum of their totals (when the settings name the invoice file's total field).
struct Made {
  std::vector<std::string> invoices;
  int64_t total = 0;
  bool totalled = false;
};

struct Run {
  Made made;
  uint8_t source = 0;
  uint8_t invoice = 0;
  std::string from;  // key-2 range of the source records
  std::string to;
  std::string selection;    // BEGIN's RD_COND$, effective
  std::string group_check;  // BEGIN's USR_COND$, effective
  uint16_t group_field = 0;
  std::string group_operand;  // the grouping field as compared
  bool numeric_group = false;
  // The registry and payments files an invoice's completion writes, when known ahead (0 else).
  uint8_t registry = 0;
  uint8_t payments = 0;
};

// The grouping field compared with a value: texts in quotes (so that codes of letters and empty
// values compare as texts), numbers as numbers.
std::string Comparison(const Run& run, std::string_view op, const std::string& value) {
  if (run.numeric_group) return run.group_operand + std::string(op) + (value.empty() ? "0" : value);
  const char quote = value.find('\'') == std::string::npos ? '\'' : '"';
  return run.group_operand + std::string(op) + quote + value + quote;
}

// Whether a group value is above the previous one, as the conditions compare them (numbers with
// their sign: -3 is above -5).
bool Greater(const Run& run, const std::string& value, const std::string& previous) {
  if (!run.numeric_group) return value > previous;
  const auto number = [](const std::string& text) {
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
  };
  return number(value) > number(previous);
}

std::string GroupValue(const Run& run) {
  engine::StrAreaScope scope;
  return std::string(
      engine::TrimBlanks(engine::ToString(engine::FieldGet(run.source, run.group_field))));
}

// A group waiting to be invoiced: its value and its records in the order of the range's key.
struct Pending {
  std::string value;
  std::vector<uint32_t> records;
};

// The waiting groups above the previous value (all of them without one), in ascending order,
// from one walk of the range: the selection is evaluated once on each record, and each selected
// record, read again as it is on file, goes to the group of its value. A selected record whose
// value is not above the previous one is an internal error (the selection saw it otherwise).
Status Collect(const Run& run, const std::string* previous, std::vector<Pending>* groups) {
  groups->clear();
  std::string condition = run.selection;
  if (previous) condition = JoinConditions(condition, Comparison(run, ">", *previous));
  engine::StrAreaScope scope;
  Status status = engine::RecListBuild(run.source, kKeyOfRange, engine::StrView(run.from),
                                       engine::StrView(run.to), engine::kListNoLimit, 0,
                                       engine::StrView(condition));
  const uint32_t count = status.ok() ? engine::RecListCount(run.source) : 0;
  if (status == engine::kEndOfFile) status = engine::kOk;
  // Group values are ordered as the conditions compare them; equal ones are one group.
  const auto before = [&run](const std::string& a, const std::string& b) {
    return Greater(run, b, a);
  };
  std::map<std::string, std::vector<uint32_t>, decltype(before)> found(before);
  for (uint32_t i = 0; i < count && status.ok(); ++i) {
    status = engine::RecListRead(run.source, engine::kHalfBoth, i);
    if (!status.ok()) break;
    const std::string value = GroupValue(run);
    if (previous && !Greater(run, value, *previous)) {
      status = engine::ReportStatus(engine::kInternalError, engine::StrView(run.group_operand));
      break;
    }
    found[value].push_back(engine::RecListEntry(run.source, i));
  }
  engine::RecListFree(run.source);
  if (!status.ok()) return status;
  groups->reserve(found.size());
  for (auto& [value, records] : found) groups->push_back({value, std::move(records)});
  return engine::kOk;
}

// Whether the confirmation is asked (the window field of setting 6 holds a value that is not 0).
bool ConfirmationAsked() {
  const uint16_t field = WindowField(Setting(kConfirmWindowField));
  if (field == 0) return false;
  engine::StrAreaScope scope;
  const std::string value(engine::TrimBlanks(engine::ToString(engine::FormFieldText(field))));
  Status status;
  return !value.empty() && engine::EvalNumber(engine::StrView(value), &status) != 0 && status.ok();
}

// The confirmation document printed for the note on the source file's current record; on the
// screen the user's button decides, any other device confirms.
Status AskConfirmation(const Run& run, const std::string& document, const std::string& device,
                       Choice* choice) {
  engine::StrAreaScope scope;
  engine::SysWordSet(engine::kSysCurFil, run.source);
  const std::string snapshot = engine::ToString(engine::FileSnapshot(run.source));
  engine::FileCtrl(run.source).key = kKeyOfNotes;
  engine::FileCtrl(run.source).last_status = engine::kFound;
  engine::SysWordSet(engine::kSysCurEdFld, kCancel);
  const std::string labels =
      engine::ToString(engine::SlotGet(engine::kGroupEnvironment, engine::kEnvButtonLabels));
  Status status =
      engine::SlotSet(engine::kGroupEnvironment, engine::kEnvButtonLabels, kConfirmButtons);
  engine::DocumentRunArgs args;
  args.device_text = engine::TrimBlanks(device).empty() ? "CON" : device;
  args.document = engine::TrimBlanks(document).empty() ? std::string(kConfirmDocument) : document;
  std::string suffix =
      args.document.size() > 4 ? args.document.substr(args.document.size() - 4) : "";
  for (char& c : suffix) c = engine::AsciiUpper(c);
  if (suffix == ".PDC") args.document.resize(args.document.size() - 4);
  args.progress_mode = "NONE";
  if (status.ok()) status = engine::DocumentRun(args);
  const bool screen = engine::DeviceKind(engine::StrView(args.device_text)) == engine::kDevScreen;
  *choice = screen ? static_cast<Choice>(engine::SysWord(engine::kSysCurEdFld)) : kConfirm;
  // Display only.
  (void)engine::SlotSet(engine::kGroupEnvironment, engine::kEnvButtonLabels,
                        engine::StrView(labels));
  const Status restored = engine::FileRestore(run.source, engine::StrView(snapshot));
  engine::SysWordSet(engine::kSysCurFil, run.invoice);
  if (status.ok()) status = restored;
  if (status.ok() && *choice != kSkip && *choice != kConfirm) status = engine::kUserCanceled;
  return status;
}

// Takes the first free invoice number from the one prepared: while the invoice key is taken the
// number grows by 1 and is shown in the window. Called under the invoice file's lock.
Status AllocateNumber(const Run& run) {
  engine::StrAreaScope scope;
  const std::string name = Setting(kNumberField);
  const uint16_t field = engine::FieldByName(run.invoice, engine::StrView(name));
  if (field == 0) return engine::ReportStatus(engine::kBadInputData, engine::StrView(name));
  const std::string reference = engine::ToString(engine::FormatFieldRef(run.invoice, field));
  const uint16_t length = engine::FieldDefOf(run.invoice, field).length;
  for (;;) {
    engine::StrAreaScope round;
    const std::string key = InvoiceKey(run.invoice);
    uint32_t taken = 0;
    Status status = engine::RecordCount(run.invoice, kKeyOfNotes, engine::StrView(key),
                                        engine::StrView(key), engine::StrLit(""), &taken);
    if (!status.ok() || taken == 0) return status;
    const std::string stored =
        engine::ToString(engine::FieldGetRaw(run.invoice, field, engine::kHalfCurrent));
    if (stored == std::string(length, '9')) {
      return engine::ReportStatus(engine::kBadInputData, engine::StrView(name));
    }
    int64_t number = 0;
    status = engine::LangGetNumber(engine::StrView(reference), &number);
    if (status.ok()) status = engine::NumberAdd(number, engine::PrecisScale(), &number);
    if (status.ok()) status = engine::LangSetNumber(engine::StrView(reference), number);
    if (status.ok()) status = PollProgress();
    if (status.ok()) {
      status = StoreWindowField(Setting(kNumberWindowField), engine::FieldGet(run.invoice, field));
    }
    if (!status.ok()) return status;
  }
}

// The notes of the invoice's list: each accepted note (records of one key-1 value) gives one
// invoice line. *lines counts the lines written.
Status WriteLines(const Run& run, const std::string& note_condition, const std::string& reading,
                  uint32_t* lines) {
  const std::string document = Param(kParamDocument);
  const std::string device = Param(kParamDevice);
  std::string write;
  Status status = ExpandedParam(kParamWrite, &write);
  const bool confirm = ConfirmationAsked();
  const uint32_t count = engine::RecListCount(run.source);
  uint32_t h = 0;
  while (status.ok() && h < count) {
    engine::StrAreaScope scope;
    status = engine::RecListRead(run.source, engine::kHalfBoth, h);
    bool holds = false;
    if (status.ok()) status = engine::EvalCondition(engine::StrView(note_condition), &holds);
    if (!status.ok() || !holds) break;
    Choice choice = kConfirm;
    status = confirm ? AskConfirmation(run, document, device, &choice) : PollProgress();
    if (!status.ok()) break;
    const bool accepted = choice == kConfirm;
    if (accepted) engine::SysWordSet(engine::kSysLNum, static_cast<int16_t>(*lines + 1));
    status = engine::RecListRead(run.source, engine::kHalfBoth, h);
    const std::string note = engine::ToString(engine::KeyValue(
        run.source, kKeyOfNotes, engine::BufferGet(run.source, engine::kHalfCurrent)));
    uint32_t next = h;
    while (status.ok() && next < count) {
      status = engine::RecListRead(run.source, engine::kHalfBoth, next);
      if (!status.ok()) break;
      const std::string key = engine::ToString(engine::KeyValue(
          run.source, kKeyOfNotes, engine::BufferGet(run.source, engine::kHalfCurrent)));
      if (key != note) break;
      if (accepted) status = engine::EvalStatus(engine::StrView(reading));
      ++next;
    }
    if (status.ok()) status = engine::RecListRead(run.source, engine::kHalfBoth, h);
    h = std::max(next, h + 1);
    engine::SysWordSet(engine::kSysCurFil, run.invoice);
    if (status.ok() && accepted) {
      status = engine::EvalStatus(engine::StrView(write));
      // Any insertion but a clean one (a repeated or bad key too) fails the invoice.
      if (status.ok()) status = InsertInvoiceRecord(run.invoice);
      if (status.ok()) ++*lines;
    }
  }
  return status;
}

// Notes the invoice just completed (the invoice file's current record is its footer).
void NoteMade(Run& run) {
  engine::StrAreaScope scope;
  std::string shown;
  for (const uint16_t item : {kSeriesField, kNumberField}) {
    const std::string name = Setting(item);
    const uint16_t field =
        name.empty() ? 0 : engine::FieldByName(run.invoice, engine::StrView(name));
    if (field == 0) continue;
    const std::string value(
        engine::TrimBlanks(engine::ToString(engine::FieldGet(run.invoice, field))));
    if (!shown.empty() && !value.empty()) shown += ' ';
    shown += value;
  }
  run.made.invoices.push_back(shown);
  const std::string total_name = Setting(kTotalField);
  const uint16_t total =
      total_name.empty() ? 0 : engine::FieldByName(run.invoice, engine::StrView(total_name));
  if (total == 0) return;
  int64_t value = 0;
  const std::string text(
      engine::TrimBlanks(engine::ToString(engine::FieldGet(run.invoice, total))));
  if (!text.empty() && engine::NumberFromText(engine::StrView(text), &value).ok()) {
    run.made.total += value;
    run.made.totalled = true;
  }
}

// Lists those of the records that satisfy the condition now, each read as it is on file, in
// their order; 2 when none does (the empty list is still current).
Status ListHolding(const Run& run, const std::vector<uint32_t>& records,
                   const std::string& condition) {
  Status status = engine::RecListAdopt(run.source, kKeyOfRange, records);
  std::vector<uint32_t> holding;
  const uint32_t count = status.ok() ? engine::RecListCount(run.source) : 0;
  for (uint32_t i = 0; i < count && status.ok(); ++i) {
    engine::StrAreaScope scope;
    status = engine::RecListRead(run.source, engine::kHalfBoth, i);
    bool holds = false;
    if (status.ok()) status = engine::EvalCondition(engine::StrView(condition), &holds);
    // A record deleted meanwhile is no longer waiting.
    if (status == engine::kKeyNotFound) status = engine::kOk;
    if (status.ok() && holds) holding.push_back(engine::RecListEntry(run.source, i));
  }
  engine::RecListFree(run.source);
  if (!status.ok()) return status;
  return engine::RecListAdopt(run.source, kKeyOfRange, holding);
}

// One invoice of the group: its notes, number, lines and completion, in one transaction that
// also holds the invoice file's lock from the search for its number to its last record.
Status Invoice(Run& run, const Pending& group, const std::string& group_condition,
               const std::string& split) {
  Status status = EnterStage(kDelNotes);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  // The notes are selected under the lock of both files, kept until the invoice is written: a
  // note that another writer marked invoiced meanwhile is not selected again.
  engine::TransactionBegin();
  // Its records reach the data files together when it commits, not one write for each change.
  const engine::HoldRecordWrites hold;
  engine::SysWordSet(engine::kSysCurFil, run.invoice);
  status = engine::TransactionNote(run.invoice, engine::kNoRecord);
  if (status.ok()) status = engine::TransactionNote(run.source, engine::kNoRecord);
  // So are the registry and payments files its completion writes: all of them reach the rollback
  // file together, before the first change, instead of one step for each file.
  for (const uint8_t file : {run.registry, run.payments}) {
    if (status.ok() && file != 0) status = engine::TransactionNote(file, engine::kNoRecord);
  }
  // The group's records that still wait, looked at again under the lock.
  if (status.ok()) status = ListHolding(run, group.records, JoinConditions(group_condition, split));
  // The notes it marks are noted ahead, so that their images reach the rollback file in one step
  // instead of one for each mark.
  for (uint32_t i = 0; status.ok() && i < engine::RecListCount(run.source); ++i) {
    status = engine::TransactionNote(run.source, engine::RecListEntry(run.source, i));
  }
  std::string note_condition;
  if (status.ok()) status = engine::RecListRead(run.source, engine::kHalfBoth, 0);
  if (status.ok()) status = FieldCondition(Param(kParamUserCondition), &note_condition);
  const std::string reading = Param(kParamReadExpression);
  // No note left to invoice is no failure: the transaction ends with nothing written.
  const bool none = status == engine::kEndOfFile;
  if (status.ok()) status = EnterStage(kInvoice);
  uint32_t lines = 0;
  engine::SysWordSet(engine::kSysCurFil, run.invoice);
  if (status.ok()) status = AllocateNumber(run);
  if (status.ok()) status = WriteLines(run, note_condition, reading, &lines);
  engine::RecListFree(run.source);
  engine::SysWordSet(engine::kSysCurFil, run.invoice);
  if (status.ok() && lines > 0) status = CompleteInvoice(run.invoice);
  if (none) status = engine::kOk;
  status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  if (status.ok() && lines > 0) NoteMade(run);
  return status == engine::kEndOfFile ? Status(engine::kOk) : status;
}

// A customer's group: its invoice conditions (a record that no condition collected so far
// covers brings CUSTOMER's RD_COND$ for it), then one invoice for each.
Status Group(Run& run, const Pending& group) {
  const std::string group_condition =
      JoinConditions(run.selection, Comparison(run, "==", group.value));
  Status status = EnterStage(kCustomer);
  if (!status.ok()) return status;
  const std::string split = Param(kParamReadCondition);
  std::vector<std::string> splits;
  {
    engine::StrAreaScope scope;
    status = engine::RecListAdopt(run.source, kKeyOfRange, group.records);
    const uint32_t count = status.ok() ? engine::RecListCount(run.source) : 0;
    if (status == engine::kEndOfFile) status = engine::kOk;
    for (uint32_t i = 0; i < count && status.ok(); ++i) {
      status = engine::RecListRead(run.source, engine::kHalfBoth, i);
      if (status == engine::kKeyNotFound) {  // deleted meanwhile: no longer waiting
        status = engine::kOk;
        continue;
      }
      bool covered = false;
      for (auto c = splits.rbegin(); c != splits.rend() && status.ok() && !covered; ++c) {
        status = engine::EvalCondition(engine::StrView(*c), &covered);
      }
      std::string expanded;
      if (status.ok() && !covered) status = Expand(split, &expanded);
      if (status.ok() && !covered) splits.push_back(expanded);
    }
    engine::RecListFree(run.source);
  }
  if (!status.ok()) return status;
  if (splits.empty())
    return engine::ReportStatus(engine::kInternalError, engine::StrLit("RD_COND$"));
  for (const std::string& c : splits) {
    status = Invoice(run, group, group_condition, c);
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

// Steps 2 to 4 of the run.
Status Groups(Run& run) {
  engine::StrAreaScope scope;
  // The window's fields from the first one named are stored again, as if typed.
  const uint16_t first = WindowField(Setting(kFirstStoredField));
  const engine::FormScreen* screen = engine::CurrentFormScreen();
  Status status = engine::kOk;
  for (uint16_t f = first; first != 0 && screen && f <= screen->fields.size() && status.ok(); ++f) {
    const std::string value = engine::ToString(engine::FormFieldText(f));
    status = engine::FormFieldStore(f, engine::StrView(value), engine::kStoreTyped);
  }
  if (!status.ok()) return status;
  for (auto [item, text] : {std::pair{kRangeStart, &run.from}, std::pair{kRangeEnd, &run.to}}) {
    const std::string expression = Setting(item);
    const StrRef value = engine::EvalText(engine::StrView(expression));
    if (value.IsStatus()) return engine::StrCheck(value);
    *text = std::string(value.view());
  }
  status = FieldCondition(Param(kParamReadCondition), &run.selection);
  if (status.ok()) status = FieldCondition(Param(kParamUserCondition), &run.group_check);
  if (!status.ok()) return status;
  const std::string group_name = Setting(kGroupField);
  run.group_field = engine::FieldByName(run.source, engine::StrView(group_name));
  if (run.group_field == 0) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(group_name));
  }
  const std::string reference =
      engine::ToString(engine::FormatFieldRef(run.source, run.group_field));
  const char type = engine::FieldDefOf(run.source, run.group_field).type;
  run.numeric_group = type == 'N' || (type >= '1' && type <= '9');
  run.group_operand = run.numeric_group ? reference : "FN$TRIM(" + reference + ")";
  // The groups come from one walk of the range. A walk after them looks for groups above the
  // last one that began to wait meanwhile, until one finds none.
  run.registry = StageTargetFile(kReg);
  run.payments = StageTargetFile(kPay);
  std::string previous;
  bool started = false;
  for (;;) {
    std::vector<Pending> groups;
    status = Collect(run, started ? &previous : nullptr, &groups);
    if (!status.ok() || groups.empty()) return status;
    for (const Pending& group : groups) {
      previous = group.value;
      started = true;
      // The group's first record is the current one for its check, as the walk found it.
      status = engine::RecListAdopt(run.source, kKeyOfRange, group.records);
      if (status.ok()) status = engine::RecListRead(run.source, engine::kHalfBoth, 0);
      if (status == engine::kKeyNotFound) status = engine::kOk;  // deleted meanwhile
      engine::RecListFree(run.source);
      bool wanted = true;
      if (status.ok()) status = engine::EvalCondition(engine::StrView(run.group_check), &wanted);
      if (status.ok() && wanted) status = PollProgress();
      if (status.ok() && wanted) status = Group(run, group);
      if (!status.ok()) return status;
    }
  }
}

// What the run made, in one sentence: the count, the numbers and the total.
std::string Summary(const Made& made) {
  if (made.invoices.empty()) {
    return "No invoice made: no delivery note of that range waits to be invoiced.";
  }
  std::string text = made.invoices.size() == 1 ? "1 invoice made: " + made.invoices.front()
                                               : std::to_string(made.invoices.size()) +
                                                     " invoices made: " + made.invoices.front() +
                                                     " to " + made.invoices.back();
  if (made.totalled) {
    engine::StrAreaScope scope;
    const StrRef amount = engine::ApplyMask(engine::StrLit("###,###,###,##0.00"),
                                            engine::NumberToText(made.total), engine::kMaskDefault);
    if (!amount.IsStatus())
      text += ", " + std::string(engine::TrimBlanks(amount.view())) + " in total";
  }
  return text + ".";
}

}  // namespace

Status InvoicingRun() {
  engine::StrAreaScope scope;
  const std::string contexts =
      engine::ToString(engine::SlotGet(engine::kGroupDiagnostics, engine::kDiagContextNames));
  Status status =
      engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames, kStageNames);
  if (status.ok()) status = EnterStage(kBegin);
  Run run;
  std::string target;
  if (status.ok()) status = ExpandedParam(kParamTarget, &target);
  if (status.ok()) {
    const std::string name(engine::TrimBlanks(target));
    run.source = name.empty() ? 0 : engine::FileByName(engine::StrView(name));
    run.invoice = engine::ResolveFile(0);
    if (run.source == 0)
      status = engine::ReportStatus(engine::kBadInputData, engine::StrLit("TARGET$"));
  }
  std::string settings;
  if (status.ok()) status = ExpandedParam(kParamSettings, &settings);
  if (status.ok()) status = engine::SlotPush(engine::kGroupInvoicingRun, engine::StrView(settings));
  if (status.ok()) {
    // PROG_MODE$ 'NONE' runs without the progress window (and without its cancel request).
    const std::string progress(engine::TrimBlanks(Param(kParamProgress)));
    const bool shown = progress != "NONE" && progress != "none";
    SetProgressShown(shown);
    if (shown) status = engine::ProgressOpen(engine::kProgressDefaultWidth, 0, false);
    // One run at a time on an invoice file: a second would find the same notes waiting.
    engine::ExclusiveRun one_at_a_time;
    if (status.ok()) {
      status = one_at_a_time.Take(run.invoice, kRunName, [shown](const std::string& message) {
        if (shown) (void)engine::ProgressText(engine::StrView(message));  // display only
      });
    }
    // The procedures the stages call for each note and invoice are read once for the run.
    const engine::ProcedureFilesKept procedures;
    if (status.ok()) status = Groups(run);
    const Status ended = EnterStage(kEnd);
    if (status.ok()) status = ended;
    // A run that went through says what it made, on the screen and in the log; one that failed
    // is shown by its caller, after the invoices it made were kept.
    // A run the user stopped says so, and what it made before.
    const bool stopped = status == engine::kUserCanceled;
    if (status.ok() || status == engine::kEndOfFile || stopped) {
      std::string summary = stopped
                                ? "Stopped at your request. " +
                                      (run.made.invoices.empty() ? std::string("No invoice made.")
                                                                 : Summary(run.made))
                                : Summary(run.made);
      if (one_at_a_time.waited()) summary = std::string(kWaited) + summary;
      engine::NoteInLog(engine::StrView("Invoicing run: " + summary));
      engine::ShowMessage(engine::StrView(summary), engine::StrLit("Invoicing run"),
                          engine::kBoxInformation);
    }
    engine::ProgressClose();
    SetProgressShown(false);
    (void)engine::SlotPop(engine::kGroupInvoicingRun);  // the run's own settings, pushed above
  }
  (void)EnterStage(0);  // stage 0 only sets the word
  // Diagnostics only.
  (void)engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames,
                        engine::StrView(contexts));
  return status == engine::kEndOfFile || status == engine::kUserCanceled ? Status(engine::kOk)
                                                                         : status;
}

}  // namespace billing
