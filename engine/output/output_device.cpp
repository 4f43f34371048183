// Opening, writing, positioning and closing output devices.
#include "engine/output/output_device.h"

#include <unistd.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/process_env.h"
#include "engine/core/serial_port.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_encoding.h"
#include "engine/core/text_ops.h"
#include "engine/lang/variables.h"
#include "engine/output/device_encoding.h"
#include "engine/output/device_text.h"
#include "engine/output/pdf_pages.h"
#include "engine/output/printer_config.h"
#include "engine/output/printer_queue.h"
#include "engine/output/viewers.h"

namespace engine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The entries sent when a printer port opens and closes: each switches an attribute off.
constexpr uint16_t kResetEntries[] = {1, 3, 5, 7, 9};
constexpr uint16_t kFinishEntry = 1;
constexpr uint64_t kSlowWriteMs = 1000;
constexpr StrRef kAppendedExtensions = StrLit("LOG,OUT");

// The printer control characters and the configuration entry each becomes on a printer port.
constexpr unsigned char kControlChars[] = {0x0F, 0x12, 0x0E, 0x14, 0x10,
                                           0x11, 0x1C, 0x1D, 0x1E, 0x1F};
// On other devices these become blanks; the rest of the control characters are dropped.
constexpr std::string_view kBlankedControls = "\x0E\x0F\x12";
// The letters that printer ports receive in the printer's DOS code page.
constexpr std::string_view kWindowsLetters = "\xBA\xD1\xF1\xE1\xE9\xED\xF3\xFA";
constexpr std::string_view kPrinterLetters = "\xA7\xA5\xA4\xA0\x82\xA1\xA2\xA3";

int ControlEntry(unsigned char c) {
  for (int entry = 0; entry < static_cast<int>(std::size(kControlChars)); ++entry) {
    if (kControlChars[entry] == c) return entry;
  }
  return -1;
}

std::string TempFolder() {
  std::string folder;
  if (!CurrentProcessEnv().Variable("TEMP", &folder) || folder.empty()) folder = "/tmp";
  return folder;
}

// A file of the TEMP folder that belongs to this process.
std::string TempFile(const std::string& stem, const char* extension) {
  return TempFolder() + "/" + stem + "-" + std::to_string(::getpid()) + extension;
}

bool Appended(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = AsciiUpper(c);
  return ListFind(kAppendedExtensions, ',', StrView(extension)) != 0;
}

// The value of the string variable that redirects a device (LPT1$ for LPT1, COM1$ for COM1:);
// empty when there is none or it holds nothing.
std::string Redirection(std::string_view name) {
  const std::string_view base = name.substr(0, name.find(':'));
  if (base.empty() || !std::all_of(base.begin(), base.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      })) {
    return "";
  }
  StrAreaScope scope;
  const std::string variable = std::string(base) + "$";
  if (!VarFind(StrView(variable)).found() || !VarPush(StrView(variable)).ok()) return "";
  return std::string(StrTrim(StrAreaTop(), kTrimBoth).view());
}

Status Fail(OutputDevice* device, Status status) {
  if (!status.ok()) device->status = status.code();
  return status;
}

// The bytes of a piece of text as the device receives them; `utf8_text` when the text it is
// part of reads as UTF-8 already.
std::string Translated(const OutputDevice& device, std::string_view text, bool utf8_text) {
  const bool printer = (device.kind & kDevControlCodes) != 0;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const int entry = ControlEntry(byte);
    if (entry >= 0) {
      if (printer) {
        out += PrinterEntry(static_cast<uint16_t>(entry), device.printer);
      } else if (kBlankedControls.find(c) != std::string_view::npos) {
        out += ' ';
      }
      continue;
    }
    if (byte >= 0x80 && device.utf8) {
      if (utf8_text) {
        out += c;
      } else {
        out += Cp1252ToUtf8(std::string_view(&c, 1));
      }
      continue;
    }
    const size_t letter = printer ? kWindowsLetters.find(c) : std::string_view::npos;
    out += letter == std::string_view::npos ? c : kPrinterLetters[letter];
  }
  return out;
}

