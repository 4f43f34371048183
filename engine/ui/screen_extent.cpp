// The default screen extent.
#include "engine/ui/screen_extent.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct ScreenExtentState {
  ScreenExtent screen;
};

ScreenExtentState& S() { return EnginePart<ScreenExtentState>(); }
}  // namespace

void SetDefaultScreen(uint16_t columns, uint16_t rows, uint16_t origin_column, uint16_t origin_row,
                      uint16_t line_spacing) {
  S().screen = ScreenExtent{columns, rows, origin_column, origin_row, 0, line_spacing};
}

const ScreenExtent& DefaultScreen() { return S().screen; }

}  // namespace engine
