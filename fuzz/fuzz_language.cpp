// Fuzz target: the input is the English language file (QN_LANG_EN.MSJ), which replaces texts of
// the message catalogue. It is loaded, and messages are looked up: the built-in codes, codes with
// default texts, the application's range, the status and error-report texts, and messages used as
// formats.
#include <cstddef>
#include <cstdint>

#include "engine/core/error_latch.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "fuzz/fuzz_support.h"

namespace engine {
namespace {

constexpr uint16_t kCodesLookedUp = 64;
// Success, a warning, 121 and 126 (the detail text), a cancel, failures, and the latched code.
constexpr uint16_t kStatusesShown[] = {0, 1, 121, 122, 126, 145, 164, 0xFFFF};
constexpr StrRef kAppCatalogue = StrLit("1000 First\t1001 \"Quoted\tTab\"\t1255 Last");

void LookUp() {
  StrAreaScope scope;
  for (uint16_t code = 0; code <= kCodesLookedUp; ++code) {
    (void)Message(code);
    (void)StrFormat(kMaxStrLen, Message(code), {StrLit("A.DAT"), int64_t{7}});
  }
  for (uint16_t code : {999, 1000, 1001, 1255, 1256, 9999}) (void)Message(code);
  (void)Message(StrLit("0031 Process not defined"));
  (void)Message(StrLit("1001 Delete?"));
  (void)Message(StrLit("Not a code"));
  (void)ReportStatus(kFileNotFound, StrLit("A.DAT"));
  for (uint16_t code : kStatusesShown) {
    (void)StatusText(code);
    (void)ErrorReportText(code);
  }
  DetailClear();
}

}  // namespace
}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  fuzz::ScratchClear();
  fuzz::ScratchWrite("QN_LANG_EN.MSJ", {reinterpret_cast<const char*>(data), size});
  fuzz::LangSession lang;
  if (SlotSet(kGroupEnvironment, kEnvLanguage, StrLit("EN")) != kOk) {
    fuzz::FuzzFail("the language code could not be set");
  }
  SetAppCatalogue(kAppCatalogue);
  (void)LanguageLoad();
  LookUp();
  SetAppCatalogue(StrLit(""));
  return 0;
}
