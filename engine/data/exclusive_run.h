// One run at a time of a task that reads a set of records and then writes what it read (an
// invoicing run, the registration of invoices in the journal, a renumbering, a year close): two
// such runs at once would both find the same records waiting and both write them.
//
// A run holds the run lock of the file it changes for as long as it runs: an advisory lock of
// "<data file's name>.run" beside the data file, which the platform gives back when the process
// ends however it ends (a kill included), so a lock is never left behind. The holder writes what
// it is and since when into the file, for the message of a run that finds it taken. That run says
// so (in the log and through the caller's notice), waits while letting the user cancel, and reads
// the open data files again once it has the lock, so that it sees what the other run wrote. A run
// that has waited kRunWaitMilliseconds without getting the lock gives up with 139.
//
// The lock is taken before any change of the run: a run that waits holds no data file's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/file_system.h"
#include "engine/core/status.h"

namespace engine {

inline constexpr uint64_t kRunWaitMilliseconds = 10 * 60 * 1000;
inline constexpr std::string_view kRunLockExtension = ".run";

class ExclusiveRun {
 public:
  ExclusiveRun() = default;
  ExclusiveRun(const ExclusiveRun&) = delete;
  ExclusiveRun& operator=(const ExclusiveRun&) = delete;
  ~ExclusiveRun() { Release(); }

  // Takes the run lock of `file` (a file number of the dictionary) for the task `what` ("invoicing
  // run"). While another copy holds it: the message WaitingMessage gives goes to the log and to
  // `notice` (once), and the wait polls the user's cancel (122). 139 when the wait ran out, with
  // what holds the lock as detail text; 168 for an undefined file; the platform's status when the
  // lock file cannot be opened.
  [[nodiscard]] Status Take(uint8_t file, std::string_view what,
                            const std::function<void(const std::string&)>& notice = {});
  // Gives the lock back (nothing when it is not held).
  void Release();
  bool held() const { return file_ != nullptr; }
  // Whether Take had to wait for another run.
  bool waited() const { return waited_; }

 private:
  std::unique_ptr<File> file_;
  bool waited_ = false;
};

// The message of a run that finds the lock held by `holder` (what the holder wrote).
std::string WaitingMessage(std::string_view holder);

// Run locks held for the procedure that took them: the newest is given back when the procedure
// ends (the procedure run's resources count and close them). *waited as ExclusiveRun::waited.
[[nodiscard]] Status HoldRunLock(uint8_t file, std::string_view what, bool* waited);
uint16_t HeldRunLockCount();
[[nodiscard]] Status ReleaseNewestRunLock();

}  // namespace engine
