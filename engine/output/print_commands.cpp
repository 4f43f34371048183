// PrintDocument, and the DOCPRINT and REPORT commands.
#include "engine/output/print_commands.h"

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/data/scans.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/language.h"
#include "engine/output/print_document.h"
#include "engine/output/report_task.h"
#include "engine/output/select_device.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

constexpr uint16_t kUpStatNoSelection = 4;  // _UPSTAT: the caller positioned the records
constexpr std::string_view kBoundsLimits =
    "FN$TRIM(FN$PARM(_$(.envvar;.dialog);1);'FIT'),FN$TRIM(FN$PARM(_$(.envvar;.dialog);2);'FIT')";

// A value of the current definition, else the variable of that name (empty when neither).
std::string DefinitionOrVariable(std::string_view name) {
  StrAreaScope scope;
  if (SlotCount(kGroupDefinitionStack) > 0) {
    const StrRef value = DefinitionValue(StrView(std::string(name)));
    if (!value.IsStatus() && !TrimBlanks(value.view()).empty()) return Trimmed(value.view());
  }
  const StrRef variable = LangGetText(StrView(name));
  return Trimmed(variable.view());
}

std::string DefinitionText(std::string_view name) {
  if (SlotCount(kGroupDefinitionStack) == 0) return {};
  StrAreaScope scope;
  const StrRef value = DefinitionValue(StrView(std::string(name)));
  return Trimmed(value.view());
}

// The records of the "file;n" entries of a list, read from their definition files and joined
// with ':' into one definition pushed on the stack. A file is a PPN definition file; a name with
// an extension is taken as written (its lines in the PPN layout). A single entry stays on the
// stack as it was read, so that its file is known (DefinitionSource).
Status PushAuxiliary(const std::string& list) {
  if (TrimBlanks(list).empty()) return kOk;
  std::string joined;
  StrAreaScope scope;
  const StrRef entries = StrView(list);
  const uint16_t count = ListCount(entries, ',');
  for (uint16_t n = 1; n <= count; ++n) {
    const StrRef entry = StrTrim(ListField(entries, ',', n), kTrimBoth);
    const StrRef file = StrTrim(ListField(entry, ';', 1), kTrimBoth);
    const int32_t record = StrToInt(ListField(entry, ';', 2));
    Status status = ReadDefinition(HasExtension(file) ? file : DefFileName(file, kDefPpn),
                                   static_cast<uint16_t>(record), kDefPpn, ':');
    if (!status.ok()) return status;
    if (count == 1) return kOk;
    joined += (joined.empty() ? "" : ":") + std::string(SlotLast(kGroupDefinitionStack).view());
    status = DropDefinition();
    if (!status.ok()) return status;
  }
  return SlotPush(kGroupDefinitionStack, StrView(joined));
}

