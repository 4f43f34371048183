// The schedule generator and the PaymentsMaintenance window.
#include "modules/payments/payment_schedule.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_lists.h"
#include "engine/data/relational_update.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/language.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/record_windows/documents.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/forms.h"
#include "engine/ui/lines_buffer.h"
#include "engine/ui/lines_grid.h"
#include "engine/ui/window_layer.h"
#include "modules/payments/pay_date.h"

namespace payments {

using engine::Status;
using engine::StrRef;

namespace {

// The variables IDATE$, VNE, VCD and VCM that these fields fill are read back by GenerateLines.
constexpr StrRef kGeneratorTitle = engine::StrLit("Payment schedule");
constexpr StrRef kGeneratorFields = engine::StrLit(
    "'First due date:':'D8':IDATE$:IDATE$,'Instalments:':'N2':VNE:VNE,"
    "'Days between:':'N2':VCD:VCD,'Months between:':'N2':VCM:VCM");
constexpr StrRef kGridFields = engine::StrLit("'Due date':'D8','Amount':'29'");
// The limit 36 matches kMaxInstalments.
constexpr StrRef kCountRule = engine::StrLit("Instalments: 1 to 36");
constexpr int kAmountDecimals = 2;
// These are positions in the comma list of the task line: item 9 is the expression of the document
// key and item 8 the expression evaluated after saving.
constexpr uint16_t kDocumentItem = 9;
constexpr uint16_t kAfterItem = 8;
// The value the aux system word takes while the grid's task parameters and the schedule file are
// read.
constexpr int16_t kGridContext = 2;

constexpr uint16_t kParamTarget = engine::TaskParamNumber("TARGET$");
constexpr uint16_t kParamFields = engine::TaskParamNumber("STRUCT$");
constexpr uint16_t kParamGrid = engine::TaskParamNumber("ACBOUND$");
constexpr uint16_t kParamWindow = engine::TaskParamNumber("WINNAME$");
constexpr uint16_t kParamMaxLines = engine::TaskParamNumber("MAXLIN%");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");

// A scaled number of the engine at two decimals, and back.
int64_t ToCents(int64_t scaled) {
  // Above two decimals each step rounds half away from zero. At precision 4, 123456 (12.3456)
  // becomes 12346 and then 1235, which is 12.35. Below two decimals the value is scaled up: at
  // precision 0, 12 becomes 1200.
  int64_t cents = scaled;
  for (int p = engine::Precis(); p > kAmountDecimals; --p) {
    cents = (cents + (cents >= 0 ? 5 : -5)) / 10;
  }
  for (int p = engine::Precis(); p < kAmountDecimals; ++p) cents *= 10;
  return cents;
}
std::string CentsText(int64_t cents) {
  char text[32];
  const int64_t whole = cents / 100;
  // The sign lives in whole. For -50 the whole part is 0, so the "-" is added explicitly, giving
  // "-0.50"; -150 gives "-1.50".
  const int64_t part = (cents < 0 ? -cents : cents) % 100;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 && whole == 0 ? "-" : "",
                static_cast<long long>(whole), static_cast<long long>(part));
  return text;
}

// An amount in cents as the number it is at the current precision.
Status ScaledFromCents(int64_t cents, int64_t* scaled) {
  // The conversion goes through the text so that the engine's own number parsing applies the
  // current precision.
  return engine::NumberFromText(engine::StrView(CentsText(cents)), scaled);
}

// Where the schedule lives: the file and its date, amount and line-number fields.
struct ScheduleFile {
  // A file number of 0 means that no file of that name exists.
  uint8_t file = 0;
  std::string writing;  // WR_EXP$: evaluated for every line before it is inserted
  uint16_t date = 0;
  uint16_t amount = 0;
  uint16_t line = 0;
  // Set only when this code opened the file, so that PaymentsMaintenance closes only what it
  // opened.
  bool opened_here = false;
};

Status FindScheduleFile(ScheduleFile* out) {
  engine::StrAreaScope scope;
  // PaymentsMaintenance calls this while aux holds the grid context, so TARGET$, STRUCT$ and
  // WR_EXP$ are read from that context. STRUCT$ names the date field first and the amount field
  // second.
  const StrRef target = engine::StrTrim(engine::TaskParam(kParamTarget, 0), engine::kTrimBoth);
  out->file = engine::FileByName(target);
  if (out->file == 0) return engine::ReportStatus(engine::kBadInputData, engine::StrLit("TARGET$"));
  const StrRef fields = engine::TaskParam(kParamFields, 0);
  out->date = engine::FieldByName(
      out->file, engine::StrTrim(engine::ListField(fields, ',', 1), engine::kTrimBoth));
  out->amount = engine::FieldByName(
      out->file, engine::StrTrim(engine::ListField(fields, ',', 2), engine::kTrimBoth));
  out->line = engine::FieldByName(out->file, engine::kLineFieldName);
  const StrRef writing = engine::TaskParam(kParamWrite, 0);
  if (!writing.IsStatus()) out->writing = std::string(writing.view());
  // All three fields must exist before the file is opened.
  if (out->date == 0 || out->amount == 0 || out->line == 0) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("STRUCT$"));
  }
  if (engine::FileIsOpen(out->file)) return engine::kOk;
  out->opened_here = true;
  return engine::FileOpen(out->file, 0);
}

