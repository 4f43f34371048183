// Opening windows, the event loop, event routing, field-control hooks and action dispatch.
#include "engine/ui/window_layer.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/nav_commands.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/core/waits.h"
#include "engine/ui/grid_events.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

// An action sent from the event loop or a control's hook: no caller waits on its answer.
void Deliver(WinHandle target, ActionCode action) { (void)WinDispatch(target, action); }

constexpr uint16_t kScrStatOpenShifted = 8;  // _SCRSTAT: open windows as if another were open
constexpr uint16_t kCompatNoHooks = 512;     // _COMPAT: no hooks on field controls
// Status bits that WinDispatch clears once it has acted on a status's close bit.
constexpr uint16_t kAuxNoBits = 4 | 8 | 16;
constexpr uint16_t kCloseBit = 8;
// Pixel offset added to an automatically placed window when another window is already open.
constexpr int32_t kCascadeX = 100;
constexpr int32_t kCascadeY = 60;
// Character limit used by WinControlText when its caller passes 0.
constexpr uint16_t kDefaultTextLimit = 383;
// A character that starts collecting scanner input in an edit field. Collection runs until the
// next character below 32.
constexpr uint8_t kScannerStart = 29;  // Ctrl+]
// Characters beyond this count are dropped, but the scan still goes on.
constexpr size_t kScannerBuffer = 384;
// A longer checked caption is cut to this many bytes.
constexpr size_t kCaptionLimit = 64;

// The layer's record of one top window. proc receives its events, action receives the actions
// dispatched to it, and focused_once tells its first focus apart from later ones.
struct LayerWindow {
  uint16_t kind = 0;
  WindowProc proc = nullptr;
  ActionHandler action = nullptr;
  bool focused_once = false;
};

// Per-control state of a hooked field. Shift and Ctrl are tracked from key-downs and key-ups,
// scanned characters are buffered, and a check box shows caption only while checked.
struct FieldHook {
  ControlKind kind = ControlKind::kEdit;
  bool shift = false;
  bool ctrl = false;
  bool collecting = false;
  uint16_t collected = 0;
  char buffer[kScannerBuffer] = {};
  uint8_t caption_length = 0;
  char caption[kCaptionLimit] = {};
};

// A Deliver timer event runs the first entry with the same window and id.
struct TimerEntry {
  WinHandle window;
  uint16_t id;
  TimerHandler handler;
};

// Everything the layer keeps, apart from the window stack.
struct LayerState {
  // Entries are created by WinOpen and erased by WinDestroy.
  std::map<WinHandle, LayerWindow> windows;
  std::map<WinHandle, FieldHook> hooks;  // the field controls
  // At most one entry per window and id, since WinSetTimer removes any earlier one first.
  std::vector<TimerEntry> timers;
  const FormFieldOps* field_ops = nullptr;
  FormCounter form_counter = nullptr;
  bool quit = false;       // a quit request was delivered
  bool end_modal = false;  // WinEndModal was asked
};

// What this file keeps between calls, a part of the current engine.
struct WindowLayerState {
  LayerState layer;
};

// The state lives in the current engine, so each engine has its own windows, hooks and timers.
WindowLayerState& S() { return EnginePart<WindowLayerState>(); }

WindowHost& Host() { return CurrentWindowHost(); }

// Maps a control to its parent window and leaves a top window as it is.
WinHandle WindowOf(WinHandle handle) {
  return Host().IsControl(handle) ? Host().ParentOf(handle) : handle;
}

// The last key code is kept in a system word, cast through int16_t both ways.
uint16_t LastKey() { return static_cast<uint16_t>(SysWord(kSysLastKey)); }
void SetLastKey(uint16_t code) { SysWordSet(kSysLastKey, static_cast<int16_t>(code)); }

bool IsFieldId(uint16_t id) { return id >= kIdFieldFirst && id <= kIdFieldLast; }

// A window with no record or no action handler answers kOk.
Status FormAction(WinHandle window, ActionCode action) {
  auto it = S().layer.windows.find(window);
  if (it == S().layer.windows.end() || !it->second.action) return kOk;
  return it->second.action(window, action);
}

// Reads a field control's text back into its field.
Status ReadBack(WinHandle control) {
  // Nothing is stored for non-controls, for controls whose id is not a field id, or when the last
  // key was Esc. The field number is the control id minus kIdFieldBase.
  if (control == kNoWindow || !Host().IsControl(control)) return kOk;
  const uint16_t id = Host().ControlId(control);
  if (!IsFieldId(id) || LastKey() == kKeyEsc) return kOk;
  if (!S().layer.field_ops || !S().layer.field_ops->store_text) return kOk;
  StrAreaScope scope;
  const StrRef text = WinControlText(control, 0);
  if (text.IsStatus()) return StrCheck(text);
  return S().layer.field_ops->store_text(WindowOf(control),
                                         static_cast<uint16_t>(id - kIdFieldBase), text);
}

