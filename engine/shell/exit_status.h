// The exit statuses of a program: a small set of classes of failure that a script can read, and
// the one table that sorts the engine's own statuses into them.
//
//   0  the run went through
//   1  it failed for another reason than those below
//   2  the command line was wrong
//   3  input was refused: a value, a file's contents or a definition that does not parse
//   4  another user holds or changed what the run needed (a busy file, a record changed since read)
//   5  a file or device could not be read or written (missing, no room, no permission)
//   6  damage was found in the data files
//   7  an internal error of the program
#pragma once

#include "engine/core/status.h"

namespace engine {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadInput = 3;
inline constexpr int kExitConflict = 4;
inline constexpr int kExitInputOutput = 5;
inline constexpr int kExitDamage = 6;
inline constexpr int kExitInternal = 7;

// The exit status of a run that ended with `status`: 0 below the errors (128), the status's class
// for an error.
int ExitStatusOf(Status status);

}  // namespace engine
