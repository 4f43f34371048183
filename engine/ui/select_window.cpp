// The selection window and the popup menu.
#include "engine/ui/select_window.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/core/waits.h"
#include "engine/ui/keys.h"
#include "engine/ui/native_fonts.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// Added to the widest entry's width to size a button or the list, so a widest entry of 10 columns
// gives 15.
constexpr int32_t kEntryMargin = 5;
// A list window is never narrower than this, even when every entry and the title are shorter.
constexpr int32_t kListMinColumns = 15;
// The list box's control id, which lets SelectWindowProc recognise the list's double-click
// notification among command events.
constexpr uint16_t kSelectListId = kIdPickListFirst;

// One running selection.
struct Selection {
  // Either the popup opened for this selection, or the top window borrowed while the selection
  // runs.
  WinHandle window = kNoWindow;
  // Set for a popup made for the selection; Cancel destroys only such a window.
  bool modal = false;
  // The number of entries, which bounds the button command ids the window accepts.
  uint16_t count = 0;
  WinHandle list = kNoWindow;
  std::vector<WinHandle> buttons;
  // The index of the button drawn pressed; Press moves it and Return picks it.
  int32_t pressed = 0;
  // The 1-based choice, or 0 when cancelled; WinSelect reads it after the modal run.
  uint16_t picked = 0;
  // Set by Pick or Cancel; after that, SelectWindowProc swallows every event.
  bool done = false;
};

// What this file keeps between calls, a part of the current engine.
struct SelectWindowState {
  // WinSelect pushes a copy here before the modal run and erases it after; SelectionOf searches it
  // from the back.
  std::vector<Selection> selections;
};

// Kept in the current engine through EnginePart, so each engine has its own selections.
SelectWindowState& S() { return EnginePart<SelectWindowState>(); }

// Newest first; null when the window has no running selection.
Selection* SelectionOf(WinHandle window) {
  for (auto it = S().selections.rbegin(); it != S().selections.rend(); ++it) {
    if (it->window == window) return &*it;
  }
  return nullptr;
}

// Stores the choice and also sets the status word to it, then ends the modal loop that WinSelect
// is waiting in.
void Pick(Selection& s, uint16_t n) {
  s.picked = n;
  s.done = true;
  SysWordSet(kSysStat, static_cast<int16_t>(n));
  WinEndModal();
}

// A popup made for the selection is destroyed here; a borrowed window is left for WinSelect to
// restore.
void Cancel(Selection& s) {
  s.picked = 0;
  s.done = true;
  SysWordSet(kSysStat, 0);
  if (s.modal) WinDestroy(s.window);
  WinEndModal();
}

// Does nothing in list mode, where there are no buttons; index must lie within the buttons.
void Press(Selection& s, int32_t index) {
  WindowHost& host = CurrentWindowHost();
  if (s.buttons.empty()) return;
  host.SetButtonPressed(s.buttons[static_cast<size_t>(s.pressed)], false);
  s.pressed = index;
  host.SetButtonPressed(s.buttons[static_cast<size_t>(index)], true);
  host.SetFocus(s.buttons[static_cast<size_t>(index)]);
}

// Returns true for an event it has taken and false to leave it to other handling; the list box's
// own arrow keys pass through this way.
bool SelectWindowProc(WinHandle window, const HostEvent& event) {
  Selection* s = SelectionOf(window);
  if (!s || s->done) return true;
  WindowHost& host = CurrentWindowHost();
  // Used only for modular stepping, which is guarded so that it is never reached with an empty
  // vector.
  const int32_t count = static_cast<int32_t>(s->buttons.size());
  switch (event.kind) {
    case EventKind::kKeyDown:
      switch (event.key) {
        case kVkReturn:
          if (s->list != kNoWindow) {
            const int32_t current = host.ListCurrent(s->list);
            // List rows are 0-based and choices 1-based, so row 2 picks 3; with no current row,
            // the selection keeps running.
            if (current >= 0) Pick(*s, static_cast<uint16_t>(current + 1));
          } else {
            Pick(*s, static_cast<uint16_t>(s->pressed + 1));
          }
          return true;
        case kVkEscape:
          Cancel(*s);
          return true;
        case kVkUp:
          if (s->list != kNoWindow) return false;
          // Adding count keeps the remainder non-negative: from button 0 of 4, Up goes to 3.
          Press(*s, (s->pressed + count - 1) % count);
          return true;
        case kVkDown:
          if (s->list != kNoWindow) return false;
          Press(*s, (s->pressed + 1) % count);
          return true;
        case kVkTab:
          // In list mode Tab is taken without moving anything.
          if (s->list == kNoWindow) Press(*s, (s->pressed + 1) % count);
          return true;
        default:
          return false;
      }
    case EventKind::kCommand:
      // Buttons carry ids kIdMenuFirst + i, so id kIdMenuFirst + 2 picks 3; these are ignored
      // while a list is shown.
      if (event.id >= kIdMenuFirst && event.id < kIdMenuFirst + s->count && s->list == kNoWindow) {
        Pick(*s, static_cast<uint16_t>(event.id - kIdMenuFirst + 1));
      } else if (event.id == kSelectListId && event.code == kNotifyDoubleClick) {
        const int32_t current = host.ListCurrent(s->list);
        if (current >= 0) Pick(*s, static_cast<uint16_t>(current + 1));
      }
      return true;
    case EventKind::kClose:
      Cancel(*s);
      return true;
    case EventKind::kSetFocus:
    // Taken so that typing does nothing while the selection runs.
    case EventKind::kChar:
      return true;
    default:
      return false;
  }
}