Status LoadLines(const ScheduleFile& f, const std::string& key, std::vector<ScheduleLine>* lines) {
  engine::StrAreaScope scope;
  const StrRef prefix = engine::StrView(key);
  // The key serves as both the lower and the upper bound, so only the document's records are
  // listed. kEndOfFile means the document has no stored lines, which is not an error.
  Status status =
      engine::RecListBuild(f.file, 1, prefix, prefix, engine::kListNoLimit, 0, engine::StrLit(""));
  if (status == engine::kEndOfFile) {
    engine::RecListFree(f.file);
    return engine::kOk;
  }
  if (!status.ok()) return status;
  for (uint32_t i = 0; i < engine::RecListCount(f.file); ++i) {
    // The mark and release around each record keep the string area from growing with the record
    // count.
    const uint16_t mark = engine::StrAreaMark();
    const StrRef number = engine::RecListField(f.file, i, f.line);
    // Records whose line number is not positive are not schedule lines and are skipped.
    if (engine::StrToInt(engine::StrTrim(number, engine::kTrimBoth)) > 0) {
      lines->push_back(
          {std::string(engine::StrTrim(engine::RecListField(f.file, i, f.date), 3).view()),
           std::string(engine::StrTrim(engine::RecListField(f.file, i, f.amount), 3).view())});
    }
    engine::StrAreaRelease(mark);
  }
  engine::RecListFree(f.file);
  return engine::kOk;
}

// Replaces the document's stored lines by `lines`, whole or not at all.
Status SaveLines(const ScheduleFile& f, const std::string& key,
                 const std::vector<ScheduleLine>& lines) {
  engine::StrAreaScope scope;
  // All stored records of the key are deleted, then lines are inserted numbered from 1 in grid
  // order. Any failure rolls back the whole transaction, so the old lines stay. An empty list only
  // deletes.
  engine::TransactionBegin();
  Status status = engine::RecListDeleteAll(f.file, 1, engine::StrView(key), engine::StrLit(""));
  for (size_t n = 0; status.ok() && n < lines.size(); ++n) {
    // The buffer is cleared so that no field of the previous line carries over into this one.
    engine::BufferClear(f.file, 1);
    status = engine::KeyFieldsSet(f.file, 1, engine::StrView(key));
    const std::string number = std::to_string(n + 1);
    if (status.ok()) status = engine::FieldSet(f.file, f.line, engine::StrView(number));
    if (status.ok()) status = engine::FieldSet(f.file, f.date, engine::StrView(lines[n].date));
    if (status.ok()) status = engine::FieldSet(f.file, f.amount, engine::StrView(lines[n].amount));
    // WR_EXP$ is evaluated with the line's key, number, date and amount already in the buffer, and
    // it runs before the insert.
    if (status.ok() && !f.writing.empty()) status = engine::EvalStatus(engine::StrView(f.writing));
    if (status.ok()) {
      status = engine::SaveWithRelations(engine::kSaveInsert, f.file, engine::StrLit(""),
                                         engine::StrLit(""));
    }
  }
  if (!status.ok()) return engine::TransactionRollBack(status);
  return engine::TransactionCommit();
}

