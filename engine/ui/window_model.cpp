// The in-memory window model: windows and controls, geometry, texts, focus, control requests,
// list views, scrolling, fonts, the menus' records, timers and the event queue.
#include "engine/ui/window_model.h"

#include <algorithm>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// Metrics of the stock fonts: a cell of 12 by 24 pixels, the same as the programs' own font.
constexpr TextMetrics kStockMetrics{21, 11};

// ASCII case-insensitive equality with lengths that must match, so class names differing only in
// case are one class.
bool SameName(const std::string& a, StrRef b) {
  if (a.size() != b.len) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

// Whole cell rows in the view, less one for the heading row, but at least 1. A height of 240 with
// 24-pixel cells gives 10 - 1 = 9 rows. A zero cell height also gives 1.
int32_t ListViewPageRows(const ModelWindow& view, int32_t cell_height) {
  const int32_t cells = cell_height > 0 ? view.rect.height / cell_height : 0;
  return std::max(1, cells - 1);
}

// Keeps `position` while the span [start, start + size) already lies in [position, position +
// view). A span larger than the view, or starting above it, is aligned to its start; one ending
// below is aligned to its end. With position 0, view 100, start 150 and size 30 the answer is 80.
// It is then clamped to [0, range].
int32_t ScrollToShow(int32_t position, int32_t range, int32_t view, int32_t start, int32_t size) {
  int32_t wanted = position;
  if (size > view || start < position) {
    wanted = start;
  } else if (start + size > position + view) {
    wanted = start + size - view;
  }
  return std::clamp(wanted, 0, std::max(0, range));
}

// Truncated to 32 bits, so it wraps; the timer code compares ticks through signed differences to
// stay correct across the wrap.
uint32_t HostDriver::TickCount() {
  return static_cast<uint32_t>(CurrentClock().SteadyMilliseconds());
}

WindowModel::WindowModel(HostDriver& driver) : driver_(driver) {}
WindowModel::~WindowModel() = default;

// ---- Lookup ----------------------------------------------------------------------------

ModelWindow* WindowModel::Get(WinHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const ModelWindow* WindowModel::Get(WinHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const ModelWindow* WindowModel::Find(WinHandle window) const { return Get(window); }

// For a control this is its parent, which CreateControl guarantees to be top-level. A missing
// handle gives kNoWindow.
WinHandle WindowModel::TopLevelOf(WinHandle window) const {
  const ModelWindow* w = Get(window);
  if (!w) return kNoWindow;
  return w->top_level ? window : w->parent;
}

// Visible windows from bottom to top. All topmost windows come after every other window, and each
// group keeps its z order.
std::vector<WinHandle> WindowModel::StackingOrder() const {
  std::vector<WinHandle> order;
  for (WinHandle h : z_order_) {
    const ModelWindow* w = Get(h);
    if (w && w->visible && !w->topmost) order.push_back(h);
  }
  for (WinHandle h : z_order_) {
    const ModelWindow* w = Get(h);
    if (w && w->visible && w->topmost) order.push_back(h);
  }
  return order;
}

std::vector<WinHandle> WindowModel::ControlsOf(WinHandle window) const {
  std::vector<WinHandle> controls;
  for (const auto& [handle, w] : windows_) {
    if (!w.top_level && w.parent == window) controls.push_back(handle);
  }
  return controls;  // handles grow, so this is creation order
}

// The focused window wins when both it and its top-level window pass TakesInput. Otherwise the
// highest non-topmost window in z order that takes input is used, and failing that kNoWindow.
WinHandle WindowModel::KeyTarget() const {
  const ModelWindow* focused = Get(focus_);
  if (focused) {
    const ModelWindow* top = Get(TopLevelOf(focus_));
    if (top && TakesInput(*top) && TakesInput(*focused)) return focus_;
  }
  for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it) {
    const ModelWindow* w = Get(*it);
    if (w && !w->topmost && TakesInput(*w)) return *it;
  }
  return kNoWindow;
}

// ---- Classes and windows ---------------------------------------------------------------

Status WindowModel::RegisterWindowClass(StrRef name) {
  // A status or empty name is refused. A name already registered, ignoring case, is kept once and
  // still answers kOk.
  if (name.IsStatus() || name.empty()) return kBadInputData;
  if (!IsClassRegistered(name)) classes_.push_back(ToString(name));
  return kOk;
}

bool WindowModel::IsClassRegistered(StrRef name) {
  for (const std::string& c : classes_) {
    if (SameName(c, name)) return true;
  }
  return false;
}

// The class must be registered and any owner must exist, else kWindowsControlError. The new window
// goes on top of z_order_ but is neither raised past topmost windows nor focused here.
WinHandle WindowModel::CreateTopWindow(const WindowDesc& desc, Status* status) {
  if (!IsClassRegistered(desc.class_name)) {
    if (status) *status = kWindowsControlError;
    return kNoWindow;
  }
  if (desc.owner != kNoWindow && !IsWindow(desc.owner)) {
    if (status) *status = kWindowsControlError;
    return kNoWindow;
  }
  ModelWindow w;
  w.handle = NewHandle();
  w.top_level = true;
  w.class_name = ToString(desc.class_name);
  w.text = ToString(desc.title.IsStatus() ? StrLit("") : desc.title);
  w.frame = desc.frame;
  w.parent = desc.owner;
  w.rect = desc.rect;
  w.topmost = desc.topmost;
  const WinHandle handle = w.handle;
  windows_.emplace(handle, std::move(w));
  z_order_.push_back(handle);
  if (status) *status = kOk;
  return handle;
}

// The parent must be a top-level window, so controls nest one level deep. A control is not put in
// z_order_, is visible only with kCtlVisible, and its caret starts after its text.
WinHandle WindowModel::CreateControl(const ControlDesc& desc, Status* status) {
  const ModelWindow* parent = Get(desc.parent);
  if (!parent || !parent->top_level) {
    if (status) *status = kWindowsControlError;
    return kNoWindow;
  }
  ModelWindow w;
  w.handle = NewHandle();
  w.kind = desc.kind;
  w.style = desc.style;
  w.parent = desc.parent;
  w.id = desc.id;
  w.rect = desc.rect;
  w.text = ToString(desc.text.IsStatus() ? StrLit("") : desc.text);
  w.caret = static_cast<uint16_t>(w.text.size());
  w.visible = (desc.style & kCtlVisible) != 0;
  const WinHandle handle = w.handle;
  windows_.emplace(handle, std::move(w));
  if (status) *status = kOk;
  return handle;
}

// Destroying a top-level window also destroys its controls, its menu with that menu's popups, any
// menu mode on its bar and its timers. Focus inside it is cleared, not moved. Events already
// queued for it stay until GetEvent drops them.
void WindowModel::DestroyWindow(WinHandle window) {
  ModelWindow* w = Get(window);
  if (!w) return;
  if (w->top_level) {
    for (WinHandle control : ControlsOf(window)) DestroyWindow(control);
    if (w->menu != kNoMenu) DestroyMenu(w->menu);
    menus_.Forget(window);
    DropTimers(window);
    z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), window), z_order_.end());
    if (TopLevelOf(focus_) == window) focus_ = kNoWindow;
  } else {
    ModelWindow* parent = Get(w->parent);
    // A control forgets being its parent's remembered focus child, so a later ShowWindow does not
    // focus a dead handle.
    if (parent && parent->focus_child == window) parent->focus_child = kNoWindow;
    if (focus_ == window) focus_ = kNoWindow;
  }
  windows_.erase(window);
}