// Lays the entries out as a list box at (1, 1) of the window.
WinHandle AddList(WinHandle window, StrRef entries, uint16_t count, int32_t columns, int32_t rows) {
  WindowHost& host = CurrentWindowHost();
  const CellSize cell = CurrentCellSize();
  ControlDesc desc;
  desc.kind = ControlKind::kListBox;
  desc.style = kCtlVisible | kCtlTabStop;
  desc.parent = window;
  desc.id = kSelectListId;
  // Each row is cell.height - 3 high, matching the item height set below.
  desc.rect = Rect{ColumnX(1), RowY(1), CellsWidth(columns), rows * (cell.height - 3)};
  const WinHandle list = host.CreateControl(desc, nullptr);
  if (list == kNoWindow) return kNoWindow;
  (void)FontApply(list, kFontUser);  // the default font stays
  for (uint16_t i = 1; i <= count; ++i) {
    StrAreaScope scope;
    host.ListAdd(list, StrUnquote(StrTrim(ListField(entries, ',', i), kTrimBoth)));
  }
  host.ListSetItemHeight(list, cell.height - 3);
  // The first entry starts as current, so Return picks it at once.
  host.ListSetCurrent(list, 0);
  return list;
}

// Lays the entries out as a grid of buttons, `rows` high, from (1, 1) of the window.
bool AddButtons(Selection& s, StrRef entries, int32_t button_columns, int32_t rows) {
  WindowHost& host = CurrentWindowHost();
  const CellSize cell = CurrentCellSize();
  for (uint16_t i = 0; i < s.count; ++i) {
    StrAreaScope scope;
    ControlDesc desc;
    desc.kind = ControlKind::kButton;
    desc.style = kCtlVisible | kCtlTabStop;
    desc.parent = s.window;
    desc.id = static_cast<uint16_t>(kIdMenuFirst + i);
    // Laid column-first: with rows 3, button 4 (0-based) goes to grid column 1, row 1.
    desc.rect = Rect{ColumnX(1 + (i / rows) * button_columns), RowY(1 + i % rows),
                     CellsWidth(button_columns), cell.height};
    desc.text = StrUnquote(StrTrim(ListField(entries, ',', i + 1), kTrimBoth));
    const WinHandle button = host.CreateControl(desc, nullptr);
    // Returns on the first failure; the buttons already made stay in s.buttons for WinSelect to
    // destroy.
    if (button == kNoWindow) return false;
    (void)FontApply(button, kFontSystem);  // the default font stays
    s.buttons.push_back(button);
  }
  return true;
}

}  // namespace

