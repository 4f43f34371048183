// Printer queues: printer ports and named printers are printed through the platform's printing
// system (CUPS), by handing it a finished file as a raw job with `lp -d QUEUE -o raw FILE`. The
// queue of a port (LPT1 ...) is named by the environment variable ORVENDAL_<port>
// (ORVENDAL_LPT1); without one the printing system's default destination prints it.
#pragma once

#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The queue a printer port's output goes to: the value of ORVENDAL_<name>, or the empty text
// for the default destination.
std::string PrinterQueueOf(StrRef port_name);

// Whether the printing system has a queue of this name (`lpstat -p NAME` succeeds).
bool PrinterQueueKnown(StrRef name);

// Prints `file` on `queue` (empty: the default destination), as a raw job or (a PDF of pages)
// for the printing system to render, and removes the file once the job was taken. When the printing
// system is not installed or refuses the job, 172 (DEVICEIOERROR) is reported with the device's
// name, what the printing system said, and where the output was kept: the file stays, so nothing is
// lost.
[[nodiscard]] Status PrinterQueueSend(StrRef device_name, const std::string& queue,
                                      const std::string& file, bool raw = true);

}  // namespace engine
