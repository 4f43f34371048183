// The kinds of engine windows: each kind's frame and window-class name, and the class
// registered with the host on first use.
#include <array>

#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// Pairs a kind's window-class name with its frame; an empty name means the class name is built
// from the kind number instead.
struct KindInfo {
  StrRef name;
  FrameStyle frame;
};

// Indexed by kind number, one entry for each of the kWindowKinds kinds; kind 3, for example, gets
// the name MantDlg and a modal popup frame.
constexpr std::array<KindInfo, kWindowKinds> kKinds = {{
    {StrLit(""), FrameStyle::kCaptioned},
    {StrLit("LnMant"), FrameStyle::kCaptioned},
    {StrLit("Mant"), FrameStyle::kCaptioned},
    {StrLit("MantDlg"), FrameStyle::kModalPopup},
    {StrLit("Grid"), FrameStyle::kModalPopup},
    {StrLit("Dialogx"), FrameStyle::kModalPopup},
    {StrLit("DevSel"), FrameStyle::kModalPopup},
    {StrLit("Progress"), FrameStyle::kModalPopup},
    {StrLit(""), FrameStyle::kCaptioned},
    {StrLit(""), FrameStyle::kModalPopup},
    {StrLit(""), FrameStyle::kModalPopup},
    {StrLit(""), FrameStyle::kOverlapped},
}};

}  // namespace

// Kinds outside the table fall back to a captioned frame rather than failing.
FrameStyle KindFrame(uint16_t kind) {
  return kind < kWindowKinds ? kKinds[kind].frame : FrameStyle::kCaptioned;
}

bool KindIsModal(uint16_t kind) { return KindFrame(kind) == FrameStyle::kModalPopup; }

// Returns the app prefix followed by the table name, or by Wnd and the kind number when the name
// is empty or the kind is out of range; kind 11, for example, gives the prefix plus Wnd11. The
// result is capped at 64 characters.
StrRef WindowClassName(uint16_t kind) {
  StrAreaScope scope;
  const StrRef prefix = AppPrefix();
  if (kind < kWindowKinds && !kKinds[kind].name.empty()) {
    return scope.Return(StrFormat(64, StrLit("%s%s"), {prefix, kKinds[kind].name}));
  }
  return scope.Return(StrFormat(64, StrLit("%sWnd%i"), {prefix, static_cast<int64_t>(kind)}));
}

// Builds the kind's class name and registers it with the host only when the host does not already
// know it. On a bad kind or a failed registration it returns the failure as a status string.
StrRef WinEnsureClass(uint16_t kind) {
  if (kind >= kWindowKinds) return StrError(kBadInputData);
  StrAreaScope scope;
  const StrRef name = WindowClassName(kind);
  if (name.IsStatus()) return scope.Return(name);
  if (!CurrentWindowHost().IsClassRegistered(name)) {
    const Status registered = CurrentWindowHost().RegisterWindowClass(name);
    if (registered != kOk) return StrError(registered);
  }
  return scope.Return(name);
}

}  // namespace engine
