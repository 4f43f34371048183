// The Report task: a report definition (a record of a PPN file naming the device, the print
// document, the limits of the record walk and its conditions) printed, or a device and a
// document named directly.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// "FILE.PPN,record": the definition record's SET$ is evaluated, then PrintDocument runs with its
// DEVICE$, DOCNAME$, DOCSETS$ and OPEN$ (LIMITS$, INDEX%, COND$, COUNTER$ and PROG_MODE$ read
// from it on the way). "device:document" or "document" (string variables standing for their
// values, FILE:files opening data files) prints that document. 164 when the definition record is
// missing; 147 for a second field that is a number without a definition.
[[nodiscard]] Status ReportTask(StrRef argument, uint16_t flags);

}  // namespace engine