// Declared ahead because the hook helpers below build and route host events before the router is
// defined.
void Deliver(const HostEvent& event);

// ---- Scrolling -------------------------------------------------------------------------

void Scroll(WinHandle window, const HostEvent& event) {
  WindowHost& host = Host();
  // Any id other than the horizontal bar is treated as the vertical bar.
  const uint16_t bar = event.id == kScrollHorizontal ? kScrollHorizontal : kScrollVertical;
  ScrollBarState state = host.GetScrollBar(window, bar);
  const CellSize cell = CurrentCellSize();
  // A page step is one cell's height or width; a line step is a fixed 2 pixels.
  const int32_t page = bar == kScrollVertical ? cell.height : cell.width;
  int32_t position = state.position;
  switch (event.code) {
    case kScrollLineUp:
      position -= 2;
      break;
    case kScrollLineDown:
      position += 2;
      break;
    case kScrollPageUp:
      position -= page;
      break;
    case kScrollPageDown:
      position += page;
      break;
    case kScrollThumbTrack:
      position = event.param;
      break;
    case kScrollTop:
      position = 0;
      break;
    case kScrollBottom:
      position = state.range;
      break;
    default:
      return;
  }
  // Clamps the position to 0 through range, and a negative range counts as 0. For example,
  // position 5 with range 40 and a page-down step of 16 gives 21; the delta is 16, and the
  // children move up by 16.
  position = std::clamp(position, 0, std::max(0, state.range));
  const int32_t delta = position - state.position;
  if (delta != 0) {
    // Children move opposite to the bar, so the content moves up as the thumb moves down.
    host.ScrollChildren(window, bar == kScrollHorizontal ? -delta : 0,
                        bar == kScrollVertical ? -delta : 0);
  }
  state.position = position;
  host.SetScrollBar(window, bar, state);
}

// ---- Field-control hooks ---------------------------------------------------------------

void ShowCheckCaption(WinHandle control, const FieldHook& hook) {
  const bool checked = Host().IsChecked(control);
  Host().SetText(control, checked ? StrMake(hook.caption, hook.caption_length) : StrLit(""));
}

// Only a successful push resets the count and sends kActScannerText. On failure the collected
// bytes stay in the buffer.
void EndScanner(WinHandle control, FieldHook& hook) {
  hook.collecting = false;
  if (ScannerInputPush(StrMake(hook.buffer, hook.collected)) != kOk) return;
  hook.collected = 0;
  Deliver(control, MakeAction(kActScannerText));
}

// The toolbar commands that have no key in the key maps get one with Ctrl: N for New,
// PgUp for the first record, PgDn for the last. The key presses the window's toolbar button
// when it has that button and the button is enabled; true when it did.
bool PressToolbarKey(WinHandle control, uint16_t vk) {
  // When the key matches, the click is routed as a command event from the button, carrying the
  // button's handle in param, as if the user had pressed it.
  uint16_t id = 0;
  if (vk == 'N') id = kIdToolbarBase + kNavNew;
  if (vk == kVkPrior) id = kIdToolbarBase + kNavTop;
  if (vk == kVkNext) id = kIdToolbarBase + kNavBottom;
  if (id == 0) return false;
  const WinHandle window = WindowOf(control);
  const WinHandle button = Host().FindControl(window, id);
  if (button == kNoWindow || !Host().IsWindowEnabled(button)) return false;
  Deliver(
      HostEvent{EventKind::kCommand, window, 0, id, kNotifyClicked, static_cast<int32_t>(button)});
  return true;
}

