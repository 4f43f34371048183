// Printing a document over the records of a report: PrintDocument settles the files, the walk's
// first record and the device, then runs the document. DOCPRINT gives procedures the same, and
// REPORT the Report task (report_task.h).
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// PrintDocument flags.
inline constexpr uint16_t kPrintNoBounds = 2;         // the bounds were asked already
inline constexpr uint16_t kPrintFromCurrent = 0x100;  // the walk starts at the current record

// Prints `document` ("name" or "name;procedure file", compiled for the run) on the device of
// `device_text` (the user chooses one when it is blank) with the document settings, the data
// files of the `files` list opened for the run. With a current data file the walk starts at the
// first record, by key INDEX%, from the start value of LIMITS$ that meets COND$ (values of the
// current definition); a range holding none shows "Out of Data" and prints nothing. With
// kPrintFromCurrent the walk starts at the current record of the current file and covers the
// records that share its field 1 (a document and its lines).
[[nodiscard]] Status PrintDocument(StrRef device_text, StrRef document, StrRef settings,
                                   StrRef files, uint16_t flags);

// Registers DOCPRINT and REPORT with the engine's command slots (the shell calls it at start),
// and takes them back.
void PrintCommandsInstall();
void PrintCommandsRemove();

}  // namespace engine
