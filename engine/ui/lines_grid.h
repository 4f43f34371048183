// Lines grids: the table that shows a lines buffer, one row per line and one column per line
// field, in a list view laid out over the lines range of a document screen. The headings come
// from the screen's label row two rows above the first line field; numbers are right-aligned;
// the row of the line being edited carries the line fields' own input controls. At most four
// grids exist at once (controls 3200 to 3203).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/ui/lines_buffer.h"
#include "engine/ui/window_host.h"

namespace engine {

inline constexpr uint16_t kGrids = 4;
inline constexpr uint16_t kIdGridBase = 3200;
// Creation flags.
inline constexpr uint16_t kGridHeadingWidths = 0x80;  // columns at least as wide as headings

// A line field as the grid sees it: its screen column, its display width and type, and the name
// a column takes when the label row gives no heading at all (the bound field's dictionary name).
struct GridField {
  int32_t column = 1;
  uint16_t width = 1;
  char type = 'A';
  std::string fallback;
};

// The headings of the line fields from the screen lines' labels at `heading_row`: the label row
// cut into one segment per field (see the document screens' rules), each trimmed; the fallback
// names when the row holds no text at all.
std::vector<std::string> GridHeadings(const std::vector<std::string>& screen_lines,
                                      int32_t heading_row, const std::vector<GridField>& fields);
// The width in cells of each column: the distance to the next field's column, the last one its
// own width + 1, at least the heading's length with kGridHeadingWidths, and never below 1.
std::vector<uint16_t> GridColumnWidths(const std::vector<GridField>& fields,
                                       const std::vector<std::string>& headings, uint16_t flags);

struct GridLayout {
  int32_t top_row = 1;  // the heading row, in cells of the window
  int32_t left_column = 1;
  int32_t visible_rows = 1;
  std::vector<GridField> fields;
  std::vector<std::string> headings;
  uint16_t flags = 0;
};

// Creates the grid of `layout` in `window` for lines buffer `buffer`: *number receives the grid
// number (0 to 3). 179 when four grids exist or the list view cannot be made (the document then
// has no grid).
[[nodiscard]] Status GridCreate(WinHandle window, const GridLayout& layout, uint16_t buffer,
                                uint16_t* number);
WinHandle GridControl(uint16_t number);
// The grid showing lines buffer `buffer`; kGrids when none does.
uint16_t GridOfBuffer(uint16_t buffer);
void GridClose(uint16_t number);
void GridCloseAll();
// Refills the rows from the buffer when it is marked for redrawing (and clears the mark): one row
// a line, plus an empty row while the buffer is not full; the current line's row selected.
void GridRedraw(uint16_t number, bool always = false);
// Selects line n's row, scrolling the grid the fewest rows that bring it into view; the window
// row (in cells) the row is shown on.
int32_t GridShowLine(uint16_t number, uint16_t line);
// The line of the selected row (0 for none).
uint16_t GridSelectedLine(uint16_t number);

}  // namespace engine
