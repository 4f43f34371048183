// The shell's side of accept forms: the OUTPUT file of the command line, to which a confirmed
// form appends its values as one line (AcceptTask and the screen-field variables are declared
// with the other task entries).
#pragma once

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// Appends the line and CR LF to the OUTPUT file; nothing without one.
[[nodiscard]] Status WriteOutputLine(StrRef line);

}  // namespace engine
