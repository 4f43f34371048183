// The handlers called before the program waits.
#include "engine/core/waits.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"

namespace engine {

namespace {

constexpr size_t kMaxHandlers = 8;
// What this file keeps between calls, a part of the current engine.
struct WaitsState {
  std::array<WaitHandler, kMaxHandlers> handlers{};
  size_t count = 0;
};

WaitsState& S() { return EnginePart<WaitsState>(); }

}  // namespace

void AddWaitHandler(WaitHandler handler) {
  if (!handler || S().count == kMaxHandlers) return;
  const auto end = S().handlers.begin() + static_cast<std::ptrdiff_t>(S().count);
  if (std::find(S().handlers.begin(), end, handler) == end) S().handlers[S().count++] = handler;
}

void RemoveWaitHandler(WaitHandler handler) {
  const auto end = S().handlers.begin() + static_cast<std::ptrdiff_t>(S().count);
  const auto at = std::find(S().handlers.begin(), end, handler);
  if (at == end) return;
  std::copy(at + 1, end, at);
  --S().count;
}

void BeforeWait() {
  for (size_t i = 0; i < S().count; ++i) S().handlers[i]();
}

}  // namespace engine
