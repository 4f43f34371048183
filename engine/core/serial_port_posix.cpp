// Serial ports on termios: raw mode, the speed and framing of the device text, no flow control,
// DTR on and RTS off (where the device has modem lines), input read without waiting.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/process_env.h"
#include "engine/core/serial_port.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// How long SerialWrite's poll waits for the port to take more output each time a write is refused;
// when that wait runs out, the write fails.
constexpr int kWriteWaitMs = 100;
// The pause between empty reads in SerialReadAll, so that it does not spin while it waits for the
// rest of a burst.
constexpr int kReadPollMs = 20;

// What this file keeps between calls, a part of the current engine.
struct SerialPortState {
  // One file descriptor per port number, with -1 for a free slot. SerialOpen fills the first free
  // slot and SerialClose puts -1 back.
  std::array<int, kSerialPortCount> ports = {-1, -1, -1, -1};
};

SerialPortState& S() { return EnginePart<SerialPortState>(); }

// Both a port number of 4 or more and a free slot count as not open.
bool Valid(uint16_t port) { return port < kSerialPortCount && S().ports[port] >= 0; }

// Only exact speeds in the table match. For example, 9600 gives B9600, while 14400 gives B0, which
// SerialLineSettings treats as a speed the port does not take.
speed_t SpeedCode(int32_t speed) {
  struct Entry {
    int32_t baud;
    speed_t code;
  };
  static constexpr Entry kSpeeds[] = {
      {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const Entry& e : kSpeeds) {
    if (e.baud == speed) return e.code;
  }
  return B0;
}

}  // namespace

// Fields are numbered from 1. Speed and parity are checked before `tio` is touched, but the data
// bits only after cfmakeraw, so a false return there leaves `tio` partly set.
bool SerialLineSettings(StrRef settings, termios* tio) {
  const speed_t speed = SpeedCode(ListFieldInt(settings, ',', 1));
  const std::string_view parity_text = StrTrim(ListField(settings, ',', 2), kTrimBoth).view();
  // A missing parity becomes ' ', which is not in "EMNOS", so the text is refused.
  const char parity = parity_text.empty() ? ' ' : AsciiUpper(parity_text.front());
  const int32_t data_bits = ListFieldInt(settings, ',', 3);
  if (speed == B0 || std::string_view("EMNOS").find(parity) == std::string_view::npos) {
    return false;
  }
  cfmakeraw(tio);
  cfsetispeed(tio, speed);
  cfsetospeed(tio, speed);
  // cfmakeraw leaves CS8 set. The size, parity and stop bits are cleared first so that OR-ing in
  // CS7 gives 7 bits and not the union of both masks.
  tio->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  switch (data_bits) {
    case 5:
      tio->c_cflag |= CS5;
      break;
    case 6:
      tio->c_cflag |= CS6;
      break;
    case 7:
      tio->c_cflag |= CS7;
      break;
    case 8:
      tio->c_cflag |= CS8;
      break;
    default:
      return false;
  }
  switch (parity) {
    case 'E':
      tio->c_cflag |= PARENB;
      break;
    case 'O':
      tio->c_cflag |= PARENB | PARODD;
      break;
    // With CMSPAR the parity bit is fixed: PARODD makes it always 1 (mark), and without PARODD it
    // is always 0 (space).
    case 'M':
      tio->c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      tio->c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (parity != 'N') tio->c_iflag |= INPCK;
  // Any fourth value other than 2, including a missing one, means one stop bit.
  if (ListFieldInt(settings, ',', 4) == 2) tio->c_cflag |= CSTOPB;
  // CLOCAL makes the port ignore the modem status lines, and CREAD turns on the receiver.
  tio->c_cflag |= CREAD | CLOCAL;
  tio->c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0, read returns at once with whatever has arrived, which may be nothing.
  tio->c_cc[VMIN] = 0;
  tio->c_cc[VTIME] = 0;
  return true;
}

// For example, " com3: " becomes "com3" and then the number 3, giving ORVENDAL_COM3 if it is set,
// otherwise /dev/ttyS2. "COM" with no digits, "COMx" and "COM0" all give "".
std::string SerialDevicePath(StrRef port_name) {
  std::string name(StrTrim(port_name, kTrimBoth).view());
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name.size() < 4 || AsciiUpper(name[0]) != 'C' || AsciiUpper(name[1]) != 'O' ||
      AsciiUpper(name[2]) != 'M') {
    return "";
  }
  const std::string digits = name.substr(3);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return "";
  const int32_t number = StrToInt(StrView(digits));
  if (number < 1) return "";
  std::string device;
  if (CurrentProcessEnv().Variable("ORVENDAL_COM" + std::to_string(number), &device)) {
    return device;
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}

uint16_t SerialOpen(StrRef device_text) {
  const std::string_view text = device_text.view();
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return kNoPort;
  // The port name keeps its colon. SerialDevicePath drops it, and the failure report shows it as
  // written.
  const StrRef port_name = StrView(text.substr(0, colon + 1));
  const StrRef settings = StrView(text.substr(colon + 1));
  termios tio{};
  // The settings are checked before a slot is taken and before the device is opened, so bad
  // settings never touch a device.
  if (!SerialLineSettings(settings, &tio)) return kNoPort;
  uint16_t port = 0;
  while (port < kSerialPortCount && S().ports[port] >= 0) ++port;
  if (port == kSerialPortCount) return kNoPort;
  const std::string device = SerialDevicePath(port_name);
  const int fd =
      device.empty() ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Exclusive: a port another program holds (TIOCEXCL) does not open.
  if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    if (fd >= 0) ::close(fd);
    // The port name goes with the reported status, and the code of that status is what the caller
    // gets.
    return ReportStatus(kDeviceTimeout, port_name).code();
  }
  termios current{};
  if (::tcgetattr(fd, &current) != 0) {
    ::close(fd);
    return kNoPort;
  }
  // `tio` was built from zeros, so the device's current line discipline is copied into it before
  // the attributes are applied.
  tio.c_line = current.c_line;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return kNoPort;
  }
  ::tcflush(fd, TCIOFLUSH);
  // Modem lines: a pseudo-terminal has none, and that is no failure.
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &dtr);
  ::ioctl(fd, TIOCMBIC, &rts);
  // The slot is filled only after every step succeeded, so each failure path leaves it free.
  S().ports[port] = fd;
  return port;
}

