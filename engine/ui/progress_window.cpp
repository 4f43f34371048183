// The progress window and its state.
#include "engine/ui/progress_window.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/ui/keys.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// Message numbers of the window title and of the Cancel caption.
constexpr uint16_t kProgressTitleMessage = 16;
constexpr uint16_t kCancelCaptionMessage = 20;
// The client area is the bar width plus this many pixels wide, by kClientHeight high.
constexpr int32_t kExtraWidth = 40;
constexpr int32_t kClientHeight = 90;
// Only x, y and height are used; the bar's width comes from the caller.
constexpr Rect kBarPlace{20, 10, 0, 17};
constexpr int32_t kButtonLeftOfEnd = 50;
constexpr int32_t kButtonTop = 35;
constexpr int32_t kButtonWidth = 70;
constexpr int32_t kButtonHeight = 20;
// The bar's range must fit 16 bits; larger totals are scaled by SetTotal.
constexpr uint32_t kBarLimit = 0xFFFF;

// position is units / divisor. cancelled sticks until the state is reset by an open or a close.
// width 0 tells ProgressStep to use the default width.
struct ProgressState {
  WinHandle window = kNoWindow;
  WinHandle bar = kNoWindow;
  bool text_mode = false;
  int32_t width = 0;  // 0: not prepared
  uint32_t total = 0;
  bool total_given = false;
  uint32_t divisor = 1;
  bool wrap = false;
  uint64_t units = 0;
  int32_t position = 0;
  bool cancelled = false;
  uint32_t last_poll = 0;
};

// What this file keeps between calls, a part of the current engine.
struct ProgressWindowState {
  ProgressState progress;
  // busy_opened records whether the busy wait opened the window itself, so only then does its end
  // close it.
  bool busy_waiting = false;
  bool busy_opened = false;
};

ProgressWindowState& S() { return EnginePart<ProgressWindowState>(); }

// Esc, the Cancel button and a close request only set the cancelled flag and are consumed, so the
// window stays up; characters and focus changes are swallowed and all else goes to default
// handling.
bool ProgressWindowProc(WinHandle, const HostEvent& event) {
  switch (event.kind) {
    case EventKind::kKeyDown:
      if (event.key == kVkEscape) S().progress.cancelled = true;
      return true;
    case EventKind::kCommand:
      if (event.id == kIdProgressCancel) S().progress.cancelled = true;
      return true;
    case EventKind::kClose:
      S().progress.cancelled = true;
      return true;
    case EventKind::kChar:
    case EventKind::kSetFocus:
      return true;
    default:
      return false;
  }
}

// A total of 200000 is halved twice to 50000 with divisor 4; a total of 0 becomes
// kProgressWrapUnits with wrapping on.
void SetTotal(uint32_t total) {
  S().progress.divisor = 1;
  S().progress.wrap = total == 0;
  if (total == 0) total = kProgressWrapUnits;
  while (total > kBarLimit) {
    total /= 2;
    S().progress.divisor *= 2;
  }
  S().progress.total = total;
  // In text mode there is no bar, so only the scaled total is kept.
  if (S().progress.bar != kNoWindow) {
    CurrentWindowHost().ProgressSetRange(S().progress.bar, 0, static_cast<int32_t>(total));
  }
}

Status Answer() { return S().progress.cancelled ? Status(kUserCanceled) : Status(kOk); }

}  // namespace

Status ProgressOpen(int32_t width, uint32_t total, bool text_mode) {
  WindowHost& host = CurrentWindowHost();
  if (width <= 0) width = kProgressDefaultWidth;
  // An open window is reused: only the mode and total change, while its width, its bar and the
  // cancelled flag stay as they were.
  if (S().progress.window != kNoWindow && host.IsWindow(S().progress.window)) {
    S().progress.text_mode = text_mode;
    SetTotal(total);
    return kOk;
  }
  StrAreaScope scope;
  Status status = kOk;
  const WinHandle window = WinOpen(
      {.kind = kKindProgress, .title = Message(kProgressTitleMessage), .proc = ProgressWindowProc},
      &status);
  if (window == kNoWindow) return status;
  const Insets frame = host.FrameInsets(FrameStyle::kModalPopup, false);
  const Rect screen = host.ScreenRect();
  // Centred by the outer size: with width 400 the window is 440 pixels plus the frame's sides
  // wide.
  const int32_t outer_width = width + kExtraWidth + frame.left + frame.right;
  const int32_t outer_height = kClientHeight + frame.top + frame.bottom;
  host.MoveWindow(window,
                  Rect{screen.x + (screen.width - outer_width) / 2,
                       screen.y + (screen.height - outer_height) / 2, outer_width, outer_height});
  // The state is reset only once a new window exists, which also clears a previous cancel.
  S().progress = ProgressState{};
  S().progress.window = window;
  S().progress.width = width;
  S().progress.text_mode = text_mode;
  S().progress.last_poll = host.TickCount();
  Status result = kOk;
  if (!text_mode) {
    ControlDesc bar;
    bar.kind = ControlKind::kProgress;
    bar.parent = window;
    bar.rect = Rect{kBarPlace.x, kBarPlace.y, width, kBarPlace.height};
    S().progress.bar = host.CreateControl(bar, nullptr);
    // A missing bar is reported, but the window is still finished with its Cancel button and
    // shown.
    if (S().progress.bar == kNoWindow) result = kCommonCtlError;
  }
  // Called after the bar exists so the bar's range is set too.
  SetTotal(total);
  ControlDesc button;
  button.kind = ControlKind::kButton;
  button.style = kCtlVisible | kCtlTabStop;
  button.parent = window;
  button.id = kIdProgressCancel;
  button.rect = Rect{width - kButtonLeftOfEnd, kButtonTop, kButtonWidth, kButtonHeight};
  button.text = Message(kCancelCaptionMessage);
  host.CreateControl(button, nullptr);
  WinShow(window);
  return result;
}

