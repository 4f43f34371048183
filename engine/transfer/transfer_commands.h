// The EXPORT and IMPORT procedure commands: a transfer described by record 0 of a parameter file
// (a PPN file), run in batch mode with the layout the command's number gives.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The transfer codes the commands combine with their number (the layout, 8 to empty the data
// file before an import).
inline constexpr uint16_t kExportCode = 260;
inline constexpr uint16_t kImportCode = 261;

// The third argument of the commands: any value other than 0 shows the progress window; bit 2
// also says what the transfer did when it ends ("Customers: 412 records written to
// customers.csv"), in a message box.
inline constexpr int32_t kShowSummary = 2;
// Bit 4: a transfer that fails (an import refused) fails the command as well, so that the
// procedure stops with its status (and a program run from a script ends with a failure) instead
// of going on with _STAT set.
inline constexpr int32_t kStopOnFailure = 4;

// Runs the transfer of parameter file `file` (".PPN" added when it has no extension) with the
// mode word `mode`; its TARGET$ names the external file. A non-zero `progress` shows the progress
// window, whose Cancel ends the transfer with 122 (nothing of an import kept). `summary`, when
// given, receives what the transfer did (transfer_summary.h) after a run that did not fail.
[[nodiscard]] Status TransferFromFile(StrRef file, uint16_t mode, bool progress,
                                      std::string* summary = nullptr);

// Registers EXPORT and IMPORT with the engine's command slots (the shell calls it at start), and
// takes them back.
void TransferCommandsInstall();
void TransferCommandsRemove();

}  // namespace engine
