// The window stack table.
#include "engine/ui/window_stack.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"

namespace engine {

namespace {

struct Table {
  bool initialised = false;
  uint16_t count = 0;
  std::array<WindowStackEntry, kWindowStackLimit> entries;
};

// What this file keeps between calls, a part of the current engine.
struct WindowStackState {
  Table table;
};

WindowStackState& S() { return EnginePart<WindowStackState>(); }

// Every public call goes through here, so the table is blanked lazily on first use and again on
// the first call after StackReset.
Table& Used() {
  if (!S().table.initialised) {
    S().table.entries.fill(WindowStackEntry{});
    S().table.count = 0;
    S().table.initialised = true;
  }
  return S().table;
}

// Linear scan of the live entries only, giving the first match or -1.
int32_t IndexOf(const Table& t, WinHandle window) {
  for (uint16_t i = 0; i < t.count; ++i) {
    if (t.entries[i].window == window) return i;
  }
  return -1;
}

}  // namespace

bool StackPush(WinHandle window, uint8_t show) {
  Table& t = Used();
  if (window == kNoWindow) return false;
  const int32_t at = IndexOf(t, window);
  if (at >= 0) {
    // An existing window moves to the top and keeps its old entry, show included; the others keep
    // their order, so A,B,C pushed A gives B,C,A.
    std::rotate(t.entries.begin() + at, t.entries.begin() + at + 1, t.entries.begin() + t.count);
    return true;
  }
  // A new window on a full stack is refused.
  if (t.count >= kWindowStackLimit) return false;
  t.entries[t.count++] = WindowStackEntry{window, -1, show};
  return true;
}

bool StackRemove(WinHandle window) {
  Table& t = Used();
  const int32_t at = IndexOf(t, window);
  if (at < 0) return false;
  // The entries above close the gap, and the freed last slot is blanked so slots past count stay
  // empty.
  std::copy(t.entries.begin() + at + 1, t.entries.begin() + t.count, t.entries.begin() + at);
  t.entries[--t.count] = WindowStackEntry{};
  return true;
}

WinHandle StackTop() {
  const Table& t = Used();
  return t.count == 0 ? kNoWindow : t.entries[t.count - 1].window;
}

uint16_t StackCount() { return Used().count; }

// n counts from 0 at the bottom, so the top is StackCount() - 1.
const WindowStackEntry* StackAt(uint16_t n) {
  const Table& t = Used();
  return n < t.count ? &t.entries[n] : nullptr;
}

WindowStackEntry* StackFind(WinHandle window) {
  Table& t = Used();
  const int32_t at = IndexOf(t, window);
  return at < 0 ? nullptr : &t.entries[static_cast<size_t>(at)];
}

void StackReset() { S().table.initialised = false; }

}  // namespace engine
