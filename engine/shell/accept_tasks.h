// The shell's side of accept forms: the OUTPUT file of the command line, to which a confirmed
// form appends its values as one line, and the STATSTEPS command, which runs under a screen's
// task parameters (AcceptTask and the screen-field variables are declared with the other task
// entries).
#pragma once

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/proc/command_chain.h"

namespace engine {

// Appends the line and CR LF to the OUTPUT file; nothing without one.
[[nodiscard]] Status WriteOutputLine(StrRef line);

// _SCRSTAT bit set while STATSTEPS runs.
inline constexpr uint16_t kScrStatRecalc = 2;

// STATSTEPS 'file;screen[,section]': with the screen of that definition open (its task
// parameters in force), the recalculation pass into the file of the first item of RESET$ with
// the tasks of STEPS$.
[[nodiscard]] Status StatStepsCommand(const CommandArgs& args);

// The handler of hook slot 7 (a TaskWindowHook) that both programs register: when the form is
// confirmed, the recalculation pass into the file of the first item of RESET$ with the tasks of
// the current task's STEPS$.
uint16_t StatStepsHook(uint16_t action_class);

}  // namespace engine
