// Fuzz target: the input is a procedure file, compiled and run as a whole run with the engine's
// commands, the data-file functions and a headless window host. The event pump that the executor
// calls before every statement cancels the run after kStepLimit statements, so that a loop in the
// input ends.
#include <cstddef>
#include <cstdint>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/streams.h"
#include "engine/data/data_functions.h"
#include "engine/data/data_start.h"
#include "engine/data/field_ref.h"
#include "engine/lang/function_seams.h"
#include "engine/proc/procedure_run.h"
#include "engine/proc/run_resources.h"
#include "engine/proc/system_services.h"
#include "engine/ui/fonts.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/screen_extent.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_host.h"
#include "engine/ui/window_layer.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

constexpr StrRef kProcedureFile = StrLit("FUZZ.PRC");
constexpr uint32_t kStepLimit = 10000;

uint32_t g_steps = 0;

// The executor's default pump (the window events, the progress window's cancel), which in
// addition cancels the run once it has taken kStepLimit statements.
Status BoundedPump() {
  if (++g_steps > kStepLimit) return kUserCanceled;
  if (ProgressIsOpen()) return ProgressCheck();
  WinDeliverQueued();
  return ProgressCancelled() ? kUserCanceled : kOk;
}

// The procedure subsystem with the window layer on a headless host, started as the procedure
// tests start it and put back to its defaults at the end.
class ProcSession {
 public:
  ProcSession() {
    ProceduresStart();
    InstallFieldAccess();
    InstallDataFunctions();
    SetWindowHost(&model_);
    WinLayerReset();
    ScreenGeometryReset();
    FontsClear();
    SetDefaultScreen(80, 24, 0, 0, 0);
    g_steps = 0;
    SetEventPump(BoundedPump);
  }
  ~ProcSession() {
    (void)DataStop();
    ProceduresStop();
    SetEventPump(nullptr);
    for (RunResourceKind kind : {RunResourceKind::kFileSets, RunResourceKind::kStructures,
                                 RunResourceKind::kDevices, RunResourceKind::kWindows}) {
      SetRunResource(kind, {});
    }
    SetDataFileFunctions(nullptr);
    SetPathExpander(nullptr);
    ProgressClose();
    WinLayerReset();
    SetWindowHost(nullptr);
    ScreenGeometryReset();
    SetDefaultScreen(80, 25, 0, 0, 0);
    FontsClear();
    HooksClear();
    StreamCloseAll();
  }
  ProcSession(const ProcSession&) = delete;
  ProcSession& operator=(const ProcSession&) = delete;

 private:
  HeadlessHost host_;
  WindowModel model_{host_};
};

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  fuzz::ScratchClear();
  fuzz::ScratchWrite(kProcedureFile.view(), {reinterpret_cast<const char*>(data), size});
  fuzz::LangSession lang;
  {
    ProcSession session;
    LatchClear();
    DetailClear();
    (void)ProcedureRun(StrLit(""), kProcedureFile, kRunLocal);
  }
  return 0;
}