bool WindowModel::IsWindow(WinHandle window) { return Get(window) != nullptr; }

// Moves the window to the end of z_order_, the top. Handles not in the list, such as controls, are
// ignored.
void WindowModel::Raise(WinHandle window) {
  auto it = std::find(z_order_.begin(), z_order_.end(), window);
  if (it == z_order_.end()) return;
  z_order_.erase(it);
  z_order_.push_back(window);
}

// Hiding the window that holds the focus, or its top-level window, clears the focus and hands it
// to KeyTarget. The window is already marked hidden when KeyTarget runs.
void WindowModel::ShowWindow(WinHandle window, uint8_t show) {
  ModelWindow* w = Get(window);
  if (!w) return;
  if (show == kShowHidden) {
    w->visible = false;
    if (TopLevelOf(focus_) == TopLevelOf(window) || focus_ == window) {
      focus_ = kNoWindow;
      const WinHandle next = KeyTarget();
      if (next != kNoWindow) SetFocus(next);
    }
    return;
  }
  w->visible = true;
  // A control only becomes visible. A top-level window records whether it is maximised; a topmost
  // one is neither raised nor focused.
  if (!w->top_level) return;
  w->maximized = show == kShowMaximized;
  if (w->topmost) return;
  Raise(window);
  // An enabled window that does not already hold the focus gets it back at its remembered control
  // when that still exists, else on itself.
  if (w->enabled && TopLevelOf(focus_) != window) {
    const WinHandle child = w->focus_child;
    SetFocus(IsWindow(child) ? child : window);
  }
}

