// The operations behind what a procedure run reaches, and their defaults.
#include "engine/proc/run_resources.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/string_slots.h"
#include "engine/data/dictionary.h"
#include "engine/data/exclusive_run.h"
#include "engine/lang/function_seams.h"
#include "engine/proc/procedure_windows.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

constexpr StrRef kRestoreSet = StrLit("RESTORE");

uint16_t FileSetDepth() { return SlotCount(kGroupOpenFileSets); }
Status RestoreFileSet() { return CurrentDataFileFunctions().OpenFileSet(kRestoreSet); }
uint16_t NoneOpen() { return 0; }
Status NothingToClose() { return kOk; }

uint16_t WindowCount() { return StackCount(); }
Status CloseNewestWindow() {
  const WinHandle top = StackTop();
  if (top == ProgressWindowHandle()) {
    ProgressClose();
  } else if (ProcWindowCount() > 0 && top == ProcWindowNewest()) {
    return ProcWindowClose();
  } else if (top != kNoWindow) {
    WinDestroy(top);
  }
  return kOk;
}

// The windows' pending events. While the progress window is open the user's input is taken too,
// so that its Cancel can stop the run; otherwise input stays for the form or WAIT that asks for
// it next.
Status WindowEvents() {
  if (ProgressIsOpen()) return ProgressCheck();
  WinDeliverQueued();
  return ProgressCancelled() ? kUserCanceled : kOk;
}

constexpr std::array<RunResource, kRunResourceKinds> kDefaults = {{
    {FileSetDepth, RestoreFileSet},
    {StructureDepth, RestoreStructure},
    {NoneOpen, NothingToClose},
    {WindowCount, CloseNewestWindow},
    {HeldRunLockCount, ReleaseNewestRunLock},
}};

// What this file keeps between calls, a part of the current engine.
struct RunResourcesState {
  std::array<RunResource, kRunResourceKinds> resources = kDefaults;
  EventPump pump = WindowEvents;
};

RunResourcesState& S() { return EnginePart<RunResourcesState>(); }

}  // namespace

void SetRunResource(RunResourceKind kind, RunResource resource) {
  const auto k = static_cast<size_t>(kind);
  S().resources[k] = resource.count && resource.close_newest ? resource : kDefaults[k];
}

void SetEventPump(EventPump pump) { S().pump = pump ? pump : WindowEvents; }

Status PumpEvents() { return S().pump(); }

OpenCounts CountOpen() {
  OpenCounts counts;
  for (int k = 0; k < kRunResourceKinds; ++k) counts.count[k] = S().resources[k].count();
  return counts;
}

Status CloseDownTo(const OpenCounts& counts) {
  Status first = kOk;
  for (int k = 0; k < kRunResourceKinds; ++k) {
    const RunResource& resource = S().resources[k];
    for (uint16_t open = resource.count(); open > counts.count[k];) {
      const Status status = resource.close_newest();
      if (first.ok() && status.IsError()) first = status;
      const uint16_t now = resource.count();
      if (status.IsError() || now >= open) break;
      open = now;
    }
  }
  (void)PumpEvents();  // lets the display catch up; its answer changes nothing here
  return first;
}

}  // namespace engine
