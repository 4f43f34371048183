// The poll for the user's request to stop.
#include "engine/core/user_cancel.h"

namespace engine {

namespace {

CancelPoll g_poll = nullptr;

}  // namespace

void SetCancelPoll(CancelPoll poll) { g_poll = poll; }

Status PollCancel() { return g_poll ? g_poll() : Status(kOk); }

}  // namespace engine
