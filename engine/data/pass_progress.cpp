// The progress of data-file passes before the window layer's is installed.
#include "engine/data/pass_progress.h"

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

NoProgress g_no_progress;
PassProgress* g_current = &g_no_progress;

}  // namespace

void SetPassProgress(PassProgress* progress) { g_current = progress ? progress : &g_no_progress; }

PassProgress& CurrentPassProgress() { return *g_current; }

}  // namespace engine
