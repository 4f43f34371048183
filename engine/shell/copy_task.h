// The Copy task: a backup copies the data and index files of every data file into a folder the
// user chooses (below the default "Backups" folder); a restore brings one data file (the one whose
// copy the user picks) back from its folder. With bit 512 of _AUXSTAT a backup is incremental: a
// copy that is not older than its source is left as it is (_COUNT counts them, _HCOUNT the copies
// that are newer than their source). Copies keep their files' modification times. Every copy is
// written through the engine's file system beside its target and renamed over it once whole and
// synced, so that no copy is ever half made (and none half made passes for a whole one in the
// next incremental backup); a restore writes both the data file and its index beside them before
// it replaces either, so that a failure leaves both as they were, and it refuses a data file this
// program has open.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"

namespace engine {

inline constexpr uint16_t kAuxStatIncremental = 512;

// Mode 0 backs up, 1 restores, 2 is refused (148 shown, the task ends with 0), others do nothing.
[[nodiscard]] Status CopyTask(int32_t mode);
// The directions of CopyDataFile.
inline constexpr int kCopyBackup = 0;   // towards the folder
inline constexpr int kCopyRestore = 1;  // from it, the incremental rule applied
// From it whatever the times of the copies and the files (a last-resort restore).
inline constexpr int kCopyRestoreAll = 2;

// The data file and then the index file of a data file, towards the folder (a missing source is
// passed over) or from it (both copies must be there, 164 naming the one that is not, before
// anything is replaced).
[[nodiscard]] Status CopyDataFile(uint8_t file, const std::string& folder, int direction);
// One file copied (native paths), the incremental rule applied: 124 when the copy is as new as
// the source, 127 when it is newer; 164 for a missing source, 175 when access is denied.
[[nodiscard]] Status FileCopyChecked(const std::string& source, const std::string& target);
// Creates the folder and the parents it lacks, stopping at the root: 163 for an empty path.
[[nodiscard]] Status MakeFolders(const std::string& path);

}  // namespace engine
