// The table from the engine's error statuses to the exit statuses of a program.
#include "engine/shell/exit_status.h"

namespace engine {

namespace {

// One row of the table: an engine error code and the exit class that a run ending with it reports.
struct ExitClass {
  // Compared with Status::code(), so it holds the bare code, not a Status.
  uint16_t status;
  // One of the kExit constants of exit_status.h; this table uses only 2 to 7, never 0 or 1.
  int exit;
};

// ExitStatusOf scans this table from the top, so a code listed twice would take its first class.
// The grouping by class is only for reading, and order inside a group does not matter.
constexpr ExitClass kExitClasses[] = {
    {kBadCommandLine, kExitUsage},

    {kTypeMismatch, kExitBadInput},        {kLoopFailure, kExitBadInput},
    {kBadExpression, kExitBadInput},       {kSyntaxError, kExitBadInput},
    {kStringTooLong, kExitBadInput},       {kBadStringType, kExitBadInput},
    {kFormatFailure, kExitBadInput},       {kExpCalcError, kExitBadInput},
    {kVarNameError, kExitBadInput},        {kStrOutBound, kExitBadInput},
    {kBadInputData, kExitBadInput},        {kDataOutBound, kExitBadInput},
    {kDataAlreadyExist, kExitBadInput},    {kVariableScreenField, kExitBadInput},
    {kBadFileNumber, kExitBadInput},       {kFeatureRemoved, kExitBadInput},
    {kLoadStrError, kExitBadInput},        {kFileOutBound, kExitBadInput},
    {kIndexCmdError, kExitBadInput},

    {kNetAccessError, kExitConflict},      {kOnlyLocalAccess, kExitConflict},

    {kDiskIO, kExitInputOutput},           {kFileIO, kExitInputOutput},
    {kDiskReadError, kExitInputOutput},    {kDiskWriteError, kExitInputOutput},
    {kDiskOpenError, kExitInputOutput},    {kFileNotFound, kExitInputOutput},
    {kFileExist, kExitInputOutput},        {kFileOpening, kExitInputOutput},
    {kChildExecError, kExitInputOutput},   {kDeviceTimeout, kExitInputOutput},
    {kDeviceIOError, kExitInputOutput},    {kSystemCmdError, kExitInputOutput},
    {kPermissionDenied, kExitInputOutput},

    {kDataDamaged, kExitDamage},

    {kInternalError, kExitInternal},       {kProcedureExecution, kExitInternal},
    {kPrcStackError, kExitInternal},       {kTransUpError, kExitInternal},
    {kVarHandleError, kExitInternal},      {kFarHeapInitError, kExitInternal},
    {kOutOfMemory, kExitInternal},         {kMemoryAllocError, kExitInternal},
    {kMemTestError, kExitInternal},        {kStructMemError, kExitInternal},
    {kMemoryLeaks, kExitInternal},         {kMemoryOverflow, kExitInternal},
    {kDimStructError, kExitInternal},      {kStrConcatError, kExitInternal},
    {kFileNotInit, kExitInternal},
};

}  // namespace

// Example: kDiskOpenError gives 5 and kBadCommandLine gives 2.
int ExitStatusOf(Status status) {
  // A status that IsError does not call an error exits 0 without a look at the table.
  if (!status.IsError()) return kExitOk;
  for (const ExitClass& c : kExitClasses) {
    // The match is on the code alone; nothing else in the status counts.
    if (c.status == status.code()) return c.exit;
  }
  // An error code absent from the table lands here and exits 1.
  return kExitFailed;
}

}  // namespace engine
