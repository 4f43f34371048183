// The task table: the names of the tasks, whose positions are their codes, and what the engine
// does with a task line of each code: the task it runs when the line comes from a menu, the INPUT
// script, the RUN option or a list of steps; the one it runs when the line is an option inside a
// window; and how a failure reaches the user. An application module adds or replaces the entries
// of its own tasks through its Application record (application.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// Task code n is the position of the task's name here (from 1); names are compared exactly.
inline constexpr std::string_view kTaskNames[] = {
    "Menu",      "Accept",    "AcceptRun", "MantAux",    "MantMain", "MantAuto", "MantMovs",
    "LnManMain", "LnNavMain", "PrcExec",   "Report",     "Reorg",    "Copy",     "FileTrans",
    "Help",      "Perform",   "FontSet",   "WizzSelect", "ExpEval"};
inline constexpr uint16_t kTaskCount = static_cast<uint16_t>(std::size(kTaskNames));
inline constexpr uint16_t kTaskMenu = NameNumber(kTaskNames, "Menu");
inline constexpr uint16_t kTaskAccept = NameNumber(kTaskNames, "Accept");
inline constexpr uint16_t kTaskAcceptRun = NameNumber(kTaskNames, "AcceptRun");
inline constexpr uint16_t kTaskMantAux = NameNumber(kTaskNames, "MantAux");
inline constexpr uint16_t kTaskMantMain = NameNumber(kTaskNames, "MantMain");
inline constexpr uint16_t kTaskLnManMain = NameNumber(kTaskNames, "LnManMain");
inline constexpr uint16_t kTaskLnNavMain = NameNumber(kTaskNames, "LnNavMain");
inline constexpr uint16_t kTaskPrcExec = NameNumber(kTaskNames, "PrcExec");
inline constexpr uint16_t kTaskReport = NameNumber(kTaskNames, "Report");
inline constexpr uint16_t kTaskReorg = NameNumber(kTaskNames, "Reorg");
inline constexpr uint16_t kTaskCopy = NameNumber(kTaskNames, "Copy");
inline constexpr uint16_t kTaskFileTrans = NameNumber(kTaskNames, "FileTrans");
inline constexpr uint16_t kTaskHelp = NameNumber(kTaskNames, "Help");
inline constexpr uint16_t kTaskPerform = NameNumber(kTaskNames, "Perform");
inline constexpr uint16_t kTaskFontSet = NameNumber(kTaskNames, "FontSet");
inline constexpr uint16_t kTaskExpEval = NameNumber(kTaskNames, "ExpEval");

// The message shown for a task that is not defined ("Process not defined").
inline constexpr uint16_t kTaskUndefinedMessage = 31;

// The code of a task name; 0 when it is none.
uint16_t TaskCode(StrRef name);
// The name of a task code (a view); the empty string for a code without one.
StrRef TaskName(uint16_t code);

using TaskFn = Status (*)(StrRef argument);

// How a failure of a task run from a menu, a script or a list of steps reaches the user (an option
// inside a window always answers its status).
enum class TaskFailure : uint8_t {
  kReturned,   // the status is the task's result; whoever started it shows it
  kShownHere,  // shown at once (above 121), and the task answers 0
};

struct TaskEntry {
  uint16_t code = 0;
  TaskFn run = nullptr;        // null: "Process not defined" (163)
  TaskFn in_window = nullptr;  // null: 147 (SINTAXERROR)
  TaskFailure failure = TaskFailure::kReturned;
};

// The engine's entry of a task code; null when the engine has none.
const TaskEntry* EngineTask(uint16_t code);
// The entry of `code` among `entries`; null when there is none.
const TaskEntry* FindTask(std::span<const TaskEntry> entries, uint16_t code);
// Runs the entry's `run` task as its failure rule says; "Process not defined" without one.
[[nodiscard]] Status RunTaskEntry(const TaskEntry& entry, StrRef argument);
// 163 reported with message 0031 ("Process not defined").
[[nodiscard]] Status TaskUndefined();

// Tasks the application modules give their own task lines.
// MantMain: the file maintenance window with the option bits of a top-level task.
[[nodiscard]] Status OpenMaintenanceWindow(StrRef argument);
// LnNavMain: the document window in navigation mode (the journal).
[[nodiscard]] Status OpenJournal(StrRef argument);
// LnManMain: the document window as a maintenance dialog with the documents toolbar.
[[nodiscard]] Status OpenDocumentDialog(StrRef argument);
// A task that is accepted and does nothing.
[[nodiscard]] Status TaskAccepted(StrRef argument);

}  // namespace engine
