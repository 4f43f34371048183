// Balance-report lines in the `_#` accumulators.
#include "ledger/report_lines.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/shell/log_file.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr StrRef kAccumulators = engine::StrLit("_#(");
constexpr StrRef kLineNames = engine::StrLit("_ACUMX$");
constexpr uint16_t kLogCategory = 1;

// What this file keeps between calls, a part of the current engine.
struct ReportLinesState {
  // Line name to its label, filled by KeepLabel and read by LineLabel; EnginePart gives one map
  // per engine.
  std::map<std::string, std::string> labels;
};

ReportLinesState& S() { return engine::EnginePart<ReportLinesState>(); }

engine::ArrayIndices Index(int32_t n) {
  engine::ArrayIndices indices;
  indices.count = 1;
  indices.index[0] = n;
  return indices;
}

std::string LineNames() {
  return std::string(engine::SlotGet(engine::kGroupVarStrings, engine::kSysAcumX).view());
}

}  // namespace

int64_t AccumulatorGet(int32_t n) {
  const StrRef bytes = engine::ArrayElement(kAccumulators, Index(n));
  // An element that cannot be read, or is shorter than a stored number, counts as 0, so a new
  // line's total starts from zero.
  if (bytes.IsStatus() || bytes.len < engine::kNumberSize) return 0;
  return engine::NumberAt(bytes);
}

// The value's own bytes are stored as a number element, the form AccumulatorGet reads back with
// NumberAt.
Status AccumulatorSet(int32_t n, int64_t value) {
  return engine::ArrayAssign(kAccumulators, Index(n),
                             engine::StrMake(reinterpret_cast<const char*>(&value), sizeof value),
                             engine::ValueKind::kNumber);
}

Status AccumulatorsReset() {
  const int64_t zero = 0;
  // Filled only when the array has elements; the names are emptied either way, so line numbers are
  // handed out again from 0.
  if (engine::ArrayElementCount(kAccumulators) != 0) {
    const Status status = engine::ArrayFill(
        kAccumulators, engine::StrMake(reinterpret_cast<const char*>(&zero), sizeof zero),
        engine::ValueKind::kNumber, 0, engine::kArrayToEnd);
    if (!status.ok()) return status;
  }
  return engine::VarAssign(kLineNames, engine::StrLit(""), engine::ValueKind::kString);
}

int32_t FindLineAccumulator(const std::string& name) {
  const std::string names = LineNames();
  const uint16_t position = engine::ListFind(engine::StrView(names), ',', engine::StrView(name));
  // ListFind counts from 1 and gives 0 when the name is absent: position 3 gives accumulator 2,
  // absent gives -1.
  return position == 0 ? -1 : position - 1;
}

Status LineAccumulator(const std::string& name, int32_t* number) {
  *number = FindLineAccumulator(name);
  if (*number >= 0) return engine::kOk;
  const std::string names = LineNames();
  const uint16_t count = engine::ListCount(engine::StrView(names), ',');
  // With at most 128 names, current slots stay in 0..127 and previous-year slots (plus
  // kPreviousYearOffset) in 128..255, so the two never overlap.
  if (count >= kMaxReportLines) return engine::kDataOutBound;
  const std::string joined = names.empty() ? name : names + "," + name;
  const Status status =
      engine::VarAssign(kLineNames, engine::StrView(joined), engine::ValueKind::kString);
  *number = count;
  return status;
}

Status AddToLine(const std::string& name, int32_t offset, int64_t amount) {
  std::string line = name;
  while (!line.empty()) {
    int32_t number = 0;
    Status status = LineAccumulator(line, &number);
    if (!status.ok()) return status;
    // Offset 0 adds to the current period, kPreviousYearOffset to the previous year.
    const int32_t slot = number + offset;
    const int64_t total = AccumulatorGet(slot) + amount;
    status = AccumulatorSet(slot, total);
    if (!status.ok()) return status;
    {
      engine::StrAreaScope scope;
      const std::string slot_text = std::to_string(slot);
      // A log line.
      (void)engine::LogLine(engine::StrFormat(engine::kMaxStrLen, engine::Message(kMsgLineTotal),
                                              {engine::StrView(line), engine::StrView(slot_text),
                                               engine::NumberToText(total)}),
                            kLogCategory);
    }
    // The parent is found by cutting at the last underscore: A_B_C, then A_B, then A. A name with
    // no underscore, or with its last one at position 0, ends the loop.
    const size_t cut = line.rfind('_');
    line = cut == std::string::npos || cut == 0 ? std::string() : line.substr(0, cut);
  }
  return engine::kOk;
}

void ForgetLabels() { S().labels.clear(); }

void KeepLabel(const std::string& name, const std::string& label) { S().labels[name] = label; }

std::string LineLabel(const std::string& name) {
  const auto found = S().labels.find(name);
  // A name with no kept label gives an empty text.
  return found == S().labels.end() ? std::string() : found->second;
}

}  // namespace ledger
