// AcFullBalance and AcBLabel.
#include "ledger/full_balance.h"

#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/shell/log_file.h"
#include "ledger/account_balance.h"
#include "ledger/report_lines.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kLogCategory = 1;

// Trims both ends before unquoting, so a quoted value with blanks around it loses them; it returns
// a copy so the text outlives the caller's string-area scope.
std::string Unquoted(StrRef text) {
  return std::string(engine::StrUnquote(engine::StrTrim(text, engine::kTrimBoth)).view());
}

}  // namespace

// Keeps the log file named before this one so the destructor can restore it. Opening the new file
// for writing and closing it at once makes it start empty. A failure from either step is kept in
// status_ for the caller to check; the destructor still restores the previous name.
ScopedLog::ScopedLog(StrRef name)
    : previous_(engine::SlotGet(engine::kGroupDiagnostics, engine::kDiagLogFile).view()) {
  status_ = engine::SetLogFile(name);
  uint16_t handle = 0;
  if (status_.ok()) status_ = engine::StreamOpen(name, engine::kStreamWrite, &handle);
  if (status_.ok()) engine::StreamClose(handle);
}

// Runs even when the constructor failed; a failure to restore the name is dropped.
ScopedLog::~ScopedLog() {
  // Diagnostics only.
  (void)engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagLogFile,
                        engine::StrView(previous_));
}

// The report lines of the definition on top of the stack: its entries NAME=value whose name is no
// task parameter (which end in '$' or '%').
Status ModelLines(std::vector<ModelLine>* lines) {
  // A copy of the top definition, so the entries stay readable while the scopes inside the loop
  // release their temporaries. Entries are ':'-separated, e.g. "CASH='Cash','100',2" gives name
  // CASH, label Cash, prefixes 100, type 2.
  const std::string text(engine::SlotLast(engine::kGroupDefinitionStack).view());
  const StrRef all = engine::StrView(text);
  for (uint16_t n = 1; n <= engine::ListCount(all, ':'); ++n) {
    engine::StrAreaScope scope;
    const std::string entry(engine::TrimBlanks(engine::ListField(all, ':', n).view()));
    const size_t equals = entry.find('=');
    // Entries without '=' are skipped, as are those starting with '='. The entry is trimmed and
    // '=' is not its first character, so the name below is never empty and back() is safe.
    if (equals == std::string::npos || equals == 0) continue;
    ModelLine line;
    line.name = std::string(engine::TrimBlanks(std::string_view(entry).substr(0, equals)));
    if (line.name.back() == '$' || line.name.back() == '%') continue;
    // A value that cannot be split comes back as a status and ends the whole read.
    const StrRef value = engine::ListFieldValue(engine::StrView(entry.substr(equals + 1)));
    if (value.IsStatus()) return engine::StrCheck(value);
    line.label = Unquoted(engine::ListField(value, ',', 1));
    line.prefixes = Unquoted(engine::ListField(value, ',', 2));
    // Type 0 (also from a missing third item) means the request's type is used later in SumLines.
    line.type = static_cast<int16_t>(engine::StrToInt(engine::ListField(value, ',', 3)));
    lines->push_back(std::move(line));
  }
  // The count is checked only after every entry has been read. The detail names the definition's
  // source, or "the balance model" when it has none.
  if (lines->size() > static_cast<size_t>(kMaxReportLines)) {
    engine::StrAreaScope scope;
    const std::string source(engine::DefinitionSource().view());
    const std::string detail = (source.empty() ? std::string("the balance model") : source) +
                               ": more than " + std::to_string(kMaxReportLines) + " lines";
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(detail));
  }
  return engine::kOk;
}

