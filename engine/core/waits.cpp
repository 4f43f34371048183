// The handlers called before the program waits.
#include "engine/core/waits.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr size_t kMaxHandlers = 8;
std::array<WaitHandler, kMaxHandlers> g_handlers{};
size_t g_count = 0;

}  // namespace

void AddWaitHandler(WaitHandler handler) {
  if (!handler || g_count == kMaxHandlers) return;
  const auto end = g_handlers.begin() + static_cast<std::ptrdiff_t>(g_count);
  if (std::find(g_handlers.begin(), end, handler) == end) g_handlers[g_count++] = handler;
}

void RemoveWaitHandler(WaitHandler handler) {
  const auto end = g_handlers.begin() + static_cast<std::ptrdiff_t>(g_count);
  const auto at = std::find(g_handlers.begin(), end, handler);
  if (at == end) return;
  std::copy(at + 1, end, at);
  --g_count;
}

void BeforeWait() {
  for (size_t i = 0; i < g_count; ++i) g_handlers[i]();
}

}  // namespace engine
