// Laying the window model out on the character screen.
#include "engine/ui/screen_render.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "engine/ui/report_window.h"

namespace engine {

namespace {

// Floor division: a control scrolled above its window's top is above it, not on its first row.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Draws a WindowModel onto a character ScreenGrid and records clickable hotspots in paint order.
// Anything painted later overwrites earlier cells, and HotspotAt searches from the end, so the
// topmost drawing wins both the screen and the click. clip_ is narrowed while a window's contents
// are drawn and put back afterwards.
class Painter {
 public:
  Painter(const WindowModel& model, ScreenGrid* grid) : model_(model), grid_(*grid) {}

  void Paint();

 private:
  // A half-open cell rectangle; the default is the whole grid, and Put drops any cell outside it.
  struct Clip {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = ScreenGrid::kRows;  // exclusive
    int32_t right = ScreenGrid::kColumns;
  };

  void Put(int32_t row, int32_t column, char ch, uint8_t attr) {
    if (row < clip_.top || row >= clip_.bottom || column < clip_.left || column >= clip_.right) {
      return;
    }
    const unsigned char byte = static_cast<unsigned char>(ch);
    // Control characters below 32 become blanks; bytes from 128 up are kept because the test is on
    // the unsigned value.
    grid_.cells[row][column] = ScreenCell{byte < 32 ? ' ' : ch, attr};
  }
  // Writes the text from (row, column), at most `width` cells when width >= 0.
  void Text(int32_t row, int32_t column, std::string_view text, uint8_t attr, int32_t width = -1) {
    // A negative width means the whole text: "Cancel" with width 3 writes "Can".
    const int32_t n = width < 0 ? static_cast<int32_t>(text.size())
                                : std::min(width, static_cast<int32_t>(text.size()));
    for (int32_t i = 0; i < n; ++i) Put(row, column + i, text[static_cast<size_t>(i)], attr);
  }
  void Fill(int32_t row, int32_t column, int32_t width, char ch, uint8_t attr) {
    for (int32_t i = 0; i < width; ++i) Put(row, column + i, ch, attr);
  }
  // A hotspot, cut to the clip; nothing when nothing of it is left.
  void Hotspot(ScreenHotspot spot) {
    // Worked cut: a spot at row 5, 4 high, under a clip bottom of 7 keeps rows 5 and 6 with height
    // 2.
    const int32_t top = std::max(spot.row, clip_.top);
    const int32_t left = std::max(spot.column, clip_.left);
    const int32_t bottom = std::min(spot.row + spot.height, clip_.bottom);
    const int32_t right = std::min(spot.column + spot.width, clip_.right);
    if (top >= bottom || left >= right) return;
    spot.row = top;
    spot.column = left;
    spot.height = bottom - top;
    spot.width = right - left;
    grid_.hotspots.push_back(spot);
  }
  // A framed box with the title in its top border.
  void Box(int32_t row, int32_t column, int32_t width, int32_t height, std::string_view title);

  // Positions round down and sizes round up, so a partial cell counts whole: 17 pixels with
  // 8-pixel cells span 3 cells.
  int32_t CellsX(int32_t pixels) const { return FloorDiv(pixels, model_.cell_width()); }
  int32_t CellsY(int32_t pixels) const { return FloorDiv(pixels, model_.cell_height()); }
  int32_t SpanX(int32_t pixels) const {
    return (pixels + model_.cell_width() - 1) / model_.cell_width();
  }
  int32_t SpanY(int32_t pixels) const {
    return (pixels + model_.cell_height() - 1) / model_.cell_height();
  }

  void MainWindow(const ModelWindow& w);
  void Window(const ModelWindow& w);
  void KeysLegend(const ModelWindow& w, int32_t row, int32_t column, int32_t columns);
  void Contents(const ModelWindow& w, int32_t row, int32_t column, int32_t rows, int32_t columns);
  void Control(const ModelWindow& c, int32_t row, int32_t column);
  void ListEntries(const ModelWindow& c, int32_t row, int32_t column, int32_t width,
                   int32_t height);
  void ListView(const ModelWindow& c, int32_t row, int32_t column, int32_t width, int32_t height);
  void Painted(const std::string& text, int32_t row, int32_t column, int32_t rows, int32_t columns);
  void MenuBar(const ModelMenu& bar, int32_t highlighted, WinHandle window);
  void MenuBox(const MenuTrack::Level& level, int32_t level_index);
  void MessageBox(const ModelBox& box);