uint16_t WinSelect(StrRef title, StrRef entries, uint16_t flags) {
  // Cleared first, so each early return leaves 0 in the status word.
  SysWordSet(kSysStat, 0);
  const uint16_t count = ListCount(entries, ',');
  // No window is made when there are no entries or when the title is a status value.
  if (count == 0 || title.IsStatus()) return 0;
  WindowHost& host = CurrentWindowHost();
  StrAreaScope scope;
  const int32_t widest = ListWidest(entries, ',', false);
  const bool use_list = (flags & kSelectListBox) != 0;
  const ScreenExtent screen = DefaultScreen();
  const CellSize cell = CurrentCellSize();
  int32_t columns = 0;
  int32_t rows = count;
  int32_t button_columns = widest + kEntryMargin;
  if (use_list) {
    const StrRef shown_title = WinText(title);
    columns =
        std::max({widest + kEntryMargin, static_cast<int32_t>(shown_title.len), kListMinColumns});
    // The width is the largest of entry plus margin, title and minimum; the height is at most the
    // screen's rows.
    rows = std::min<int32_t>(count, screen.rows);
  } else {
    int32_t grid_columns = 1;
    // Halves the rows and doubles the grid columns until three times the grid's height fits the
    // work area: 10 entries in 20 cell rows become 5 rows in 2 columns.
    while (rows > 1 && host.WorkArea().height < 3 * rows * cell.height) {
      rows = (rows + 1) / 2;
      grid_columns *= 2;
    }
    columns = button_columns * grid_columns;
  }

  Selection s;
  s.modal = (flags & kSelectPopup) != 0;
  s.count = count;
  WindowProc previous = nullptr;
  // The override sizes the popup to the computed cells and is put back after layout, whether or
  // not layout succeeded.
  const ScreenExtent saved = ExtentOverride();
  if (s.modal) {
    SetExtentOverride(
        ScreenExtent{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), 0, 0, 0, 0});
    s.window = WinOpen(
        {.kind = kKindPopup,
         .title = title,
         .placement = static_cast<uint16_t>((flags & kSelectBeside) ? kPlaceBesideFocus : 0),
         .proc = SelectWindowProc});
  } else {
    s.window = WinTop();
    // The borrowed window's own procedure is kept so that it can be restored afterwards.
    previous = WinSetProc(s.window, SelectWindowProc);
  }
  bool laid = s.window != kNoWindow;
  if (laid && use_list) {
    s.list = AddList(s.window, entries, count, columns, rows);
    laid = s.list != kNoWindow;
  } else if (laid) {
    laid = AddButtons(s, entries, button_columns, rows);
  }
  SetExtentOverride(saved);
  if (s.window == kNoWindow) return 0;
  // A failed layout is undone: the popup is destroyed whole, and a borrowed window loses its
  // buttons and gets its procedure back.
  if (!laid) {
    if (s.modal) {
      WinDestroy(s.window);
    } else {
      for (WinHandle b : s.buttons) host.DestroyWindow(b);
      WinSetProc(s.window, previous);
    }
    return 0;
  }
  // Pick and Cancel change this stored copy, not the local s.
  S().selections.push_back(s);
  WinShow(s.window);
  if (s.list != kNoWindow) {
    host.SetFocus(s.list);
  } else {
    // Matches pressed = 0.
    host.SetButtonPressed(s.buttons.front(), true);
    host.SetFocus(s.buttons.front());
  }
  (void)WinRunModal(s.window);  // the choice is read from the window
  // The result is read from the stored copy, found again because the vector may have changed
  // during the run.
  Selection* ran = SelectionOf(s.window);
  const uint16_t picked = ran ? ran->picked : 0;
  if (ran) {
    if (!s.modal) {
      for (WinHandle b : ran->buttons) host.DestroyWindow(b);
      if (ran->list != kNoWindow) host.DestroyWindow(ran->list);
      WinSetProc(s.window, previous);
    }
    // The entry's index comes from the pointer's distance from the start of the vector.
    S().selections.erase(S().selections.begin() + (ran - S().selections.data()));
  }
  SysWordSet(kSysStat, static_cast<int16_t>(picked));
  return picked;
}

uint16_t WinPopupMenu(StrRef entries, const Point* at) {
  const uint16_t count = ListCount(entries, ',');
  if (count == 0) return 0;
  WindowHost& host = CurrentWindowHost();
  StrAreaScope scope;
  const MenuHandle menu = host.CreatePopupMenu();
  for (uint16_t i = 0; i < count; ++i) {
    StrAreaScope item;
    const StrRef caption = WinText(StrUnquote(StrTrim(ListField(entries, ',', i + 1), kTrimBoth)));
    // Item i gets id kIdPopupFirst + i, which the return maps back to a 1-based choice.
    host.AppendMenuItem(menu, static_cast<uint16_t>(kIdPopupFirst + i), caption);
  }
  WinHandle owner = WinTop();
  WinHandle temporary = kNoWindow;
  // With no top window, a temporary window owns the menu and is destroyed afterwards; if the class
  // cannot be made, the owner stays kNoWindow.
  if (owner == kNoWindow) {
    const StrRef class_name = WinEnsureClass(kKindPopup);
    if (!class_name.IsStatus()) {
      WindowDesc desc;
      desc.class_name = class_name;
      desc.title = StrLit("");
      desc.frame = FrameStyle::kModalPopup;
      temporary = host.CreateTopWindow(desc, nullptr);
      owner = temporary;
    }
  }
  const Point where = at ? *at : host.GetCursorPos();
  BeforeWait();
  const uint16_t chosen = host.TrackPopupMenu(menu, where, owner);
  host.DestroyMenu(menu);
  if (temporary != kNoWindow) host.DestroyWindow(temporary);
  // A result below kIdPopupFirst, as when the menu is dismissed, gives 0; kIdPopupFirst + 2 gives
  // 3.
  return chosen >= kIdPopupFirst ? static_cast<uint16_t>(chosen - kIdPopupFirst + 1) : 0;
}

}  // namespace engine
