// The EXPORT and IMPORT commands.
#include "engine/transfer/transfer_commands.h"

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/definitions.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/transfer/transfer_run.h"
#include "engine/transfer/transfer_summary.h"
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

// The commands' result goes to _STAT; 122 and 127 count as success, a failure is shown, and the
// procedure goes on, unless `stop`: then the failure is the command's.
Status Reported(Status status, bool stop) {
  // _STAT takes kOk for a cancel or kOutOfData. Only a status that IsError counts is shown, and it
  // is returned only with `stop`.
  SetCommandStat(status == kUserCanceled || status == kOutOfData ? Status(kOk) : status);
  if (!status.IsError()) return kOk;
  ShowStatus(status);
  return stop ? status : Status(kOk);
}

// Runs the command's transfer; with kShowSummary in its third argument, what it did is shown.
Status Transfer(const CommandArgs& args, uint16_t code) {
  // The third argument is a set of flags: any non-zero value shows progress, and kShowSummary and
  // kStopOnFailure are tested as bits.
  const int32_t shown = args.Integer(3);
  std::string summary;
  // The command's number is OR'ed into the code. IMPORT with 8 gives 261 | 8 = 269.
  const Status status = TransferFromFile(
      args.Text(1), code | static_cast<uint16_t>(args.Integer(2)), shown != 0, &summary);
  // TransferFromFile fills the summary only after kOk or kOutOfData, so a failed run shows no box.
  if ((shown & kShowSummary) && !summary.empty()) {
    ShowMessage(StrView(summary), StrLit(""), kBoxInformation);
  }
  return Reported(status, (shown & kStopOnFailure) != 0);
}

Status Export(const CommandArgs& args) { return Transfer(args, kExportCode); }

Status Import(const CommandArgs& args) { return Transfer(args, kImportCode); }

}  // namespace

Status TransferFromFile(StrRef file, uint16_t mode, bool progress, std::string* summary) {
  TransferRequest request;
  {
    StrAreaScope scope;
    const StrRef trimmed = StrTrim(file, kTrimBoth);
    // A name without an extension gets the PPN default through DefFileName.
    const StrRef name = HasExtension(trimmed) ? trimmed : DefFileName(trimmed, kDefPpn);
    request.name = name.view();
    // Record 0 of the definition is pushed on the definition stack. Its parameters must be taken
    // from the last slot before DropDefinition pops it.
    const Status status = ReadDefinition(name, 0, kDefPpn, ':');
    if (!status.ok()) return status;
    request.params = SlotLast(kGroupDefinitionStack).view();
    const Status dropped = DropDefinition();
    if (!dropped.ok()) return dropped;
    // TARGET$ is read unquoted from the parameters and then trimmed of blanks.
    request.target = ParamValue(StrView(request.params), StrLit("TARGET$"), kParamUnquoted).view();
    request.target = std::string(TrimBlanks(request.target));
  }
  request.mode = mode;
  if (progress) {
    request.record = [](StrRef key) { return ProgressText(key); };
    request.read = [](uint64_t, uint64_t) { return ProgressCheck(); };
  }
  TransferCounts counts;
  const Status status = TransferRun(request, &counts);
  // The progress window is closed after every run, whatever the status.
  if (progress) ProgressClose();
  if (summary && (status.ok() || status == kOutOfData)) {
    *summary = TransferSummary(request.mode, request.target, counts);
  }
  return status;
}

// The shell calls this at start to register EXPORT and IMPORT in the engine's command slots.
void TransferCommandsInstall() {
  CommandOperationSet(kKwExport, Export);
  CommandOperationSet(kKwImport, Import);
}

void TransferCommandsRemove() {
  // A slot is cleared only while it still holds this module's function, so an operation set there
  // by other code is left in place.
  if (CommandOperationAt(kKwExport) == Export) CommandOperationSet(kKwExport, nullptr);
  if (CommandOperationAt(kKwImport) == Import) CommandOperationSet(kKwImport, nullptr);
}

}  // namespace engine
