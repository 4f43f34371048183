// The process-wide current Clock.
#include "engine/core/clock.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct ClockState {
  Clock* clock = nullptr;
};

ClockState& S() { return EnginePart<ClockState>(); }
}  // namespace

Clock& CurrentClock() { return S().clock ? *S().clock : PlatformClock(); }

void SetClock(Clock* clock) { S().clock = clock; }

}  // namespace engine