// The lines of the grid being confirmed, blank ones left out.
std::vector<ScheduleLine> GridLines() {
  std::vector<ScheduleLine> lines;
  const engine::LinesBuffer* b = engine::LinesCurrent();
  // Without a current lines buffer the result is empty. Cells are trimmed of spaces at both ends,
  // and an all-space cell becomes empty.
  for (uint16_t line = 1; b && line <= b->last(); ++line) {
    if (b->IsBlank(line)) continue;
    const auto trimmed = [](std::string_view cell) {
      const size_t first = cell.find_first_not_of(' ');
      if (first == std::string_view::npos) return std::string();
      return std::string(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    };
    lines.push_back({trimmed(b->Cell(line, 1)), trimmed(b->Cell(line, 2))});
  }
  return lines;
}

// What the grid's confirmation hands over to the window's caller.
// What this file keeps between calls, a part of the current engine.
struct PaymentScheduleState {
  // Points to PaymentsMaintenance's vector only while the grid runs modally; otherwise it is null,
  // and GridConfirmed only sets was_confirmed.
  std::vector<ScheduleLine>* confirmed = nullptr;
  bool was_confirmed = false;
};

// The state lives in the current engine, not in a static.
PaymentScheduleState& S() { return engine::EnginePart<PaymentScheduleState>(); }

// The schedule as confirmed must be one: a line the user began and left without an amount is
// none (dropped); every other line has a date and an amount; and the amounts add up to the
// document's total (IMP#). 126 with what is wrong otherwise, and the grid stays open.
Status ScheduleChecked(std::vector<ScheduleLine>* lines) {
  std::vector<ScheduleLine> kept;
  int64_t sum = 0;
  // A line whose amount is empty, zero or unreadable is dropped without an error. Sums are
  // compared in cents: three lines of 33.33 against a total of 100.00 give 9999 against 10000 and
  // the message. A zero total skips the comparison. *lines is replaced only on success.
  for (const ScheduleLine& line : *lines) {
    int64_t amount = 0;
    engine::StrAreaScope scope;
    const bool has_amount = !line.amount.empty() &&
                            engine::NumberFromText(engine::StrView(line.amount), &amount).ok() &&
                            amount != 0;
    if (!has_amount) continue;
    if (line.date.empty()) {
      return engine::ReportStatus(engine::kBadUserData,
                                  engine::StrLit("Every instalment needs its date"));
    }
    sum += ToCents(amount);
    kept.push_back(line);
  }
  int64_t total = 0;
  (void)engine::VarNumber(engine::StrLit("IMP#"), &total);  // unset: no total to agree with
  if (ToCents(total) != 0 && sum != ToCents(total)) {
    return engine::ReportStatus(
        engine::kBadUserData,
        engine::StrView("The instalments add up to " + CentsText(sum) + "; the total to pay is " +
                        CentsText(ToCents(total)) + ": change the amounts so that they agree"));
  }
  *lines = std::move(kept);
  return engine::kOk;
}

uint16_t GridConfirmed(uint16_t action_class) {
  // Other action classes pass through untouched. A failed check returns its code, which keeps the
  // grid open.
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  std::vector<ScheduleLine> lines = GridLines();
  const Status checked = ScheduleChecked(&lines);
  if (!checked.ok()) return checked.code();
  if (S().confirmed) *S().confirmed = std::move(lines);
  S().was_confirmed = true;
  return engine::kNothing;
}

}  // namespace

