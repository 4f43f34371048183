// Telling the user of damaged data files: what the opens found and kept aside since the last
// report, and what the application's check finds no longer agrees, in a box on the screen and in
// the log; and the note that the data folder is read-only.
#pragma once

#include "engine/core/status.h"

namespace engine {

// Tells the findings waiting (nothing when none): kDataDamaged when there were any, so that a
// run without a screen ends with a failure; the data stays as the opens' recovery left it.
[[nodiscard]] Status ReportDataDamage();
// Whether this run told of damage.
bool DataDamageReported();
// Forgets the findings, the reports, the application's check and the read-only folder (engine
// end, tests).
void DamageReportReset();

// Looks whether the data folder (the current folder) may be written; when not, the data is used
// read-only (data_damage.h) and the user is told so once.
void CheckDataFolderAccess();

}  // namespace engine