bool WindowModel::IsVisible(WinHandle window) {
  const ModelWindow* w = Get(window);
  return w && w->visible;
}

void WindowModel::EnableWindow(WinHandle window, bool enable) {
  if (ModelWindow* w = Get(window)) w->enabled = enable;
}

bool WindowModel::IsWindowEnabled(WinHandle window) {
  const ModelWindow* w = Get(window);
  return w && w->enabled;
}

// ---- Geometry --------------------------------------------------------------------------

void WindowModel::MoveWindow(WinHandle window, const Rect& rect) {
  if (ModelWindow* w = Get(window)) w->rect = rect;
}

// A control's rectangle is kept relative to its parent's client area. The parent's position and
// frame insets are added to it: parent at (100, 60), 12 by 24 cells, no menu, control at (5, 10)
// gives (117, 94).
Rect WindowModel::GetWindowRect(WinHandle window) {
  const ModelWindow* w = Get(window);
  if (!w) return {};
  if (w->top_level) return w->rect;
  // A control's rectangle in screen coordinates.
  const ModelWindow* parent = Get(w->parent);
  if (!parent) return w->rect;
  const bool with_menu = parent->menu != kNoMenu;
  const Insets frame = FrameInsets(parent->frame, with_menu);
  return Rect{parent->rect.x + frame.left + w->rect.x, parent->rect.y + frame.top + w->rect.y,
              w->rect.width, w->rect.height};
}

// A control's client area is its whole size. A top-level window's is its rectangle less the frame,
// never below zero.
Rect WindowModel::GetClientRect(WinHandle window) {
  const ModelWindow* w = Get(window);
  if (!w) return {};
  if (!w->top_level) return Rect{0, 0, w->rect.width, w->rect.height};
  const Insets frame = FrameInsets(w->frame, w->menu != kNoMenu);
  return Rect{0, 0, std::max(0, w->rect.width - frame.left - frame.right),
              std::max(0, w->rect.height - frame.top - frame.bottom)};
}

// A character screen draws a frame as one cell on each side with the caption in the top
// border. A captioned window with a menu bar is the application's main window: the bar takes
// the top row and the caption the bottom row, as a status line.
Insets WindowModel::FrameInsets(FrameStyle frame, bool with_menu) {
  // With 12 by 24 cells, the main-window case gives left 0, top 24, right 0, bottom 24. Other
  // framed windows get left 12, top 24 (48 with a menu bar), right 12, bottom 24.
  if (frame == FrameStyle::kBorderless) return {};
  if (frame == FrameStyle::kCaptioned && with_menu) return {0, cell_height_, 0, cell_height_};
  return {cell_width_, cell_height_ + (with_menu ? cell_height_ : 0), cell_width_, cell_height_};
}

// The whole character screen in pixels, with nothing reserved.
Rect WindowModel::WorkArea() {
  return Rect{0, 0, kScreenColumns * cell_width_, kScreenRows * cell_height_};
}

Rect WindowModel::ScreenRect() { return WorkArea(); }

// A width or height of zero or less keeps the earlier cell size.
void WindowModel::SetCellGrid(int32_t width, int32_t height) {
  if (width > 0) cell_width_ = width;
  if (height > 0) cell_height_ = height;
}

// ---- Texts and identifiers -------------------------------------------------------------

bool WindowModel::SetText(WinHandle window, StrRef text) {
  // Refuses a status text. Setting text puts the caret after it and clears a select-all.
  ModelWindow* w = Get(window);
  if (!w || text.IsStatus()) return false;
  w->text = ToString(text);
  w->caret = static_cast<uint16_t>(w->text.size());
  w->all_selected = false;
  return true;
}

