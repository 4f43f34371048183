// Fuzz target: the input is a procedure file, compiled and run as a whole run with the engine's
// commands, the data-file functions and a headless window host (fuzz::ProcSession, whose event pump
// cancels a run that takes too many statements).
#include <cstddef>
#include <cstdint>

#include "engine/core/error_latch.h"
#include "engine/proc/procedure_run.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr engine::StrRef kProcedureFile = engine::StrLit("FUZZ.PRC");

}  // namespace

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
    fuzz::ProcSession session;
    LatchClear();
    DetailClear();
    (void)ProcedureRun(StrLit(""), kProcedureFile, kRunLocal);
  }
  return 0;
}