// Translates a key in a field's control; true when the control must not see it.
bool HookKey(WinHandle control, FieldHook& hook, const HostEvent& event) {
  // A key-up only clears the modifier flags. Character events matter only in edit controls: while
  // collecting, printable characters are buffered and still reach the control, and the first
  // control character ends the scan and is swallowed. The start character itself is also
  // swallowed.
  const uint16_t vk = event.key;
  if (event.kind == EventKind::kKeyUp) {
    if (vk == kVkShift) hook.shift = false;
    if (vk == kVkControl) hook.ctrl = false;
    return false;
  }
  if (event.kind == EventKind::kChar) {
    const unsigned char ch = static_cast<unsigned char>(event.key);
    if (hook.kind != ControlKind::kEdit) return false;
    if (hook.collecting) {
      if (ch >= 32) {
        if (hook.collected < kScannerBuffer) hook.buffer[hook.collected++] = static_cast<char>(ch);
        return false;
      }
      EndScanner(control, hook);
      return true;
    }
    if (ch == kScannerStart) {
      hook.collecting = true;
      return true;
    }
    return false;
  }
  // A key-down.
  if (vk == kVkShift) {
    hook.shift = true;
    return false;
  }
  if (vk == kVkControl) {
    hook.ctrl = true;
    return false;
  }
  // While a scan is running, key-downs reach the control untranslated, so the scanner's keys
  // trigger no actions.
  if (hook.collecting) return false;
  // After a handled shortcut, ctrl is cleared, so the next key counts as a Ctrl key only if Ctrl
  // is pressed again.
  if (hook.ctrl && !hook.shift && PressToolbarKey(control, vk)) {
    hook.ctrl = false;
    return true;
  }
  uint16_t code = KeyCodeOf(vk);
  // Shift+Tab and Ctrl+End get their own codes only when the other modifier is not held.
  if (vk == kVkTab && hook.shift && !hook.ctrl) code = kKeyShiftTab;
  if (vk == kVkEnd && hook.ctrl && !hook.shift) code = kKeyCtrlEnd;
  switch (hook.kind) {
    // In a check box, Space toggles the box and refreshes the caption. Only Enter, Tab, Shift+Tab
    // and Esc go on to the key map; every other key is left to the control.
    case ControlKind::kCheckBox:
      if (vk == kVkSpace) {
        Host().SetCheck(control, !Host().IsChecked(control));
        ShowCheckCaption(control, hook);
        return true;
      }
      if (code != kKeyEnter && code != kKeyTab && code != kKeyShiftTab && code != kKeyEsc) {
        return false;
      }
      break;
    // In a combo box, Enter becomes a click on the window's OK id. Only Esc goes on to the key
    // map; other keys stay with the list.
    case ControlKind::kComboBox:
      if (code == kKeyEnter) {
        SetLastKey(code);
        Deliver(HostEvent{EventKind::kCommand, WindowOf(control), 0, kIdOk, kNotifyClicked,
                          static_cast<int32_t>(control)});
        return true;
      }
      if (code != kKeyEsc) return false;
      break;
    default:
      break;
  }
  // The code is recorded before the action is looked up, so WinDispatch and ReadBack can see
  // whether it was a navigation key or Esc.
  SetLastKey(code);
  if (code == kKeyOther) return false;
  const ActionCode action = KeyMapAction(SysWord(kSysKeyMap), code);
  // F10 without an action of its own opens the menu bar, as it does everywhere.
  if (action == 0 && code == kKeyF10) return false;
  if (action != 0) {
    hook.ctrl = false;
    Deliver(control, action);
  }
  // A key that reaches here with no mapped action is still swallowed, except F10.
  return true;
}

// ---- Routing ---------------------------------------------------------------------------

WindowProc ProcOf(WinHandle window) {
  auto it = S().layer.windows.find(window);
  return it == S().layer.windows.end() ? nullptr : it->second.proc;
}

