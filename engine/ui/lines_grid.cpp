// Lines grids: headings from the label row, column widths, the list view and its rows.
#include "engine/ui/lines_grid.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/field_types.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// The label row is built as this many blanks; label text past it is cut off, and a field whose
// heading would start beyond it gets an empty heading.
constexpr size_t kHeadingRowWidth = 384;
// A screen line is a label when it starts with this character: characters 1-2 give its row, 3-4
// its column and the rest its text. For example "00512Qty" is "Qty" at row 5, column 12.
constexpr char kLabelLine = '0';

// One grid slot: control kNoWindow marks it free, and buffer kLinesBuffers names no buffer.
// top_row is the layout's heading row, which GridShowLine counts window rows from.
struct Grid {
  WinHandle control = kNoWindow;
  uint16_t buffer = kLinesBuffers;
  int32_t top_row = 1;
  std::vector<GridField> fields;
};
// What this file keeps between calls, a part of the current engine.
struct LinesGridState {
  // Indexed by grid number, which is also the offset of the control's identifier from kIdGridBase.
  std::array<Grid, kGrids> grids;
};

LinesGridState& S() { return EnginePart<LinesGridState>(); }

// Strips spaces only, at both ends; an all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The labels of the screen lines at `row`, each at its column, in a row of blanks.
std::string LabelRow(const std::vector<std::string>& lines, int32_t row) {
  // Each label is placed at its column in the row of blanks, so a later label overwrites an
  // earlier one where they overlap.
  std::string text(kHeadingRowWidth, ' ');
  for (const std::string& line : lines) {
    if (line.size() < 6 || line[0] != kLabelLine) continue;
    if (StrToInt(StrView(line.substr(1, 2))) != row) continue;
    const int32_t column = StrToInt(StrView(line.substr(3, 2)));
    if (column < 1 || static_cast<size_t>(column) > text.size()) continue;
    const std::string_view label = std::string_view(line).substr(5);
    const size_t at = static_cast<size_t>(column - 1);
    // Both the count replaced and the label are cut to what is left of the row, so the row keeps
    // its fixed width.
    text.replace(at, std::min(label.size(), text.size() - at), label.substr(0, text.size() - at));
  }
  return text;
}

}  // namespace

std::vector<std::string> GridHeadings(const std::vector<std::string>& screen_lines,
                                      int32_t heading_row, const std::vector<GridField>& fields) {
  std::vector<std::string> headings;
  if (fields.empty()) return headings;
  const std::string row = LabelRow(screen_lines, heading_row);
  // Segments are cut from the first field's column onward, 0-based; a column below 1 counts as 1.
  size_t at = static_cast<size_t>(std::max(fields.front().column, 1) - 1);
  bool any = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The stretch a field owns is the gap to the next field's column, or the last field's own
    // width; with fields at columns 5 and 15 the first stretch is 10 characters.
    const int32_t distance =
        i + 1 < fields.size() ? fields[i + 1].column - fields[i].column : fields[i].width;
    const size_t length = static_cast<size_t>(std::max(distance, 1));
    // No label can lie here, so the field gets an empty heading and `at` stays put.
    if (at >= row.size()) {
      headings.emplace_back();
      continue;
    }
    const std::string_view stretch = std::string_view(row).substr(at, length);
    const size_t last_blank = stretch.find_last_of(' ');
    size_t segment = last_blank;
    // Normally the heading is the text before the stretch's last blank. With no blank, or only
    // leading blanks, the label runs on past the stretch: with "Description Qty" and a 5-wide
    // stretch at 0, segment becomes 11 and the next field starts at 11.
    if (last_blank == std::string_view::npos ||
        stretch.substr(0, last_blank).find_first_not_of(' ') == std::string_view::npos) {
      // A label longer than its field runs on to the blank after it.
      const size_t end = row.find(' ', at + stretch.size());
      segment = (end == std::string::npos ? row.size() : end) - at;
    }
    headings.push_back(Trim(std::string_view(row).substr(at, segment)));
    any = any || !headings.back().empty();
    // A long label pushes the following fields' segments right; otherwise each field moves on by
    // its own stretch.
    at += std::max(segment, length);
  }
  // The fallbacks replace the headings only when every heading is empty; a row with some text
  // keeps its empty headings.
  if (!any) {
    for (size_t i = 0; i < fields.size(); ++i) headings[i] = fields[i].fallback;
  }
  return headings;
}

std::vector<uint16_t> GridColumnWidths(const std::vector<GridField>& fields,
                                       const std::vector<std::string>& headings, uint16_t flags) {
  std::vector<uint16_t> widths;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Fields at columns 5 and 15 with the last 8 wide give widths 10 and 9.
    int32_t width = i + 1 < fields.size() ? fields[i + 1].column - fields[i].column
                                          : static_cast<int32_t>(fields[i].width) + 1;
    if ((flags & kGridHeadingWidths) && i < headings.size()) {
      width = std::max(width, static_cast<int32_t>(headings[i].size()));
    }
    // Clamped to 1..255 cells whatever the field gaps or headings give.
    widths.push_back(static_cast<uint16_t>(std::clamp(width, 1, 255)));
  }
  return widths;
}

