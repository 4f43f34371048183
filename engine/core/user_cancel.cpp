// The poll for the user's request to stop.
#include "engine/core/user_cancel.h"

#include "engine/core/engine.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct UserCancelState {
  CancelPoll poll = nullptr;
};

UserCancelState& S() { return EnginePart<UserCancelState>(); }

}  // namespace

void SetCancelPoll(CancelPoll poll) { S().poll = poll; }

Status PollCancel() { return S().poll ? S().poll() : Status(kOk); }

}  // namespace engine