// A missing window answers the status kWindowsControlError. A combo-box control answers its
// current item's text, or an empty text when none is current, instead of its own text.
StrRef WindowModel::GetText(WinHandle window, uint16_t limit) {
  const ModelWindow* w = Get(window);
  if (!w) return StrError(kWindowsControlError);
  std::string_view text = w->text;
  if (w->kind == ControlKind::kComboBox && !w->top_level) {
    text = (w->current >= 0 && static_cast<size_t>(w->current) < w->items.size())
               ? std::string_view(w->items[static_cast<size_t>(w->current)])
               : std::string_view();
  }
  // Cut to `limit` bytes, so a limit of 0 gives an empty text. The result is copied into the
  // string area as a new temporary.
  if (text.size() > limit) text = text.substr(0, limit);
  const uint16_t mark = StrAreaMark();
  return StrAreaReturn(mark, StrView(text));
}

// Scans in handle order, so among controls sharing an id under one parent the first created is
// found.
WinHandle WindowModel::FindControl(WinHandle parent, uint16_t id) {
  for (const auto& [handle, w] : windows_) {
    if (!w.top_level && w.parent == parent && w.id == id) return handle;
  }
  return kNoWindow;
}

uint16_t WindowModel::ControlId(WinHandle control) {
  const ModelWindow* w = Get(control);
  // Top-level windows and missing handles answer 0.
  return (w && !w->top_level) ? w->id : 0;
}

WinHandle WindowModel::ParentOf(WinHandle window) {
  const ModelWindow* w = Get(window);
  return w ? w->parent : kNoWindow;
}

bool WindowModel::IsControl(WinHandle window) {
  const ModelWindow* w = Get(window);
  return w && !w->top_level;
}

ControlKind WindowModel::KindOf(WinHandle control) {
  const ModelWindow* w = Get(control);
  // A missing handle reads as a static control.
  return w ? w->kind : ControlKind::kStatic;
}

// ---- Focus -----------------------------------------------------------------------------

void WindowModel::SetFocus(WinHandle window) {
  // Ignored for a missing window, the window already focused, or one that, like its top-level
  // window, does not pass TakesInput.
  ModelWindow* w = Get(window);
  if (!w || window == focus_ || !TakesInput(*w)) return;
  const WinHandle top = TopLevelOf(window);
  ModelWindow* top_window = Get(top);
  if (!top_window || !TakesInput(*top_window)) return;
  const WinHandle old = focus_;
  focus_ = window;
  if (!w->top_level) top_window->focus_child = window;
  if (!top_window->topmost) Raise(top);
  if (!w->top_level) ScrollIntoView(window);
  // kKillFocus for the old window (naming the new one) is queued before kSetFocus for the new one
  // (naming the old), so handlers see the loss first.
  if (old != kNoWindow) {
    events_.push_back(HostEvent{EventKind::kKillFocus, old, 0, 0, 0, static_cast<int32_t>(window)});
  }
  events_.push_back(HostEvent{EventKind::kSetFocus, window, 0, 0, 0, static_cast<int32_t>(old)});
}

// A window larger than the screen scrolls so that the control that takes the focus is seen.
void WindowModel::ScrollIntoView(WinHandle control) {
  // Control rectangles are kept already shifted by the scroll position, so adding the position
  // gives the content coordinate. With position 100, a control at y 250 and 24 high, and a
  // 200-pixel view: start 350 gives new position 174. The delta of -74 moves every control up, so
  // this one ends at y 200.
  const ModelWindow* c = Get(control);
  if (!c) return;
  const WinHandle window = c->parent;
  ModelWindow* w = Get(window);
  if (!w) return;
  const Rect client = GetClientRect(window);
  const Rect at = c->rect;
  for (uint16_t bar : {kScrollHorizontal, kScrollVertical}) {
    ScrollBarState& state = w->scroll[bar];
    if (!state.shown) continue;
    const bool vertical = bar == kScrollVertical;
    const int32_t start = (vertical ? at.y : at.x) + state.position;
    const int32_t size = vertical ? at.height : at.width;
    const int32_t view = vertical ? client.height : client.width;
    const int32_t position = ScrollToShow(state.position, state.range, view, start, size);
    if (position == state.position) continue;
    const int32_t delta = state.position - position;
    state.position = position;
    ScrollChildren(window, vertical ? 0 : delta, vertical ? delta : 0);
  }
}