// Routes one host event. Cases that return have finished with it; the rest fall through to the
// window's proc, and a close the proc leaves unhandled destroys the window.
void Deliver(const HostEvent& event) {
  WindowHost& host = Host();
  switch (event.kind) {
    case EventKind::kNone:
      return;
    case EventKind::kQuit:
      S().layer.quit = true;
      return;
    case EventKind::kTimer:
      // A timer with no entry falls through to the window's proc.
      for (const TimerEntry& t : S().layer.timers) {
        if (t.window == event.target && t.id == event.id) {
          t.handler(t.window, t.id);
          return;
        }
      }
      break;
    case EventKind::kKeyDown:
    case EventKind::kKeyUp:
    case EventKind::kChar: {
      // The grid gets key-downs before any hook or proc.
      if (event.kind == EventKind::kKeyDown && GridKeyEvent(event)) return;
      auto hook = S().layer.hooks.find(event.target);
      if (hook != S().layer.hooks.end()) {
        // A hooked control's keys go only through the hook. Default handling runs only if the hook
        // did not swallow the key and the control still exists, since an action may have destroyed
        // it.
        if (!HookKey(event.target, hook->second, event) && host.IsWindow(event.target)) {
          host.DefaultEvent(event);
        }
        return;
      }
      // Keys of unhooked controls and of windows go to the window's proc first, then to default
      // handling.
      const WinHandle window = WindowOf(event.target);
      const WindowProc proc = ProcOf(window);
      if (proc && proc(window, event)) return;
      if (host.IsWindow(event.target)) host.DefaultEvent(event);
      return;
    }
    case EventKind::kSetFocus:
    case EventKind::kKillFocus: {
      // Focus changes are queued: one that a later change overtook is no news any more.
      if (event.kind == EventKind::kSetFocus && host.GetFocus() != event.target) return;
      // Focus events of top windows fall through to their proc.
      if (!host.IsControl(event.target)) break;
      const WinHandle window = host.ParentOf(event.target);
      // A control gaining focus pushes its window onto the stack again when that window is already
      // on it.
      if (event.kind == EventKind::kSetFocus && StackFind(window)) {
        StackPush(window, kShowNormal);
      }
      auto hook = S().layer.hooks.find(event.target);
      if (hook == S().layer.hooks.end()) return;
      if (event.kind == EventKind::kKillFocus) {
        // Losing focus sends FocusOut to every hooked kind except combo boxes. Gaining focus sends
        // FocusIn only for edit controls.
        if (hook->second.kind != ControlKind::kComboBox) {
          Deliver(event.target, MakeAction(kActFocusOut));
        }
      } else if (hook->second.kind == ControlKind::kEdit) {
        Deliver(event.target, MakeAction(kActFocusIn));
      }
      return;
    }
    case EventKind::kPrivate:
      if (host.IsControl(event.target)) {
        // Scan-data messages produce an action only for hooked controls. Every other private
        // message aimed at a control is dropped.
        if (event.id == kMsgScanData && S().layer.hooks.count(event.target)) {
          Deliver(event.target, MakeAction(kActScanData));
        }
        return;
      }
      break;
    // A check box click refreshes its caption before the window's proc sees the command.
    case EventKind::kCommand: {
      const WinHandle source = static_cast<WinHandle>(event.param);
      auto hook = S().layer.hooks.find(source);
      if (hook != S().layer.hooks.end() && hook->second.kind == ControlKind::kCheckBox) {
        ShowCheckCaption(source, hook->second);
      }
      break;
    }
    default:
      break;
  }
  const WinHandle window = WindowOf(event.target);
  const WindowProc proc = ProcOf(window);
  if (proc && proc(window, event)) return;
  if (event.kind == EventKind::kClose) WinDestroy(window);
}

// Stops on quit, on WinEndModal or when no window is open. When a window is given, the loop also
// stops as soon as another window is on top; kNoWindow runs until the stack empties.
bool LoopGoesOn(WinHandle window) {
  if (S().layer.quit || S().layer.end_modal || StackCount() == 0) return false;
  return window == kNoWindow || StackTop() == window;
}

}  // namespace

// Returns the previous proc, or nullptr for a window the layer does not know.
WindowProc WinSetProc(WinHandle window, WindowProc proc) {
  auto it = S().layer.windows.find(window);
  if (it == S().layer.windows.end()) return nullptr;
  const WindowProc old = it->second.proc;
  it->second.proc = proc;
  return old;
}

// ---- Windows ---------------------------------------------------------------------------

