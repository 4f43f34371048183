// The process-wide current WindowHost.
#include "engine/ui/window_host.h"

#include "engine/ui/headless_host.h"

namespace engine {

namespace {
WindowHost* g_host = nullptr;
}  // namespace

WindowHost& CurrentWindowHost() {
  if (g_host) return *g_host;
  static HeadlessHost default_driver;
  static WindowModel default_host(default_driver);
  return default_host;
}

void SetWindowHost(WindowHost* host) {
  g_host = host;
  SetMessageDisplay(host);
}

}  // namespace engine
