// The floating text window.
#include "engine/ui/floating_text.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// Pixels kept free across the screen: the width never exceeds screen width - 10.
constexpr int32_t kScreenMargin = 10;
// Lines added to the line count for the window height.
constexpr int32_t kExtraLines = 3;

// What this file keeps between calls, a part of the current engine.
struct FloatingTextState {
  // The only floating window. Each show reuses it while it exists.
  WinHandle floating = kNoWindow;
};

FloatingTextState& S() { return EnginePart<FloatingTextState>(); }

}  // namespace

Status FloatingTextShow(StrRef lines) {
  if (lines.IsStatus()) return StrCheck(lines);
  WindowHost& host = CurrentWindowHost();
  StrAreaScope scope;
  int32_t count = 0;
  int32_t longest = 0;
  size_t start = 0;
  // Lines break at CR or LF, and a CR LF pair counts as one break. "ab\r\ncde" gives 2 lines, the
  // longest 3 characters. A trailing break adds an empty last line, since the loop also runs at
  // start == len.
  while (start <= lines.len) {
    uint16_t end = StrFindAny(lines, start, StrLit("\r\n"), true);
    if (end == kNothing) end = lines.len;
    longest = std::max<int32_t>(longest, end - static_cast<int32_t>(start));
    ++count;
    if (end < lines.len && lines[end] == '\r' && end + 1 < lines.len && lines[end + 1] == '\n') {
      ++end;
    }
    start = static_cast<size_t>(end) + 1;
  }
  const CellSize cell = CurrentCellSize();
  const Rect screen = host.ScreenRect();
  const int32_t width = std::min(longest * cell.width, screen.width - kScreenMargin);
  const int32_t height = (count + kExtraLines) * cell.height;
  // The window is centred on the screen.
  const Rect place{screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2,
                   width, height};
  if (S().floating == kNoWindow || !host.IsWindow(S().floating)) {
    const StrRef class_name = WinEnsureClass(kKindPopup);
    if (class_name.IsStatus()) return StrCheck(class_name);
    WindowDesc desc;
    desc.class_name = class_name;
    desc.title = StrLit("");
    desc.frame = FrameStyle::kBorderless;
    desc.rect = place;
    desc.topmost = true;
    Status status = kOk;
    S().floating = host.CreateTopWindow(desc, &status);
    // A creation failure without a status of its own reports kWindowsControlError.
    if (S().floating == kNoWindow) return status != kOk ? status : Status(kWindowsControlError);
  } else {
    host.MoveWindow(S().floating, place);
  }
  host.PaintText(S().floating, lines);
  host.ShowWindow(S().floating, kShowNormal);
  return kOk;
}

void FloatingTextClose() {
  // The handle is cleared even when the window is already gone, so the next show creates a new
  // one.
  if (S().floating != kNoWindow) CurrentWindowHost().DestroyWindow(S().floating);
  S().floating = kNoWindow;
}

WinHandle FloatingTextWindow() { return S().floating; }

}  // namespace engine