WinHandle WinOpen(const WinOpenParams& params, Status* status) {
  const uint16_t kind = params.kind;
  auto fail = [&](Status s) {
    if (status) *status = s;
    return kNoWindow;
  };
  if (kind >= kWindowKinds) return fail(kBadInputData);
  WindowHost& host = Host();
  StrAreaScope scope;
  const StrRef class_name = WinEnsureClass(kind);
  if (class_name.IsStatus()) return fail(StrCheck(class_name));
  const FrameStyle frame_style = KindFrame(kind);
  const ScreenExtent extent = CurrentExtent();
  int32_t width = 0;
  int32_t height = 0;
  int32_t fixed_width = 0;
  int32_t fixed_height = 0;
  const bool fixed = FixedScreenSize(&fixed_width, &fixed_height);
  if (fixed) {
    const Insets dialog = host.FrameInsets(FrameStyle::kModalPopup, false);
    width = fixed_width + dialog.left + dialog.right;
    height = fixed_height + dialog.top + dialog.bottom;
  } else {
    const Insets frame = host.FrameInsets(frame_style, kind == kKindMain);
    width = CellsWidth(extent.columns) + frame.left + frame.right;
    height = RowsHeight(extent.rows + extent.extra_rows) + frame.top + frame.bottom;
  }
  const Rect work = host.WorkArea();
  ScrollBarState vertical;
  ScrollBarState horizontal;
  // Overflow becomes a scroll range. For example, a height of 900 in a work area 800 high gives a
  // bar with range 100 and page 800, and a height of 800.
  if (height > work.height) {
    vertical = ScrollBarState{true, height - work.height, work.height, 0};
    height = work.height;
  }
  if (width > work.width) {
    horizontal = ScrollBarState{true, width - work.width, work.width, 0};
    width = work.width;
  }
  // Each bar's thickness is added after both clamps, on the other axis.
  if (vertical.shown) width += kScrollBarPixels;
  if (horizontal.shown) height += kScrollBarPixels;

  Point at;
  // Both row and column must be given; -1 in either one selects automatic placement.
  if (params.row != -1 && params.column != -1) {
    at = Point{ColumnX(params.column), RowY(params.row)};
  } else {
    at = Point{work.x + (work.width - width) / 2, work.y + (work.height - height) / 2};
    const WinHandle focused = host.GetFocus();
    if ((params.placement & kPlaceBesideFocus) && host.IsControl(focused)) {
      const Rect control = host.GetWindowRect(focused);
      at = Point{control.right(), control.y};
      const int16_t max_rows = SysWord(kSysWMaxRow);
      // With a positive kSysWMaxRow, the window starts no lower than that many rows below the top
      // of the top window.
      if (max_rows > 0 && StackTop() != kNoWindow) {
        at.y = std::min(at.y, host.GetWindowRect(StackTop()).y + RowsHeight(max_rows));
      }
    }
    if (StackCount() > 0 || SysWordTest(kSysScrStat, kScrStatOpenShifted)) {
      at.x += kCascadeX;
      at.y += kCascadeY;
    }
    // min is applied first and max last, so a window wider or taller than the work area is pinned
    // to its left or top edge.
    at.x = std::max(work.x, std::min(at.x, work.right() - width));
    at.y = std::max(work.y, std::min(at.y, work.bottom() - height));
  }

  const WinHandle below = StackTop();
  if (KindIsModal(kind) && below != kNoWindow) host.EnableWindow(below, false);
  WindowDesc desc;
  desc.class_name = class_name;
  desc.title = WinText(params.title.IsStatus() ? StrLit("") : params.title);
  desc.frame = frame_style;
  // The owner is the given parent, else the window currently on top.
  desc.owner = params.parent != kNoWindow ? params.parent : below;
  desc.rect = Rect{at.x, at.y, width, height};
  Status created = kOk;
  const WinHandle window = host.CreateTopWindow(desc, &created);
  if (window == kNoWindow) {
    if (KindIsModal(kind) && below != kNoWindow) host.EnableWindow(below, true);
    // When the host returns no window but reports kOk, the failure becomes kWindowsControlError.
    return fail(created != kOk ? created : Status(kWindowsControlError));
  }
  if (vertical.shown) host.SetScrollBar(window, kScrollVertical, vertical);
  if (horizontal.shown) host.SetScrollBar(window, kScrollHorizontal, horizontal);
  S().layer.windows[window] =
      LayerWindow{kind, params.proc ? params.proc : FormWindowProc, nullptr, false};
  // A fixed screen size never opens maximized.
  StackPush(window, (kind == kKindMaximized && !fixed) ? kShowMaximized : kShowNormal);
  if (status) *status = kOk;
  return window;
}

// Shows the window with the mode stored on the stack, or normally if it is not stacked.
void WinShow(WinHandle window) {
  const WindowStackEntry* entry = StackFind(window);
  Host().ShowWindow(window, entry ? entry->show : kShowNormal);
}

// Shows the top window if it is hidden, then delivers events while LoopGoesOn holds. BeforeWait
// runs only when the queue is empty, just before blocking. Resetting end_modal on entry and exit
// keeps an earlier WinEndModal from ending this loop and keeps this loop's request from ending an
// outer one. Queued events are drained afterwards, and a quit gives kUserCanceled.
Status WinRunModal(WinHandle window) {
  WindowHost& host = Host();
  const WinHandle top = StackTop();
  if (top != kNoWindow && !host.IsVisible(top)) WinShow(top);
  S().layer.end_modal = false;
  while (LoopGoesOn(window)) {
    HostEvent event;
    if (!host.GetEvent(&event, ReadMode::kQueuedOnly)) {
      BeforeWait();
      if (!host.GetEvent(&event, ReadMode::kWait)) break;
    }
    Deliver(event);
  }
  S().layer.end_modal = false;
  HostEvent event;
  while (!S().layer.quit && host.GetEvent(&event, ReadMode::kQueuedOnly)) Deliver(event);
  return S().layer.quit ? Status(kUserCanceled) : Status(kOk);
}

void WinEndModal() { S().layer.end_modal = true; }

