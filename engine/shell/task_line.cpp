// Task lines and the dispatchers.
#include "engine/shell/task_line.h"

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/core/waits.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/shell/run_state.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct TaskLineState {
  // The handler RunTaskLine gives each parsed line to; while it is null, lines go to DispatchTask.
  TaskHandler task_handler = nullptr;
  // The entries DispatchTask searches before the engine's; only the span is kept, so the caller
  // must keep its storage alive.
  std::span<const TaskEntry> application_tasks;
};

// The state belongs to the current engine, so each engine keeps its own handler and application
// tasks.
TaskLineState& S() { return EnginePart<TaskLineState>(); }

// The separator is a blank when the line has one, else a comma: "Report sales,x" splits at the
// blank and gives the argument "sales,x", while "Report,sales" has no blank and splits at the
// comma.
char TaskSeparator(StrRef line) { return StrFindChar(line, 0, ' ', false) != kNothing ? ' ' : ','; }

// The line with every innermost [expression] replaced by its value; a failing expression is
// answered as a status value.
StrRef ReplaceBrackets(StrRef line) {
  StrAreaScope scope;
  StrRef text = line;
  uint16_t from = 0;
  while (true) {
    // Taking the first ']' after `from` and then the last '[' before it always picks an innermost
    // pair. In "a[b[1]c]" the inner "[1]" is replaced first, and a later pass then finds the outer
    // pair, whose text is now plain.
    const uint16_t close = StrFindChar(text, from, ']', true);
    if (close == kNothing) break;
    const uint16_t open = StrFindLast(StrSub(text, 0, close), StrLit("["), FindKind::kAnyOf);
    // A ']' with no '[' before it stays as text, and the search goes on after it.
    if (open == kNothing) {
      from = close + 1;
      continue;
    }
    ValueKind kind;
    const Status status = Evaluate(StrSub(text, open + 1, close - open - 1), &kind);
    if (IsEvalFailure(status)) return scope.Return(StrError(status));
    // Evaluate leaves its result on top of the string area. A string is used as it is; a number is
    // converted to text first.
    StrRef value = kind == ValueKind::kString ? StrAreaTop() : NumberToText(NumberAt(StrAreaTop()));
    value = StrTrim(value, kTrimBoth);
    if (kind == ValueKind::kNumber && value.empty()) value = StrLit("0");
    StrRef rebuilt = StrFormat(kMaxStrLen, StrLit("%s%s%s"),
                               {StrSub(text, 0, open), value, StrSub(text, close + 1, -1)});
    if (rebuilt.IsStatus()) return scope.Return(rebuilt);
    // The rebuilt line is moved down to the scope's mark. This frees the temporaries of earlier
    // passes, so the area does not grow with each bracket.
    text = StrAreaReturn(scope.mark(), rebuilt);
    if (text.IsStatus()) return scope.Return(text);
    // The search resumes just after the inserted value, so brackets inside a value are never
    // evaluated. With "x[a]y" and a value "q", from = 1 + 1 = 2, which is the 'y'.
    from = static_cast<uint16_t>(open + value.len);
  }
  return scope.Return(text);
}

}  // namespace

ParsedTask ParseTaskLine(StrRef line) {
  ParsedTask task;
  // A status given as the line is passed on as the result, unparsed.
  if (line.IsStatus()) {
    task.status = StrCheck(line);
    return task;
  }
  StrAreaScope scope;
  const StrRef text = ReplaceBrackets(line);
  if (text.IsStatus()) {
    task.status = StrCheck(text);
    return task;
  }
  const char sep = TaskSeparator(text);
  task.code = TaskCode(ListField(text, sep, 1));
  // An unknown name keeps kBadInputData (163) apart from a failed bracket: RunTaskLine still hands
  // it to the handler, and RunSteps turns it into TaskUndefined.
  if (task.code == 0) {
    task.status = kBadInputData;
    return task;
  }
  // The argument is returned through the scope, so it outlives the release of the bracket
  // temporaries.
  task.argument = scope.Return(ListDeleteField(text, sep, 1));
  if (task.argument.IsStatus()) {
    task.status = StrCheck(task.argument);
    task.argument = StrLit("");
  }
  return task;
}

