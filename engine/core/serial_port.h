// Serial ports: up to four open at once, each opened from a device text such as
// "COM1:9600,N,8,1" (port name, speed, parity, data bits, stop bits). COMn: is the device
// /dev/ttyS(n-1) unless the environment variable ORVENDAL_COMn names another one (a USB adapter,
// a pseudo-terminal). Reads never wait: input is polled by a window timer of the caller.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

struct termios;

namespace engine {

inline constexpr uint16_t kNoPort = 0xFFFF;
inline constexpr uint16_t kSerialPortCount = 4;
inline constexpr uint16_t kSerialReadMax = 384;

// The device file of a port name "COMn:" (n from 1); the empty text for any other name.
std::string SerialDevicePath(StrRef port_name);

// The raw line of "speed,parity,databits,stopbits" (parity one of E, M, N, O, S; 5 to 8 data
// bits; 2 stop bits when the last value is 2) in `tio`, with no flow control and reads that
// return at once; false when a value is not one a port takes.
bool SerialLineSettings(StrRef settings, struct termios* tio);

// Opens the port of `device_text`: the port number (0 to 3); kNoPort when the line settings are
// not understood or refused, or when four ports are open; 171 (latched with the port name) when
// the device cannot be opened or is held by another program.
uint16_t SerialOpen(StrRef device_text);
bool SerialIsOpen(uint16_t port);
// Writes every byte, waiting at most 100 ms for each chunk to leave. 172 (DEVICEIOERROR) when the
// port is not open, a write fails or a chunk does not leave in time (nobody reads the other
// end); what was written before stays written. A device that is slow but keeps up is caught by
// the caller's own clock check.
Status SerialWrite(uint16_t port, StrRef data);
// The number of bytes waiting to be read (0 on a closed port or an error).
uint32_t SerialWaiting(uint16_t port);
// Reads what has arrived, up to 384 bytes (count kNoPort), or exactly `count` bytes: kNoPort when
// fewer than asked (or nothing) arrived.
Status SerialRead(uint16_t port, uint16_t count, std::string* bytes);
// Reads and appends until a read brings nothing and the clock has left the second in which the
// last data came (a scanner's code arrives whole, even when it comes in pieces).
std::string SerialReadAll(uint16_t port);
void SerialClose(uint16_t port);
// Closes every open port (end of the program, tests).
void SerialCloseAll();

}  // namespace engine