// A PDF file, and the default printer's pages (a PDF handed to the printing system).
bool PagesToPdf(uint8_t kind) { return kind == kDevPdf || kind == kDevWindowsPrinter; }

// Sends bytes as they are, by kind.
Status SendRaw(OutputDevice* device, std::string_view bytes) {
  if (bytes.empty() || device->counting) return kOk;
  if (PagesToPdf(device->kind)) return PdfWrite(device, bytes);
  if (device->kind == kDevSerial) {
    const Status status = SerialWrite(device->handle, StrView(bytes));
    return status.ok() ? status : ReportStatus(status, StrView(device->name));
  }
  return StreamWrite(device->handle, kPosEnd, std::span<const char>(bytes.data(), bytes.size()));
}

Status Send(OutputDevice* device, std::string_view text, bool utf8_text = false) {
  // A PDF takes the size bytes itself.
  return SendRaw(
      device, PagesToPdf(device->kind) ? std::string(text) : Translated(*device, text, utf8_text));
}

Status SendEntries(OutputDevice* device, std::span<const uint16_t> entries) {
  std::string bytes;
  for (const uint16_t entry : entries) bytes += PrinterEntry(entry, device->printer);
  return SendRaw(device, bytes);
}

Status NewLine(OutputDevice* device) {
  const Status status = Send(device, kLineEnd);
  if (!status.ok()) return status;
  device->column = 1;
  if (device->line < 0xFFFF) ++device->line;
  if (device->lines_per_page != 0 && device->line > device->lines_per_page) {
    if (device->page < 0xFFFF) ++device->page;
    device->line = 1;
  }
  return kOk;
}

Status OpenFile(OutputDevice* device, const std::string& file, bool append) {
  device->file = file;
  uint16_t handle = kNoHandle;
  const Status status = StreamOpen(StrView(file), append ? kStreamAppend : kStreamWrite, &handle);
  if (!status.ok()) return status;
  device->handle = handle;
  return kOk;
}

Status OpenByKind(OutputDevice* device) {
  const std::string& name = device->name;
  switch (device->kind) {
    case kDevScreen:
      if (!OpenFile(device, TempFile("screen", ".txt"), false).ok()) {
        return ReportStatus(kDiskIO, StrView(device->file));
      }
      return kOk;
    case kDevSerial: {
      const std::string redirected = Redirection(name);
      if (!redirected.empty() && DeviceKind(StrView(redirected)) != kDevSerial) {
        device->kind = kDevSerialFile;
        return OpenFile(device, redirected, false);
      }
      const std::string& text = redirected.empty() ? name : redirected;
      const uint16_t port = SerialOpen(StrView(text));
      if (port == kNoPort) {
        // Settings the port cannot take, or all four ports in use: nothing is sent.
        return ReportStatus(kBadInputData, StrView(text));
      }
      if (port >= kSerialPortCount) return port;
      device->handle = port;
      return kOk;
    }
    case kDevPdf:
      return PdfOpen(device);
    case kDevWindowsPrinter:
      // The pages become a PDF that the default destination prints.
      device->file = TempFile("winprn", ".pdf");
      device->spooled = true;
      return PdfOpen(device);
    default:
      break;
  }
  if ((device->kind & kDevRawPrinter) != 0) {
    device->queue = name;
    device->spooled = true;
    return OpenFile(device, TempFile(name, ".prn"), false);
  }
  const bool port = device->kind == kDevPrinterPort || device->kind == kDevSerialFile;
  if (port && (PrintToFile() || ListFind(kPrintFileDevices, ',', StrView(name)) != 0)) {
    return OpenFile(device, ToString(kPrintFileName), false);
  }
  const std::string redirected = port ? Redirection(name) : "";
  if (!redirected.empty()) return OpenFile(device, redirected, Appended(redirected));
  if (device->kind == kDevPrinterPort) {
    device->queue = PrinterQueueOf(StrView(name));
    device->spooled = true;
    return OpenFile(device, TempFile(name, ".prn"), false);
  }
  return OpenFile(device, name, Appended(name));
}

