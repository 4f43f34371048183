// The procedure commands of the output devices: DEVICE, DLOCATE, DPRINT and ENDDEVICE with their
// statuses, the stack of seven devices, devices a run leaves open, the device selection for an
// empty device text, serial devices on a pseudo-terminal, and the viewer form of SYSTEM.
#include "engine/output/device_commands.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "engine/core/serial_port.h"
#include "engine/core/string_slots.h"
#include "output_fixture.h"

namespace engine::testing {
namespace {

constexpr char kLineEnd[] = "N$=FN$CHRS(13)+FN$CHRS(10)\r\n";

class DeviceCommandsTest : public OutputFixture {
 protected:
  Status Run(const std::string& text) { return RunText(kLineEnd + text); }
};

TEST_F(DeviceCommandsTest, DevicesPrintPositionAndClose) {
  ASSERT_EQ(Run("DEVICE 'cmd.txt /LP:5 /WD:10'\r\nA=_STAT\r\nDPRINT 'Title'+N$\r\nDLOCATE 3,4\r\n"
                "DPRINT 'abcdefghijklmno'\r\nL=_DEVLIN\r\nP=_DEVPOS\r\nENDDEVICE\r\nE=_STAT"),
            kOk)
      << Detail();
  EXPECT_EQ(Eval("A"), "");  // 0 reads as the empty text
  EXPECT_EQ(Eval("L"), "4");
  EXPECT_EQ(Eval("P"), "9");
  // Neither DPRINT nor ENDDEVICE adds a line end of its own.
  EXPECT_EQ(Read("cmd.txt"), "Title\r\n\r\n   abcdefg\r\nhijklmno");

  // The reset form: a procedure changes the page size of the open device through _DEVWID.
  ASSERT_EQ(Run("DEVICE 'reset.txt /WD:4'\r\n_DEVWID=0\r\nDPRINT 'abcdefgh'\r\nENDDEVICE"), kOk)
      << Detail();
  EXPECT_EQ(Read("reset.txt"), "abcdefgh");
}

TEST_F(DeviceCommandsTest, DevicesStackUpToSevenAndMisuseIsAClearStatus) {
  std::string opens;
  for (int i = 1; i <= 8; ++i) opens += "DEVICE 'd" + std::to_string(i) + ".txt'\r\n";
  ASSERT_EQ(
      Run(opens + "A=_STAT\r\nDPRINT 'seventh'\r\nENDDEVICE\r\nDPRINT 'sixth'\r\n"
                  "ENDDEVICE\r\nENDDEVICE\r\nENDDEVICE\r\nENDDEVICE\r\nENDDEVICE\r\nENDDEVICE"),
      kOk)
      << Detail();
  EXPECT_EQ(Eval("A"), "168");
  EXPECT_EQ(Read("d7.txt"), "seventh");
  EXPECT_EQ(Read("d6.txt"), "sixth");
  EXPECT_FALSE(Has("d8.txt"));
  EXPECT_EQ(OpenDeviceCount(), 0);
  struct Case {
    const char* text;
    Status status;
    const char* detail;
  };
  const Case cases[] = {
      {"ENDDEVICE", kDataOutBound, "ENDDEVICE"},
      {"DPRINT 'x'", kDataOutBound, "DPRINT"},
      {"DLOCATE 2,2", kDataOutBound, "DLOCATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), c.status);
    EXPECT_NE(Detail().find(c.detail), std::string::npos) << Detail();
  }
  // A device that does not open is _STAT and leaves no device behind.
  ASSERT_EQ(Run("DEVICE 'x.txt /LP:abc'\r\nA=_STAT\r\nDEVICE 'no/such/folder.txt'\r\nB=_STAT"),
            kOk);
  EXPECT_EQ(Eval("A"), "163");
  EXPECT_NE(Eval("B"), "0");
  EXPECT_EQ(OpenDeviceCount(), 0);
}

TEST_F(DeviceCommandsTest, ARunClosesTheDevicesItLeftOpen) {
  ASSERT_EQ(Run("DEVICE 'left.log'\r\nDPRINT 'kept'"), kOk) << Detail();
  EXPECT_EQ(OpenDeviceCount(), 0);
  EXPECT_EQ(Read("left.log"), "kept");
}

TEST_F(DeviceCommandsTest, DPrintWithASecondArgumentPrintsTheLinesOfAFile) {
  Write("lines.txt", "first\nsecond\r\nthird");
  ASSERT_EQ(Run("DEVICE 'copy.txt'\r\nDPRINT 'lines.txt',1\r\nENDDEVICE"), kOk) << Detail();
  EXPECT_EQ(Read("copy.txt"), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(Run("DEVICE 'copy.txt'\r\nDPRINT 'missing.txt',1"), kFileNotFound);
}

TEST_F(DeviceCommandsTest, AnEmptyDeviceTextAsksForTheDevice) {
  RecordingServices services;
  services.exit_code = 1;  // the printing system knows no queue of the file's name
  SetSystemServices(&services);
  env_.vars["ORVENDAL_VIEWER_TXT"] = "viewer";
  OpenMain();
  // The statements before DEVICE let no window events through, so the keys are the selection's.
  SetEventPump([]() -> Status { return kOk; });
  // TXT is the ninth name; the form's view flag says yes, so the file goes to TEMP and is shown.
  for (const char* key :
       {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Ctrl+End"}) {
    ASSERT_TRUE(host_.QueueLine(key)) << key;
  }
  ASSERT_EQ(Run("DEVICE ''\r\nA=_STAT\r\nDPRINT 'chosen'\r\nENDDEVICE"), kOk) << Detail();
  EXPECT_EQ(Eval("A"), "");  // 0 reads as the empty text
  const std::string chosen = ToString(SlotGet(kGroupDiagnostics, 5));
  const std::string file = chosen.substr(0, chosen.find(' '));
  EXPECT_EQ(file.substr(0, dir_.path().string().size() + 5), dir_.path().string() + "/TXT-");
  EXPECT_EQ(chosen.substr(file.size()), " /ST:1 /VW:Y");
  ASSERT_EQ(services.starts.size(), 1u);
  EXPECT_EQ(services.starts[0], "[viewer] [" + file + "]");
  EXPECT_TRUE(SysWordTest(kSysSysCompat, kSysCompatPrinters));
  // Esc in the list cancels: 122 and no device.
  ASSERT_TRUE(host_.QueueLine("Esc"));
  ASSERT_EQ(Run("DEVICE ''\r\nA=_STAT"), kOk);
  EXPECT_EQ(Eval("A"), "122");
  EXPECT_EQ(OpenDeviceCount(), 0);
  SetEventPump(nullptr);
}

TEST_F(DeviceCommandsTest, SystemOpensAFileInAViewerWithTheNameAsOneArgument) {
  RecordingServices services;
  SetSystemServices(&services);
  env_.vars["ORVENDAL_VIEWER_PDF"] = "'/opt/my viewer/view' --page 1";
  ASSERT_EQ(Run("SYSTEM 3,'a b; rm -rf x.pdf'\r\nA=_STAT"), kOk) << Detail();
  EXPECT_EQ(Eval("A"), "");  // 0 reads as the empty text
  ASSERT_EQ(services.starts.size(), 1u);
  EXPECT_EQ(services.starts[0], "[/opt/my viewer/view] [--page] [1] [a b; rm -rf x.pdf]");
  // No viewer for help pages and no display: 167 with the file named.
  ASSERT_EQ(Run("SYSTEM 2,'help.htm'\r\nA=_STAT"), kOk);
  EXPECT_EQ(Eval("A"), "167");
  EXPECT_EQ(Detail(), "help.htm");
  // The interpreter's form is still there.
  ASSERT_EQ(Run("SYSTEM 'exit 3'\r\nA=_STAT"), kOk);
  EXPECT_EQ(Eval("A"), "3");
}

// A serial device on a pseudo-terminal named COM3.
class SerialDeviceTest : public DeviceCommandsTest {
 protected:
  void SetUp() override {
    DeviceCommandsTest::SetUp();
    char device[128] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, device, nullptr, nullptr), 0);
    env_.vars["ORVENDAL_COM3"] = device;
  }
  void TearDown() override {
    DeviceCommandsTest::TearDown();
    SerialCloseAll();
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  // What has arrived at the other end (waits up to 2 s for `size` bytes).
  std::string Arrived(size_t size) {
    std::string out;
    char piece[256];
    for (int i = 0; i < 100 && out.size() < size; ++i) {
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 20) <= 0) continue;
      const ssize_t got = ::read(master_, piece, sizeof piece);
      if (got > 0) out.append(piece, static_cast<size_t>(got));
    }
    return out;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(SerialDeviceTest, TextArrivesWithTheLineSettingsOfTheDeviceText) {
  ASSERT_EQ(Run("DEVICE 'COM3:4800,E,7,2'\r\nA=_STAT\r\nDPRINT 'hello'+N$\r\nB=_DEVLIN"), kOk)
      << Detail();
  EXPECT_EQ(Eval("A"), "");  // 0 reads as the empty text
  EXPECT_EQ(Eval("B"), "2");
  EXPECT_EQ(Arrived(7), "hello\r\n");
  termios tio{};
  ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
  // A pseudo-terminal keeps the speed; it always frames 8 bits without parity, whatever it is
  // told (the framing itself is checked on the settings, serial_port_test.cpp).
  EXPECT_EQ(cfgetospeed(&tio), B4800);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(SerialDeviceTest, ABadParityOpensNothingAndSendsNothing) {
  ASSERT_EQ(Run("DEVICE 'COM3:9600,X,8,1'\r\nA=_STAT"), kOk);
  EXPECT_EQ(Eval("A"), "163");
  EXPECT_EQ(Detail(), "COM3:9600,X,8,1");
  EXPECT_EQ(OpenDeviceCount(), 0);
  EXPECT_EQ(Run("DPRINT 'nothing'"), kDataOutBound);
  EXPECT_EQ(Arrived(1), "");
}

TEST_F(SerialDeviceTest, AWriteNobodyReadsEndsWithADeviceError) {
  const Status status =
      Run("DEVICE 'COM3:9600,N,8,1'\r\nX$=FN$CHRS(65;4000)\r\nI=0\r\n"
          "DO_WHILE I<300\r\nDPRINT X$\r\nI=I+1\r\nLOOP");
  EXPECT_TRUE(status == kDeviceIOError || status == kDeviceTimeout) << status;
  EXPECT_NE(Detail().find("COM3:9600,N,8,1"), std::string::npos) << Detail();
}

}  // namespace
}  // namespace engine::testing