// ---- Control requests ------------------------------------------------------------------

void WindowModel::SetCheck(WinHandle control, bool checked) {
  if (ModelWindow* w = Get(control)) w->checked = checked;
}

bool WindowModel::IsChecked(WinHandle control) {
  const ModelWindow* w = Get(control);
  return w && w->checked;
}

void WindowModel::SetTextLimit(WinHandle control, uint16_t limit) {
  if (ModelWindow* w = Get(control)) w->text_limit = limit;
}

void WindowModel::SelectAllText(WinHandle control) {
  // Only edit controls accept select-all; the caret moves after the text.
  ModelWindow* w = Get(control);
  if (w && w->kind == ControlKind::kEdit) {
    w->all_selected = true;
    w->caret = static_cast<uint16_t>(w->text.size());
  }
}

void WindowModel::SetControlFont(WinHandle control, FontHandle font) {
  if (ModelWindow* w = Get(control)) w->font = font;
}

void WindowModel::SetBitmap(WinHandle control, BitmapHandle bitmap) {
  if (ModelWindow* w = Get(control)) w->bitmap = bitmap;
}

void WindowModel::SetButtonPressed(WinHandle control, bool pressed) {
  if (ModelWindow* w = Get(control)) w->pressed = pressed;
}

bool WindowModel::IsButtonPressed(WinHandle control) {
  const ModelWindow* w = Get(control);
  return w && w->pressed;
}

int32_t WindowModel::ListAdd(WinHandle control, StrRef text) {
  ModelWindow* w = Get(control);
  // Only list kinds take items. The answer is the new item's index, or -1 when nothing was added.
  if (!w || !IsListKind(w->kind) || text.IsStatus()) return -1;
  w->items.push_back(ToString(text));
  return static_cast<int32_t>(w->items.size()) - 1;
}

void WindowModel::ListSetItemHeight(WinHandle control, int32_t height) {
  if (ModelWindow* w = Get(control)) w->item_height = height;
}

void WindowModel::ListSetCurrent(WinHandle control, int32_t index) {
  ModelWindow* w = Get(control);
  if (!w) return;
  // An index outside the items clears the current item to -1.
  w->current = (index >= 0 && static_cast<size_t>(index) < w->items.size()) ? index : -1;
}

int32_t WindowModel::ListCurrent(WinHandle control) {
  const ModelWindow* w = Get(control);
  return w ? w->current : -1;
}

int32_t WindowModel::ListCount(WinHandle control) {
  const ModelWindow* w = Get(control);
  return w ? static_cast<int32_t>(w->items.size()) : 0;
}

void WindowModel::ProgressSetRange(WinHandle control, int32_t low, int32_t high) {
  if (ModelWindow* w = Get(control)) {
    w->progress_low = low;
    w->progress_high = high;
  }
}

void WindowModel::ProgressSetPosition(WinHandle control, int32_t position) {
  if (ModelWindow* w = Get(control)) w->progress_position = position;
}

void WindowModel::PaintText(WinHandle window, StrRef text) {
  if (ModelWindow* w = Get(window)) w->painted = ToString(text.IsStatus() ? StrLit("") : text);
}

// ---- List views ------------------------------------------------------------------------

namespace {

ModelWindow* AsListView(ModelWindow* w) {
  return (w && !w->top_level && w->kind == ControlKind::kListView) ? w : nullptr;
}

}  // namespace

bool WindowModel::ListViewInsertColumn(WinHandle control, int32_t column, StrRef heading,
                                       int32_t width, bool right_aligned) {
  ModelWindow* view = AsListView(Get(control));
  if (!view || heading.IsStatus() || column < 0) return false;
  // A column number past the end appends. A negative width is stored as 0.
  const size_t at = std::min(static_cast<size_t>(column), view->columns.size());
  view->columns.insert(view->columns.begin() + static_cast<std::ptrdiff_t>(at),
                       ModelColumn{ToString(heading), std::max(0, width), right_aligned});
  for (std::vector<std::string>& row : view->rows) {
    // Rows that already have a cell at the insertion point get an empty cell there, shifting their
    // later cells right. Shorter rows are left as they are.
    if (row.size() > at) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
  }
  return true;
}