  const WindowModel& model_;
  ScreenGrid& grid_;
  Clip clip_;
};

// Splits at CR or LF, taking CR LF and LF CR as one end but CR CR or LF LF as two. Because the
// loop runs while start <= size, "a\r\nb\n" gives "a", "b" and a last empty line, and empty text
// gives one empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // CR LF, and the LF CR of some catalogue texts, are one line end.
    if (end + 1 < text.size() && text[end] != text[end + 1] &&
        (text[end + 1] == '\r' || text[end + 1] == '\n')) {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// Fills the interior with blanks and frames it. A box under 2 cells in either direction draws
// nothing.
void Painter::Box(int32_t row, int32_t column, int32_t width, int32_t height,
                  std::string_view title) {
  if (width < 2 || height < 2) return;
  for (int32_t r = row; r < row + height; ++r) Fill(r, column, width, ' ', kCellNormal);
  Put(row, column, '+', kCellFrame);
  Put(row, column + width - 1, '+', kCellFrame);
  Put(row + height - 1, column, '+', kCellFrame);
  Put(row + height - 1, column + width - 1, '+', kCellFrame);
  Fill(row, column + 1, width - 2, '-', kCellFrame);
  Fill(row + height - 1, column + 1, width - 2, '-', kCellFrame);
  for (int32_t r = row + 1; r < row + height - 1; ++r) {
    Put(r, column, '|', kCellFrame);
    Put(r, column + width - 1, '|', kCellFrame);
  }
  const int32_t length = static_cast<int32_t>(title.size());
  // A title needs 6 spare cells for the corners, dashes and blanks: in a 20-wide box a
  // 14-character title sits at column + 3 with a blank each side, and a 15-character one is
  // written from column + 1, cut at 18.
  if (length > 0 && length + 6 <= width) {
    Put(row, column + 2, ' ', kCellTitle);
    Text(row, column + 3, title, kCellTitle);
    Put(row, column + 3 + length, ' ', kCellTitle);
  } else if (length > 0) {
    // A narrow box gives its title the whole border.
    Text(row, column + 1, title, kCellTitle, width - 2);
  }
}

// The order matters: windows in stacking order, then open menus, then the message box, each drawn
// and hotspotted over what came before.
void Painter::Paint() {
  for (auto& row : grid_.cells) {
    for (auto& cell : row) cell = ScreenCell{};
  }
  // The caret stays hidden unless a focused edit box inside the clip sets it.
  grid_.cursor_row = grid_.cursor_column = -1;
  grid_.hotspots.clear();
  bool main_drawn = false;
  for (WinHandle handle : model_.StackingOrder()) {
    const ModelWindow* w = model_.Find(handle);
    // Only the first captioned window with a menu is laid out full-screen; every other window is
    // drawn as a framed box.
    if (!main_drawn && w->frame == FrameStyle::kCaptioned && w->menu != kNoMenu) {
      MainWindow(*w);
      main_drawn = true;
    } else {
      Window(*w);
    }
  }
  // Menu levels are drawn in order, so each submenu box lies over its parent.
  const MenuTrack& track = model_.menu_track();
  if (track.active) {
    for (size_t i = 0; i < track.levels.size(); ++i) {
      const ModelMenu* menu = model_.Menu(track.levels[i].menu);
      if (!menu) continue;
      if (menu->bar) {
        MenuBar(*menu, track.levels[i].highlighted, track.window);
      } else {
        MenuBox(track.levels[i], static_cast<int32_t>(i));
      }
    }
  }
  if (model_.box().shown) MessageBox(model_.box());
  // While a menu or a box has the keyboard, no edit box shows its caret.
  if (track.active || model_.box().shown) grid_.cursor_row = grid_.cursor_column = -1;
}

// Row 0 is cleared to the bar colour. The first letter of each caption gets the hotkey colour
// unless the item is lit. The hotspot covers the bracket cells on either side.
void Painter::MenuBar(const ModelMenu& bar, int32_t highlighted, WinHandle window) {
  Fill(0, 0, ScreenGrid::kColumns, ' ', kCellBar);
  for (size_t i = 0; i < bar.items.size(); ++i) {
    const int32_t item = static_cast<int32_t>(i);
    const int32_t column = MenuBarItemColumn(bar, item);
    const std::string& caption = bar.items[i].caption;
    const int32_t length = static_cast<int32_t>(caption.size());
    const bool lit = item == highlighted;
    Text(0, column, caption, lit ? kCellHighlight : kCellBar);
    if (!caption.empty()) Put(0, column, caption[0], lit ? kCellHighlight : kCellBarHotkey);
    if (lit) {
      Put(0, column - 1, '[', kCellHighlight);
      Put(0, column + length, ']', kCellHighlight);
    }
    Hotspot(ScreenHotspot{HotspotKind::kMenuBarItem, 0, column - 1, length + 2, 1, window, item});
  }
}

// The height adds 2 rows for the frame. The whole-box hotspot goes in before the item hotspots, so
// a click on the frame lands on the menu rather than on what lies beneath.
void Painter::MenuBox(const MenuTrack::Level& level, int32_t level_index) {
  const ModelMenu* menu = model_.Menu(level.menu);
  const int32_t width = MenuBoxWidth(*menu);
  const int32_t height = static_cast<int32_t>(menu->items.size()) + 2;
  Box(level.row, level.column, width, height, {});
  Hotspot(ScreenHotspot{HotspotKind::kWindow, level.row, level.column, width, height});
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const int32_t row = level.row + 1 + static_cast<int32_t>(i);
    const bool lit = static_cast<int32_t>(i) == level.highlighted;
    const uint8_t attr = lit ? kCellHighlight : kCellNormal;
    Fill(row, level.column + 1, width - 2, ' ', attr);
    if (lit) Put(row, level.column + 1, '>', attr);
    Text(row, level.column + 2, menu->items[i].caption, attr);
    if (menu->items[i].popup != kNoMenu) Put(row, level.column + width - 2, '>', attr);
    Hotspot(ScreenHotspot{HotspotKind::kMenuItem, row, level.column + 1, width - 2, 1, kNoWindow,
                          static_cast<int32_t>(i), level_index});
  }
}

// Row 0 holds the menu bar and the last row holds the window text as a status line; contents fill
// the rows between, and a whole-screen hotspot sits under them.
void Painter::MainWindow(const ModelWindow& w) {
  Hotspot(
      ScreenHotspot{HotspotKind::kWindow, 0, 0, ScreenGrid::kColumns, ScreenGrid::kRows, w.handle});
  const ModelMenu* bar = model_.Menu(w.menu);
  if (bar) MenuBar(*bar, -1, w.handle);
  Fill(ScreenGrid::kRows - 1, 0, ScreenGrid::kColumns, ' ', kCellBar);
  Text(ScreenGrid::kRows - 1, 0, w.text, kCellBar, ScreenGrid::kColumns);
  Contents(w, 1, 0, ScreenGrid::kRows - 2, ScreenGrid::kColumns);
}

// The pixel rect becomes cells: the corner rounds down and the size rounds up, at least 1. A
// borderless window is filled with its painted text and gets no frame, hotspot or legend. A framed
// one gets contents inset by one cell and a legend on its bottom border.
void Painter::Window(const ModelWindow& w) {
  const int32_t row = CellsY(w.rect.y);
  const int32_t column = CellsX(w.rect.x);
  const int32_t rows = std::max<int32_t>(SpanY(w.rect.height), 1);
  const int32_t columns = std::max<int32_t>(SpanX(w.rect.width), 1);
  if (w.frame == FrameStyle::kBorderless) {
    for (int32_t r = row; r < row + rows; ++r) Fill(r, column, columns, ' ', kCellPainted);
    Painted(w.painted, row, column, rows, columns);
    return;
  }
  Box(row, column, columns, rows, w.text);
  Hotspot(ScreenHotspot{HotspotKind::kWindow, row, column, columns, rows, w.handle});
  Contents(w, row + 1, column + 1, rows - 2, columns - 2);
  KeysLegend(w, row + rows - 1, column, columns);
}

// A form, and a window with a toolbar of record commands, name their keys in the bottom border:
// on a terminal there is often no mouse.
void Painter::KeysLegend(const ModelWindow& w, int32_t row, int32_t column, int32_t columns) {
  static constexpr std::string_view kFormKeys[] = {" Enter: next/OK  Esc: Cancel ",
                                                   " Enter:OK Esc:Cancel "};
  static constexpr std::string_view kRecordKeys[] = {
      " ^N: New  PgUp/PgDn: Prev/Next  ^PgUp/^PgDn: First/Last  F6: Search  F8: Delete  "
      "F9: Insert  ^End: Save  Esc: Back ",
      " ^N New  PgUp/PgDn ^PgUp/^PgDn  F6 Search  F8 Delete  F9 Insert  ^End Save  Esc ",
      " ^N New PgUp/PgDn ^PgUp/^PgDn F6 Find F8 Del F9 Ins ^End Save Esc ",
      " ^N PgUp/PgDn ^PgUp/^PgDn F6 F8 F9 ^End Esc ", " PgUp/PgDn F6 F8 F9 ^End Esc "};
  static constexpr std::string_view kDocumentKeys[] = {
      " Enter: next  Up/Down: lines  PgUp/PgDn: documents  F9: Insert line  F8: Delete line  "
      "^End: Save  F11: Delete document  F10: Menu  Esc: Back ",
      " Enter next  Up/Down lines  PgUp/PgDn documents  F9 Ins line  F8 Del line  ^End Save  "
      "F11 Del doc  F10 Menu  Esc ",
      " Enter next  Up/Down lines  F9 Ins line  F8 Del line  ^End Save  F11 Del doc  F10 Menu "
      " Esc ",
      " Up/Down lines F9 Ins F8 Del ^End Save F11 Del doc F10 Menu Esc ",
      " F9 F8 ^End F11 F10 Esc "};
  static constexpr std::string_view kReportKeys[] = {
      " Up/Down/PgUp/PgDn: scroll  Tab: the buttons  Enter: choose  Esc: close ",
      " PgUp/PgDn scroll  Tab buttons  Esc close ", " Tab  Esc "};
  // Precedence is report, then documents, then records, then form.
  bool form = false;
  bool records = false;
  bool documents = false;
  bool report = false;
  for (const WinHandle handle : model_.ControlsOf(w.handle)) {
    const ModelWindow* c = model_.Find(handle);
    // The report window is known by its list box id from report_window.h.
    report = report || (c && c->kind == ControlKind::kListBox && c->id == kReportWindowId);
    if (!c || c->kind != ControlKind::kButton) continue;
    form = form || c->id == kIdOk;
    // The first toolbar id, kIdToolbarBase, does not count as a record command. The report
    // window's buttons start there, and with several buttons this flag is set, but the report flag
    // wins.
    records = records || (c->id > kIdToolbarBase && c->id <= kIdToolbarLast);
    // The documents toolbar has the lines commands (Mode, or Delete document).
    documents = documents || c->id == kIdToolbarBase + 15 || c->id == kIdToolbarBase + 16;
  }
  std::span<const std::string_view> legends;
  if (report) {
    legends = kReportKeys;
  } else if (documents) {
    legends = kDocumentKeys;
  } else if (records) {
    legends = kRecordKeys;
  } else if (form) {
    legends = kFormKeys;
  }
  // Legends go from longest to shortest, and the first with 2 cells to spare each side is written.
  // In a 40-column report window the first two are too long and " Tab  Esc " (10 + 4) fits. If
  // none fits, the border stays bare.
  for (const std::string_view keys : legends) {
    if (static_cast<int32_t>(keys.size()) + 4 > columns) continue;
    Text(row, column + 2, keys, kCellTitle);
    return;
  }
}

// Controls are placed relative to the inset area. The clip is the intersection with the outer one,
// so nested areas never widen it. Painted text is drawn after the controls, over them.
void Painter::Contents(const ModelWindow& w, int32_t row, int32_t column, int32_t rows,
                       int32_t columns) {
  const Clip outer = clip_;
  clip_ = Clip{std::max(row, outer.top), std::max(column, outer.left),
               std::min(row + rows, outer.bottom), std::min(column + columns, outer.right)};
  for (WinHandle handle : model_.ControlsOf(w.handle)) {
    const ModelWindow* c = model_.Find(handle);
    if (!c->visible) continue;
    // To the nearest cell: an edit box starts a quarter cell left of its column, which on a
    // character screen would cover the last character of its label.
    Control(*c, row + CellsY(c->rect.y), column + CellsX(c->rect.x + model_.cell_width() / 2));
  }
  Painted(w.painted, row, column, rows, columns);
  clip_ = outer;
}

// Lines are centred both ways: 3 lines in 9 rows start at row + 3. With more lines than rows,
// drawing starts at the top and the extra lines are dropped.
void Painter::Painted(const std::string& text, int32_t row, int32_t column, int32_t rows,
                      int32_t columns) {
  if (text.empty()) return;
  const std::vector<std::string_view> lines = Lines(text);
  const int32_t count = static_cast<int32_t>(lines.size());
  const int32_t first = row + std::max(0, (rows - count) / 2);
  for (int32_t i = 0; i < count && i < rows; ++i) {
    const int32_t length =
        std::min(columns, static_cast<int32_t>(lines[static_cast<size_t>(i)].size()));
    const int32_t left = column + (columns - length) / 2;
    Fill(first + i, left, length, ' ', kCellPainted);
    Text(first + i, left, lines[static_cast<size_t>(i)], kCellPainted, length);
  }
}

// Labels, pictures, lists, progress bars and list views return early; the other kinds fall through
// to the one control hotspot at the end.
void Painter::Control(const ModelWindow& c, int32_t row, int32_t column) {
  const int32_t box_width = std::max<int32_t>(SpanX(c.rect.width), 1);
  int32_t width = box_width;
  // A list whose entries are lower than a cell shows one entry a row, as many as its height
  // holds entries: rounded to cells, it would show fewer than the window leaves room for.
  const int32_t height = c.kind == ControlKind::kListBox && c.item_height > 0
                             ? std::max<int32_t>(c.rect.height / c.item_height, 1)
                             : std::max<int32_t>(SpanY(c.rect.height), 1);
  switch (c.kind) {
    case ControlKind::kStatic: {
      const int32_t length = std::min(width, static_cast<int32_t>(c.text.size()));
      int32_t left = column;
      // Centred is applied after right-aligned, so a label with both styles is centred.
      if (c.style & kCtlRightAlign) left = column + width - length;
      if (c.style & kCtlCentered) left = column + (width - length) / 2;
      Text(row, left, c.text, kCellNormal, length);
      return;  // a label takes no click
    }
    case ControlKind::kPicture:
      Painted(c.text, row, column, height, width);
      return;
    case ControlKind::kEdit: {
      std::string shown = (c.style & kCtlPassword) ? std::string(c.text.size(), '*') : c.text;
      size_t first = 0;
      const bool focused = model_.focused() == c.handle;
      // Scroll case: width 10, text 15, caret 12 gives first = 3, showing characters 3 to 12 with
      // the caret on the last cell. With the caret at the end (15), first = 5, and caret_column is
      // clamped to column + 9.
      if (focused && shown.size() >= static_cast<size_t>(width)) {
        const size_t caret = std::min<size_t>(c.caret, shown.size());
        // The caret after the last character of a full field stays on its last cell: the field
        // shows its text whole rather than scrolled by one.
        if (caret >= static_cast<size_t>(width)) {
          first = caret - static_cast<size_t>(width) + (caret < shown.size() ? 1 : 0);
        }
      }
      shown = shown.substr(std::min(first, shown.size()), static_cast<size_t>(width));
      // Underscores mark the free cells of the field.
      Fill(row, column, width, '_', kCellInput);
      int32_t left = column;
      if ((c.style & kCtlRightAlign) && shown.size() < static_cast<size_t>(width)) {
        left = column + width - static_cast<int32_t>(shown.size());
      }
      Text(row, left, shown, kCellInput);
      const int32_t caret_column =
          std::min(column + width - 1, left + static_cast<int32_t>(c.caret - first));
      // A caret outside the clip is not shown, so a scrolled-off field leaves no cursor.
      if (focused && row >= clip_.top && row < clip_.bottom && caret_column >= clip_.left &&
          caret_column < clip_.right) {
        grid_.cursor_row = row;
        grid_.cursor_column = caret_column;
      }
      break;
    }
    case ControlKind::kCheckBox:
      Text(row, column, c.checked ? "[X]" : "[ ]", kCellInput);
      Text(row, column + 3, c.text, kCellNormal, std::max(0, width - 3));
      break;
    case ControlKind::kButton: {
      // A button narrower than its caption grows to the right, as far as its window allows.
      width = std::max(box_width, static_cast<int32_t>(c.text.size()) + 2);
      const int32_t inner = std::max(0, width - 2);
      const int32_t length = std::min(inner, static_cast<int32_t>(c.text.size()));
      const uint8_t attr = c.pressed ? kCellHighlight : kCellNormal;
      Fill(row, column, width, ' ', attr);
      Put(row, column, c.pressed ? '<' : '[', attr);
      Put(row, column + width - 1, c.pressed ? '>' : ']', attr);
      Text(row, column + 1 + (inner - length) / 2, c.text, attr, length);
      break;
    }
    case ControlKind::kListBox: {
      // The hotspot for the whole list goes first; each entry adds its own one-row hotspot on top.
      Hotspot(ScreenHotspot{HotspotKind::kControl, row, column, width, height, c.handle});
      if ((c.style & kCtlSunken) && width > 2 && height > 2) {
        // A sunken list drops down over a form: framed and blank behind its entries, so that it
        // reads as a list of its own, not as characters left over the fields beneath it.
        Box(row, column, width, height, "");
        ListEntries(c, row + 1, column + 1, width - 2, height - 2);
        return;
      }
      ListEntries(c, row, column, width, height);
      return;
    }
    case ControlKind::kComboBox: {
      // A current index out of range shows an empty field.
      const std::string current =
          (c.current >= 0 && static_cast<size_t>(c.current) < c.items.size())
              ? c.items[static_cast<size_t>(c.current)]
              : std::string();
      Fill(row, column, width, ' ', kCellInput);
      Put(row, column, '[', kCellInput);
      // The text stops 3 cells short of the right end, leaving room for "v]".
      Text(row, column + 1, current, kCellInput, std::max(0, width - 4));
      Text(row, column + std::max(1, width - 2), "v]", kCellInput);
      break;
    }
    case ControlKind::kProgress: {
      // Worked case: low 0, high 200, position 50 and width 20 fill 50 * 20 / 200 = 5 cells. A
      // span of 0 or less fills none, and 64-bit arithmetic keeps done * width from overflowing.
      const int64_t span = static_cast<int64_t>(c.progress_high) - c.progress_low;
      const int64_t done = std::clamp<int64_t>(c.progress_position - c.progress_low, 0, span);
      const int32_t filled = span > 0 ? static_cast<int32_t>(done * width / span) : 0;
      Fill(row, column, width, '.', kCellNormal);
      Fill(row, column, filled, '#', kCellHighlight);
      return;
    }
    case ControlKind::kListView:
      ListView(c, row, column, width, height);
      return;
  }
  Hotspot(ScreenHotspot{HotspotKind::kControl, row, column, width, height, c.handle});
}

// The entries of a list box from (row, column), the current one marked, scrolled so that it
// shows.
void Painter::ListEntries(const ModelWindow& c, int32_t row, int32_t column, int32_t width,
                          int32_t height) {
  const int32_t count = static_cast<int32_t>(c.items.size());
  // The current entry is kept on the last visible row when it lies below the first page. With 100
  // items and height 10, current 25 gives first 16, current 95 gives 86 (min with 90), and current
  // 0 or -1 gives 0.
  const int32_t first = std::max(0, std::min(c.current - height + 1, count - height));
  for (int32_t i = 0; i < height && first + i < count; ++i) {
    const bool lit = first + i == c.current;
    const uint8_t attr = lit ? kCellHighlight : kCellNormal;
    Fill(row + i, column, width, ' ', attr);
    if (lit) Put(row + i, column, '>', attr);
    // Text starts one cell in, leaving the first cell for the '>' marker.
    Text(row + i, column + 1, c.items[static_cast<size_t>(first + i)], attr, width - 1);
    Hotspot(ScreenHotspot{HotspotKind::kListEntry, row + i, column, width, 1, c.handle, first + i});
  }
}

// Row 0 holds the column headings and the next height - 1 rows show the data from top_row on.
// Column widths come from pixels, and a local clip keeps cells from spilling past the view. '^'
// and 'v' in the last column show that more rows lie above or below.
void Painter::ListView(const ModelWindow& c, int32_t row, int32_t column, int32_t width,
                       int32_t height) {
  Hotspot(ScreenHotspot{HotspotKind::kControl, row, column, width, height, c.handle});
  for (int32_t r = row; r < row + height; ++r) Fill(r, column, width, ' ', kCellNormal);
  const int32_t page = std::max(0, height - 1);
  const int32_t count = static_cast<int32_t>(c.rows.size());
  const Clip outer = clip_;
  clip_ = Clip{std::max(row, outer.top), std::max(column, outer.left),
               std::min(row + height, outer.bottom), std::min(column + width, outer.right)};
  Fill(row, column, width, ' ', kCellHeading);
  int32_t left = column;
  for (size_t k = 0; k < c.columns.size(); ++k) {
    const ModelColumn& col = c.columns[k];
    const int32_t cells = std::max<int32_t>(1, SpanX(col.width));
    const int32_t inner = std::max(0, cells - 1);
    Text(row, left + 1, col.heading, kCellHeading, inner);
    for (int32_t i = 0; i < page && c.top_row + i < count; ++i) {
      const std::vector<std::string>& cells_of_row = c.rows[static_cast<size_t>(c.top_row + i)];
      if (k >= cells_of_row.size()) continue;
      const std::string& text = cells_of_row[k];
      const int32_t length = std::min(inner, static_cast<int32_t>(text.size()));
      // Right-aligned text ends at the column's last cell; left-aligned text starts after one
      // blank cell.
      const int32_t at = col.right_aligned ? left + cells - length : left + 1;
      const uint8_t attr = c.top_row + i == c.current ? kCellHighlight : kCellNormal;
      Text(row + 1 + i, at, text, attr, length);
    }
    left += cells;
  }
  for (int32_t i = 0; i < page && c.top_row + i < count; ++i) {
    const int32_t r = row + 1 + i;
    if (c.top_row + i == c.current) {
      for (int32_t x = column; x < column + width; ++x) {
        if (r >= clip_.top && r < clip_.bottom && x >= clip_.left && x < clip_.right) {
          // Only the attribute is changed, keeping the characters already written, so the clip is
          // checked here by hand instead of through Put.
          grid_.cells[r][x].attr = kCellHighlight;
        }
      }
      Put(r, column, '>', kCellHighlight);
    }
    Hotspot(ScreenHotspot{HotspotKind::kListEntry, r, column, width, 1, c.handle, c.top_row + i});
  }
  if (c.top_row > 0) Put(row + 1, column + width - 1, '^', kCellNormal);
  if (c.top_row + page < count) Put(row + page, column + width - 1, 'v', kCellNormal);
  clip_ = outer;
}

// The lines of a text, each longer one broken at its last blank within `width` (or cut at the
// width when it has none there), so that nothing of a message is lost off the edge of its box.
std::vector<std::string_view> Wrapped(std::string_view text, size_t width) {
  std::vector<std::string_view> wrapped;
  for (std::string_view line : Lines(text)) {
    while (line.size() > width) {
      // Width 10 with "hello big world" cuts at the blank at 9, giving "hello big" and "world".
      // With no blank, or one only at 0, "abcdefghijkl" is cut hard into "abcdefghij" and "kl".
      size_t cut = line.rfind(' ', width);
      size_t next = cut + 1;
      if (cut == std::string_view::npos || cut == 0) {
        cut = width;
        next = width;
      }
      wrapped.push_back(line.substr(0, cut));
      line.remove_prefix(next);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    wrapped.push_back(line);
  }
  return wrapped;
}

// Each row is laid out as top border, blank, text lines, blank, buttons, bottom border, hence
// lines + 5. The width is the widest of the button row, title + 4 and the lines, plus 4 and capped
// at the screen. The box is centred.
void Painter::MessageBox(const ModelBox& box) {
  // The box leaves two columns of the screen on either side, and two of its own around the text.
  constexpr size_t kTextWidth = ScreenGrid::kColumns - 8;
  const std::vector<std::string_view> lines = Wrapped(box.text, kTextWidth);
  const BoxStyle style = MessageBoxStyle(box.kind);
  std::string buttons;
  std::vector<int32_t> starts;
  // The button row is one string such as "[OK]  <Cancel>", with the focused button in angle
  // brackets; starts keeps each bracket's offset for the hotkeys and hotspots.
  for (uint8_t i = 0; i < style.button_count; ++i) {
    if (i > 0) buttons += "  ";
    starts.push_back(static_cast<int32_t>(buttons.size()));
    const bool focused = i == box.focused;
    buttons += focused ? '<' : '[';
    buttons += BoxButtonCaption(style.buttons[i]).view();
    buttons += focused ? '>' : ']';
  }
  int32_t widest = static_cast<int32_t>(std::max(buttons.size(), box.title.size() + 4));
  for (std::string_view line : lines) widest = std::max(widest, static_cast<int32_t>(line.size()));
  const int32_t width = std::min(widest + 4, ScreenGrid::kColumns);
  const int32_t shown_lines =
      std::min<int32_t>(static_cast<int32_t>(lines.size()), ScreenGrid::kRows - 5);
  const int32_t height = shown_lines + 5;
  const int32_t row = (ScreenGrid::kRows - height) / 2;
  const int32_t column = (ScreenGrid::kColumns - width) / 2;
  Box(row, column, width, height, box.title);
  Hotspot(ScreenHotspot{HotspotKind::kWindow, row, column, width, height});
  for (int32_t i = 0; i < shown_lines; ++i) {
    Text(row + 2 + i, column + 2, lines[static_cast<size_t>(i)], kCellNormal, width - 4);
  }
  const int32_t button_width = std::min(width - 4, static_cast<int32_t>(buttons.size()));
  const int32_t button_row = row + height - 2;
  const int32_t button_column = column + (width - button_width) / 2;
  Text(button_row, button_column, buttons, kCellNormal, button_width);
  for (uint8_t i = 0; i < style.button_count; ++i) {
    const int32_t at = starts[i];
    // A button whose first caption letter falls beyond the cut row gets no hotkey or hotspot, and
    // neither does any after it.
    if (at + 1 >= button_width) break;
    const int32_t length = static_cast<int32_t>(BoxButtonCaption(style.buttons[i]).len) + 2;
    Put(button_row, button_column + at + 1, buttons[static_cast<size_t>(at) + 1], kCellHotkey);
    Hotspot(ScreenHotspot{HotspotKind::kBoxButton, button_row, button_column + at,
                          std::min(length, button_width - at), 1, kNoWindow, i});
  }
}

}  // namespace

// A fresh Painter each call; nothing carries over between renders but the grid passed in.
void RenderScreen(const WindowModel& model, ScreenGrid* grid) { Painter(model, grid).Paint(); }

// The model is rendered into a local grid and returned as text, without touching any live grid.
std::string ScreenDump(const WindowModel& model) {
  ScreenGrid grid;
  RenderScreen(model, &grid);
  return ScreenText(grid);
}

// Searches from the last hotspot added, so the topmost drawing answers; nullptr when no hotspot
// covers the cell.
const ScreenHotspot* HotspotAt(const ScreenGrid& grid, int32_t row, int32_t column) {
  for (auto it = grid.hotspots.rbegin(); it != grid.hotspots.rend(); ++it) {
    if (row >= it->row && row < it->row + it->height && column >= it->column &&
        column < it->column + it->width) {
      return &*it;
    }
  }
  return nullptr;
}

// Trailing blanks are cut from each row. An all-blank row becomes empty, since npos + 1 is 0, yet
// it still ends with '\n', so the text always has one line per grid row.
std::string ScreenText(const ScreenGrid& grid) {
  std::string text;
  for (const auto& row : grid.cells) {
    std::string line;
    for (const ScreenCell& cell : row) line.push_back(cell.ch);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace engine
