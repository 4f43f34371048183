// The user's request to stop a long computation that runs inside one step of the program (a loop
// inside one expression), asked for by the layer that owns the windows. Without a poll installed
// nothing is ever asked and nothing is cancelled.
#pragma once

#include "engine/core/status.h"

namespace engine {

// Answers 122 (User Canceled) once the user asked to stop, else 0.
using CancelPoll = Status (*)();
// Installs the poll; null removes it.
void SetCancelPoll(CancelPoll poll);
[[nodiscard]] Status PollCancel();

}  // namespace engine