namespace {

// "%-15s"-style placeholders of message 1011: each %[-][width]s takes the next text.
std::string FormatColumns(std::string_view format, const std::vector<std::string>& texts) {
  std::string out;
  size_t next = 0;
  // Widths only pad and never cut, and '-' left-aligns. Missing texts print as empty. For example
  // "%-5s|%3s" with {"ab","x"} gives "ab   |  x".
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    const bool left = j < format.size() && format[j] == '-';
    if (left) ++j;
    size_t width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      width = width * 10 + static_cast<size_t>(format[j++] - '0');
    }
    // A '%' not followed by [-][digits]s is copied as it stands, and scanning resumes at the
    // character after it.
    if (j >= format.size() || format[j] != 's') {
      out += format[i];
      continue;
    }
    const std::string text = next < texts.size() ? texts[next++] : std::string();
    const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
    out += left ? text + pad : pad + text;
    // Jumps to the 's', which the loop's ++i then steps past.
    i = j;
  }
  return out;
}

// An empty conversion is shown as "0", so the logged columns never stay blank.
std::string Amount(int64_t value) {
  engine::StrAreaScope scope;
  const std::string text(engine::NumberToText(value).view());
  return text.empty() ? std::string("0") : text;
}

// Every detail account (a code of the full code length) that one of the prefixes begins.
Status DetailAccounts(const BalanceFields& f, const std::string& prefixes,
                      std::vector<std::string>* accounts) {
  const uint16_t length = CodeLength();
  // Uses the key that begins with the code field, or key 1 when there is none.
  uint16_t key = engine::KeyByFirstField(kFileAccounts, f.code);
  if (key == 0) key = 1;
  FileVisit visit(kFileAccounts);
  if (!visit.status().ok()) return visit.status();
  const StrRef list = engine::StrView(prefixes);
  for (uint16_t n = 1; n <= engine::ListCount(list, ','); ++n) {
    const std::string prefix(engine::TrimBlanks(engine::ListField(list, ',', n).view()));
    if (prefix.empty()) continue;
    // Pads the prefix with 0xFF bytes up to the code length, which bounds every code starting with
    // it. For example, with length 6 the prefix "10" walks up to "10" followed by four 0xFF bytes.
    // Blank prefixes are skipped.
    const std::string to =
        prefix + std::string(length > prefix.size() ? length - prefix.size() : 0, '\xff');
    const Status status = WalkKey(kFileAccounts, key, prefix, to, [&]() {
      const std::string code = FieldText(kFileAccounts, f.code);
      // Only codes of the full length that begin with the prefix are kept, so groups (shorter
      // codes) are left out.
      if (code.size() == length && code.compare(0, prefix.size(), prefix) == 0) {
        accounts->push_back(code);
      }
      return true;
    });
    // Only an error ends the search; other non-ok results of the walk, such as reaching the end of
    // the range, let the next prefix run.
    if (status.IsError()) return status;
  }
  return engine::kOk;
}

Status SumLines(const BalanceFields& f, const std::vector<ModelLine>& lines,
                const FullBalanceRequest& r, const std::string& first, const std::string& last,
                int32_t offset) {
  // Offset 0 fills the current-year accumulators and the shifted offset fills the previous year's.
  // The low seven bits of the option carry the balance type.
  const int16_t request_type = static_cast<int16_t>(r.option & 0x7F);
  for (const ModelLine& line : lines) {
    int32_t number = 0;
    Status status = LineAccumulator(line.name, &number);
    // kDataOutBound here means the line name has no accumulator, and it is reported as bad input
    // naming the line.
    if (status == engine::kDataOutBound) {
      return engine::ReportStatus(engine::kBadInputData, engine::StrView(line.name));
    }
    if (!status.ok()) return status;
    std::vector<std::string> accounts;
    status = DetailAccounts(f, line.prefixes, &accounts);
    if (!status.ok()) return status;
    // The line's own type wins, then the request's, and 1 when both are 0.
    const int16_t type = line.type ? line.type : (request_type ? request_type : 1);
    for (const std::string& account : accounts) {
      BalancePair pair;
      status = AccountBalance(f, account, first, last, r.last_suffix, &pair);
      if (!status.ok()) return status;
      int64_t value = 0;
      status = AddBalance(type, pair, &value);
      if (!status.ok()) return status;
      // The value is computed first, but an account with neither debit nor credit is neither
      // logged nor added.
      if (pair.debit == 0 && pair.credit == 0) continue;
      {
        engine::StrAreaScope scope;
        const std::string text =
            FormatColumns(engine::Message(kMsgAccountLine).view(),
                          {account, Amount(pair.debit), Amount(pair.credit), Amount(value)});
        (void)engine::LogLine(engine::StrView(text), kLogCategory);  // a log line
      }
      // Adds into the line's accumulator at the given offset; an offset past the accumulators is
      // reported under the line's name.
      status = AddToLine(line.name, offset, value);
      if (status == engine::kDataOutBound) {
        return engine::ReportStatus(engine::kBadInputData, engine::StrView(line.name));
      }
      if (!status.ok()) return status;
    }
  }
  return engine::kOk;
}