// Delivers only events already available, without blocking. Returns 1 once a quit has been
// delivered or no window is open.
int WinPump() {
  WindowHost& host = Host();
  HostEvent event;
  while (!S().layer.quit && host.GetEvent(&event, ReadMode::kPoll)) Deliver(event);
  return (S().layer.quit || StackCount() == 0) ? 1 : 0;
}

void WinDeliverQueued() {
  WindowHost& host = Host();
  HostEvent event;
  while (!S().layer.quit && host.GetEvent(&event, ReadMode::kQueuedOnly)) Deliver(event);
}

// Returns the code of the first key-down other than Shift, Ctrl or the menu key. Key-ups and
// characters are dropped, and every other event is delivered. Returns Esc on quit, when the stack
// empties, or when waiting fails.
uint16_t WinWaitKey() {
  WindowHost& host = Host();
  while (!S().layer.quit && StackCount() > 0) {
    HostEvent event;
    if (!host.GetEvent(&event, ReadMode::kQueuedOnly)) {
      BeforeWait();
      if (!host.GetEvent(&event, ReadMode::kWait)) break;
    }
    if (event.kind == EventKind::kKeyDown && event.key != kVkShift && event.key != kVkControl &&
        event.key != kVkMenu) {
      return KeyCodeOf(event.key);
    }
    if (event.kind == EventKind::kKeyUp || event.kind == EventKind::kChar) continue;
    Deliver(event);
  }
  return kKeyEsc;
}

WinHandle WinTop() { return StackTop(); }

// An unknown window gives kWindowKinds, which is never a valid kind.
uint16_t WinKind(WinHandle window) {
  auto it = S().layer.windows.find(window);
  return it == S().layer.windows.end() ? kWindowKinds : it->second.kind;
}

// Drops the hooks of the window's controls (and of controls that no longer exist), its timers and
// its record, then destroys it. If it was on the stack, the new top is enabled and focused; when
// none is left, a quit event is posted.
void WinDestroy(WinHandle window) {
  WindowHost& host = Host();
  if (host.IsWindow(window)) {
    for (auto it = S().layer.hooks.begin(); it != S().layer.hooks.end();) {
      const bool gone = !host.IsWindow(it->first) || host.ParentOf(it->first) == window;
      it = gone ? S().layer.hooks.erase(it) : std::next(it);
    }
  }
  S().layer.timers.erase(std::remove_if(S().layer.timers.begin(), S().layer.timers.end(),
                                        [&](const TimerEntry& t) { return t.window == window; }),
                         S().layer.timers.end());
  S().layer.windows.erase(window);
  host.DestroyWindow(window);
  if (!StackRemove(window)) return;
  const WinHandle top = StackTop();
  if (top == kNoWindow) {
    host.PostEvent(HostEvent{EventKind::kQuit, kNoWindow, 0, 0, 0, 0});
    return;
  }
  host.EnableWindow(top, true);
  host.SetFocus(top);
}

// Each destroy removes the top entry; the last one posts the quit event.
void WinCloseAll() {
  while (StackTop() != kNoWindow) WinDestroy(StackTop());
}

bool WinQuitRequested() { return S().layer.quit; }

// Clears the quit flag so the loops run again.
void WinCancelQuit() {
  WinDeliverQueued();
  S().layer.quit = false;
}

// Closing is posted rather than done at once, so it goes through Deliver and the window's proc
// after the current event.
void WinPostClose(WinHandle window) {
  Host().PostEvent(HostEvent{EventKind::kClose, window, 0, 0, 0, 0});
}

// FormWindowProc turns the message into kActEvent carrying n.
void WinPostEngineEvent(WinHandle window, uint8_t n) {
  Host().PostEvent(HostEvent{EventKind::kPrivate, window, 0, kMsgEngineEvent, 0, n});
}

Status WinSetTitle(WinHandle window, StrRef title) {
  if (title.IsStatus()) return StrCheck(title);
  StrAreaScope scope;
  return Host().SetText(window, WinText(title)) ? Status(kOk) : Status(kWindowsControlError);
}

StrRef WinControlText(WinHandle control, uint16_t limit) {
  return Host().GetText(control, limit == 0 ? kDefaultTextLimit : limit);
}

// A 4-character message code is replaced by its message. When the message cannot be read or is
// empty, the code itself is kept.
StrRef WinText(StrRef text) {
  if (text.IsStatus()) return text;
  StrAreaScope scope;
  if (text.len == 4 && IsMessageCode(text)) {
    const StrRef message = Message(text);
    if (!message.IsStatus() && !message.empty()) return scope.Return(message);
  }
  return scope.Return(text);
}

