// Waiting for a data file that another user is changing. A change that finds the file's lock taken
// asks the waiter, every retry, whether to go on waiting: an interactive program installs one that
// shows the wait and lets the user give up; without one the wait is bounded, by the environment
// variable ORVENDAL_LOCK_WAIT (seconds) or kDefaultBusyWaitSeconds.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr uint64_t kDefaultBusyWaitSeconds = 120;

// Called with the data file's path and the milliseconds waited so far (0 on the first call): 0 to
// wait on, else the status the change gives up with (122 when the user gave up). Once the wait is
// over, whichever way, it is called once more with `ended` set (its answer is then ignored).
using BusyFileWaiter = Status (*)(StrRef path, uint64_t waited_milliseconds, bool ended);

// Installs the waiter; null restores the bounded wait.
void SetBusyFileWaiter(BusyFileWaiter waiter);
// The waiter in place.
BusyFileWaiter CurrentBusyFileWaiter();

// The bounded wait: 0 until the limit has passed, then 139 (the change then reports the file as in
// use by another user).
[[nodiscard]] Status BoundedBusyWait(StrRef path, uint64_t waited_milliseconds, bool ended);
// The limit of the bounded wait, in milliseconds.
uint64_t BusyWaitLimitMilliseconds();

}  // namespace engine
