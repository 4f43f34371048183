// Task lines and the task dispatcher. Everything the user starts (a menu option, a line of the
// INPUT script, the RUN option, a step of a list of steps, an option inside a window) is a task
// line: a task name, a separator and its argument. The dispatcher checks the run state before
// every task line it is given, then runs the application's entry for the task (task_table.h) or
// else the engine's; lists of steps and options inside windows use the engine's entries only.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/shell/task_table.h"

namespace engine {

struct ParsedTask {
  uint16_t code = 0;  // 0 when the name is not a task name
  Status status;      // 0, 163 for an unknown name, or the failure of a bracket expression
  StrRef argument{"", 0};
};

// Parses a line: every innermost [expression] is replaced by its value as trimmed text (an
// empty number by "0"); the separator is a blank when the line holds one outside quotes, else a
// comma; field 1 is the task name and the rest after the separator the argument (a pushed
// temporary). A name not in the list gives code 0, status 163 and an empty argument.
ParsedTask ParseTaskLine(StrRef line);
// `text` when its first field is a task name, else the name of task `code`, a blank and the
// text. Pushes one temporary.
StrRef TaskLineFor(StrRef text, uint16_t code);

// The application's own task entries, which come before the engine's (a span the caller keeps
// alive; the empty span removes them).
void SetApplicationTasks(std::span<const TaskEntry> tasks);

// What takes every task line that RunTaskLine parses: DispatchTask unless a handler is set (a
// test may watch the lines this way).
using TaskHandler = Status (*)(const ParsedTask& task);
void SetTaskHandler(TaskHandler handler);
TaskHandler CurrentTaskHandler();

// Parses the line and hands it to the task handler. A bracket expression that fails ends it with
// its status, the task unrun.
[[nodiscard]] Status RunTaskLine(StrRef line);

// The dispatcher of task lines: the run-state check (a changed run state file refuses the task
// with 139), then the application's entry for the task, else DefaultDispatch.
[[nodiscard]] Status DispatchTask(const ParsedTask& task);

// The engine's entries: AcceptRun, MantAux, PrcExec, Report, Reorg, Copy, FileTrans, Help,
// FontSet and ExpEval. Every other code, and any parse failure, is 163 with message 0031 as
// detail text.
[[nodiscard]] Status DefaultDispatch(const ParsedTask& task);

// The dispatcher of options inside a window: a line that does not start with a task name is
// taken as an argument of task `code`. Accept and AcceptRun open an accept form, MantMain a
// maintenance window, ExpEval evaluates the first comma field of its argument; anything else is
// 147 (SINTAXERROR).
[[nodiscard]] Status WindowTaskLine(StrRef line, uint16_t code);

// Runs the comma list of steps from item *start (1 when null): each item is evaluated as a text
// expression giving a task line, which is parsed and given to DefaultDispatch (never to the
// application's entries). A step whose task code is one of the bytes of `stop_codes` stops the
// list with 124; the first failure stops it too. *start receives the number of the last item
// run.
[[nodiscard]] Status RunSteps(StrRef list, uint16_t* start, StrRef stop_codes);

}  // namespace engine
