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
// from it on the way). With ACBOUND$ the bounds form is asked first (unless flag 2 says it was),
// and again after each print until it is cancelled; without LIMITS$ its first two values are the
// start and the end of the walk. "device:document" or "document" (string variables standing for
// their values, FILE:files opening data files) prints that document. 164 when the definition record
// is missing; 147 for a second field that is a number without a definition.
[[nodiscard]] Status ReportTask(StrRef argument, uint16_t flags);

// Runs the bounds form of a report definition (its ACBOUND$ fields; "file" without extension and
// the record number): 0 when confirmed, its values then kept as the last form's; 122 when
// cancelled. Installed by the shell, which runs forms.
using BoundsFormRunner = Status (*)(StrRef file, uint16_t record);
void SetBoundsFormRunner(BoundsFormRunner runner);

}  // namespace engine