// Replaces any earlier timer with the same window and id.
void WinSetTimer(WinHandle window, uint16_t id, uint32_t milliseconds, TimerHandler handler) {
  WinKillTimer(window, id);
  S().layer.timers.push_back(TimerEntry{window, id, handler});
  Host().SetTimer(window, id, milliseconds);
}

void WinKillTimer(WinHandle window, uint16_t id) {
  S().layer.timers.erase(
      std::remove_if(S().layer.timers.begin(), S().layer.timers.end(),
                     [&](const TimerEntry& t) { return t.window == window && t.id == id; }),
      S().layer.timers.end());
  Host().KillTimer(window, id);
}

// Drops all windows, hooks, timers and both flags, then resets the stack.
void WinLayerReset() {
  // What the forms layer installed stays.
  LayerState fresh;
  fresh.field_ops = S().layer.field_ops;
  fresh.form_counter = S().layer.form_counter;
  S().layer = std::move(fresh);
  StackReset();
}

// ---- Actions ---------------------------------------------------------------------------

void WinSetActionHandler(WinHandle window, ActionHandler handler) {
  auto it = S().layer.windows.find(window);
  if (it != S().layer.windows.end()) it->second.action = handler;
}

void SetFormFieldOps(const FormFieldOps* ops) { S().layer.field_ops = ops; }

void SetFormCounter(FormCounter counter) { S().layer.form_counter = counter; }

// Without a counter, screens is 0 and windows is the stack depth. Both pointers must be valid.
void WinFormCounts(uint16_t* screens, uint16_t* windows) {
  if (S().layer.form_counter) {
    S().layer.form_counter(screens, windows);
    return;
  }
  *screens = 0;
  *windows = StackCount();
}

// Resolves a control to its parent and id; a top window gets id 0. The action's class picks the
// path. Focus-in on a field first has field_ops check the current field, then selects the text and
// announces the entry. Focus-out stores the text unless a navigation key caused it. Any other
// action stores the focused text when the last key was a navigation key, and reaches the form only
// if that succeeded. Missing field_ops members are skipped.
Status WinDispatch(WinHandle source, ActionCode action) {
  WindowHost& host = Host();
  const bool from_control = host.IsControl(source);
  const WinHandle window = from_control ? host.ParentOf(source) : source;
  const uint16_t id = from_control ? host.ControlId(source) : 0;
  Status status = kOk;
  switch (ActionClass(action)) {
    case kActFocusIn: {
      if (id == 0) {
        status = FormAction(window, action);
        break;
      }
      if (!IsFieldId(id)) break;
      const uint16_t field = static_cast<uint16_t>(id - kIdFieldBase);
      // When another field is current and check_current refuses it with kBadUserData, the form
      // gets kActCheckRejected instead of the entry.
      const bool current = S().layer.field_ops && S().layer.field_ops->current_field &&
                           S().layer.field_ops->current_field(window) == field;
      if (!current && S().layer.field_ops && S().layer.field_ops->check_current &&
          S().layer.field_ops->check_current(window) == kBadUserData) {
        status = FormAction(window, MakeAction(kActCheckRejected));
        break;
      }
      // A missing editable op counts as editable.
      const bool editable = !S().layer.field_ops || !S().layer.field_ops->editable ||
                            S().layer.field_ops->editable(window, field);
      if (editable) {
        host.SelectAllText(source);
        status = FormAction(window, MakeAction(kActFieldEntered, static_cast<uint8_t>(field)));
      }
      break;
    }
    case kActFocusOut:
      // After a navigation key, the read-back happens when the navigation action itself is
      // dispatched.
      if (!IsNavigationKey(LastKey())) status = ReadBack(source);
      break;
    default:
      if (IsNavigationKey(LastKey())) status = ReadBack(host.GetFocus());
      // A value the field refused stays selected, so that what is typed next replaces it.
      if (status == kBadUserData) host.SelectAllText(host.GetFocus());
      if (status == kOk) status = FormAction(window, action);
      break;
  }
  // The close bit is a flag of the small statuses a form answers; 121 to 127 are conditions
  // to show (126 for a value the field refused must not close the form), whatever their bits.
  if ((status & kCloseBit) && status.IsWarning()) {
    // The close is posted, so the top window closes only after the current event. The bits are
    // then cleared from the status the caller gets.
    const WinHandle top = StackTop();
    if (top != kNoWindow) WinPostClose(top);
    status = static_cast<uint16_t>(status & ~kAuxNoBits);
  }
  // Statuses that stop processing are shown to the user before being returned.
  if (status.Stops()) ShowStatus(status);
  return status;
}