bool SerialIsOpen(uint16_t port) { return Valid(port); }

Status SerialWrite(uint16_t port, StrRef data) {
  if (data.IsStatus()) return StrCheck(data);
  if (!Valid(port)) return kDeviceIOError;
  std::string_view rest = data.view();
  while (!rest.empty()) {
    const ssize_t written = ::write(S().ports[port], rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 or fails with EAGAIN means the output buffer is full, so the code
    // waits for POLLOUT.
    if (written < 0 && errno != EAGAIN) return kDeviceIOError;
    pollfd out{S().ports[port], POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&out, 1, kWriteWaitMs);
    } while (ready < 0 && errno == EINTR);
    // A poll that times out, fails, or reports an error or hangup ends the write. The bytes
    // already sent stay sent.
    if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return kDeviceIOError;
  }
  return kOk;
}

uint32_t SerialWaiting(uint16_t port) {
  int waiting = 0;
  if (!Valid(port) || ::ioctl(S().ports[port], FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<uint32_t>(waiting);
}

Status SerialRead(uint16_t port, uint16_t count, std::string* bytes) {
  bytes->clear();
  if (!Valid(port)) return kNoPort;
  // A count of kNoPort means "whatever has arrived, up to 384 bytes".
  const size_t wanted = count == kNoPort ? kSerialReadMax : count;
  // An exact count is taken only when that many have arrived; what has not stays for later.
  if (count != kNoPort && SerialWaiting(port) < count) return kNoPort;
  bytes->resize(wanted);
  ssize_t got;
  do {
    got = ::read(S().ports[port], bytes->data(), wanted);
  } while (got < 0 && errno == EINTR);
  // Both a read of 0 and a read error leave `bytes` empty.
  bytes->resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (bytes->empty() || (count != kNoPort && bytes->size() < count)) return kNoPort;
  return kOk;
}

std::string SerialReadAll(uint16_t port) {
  std::string all;
  std::string piece;
  // Time is compared in whole seconds. If the last data came at 12.9 s, the loop ends once the
  // clock reaches 13.0 s, so the quiet wait can be anywhere from a moment to about one second.
  uint64_t last_second = CurrentClock().SteadyMilliseconds() / 1000;
  for (;;) {
    if (SerialRead(port, kNoPort, &piece).ok()) {
      all += piece;
      last_second = CurrentClock().SteadyMilliseconds() / 1000;
      continue;
    }
    // A port closed elsewhere also ends the loop, with what has been gathered so far.
    if (!Valid(port) || CurrentClock().SteadyMilliseconds() / 1000 != last_second) break;
    pollfd in{S().ports[port], POLLIN, 0};
    ::poll(&in, 1, kReadPollMs);  // a pause until input or the timeout
  }
  return all;
}

void SerialClose(uint16_t port) {
  // Closing a port that is already closed, or out of range, does nothing.
  if (!Valid(port)) return;
  ::close(S().ports[port]);
  S().ports[port] = -1;
}

void SerialCloseAll() {
  for (uint16_t port = 0; port < kSerialPortCount; ++port) SerialClose(port);
}

}  // namespace engine
