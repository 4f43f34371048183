// The run locks of the tasks that must not run twice at once over the same data.
#include "engine/data/exclusive_run.h"

#include <vector>

#include "engine/core/clock.h"
#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/core/user_cancel.h"
#include "engine/core/waits.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/record_file.h"

namespace engine {

namespace {

constexpr uint32_t kRunRetryMilliseconds = 50;
constexpr size_t kMostHolderText = 200;

// The lock file of `file`: its data file's path with ".run" for the extension.
Status RunLockPath(uint8_t file, std::string* path) {
  StrAreaScope scope;
  const StrRef data = FilePath(file, kPathData);
  if (data.IsStatus() || data.empty()) return ReportStatus(kDataOutBound, StrLit("run lock"));
  std::string text(data.view());
  const size_t folder = text.find_last_of("\\/");
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) text.resize(dot);
  *path = text + std::string(kRunLockExtension);
  return kOk;
}

std::string HolderText(File* file) {
  std::string text(kMostHolderText, '\0');
  size_t got = 0;
  if (!file->Read(0, text, &got).ok()) got = 0;
  text.resize(got);
  const std::string_view trimmed = TrimBlanks(text);
  return trimmed.empty() ? std::string("run") : std::string(trimmed);
}

// What the holder writes: the task and the time it started.
Status WriteHolder(File* file, std::string_view what) {
  StrAreaScope scope;
  const std::string text = std::string(what) + " (since " +
                           std::string(ReportTimeText(CurrentClock().Now()).view()) + ")";
  Status status = file->Truncate(0);
  if (status.ok()) status = file->Write(0, text);
  return status;
}

// Every open data file read again from disk, so that a run that starts now sees what the run
// before it wrote (keys changed in place included).
Status ReadOpenFilesAgain() {
  Status first = kOk;
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    if (!FileIsOpen(f)) continue;
    const Status status = FileReopenData(f, kOk);
    if (first.ok() && status.IsError()) first = status;
  }
  return first;
}

// The locks of the procedures that run, newest last (one stack per engine).
struct HeldRunLocks {
  std::vector<std::unique_ptr<ExclusiveRun>> held;
};

std::vector<std::unique_ptr<ExclusiveRun>>& HeldLocks() { return EnginePart<HeldRunLocks>().held; }

}  // namespace

std::string WaitingMessage(std::string_view holder) {
  return "Another " + std::string(holder) +
         " is in progress on this data: waiting for it to finish.";
}

Status ExclusiveRun::Take(uint8_t file, std::string_view what,
                          const std::function<void(const std::string&)>& notice) {
  Release();
  waited_ = false;
  std::string path;
  Status status = RunLockPath(file, &path);
  if (!status.ok()) return status;
  std::unique_ptr<File> lock;
  status = CurrentFileSystem().Open(path, kOpenRead | kOpenWrite | kOpenCreate, &lock);
  if (!status.ok()) return ReportStatus(status, StrView(path));
  if (!lock->Lock(true, false).ok()) {
    waited_ = true;
    const std::string holder = HolderText(lock.get());
    const std::string message = WaitingMessage(holder);
    NoteInLog(StrView(message));
    if (notice) notice(message);
    // Whatever this copy holds that the other run may need is given back before it waits.
    BeforeWait();
    Clock& clock = CurrentClock();
    const uint64_t deadline = clock.SteadyMilliseconds() + kRunWaitMilliseconds;
    for (;;) {
      status = PollCancel();
      if (!status.ok()) return status;
      if (lock->Lock(true, false).ok()) break;
      if (clock.SteadyMilliseconds() >= deadline) {
        return ReportStatus(kNetAccessError,
                            StrView("Another " + holder +
                                    " is still in progress on this data: try again when it has "
                                    "finished."));
      }
      PauseMilliseconds(kRunRetryMilliseconds);
    }
  }
  status = WriteHolder(lock.get(), what);
  if (status.ok()) status = ReadOpenFilesAgain();
  if (!status.ok()) return status;
  file_ = std::move(lock);
  return kOk;
}

void ExclusiveRun::Release() {
  if (!file_) return;
  file_->Unlock();
  file_.reset();
}

Status HoldRunLock(uint8_t file, std::string_view what, bool* waited) {
  auto lock = std::make_unique<ExclusiveRun>();
  const Status status = lock->Take(file, what);
  *waited = lock->waited();
  if (status.ok()) HeldLocks().push_back(std::move(lock));
  return status;
}

uint16_t HeldRunLockCount() { return static_cast<uint16_t>(HeldLocks().size()); }

Status ReleaseNewestRunLock() {
  if (!HeldLocks().empty()) HeldLocks().pop_back();
  return kOk;
}

}  // namespace engine
