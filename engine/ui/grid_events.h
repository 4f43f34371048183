// Lines-grid events of the window layer (see WinSetGridHandler in window_layer.h).
#pragma once

#include "engine/ui/window_host.h"
#include "engine/ui/window_layer.h"

namespace engine {

// A key-down on a lines grid that has the focus: true when it became a grid event.
bool GridKeyEvent(const HostEvent& event);
// A command from a control of `window`: true when it came from a lines grid (and was handed on).
bool GridCommandEvent(WinHandle window, const HostEvent& event);

}  // namespace engine