Status GridCreate(WinHandle window, const GridLayout& layout, uint16_t buffer, uint16_t* number) {
  uint16_t n = 0;
  while (n < kGrids && S().grids[n].control != kNoWindow) ++n;
  if (n == kGrids) return kWindowsControlError;
  const std::vector<uint16_t> widths =
      GridColumnWidths(layout.fields, layout.headings, layout.flags);
  int32_t width = 0;
  for (const uint16_t w : widths) width += CellsWidth(w);
  const CellSize cell = CurrentCellSize();
  ControlDesc desc;
  desc.kind = ControlKind::kListView;
  desc.style = kCtlVisible | kCtlTabStop;
  desc.parent = window;
  desc.id = static_cast<uint16_t>(kIdGridBase + n);
  // Sized to the sum of the columns plus one cell, and one row more than visible_rows, starting at
  // the layout's top row.
  desc.rect = Rect{ColumnX(std::max(layout.left_column, 1)), RowY(layout.top_row),
                   width + CellsWidth(1), (layout.visible_rows + 1) * cell.height};
  WindowHost& host = CurrentWindowHost();
  Status status = kOk;
  const WinHandle control = host.CreateControl(desc, &status);
  // A failed control with no status from the host still reports kWindowsControlError; the slot
  // stays free.
  if (control == kNoWindow) return status.ok() ? Status(kWindowsControlError) : status;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    // A heading never spills over its neighbour.
    std::string heading = i < layout.headings.size() ? layout.headings[i] : std::string();
    if (heading.size() > widths[i]) heading.resize(widths[i]);
    host.ListViewInsertColumn(control, static_cast<int32_t>(i), StrView(heading),
                              CellsWidth(widths[i]), TypeIsNumber(layout.fields[i].type));
  }
  // The slot is filled only once the control and its columns exist, and it keeps its own copy of
  // the fields for redraws.
  S().grids[n] = Grid{control, buffer, layout.top_row, layout.fields};
  *number = n;
  // Marking the buffer makes the following unforced GridRedraw fill the rows now rather than
  // return at once.
  if (LinesBuffer* b = LinesAt(buffer)) b->SetFlag(kLinesRedraw, true);
  GridRedraw(n);
  return kOk;
}

WinHandle GridControl(uint16_t number) {
  return number < kGrids ? S().grids[number].control : kNoWindow;
}

uint16_t GridOfBuffer(uint16_t buffer) {
  for (uint16_t n = 0; n < kGrids; ++n) {
    if (S().grids[n].control != kNoWindow && S().grids[n].buffer == buffer) return n;
  }
  return kGrids;
}

void GridClose(uint16_t number) {
  if (number >= kGrids) return;
  // The control is destroyed only while the host still reports it as a window; the slot is freed
  // either way.
  if (S().grids[number].control != kNoWindow &&
      CurrentWindowHost().IsWindow(S().grids[number].control)) {
    CurrentWindowHost().DestroyWindow(S().grids[number].control);
  }
  S().grids[number] = Grid{};
}

void GridCloseAll() {
  // Frees every slot without destroying any control.
  for (Grid& g : S().grids) g = Grid{};
}

void GridRedraw(uint16_t number, bool always) {
  if (number >= kGrids || S().grids[number].control == kNoWindow) return;
  Grid& g = S().grids[number];
  LinesBuffer* b = LinesAt(g.buffer);
  // Without a buffer, or with an unmarked buffer and no `always`, nothing is redrawn; the mark is
  // cleared before the refill.
  if (!b || (!always && !(b->flags() & kLinesRedraw))) return;
  b->SetFlag(kLinesRedraw, false);
  WindowHost& host = CurrentWindowHost();
  // Refilled where it stood: the line being edited keeps its row on the screen.
  const int32_t top = host.ListViewTopRow(g.control);
  host.ListViewDeleteRows(g.control);
  for (uint16_t line = 1; line <= b->last(); ++line) {
    // Only columns that both the buffer and the grid know are filled.
    for (uint16_t c = 1; c <= b->column_count() && c <= g.fields.size(); ++c) {
      StrAreaScope scope;
      const GridField& f = g.fields[c - 1];
      const std::string_view cell = b->Cell(line, c);
      // A blank cell holds no value, whatever its type would make of one.
      const bool blank = cell.find_first_not_of(' ') == std::string_view::npos;
      // If formatting yields a status rather than text, the raw cell is shown.
      const StrRef shown = blank ? StrLit("") : FormatDisplay(f.type, StrView(cell), f.width);
      host.ListViewSetCell(g.control, line - 1, c - 1,
                           shown.IsStatus() ? StrView(cell) : StrTrim(shown, 0));
    }
  }
  // The row where a new line is typed.
  if (!b->full()) host.ListViewSetCell(g.control, b->last(), 0, StrLit(""));
  host.ListViewScroll(g.control, top - host.ListViewTopRow(g.control));
  // Lines count from 1 and rows from 0.
  host.ListViewSelect(g.control, b->current() - 1);
}

int32_t GridShowLine(uint16_t number, uint16_t line) {
  if (number >= kGrids || S().grids[number].control == kNoWindow || line == 0) return 0;
  WindowHost& host = CurrentWindowHost();
  const WinHandle control = S().grids[number].control;
  // The row may not exist yet, for example a line past the rows shown; an empty row is made so it
  // can be selected.
  if (host.ListViewRowCount(control) < line) {
    host.ListViewSetCell(control, line - 1, 0, StrLit(""));
  }
  host.ListViewSelect(control, line - 1);  // scrolls the row into view
  return S().grids[number].top_row + 1 + (line - 1 - host.ListViewTopRow(control));
}

uint16_t GridSelectedLine(uint16_t number) {
  if (number >= kGrids || S().grids[number].control == kNoWindow) return 0;
  const int32_t row = CurrentWindowHost().ListViewSelection(S().grids[number].control);
  return row < 0 ? 0 : static_cast<uint16_t>(row + 1);
}

}  // namespace engine
