// The hook table.
#include "engine/core/hooks.h"

#include <array>

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct HooksState {
  std::array<HookFn, kHookSlots> hooks{};
};

HooksState& S() { return EnginePart<HooksState>(); }
}  // namespace

uint16_t RegisterHook(HookFn handler, uint16_t slot) {
  if (slot >= kHookSlots) return kHookRefused;
  S().hooks[slot] = handler;
  return slot;
}

HookFn HookAt(uint16_t slot) { return slot < kHookSlots ? S().hooks[slot] : nullptr; }

void HooksClear() { S().hooks.fill(nullptr); }

}  // namespace engine
