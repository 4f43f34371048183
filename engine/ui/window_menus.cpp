// Menu records and the keyboard mode of menus.
#include "engine/ui/window_menus.h"

#include <algorithm>

#include "engine/core/text_ops.h"

namespace engine {

namespace {

// Compares ASCII letters without regard to case. An empty `typed` never matches, and neither does
// a caption shorter than it: "File" matches "fi" but not "files".
bool StartsWithNoCase(const std::string& caption, const std::string& typed) {
  if (typed.empty() || caption.size() < typed.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (AsciiUpper(caption[i]) != AsciiUpper(typed[i])) return false;
  }
  return true;
}

}  // namespace

// Each earlier caption adds its length plus the two blanks between items. For "File" and "Edit",
// item 1 begins at 1 + 4 + 2 = 7. An item past the end gets the column after the last caption's
// gap.
int32_t MenuBarItemColumn(const ModelMenu& bar, int32_t item) {
  int32_t column = 1;
  for (int32_t i = 0; i < item && static_cast<size_t>(i) < bar.items.size(); ++i) {
    column += static_cast<int32_t>(bar.items[static_cast<size_t>(i)].caption.size()) + 2;
  }
  return column;
}

// Four cells are added to the widest caption, so a menu whose widest caption is "Open" is 8 cells
// wide. A menu without items is 4.
int32_t MenuBoxWidth(const ModelMenu& menu) {
  size_t widest = 0;
  for (const ModelMenuItem& item : menu.items) widest = std::max(widest, item.caption.size());
  return static_cast<int32_t>(widest) + 4;
}

// ---- Records ---------------------------------------------------------------------------

MenuHandle ModelMenus::Create(bool bar) {
  // Handles count up from 1 and are never reused by this object. operator[] creates the record
  // with no items.
  const MenuHandle handle = next_++;
  menus_[handle].bar = bar;
  return handle;
}

bool ModelMenus::AppendItem(MenuHandle menu, uint16_t id, StrRef caption) {
  auto it = menus_.find(menu);
  // A missing menu, or a caption that carries a status instead of text, adds nothing. A plain item
  // opens no sub-menu.
  if (it == menus_.end() || caption.IsStatus()) return false;
  it->second.items.push_back(ModelMenuItem{id, ToString(caption), kNoMenu});
  return true;
}

bool ModelMenus::AppendSubMenu(MenuHandle menu, MenuHandle popup, StrRef caption) {
  auto it = menus_.find(menu);
  // Both menus must exist. The item's id of 0 and its popup handle are what mark it as a sub-menu
  // entry.
  if (it == menus_.end() || menus_.find(popup) == menus_.end() || caption.IsStatus()) {
    return false;
  }
  it->second.items.push_back(ModelMenuItem{0, ToString(caption), popup});
  return true;
}

// Works through a stack instead of recursing. A handle already erased is skipped, so a popup
// reached twice is destroyed once and a missing handle yields nothing. The returned list lets the
// window model clear every window that used one of these menus.
std::vector<MenuHandle> ModelMenus::Destroy(MenuHandle menu) {
  std::vector<MenuHandle> destroyed;
  std::vector<MenuHandle> pending{menu};
  while (!pending.empty()) {
    const MenuHandle next = pending.back();
    pending.pop_back();
    auto it = menus_.find(next);
    if (it == menus_.end()) continue;
    for (const ModelMenuItem& item : it->second.items) {
      if (item.popup != kNoMenu) pending.push_back(item.popup);
    }
    menus_.erase(it);
    destroyed.push_back(next);
  }
  return destroyed;
}

const ModelMenu* ModelMenus::Find(MenuHandle menu) const {
  auto it = menus_.find(menu);
  return it == menus_.end() ? nullptr : &it->second;
}

// ---- Keyboard mode ---------------------------------------------------------------------

void ModelMenus::OpenBar(WinHandle window, MenuHandle bar, char letter) {
  const ModelMenu* menu = Find(bar);
  // A missing or empty bar leaves any current keyboard mode as it was.
  if (!menu || menu->items.empty()) return;
  // Otherwise the earlier track, open popups included, is replaced by a single bar level at column
  // 1, row 0, with item 0 highlighted.
  track_ = MenuTrack{};
  track_.active = true;
  track_.window = window;
  track_.levels.push_back(MenuTrack::Level{bar, 0, 1, 0});
  // With a letter, the first item whose caption starts with it is chosen at once. That opens its
  // popup, or, for a plain bar item, ends the mode and posts its command. When no caption matches,
  // the mode is left entirely.
  if (letter != 0) {
    track_.typed = std::string(1, letter);
    if (!SelectTyped()) {
      track_ = MenuTrack{};
      return;
    }
    track_.typed.clear();
    Choose();
  }
}

bool ModelMenus::OpenPopup(MenuHandle menu, WinHandle owner, int32_t column, int32_t row) {
  const ModelMenu* popup = Find(menu);
  // A popup cannot start while any menu is tracked, which includes a popup not yet collected by
  // EndPopup.
  if (!popup || popup->items.empty() || track_.active) return false;
  track_ = MenuTrack{};
  track_.active = true;
  track_.popup_only = true;
  track_.window = owner;
  track_.levels.push_back(MenuTrack::Level{menu, 0, column, row});
  return true;
}

uint16_t ModelMenus::EndPopup() {
  // A choice counts only once End has marked the track ended; a track left any other way answers
  // 0. Either way the keyboard mode is reset.
  const uint16_t chosen = track_.ended ? track_.chosen : 0;
  track_ = MenuTrack{};
  return chosen;
}

// Precondition: a level exists and its menu is found, since parent_menu is dereferenced unchecked
// (Choose calls this only after finding it). Under the bar, the box starts one cell left of the
// highlighted caption, so its border lines up, on row 1. Under a popup, it overlaps the parent's
// right border and aligns with the highlighted item: parent column 5, width 10, row 3, item 2
// gives column 14, row 6.
void ModelMenus::OpenLevel(MenuHandle popup) {
  const MenuTrack::Level& parent = track_.levels.back();
  const ModelMenu* parent_menu = Find(parent.menu);
  MenuTrack::Level level;
  level.menu = popup;
  if (parent_menu->bar) {
    level.column = std::max(0, MenuBarItemColumn(*parent_menu, parent.highlighted) - 1);
    level.row = 1;
  } else {
    level.column = parent.column + MenuBoxWidth(*parent_menu) - 1;
    level.row = parent.row + 1 + parent.highlighted;
  }
  if (const ModelMenu* m = Find(popup)) {
    // Clamped so the whole box fits the 80 by 24 screen: a box 12 wide starts no further right
    // than column 68.
    level.column = std::clamp(level.column, 0, std::max(0, kModelScreenColumns - MenuBoxWidth(*m)));
    const int32_t rows = static_cast<int32_t>(m->items.size()) + 2;
    level.row = std::clamp(level.row, 0, std::max(0, kModelScreenRows - rows));
  }
  track_.levels.push_back(level);
}

// Highlights the first item, in order, whose caption starts with everything typed so far. On
// failure the highlight stays where it was.
bool ModelMenus::SelectTyped() {
  MenuTrack::Level& level = track_.levels.back();
  const ModelMenu* menu = Find(level.menu);
  if (!menu) return false;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (StartsWithNoCase(menu->items[i].caption, track_.typed)) {
      level.highlighted = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// Relies on `highlighted` being within the items, which every move keeps by wrapping or clamping.
// A sub-menu opens a new level only when it exists and has items; otherwise nothing happens. A
// plain item ends the mode with its id.
void ModelMenus::Choose() {
  const MenuTrack::Level& level = track_.levels.back();
  const ModelMenu* menu = Find(level.menu);
  if (!menu || menu->items.empty()) return;
  const ModelMenuItem& item = menu->items[static_cast<size_t>(level.highlighted)];
  if (item.popup != kNoMenu) {
    const ModelMenu* popup = Find(item.popup);
    if (popup && !popup->items.empty()) OpenLevel(item.popup);
    return;
  }
  End(item.id);
}

// A popup keeps its track active with the choice recorded until EndPopup collects it. A bar's mode
// is reset first; a nonzero choice is then queued as a kCommand to the bar's window, carrying the
// item's id.
void ModelMenus::End(uint16_t chosen) {
  if (track_.popup_only) {
    track_.chosen = chosen;
    track_.ended = true;
    return;
  }
  const WinHandle window = track_.window;
  track_ = MenuTrack{};
  if (chosen != 0) {
    events_.push_back(HostEvent{EventKind::kCommand, window, 0, chosen, 0, 0});
  }
}

void ModelMenus::Key(const KeyInput& key) {
  // Precondition: keyboard mode has at least one level. A current menu that has vanished or is
  // empty leaves the mode with no choice.
  MenuTrack::Level& level = track_.levels.back();
  const ModelMenu* menu = Find(level.menu);
  if (!menu || menu->items.empty()) {
    End(0);
    return;
  }
  const int32_t count = static_cast<int32_t>(menu->items.size());
  const bool at_bar = menu->bar;
  auto move = [&](int32_t delta) {
    // Wraps at either end: highlight 0 with delta -1 and 3 items gives (0 - 1 + 3) % 3 = 2.
    level.highlighted = (level.highlighted + delta + count) % count;
  };
  // From a popup of the bar, Left and Right go to the neighbouring popup of the bar.
  auto switch_bar_popup = [&](int32_t delta) {
    // Closes every popup, moves the bar's highlight with wrapping, and chooses the neighbour. That
    // opens its popup, or posts its command when it is a plain item.
    track_.levels.resize(1);
    MenuTrack::Level& bar = track_.levels.front();
    const int32_t bar_count = static_cast<int32_t>(Find(bar.menu)->items.size());
    bar.highlighted = (bar.highlighted + delta + bar_count) % bar_count;
    Choose();
  };
  // A printable character without Ctrl or Alt extends the typed search. When the longer prefix
  // matches nothing, the search restarts from this character alone; if that also fails, the
  // highlight does not move.
  if (key.ch >= 32 && (key.mods & (kModCtrl | kModAlt)) == 0) {
    track_.typed.push_back(key.ch);
    if (!SelectTyped()) {
      track_.typed.assign(1, key.ch);
      SelectTyped();
    }
    return;
  }
  // Any other key ends the typed search, so the next letter starts a new one.
  track_.typed.clear();
  switch (key.vk) {
    case kVkEscape:
      // Esc closes only the innermost popup. At the outermost level it leaves the mode; a popup
      // menu then ends with choice 0.
      if (track_.levels.size() > 1) {
        track_.levels.pop_back();
      } else {
        End(0);
      }
      break;
    case kVkF10:
      // F10 leaves a bar's mode; a popup menu ignores it and waits for Esc or a choice.
      if (!track_.popup_only) End(0);
      break;
    case kVkReturn:
      Choose();
      break;
    case kVkUp:
      if (!at_bar) move(-1);
      break;
    case kVkDown:
      if (at_bar) {
        Choose();
      } else {
        move(1);
      }
      break;
    case kVkLeft:
      if (at_bar) {
        move(-1);
      } else if (track_.levels.size() > 2 || track_.popup_only) {
        if (track_.levels.size() > 1) track_.levels.pop_back();
      } else {
        switch_bar_popup(-1);
      }
      break;
    case kVkRight:
      if (at_bar) {
        move(1);
      } else if (menu->items[static_cast<size_t>(level.highlighted)].popup != kNoMenu) {
        Choose();
      } else if (!track_.popup_only) {
        switch_bar_popup(1);
      }
      break;
    case kVkHome:
      level.highlighted = 0;
      break;
    case kVkEnd:
      level.highlighted = count - 1;
      break;
    default:
      break;
  }
}

void ModelMenus::ClickBar(WinHandle window, MenuHandle bar, int32_t item) {
  const ModelMenu* menu = Find(bar);
  if (!menu || item < 0 || static_cast<size_t>(item) >= menu->items.size()) return;
  // Clicking the bar item whose popup is already open closes the whole menu. Clicking any other
  // item of the same window's tracked bar switches to it below.
  if (track_.active && !track_.popup_only && track_.window == window) {
    if (track_.levels.front().highlighted == item && track_.levels.size() > 1) {
      track_ = MenuTrack{};
      return;
    }
  } else {
    // A popup menu, or another window's bar in progress, blocks the click. A bar that cannot open
    // leaves it without effect.
    if (track_.active) return;
    OpenBar(window, bar, 0);
    if (!track_.active) return;
  }
  track_.levels.resize(1);
  track_.levels.front().highlighted = item;
  track_.typed.clear();
  Choose();
}

void ModelMenus::ClickItem(size_t level, int32_t item) {
  // Levels deeper than the clicked one are closed before choosing, so clicking an earlier level
  // replaces the sub-menus opened from it.
  if (!track_.active || level >= track_.levels.size()) return;
  const ModelMenu* menu = Find(track_.levels[level].menu);
  if (!menu || item < 0 || static_cast<size_t>(item) >= menu->items.size()) return;
  track_.levels.resize(level + 1);
  track_.levels.back().highlighted = item;
  track_.typed.clear();
  Choose();
}

void ModelMenus::Cancel() {
  if (!track_.active) return;
  // A popup menu is ended with 0 rather than reset, so the loop in TrackPopupMenu sees it ended
  // and EndPopup answers 0. A bar is simply reset and posts nothing.
  if (track_.popup_only) {
    End(0);
  } else {
    track_ = MenuTrack{};
  }
}

void ModelMenus::Forget(WinHandle window) {
  // Only a track belonging to this window is dropped; a menu tracked for another window stays.
  if (track_.active && track_.window == window) track_ = MenuTrack{};
}

}  // namespace engine