int32_t WindowModel::ListViewColumnWidth(WinHandle control, int32_t column) {
  const ModelWindow* view = AsListView(Get(control));
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size()) return -1;
  return view->columns[static_cast<size_t>(column)].width;
}

bool WindowModel::ListViewSetCell(WinHandle control, int32_t row, int32_t column, StrRef text) {
  ModelWindow* view = AsListView(Get(control));
  // The column must already exist. A row past the end grows the rows with empty rows, and a short
  // row is padded with empty cells up to the column.
  if (!view || text.IsStatus() || row < 0 || column < 0 ||
      static_cast<size_t>(column) >= view->columns.size()) {
    return false;
  }
  if (view->rows.size() <= static_cast<size_t>(row))
    view->rows.resize(static_cast<size_t>(row) + 1);
  std::vector<std::string>& cells = view->rows[static_cast<size_t>(row)];
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = ToString(text);
  return true;
}

int32_t WindowModel::ListViewRowCount(WinHandle control) {
  const ModelWindow* view = AsListView(Get(control));
  return view ? static_cast<int32_t>(view->rows.size()) : 0;
}

void WindowModel::ListViewDeleteRows(WinHandle control) {
  if (ModelWindow* view = AsListView(Get(control))) {
    // Also clears the selection and scrolls back to the first row.
    view->rows.clear();
    view->current = -1;
    view->top_row = 0;
  }
}

int32_t WindowModel::ListViewSelection(WinHandle control) {
  const ModelWindow* view = AsListView(Get(control));
  return view ? view->current : -1;
}

void WindowModel::ListViewSelect(WinHandle control, int32_t row) {
  ModelWindow* view = AsListView(Get(control));
  if (!view) return;
  // A row outside the rows clears the selection without scrolling. A valid one is selected and
  // scrolled into view.
  if (row < 0 || static_cast<size_t>(row) >= view->rows.size()) {
    view->current = -1;
    return;
  }
  view->current = row;
  ListViewShow(*view, row);
}

void WindowModel::ListViewShow(ModelWindow& view, int32_t row) {
  const int32_t page = ListViewPageRows(view, cell_height_);
  const int32_t count = static_cast<int32_t>(view.rows.size());
  // Treats the row as a span of 1 in a page of rows. With 9 rows per page, 20 rows, top row 0 and
  // row 12, the top row becomes 4.
  view.top_row = ScrollToShow(view.top_row, std::max(0, count - page), page, row, 1);
}

int32_t WindowModel::ListViewTopRow(WinHandle control) {
  const ModelWindow* view = AsListView(Get(control));
  return view ? view->top_row : 0;
}

void WindowModel::ListViewScroll(WinHandle control, int32_t rows) {
  ModelWindow* view = AsListView(Get(control));
  if (!view) return;
  const int32_t count = static_cast<int32_t>(view->rows.size());
  // The top row stays between 0 and the last top that still fills a page, which is 0 when all rows
  // fit.
  const int32_t last_top = std::max(0, count - ListViewPageRows(*view, cell_height_));
  view->top_row = std::clamp(view->top_row + rows, 0, last_top);
}

Rect WindowModel::ListViewCellRect(WinHandle control, int32_t row, int32_t column) {
  const ModelWindow* view = AsListView(Get(control));
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size()) return {};
  // x adds the widths of the earlier columns. y counts rows from the top row plus one heading row:
  // top row 4, row 6, 24-pixel cells give y 72. A row above the top row gives a negative y.
  int32_t x = 0;
  for (int32_t i = 0; i < column; ++i) x += view->columns[static_cast<size_t>(i)].width;
  return Rect{x, (row - view->top_row + 1) * cell_height_,
              view->columns[static_cast<size_t>(column)].width, cell_height_};
}

// ---- Scrolling -------------------------------------------------------------------------

void WindowModel::SetScrollBar(WinHandle window, uint16_t bar, const ScrollBarState& state) {
  ModelWindow* w = Get(window);
  // Bar numbers above kScrollVertical are ignored.
  if (w && bar <= kScrollVertical) w->scroll[bar] = state;
}

ScrollBarState WindowModel::GetScrollBar(WinHandle window, uint16_t bar) {
  const ModelWindow* w = Get(window);
  return (w && bar <= kScrollVertical) ? w->scroll[bar] : ScrollBarState{};
}

