// Lines-grid events: keys on a grid that has the focus and clicks on its rows, handed to the
// handler the document windows install.
#include "engine/ui/grid_events.h"

#include "engine/core/engine.h"
#include "engine/core/message_box.h"
#include "engine/core/system_words.h"
#include "engine/ui/keys.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct GridEventsState {
  GridEventHandler handler = nullptr;
};

GridEventsState& S() { return EnginePart<GridEventsState>(); }

bool Acting() { return S().handler && SysWordTest(kSysScrStat, kScrStatLinesReady); }

}  // namespace

void WinSetGridHandler(GridEventHandler handler) { S().handler = handler; }

// Keys on a lines grid that has the focus become grid events: F5, F8, F9 and F11 (105 to 108),
// Enter (101), Esc (114), Up and Down after the row moved (115), PgUp on the first row (110) and
// PgDn on the last (111); true when the key was taken.
bool GridKeyEvent(const HostEvent& event) {
  WindowHost& host = CurrentWindowHost();
  if (!Acting() || !host.IsControl(event.target) ||
      host.KindOf(event.target) != ControlKind::kListView) {
    return false;
  }
  const uint16_t id = host.ControlId(event.target);
  if (id < kIdListViewFirst || id > kIdListViewLast) return false;
  const int32_t row = host.ListViewSelection(event.target);
  uint16_t grid_event = 0;
  switch (event.key) {
    case kVkF1 + 4:
      grid_event = 105;
      break;
    case kVkF1 + 7:
      grid_event = 106;
      break;
    case kVkF1 + 8:
      grid_event = 107;
      break;
    case kVkF11:
      grid_event = 108;
      break;
    case kVkReturn:
      grid_event = 101;
      break;
    case kVkEscape:
      grid_event = 114;
      break;
    case kVkUp:
    case kVkDown:
      host.DefaultEvent(event);
      grid_event = 115;
      break;
    case kVkPrior:
      if (row > 0) return false;
      grid_event = 110;
      break;
    case kVkNext:
      if (row < host.ListViewRowCount(event.target) - 1) return false;
      grid_event = 111;
      break;
    default:
      return false;
  }
  const WinHandle window = host.ParentOf(event.target);
  const Status status =
      S().handler(window, static_cast<uint16_t>(id - kIdListViewFirst), grid_event);
  if (status.IsError()) ShowStatus(status);
  return true;
}

bool GridCommandEvent(WinHandle window, const HostEvent& event) {
  if (event.id < kIdListViewFirst || event.id > kIdListViewLast) return false;
  // A click selects a line (event 112), a double click views it (101), a right click opens its
  // menu (100).
  if (Acting()) {
    const uint16_t grid_event = event.code == kNotifyDoubleClick  ? 101
                                : event.code == kNotifyRightClick ? 100
                                                                  : 112;
    const Status status =
        S().handler(window, static_cast<uint16_t>(event.id - kIdListViewFirst), grid_event);
    if (status.IsError()) ShowStatus(status);
  }
  return true;
}

}  // namespace engine
