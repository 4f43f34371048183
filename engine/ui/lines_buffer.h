// Lines buffers: the lines of an open document (an entry's postings, an invoice's items) held in
// memory as fixed-width cells, one column per line field. At most four buffers are in use at
// once, one per document window or grid pad, numbered by their place in a stack. Lines and
// columns count from 1; line -1 means the current line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr uint16_t kLinesBuffers = 4;
inline constexpr uint16_t kDefaultMaxLines = 100;
inline constexpr uint16_t kMaxLineColumns = 64;
inline constexpr int32_t kCurrentLine = -1;

// Document modes (MODE$: "ALONE,DOCUMENT,NAVIGATION").
inline constexpr uint8_t kModeAlone = 1;
inline constexpr uint8_t kModeDocument = 2;
inline constexpr uint8_t kModeNavigation = 4;

// Buffer flags.
inline constexpr uint8_t kLinesRedraw = 1;
inline constexpr uint8_t kLinesChanged = 2;

// One column of a line: its width, the field type it shows (Part of the display), and what it
// is bound to: a screen field of the lines range (its number and variable name), a field of a
// data file, or nothing (an extra column computed by an expression).
struct LineColumn {
  uint16_t width = 1;
  char type = 'A';
  uint16_t screen_field = 0;
  std::string name;  // the screen field's variable name, for _NAME(n)
  uint8_t file = 0;
  uint16_t field = 0;
};

class LinesBuffer {
 public:
  LinesBuffer(std::vector<LineColumn> columns, uint16_t max_lines, uint8_t mode);

  uint16_t column_count() const { return static_cast<uint16_t>(columns_.size()); }
  const LineColumn& column(uint16_t c) const { return columns_[c - 1]; }
  uint16_t line_width() const { return line_width_; }
  uint16_t max_lines() const { return max_lines_; }
  uint16_t last() const { return last_; }
  uint16_t current() const { return current_; }
  uint8_t mode() const { return mode_; }
  uint8_t flags() const { return flags_; }
  bool full() const { return last_ >= max_lines_; }
  void SetFlag(uint8_t flag, bool on);
  void SetCurrent(uint16_t line);

  // The cell's characters (the column's whole width); empty for line 0, a line past the last, or
  // a column that is not there.
  std::string_view Cell(int32_t line, uint16_t column) const;
  // Stores the value cut or padded with blanks to the column's width; the lines between the last
  // and `line` are first created blank. 168 for a line or column out of range.
  [[nodiscard]] Status SetCell(int32_t line, uint16_t column, std::string_view value);
  // +1 opens a blank line at the current one (168 when the buffer is full: no line is dropped),
  // -1 removes the current line (the following ones move up). 163 for any other n or a current
  // line outside 1 .. last (+1: 1 .. last + 1).
  [[nodiscard]] Status Shift(int n);
  // Whether every cell of the line is blank.
  bool IsBlank(int32_t line) const;
  // Drops blank lines from the end (line 1 always stays); the current line becomes the last.
  void Trim();
  // The cells of the listed columns of a line, joined.
  std::string LineKey(int32_t line, const std::vector<uint16_t>& columns) const;
  // The column of a screen field's variable name (0 when none).
  uint16_t ColumnNamed(std::string_view name) const;
  // " current / last", cut to `width`.
  std::string CounterText(size_t width) const;
  // Empties the buffer (no lines, current line 1).
  void Clear();

 private:
  char* LineAt(uint16_t line) { return cells_.data() + size_t(line - 1) * line_width_; }
  const char* LineAt(uint16_t line) const { return cells_.data() + size_t(line - 1) * line_width_; }
  uint16_t Resolve(int32_t line) const { return line == kCurrentLine ? current_ : uint16_t(line); }

  std::vector<LineColumn> columns_;
  std::vector<uint16_t> offsets_;
  uint16_t line_width_ = 0;
  uint16_t max_lines_ = kDefaultMaxLines;
  uint16_t last_ = 0;
  uint16_t current_ = 1;
  uint8_t mode_ = kModeDocument;
  uint8_t flags_ = 0;
  std::string cells_;
};

// The stack of buffers. A new buffer takes the next number (0 to 3): 168 for more columns than a
// buffer reserves, 154 when no number is free or the cells cannot be held. Releasing a buffer
// that is not the newest keeps the numbers of the others.
[[nodiscard]] Status LinesCreate(std::vector<LineColumn> columns, uint16_t max_lines, uint8_t mode,
                                 uint16_t* number);
LinesBuffer* LinesAt(uint16_t number);
void LinesRelease(uint16_t number);
void LinesReleaseAll();
// The buffer that expressions read (_GRIDk(n), _NAME(n)): the one of the active document window.
void LinesSetCurrent(uint16_t number);
LinesBuffer* LinesCurrent();

// The evaluator's reader of grid cells: `_GRID`k or `_`NAME of a range field, line n of the
// current buffer; empty without one. Installed by the document windows and grid pads.
StrRef LinesCellResolver(StrRef name, int16_t line);

// Conditional insert and delete: entry 1 of `list` (LNINS$ or LNDEL$) is a condition that must
// hold (126 when it does not); then Shift by `n` (a delete past the last line changes nothing);
// then entry 2 is evaluated.
[[nodiscard]] Status LinesShiftIf(LinesBuffer& buffer, int n, StrRef list);
// Deletes every line whose key for `columns` equals `text` with LinesShiftIf(-1, list); the
// current line ends at the lower of its old place and the first deleted line. The status of
// the last delete.
[[nodiscard]] Status LinesDeleteMatching(LinesBuffer& buffer, std::string_view text,
                                         const std::vector<uint16_t>& columns, StrRef list);
// A count above the maximum: in navigation mode line 1 is deleted until it fits; otherwise 124.
[[nodiscard]] Status LinesLimit(LinesBuffer& buffer, uint32_t count, StrRef list);

}  // namespace engine