// POSTCLCn$ with each _#('NAME') replaced by the line's accumulator number.
Status PostCalculation(int16_t n) {
  engine::StrAreaScope scope;
  const std::string variable = "POSTCLC" + std::to_string(n) + "$";
  const StrRef value = engine::EvalText(engine::StrView(variable));
  // A missing or blank POSTCLCn$, or one that fails to evaluate as text, means there is nothing to
  // do.
  if (value.IsStatus() || engine::TrimBlanks(value.view()).empty()) return engine::kOk;
  std::string text(value.view());
  const std::string open = "_#('";
  // Each _#('NAME') becomes _#(number), e.g. "_#('CASH')+_#('BANK')" with CASH at 3 and BANK at 4
  // becomes "_#(3)+_#(4)". An unclosed "_#('" stops the replacing and the rest is evaluated as
  // written.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t close = text.find("')", at + open.size());
    if (close == std::string::npos) break;
    int32_t number = 0;
    const Status status =
        LineAccumulator(text.substr(at + open.size(), close - at - open.size()), &number);
    if (!status.ok()) return status;
    const std::string replaced = "_#(" + std::to_string(number) + ")";
    text.replace(at, close + 2 - at, replaced);
    // Continues after the inserted text so it is not scanned again.
    at += replaced.size();
  }
  return engine::EvalStatus(engine::StrView(text));
}

}  // namespace

Status FullBalance(const FullBalanceRequest& r) {
  // Both dates are checked before anything is opened or reset. A type above kBalanceTypeLast is
  // refused.
  if (!IsDateText(r.first) || !IsDateText(r.last)) return engine::kBadInputData;
  const int16_t type = static_cast<int16_t>(r.option & 0x7F);
  if (type > kBalanceTypeLast) return engine::kBadInputData;
  BalanceFields fields;
  Status status = ResolveBalanceFields(&fields);
  if (!status.ok()) return status;
  std::vector<ModelLine> lines;
  // The model is read before the log is recreated, so a bad model leaves the previous log
  // untouched.
  status = ModelLines(&lines);
  if (!status.ok()) return status;
  ScopedLog log(kBalanceLogName);
  if (!log.status().ok()) return log.status();
  // Accumulators and labels are cleared on every run, so figures from an earlier report never
  // carry over.
  status = AccumulatorsReset();
  if (!status.ok()) return status;
  ForgetLabels();
  for (const ModelLine& line : lines) KeepLabel(line.name, line.label);
  // Open once for the whole report, not once per account and column.
  const FileVisit journal(kFileJournal);
  if (!journal.status().ok()) return journal.status();
  const FileVisit periods(kFilePeriods);
  if (!periods.status().ok()) return periods.status();
  status = SumLines(fields, lines, r, r.first, r.last, 0);
  // The second pass uses both dates moved back one year and writes at kPreviousYearOffset.
  if (status.ok() && (r.option & kOptionPreviousYear)) {
    status = SumLines(fields, lines, r, ShiftYears(r.first, -1), ShiftYears(r.last, -1),
                      kPreviousYearOffset);
  }
  // The post-calculation and the template run only when all sums succeeded. The template is
  // written while the balance log is still the engine's log.
  if (status.ok() && r.post_calculation > 0) status = PostCalculation(r.post_calculation);
  if (status.ok() && !r.template_file.empty()) {
    status = WriteFromTemplate(r.template_file, r.marker);
  }
  return status;
}

}  // namespace ledger