void WindowModel::ScrollChildren(WinHandle window, int32_t dx, int32_t dy) {
  for (WinHandle control : ControlsOf(window)) {
    ModelWindow* c = Get(control);
    // Shifts every control of the window. This is how scrolling shows, since control rectangles
    // hold scrolled positions.
    c->rect.x += dx;
    c->rect.y += dy;
  }
}

// ---- Fonts and bitmaps -----------------------------------------------------------------

FontHandle WindowModel::CreateFont(const FontDesc& desc) {
  // The face is copied and the descriptor's StrRef is cleared, so no reference into the caller's
  // text is kept. Handles 1 and 2 are the stock fonts; created fonts count from 3, the first being
  // 3.
  Font font{desc, ToString(desc.face.IsStatus() ? StrLit("") : desc.face)};
  font.desc.face = StrRef{};
  fonts_.push_back(std::move(font));
  return static_cast<FontHandle>(fonts_.size()) + 2;
}

FontHandle WindowModel::GetStockFont(StockFont font) { return font == StockFont::kSystem ? 1 : 2; }

TextMetrics WindowModel::GetTextMetrics(FontHandle font) {
  // Only created fonts report their own height and width; stock and unknown handles get the stock
  // metrics.
  if (font >= 3 && font - 3 < fonts_.size()) {
    const FontDesc& desc = fonts_[font - 3].desc;
    return TextMetrics{desc.height, desc.width};
  }
  return kStockMetrics;
}

// The model holds no bitmap resources.
BitmapHandle WindowModel::LoadBitmapResource(uint16_t) { return kNoBitmap; }

BitmapHandle WindowModel::LoadBitmapFile(StrRef path) {
  // Only a path that exists in the current file system is accepted; the file is not read. Handles
  // count from 1 in load order.
  if (path.IsStatus() || path.empty() || !CurrentFileSystem().Exists(path.view())) {
    return kNoBitmap;
  }
  bitmaps_.push_back(ToString(path));
  return static_cast<BitmapHandle>(bitmaps_.size());
}

// ---- Menus -----------------------------------------------------------------------------

MenuHandle WindowModel::CreateMenuBar() { return menus_.Create(true); }

MenuHandle WindowModel::CreatePopupMenu() { return menus_.Create(false); }

bool WindowModel::AppendMenuItem(MenuHandle menu, uint16_t id, StrRef caption) {
  return menus_.AppendItem(menu, id, caption);
}

bool WindowModel::AppendSubMenu(MenuHandle menu, MenuHandle popup, StrRef caption) {
  return menus_.AppendSubMenu(menu, popup, caption);
}

bool WindowModel::SetWindowMenu(WinHandle window, MenuHandle menu) {
  ModelWindow* w = Get(window);
  // Only top-level windows take a menu, which must exist; kNoMenu removes it.
  if (!w || !w->top_level || (menu != kNoMenu && !menus_.Find(menu))) return false;
  w->menu = menu;
  return true;
}

MenuHandle WindowModel::GetWindowMenu(WinHandle window) {
  const ModelWindow* w = Get(window);
  return w ? w->menu : kNoMenu;
}

void WindowModel::DestroyMenu(MenuHandle menu) {
  // Every window using any destroyed handle, the menu or one of its popups, loses its menu.
  for (MenuHandle gone : menus_.Destroy(menu)) {
    for (auto& [handle, w] : windows_) {
      if (w.menu == gone) w.menu = kNoMenu;
    }
  }
}

Point WindowModel::GetCursorPos() {
  const Rect screen = ScreenRect();
  // The cursor is always reported at the screen's centre.
  return Point{screen.width / 2, screen.height / 2};
}

uint16_t WindowModel::TrackPopupMenu(MenuHandle menu, Point at, WinHandle owner) {
  const ModelMenu* popup = Menu(menu);
  if (!popup) return 0;
  const int32_t rows = static_cast<int32_t>(popup->items.size()) + 2;
  const int32_t width = MenuBoxWidth(*popup);
  // The pixel point becomes a cell and the box is placed with its bottom row on the point's row.
  // With 3 items (5 rows) and y 480 at 24 pixels, the row is 20 - 5 + 1 = 16. It is then clamped
  // to the screen.
  const int32_t column = std::clamp(at.x / cell_width_, 0, std::max(0, kScreenColumns - width));
  const int32_t row =
      std::clamp(at.y / cell_height_ - rows + 1, 0, std::max(0, kScreenRows - rows));
  if (!menus_.OpenPopup(menu, owner, column, row)) return 0;
  // Input is pulled in menu mode until the popup ends. When input runs out, the popup answers 0.
  while (!menus_.track().ended) {
    if (!PullInput(InputWait::kForMenu)) break;
  }
  return menus_.EndPopup();
}

