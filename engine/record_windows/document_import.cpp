// Importing lines into a document window (IMP, in line editing): one of the import choices of
// MNU_IMPORT$ names a definition of LOAD_IMPORT$; its form (ACBOUND$) asks what the lines need,
// then its SET$, RD_COND$, WR_EXP$ and EOT_EXP$ make the lines. Each line is made as the user
// would type it: a new line at the end, its record buffer filled by WR_EXP$, the line's fields
// recomputed from it, and the line stored as the window stores lines (in navigation mode it is
// written then).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/language.h"
#include "engine/lang/number.h"
#include "engine/record_windows/document_window.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/select_window.h"

namespace engine::documents_internal {

using namespace forms_internal;

namespace {

constexpr uint16_t kImportTitle = 58;
// Steps of one import at most: a definition whose end condition never holds stops here.
constexpr uint32_t kMaxImportSteps = 10000;

// What an import definition gives.
struct ImportDefinition {
  std::string form;  // ACBOUND$ with the definition's other values as its options
  std::string start;
  std::string step;
  std::string record;
  std::string until;
};

std::string DefinitionItem(const std::string& name) {
  StrAreaScope scope;
  const StrRef value = ParamCopy(SlotLast(kGroupDefinitionStack), StrView(name));
  return value.IsStatus() ? std::string() : std::string(value.view());
}

// Reads the definition of a task line "file;record" (or "file" alone: all its records).
Status LoadImport(const std::string& task_line, ImportDefinition* out) {
  StrAreaScope scope;
  const std::string file = Trimmed(task_line.substr(0, task_line.find(';')));
  const size_t at = task_line.find(';');
  const std::string record_text = at == std::string::npos ? "" : Trimmed(task_line.substr(at + 1));
  if (file.empty()) return ReportStatus(kBadInputData, StrLit("LOAD_IMPORT$"));
  const uint16_t record =
      record_text.empty() ? kAllRecords : static_cast<uint16_t>(StrToInt(StrView(record_text)));
  const StrRef name =
      file.find('.') == std::string::npos ? DefFileName(StrView(file), kDefPpn) : StrView(file);
  Status status = ReadDefinition(name, record, kDefPpn, ':');
  if (!status.ok()) return status;
  out->form = DefinitionItem("ACBOUND$");
  if (!out->form.empty()) {
    const std::string params(SlotLast(kGroupDefinitionStack).view());
    out->form += (out->form.find(" /") == std::string::npos ? " /" : ":") + params;
  }
  out->start = DefinitionItem("SET$");
  out->step = DefinitionItem("RD_COND$");
  out->record = DefinitionItem("WR_EXP$");
  out->until = DefinitionItem("EOT_EXP$");
  return DropDefinition();
}

// A condition of the import; an empty one is `otherwise`.
Status Truth(const std::string& text, bool otherwise, bool* truth) {
  *truth = otherwise;
  if (Trimmed(text).empty()) return kOk;
  StrAreaScope scope;
  const Status status = EvalCondition(StrView(text), truth);
  return status.IsError() ? status : Status(kOk);
}

// A line with nothing typed into it (a new line has its number already in navigation mode).
bool Unused(const Doc& d, uint16_t line) {
  const LinesBuffer* b = BufferOf(d);
  for (uint16_t c = 1; c <= b->column_count(); ++c) {
    if (c != d.number_column && !Trimmed(b->Cell(line, c)).empty()) return false;
  }
  return true;
}

// One line made by WR_EXP$ at the end of the lines; *made is false when WR_EXP$ does not hold
// (the import ends, the new line stays blank).
Status MakeLine(Doc& d, const std::string& record, bool* made) {
  *made = false;
  LinesBuffer* b = BufferOf(d);
  uint16_t line = b->last();
  if (line == 0 || !Unused(d, line)) ++line;
  if (line > b->max_lines()) return ReportStatus(kDataOutBound, StrLit("MAXLIN%"));
  ShowLine(d, line, true);
  Status status = LineToRecord(d, line);
  bool truth = false;
  if (status.ok()) status = Truth(record, true, &truth);
  if (!status.ok() || !truth) {
    // The line opened for it goes again.
    if (line == b->last() && Unused(d, line)) {
      b->SetCurrent(line);
      (void)b->Shift(-1);  // the last line is there to drop
    }
    return status;
  }
  status = FillLine(d, line, true);
  if (!status.ok()) return status;
  if (d.number_column != 0) {
    // A new line takes the next free number, whatever the record buffer held.
    status = b->SetCell(line, d.number_column, "");
    if (status.ok()) status = FillLine(d, line, false);
    if (!status.ok()) return status;
  }
  b->SetCurrent(line);
  d.line_read.clear();  // a line never stored: StoreLine takes (and writes) it
  d.line_image.clear();
  d.state = kStateLines;
  status = StoreLine(d);
  *made = status.ok();
  return status;
}

// The answers of the import form by the names of its fields, taken while it is confirmed.
// What this file keeps between calls, a part of the current engine.
struct DocumentImportState {
  std::vector<std::pair<std::string, std::string>>* answers = nullptr;
};

DocumentImportState& S() { return EnginePart<DocumentImportState>(); }

uint16_t KeepAnswers(uint16_t action_class) {
  const FormWindow* form = CurrentFormWindow();
  if (action_class != kFormConfirmed || !form || !S().answers) return kNothing;
  const FormScreen& s = ScreenOf(*form);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    StrAreaScope scope;
    const StrRef text = FormFieldText(n);
    S().answers->emplace_back(s.fields[n - 1].name, text.IsStatus() ? "" : Trimmed(text.view()));
  }
  return kNothing;
}

// The form's answers kept as variables of its field names, for the expressions of the import.
Status SetAnswers(const std::vector<std::pair<std::string, std::string>>& answers) {
  for (const auto& [name, value] : answers) {
    if (name.empty()) continue;
    Status status = kOk;
    if (name.back() == '$') {
      status = LangSetText(StrView(name), StrView(value));
    } else {
      int64_t number = 0;
      status = NumberFromText(StrView(value), &number);
      status =
          status.ok() ? LangSetNumber(StrView(name), number) : ReportStatus(status, StrView(value));
    }
    if (!status.ok()) return status;
  }
  return kOk;
}

}  // namespace