// Whether an open device writes UTF-8 unless its text says otherwise: one that writes a file the
// user gets. The screen's file is the engine's own; a printer's queue and a serial device take
// the printer's code page.
bool Utf8ByDefault(const OutputDevice& device) {
  return !device.file.empty() && !device.spooled && device.kind != kDevScreen &&
         !PagesToPdf(device.kind);
}

}  // namespace

OutputDevice DeviceOpen(StrRef text) {
  OutputDevice device;
  DeviceSettings settings;
  Status status = DeviceTextSplit(text, &settings);
  if (!status.ok()) {
    device.status = status.code();
    return device;
  }
  device.name = settings.name;
  device.kind = DeviceKind(StrView(device.name));
  device.printer = PrinterNumber(StrView(device.name));
  device.view = settings.view ? 1 : 0;
  device.step = settings.step;
  device.lines_per_page =
      settings.has_lines ? settings.lines : PrinterEntryByte(kPrinterLinesEntry, device.printer);
  device.width =
      settings.has_width ? settings.width : PrinterEntryByte(kPrinterWidthEntry, device.printer);
  status = OpenByKind(&device);
  device.utf8 = settings.code_page == DeviceCodePage::kDefault
                    ? Utf8ByDefault(device)
                    : settings.code_page == DeviceCodePage::kUtf8;
  if (status.ok() && device.kind == kDevPrinterPort) {
    status = SendEntries(&device, kResetEntries);
  }
  if (!status.ok()) {
    device.status = status.code();
    (void)DeviceClose(&device);  // already failing: the first failure is reported
    return device;
  }
  DeviceVarsUpdate(device);
  return device;
}

Status DeviceWrite(OutputDevice* device, StrRef text) {
  if (text.IsStatus()) return StrCheck(text);
  if (!device->open()) return ReportStatus(kDataOutBound, StrView(device->name));
  const uint64_t started = CurrentClock().SteadyMilliseconds();
  std::string_view rest = text.view();
  // Told once for the whole text: a line wrapped at the width may cut a UTF-8 character.
  const bool utf8_text = device->utf8 && ReadsAsUtf8(rest);
  Status status = kOk;
  while (status.ok() && !rest.empty()) {
    const size_t cut = rest.find(kLineEnd);
    std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + kLineEnd.size());
    while (status.ok() && !part.empty()) {
      if (device->width != 0 && device->column > device->width) {
        status = NewLine(device);
        continue;
      }
      const size_t room =
          device->width != 0 ? size_t{device->width} - device->column + 1u : part.size();
      const std::string_view piece = part.substr(0, room);
      status = Send(device, piece, utf8_text);
      device->column =
          static_cast<uint16_t>(std::min<size_t>(size_t{device->column} + piece.size(), 0xFFFF));
      part.remove_prefix(piece.size());
    }
    if (status.ok() && cut != std::string_view::npos) status = NewLine(device);
  }
  if (status.ok() && device->width != 0 && device->column > device->width) {
    status = NewLine(device);
  }
  if (status.ok() && device->kind == kDevSerial &&
      CurrentClock().SteadyMilliseconds() - started > kSlowWriteMs) {
    status = ReportStatus(kDeviceTimeout, StrView(device->name));
  }
  DeviceVarsUpdate(*device);
  return Fail(device, status);
}

Status DeviceGoto(OutputDevice* device, uint16_t line, uint16_t column) {
  if (line == 0) return kOk;
  if (!device->open()) return ReportStatus(kDataOutBound, StrView(device->name));
  if (device->lines_per_page != 0) line = std::min(line, device->lines_per_page);
  if (device->width != 0) column = std::min(column, device->width);
  Status status = kOk;
  if (line < device->line) {
    if (device->lines_per_page == 0) return kOk;
    const uint16_t page = device->page;
    while (status.ok() && device->page == page) status = NewLine(device);
  }
  while (status.ok() && device->line < line) status = NewLine(device);
  if (status.ok() && device->column < column) {
    status = Send(device, std::string(column - device->column, ' '));
    if (status.ok()) device->column = column;
  }
  DeviceVarsUpdate(*device);
  return Fail(device, status);
}

