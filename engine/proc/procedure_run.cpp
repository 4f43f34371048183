// ProcedureRun, the procedure task and the start and stop of the procedure subsystem.
#include "engine/proc/procedure_run.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/variables.h"
#include "engine/proc/command_chain.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/proc/procedure_windows.h"
#include "engine/proc/run_resources.h"

namespace engine {

namespace {

// Layout of the task parameter: field 1 is the ';' list of files, field 2 the function, and fields
// 3 onward are expression files, as in "main.prc;lib.prc,Start,init.exp".
constexpr char kTaskSeparator = ',';
constexpr char kFileSeparator = ';';
constexpr uint16_t kTaskFiles = 1;
constexpr uint16_t kTaskFunction = 2;
constexpr uint16_t kTaskFirstExpressionFile = 3;

// Runs nested inside each other by CALL, EXEC$ or a command; bounded so that a function calling
// itself for ever ends with a status instead of exhausting the process stack.
constexpr uint16_t kRunNestingLimit = 256;
// What this file keeps between calls, a part of the current engine.
struct ProcedureRunState {
  // Count of runs active at once, raised and lowered only by NestedRun.
  uint16_t nesting = 0;
};

ProcedureRunState& S() { return EnginePart<ProcedureRunState>(); }

// Lowers the count on every return path of ProcedureRunWith.
struct NestedRun {
  NestedRun() { ++S().nesting; }
  ~NestedRun() { --S().nesting; }
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;
};

// Frees the procedure whose block is `block`, wherever its number went meanwhile.
Status FreeCompiled(const void* block) {
  CompiledProcedure record;
  for (uint16_t n = ProcedureCount(); n-- > 0;) {
    if (ProcedureGet(n, &record) && record.block == block) return ProcedureFree(n);
  }
  return kInternalError;
}

// Compiles a file and answers the block of its record.
Status Compile(StrRef file, const void** block) {
  uint16_t number = kNothing;
  const Status status = ProcedureCompile(file, &number);
  if (!status.ok()) return status;
  CompiledProcedure record;
  if (!ProcedureGet(number, &record)) return kInternalError;
  *block = record.block;
  return kOk;
}

StrRef TaskItem(StrRef list, char separator, uint16_t n) {
  return StrUnquote(StrTrim(ListField(list, separator, n), kTrimBoth));
}

}  // namespace

Status ProcedureRunWith(StrRef function, StrRef file, uint16_t flags, const CallArguments& args) {
  // A status passed in place of a name is taken as empty.
  if (function.IsStatus()) function = StrLit("");
  if (file.IsStatus()) file = StrLit("");
  if (function.empty() && file.empty()) return kSyntaxError;
  // Checked before NestedRun, so the run that would make 257 nested runs fails with out of memory
  // latched.
  if (S().nesting >= kRunNestingLimit) {
    LatchRecord(kLatchFirst, kSiteExecRunTime, kOutOfMemory);
    return ReportStatus(kOutOfMemory, function.empty() ? file : function);
  }
  const NestedRun nested;
  // Taken before compiling, so that with kRunLocal the variables the run made are released
  // afterwards.
  const VarSnapshot snapshot = VarMark();
  const void* compiled = nullptr;
  if (!file.empty()) {
    const Status status = Compile(file, &compiled);
    if (!status.ok()) return status;
  }
  Status status = kOk;
  uint16_t number = 0;
  uint16_t start = 0;
  if (function.empty()) {
    // Without a function, the file must have been given, and the file just compiled is the newest
    // procedure.
    number = ProcedureCount() - 1;
  } else if (!ProcedureFindFunction(function, &number, &start)) {
    LatchRecord(kLatchFirst, kSiteExecRunTime, kSyntaxError);
    status = ReportStatus(kSyntaxError, function);
  }
  if (status.ok()) status = ProcedureExecute(number, start, flags, function.empty(), args);
  // The compiled file is freed after the run whatever its status; a failure to free counts only
  // when nothing failed before.
  if (compiled) {
    const Status freed = FreeCompiled(compiled);
    if (status.ok()) status = freed;
  }
  if (flags & kRunLocal) {
    const Status released = VarRelease(snapshot);
    if (status.ok()) status = released;
  }
  return status;
}

Status ProcedureRun(StrRef function, StrRef file, uint16_t flags) {
  CallArguments none;
  // Set to the current count, so that LOCALVARS in this run finds no arguments.
  none.base = SlotCount(kGroupArguments);
  return ProcedureRunWith(function, file, flags, none);
}

Status ProcedureTask(StrRef parameter) {
  if (parameter.IsStatus()) return StrCheck(parameter);
  StrAreaScope scope;
  Status status = kOk;
  const uint16_t items = ListCount(parameter, kTaskSeparator);
  // The expression files are evaluated first, in order, stopping at the first failure.
  for (uint16_t n = kTaskFirstExpressionFile; n <= items && status.ok(); ++n) {
    status = EvalExpressionFile(TaskItem(parameter, kTaskSeparator, n));
  }
  if (!status.ok()) return status;

  const StrRef files = StrTrim(ListField(parameter, kTaskSeparator, kTaskFiles), kTrimBoth);
  std::vector<const void*> compiled;
  // Files n down to 2 are compiled first and file 1 by ProcedureRun last, so earlier files are
  // newer. With "a;b;c", a function that both a and b define is found in a.
  for (uint16_t n = ListCount(files, kFileSeparator); n >= 2 && status.ok(); --n) {
    const void* block = nullptr;
    status = Compile(TaskItem(files, kFileSeparator, n), &block);
    if (status.ok()) compiled.push_back(block);
  }
  if (status.ok()) {
    status = ProcedureRun(TaskItem(parameter, kTaskSeparator, kTaskFunction),
                          TaskItem(files, kFileSeparator, 1), kRunLocal);
  }
  // Freed in the reverse order of their compiles; the first failure to free counts only when
  // nothing failed before.
  for (auto it = compiled.rbegin(); it != compiled.rend(); ++it) {
    const Status freed = FreeCompiled(*it);
    if (status.ok()) status = freed;
  }
  (void)PumpEvents();  // lets the display catch up; its answer changes nothing here
  return status;
}

void ProceduresStart() {
  RegisterHookAs<ProcedureRunner>(ProcedureRun, kHookProcedure);
  EngineCommandsInstall();
}

void ProceduresStop() {
  ProceduresFreeAll();
  ProcWindowsReset();
  CommandHandlersClear();
  // Removed only while the hook is still this function, so a runner registered in its place stays.
  if (HookAs<ProcedureRunner>(kHookProcedure) == ProcedureRun) {
    RegisterHook(nullptr, kHookProcedure);
  }
}

}  // namespace engine
