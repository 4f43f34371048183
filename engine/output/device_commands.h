// The procedure commands of the output devices: DEVICE opens a device (the device selection when
// the text is empty) and makes it current, DLOCATE moves on it, DPRINT prints a text (or, with a
// non-zero second argument, the lines of a text file) on it, ENDDEVICE finishes and closes it;
// at most 7 devices are open at once, and a procedure run closes those it left open. SYSTEM with
// a non-zero first argument opens the file of its second in that viewer (viewers.h).
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint16_t kMaxOpenDevices = 7;

// Registers the commands with the engine's command slots and the open devices as a resource of
// procedure runs; the shell calls it at start.
void OutputCommandsInstall();
// Closes every device still open and takes the registrations back (engine end, tests).
void OutputCommandsRemove();

// The number of devices open through DEVICE.
uint16_t OpenDeviceCount();

}  // namespace engine
