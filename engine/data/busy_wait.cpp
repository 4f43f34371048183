// The waiter of a change that finds its data file busy, and the bounded wait used without one.
#include "engine/data/busy_wait.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/process_env.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct BusyWaitState {
  BusyFileWaiter waiter = nullptr;
};

BusyWaitState& S() { return EnginePart<BusyWaitState>(); }

}  // namespace

void SetBusyFileWaiter(BusyFileWaiter waiter) { S().waiter = waiter; }

BusyFileWaiter CurrentBusyFileWaiter() { return S().waiter ? S().waiter : &BoundedBusyWait; }

uint64_t BusyWaitLimitMilliseconds() {
  std::string text;
  uint64_t seconds = kDefaultBusyWaitSeconds;
  if (CurrentProcessEnv().Variable("ORVENDAL_LOCK_WAIT", &text) && !text.empty() &&
      text.size() < 9 && text.find_first_not_of("0123456789") == std::string::npos) {
    seconds = std::stoull(text);
  }
  return seconds * 1000;
}

Status BoundedBusyWait(StrRef, uint64_t waited_milliseconds, bool ended) {
  return ended || waited_milliseconds < BusyWaitLimitMilliseconds() ? Status(kOk)
                                                                    : Status(kNetAccessError);
}

}  // namespace engine
