// Key codes, the two key maps and the command table.
#include "engine/ui/keys.h"

#include <gtest/gtest.h>

#include "engine/core/nav_commands.h"
#include "engine/ui/window_host.h"

namespace engine {
namespace {

// KeyCodeOf should give an engine code only to the keys listed first; letters, digits and the
// other keys fall to kKeyOther so the focused control can handle them. The row kVkF1 + 2 checks
// that F3 maps even though no named constant is used for its virtual key.
TEST(KeysTest, TheKeyTableGivesEngineCodesAndLeavesTheRestToTheControl) {
  const struct {
    uint16_t vk;
    uint16_t code;
  } cases[] = {
      {kVkReturn, kKeyEnter},
      {kVkEscape, kKeyEsc},
      {kVkOemEF, kKeyOemEF},
      {kVkTab, kKeyTab},
      {kVkF1, kKeyF1},
      {kVkF1 + 2, kKeyF3},
      {kVkF11, kKeyF11},
      {kVkUp, kKeyUp},
      {kVkPrior, kKeyPgUp},
      {kVkDown, kKeyDown},
      {kVkNext, kKeyPgDn},
      // Not in the table: letters, digits, Left, Right, Home, End, Del, F12, Shift.
      {'A', kKeyOther},
      {'7', kKeyOther},
      {kVkLeft, kKeyOther},
      {kVkRight, kKeyOther},
      {kVkHome, kKeyOther},
      {kVkEnd, kKeyOther},
      {kVkDelete, kKeyOther},
      {kVkF12, kKeyOther},
      {kVkShift, kKeyOther},
  };
  for (const auto& c : cases) {
    // The virtual key is traced so a failing row can be identified.
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(KeyCodeOf(c.vk), c.code);
  }
}

// Each code below kKeyCodeCount is checked, including 0. Exactly the nine listed codes must count
// as navigation keys, and every other code must not.
TEST(KeysTest, NavigationKeysAreThoseWhoseOwnActionMovesOn) {
  for (uint16_t code = 0; code < kKeyCodeCount; ++code) {
    SCOPED_TRACE(code);
    const bool expected = code == 0 || code == 8 || code == 9 || code == 19 || code == 22 ||
                          code == 23 || code == 28 || code == 29 || code == 32;
    EXPECT_EQ(IsNavigationKey(code), expected);
  }
}

// The two maps differ only on F3, F4 and F11. A result of 0 means no action, which is true for
// F10, kKeyOther and a code at kKeyCodeCount, past the end of the map.
TEST(KeysTest, KeyMapsTurnKeyCodesIntoActions) {
  // A navigation action carries the navigation command as its argument byte, which is cast to
  // uint8_t.
  const auto nav = [](uint16_t c) { return MakeAction(kActNavigate, static_cast<uint8_t>(c)); };
  const struct {
    uint16_t code;
    ActionCode map0;
    ActionCode map1;
  } cases[] = {
      {kKeyEnter, MakeAction(kActNextField), MakeAction(kActNextField)},
      {kKeyEsc, MakeAction(kActCancel), MakeAction(kActCancel)},
      {kKeyShiftTab, MakeAction(kActPreviousField), MakeAction(kActPreviousField)},
      {kKeyTab, MakeAction(kActNextField), MakeAction(kActNextField)},
      {kKeyF1, MakeAction(kActHelp), MakeAction(kActHelp)},
      {kKeyF2, MakeAction(kActRestoreField), MakeAction(kActRestoreField)},
      {kKeyF3, nav(kNavPageDown), nav(kNavMode)},  // BLS / MDE
      {kKeyF4, nav(kNavPageUp), 0},                // NLS / nothing
      {15, nav(kNavPrint), nav(kNavPrint)},
      {16, nav(kNavFind), nav(kNavFind)},
      {17, nav(kNavImport), nav(kNavImport)},
      {18, nav(kNavDelete), nav(kNavDelete)},
      {kKeyF9, nav(kNavInsert), nav(kNavInsert)},
      {kKeyF10, 0, 0},  // the menu bar, never the deletion of a document
      {kKeyF11, nav(kNavDeleteDocument), nav(kNavMode)},
      {kKeyUp, MakeAction(kActRowUp), MakeAction(kActRowUp)},
      {kKeyPgUp, nav(kNavPrevious), nav(kNavPrevious)},
      {kKeyDown, MakeAction(kActRowDown), MakeAction(kActRowDown)},
      {kKeyPgDn, nav(kNavNext), nav(kNavNext)},  // NXT in both maps
      {kKeyCtrlEnd, MakeAction(kActEndForm), MakeAction(kActEndForm)},
      {kKeyOther, 0, 0},
      {kKeyOemEF, 0, 0},
      {10, 0, 0},
      {30, 0, 0},
      {kKeyCodeCount, 0, 0},  // beyond the map
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KeyMapAction(0, c.code), c.map0);
    EXPECT_EQ(KeyMapAction(1, c.code), c.map1);
    // Any map number other than 1, such as 7 or -1, must read as map 0.
    EXPECT_EQ(KeyMapAction(7, c.code), c.map0);
    EXPECT_EQ(KeyMapAction(-1, c.code), c.map0);
  }
}

// Each range of command ids gives one action class, with the offset from the range's start as the
// argument. For example, 1699 gives menu item 199, 1949 gives popup item 249, and 3905 gives high
// window command 255. The ids 3100 and 3101 stand apart and give the confirm and second-button
// navigation commands.
TEST(KeysTest, WindowCommandsBecomeActionsByRange) {
  const struct {
    uint16_t id;
    uint8_t action_class;
    uint8_t argument;
  } cases[] = {
      {1500, kActMenuItem, 0},
      {1699, kActMenuItem, 199},
      {1700, kActPopupItem, 0},
      {1949, kActPopupItem, 249},
      {3000, kActNavigate, 0},
      {3005, kActNavigate, 5},
      {3020, kActNavigate, 20},
      {3100, kActNavigate, kNavConfirm},
      {3101, kActNavigate, kNavSecondButton},
      {3600, kActWindowCommand, 0},
      {3649, kActWindowCommand, 49},
      {3650, kActWindowCommandHigh, 0},
      {3905, kActWindowCommandHigh, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // ActionClass and ActionArgument split the action code back into its class and argument.
    const ActionCode action = CommandAction(c.id);
    EXPECT_EQ(ActionClass(action), c.action_class);
    EXPECT_EQ(ActionArgument(action), c.argument);
  }
  // Each of these ids is 0 or lies just outside a range or in a gap between ranges, so it must
  // give 0.
  for (uint16_t id :
       {0, 1110, 1499, 1950, 1999, 2001, 2999, 3021, 3099, 3102, 3200, 3500, 3599, 3906, 4000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CommandAction(id), 0);
  }
}

}  // namespace
}  // namespace engine
