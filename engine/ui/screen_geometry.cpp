// Screen extent, cell size and the cell-to-pixel rules.
#include "engine/ui/screen_geometry.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/ui/native_fonts.h"
#include "engine/ui/window_host.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct ScreenGeometryState {
  // All zeros means no override: CurrentExtent falls back to DefaultScreen while columns or rows
  // is 0.
  ScreenExtent extent_override{0, 0, 0, 0, 0, 0};
  int32_t fixed_width = 0;
  int32_t fixed_height = 0;
};

ScreenGeometryState& S() { return EnginePart<ScreenGeometryState>(); }

// Line spacing is a percentage added to each row: 3 rows of 16 pixels at spacing 25 give 3 * 16 *
// 125 / 100 = 60 pixels.
int64_t RowPixels(int64_t rows, const CellSize& cell, const ScreenExtent& e) {
  return rows * cell.height * (100 + e.line_spacing) / 100;
}

}  // namespace

void SetExtentOverride(const ScreenExtent& extent) { S().extent_override = extent; }

void ResetExtentOverride() { S().extent_override = ScreenExtent{0, 0, 0, 0, 0, 0}; }

ScreenExtent ExtentOverride() { return S().extent_override; }

ScreenExtent CurrentExtent() {
  return (S().extent_override.columns != 0 && S().extent_override.rows != 0) ? S().extent_override
                                                                             : DefaultScreen();
}

// The first two fields only enlarge the extent: 80x25 with "60,30" becomes 80x30. With more than
// two fields, fields 3 to 6 replace the origin, extra rows and spacing outright. An empty list
// changes nothing.
void ApplyScreenSize(StrRef list) {
  ScreenExtent e = CurrentExtent();
  const uint16_t fields = ListCount(list, ',');
  if (fields == 0) return;
  auto field = [&](uint16_t n) { return static_cast<uint16_t>(ListFieldInt(list, ',', n)); };
  e.columns = std::max(e.columns, field(1));
  e.rows = std::max(e.rows, field(2));
  if (fields > 2) {
    e.origin_column = field(3);
    e.origin_row = field(4);
    e.extra_rows = field(5);
    e.line_spacing = field(6);
  }
  S().extent_override = e;
}

void SetFixedScreenSize(int32_t width, int32_t height) {
  S().fixed_width = width;
  S().fixed_height = height;
}

// The outputs are written only when both stored sizes are positive.
bool FixedScreenSize(int32_t* width, int32_t* height) {
  if (S().fixed_width <= 0 || S().fixed_height <= 0) return false;
  *width = S().fixed_width;
  *height = S().fixed_height;
  return true;
}

void ScreenGeometryReset() {
  ResetExtentOverride();
  S().fixed_width = S().fixed_height = 0;
}

// Each call also tells the host the grid, so every ColumnX, RowY or CellsWidth call keeps it in
// step with the current font.
CellSize CurrentCellSize() {
  const TextMetrics metrics = CurrentFontMetrics();
  const CellSize cell{metrics.average_width + 1, metrics.height + 3};
  CurrentWindowHost().SetCellGrid(cell.width, cell.height);
  return cell;
}

// Columns count from 1, and -1 means the last column: with origin 0 and cells 9 pixels wide,
// column 3 gives 2 * 9 + 1 = 19.
int32_t ColumnX(int32_t column) {
  const ScreenExtent e = CurrentExtent();
  const CellSize cell = CurrentCellSize();
  if (column == -1) column = e.columns;
  return (column + e.origin_column - 1) * cell.width + 1;
}

// Rows work like ColumnX but go through RowPixels, so line spacing moves each row down.
int32_t RowY(int32_t row) {
  const ScreenExtent e = CurrentExtent();
  const CellSize cell = CurrentCellSize();
  if (row == -1) row = e.rows;
  return static_cast<int32_t>(RowPixels(row + e.origin_row - 1, cell, e)) + 1;
}

int32_t CellsWidth(int32_t columns) { return columns * CurrentCellSize().width; }

int32_t RowsHeight(int32_t rows) {
  return static_cast<int32_t>(RowPixels(rows, CurrentCellSize(), CurrentExtent()));
}

}  // namespace engine
