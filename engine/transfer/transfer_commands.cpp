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
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

// The commands' result goes to _STAT; 122 and 127 count as success, a failure is shown, and the
// procedure goes on.
Status Reported(Status status) {
  SetCommandStat(status == kUserCanceled || status == kOutOfData ? Status(kOk) : status);
  if (status.IsError()) (void)ShowStatus(status);
  return kOk;
}

Status Export(const CommandArgs& args) {
  return Reported(TransferFromFile(
      args.Text(1), kExportCode | static_cast<uint16_t>(args.Integer(2)), args.Integer(3) != 0));
}

Status Import(const CommandArgs& args) {
  return Reported(TransferFromFile(
      args.Text(1), kImportCode | static_cast<uint16_t>(args.Integer(2)), args.Integer(3) != 0));
}

}  // namespace

Status TransferFromFile(StrRef file, uint16_t mode, bool progress) {
  TransferRequest request;
  {
    StrAreaScope scope;
    const StrRef trimmed = StrTrim(file, kTrimBoth);
    const StrRef name = HasExtension(trimmed) ? trimmed : DefFileName(trimmed, kDefPpn);
    request.name = name.view();
    const Status status = ReadDefinition(name, 0, kDefPpn, ':');
    if (!status.ok()) return status;
    request.params = SlotLast(kGroupDefinitionStack).view();
    const Status dropped = DropDefinition();
    if (!dropped.ok()) return dropped;
    request.target = ParamValue(StrView(request.params), StrLit("TARGET$"), kParamUnquoted).view();
    request.target = std::string(TrimBlanks(request.target));
  }
  request.mode = mode;
  if (progress) {
    request.record = [](StrRef key) { return ProgressText(key); };
    request.read = [](uint64_t, uint64_t) { return ProgressCheck(); };
  }
  const Status status = TransferRun(request);
  if (progress) ProgressClose();
  return status;
}

void TransferCommandsInstall() {
  CommandOperationSet(kKwExport, Export);
  CommandOperationSet(kKwImport, Import);
}

void TransferCommandsRemove() {
  if (CommandOperationAt(kKwExport) == Export) CommandOperationSet(kKwExport, nullptr);
  if (CommandOperationAt(kKwImport) == Import) CommandOperationSet(kKwImport, nullptr);
}

}  // namespace engine