// On any failure the lines are cleared, so the caller never sees a partial schedule.
Status GenerateLines(std::vector<ScheduleLine>* lines) {
  lines->clear();
  int16_t count = 0;
  int16_t days = 0;
  int16_t months = 0;
  int64_t total = 0;
  // An unset variable leaves its 0, which the checks below refuse with their own message.
  (void)engine::VarInteger(engine::StrLit("VNE"), &count);
  (void)engine::VarInteger(engine::StrLit("VCD"), &days);
  (void)engine::VarInteger(engine::StrLit("VCM"), &months);
  (void)engine::VarNumber(engine::StrLit("IMP#"), &total);
  if (count < 1 || count > kMaxInstalments) {
    return engine::ReportStatus(engine::kBadUserData, kCountRule);
  }
  engine::StrAreaScope scope;
  const StrRef first = engine::EvalText(engine::StrLit("IDATE$"));
  if (first.IsStatus()) return engine::StrCheck(first);
  const std::string first_date(first.view());
  // The total is split in cents, and the last instalment takes the remainder.
  const std::vector<int64_t> amounts = InstalmentAmounts(ToCents(total), count);
  for (int32_t n = 1; n <= count; ++n) {
    const uint16_t mark = engine::StrAreaMark();
    // With delay 0, instalment 1 falls on IDATE$ itself. With days 30, instalment 3 falls 60 days
    // after it. No pay days are given, so the dates are not moved.
    const StrRef date =
        PayDate(engine::StrView(first_date), 0, days, months, n, engine::StrLit(""));
    // An empty date means IDATE$ does not validate; the report shows the text as typed.
    if (date.IsStatus() || date.empty()) {
      engine::StrAreaRelease(mark);
      lines->clear();
      return engine::ReportStatus(engine::kBadInputData, engine::StrView(first_date));
    }
    lines->push_back({std::string(date.view()), CentsText(amounts[size_t(n - 1)])});
    engine::StrAreaRelease(mark);
    // After the loop, VNEX holds the count and C# holds the first instalment's amount at the
    // engine's precision.
    Status status = engine::LangSetWhole(engine::StrLit("VNEX"), n);
    int64_t first_amount = 0;
    if (status.ok()) status = ScaledFromCents(amounts.front(), &first_amount);
    if (status.ok()) status = engine::LangSetNumber(engine::StrLit("C#"), first_amount);
    if (!status.ok()) {
      lines->clear();
      return status;
    }
  }
  return engine::kOk;
}

Status GenerateSchedule(std::vector<ScheduleLine>* lines) {
  // A kBadUserData answer is shown and the form is asked for again. Any other status, including
  // success or a failure of AcceptForm itself, ends the loop.
  for (;;) {
    const engine::AcceptResult result = engine::AcceptForm(kGeneratorTitle, kGeneratorFields);
    if (!result.status.ok()) return result.status;
    const Status status = GenerateLines(lines);
    if (status != engine::kBadUserData) return status;
    engine::ShowStatus(status);
  }
}

