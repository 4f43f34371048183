// The menus of the window model: menu bars and popup menus kept as plain records by handle, and
// their keyboard mode (F10 or Alt+letter on a window's bar, or a popup menu waiting for its
// choice) as a character screen lays it out. The menus know no window beyond its handle: a
// choice made on a window's bar is posted to the model's event queue as that window's command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/keys.h"
#include "engine/ui/window_host.h"

namespace engine {

// The character screen the model lays its windows and menus out on.
inline constexpr int32_t kModelScreenColumns = 80;
inline constexpr int32_t kModelScreenRows = 24;

struct ModelMenuItem {
  uint16_t id = 0;  // 0 for a sub-menu
  std::string caption;
  MenuHandle popup = kNoMenu;  // the sub-menu, when this item opens one
};

struct ModelMenu {
  bool bar = false;
  std::vector<ModelMenuItem> items;
};

// The column of a character screen where item `item` of a menu bar begins (its caption; the
// items are separated by two blanks, the first at column 1).
int32_t MenuBarItemColumn(const ModelMenu& bar, int32_t item);
// Width in cells of a popup menu's box: border, blank, caption, marker, border.
int32_t MenuBoxWidth(const ModelMenu& menu);

// The keyboard mode of a menu: the bar (or a popup menu) and the popups opened from it.
struct MenuTrack {
  struct Level {
    MenuHandle menu = kNoMenu;
    int32_t highlighted = 0;
    int32_t column = 0;  // character cell where the level is drawn
    int32_t row = 0;
  };
  bool active = false;
  bool popup_only = false;  // a popup menu (TrackPopupMenu), not the bar
  WinHandle window = kNoWindow;
  std::vector<Level> levels;  // levels[0] is the bar (or the popup menu)
  std::string typed;          // letters typed to find an item by its caption
  uint16_t chosen = 0;
  bool ended = false;
};

class ModelMenus {
 public:
  // Choices made on a window's bar are posted to `events`.
  explicit ModelMenus(std::deque<HostEvent>& events) : events_(events) {}

  // -- Records
  MenuHandle Create(bool bar);
  bool AppendItem(MenuHandle menu, uint16_t id, StrRef caption);
  bool AppendSubMenu(MenuHandle menu, MenuHandle popup, StrRef caption);
  // Destroys the menu and the popups appended to it; answers every handle destroyed.
  std::vector<MenuHandle> Destroy(MenuHandle menu);
  const ModelMenu* Find(MenuHandle menu) const;

  // -- Keyboard mode
  const MenuTrack& track() const { return track_; }
  // Opens `bar`, the menu bar of `window`; with a letter, straight into the popup whose caption
  // starts with it (nothing opens when none does).
  void OpenBar(WinHandle window, MenuHandle bar, char letter);
  // Opens a popup menu with its top-left corner at a cell; false for a menu without items or
  // while a menu is open.
  bool OpenPopup(MenuHandle menu, WinHandle owner, int32_t column, int32_t row);
  // The choice that ended a popup menu (0: none), leaving the keyboard mode.
  uint16_t EndPopup();
  // A key in keyboard mode: letters find an item by its caption, the arrows move, Enter
  // chooses, Esc goes back a level.
  void Key(const KeyInput& key);
  // A click on item `item` of `bar`, the menu bar of `window`: opens its popup, or leaves the
  // menu when that popup is already open.
  void ClickBar(WinHandle window, MenuHandle bar, int32_t item);
  // A click on item `item` of level `level` of the open menu: chooses it (a sub-menu opens).
  void ClickItem(size_t level, int32_t item);
  // Leaves the keyboard mode without choosing anything.
  void Cancel();
  // Leaves the keyboard mode of `window`'s bar (the window is going).
  void Forget(WinHandle window);

 private:
  void OpenLevel(MenuHandle popup);
  bool SelectTyped();
  void Choose();
  void End(uint16_t chosen);

  std::deque<HostEvent>& events_;
  std::map<MenuHandle, ModelMenu> menus_;
  MenuHandle next_ = 1;
  MenuTrack track_;
};

}  // namespace engine
