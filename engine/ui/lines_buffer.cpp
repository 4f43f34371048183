// The lines buffers: cells, line shifts, trimming, keys of lines, and the stack of four.
#include "engine/ui/lines_buffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"

namespace engine {

namespace {

// The cells of all buffers together stay within this many bytes.
constexpr size_t kMaxCellBytes = 4u << 20;

// What this file keeps between calls, a part of the current engine.
struct LinesBufferState {
  // One slot per buffer; an empty slot is free for LinesCreate, and LinesCreate hands out the
  // slot's index as the buffer's number.
  std::array<std::unique_ptr<LinesBuffer>, kLinesBuffers> buffers;
  // kLinesBuffers, one past the last slot, means no buffer is current; LinesAt answers null for
  // it.
  uint16_t current = kLinesBuffers;
};

LinesBufferState& S() { return EnginePart<LinesBufferState>(); }

// Names match when they have equal length and are equal after ASCII upper-casing, so "Qty" matches
// "QTY" but not "Qty ".
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

}  // namespace

// A max_lines of 0 takes kDefaultMaxLines. Each column is at least 1 wide, and offsets_ holds each
// column's start within a line: widths {3, 0, 5} become 3, 1, 5, with offsets 0, 3, 4 and a line
// width of 9.
LinesBuffer::LinesBuffer(std::vector<LineColumn> columns, uint16_t max_lines, uint8_t mode)
    : columns_(std::move(columns)),
      max_lines_(max_lines == 0 ? kDefaultMaxLines : max_lines),
      mode_(mode) {
  for (LineColumn& c : columns_) {
    c.width = std::max<uint16_t>(c.width, 1);
    offsets_.push_back(line_width_);
    line_width_ = static_cast<uint16_t>(line_width_ + c.width);
  }
  cells_.assign(size_t(max_lines_) * line_width_, ' ');
}

void LinesBuffer::SetFlag(uint8_t flag, bool on) {
  flags_ = on ? static_cast<uint8_t>(flags_ | flag) : static_cast<uint8_t>(flags_ & ~flag);
}

// The line is clamped to 1..max_lines_, not to last_, so the current line can lie past the filled
// lines.
void LinesBuffer::SetCurrent(uint16_t line) {
  current_ = std::clamp<uint16_t>(line, 1, max_lines_);
}

// The cell comes back at its full width, padded with spaces; a line past last_, column 0 or a
// column past the count gives the empty view.
std::string_view LinesBuffer::Cell(int32_t line, uint16_t column) const {
  const uint16_t n = Resolve(line);
  if (n == 0 || n > last_ || column == 0 || column > columns_.size()) return {};
  return std::string_view(LineAt(n) + offsets_[column - 1], columns_[column - 1].width);
}

Status LinesBuffer::SetCell(int32_t line, uint16_t column, std::string_view value) {
  const uint16_t n = Resolve(line);
  if (n < 1 || n > max_lines_ || column < 1 || column > columns_.size()) return kDataOutBound;
  while (last_ < n) {
    ++last_;
    std::memset(LineAt(last_), ' ', line_width_);
  }
  char* cell = LineAt(n) + offsets_[column - 1];
  const size_t width = columns_[column - 1].width;
  const size_t kept = std::min(width, value.size());
  std::memcpy(cell, value.data(), kept);
  std::memset(cell + kept, ' ', width - kept);
  SysWordSet(kSysLLst, static_cast<int16_t>(last_));
  flags_ |= kLinesRedraw | kLinesChanged;
  return kOk;
}

// n = 1 inserts a blank line at current_, where current_ may be last_ + 1 to append. n = -1
// removes the line at current_ and blanks the old last line. Any other n is refused.
Status LinesBuffer::Shift(int n) {
  if (n == 1) {
    if (current_ < 1 || current_ > last_ + 1) return kBadInputData;
    // A full buffer takes no more lines: the last one is never pushed out.
    if (full()) return kDataOutBound;
    char* at = LineAt(current_);
    std::memmove(at + line_width_, at, size_t(last_ - current_ + 1) * line_width_);
    std::memset(at, ' ', line_width_);
    ++last_;
  } else if (n == -1) {
    if (current_ < 1 || current_ > last_) return kBadInputData;
    char* at = LineAt(current_);
    std::memmove(at, at + line_width_, size_t(last_ - current_) * line_width_);
    std::memset(LineAt(last_), ' ', line_width_);
    --last_;
  } else {
    return kBadInputData;
  }
  SysWordSet(kSysLLst, static_cast<int16_t>(last_));
  flags_ |= kLinesRedraw | kLinesChanged;
  return kOk;
}

// Lines outside 1..last_ count as blank.
bool LinesBuffer::IsBlank(int32_t line) const {
  const uint16_t n = Resolve(line);
  if (n == 0 || n > last_) return true;
  const std::string_view text(LineAt(n), line_width_);
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Trailing blank lines are dropped, but one line is always kept when any was filled. The current
// line then moves to the last line.
void LinesBuffer::Trim() {
  while (last_ > 1 && IsBlank(last_)) --last_;
  current_ = std::max<uint16_t>(last_, 1);
  SysWordSet(kSysLLst, static_cast<int16_t>(last_));
}

// Each listed column adds its full padded cell, so keys compare with the padding included; a
// column that does not exist adds nothing.
std::string LinesBuffer::LineKey(int32_t line, const std::vector<uint16_t>& columns) const {
  std::string key;
  for (const uint16_t c : columns) key += Cell(line, c);
  return key;
}

// Answers the 1-based number of the first named column that matches; 0 when none does.
uint16_t LinesBuffer::ColumnNamed(std::string_view name) const {
  for (uint16_t c = 1; c <= columns_.size(); ++c) {
    if (!columns_[c - 1].name.empty() && SameName(columns_[c - 1].name, name)) return c;
  }
  return 0;
}

std::string LinesBuffer::CounterText(size_t width) const {
  std::string text = " " + std::to_string(current_) + " / " + std::to_string(last_);
  if (text.size() > width) text.resize(width);
  return text;
}

// The flags are reset to redraw only, which drops kLinesChanged.
void LinesBuffer::Clear() {
  std::fill(cells_.begin(), cells_.end(), ' ');
  last_ = 0;
  current_ = 1;
  flags_ = kLinesRedraw;
  SysWordSet(kSysLLst, 0);
}

// Each width is counted as at least 1, as the constructor counts it, so the 4 MiB total over all
// buffers holds. The new buffer becomes current.
Status LinesCreate(std::vector<LineColumn> columns, uint16_t max_lines, uint8_t mode,
                   uint16_t* number) {
  if (columns.size() > kMaxLineColumns) return kDataOutBound;
  size_t width = 0;
  for (const LineColumn& c : columns) width += std::max<uint16_t>(c.width, 1);
  size_t used = 0;
  for (const auto& b : S().buffers) {
    if (b) used += size_t(b->max_lines()) * b->line_width();
  }
  const size_t wanted = size_t(max_lines == 0 ? kDefaultMaxLines : max_lines) * width;
  uint16_t free = 0;
  while (free < kLinesBuffers && S().buffers[free]) ++free;
  if (free == kLinesBuffers || used + wanted > kMaxCellBytes) return kMemoryAllocError;
  S().buffers[free] = std::make_unique<LinesBuffer>(std::move(columns), max_lines, mode);
  S().current = free;
  *number = free;
  return kOk;
}

LinesBuffer* LinesAt(uint16_t number) {
  return number < kLinesBuffers ? S().buffers[number].get() : nullptr;
}

void LinesRelease(uint16_t number) {
  if (number >= kLinesBuffers) return;
  S().buffers[number].reset();
  if (S().current == number) S().current = kLinesBuffers;
}

void LinesReleaseAll() {
  for (auto& b : S().buffers) b.reset();
  S().current = kLinesBuffers;
}

// The number is not checked; an empty or out-of-range slot makes LinesCurrent answer null.
void LinesSetCurrent(uint16_t number) { S().current = number; }

LinesBuffer* LinesCurrent() { return LinesAt(S().current); }

// A name of more than 4 characters that starts with "GRID" (one leading underscore allowed) picks
// a column by number, so "_GRID3" is column 3; any other name picks a column by name. An unknown
// column pushes an empty cell.
StrRef LinesCellResolver(StrRef name, int16_t line) {
  const LinesBuffer* buffer = LinesCurrent();
  if (!buffer) return StrLit("");
  std::string_view text = name.view();
  if (!text.empty() && text.front() == '_') text.remove_prefix(1);
  uint16_t column = 0;
  if (text.size() > 4 && SameName(text.substr(0, 4), "GRID")) {
    column = static_cast<uint16_t>(StrToInt(StrView(text.substr(4))));
  } else {
    column = buffer->ColumnNamed(text);
  }
  const Status pushed = StrAreaPushCopy(StrView(buffer->Cell(line, column)));
  return pushed.ok() ? StrAreaTop() : StrError(pushed);
}

// The list's first comma field is a condition: when it is false nothing shifts and the call
// answers kBadUserData. The second field is evaluated only after a shift that succeeded.
Status LinesShiftIf(LinesBuffer& buffer, int n, StrRef list) {
  StrAreaScope scope;
  const StrRef condition = StrTrim(ListField(list, ',', 1), kTrimBoth);
  if (!condition.empty()) {
    bool holds = false;
    const Status status = EvalCondition(condition, &holds);
    if (!status.ok()) return status;
    if (!holds) return kBadUserData;
  }
  // Deleting with the current line past the last is a no-op that succeeds.
  if (n == -1 && buffer.current() > buffer.last()) return kOk;
  const Status status = buffer.Shift(n);
  if (!status.ok()) return status;
  const StrRef after = StrTrim(ListField(list, ',', 2), kTrimBoth);
  return after.empty() ? Status(kOk) : EvalStatus(after);
}

Status LinesDeleteMatching(LinesBuffer& buffer, std::string_view text,
                           const std::vector<uint16_t>& columns, StrRef list) {
  const uint16_t old_current = buffer.current();
  uint16_t first_deleted = 0;
  Status status = kOk;
  // The line number does not advance after a delete, because the next line has moved into it.
  for (uint16_t line = 1; line <= buffer.last();) {
    if (buffer.LineKey(line, columns) != text) {
      ++line;
      continue;
    }
    buffer.SetCurrent(line);
    status = LinesShiftIf(buffer, -1, list);
    if (!status.ok()) break;
    if (first_deleted == 0) first_deleted = line;
  }
  uint16_t current = first_deleted ? std::min(old_current, first_deleted) : old_current;
  current = std::clamp<uint16_t>(current, 1, std::max<uint16_t>(buffer.last(), 1));
  buffer.SetCurrent(current);
  return status;
}

Status LinesLimit(LinesBuffer& buffer, uint32_t count, StrRef list) {
  if (count <= buffer.max_lines()) return kOk;
  if (buffer.mode() != kModeNavigation) return kUndefWarning;
  Status status = kOk;
  while (count > buffer.max_lines() && buffer.last() > 0) {
    buffer.SetCurrent(1);
    status = LinesShiftIf(buffer, -1, list);
    if (!status.ok()) break;
    --count;
  }
  return status;
}

}  // namespace engine
