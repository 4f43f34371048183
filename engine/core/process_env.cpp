// The process-wide current ProcessEnv.
#include "engine/core/process_env.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct ProcessEnvState {
  ProcessEnv* env = nullptr;
};

ProcessEnvState& S() { return EnginePart<ProcessEnvState>(); }
}  // namespace

ProcessEnv& CurrentProcessEnv() { return S().env ? *S().env : PlatformProcessEnv(); }

void SetProcessEnv(ProcessEnv* env) { S().env = env; }

}  // namespace engine