void ProgressPrepare(int32_t width, uint32_t total, bool text_mode) {
  // Ignored while a window is open, so it only affects the next open.
  if (S().progress.window != kNoWindow) return;
  S().progress.width = width;
  S().progress.total = total;
  S().progress.total_given = true;
  S().progress.text_mode = text_mode;
}

Status ProgressStep(uint32_t units) {
  WindowHost& host = CurrentWindowHost();
  if (S().progress.window == kNoWindow || !host.IsWindow(S().progress.window)) {
    const int32_t width = S().progress.width > 0 ? S().progress.width : kProgressDefaultWidth;
    const uint32_t total = S().progress.total_given ? S().progress.total : 0;
    // A window without a bar (kCommonCtlError) still counts as open, and the step goes on.
    if (const Status opened = ProgressOpen(width, total, false);
        opened.IsError() && opened != kCommonCtlError) {
      return opened;
    }
  }
  // Once cancelled, units and position freeze, but events are still pumped and 122 is returned.
  if (!S().progress.cancelled) {
    S().progress.units += units == 0 ? 1 : units;
    uint64_t position = S().progress.units / S().progress.divisor;
    // With divisor 1 the 201st unit gives position 201, above 200, so units restart at 1 and the
    // bar shows 1.
    if (S().progress.wrap && position > kProgressWrapUnits) {
      S().progress.units = S().progress.divisor;
      position = 1;
    }
    S().progress.position = static_cast<int32_t>(position);
    if (S().progress.bar != kNoWindow)
      host.ProgressSetPosition(S().progress.bar, S().progress.position);
  }
  WinPump();
  return Answer();
}

Status ProgressText(StrRef text) {
  WindowHost& host = CurrentWindowHost();
  if (S().progress.window == kNoWindow || !host.IsWindow(S().progress.window)) {
    if (const Status opened = ProgressOpen(kProgressDefaultWidth, 0, true); opened.IsError()) {
      return opened;
    }
  }
  // A status passed as text shows an empty line.
  host.PaintText(S().progress.window, text.IsStatus() ? StrLit("") : text);
  WinPump();
  return Answer();
}

Status ProgressCheck() {
  if (S().progress.window != kNoWindow) WinPump();
  return Answer();
}

Status ProgressPoll() {
  const uint32_t now = CurrentWindowHost().TickCount();
  // Without a window the step runs at once and opens one; unsigned subtraction keeps the interval
  // right across a tick counter wrap.
  if (S().progress.window == kNoWindow ||
      now - S().progress.last_poll >= kProgressPollMilliseconds) {
    S().progress.last_poll = now;
    return ProgressStep(1);
  }
  return ProgressCheck();
}

bool ProgressCancelled() { return S().progress.cancelled; }

bool ProgressIsOpen() { return S().progress.window != kNoWindow; }

int32_t ProgressPosition() { return S().progress.position; }

uint32_t ProgressTotal() { return S().progress.total; }

WinHandle ProgressWindowHandle() { return S().progress.window; }

void ProgressClose() {
  const WinHandle window = S().progress.window;
  // The state is reset before the window is destroyed, so nothing refers to it afterwards.
  S().progress = ProgressState{};
  if (window != kNoWindow) WinDestroy(window);
}

namespace {
constexpr int32_t kBusyWaitWidth = 720;
}  // namespace

Status ProgressBusyWait(StrRef path, uint64_t, bool ended) {
  if (ended) {
    // Only a window the wait opened is closed; an existing progress window stays open.
    if (S().busy_opened) ProgressClose();
    S().busy_waiting = S().busy_opened = false;
    return kOk;
  }
  if (!S().busy_waiting) {
    S().busy_waiting = true;
    // The wait opens its own window only when none is open; otherwise it writes into the existing
    // one.
    S().busy_opened = !ProgressIsOpen();
    const std::string_view whole = path.view();
    const size_t slash = whole.find_last_of('/');
    // Only the file name after the last '/' is shown: "data/stock.dat" gives "stock.dat".
    const std::string text = "Another user is changing " +
                             std::string(slash == whole.npos ? whole : whole.substr(slash + 1)) +
                             ": waiting (Esc gives up)";
    if (S().busy_opened) {
      // Wide enough for the sentence.
      if (const Status opened = ProgressOpen(kBusyWaitWidth, 0, true); opened.IsError()) {
        return opened;
      }
    }
    return ProgressText(StrView(text));
  }
  // After the first call each call only pumps events and reports whether the user gave up.
  return ProgressCheck();
}

}  // namespace engine