void WindowModel::MenuOpen(WinHandle window, char letter) {
  const ModelWindow* w = Get(window);
  if (!w || !TakesInput(*w)) return;
  // A window without its own menu opens the bar of the first top-level window, in handle order,
  // that has one and takes input. When none does, nothing opens.
  if (w->menu == kNoMenu) {
    // A window without a menu of its own (a document window over the main one) opens the
    // application's: the menu bar stays in reach while the main window takes input.
    for (const auto& [handle, other] : windows_) {
      if (other.top_level && other.menu != kNoMenu && TakesInput(other)) {
        menus_.OpenBar(handle, other.menu, letter);
        return;
      }
    }
    return;
  }
  menus_.OpenBar(window, w->menu, letter);
}

// ---- Timers and events -----------------------------------------------------------------

void WindowModel::SetTimer(WinHandle window, uint16_t id, uint32_t milliseconds) {
  // Setting a timer again replaces the earlier one with the same window and id. The first tick is
  // due one interval from now.
  KillTimer(window, id);
  timers_.push_back(Timer{window, id, milliseconds, TickCount() + milliseconds});
}

void WindowModel::KillTimer(WinHandle window, uint16_t id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; }),
                timers_.end());
}

void WindowModel::DropTimers(WinHandle window) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window; }),
                timers_.end());
}

// -1 means no timers. An overdue timer gives 0. The due time is compared through a signed 32-bit
// difference so the tick wrap does not matter.
int64_t WindowModel::MillisecondsToNextTimer() {
  if (timers_.empty()) return -1;
  const uint32_t now = TickCount();
  int64_t soonest = std::numeric_limits<int64_t>::max();
  for (const Timer& t : timers_) {
    soonest = std::min<int64_t>(soonest, std::max<int32_t>(0, static_cast<int32_t>(t.due - now)));
  }
  return soonest;
}

void WindowModel::FireDueTimers() {
  if (timers_.empty()) return;
  const uint32_t now = TickCount();
  for (Timer& t : timers_) {
    // Each due timer is rescheduled one interval from now, not from its old due time, so missed
    // ticks are not caught up.
    if (static_cast<int32_t>(now - t.due) < 0) continue;
    t.due = now + t.interval;
    const bool pending = std::any_of(events_.begin(), events_.end(), [&](const HostEvent& e) {
      return e.kind == EventKind::kTimer && e.target == t.window && e.id == t.id;
    });
    // A tick is queued only when none for the same window and id is still waiting, so a slow
    // reader gets one event, not a backlog.
    if (!pending) events_.push_back(HostEvent{EventKind::kTimer, t.window, 0, t.id, 0, 0});
  }
}

void WindowModel::PostEvent(const HostEvent& event) { events_.push_back(event); }

// Queued events come first. kQueuedOnly stops when the queue is empty; otherwise due timers fire,
// then input is pulled, waiting or polling.
bool WindowModel::GetEvent(HostEvent* event, ReadMode mode) {
  for (;;) {
    while (!events_.empty()) {
      const HostEvent next = events_.front();
      events_.pop_front();
      // Events of a window that is gone are dropped, as the platform does.
      if (next.kind != EventKind::kQuit && !IsWindow(next.target)) continue;
      *event = next;
      return true;
    }
    if (mode == ReadMode::kQueuedOnly) return false;
    FireDueTimers();
    if (!events_.empty()) continue;
    const bool got = PullInput(mode == ReadMode::kWait ? InputWait::kForEvent : InputWait::kPoll);
    if (got) continue;
    // A wait that yields no input ends with a synthesised quit, so waiting loops cannot block for
    // ever; a poll answers false.
    if (mode != ReadMode::kWait) return false;
    *event = HostEvent{EventKind::kQuit, kNoWindow, 0, 0, 0, 0};
    return true;
  }
}

}  // namespace engine
