// The engine's current WindowHost.
#include "engine/ui/window_host.h"

#include "engine/core/engine.h"
#include "engine/ui/headless_host.h"

namespace engine {

namespace {

// The engine's host, and the headless one it has until a host is installed.
struct HostState {
  WindowHost* host = nullptr;
  HeadlessHost default_driver;
  WindowModel default_host{default_driver};
};

HostState& S() { return EnginePart<HostState>(); }

}  // namespace

WindowHost& CurrentWindowHost() {
  HostState& state = S();
  return state.host ? *state.host : state.default_host;
}

void SetWindowHost(WindowHost* host) {
  S().host = host;
  SetMessageDisplay(host);
}

}  // namespace engine