namespace ledger {

namespace {

// The previous-year offset: _LB, 128 when it is 0.
int32_t PreviousOffset() {
  // A negative _LB also falls back to the default.
  const int16_t lb = engine::SysWord(engine::kSysLb);
  return lb > 0 ? lb : kPreviousYearOffset;
}

// A name without an accumulator reads as 0 in either year.
int64_t LineValue(const std::string& name, int32_t offset) {
  const int32_t number = FindLineAccumulator(name);
  return number < 0 ? 0 : AccumulatorGet(number + offset);
}

}  // namespace

// Arguments are first and last date, option, template, marker, post-calculation number and
// last-day suffix. Only the two dates are required; the rest default to empty or 0. The function
// returns 1, or the failing status.
Status AcFullBalanceFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(2, 7);
  if (!status.ok()) return status;
  FullBalanceRequest r;
  // Indexed by argument number minus one. The null slots are the numeric arguments 3 and 6.
  std::string* texts[] = {&r.first,  &r.last, nullptr,       &r.template_file,
                          &r.marker, nullptr, &r.last_suffix};
  for (uint16_t n = 1; n <= 7; ++n) {
    if (texts[n - 1] == nullptr) continue;
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(n, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    // The marker alone keeps its blanks, since it is matched as typed.
    texts[n - 1]->assign(n == 5 ? text.view() : engine::TrimBlanks(text.view()));
  }
  int16_t option = 0;
  status = call.ArgInteger(3, 0, &option);
  if (status.ok()) status = call.ArgInteger(6, 0, &r.post_calculation);
  if (!status.ok()) return status;
  r.option = static_cast<uint16_t>(option);
  status = FullBalance(r);
  if (!status.ok()) return status;
  return engine::ReturnWhole(1);
}

Status AcBLabelFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  if (!status.ok()) return status;
  // Two arguments make an operator without a second line, so only one or three are accepted.
  if (call.Total() == 2) return engine::kSyntaxError;
  std::string name;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(1, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    name.assign(engine::TrimBlanks(text.view()));
  }
  const int32_t previous = PreviousOffset();
  // With one argument, _LTEXT$ gets the line's label and the result is 1 when either year's value
  // is not 0.
  if (call.Total() == 1) {
    status = engine::VarAssign(engine::StrLit("_LTEXT$"), engine::StrView(LineLabel(name)),
                               engine::ValueKind::kString);
    if (!status.ok()) return status;
    const bool any = LineValue(name, 0) != 0 || LineValue(name, previous) != 0;
    return engine::ReturnWhole(any ? 1 : 0);
  }
  std::string op, other;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(2, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    op.assign(engine::TrimBlanks(text.view()));
    status = call.ArgText(3, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    other.assign(engine::TrimBlanks(text.view()));
  }
  // Of the operators "=,>,>=,<,<=,<>,IS,IS NOT" the lines compare with ">=" and "<".
  const auto holds = [&](int32_t offset) {
    const int64_t a = LineValue(name, offset);
    const int64_t b = LineValue(other, offset);
    return op == ">=" ? a >= b : a < b;
  };
  // Any other operator is a syntax error. Otherwise the result is 1 when the comparison holds in
  // either year, e.g. "<" with A at 5 and 1 against B at 3 and 4 gives 0 then 1, so 1.
  if (op != ">=" && op != "<") return engine::kSyntaxError;
  return engine::ReturnWhole(holds(0) || holds(previous) ? 1 : 0);
}

}  // namespace ledger