// Prints once: the walk's first record found, then the document run from it.
Status PrintOnce(std::string device_text, const std::string& document, StrRef settings,
                 const std::string& caller_condition, bool from_current) {
  DocumentRunArgs run;
  run.document = document;
  run.settings = std::string(settings.view());
  run.condition = caller_condition;
  const std::string report_condition = DefinitionText("COND$");
  if (!report_condition.empty()) {
    run.condition = report_condition + (run.condition.empty() ? "" : "&&" + run.condition);
  }
  const int16_t file = SysWord(kSysCurFil);
  if (file > 0 && file <= FileCount() && FileIsOpen(static_cast<uint8_t>(file)) && !from_current &&
      !SysWordTest(kSysUpStat, kUpStatNoSelection)) {
    const uint8_t f = static_cast<uint8_t>(file);
    const std::string index = DefinitionText("INDEX%");
    const uint16_t key =
        static_cast<uint16_t>(index.empty() ? 1 : std::max(StrToInt(StrView(index)), 1));
    std::string from;
    std::string limits = DefinitionText("LIMITS$");
    // Without limits, the first two values of the bounds form.
    if (limits.empty() && !DefinitionText("ACBOUND$").empty()) limits = std::string(kBoundsLimits);
    if (!limits.empty()) {
      StrAreaScope scope;
      const StrRef start = EvalText(ListField(StrView(limits), ',', 1));
      const StrRef end = EvalText(ListField(StrView(limits), ',', 2));
      if (!start.IsStatus()) from = start.view();
      if (!end.IsStatus()) run.end_key = end.view();
      from.erase(from.find_last_not_of(' ') + 1);
      run.end_key.erase(run.end_key.find_last_not_of(' ') + 1);
    }
    StrAreaScope scope;
    const bool quiet = DefinitionText("PROG_MODE$") == "NONE";
    Status status = KeyFind(f, key, StrView(from), kFindGreater);
    if (!status.IsError() && status < kEndOfFile) {
      status = ScanStep(
          f, 0x10, StrView(run.condition), StrView(run.end_key),
          [quiet](StrRef key_text) { return quiet ? Status(kOk) : ProgressText(key_text); });
    }
    if (!quiet) ProgressClose();
    if (status == kUserCanceled) return kOk;
    if (status.IsError()) return status;
    if (status != kOk) {
      // A report whose definition says EMPTY$='PRINT' prints its headings and totals over no
      // records; any other tells there is nothing to print.
      std::string empty = Trimmed(DefinitionText("EMPTY$"));
      for (char& c : empty) c = AsciiUpper(c);
      if (empty != "PRINT") {
        ShowStatus(kOutOfData);
        return kOk;
      }
      run.no_records = true;
    }
  }
  if (TrimBlanks(device_text).empty()) {
    StrAreaScope scope;
    const StrRef chosen = SelectDevice(StrView(device_text));
    if (chosen.IsStatus())
      return StrCheck(chosen) == kUserCanceled ? Status(kOk) : StrCheck(chosen);
    device_text = chosen.view();
  }
  run.device_text = device_text;
  run.progress_mode = DefinitionText("PROG_MODE$");
  // One document just saved is printed without a progress display.
  if (from_current && run.progress_mode.empty()) run.progress_mode = "NONE";
  run.copies = DefinitionOrVariable("COUNTER$");
  // AUXLOAD$: further definitions joined into one, pushed for the run.
  const uint16_t depth = SlotCount(kGroupDefinitionStack);
  Status status = PushAuxiliary(DefinitionText("AUXLOAD$"));
  if (status.ok()) status = DocumentRun(run);
  SlotDropTo(kGroupDefinitionStack, depth);
  return status;
}

// The commands' result goes to _STAT, and a failure is shown; the procedure goes on.
Status Reported(Status status) {
  SetCommandStat(status);
  if (status.IsError()) ShowStatus(status);
  return kOk;
}

Status DocPrint(const CommandArgs& args) {
  return Reported(PrintDocument(args.Text(1), args.Text(2), args.Text(3), args.Text(4), 0));
}

Status ReportCommand(const CommandArgs& args) {
  return Reported(ReportTask(args.Text(1), static_cast<uint16_t>(args.Integer(2))));
}

}  // namespace

Status PrintDocument(StrRef device_text, StrRef document, StrRef settings, StrRef files,
                     uint16_t flags) {
  std::string name = Trimmed(document.view());
  uint16_t procedure = kNothing;
  if (const size_t semicolon = name.find(';'); semicolon != std::string::npos) {
    const std::string file = Trimmed(name.substr(semicolon + 1));
    name = Trimmed(name.substr(0, semicolon));
    if (!file.empty()) {
      const Status compiled = ProcedureCompile(StrView(file), &procedure);
      if (compiled.Stops()) return compiled;
    }
  }
  const uint16_t depth = OpenSetDepth();
  Status status = kOk;
  if (!TrimBlanks(files.view()).empty()) {
    status = OpenFileSet(files);
    if (status == kEndOfFile) status = kOutOfData;
  }
  if (status.ok()) {
    status = PrintOnce(Trimmed(device_text.view()), name, settings, "",
                       (flags & kPrintFromCurrent) != 0);
  }
  const Status restored = OpenSetRestoreTo(depth);
  if (status.ok()) status = restored;
  if (procedure != kNothing) (void)ProcedureFree(procedure);  // fails only on damaged memory
  return status;
}

void PrintCommandsInstall() {
  CommandOperationSet(kKwDocPrint, DocPrint);
  CommandOperationSet(kKwReport, ReportCommand);
}

void PrintCommandsRemove() {
  if (CommandOperationAt(kKwDocPrint) == DocPrint) CommandOperationSet(kKwDocPrint, nullptr);
  if (CommandOperationAt(kKwReport) == ReportCommand) CommandOperationSet(kKwReport, nullptr);
}

}  // namespace engine
