// Serial ports on pseudo-terminals: the device of a port name, the line settings a device text
// gives, reading what arrived (an exact count or all of it), writing, and the four port numbers.
#include "engine/core/serial_port.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/process_env.h"
#include "support/core_fixture.h"

namespace engine {
namespace {

// ORVENDAL_COMn from a table; nothing else.
class PortsEnv : public ProcessEnv {
 public:
  bool Variable(std::string_view name, std::string* value) override {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return false;
    *value = found->second;
    return true;
  }
  std::string CurrentFolder() override { return "/"; }
  std::string ProgramFolder() override { return "/"; }
  bool OnTerminal() override { return false; }
  std::map<std::string, std::string> vars;
};

// A pseudo-terminal pair whose device is COM3.
class SerialPortTest : public testing::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    char device[128] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, device, nullptr, nullptr), 0);
    env_.vars["ORVENDAL_COM3"] = device;
    SetProcessEnv(&env_);
  }
  void TearDown() override {
    SerialCloseAll();
    SetProcessEnv(nullptr);
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
    CoreFixture::TearDown();
  }
  // Writes at the device's end and waits (up to 2 s) until the port has it all: a
  // pseudo-terminal passes bytes on a little later.
  void FromDevice(uint16_t port, const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    for (int i = 0; i < 200 && SerialWaiting(port) < bytes.size(); ++i) ::usleep(10000);
  }

  PortsEnv env_;
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(SerialPortTest, APortNameNamesItsDevice) {
  const struct {
    const char* name;
    std::string device;
  } cases[] = {
      {"COM1:", "/dev/ttyS0"}, {"com2", "/dev/ttyS1"}, {"COM3:", env_.vars["ORVENDAL_COM3"]},
      {"COM0:", ""},           {"COMX:", ""},          {"LPT1:", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(SerialDevicePath(StrView(c.name)), c.device) << c.name;
  }
}

using SerialLineTest = testing::CoreFixture;

TEST_F(SerialLineTest, TheSettingsGiveTheLine) {
  const struct {
    const char* settings;
    bool taken;
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;  // PARENB, PARODD and CMSPAR as set
    bool two_stop_bits;
  } cases[] = {
      {"9600,N,8,1", true, B9600, CS8, 0, false},
      {"2400,e,7,2", true, B2400, CS7, PARENB, true},
      {"4800,O,8,1", true, B4800, CS8, PARENB | PARODD, false},
      {"1200,M,7,1", true, B1200, CS7, PARENB | PARODD | CMSPAR, false},
      {"1200,S,7,1", true, B1200, CS7, PARENB | CMSPAR, false},
      {"9600,X,8,1", false, 0, 0, 0, false},  // no such parity
      {"9601,N,8,1", false, 0, 0, 0, false},  // no such speed
      {"9600,N,9,1", false, 0, 0, 0, false},  // no such size
      {"", false, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    termios tio{};
    ASSERT_EQ(SerialLineSettings(StrView(c.settings), &tio), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parity != 0);  // parity checked when there is one
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);  // every byte passes unchanged
    EXPECT_EQ(tio.c_cc[VMIN], 0);
  }
}

// A pseudo-terminal keeps the speed and the raw mode (it has no parity or size of its own).
TEST_F(SerialPortTest, OpeningSetsTheDevicesLine) {
  const struct {
    const char* text;
    uint16_t refused;  // 0: opens
    speed_t speed;
  } cases[] = {{"COM3:9600,N,8,1", 0, B9600},
               {"com3:2400,E,7,2", 0, B2400},
               {"COM3:9600,X,8,1", kNoPort, 0},
               {"COM3", kNoPort, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const uint16_t port = SerialOpen(StrView(c.text));
    if (c.refused) {
      EXPECT_EQ(port, c.refused);
      continue;
    }
    ASSERT_LT(port, kSerialPortCount);
    termios tio{};
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    SerialClose(port);
  }
}

TEST_F(SerialPortTest, WhatArrivesIsReadAndWhatIsWrittenLeaves) {
  const uint16_t port = SerialOpen(StrLit("COM3:9600,N,8,1"));
  ASSERT_LT(port, kSerialPortCount);
  std::string bytes;
  EXPECT_EQ(SerialRead(port, kNoPort, &bytes), kNoPort);  // nothing yet
  FromDevice(port, "8410076470\r");
  EXPECT_EQ(SerialWaiting(port), 11u);
  // An exact count takes nothing until that many have arrived.
  EXPECT_EQ(SerialRead(port, 20, &bytes), kNoPort);
  EXPECT_EQ(SerialWaiting(port), 11u);
  EXPECT_EQ(SerialRead(port, 4, &bytes), kOk);
  EXPECT_EQ(bytes, "8410");
  EXPECT_EQ(SerialReadAll(port), "076470\r");
  EXPECT_EQ(SerialWaiting(port), 0u);

  EXPECT_EQ(SerialWrite(port, StrLit("PRINT\r\n")), kOk);
  std::string out;
  char piece[16];
  while (out.size() < 7) {
    const ssize_t got = ::read(master_, piece, sizeof piece);
    ASSERT_GT(got, 0);
    out.append(piece, static_cast<size_t>(got));
  }
  EXPECT_EQ(out, "PRINT\r\n");
}

// A write that cannot end is 172, never success: nobody reads the other end (the chunk does not
// leave within 100 ms), the other end is gone, or the port is not open.
TEST_F(SerialPortTest, AWriteThatCannotEndIsADeviceError) {
  const uint16_t port = SerialOpen(StrLit("COM3:9600,N,8,1"));
  ASSERT_LT(port, kSerialPortCount);
  const std::string chunk(4096, 'x');
  Status status = kOk;
  int chunks = 0;
  for (; chunks < 1024 && status.ok(); ++chunks) status = SerialWrite(port, StrView(chunk));
  EXPECT_GT(chunks, 1) << "the first chunks fit in the terminal's buffer";
  EXPECT_EQ(status, kDeviceIOError);
  ::close(master_);
  master_ = -1;
  EXPECT_EQ(SerialWrite(port, StrLit("late")), kDeviceIOError);
  SerialClose(port);
  EXPECT_EQ(SerialWrite(port, StrLit("closed")), kDeviceIOError);
  EXPECT_EQ(SerialWrite(kNoPort, StrLit("none")), kDeviceIOError);
}

TEST_F(SerialPortTest, FourPortsAtOnceAndADeviceThatIsNotThere) {
  env_.vars["ORVENDAL_COM4"] = "/nonexistent/tty";
  LatchClear();
  EXPECT_EQ(SerialOpen(StrLit("COM4:9600,N,8,1")), kDeviceTimeout);
  EXPECT_EQ(DetailText().view(), "COM4:");
  // The same device may be opened again by this program (the lock keeps other programs out).
  uint16_t ports[kSerialPortCount];
  for (uint16_t& port : ports) {
    port = SerialOpen(StrLit("COM3:9600,N,8,1"));
    ASSERT_LT(port, kSerialPortCount);
  }
  EXPECT_EQ(SerialOpen(StrLit("COM3:9600,N,8,1")), kNoPort);
  SerialClose(ports[2]);
  EXPECT_EQ(SerialOpen(StrLit("COM3:9600,N,8,1")), ports[2]);
  EXPECT_FALSE(SerialIsOpen(kNoPort));
}

}  // namespace
}  // namespace engine
