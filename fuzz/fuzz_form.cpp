// Fuzz target: the input's first line is a field specification, its other lines the lines of a
// screen file. The specification is built into a form on a headless host, every field is given a
// value and read back through its variable, the fields are checked and recomputed and the results
// collected; then it runs as a dialog that a short key script fills and confirms. The screen lines
// are built into a screen of their own. Nothing may crash, leak or leave a window behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/string_area.h"
#include "engine/lang/variables.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/forms.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/screen_extent.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_host.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

// Builds the form on a dialog of its own, exercises its fields and closes it again.
void Exercise(StrRef spec) {
  SetExtentOverride(ScreenExtent{60, 20, 0, 0, 0, 0});
  const WinHandle window = WinOpen({.kind = kKindDialog, .title = StrLit("Fuzz")});
  ResetExtentOverride();
  if (window == kNoWindow) return;
  if (AcceptWinSelect(spec, kLayoutFitExtent).ok()) {
    (void)ScreenSetWin(2);
    const FormScreen* screen = CurrentFormScreen();
    for (uint16_t n = 1; screen && n <= screen->fields.size(); ++n) {
      StrAreaScope scope;
      (void)FormFieldStore(n, StrLit("12"), kStoreTyped);
      (void)FormFieldCheck(n);
      (void)FormFieldRecompute(n);
      (void)FormFieldText(n);
      const std::string name = screen->fields[n - 1].name;
      (void)VarPush(StrView(name));
    }
    (void)FormNavigationList();
    (void)CollectFormResults(kKeyEnter);
    FormWindowClose(window);
  }
  WinDestroy(window);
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
  const size_t end = bytes.find('\n');
  const std::string spec(bytes.substr(0, end));
  std::vector<std::string> lines;
  for (size_t at = end; at != std::string_view::npos && at < bytes.size();) {
    const size_t next = bytes.find('\n', at + 1);
    lines.emplace_back(bytes.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    at = next;
  }
  fuzz::ScratchClear();
  fuzz::LangSession lang;
  HeadlessHost host;
  WindowModel model{host};
  SetWindowHost(&model);
  SetDefaultScreen(80, 24, 0, 0, 0);
  FormsInstall();
  SetNameResolver(&FormFieldVariable);
  Exercise(fuzz::InputText(reinterpret_cast<const uint8_t*>(spec.data()), spec.size()));
  // As a dialog: two fields typed and Enter pressed until the script runs out.
  (void)host.QueueScript("text:7\nEnter\ntext:x\nEnter\nEnter\nEsc\n");
  (void)AcceptForm(StrLit("Fuzz"),
                   fuzz::InputText(reinterpret_cast<const uint8_t*>(spec.data()), spec.size()));
  SetExtentOverride(ScreenExtent{60, 20, 0, 0, 0, 0});
  const WinHandle window = WinOpen({.kind = kKindMantDlg, .title = StrLit("Lines")});
  ResetExtentOverride();
  if (window != kNoWindow) {
    if (ScreenFromLines(lines, "", "FUZZ").ok()) FormWindowClose(window);
    WinDestroy(window);
  }
  if (StackCount() != 0) fuzz::FuzzFail("a form left a window open");
  if (CurrentFormWindow() != nullptr) fuzz::FuzzFail("a form left its engine window behind");
  SetNameResolver(nullptr);
  FormsReset();
  WinLayerReset();
  ScreenGeometryReset();
  SetWindowHost(nullptr);
  return 0;
}
