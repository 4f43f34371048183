// The platform's local clock and steady time on POSIX.
#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <ctime>

#include "engine/core/clock.h"

namespace engine {

namespace {

class PosixClock : public Clock {
 public:
  LocalDateTime Now() override {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    const time_t seconds = tv.tv_sec;
    tm local{};
    ::localtime_r(&seconds, &local);
    LocalDateTime now;
    // tm_year counts from 1900 and tm_mon from 0: tm_year 124 and tm_mon 2 give year 2024, month
    // 3.
    now.year = static_cast<int16_t>(local.tm_year + 1900);
    now.month = static_cast<uint8_t>(local.tm_mon + 1);
    now.day = static_cast<uint8_t>(local.tm_mday);
    now.hour = static_cast<uint8_t>(local.tm_hour);
    now.minute = static_cast<uint8_t>(local.tm_min);
    now.second = static_cast<uint8_t>(local.tm_sec);
    // Microseconds 999999 become millisecond 999.
    now.millisecond = static_cast<uint16_t>(tv.tv_usec / 1000);
    return now;
  }
};

}  // namespace

uint64_t Clock::SteadyMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The monotonic clock is not moved by changes to the wall-clock time.
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

Clock& PlatformClock() {
  // Process-wide: the system's clock holds no state of any engine.
  static PosixClock clock;
  return clock;
}

void PauseMilliseconds(uint32_t milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the remaining time back into wait, so after a signal the pause resumes with
  // only what is left; any other error ends it.
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace engine
