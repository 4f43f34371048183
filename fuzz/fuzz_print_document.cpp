// Fuzz target: the input is a print document (a PDC file), run to a text file and to a PDF file
// with the output commands, the data-file functions and a headless window host. What it prints
// is not checked; nothing may crash, leak, or leave a device or window open.
#include <cstddef>
#include <cstdint>

#include "engine/core/error_latch.h"
#include "engine/output/print_document.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kDevices[] = {"out.txt /LP:20", "out.pdf /LP:20"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  fuzz::ScratchClear();
  fuzz::ScratchWrite("FUZZ.PDC", {reinterpret_cast<const char*>(data), size});
  fuzz::LangSession lang;
  fuzz::ProcSession session;
  for (const char* device : kDevices) {
    LatchClear();
    DetailClear();
    DocumentRunArgs args;
    args.device_text = device;
    args.document = "FUZZ";
    args.progress_mode = "NONE";
    (void)DocumentRun(args);
  }
  return 0;
}
