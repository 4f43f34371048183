// What every fuzz target shares: one scratch folder per process (made current, emptied before
// each input, removed at exit or, after a crash, by the next target that starts), the platform's
// file system confined to that folder so that no input can reach a file outside it, system services
// that run no command and never pause, and the start and stop of the engine's memory and language
// around each input, which fails loudly when an input leaves a tracked block behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/str_ref.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/window_layer.h"

namespace engine::fuzz {

// Makes the scratch folder and the current folder, installs the confined file system and the
// quiet system services and points TEMP at the folder. Called once, from LLVMFuzzerInitialize.
void FuzzProcessStart();
// As FuzzProcessStart; but when ORVENDAL_FUZZ_SEEDS names a folder, `write` fills it with the
// target's seeds (the path taken before the scratch folder becomes current) and the process ends.
void FuzzProcessStartOrWriteSeeds(void (*write)(const std::filesystem::path& folder));
// The scratch folder's path, without a trailing separator.
const std::string& ScratchFolder();
// Removes everything inside the scratch folder.
void ScratchClear();
// Writes a file of the scratch folder whole.
void ScratchWrite(std::string_view name, std::string_view bytes);
// A file of the scratch folder whole; empty when it does not exist.
std::string ScratchRead(std::string_view name);

// Reports a broken promise of the engine on standard error and aborts, so that libFuzzer keeps
// the input.
[[noreturn]] void FuzzFail(const char* what);

// An input as a StrRef; inputs longer than a string are cut to kMaxStrLen bytes.
StrRef InputText(const uint8_t* data, size_t size);

// The engine's memory with the programs' settings, the latch cleared, and the language (system
// variables, functions) started with LOOP_LIMIT# at 10,000 rounds, for the lifetime of the object.
// The destructor stops them in reverse order and fails when a tracked block is still alive.
class LangSession {
 public:
  LangSession();
  ~LangSession();
  LangSession(const LangSession&) = delete;
  LangSession& operator=(const LangSession&) = delete;
};

// The procedure subsystem with the output commands and the window layer on a headless host, started
// as the procedure tests start it and put back to its defaults at the end. The event pump that the
// executor calls before every statement cancels a run after a bounded number of statements, so that
// a loop in the input ends.
class ProcSession {
 public:
  ProcSession();
  ~ProcSession();
  ProcSession(const ProcSession&) = delete;
  ProcSession& operator=(const ProcSession&) = delete;

 private:
  HeadlessHost host_;
  WindowModel model_{host_};
};

}  // namespace engine::fuzz
