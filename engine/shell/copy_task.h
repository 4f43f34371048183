// The Copy task: a backup copies the data and index files of every data file into a folder the
// user chooses (below the default "Backups" folder); a restore brings one data file (the one whose
// copy the user picks) back from its folder. With bit 512 of _AUXSTAT a backup is incremental: a
// copy that is not older than its source is left as it is (_COUNT counts them, _HCOUNT the copies
// that are newer than their source). Copies keep their files' modification times; a restore
// writes to a temporary name beside the file and renames it, so the file is never half copied,
// and it refuses a data file this program has open.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"

namespace engine {

inline constexpr uint16_t kAuxStatIncremental = 512;

// Mode 0 backs up, 1 restores, 2 is refused (148 shown, the task ends with 0), others do nothing.
[[nodiscard]] Status CopyTask(int32_t mode);
// The data file and then the index file of a data file, towards the folder (direction 0: a
// missing source is passed over) or from it (1: both copies must be there, 164 naming the one
// that is not, before anything is replaced).
[[nodiscard]] Status CopyDataFile(uint8_t file, const std::string& folder, int direction);
// One file copied (native paths), the incremental rule applied: 124 when the copy is as new as
// the source, 127 when it is newer; 164 for a missing source, 175 when access is denied.
[[nodiscard]] Status FileCopyChecked(const std::string& source, const std::string& target);
// Creates the folder and the parents it lacks, stopping at the root: 163 for an empty path.
[[nodiscard]] Status MakeFolders(const std::string& path);

}  // namespace engine