Status ImportLines(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  const std::string choices = Option(d, "LOAD_IMPORT$");
  if (!b || d.state != kStateLines || choices.empty()) return kOk;
  uint16_t choice = 1;
  const std::string menu = Option(d, "MNU_IMPORT$");
  if (!menu.empty()) {
    StrAreaScope scope;
    choice = WinPopupMenu(StrView(menu));
    if (choice == 0) return kOk;
  }
  const std::string task_line = Trimmed(Entry(choices, choice));
  if (task_line.empty()) return ReportStatus(kBadInputData, StrLit("LOAD_IMPORT$"));
  Status status = StoreLine(d);
  if (!status.ok()) return status;
  ImportDefinition import;
  status = LoadImport(task_line, &import);
  if (!status.ok()) return status;
  if (!import.form.empty()) {
    std::vector<std::pair<std::string, std::string>> answers;
    S().answers = &answers;
    AcceptResult answer;
    {
      StrAreaScope scope;
      answer = AcceptForm(Message(kImportTitle), StrView(import.form), nullptr, &KeepAnswers);
    }
    S().answers = nullptr;
    if (answer.status.ok()) answer.status = SetAnswers(answers);
    // A form not confirmed imports nothing.
    if (!answer.status.ok()) {
      ShowLine(d, b->current());
      return answer.status == kUserCanceled ? Status(kOk) : answer.status;
    }
  }
  const uint16_t back_to = std::max<uint16_t>(b->current(), 1);
  uint16_t shown = 0;
  bool truth = false;
  status = Truth(import.start, true, &truth);
  for (uint32_t steps = 0; status.ok() && truth; ++steps) {
    if (steps == kMaxImportSteps) {
      status = ReportStatus(kDataOutBound, StrLit("EOT_EXP$"));
      break;
    }
    status = Truth(import.step, true, &truth);
    if (!status.ok()) break;
    if (truth) {
      bool made = false;
      status = MakeLine(d, import.record, &made);
      if (!status.ok() || !made) break;
      shown = b->current();
    }
    status = Truth(import.until, true, &truth);
    truth = !truth;
  }
  // The user goes on from the last line imported (or the line the import started from).
  b->SetFlag(kLinesRedraw, true);
  ShowLine(d, shown != 0 ? shown : std::min<uint16_t>(back_to, b->max_lines()));
  return status;
}

}  // namespace engine::documents_internal
