// The scratch folder, the confined file system, the quiet system services and the language
// session of the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/block_pool.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/file_system_posix.h"
#include "engine/core/hooks.h"
#include "engine/core/memory.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/data/data_functions.h"
#include "engine/data/data_start.h"
#include "engine/data/field_ref.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/lang_start.h"
#include "engine/output/device_commands.h"
#include "engine/proc/procedure_run.h"
#include "engine/proc/run_resources.h"
#include "engine/proc/system_services.h"
#include "engine/ui/fonts.h"
#include "engine/ui/forms.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/screen_extent.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_host.h"

namespace engine::fuzz {
namespace {

std::string g_scratch;

// A loop inside one expression (FN#ACUM) stops after this many rounds rather than the default's
// millions, which take longer than libFuzzer's timeout in an instrumented build.
constexpr StrRef kLoopLimit = StrLit("LOOP_LIMIT#=10000");

// The platform's file system for names inside the scratch folder only: a name is made native,
// taken from the scratch folder when relative and normalised; one that then lies outside the
// folder is refused with 175 (or does not exist). Names inside are handed on whole.
class ConfinedFileSystem : public FileSystem {
 public:
  Status Open(std::string_view name, uint32_t flags, std::unique_ptr<File>* file) override {
    std::string path;
    if (!Inside(name, &path)) return kPermissionDenied;
    return PlatformFileSystem().Open(path, flags, file);
  }
  bool Exists(std::string_view name) override {
    std::string path;
    return Inside(name, &path) && PlatformFileSystem().Exists(path);
  }
  Status Remove(std::string_view name) override {
    std::string path;
    if (!Inside(name, &path)) return kPermissionDenied;
    return PlatformFileSystem().Remove(path);
  }
  Status Rename(std::string_view from, std::string_view to) override {
    std::string from_path;
    std::string to_path;
    if (!Inside(from, &from_path) || !Inside(to, &to_path)) return kPermissionDenied;
    return PlatformFileSystem().Rename(from_path, to_path);
  }
  Status ListFolder(std::string_view folder,
                    const std::function<bool(std::string_view name)>& each) override {
    std::string path;
    if (!Inside(folder, &path)) return kPermissionDenied;
    return PlatformFileSystem().ListFolder(path, each);
  }
  File* StandardStream(int n) override { return PlatformFileSystem().StandardStream(n); }
  Status ModifiedTime(std::string_view name, int64_t* nanoseconds) override {
    std::string path;
    if (!Inside(name, &path)) return kPermissionDenied;
    return PlatformFileSystem().ModifiedTime(path, nanoseconds);
  }

 private:
  static bool Inside(std::string_view name, std::string* path) {
    std::filesystem::path p(PathNative(name));
    if (p.is_relative()) p = std::filesystem::path(g_scratch) / p;
    *path = p.lexically_normal().string();
    return *path == g_scratch || path->starts_with(g_scratch + "/");
  }
};

// Runs no command (every command ends at once with exit status 0 and no output) and never waits.
class QuietSystemServices : public SystemServices {
 public:
  Status RunCommand(std::string_view, const OutputSink&, const IdleCheck&,
                    int* exit_status) override {
    *exit_status = 0;
    return kOk;
  }
  Status RunProgram(const std::vector<std::string>&, const OutputSink&, const IdleCheck&,
                    int* exit_status) override {
    *exit_status = 0;
    return kOk;
  }
  Status StartProgram(const std::vector<std::string>&) override { return kOk; }
  std::string CommandWord(std::string_view value) override {
    return PlatformSystemServices().CommandWord(value);
  }
  void Pause(uint32_t) override {}
};

ConfinedFileSystem g_file_system;
QuietSystemServices g_services;

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(g_scratch, ec);
}

// Where the scratch folder is made: ORVENDAL_FUZZ_TMP when set, else /dev/shm when the platform
// has it (the engine makes its writes durable, and a flush to a disk costs more than most inputs),
// else /tmp.
std::string ScratchParent() {
  if (const char* chosen = std::getenv("ORVENDAL_FUZZ_TMP")) return chosen;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return "/tmp";
}

constexpr std::string_view kScratchPrefix = "orvendal-fuzz-";

// Removes the scratch folders of processes that are gone: one that libFuzzer ended on a crash or
// a timeout does not run its exit handlers. The folders are named prefix + pid + "-" + suffix.
void RemoveAbandoned(const std::string& parent) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kScratchPrefix)) continue;
    const long pid = std::strtol(name.c_str() + kScratchPrefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
}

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

}  // namespace

void FuzzProcessStart() {
  if (!g_scratch.empty()) return;
  const std::string parent = ScratchParent();
  RemoveAbandoned(parent);
  std::string pattern =
      parent + "/" + std::string(kScratchPrefix) + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) FuzzFail("mkdtemp failed");
  g_scratch = std::filesystem::canonical(pattern).string();
  std::filesystem::current_path(g_scratch);
  std::atexit(RemoveScratch);
  ::setenv("TEMP", g_scratch.c_str(), 1);
  SetFileSystem(&g_file_system);
  SetSystemServices(&g_services);
}

void FuzzProcessStartOrWriteSeeds(void (*write)(const std::filesystem::path& folder)) {
  const char* seeds = std::getenv("ORVENDAL_FUZZ_SEEDS");
  const std::filesystem::path folder = seeds ? std::filesystem::absolute(seeds) : "";
  FuzzProcessStart();
  if (seeds) {
    write(folder);
    std::exit(0);
  }
}

const std::string& ScratchFolder() { return g_scratch; }

void ScratchClear() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void ScratchWrite(std::string_view name, std::string_view bytes) {
  std::ofstream out(std::filesystem::path(g_scratch) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchRead(std::string_view name) {
  std::ifstream in(std::filesystem::path(g_scratch) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

StrRef InputText(const uint8_t* data, size_t size) {
  return StrMake(reinterpret_cast<const char*>(data), size < kMaxStrLen ? size : kMaxStrLen);
}

LangSession::LangSession() {
  BlockPoolConfig() = BlockPoolSettings{64, 512};
  LatchClear();
  if (MemoryStart() != kOk) FuzzFail("the memory did not start");
  if (LangStart() != kOk) FuzzFail("the language did not start");
  LanguageReset();
  if (EvalStatus(kLoopLimit) != kOk) FuzzFail("the loop limit could not be set");
}

LangSession::~LangSession() {
  LanguageReset();
  LangStop();
  LatchClear();
  if (MemoryStop() != 0) FuzzFail("a tracked block was not freed (MemoryStop)");
}

ProcSession::ProcSession() {
  ProceduresStart();
  InstallFieldAccess();
  InstallDataFunctions();
  OutputCommandsInstall();
  FormsInstall();
  SetWindowHost(&model_);
  WinLayerReset();
  ScreenGeometryReset();
  FontsClear();
  SetDefaultScreen(80, 24, 0, 0, 0);
  g_steps = 0;
  SetEventPump(BoundedPump);
}

ProcSession::~ProcSession() {
  (void)DataStop();
  FormsReset();
  OutputCommandsRemove();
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

}  // namespace engine::fuzz
