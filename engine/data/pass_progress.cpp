// The progress of data-file passes before the window layer's is installed.
#include "engine/data/pass_progress.h"

#include "engine/core/engine.h"

namespace engine {

namespace {

class NoProgress final : public PassProgress {
 public:
  Status Open(uint32_t) override { return kOk; }
  Status Step() override { return kOk; }
  Status Text(StrRef) override { return kOk; }
  Status Check() override { return kOk; }
  void Close() override {}
};

// What this file keeps between calls, a part of the current engine.
struct PassProgressState {
  NoProgress no_progress;
  PassProgress* current = &no_progress;
};

PassProgressState& S() { return EnginePart<PassProgressState>(); }

}  // namespace

void SetPassProgress(PassProgress* progress) {
  S().current = progress ? progress : &S().no_progress;
}

PassProgress& CurrentPassProgress() { return *S().current; }

}  // namespace engine
