// The links from the lower layers to the window layer, the task dispatcher and the log file.
#include "engine/shell/layer_links.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/string_area.h"
#include "engine/core/user_cancel.h"
#include "engine/data/data_tasks.h"
#include "engine/data/pass_progress.h"
#include "engine/lang/definitions.h"
#include "engine/output/device_commands.h"
#include "engine/output/device_text.h"
#include "engine/output/print_commands.h"
#include "engine/output/printer_config.h"
#include "engine/output/report_task.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/record_windows/record_window_links.h"
#include "engine/shell/accept_tasks.h"
#include "engine/shell/command_line.h"
#include "engine/shell/help.h"
#include "engine/shell/log_file.h"
#include "engine/shell/task_line.h"
#include "engine/shell/task_table.h"
#include "engine/transfer/transfer_commands.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

class WindowProgress final : public PassProgress {
 public:
  Status Open(uint32_t total) override { return ProgressOpen(kProgressDefaultWidth, total, false); }
  Status Step() override { return ProgressStep(1); }
  Status Text(StrRef text) override { return ProgressText(text); }
  Status Check() override { return ProgressCheck(); }
  void Close() override { ProgressClose(); }
};

class Dispatcher final : public DataTasks {
 public:
  Status ParseItem(StrRef item, bool* step, StrRef* parameters) override {
    const ParsedTask task = ParseTaskLine(item);
    *step = task.status.ok() && task.code == kTaskPerform;
    *parameters = task.argument;
    return kOk;
  }
  Status RunTask(StrRef item) override { return DefaultDispatch(ParseTaskLine(item)); }
  StrRef TaskParam(uint16_t n) override { return engine::TaskParam(n, 0); }
};

// The user's request to stop a loop inside an expression: the progress window's Cancel, its input
// taken while it is open.
Status UserCancel() {
  if (ProgressIsOpen()) return ProgressCheck();
  return ProgressCancelled() ? Status(kUserCanceled) : Status(kOk);
}

// MODE=PRNTOFILE on the command line: printer and serial output goes to the print file.
bool PrintToFileMode() { return OptionView(kOptMode).view() == kPrintToFileMode.view(); }

// What this file keeps between calls, a part of the current engine.
struct LayerLinksState {
  WindowProgress window_progress;
  Dispatcher dispatcher;
};

LayerLinksState& S() { return EnginePart<LayerLinksState>(); }

// A window opened from a report, a field or a document: an Accept form's task line.
Status AcceptTaskLine(StrRef line) { return WindowTaskLine(line, kTaskAccept); }

// A report's bounds form: the Accept form of its definition record.
Status BoundsForm(StrRef file, uint16_t record) {
  StrAreaScope scope;
  const std::string line = "Accept " + std::string(file.view()) + "," + std::to_string(record);
  return AcceptTaskLine(StrView(line));
}

const RecordWindowLinks kRecordWindowLinks{&AcceptTaskLine, &LogLine};

}  // namespace

void InstallLayerLinks() {
  SetPassProgress(&S().window_progress);
  SetDataTasks(&S().dispatcher);
  SetCancelPoll(&UserCancel);
  FormsInstall();
  SetOutputLineWriter(&WriteOutputLine);
  CommandOperationSet(kKwStatSteps, &StatStepsCommand);
  SetRecordWindowLinks(&kRecordWindowLinks);
  SetPrintToFileQuery(&PrintToFileMode);
  OutputCommandsInstall();
  PrintCommandsInstall();
  TransferCommandsInstall();
  SetBoundsFormRunner(&BoundsForm);
  HelpInstall();
}

void RemoveLayerLinks() {
  SetPassProgress(nullptr);
  SetDataTasks(nullptr);
  SetCancelPoll(nullptr);
  SetOutputLineWriter(nullptr);
  SetRecordWindowLinks(nullptr);
  FormsReset();
  OutputCommandsRemove();
  PrintCommandsRemove();
  TransferCommandsRemove();
  SetBoundsFormRunner(nullptr);
  SetPrintToFileQuery(nullptr);
  PrinterConfigReset();
}

}  // namespace engine
