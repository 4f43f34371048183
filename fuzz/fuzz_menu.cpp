// Fuzz target: the input is a menu file, read once as an indented menu (FZMENU.PMT) and once as a
// record menu (FZMENU.PPN), each built into a menu bar on a headless window host. The task lines
// of the indented menu's options are then parsed by running the options with a task handler that
// starts nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/hooks.h"
#include "engine/core/string_slots.h"
#include "engine/shell/menus.h"
#include "engine/shell/run_state.h"
#include "engine/shell/task_line.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/window_host.h"
#include "engine/ui/window_layer.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

Status StartNothing(const ParsedTask&) { return kOk; }

// Loads the menu FZMENU from whichever of its files the scratch folder holds, and destroys it.
void LoadAndDestroy(WindowModel& model, bool run_options) {
  const MenuHandle menu = LoadMenu(StrLit("FZMENU"));
  if (menu == kNoMenu) return;
  if (run_options) {
    for (uint16_t k = 0; k < SlotCount(kGroupMenuTasks); ++k) (void)RunMenuOption(k);
  }
  model.DestroyMenu(menu);
}

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::ScratchClear();
  fuzz::LangSession lang;
  HeadlessHost host;
  WindowModel model{host};
  SetWindowHost(&model);
  SetTaskHandler(StartNothing);
  if (SlotSet(kGroupEnvironment, kEnvAppName, StrLit("FZMENU01:Fuzz")) != kOk) {
    fuzz::FuzzFail("the application name could not be set");
  }
  fuzz::ScratchWrite("FZMENU.PMT", bytes);
  LoadAndDestroy(model, true);
  std::filesystem::remove(std::filesystem::path(fuzz::ScratchFolder()) / "FZMENU.PMT");
  fuzz::ScratchWrite("FZMENU.PPN", bytes);
  LoadAndDestroy(model, false);
  RunStateRelease();
  HooksClear();
  SetTaskHandler(nullptr);
  WinLayerReset();
  SetWindowHost(nullptr);
  return 0;
}