Status DeviceFinish(OutputDevice* device) {
  if (!device->open()) return kOk;
  if (device->kind == kDevPrinterPort) {
    return Fail(device, SendEntries(device, std::span<const uint16_t>(&kFinishEntry, 1)));
  }
  if (device->kind == kDevScreen) return Fail(device, ShowInReportWindow(StrView(device->file)));
  if (device->view != 0 && (device->kind & kDevWritesFile) != 0) {
    // The viewer is a help to the user: one that cannot be started loses no output.
    (void)OpenInViewer(kViewerText, StrView(device->file));
  }
  return kOk;
}

Status DeviceClose(OutputDevice* device) {
  Status status = kOk;
  if (device->open() && device->kind == kDevPrinterPort) {
    status = SendEntries(device, kResetEntries);
  }
  if (device->handle != kNoHandle) {
    if (device->kind == kDevSerial) {
      SerialClose(device->handle);
    } else if (PagesToPdf(device->kind)) {
      const Status saved = PdfClose(device);
      if (status.ok()) status = saved;
    } else {
      StreamClose(device->handle);
    }
  }
  const bool was_open = device->open();
  const bool had_file = device->handle != kNoHandle;
  device->handle = kNoHandle;
  if (device->spooled && !device->file.empty()) {
    // A spool file that was written goes to the printer; one that a failed write left stays,
    // and one of a failed open holds nothing.
    if (was_open && status.ok()) {
      status = PrinterQueueSend(StrView(device->name), device->queue, device->file,
                                device->kind != kDevWindowsPrinter);
    } else if (!had_file) {
      (void)FileDelete(StrView(device->file));  // an unused empty file; one left harms nothing
    }
    device->spooled = false;
  }
  if (!status.ok() && device->status == 0) device->status = status.code();
  return status;
}

Status DeviceWriteFile(OutputDevice* device, StrRef file) {
  uint16_t handle = kNoHandle;
  Status status = StreamOpen(file, kStreamReadOnly, &handle);
  if (!status.ok()) return status;
  while (status.ok()) {
    StrAreaScope scope;
    const StrRef line = StreamReadLine(handle, kPosCurrent, kReadLine);
    if (line.IsStatus()) {
      if (StrCheck(line) != kNothing) status = StrCheck(line);
      break;
    }
    status = DeviceWrite(device, line);
    if (status.ok()) status = DeviceWrite(device, StrView(kLineEnd));
  }
  StreamClose(handle);
  return status;
}

Status PrintTextFile(StrRef device_text, StrRef file) {
  OutputDevice device = DeviceOpen(device_text);
  if (!device.open()) return device.status;
  Status status = DeviceWriteFile(&device, file);
  const Status finished = DeviceFinish(&device);
  if (status.ok()) status = finished;
  const Status closed = DeviceClose(&device);
  return status.ok() ? closed : status;
}

void DeviceVarsUpdate(const OutputDevice& device) {
  SysWordSet(kSysDevHig, static_cast<int16_t>(device.lines_per_page));
  SysWordSet(kSysDevWid, static_cast<int16_t>(device.width));
  SysWordSet(kSysDevLin, static_cast<int16_t>(device.line));
  SysWordSet(kSysDevPos, static_cast<int16_t>(device.column));
  SysWordSet(kSysDevPag, static_cast<int16_t>(device.page));
}

void DeviceVarsRead(OutputDevice* device) {
  device->lines_per_page = static_cast<uint16_t>(std::max<int16_t>(SysWord(kSysDevHig), 0));
  device->width = static_cast<uint16_t>(std::max<int16_t>(SysWord(kSysDevWid), 0));
}

}  // namespace engine