// The default proc for windows opened by WinOpen. It turns host events into actions: close,
// command, focus and engine events become actions, scroll events move the children, and Esc posts
// a close. It returns true when the event is consumed.
bool FormWindowProc(WinHandle window, const HostEvent& event) {
  WindowHost& host = Host();
  switch (event.kind) {
    case EventKind::kClose: {
      const uint8_t cls = WinKind(window) == kKindMain ? kActCloseMain : kActCloseForm;
      const Status status = WinDispatch(window, MakeAction(cls));
      // Any answer other than kOk to the close action destroys the window, if it still exists.
      if (status != kOk && host.IsWindow(window)) WinDestroy(window);
      return true;
    }
    case EventKind::kCommand: {
      const WinHandle control = static_cast<WinHandle>(event.param);
      // Commands whose param is not a live window are dispatched from the window itself.
      const WinHandle source = host.IsWindow(control) ? control : window;
      // The grid gets commands before any other handling.
      if (GridCommandEvent(window, event)) return true;
      if (event.code == kNotifyDoubleClick) {
        // Command-driven actions set the last key to kKeyOther, so dispatch never takes them for
        // navigation or Esc.
        SetLastKey(kKeyOther);
        Deliver(source, CommandAction(kIdOk));
      } else if (event.code == kNotifySelEndOk) {
        SetLastKey(kKeyOther);
        Deliver(source, MakeAction(kActListSelect));
      } else if (const ActionCode action = CommandAction(event.id); action != 0) {
        SetLastKey(kKeyOther);
        Deliver(window, action);
      }
      return true;
    }
    case EventKind::kScroll:
      Scroll(window, event);
      return true;
    case EventKind::kSetFocus: {
      // Focus on a control is handled in Deliver; only the window's own focus is handled here.
      if (event.target != window) return false;
      if (StackFind(window)) StackPush(window, kShowNormal);
      auto it = S().layer.windows.find(window);
      // Only the window's first focus sends kActFirstFocus; later ones send kActFocusIn.
      const bool first = it != S().layer.windows.end() && !it->second.focused_once;
      if (it != S().layer.windows.end()) it->second.focused_once = true;
      Deliver(window, MakeAction(first ? kActFirstFocus : kActFocusIn));
      return true;
    }
    case EventKind::kKeyDown:
      // Esc on the window itself, or on one of its controls that is not a field's.
      if (event.key == kVkEscape && event.code == 0) {
        // Posting a close sends Esc through the same close action as the window's close box.
        WinPostClose(window);
        return true;
      }
      return false;
    case EventKind::kPrivate:
      if (event.id == kMsgEngineEvent) {
        Deliver(window, MakeAction(kActEvent, static_cast<uint8_t>(event.param)));
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---- Field controls --------------------------------------------------------------------

void WinHookControl(WinHandle control, StrRef checked_caption) {
  // When the compat bit is set, no control is hooked. Non-controls are ignored.
  if (SysWordTest(kSysCompat, kCompatNoHooks)) return;
  WindowHost& host = Host();
  if (!host.IsControl(control)) return;
  FieldHook hook;
  hook.kind = host.KindOf(control);
  // A status caption leaves the checked caption empty; a longer one is cut to kCaptionLimit bytes.
  if (!checked_caption.IsStatus()) {
    hook.caption_length =
        static_cast<uint8_t>(std::min<size_t>(checked_caption.len, kCaptionLimit));
    std::copy(checked_caption.begin(), checked_caption.begin() + hook.caption_length, hook.caption);
  }
  // Hooking a control again replaces its state, which ends any scan in progress.
  S().layer.hooks[control] = hook;
}

bool WinIsHooked(WinHandle control) { return S().layer.hooks.count(control) != 0; }

// Scanned texts queue in a slot group, oldest at index 0.
Status ScannerInputPush(StrRef text) { return SlotPush(kGroupScannerInput, text); }

// Returns the oldest scanned text and removes it from the queue, or kNothing when the queue is
// empty. The text is kept past the area mark; if the delete fails, the area is released back to
// the mark and the delete's status is returned.
StrRef ScannerInputTake() {
  if (SlotCount(kGroupScannerInput) == 0) return StrError(kNothing);
  const uint16_t mark = StrAreaMark();
  const StrRef oldest = StrAreaReturn(mark, SlotGet(kGroupScannerInput, 0));
  if (oldest.IsStatus()) return oldest;
  if (const Status removed = SlotDelete(kGroupScannerInput, 0); removed != kOk) {
    StrAreaRelease(mark);
    return StrError(removed);
  }
  return oldest;
}

}  // namespace engine