Status PaymentsMaintenance(StrRef parameters) {
  // The schedule's dates depend on PayDate$, so the window refuses to open when the function is
  // not registered.
  if (engine::FunctionFind(kPayDateName) == 0) {
    return engine::ReportStatus(engine::kFeatureRemoved, engine::StrLit("PayDate$ Not Defined"));
  }
  engine::StrAreaScope scope;
  // The key is item 9 of the parameters, with brackets expanded and the result evaluated. Its text
  // is copied into key before the string area is used further.
  const StrRef expanded = engine::BracketExpand(engine::ListField(parameters, ',', kDocumentItem),
                                                0, engine::StrLit(""));
  if (expanded.IsStatus()) return engine::StrCheck(expanded);
  const StrRef key_value = engine::EvalText(expanded);
  if (key_value.IsStatus()) return engine::StrCheck(key_value);
  const std::string key(key_value.view());
  // The document's key is empty when the form names no document on file: the user is told, and
  // may type another.
  if (engine::StrTrim(key_value, engine::kTrimBoth).empty()) {
    return engine::ReportStatus(
        engine::kBadUserData,
        engine::StrLit("There is no such document on file: type the number and the series of one"));
  }
  const std::string after(engine::ListField(parameters, ',', kAfterItem).view());
  // The grid's parameters come from its own context (the second of the task's context list), else
  // from the task's.
  const int16_t aux = engine::SysWord(engine::kSysAux);
  engine::SysWordSet(engine::kSysAux, kGridContext);
  StrRef grid_fields = engine::TaskParam(kParamGrid, 0);
  if (grid_fields.IsStatus() || grid_fields.empty()) grid_fields = kGridFields;
  const std::string fields_text(grid_fields.view());
  StrRef title = engine::TaskParam(kParamWindow, 0);
  const std::string title_text(title.IsStatus() || title.empty() ? kGeneratorTitle.view()
                                                                 : title.view());
  const int32_t max_param = engine::StrToInt(engine::TaskParam(kParamMaxLines, 0));
  // A missing or non-positive MAXLIN% falls back to the engine's default line count.
  const uint16_t max_lines =
      max_param > 0 ? static_cast<uint16_t>(max_param) : engine::kDefaultMaxLines;

  ScheduleFile f;
  Status status = FindScheduleFile(&f);
  engine::SysWordSet(engine::kSysAux, aux);
  std::vector<ScheduleLine> lines;
  if (status.ok()) status = LoadLines(f, key, &lines);
  // The generator form appears only when the document has no stored lines.
  if (status.ok() && lines.empty()) status = GenerateSchedule(&lines);
  std::vector<ScheduleLine> confirmed;
  bool was_confirmed = false;
  if (status.ok()) {
    uint16_t buffer = engine::kLinesBuffers;
    // The visible rows are capped at max_lines.
    const uint16_t rows = static_cast<uint16_t>(std::min<size_t>(lines.size(), max_lines));
    std::vector<std::vector<std::string>> cells;
    for (const ScheduleLine& line : lines) cells.push_back({line.date, line.amount});
    status = engine::LinsGridPadCreate(engine::StrView(title_text), engine::StrView(fields_text),
                                       rows, max_lines, nullptr, &GridConfirmed, &buffer, cells);
    if (status.ok()) {
      // The pointer is set just for the modal run and cleared afterwards, so GridConfirmed never
      // writes into this vector once the function returns.
      S().confirmed = &confirmed;
      S().was_confirmed = false;
      status = engine::WinRunModal(engine::WinTop());
      S().confirmed = nullptr;
      was_confirmed = S().was_confirmed;
    }
  }
  // Closing the grid without confirming saves nothing. Confirming with every line dropped saves an
  // empty list, which deletes the stored lines.
  if (status.ok() && !was_confirmed) status = engine::kUserCanceled;
  if (status.ok()) status = SaveLines(f, key, confirmed);
  // A file opened here is closed even after a failure; its close status is reported only when
  // nothing failed before it.
  if (f.opened_here) {
    const Status closed = engine::FileClose(f.file);
    if (status.ok()) status = closed;
  }
  // The expression from item 8 runs only after the schedule has been saved.
  if (status.ok() && !after.empty()) {
    const StrRef effects = engine::BracketExpand(engine::StrView(after), 0, engine::StrLit(""));
    status = effects.IsStatus() ? engine::StrCheck(effects) : engine::EvalStatus(effects);
  }
  return status;
}

// Runs on form confirmation, taking the completion task line as the comma list of parameters.
uint16_t PaymentsHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const std::string line = engine::CompletionTaskLine();
  const Status status = PaymentsMaintenance(engine::StrView(line));
  // A cancelled schedule saved nothing: the form closes as after any other answer.
  return status == engine::kUserCanceled ? engine::kOk : status.code();
}

// Only PayDate$ is registered; the window is reached through PaymentsHook.
Status RegisterPayments() { return RegisterPayDate(); }

}  // namespace payments