StrRef TaskLineFor(StrRef text, uint16_t code) {
  if (text.IsStatus()) return text;
  StrAreaScope scope;
  // Example: TaskLineFor("Cust", kTaskMantMain) gives "MantMain Cust", while a text that already
  // starts with a task name comes back unchanged.
  if (TaskCode(ListField(text, TaskSeparator(text), 1)) != 0) return scope.Return(text);
  return scope.Return(StrFormat(text.len + 390u, StrLit("%s %s"), {TaskName(code), text}));
}

void SetApplicationTasks(std::span<const TaskEntry> tasks) { S().application_tasks = tasks; }

void SetTaskHandler(TaskHandler handler) { S().task_handler = handler; }

TaskHandler CurrentTaskHandler() { return S().task_handler; }

Status RunTaskLine(StrRef line) {
  StrAreaScope scope;
  const ParsedTask task = ParseTaskLine(line);
  // Only an unknown name (163) still reaches the handler, where dispatch reports it as undefined;
  // any other parse failure ends here.
  if (!task.status.ok() && task.status != kBadInputData) return task.status;
  const Status status = S().task_handler ? S().task_handler(task) : DispatchTask(task);
  // The task is over: what it held for other copies of the program is given back.
  BeforeWait();
  return status;
}

Status DispatchTask(const ParsedTask& task) {
  // The run state is checked before every task; a refusal returns without running anything.
  const Status status = RunState(kRunCheck);
  if (!status.ok()) return status;
  // A failed parse skips the application's table, so DefaultDispatch answers TaskUndefined for it.
  const TaskEntry* own = task.status.ok() ? FindTask(S().application_tasks, task.code) : nullptr;
  return own ? RunTaskEntry(*own, task.argument) : DefaultDispatch(task);
}

Status DefaultDispatch(const ParsedTask& task) {
  const TaskEntry* entry = task.status.ok() ? EngineTask(task.code) : nullptr;
  return entry ? RunTaskEntry(*entry, task.argument) : TaskUndefined();
}

Status WindowTaskLine(StrRef line, uint16_t code) {
  StrAreaScope scope;
  const ParsedTask task = ParseTaskLine(TaskLineFor(line, code));
  if (!task.status.ok() && task.status != kBadInputData) return task.status;
  const TaskEntry* entry = task.status.ok() ? EngineTask(task.code) : nullptr;
  // Only entries with an in_window task can run inside a window; every other line answers
  // kSyntaxError.
  return entry && entry->in_window ? entry->in_window(task.argument) : Status(kSyntaxError);
}

Status RunSteps(StrRef list, uint16_t* start, StrRef stop_codes) {
  StrAreaScope outer;
  // A copy, so that the steps may change whatever the list was read from.
  Status status = StrAreaPushCopy(list);
  if (!status.ok()) return status;
  list = StrAreaTop();
  StrAreaScope scope;
  // A null start, or one pointing at 0, begins at item 1.
  uint16_t i = (start && *start) ? *start : 1;
  const uint16_t count = ListCount(list, ',');
  while (status.ok() && i <= count) {
    // Each step's temporaries are released before the next step, while the copy of the list, held
    // under `outer`, stays.
    StrAreaRelease(scope.mark());
    const StrRef line = EvalText(ListField(list, ',', i));
    if (line.IsStatus()) {
      status = StrCheck(line);
      break;
    }
    const ParsedTask task = ParseTaskLine(line);
    if (!task.status.ok()) {
      status = task.status == kBadInputData ? TaskUndefined() : task.status;
      break;
    }
    // Each byte of stop_codes is compared with the task code as a char.
    if (stop_codes.view().find(static_cast<char>(task.code)) != std::string_view::npos) {
      status = kUndefWarning;
      break;
    }
    status = DefaultDispatch(task);
    ++i;
  }
  // A dispatched step counts even when it failed, but a step stopped before dispatch does not. If
  // item 3 has a stop code, *start is 2; if item 3's task fails, *start is 3.
  if (start) *start = static_cast<uint16_t>(i - 1);
  return status;
}

}  // namespace engine
