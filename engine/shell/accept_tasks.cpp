// The Accept and AcceptRun tasks, the screen-field variables of hook slot 0 and the OUTPUT file
// that confirmed forms append their values to.
#include "engine/shell/accept_tasks.h"

#include <algorithm>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/relation_recalc.h"
#include "engine/lang/definitions.h"
#include "engine/lang/function_seams.h"
#include "engine/shell/command_line.h"
#include "engine/shell/task_entries.h"
#include "engine/ui/accept_form.h"

namespace engine {

namespace {

constexpr uint16_t kDataCaptureFields = 4;
constexpr int32_t kMaintenanceMode = 8;
constexpr StrRef kSpecParam = StrLit("ACBOUND$");
constexpr StrRef kTitleParam = StrLit("WINNAME$");
constexpr StrRef kHookParam = StrLit("ACCEPT_PRC%");

// A value of the definition on top of the stack as written, quotes removed; empty when missing.
StrRef DefinitionText(StrRef key) {
  const StrRef value = ParamCopy(SlotLast(kGroupDefinitionStack), key);
  return value.IsStatus() ? StrLit("") : value;
}

}  // namespace

Status AcceptTask(StrRef argument, uint16_t option_bits) {
  StrAreaScope scope;
  if (ListCount(argument, ',') >= kDataCaptureFields) {
    // Field 7 of 8 asks for the maintenance window itself.
    if (ListFieldInt(argument, ',', 7) == kMaintenanceMode) {
      return MaintenanceTask(argument, option_bits);
    }
    return DataCaptureDialog(argument).status;
  }
  const StrRef file = StrTrim(ListField(argument, ',', 1), kTrimBoth);
  const StrRef record_text = StrTrim(ListField(argument, ',', 2), kTrimBoth);
  const uint16_t record =
      record_text.empty() ? kAllRecords : static_cast<uint16_t>(StrToInt(record_text));
  const StrRef name =
      StrFindChar(file, 0, '.', true) == kNothing ? DefFileName(file, kDefPpn) : file;
  Status status = ReadDefinition(name, record, kDefPpn, ':');
  if (!status.ok()) return status;
  const StrRef spec = DefinitionText(kSpecParam);
  const StrRef title = DefinitionText(kTitleParam);
  const StrRef slot_text = DefinitionText(kHookParam);
  // The record's other values (STEPS$, COND$ ...) are the task parameters of the form: they follow
  // the options the field list gives itself.
  std::string spec_text(spec.view());
  const std::string params(SlotLast(kGroupDefinitionStack).view());
  if (!spec_text.empty()) {
    spec_text += std::string(spec_text.find(" /") == std::string::npos ? " /" : ":") + params;
  }
  const std::string title_text(title.view());
  const int32_t slot = StrToInt(slot_text);
  (void)DropDefinition();  // its parameters are read
  if (spec_text.empty()) return ReportStatus(kBadInputData, kSpecParam);
  CompletionHandler completion = nullptr;
  if (slot > 0) {
    if (slot >= kHookSlots || !HookAt(static_cast<uint16_t>(slot))) {
      return ReportStatus(kBadInputData, kHookParam);
    }
    completion = &CompleteThroughHook;
  }
  const uint16_t saved_slot = SetCompletionHookSlot(static_cast<uint16_t>(slot));
  std::string saved_line = SetCompletionTaskLine(std::string(argument.view()));
  const AcceptResult result =
      AcceptForm(StrView(title_text), StrView(spec_text), nullptr, completion);
  SetCompletionHookSlot(saved_slot);
  SetCompletionTaskLine(std::move(saved_line));
  return result.status;
}

namespace {

// The recalculation pass of the current task: into the file of the first item of RESET$ with the
// tasks of STEPS$, with bit 2 of _SCRSTAT set meanwhile.
Status TaskRecalc() {
  StrAreaScope scope;
  const bool was_set = SysWordTest(kSysScrStat, kScrStatRecalc);
  SysWordSetBits(kSysScrStat, kScrStatRecalc, true);
  const int32_t target = StrToInt(TaskParam(kParamReset, 1));
  const Status status =
      RelationRecalc(static_cast<uint8_t>(std::clamp(target, 0, 255)), TaskParam(kParamSteps, 0));
  if (!was_set) SysWordSetBits(kSysScrStat, kScrStatRecalc, false);
  return status;
}

}  // namespace

Status StatStepsCommand(const CommandArgs& args) {
  StrAreaScope scope;
  const bool was_set = SysWordTest(kSysScrStat, kScrStatRecalc);
  SysWordSetBits(kSysScrStat, kScrStatRecalc, true);
  WinHandle window = kNoWindow;
  Status status = ScreenDefinitionOpen(args.Text(1), &window);
  if (status.ok()) {
    status = TaskRecalc();
    ScreenDefinitionClose(window);
  }
  if (!was_set) SysWordSetBits(kSysScrStat, kScrStatRecalc, false);
  return status;
}

uint16_t StatStepsHook(uint16_t action_class) {
  if (action_class != kFormConfirmed) return kNothing;
  return TaskRecalc().code();
}

StrRef ScreenFieldValue(StrRef name, int mode) { return FormFieldVariable(name, mode); }

Status WriteOutputLine(StrRef line) {
  StrAreaScope scope;
  const StrRef name = ExpandPath(OptionView(kOptOutput));
  if (name.IsStatus() || name.empty()) return kOk;
  uint16_t handle = 0;
  Status status = StreamOpen(name, kStreamAppend, &handle);
  if (!status.ok()) return status;
  const std::string text = std::string(line.view()) + "\r\n";
  status = StreamWriteText(handle, StreamSize(handle), StrView(text));
  StreamClose(handle);
  return status;
}

}  // namespace engine
