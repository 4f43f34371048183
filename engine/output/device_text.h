// Device texts: the names of the output devices, how a device text ("LPT1 /LP:66 /WD:132",
// "COM1:9600,N,8,1", "out.txt /VW:Y") splits into the device name and its settings, and the kind
// of device a name stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The names the device selection offers; any other name is a file.
inline constexpr StrRef kDeviceNames =
    StrLit("CON,LPT1,LPT2,LPT3,LPT4,LPT5,LPT6,PDF,TXT,COM1:,COM2:,DEV,WINPRN");
// The printer ports with a block of the printer configuration, numbered 1 to 6.
inline constexpr StrRef kPrinterNames = StrLit("LPT1,LPT2,LPT3,LPT4,LPT5,LPT6");
// Printer devices of the system's own that are always written to the print file.
inline constexpr StrRef kPrintFileDevices = StrLit("lp0,lp1,lp2,usb0,usb1,usb2,usb3,usb4");
inline constexpr StrRef kPrintFileName = StrLit("unixprn.txt");
// The value of the MODE option that writes printer and serial output to the print file.
inline constexpr StrRef kPrintToFileMode = StrLit("PRNTOFILE");
inline constexpr StrRef kWindowsPrinterName = StrLit("WINPRN");

// Kind bits; every classified kind has kDevClassified.
inline constexpr uint8_t kDevClassified = 0x80;
inline constexpr uint8_t kDevWritesFile = 0x01;
inline constexpr uint8_t kDevScreenBit = 0x02;
inline constexpr uint8_t kDevPortBit = 0x04;
inline constexpr uint8_t kDevSerialBit = 0x08;
inline constexpr uint8_t kDevRawPrinter = 0x10;
inline constexpr uint8_t kDevPdfBit = 0x20;
inline constexpr uint8_t kDevControlCodes = 0x40;
// The kinds.
inline constexpr uint8_t kDevScreen = 0x82;
inline constexpr uint8_t kDevPrinterPort = 0xC5;
inline constexpr uint8_t kDevSerial = 0xC8;
inline constexpr uint8_t kDevSerialFile = 0xC1;
inline constexpr uint8_t kDevPdf = 0xA0;
inline constexpr uint8_t kDevFile = 0x81;
inline constexpr uint8_t kDevWindowsPrinter = 0x80;

// Bit of _SYSCOMPAT set by the device selection: printer names and WINPRN are recognised.
inline constexpr uint16_t kSysCompatPrinters = 128;

// The code page of the characters a device writes, from its setting /CP:UTF8 (also UTF-8) or
// /CP:1252; kDefault leaves it to the kind of device (see DeviceOpen).
enum class DeviceCodePage : uint8_t { kDefault, kUtf8, kWindows1252 };

// The settings a device text may carry, in the order a device text writes them, each
// " /KEY:value": lines, width, step, view, code page.
inline constexpr std::string_view kDeviceSettingKeys[] = {
    " /LP:", " /WD:", " /ST:", " /VW:", " /CP:"};
// A code page as /CP writes it ("UTF8", "1252"); empty for the device's own.
std::string_view CodePageName(DeviceCodePage code_page);

// A device text taken apart. The name is the text before the first " /LP:", " /WD:", " /ST:",
// " /VW:" or " /CP:" (so that a path holding "/ST", "/CP" or "/LPT" stays whole), trimmed; empty
// means "CON".
struct DeviceSettings {
  std::string name;
  bool has_lines = false;
  bool has_width = false;
  uint16_t lines = 0;
  uint16_t width = 0;
  uint16_t step = 1;
  bool view = false;
  DeviceCodePage code_page = DeviceCodePage::kDefault;
};

// Splits `text`. 163 (BADINPUTDATA) reported with the setting when a value of LP, WD or ST is
// not a whole number from 0 to 65535, or CP names no code page of the list above.
[[nodiscard]] Status DeviceTextSplit(StrRef text, DeviceSettings* settings);

// The kind byte of a device name (see the constants above).
uint8_t DeviceKind(StrRef name);
// 1 to 6 for LPT1 to LPT6, else 0.
uint16_t PrinterNumber(StrRef name);

// Whether the program runs with MODE=PRNTOFILE; the shell installs the question (no mode
// without it).
using PrintToFileQuery = bool (*)();
void SetPrintToFileQuery(PrintToFileQuery query);
bool PrintToFile();

}  // namespace engine
