// Output devices: every printed line of the system goes through an OutputDevice opened from a
// device text. The record tracks the page, line and column; writing translates the characters
// for the device, turns the printer control characters into the printer's control sequences
// (or drops them), wraps lines at the width and counts lines into pages. The system variables
// _DEVHIG, _DEVWID, _DEVLIN, _DEVPOS and _DEVPAG mirror the record after every operation.
//
// Where output goes, by kind: a file (created anew, but appended to when its extension is log or
// out); the screen's temporary file; a serial port; a printer port's spool file, which is
// handed to the printing system when the device closes (printer_queue.h), or the print file
// unixprn.txt with MODE=PRNTOFILE. A string variable named like the device with '$' (LPT1$)
// that holds a value sends a printer port's or serial device's output there instead.
//
// The characters 0x80 to 0xFF of the engine's Windows-1252 text reach a file the user gets (a
// file, TXT, the print file, a redirection to a file) as UTF-8; a printer's queue, a serial
// device and the screen's own file take the bytes as they are (a printer port's Spanish letters
// in its DOS code page). The setting /CP:UTF8 or /CP:1252 of the device text chooses either for
// any kind. Control characters are translated alike whatever the code page. A PDF is always
// Unicode.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// What a piece of text is, as a print document tells the device around each field it writes: a
// device that typesets (a PDF) draws plain text monospaced as written, a document's text in a
// proportional face and its numbers right-aligned. Every other device writes them all alike.
inline constexpr uint8_t kWritePlain = 0;
inline constexpr uint8_t kWriteText = 1;
inline constexpr uint8_t kWriteNumber = 2;
inline constexpr uint8_t kWriteLiteral = 3;  // a document's constant text (a label, a heading)

struct OutputDevice {
  uint8_t kind = 0;
  uint16_t handle = 0xFFFF;     // stream handle, serial port number, or the status of the open
  uint16_t printer = 0;         // 1 to 6 for LPT1 to LPT6: the printer configuration block
  uint16_t status = 0;          // the last failure, 0 when all is well
  uint16_t lines_per_page = 0;  // 0: no page breaks
  uint16_t width = 0;           // 0: no wrapping
  uint16_t step = 1;
  uint8_t view = 0;  // show the result in a viewer when done
  uint16_t page = 1;
  uint16_t line = 1;
  uint16_t column = 1;
  std::string name;      // the device name as the text gave it
  std::string file;      // the file written, for the kinds that write one
  std::string queue;     // a printer port's printing-system queue ("" the default)
  bool spooled = false;  // the file goes to the printing system at close
  bool utf8 = false;     // characters from 0x80 up are written as UTF-8
  // Set by a print document around what it writes; only a PDF device uses them.
  uint8_t write_kind = kWritePlain;
  bool line_shade = false;  // a light grey band behind the line (SHADE%)
  uint16_t line_box = 0;    // a frame round the line and the n - 1 lines after it (BOX%)
  // A counting pass: the device moves through its lines and pages but writes nothing.
  bool counting = false;

  bool open() const { return status == 0 && handle != 0xFFFF; }
};

// Opens the device of a device text; the record's status is 0 on success, else the failure
// (reported with its detail text).
OutputDevice DeviceOpen(StrRef text);
// Writes text (which may hold CR LF line ends) with translation, control sequences, wrapping and
// line counting. A file that takes fewer bytes than written is 137; a serial device that fails
// is 172, one slower than a second 171, both reported with the device name.
[[nodiscard]] Status DeviceWrite(OutputDevice* device, StrRef text);
// Moves forward to `line` and `column` with CR LF and blanks. Targets are clamped to the page
// (lines per page, width); a line before the current one goes over the end of the page first,
// except on a device without page length, where a target behind the cursor does nothing. Line 0
// writes nothing.
[[nodiscard]] Status DeviceGoto(OutputDevice* device, uint16_t line, uint16_t column);
// What follows the last write: a printer port gets its reset entry 1; the screen device and a
// file with the view flag are shown in the text viewer.
[[nodiscard]] Status DeviceFinish(OutputDevice* device);
// Sends a printer port's reset entries, closes the handle, hands a spooled file to the printing
// system (the file is kept when that fails, see printer_queue.h). Safe on a device that failed
// to open.
[[nodiscard]] Status DeviceClose(OutputDevice* device);
// Opens the device, writes the file line by line (each followed by CR LF) until its end or a
// failure, then finishes and closes the device.
[[nodiscard]] Status PrintTextFile(StrRef device_text, StrRef file);
// Writes the lines of `file` on an open device, each followed by CR LF.
[[nodiscard]] Status DeviceWriteFile(OutputDevice* device, StrRef file);

// Copies the record into _DEVHIG, _DEVWID, _DEVLIN, _DEVPOS and _DEVPAG.
void DeviceVarsUpdate(const OutputDevice& device);
// The "reset" form: takes the page length and width back from _DEVHIG and _DEVWID, so that a
// procedure may change the page size of an open device.
void DeviceVarsRead(OutputDevice* device);

}  // namespace engine
