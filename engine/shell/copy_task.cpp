// Backup and restore of the data files.
#include "engine/shell/copy_task.h"

#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/error_latch.h"
#include "engine/core/file_system_posix.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/record_file.h"
#include "engine/shell/paths.h"
#include "engine/ui/file_dialog.h"
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kChooseFolderMessage = 49;  // "Choose Selection"
constexpr uint16_t kDataKind = 2;
constexpr uint16_t kIndexKind = 3;
constexpr int64_t kTimeUnitMs = 120000;  // copies within two minutes of each other are as new

// A file's modification as the comparison reads it: the local date YYYYMMDD, the time of day in
// two-minute units (rounded), the size; all 0 for a missing file.
struct Stamp {
  int64_t date = 0;
  int64_t unit = 0;
  uintmax_t size = 0;
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const time_t seconds = st.st_mtim.tv_sec;
  struct tm local {};
  localtime_r(&seconds, &local);
  Stamp stamp;
  stamp.date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  const int64_t of_day = local.tm_hour * 3600000LL + local.tm_min * 60000LL +
                         local.tm_sec * 1000LL + st.st_mtim.tv_nsec / 1000000;
  stamp.unit = static_cast<int64_t>(std::llround(static_cast<double>(of_day) / kTimeUnitMs));
  stamp.size = static_cast<uintmax_t>(st.st_size);
  return stamp;
}

// The path of a file below a folder: its own path with no root and no ".." steps, so that a copy
// never lands outside the folder.
std::string Below(const std::string& folder, const std::string& own) {
  fs::path inside;
  for (const fs::path& part : fs::path(own).relative_path()) {
    if (part == ".." || part == ".") continue;
    inside /= part;
  }
  return (fs::path(folder) / inside).string();
}

std::string Native(StrRef engine_path) { return PathMatchCase(PathNative(engine_path.view())); }

// Copies `source` to `target` whole, keeping its modification time: written beside the target
// under a temporary name, then renamed over it.
Status CopyWhole(const std::string& source, const std::string& target) {
  std::error_code error;
  if (!fs::exists(source, error)) return ReportStatus(kFileNotFound, StrView(source));
  const std::string temporary = target + ".copying";
  fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::last_write_time(temporary, fs::last_write_time(source, error), error);
  if (!error) fs::rename(temporary, target, error);
  if (!error) return kOk;
  fs::remove(temporary, error);
  const bool denied = error == std::errc::permission_denied;
  return ReportStatus(denied ? kPermissionDenied : kNothing, StrView(source));
}

// The data file whose base name the chosen copy has; 0 when none.
uint8_t DataFileNamed(const std::string& chosen) {
  StrAreaScope scope;
  const std::string stem = fs::path(chosen).stem().string();
  return static_cast<uint8_t>(ListFind(FileNameList(kPathBaseName), ',', StrView(stem)));
}

}  // namespace

Status MakeFolders(const std::string& path) {
  if (path.empty()) return kBadInputData;
  std::error_code error;
  if (fs::is_directory(path, error)) return kOk;
  // The parents first, up to the root; then the folder itself.
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && parent != fs::path(path) && !fs::is_directory(parent, error)) {
    const Status status = MakeFolders(parent.string());
    if (!status.ok()) return status;
  }
  fs::create_directory(path, error);
  if (error && !fs::is_directory(path)) {
    return ReportStatus(error == std::errc::permission_denied ? kPermissionDenied : kNothing,
                        StrView(path));
  }
  return kOk;
}

Status FileCopyChecked(const std::string& source, const std::string& target) {
  if (SysWordTest(kSysAuxStat, kAuxStatIncremental)) {
    const Stamp from = StampOf(source);
    const Stamp to = StampOf(target);
    const bool same = from.date == to.date && from.unit == to.unit && from.size == to.size;
    const bool older = from.date < to.date || (from.date == to.date && from.unit < to.unit);
    if (same) {
      SysWordSet(kSysCount, static_cast<int16_t>(SysWord(kSysCount) + 1));
      return kUndefWarning;  // 124: as new as its source
    }
    if (older) {
      SysWordSet(kSysHCount, static_cast<int16_t>(SysWord(kSysHCount) + 1));
      return kOutOfData;  // 127: newer than its source
    }
  }
  const Status made = MakeFolders(fs::path(target).parent_path().string());
  if (!made.ok() && !fs::path(target).parent_path().empty()) return made;
  return CopyWhole(source, target);
}

Status CopyDataFile(uint8_t file, const std::string& folder, int direction) {
  std::string own[2];
  std::string there[2];
  for (int i = 0; i < 2; ++i) {
    StrAreaScope scope;
    const StrRef path = FilePath(file, i == 0 ? kDataKind : kIndexKind);
    if (path.IsStatus()) return StrCheck(path);
    own[i] = Native(path);
    // A backup keeps the file's own folders below the chosen one; a restore takes the copies
    // from the folder of the file chosen.
    there[i] = direction == 0 ? Below(folder, std::string(PathNative(path.view())))
                              : (fs::path(folder) / fs::path(own[i]).filename()).string();
  }
  if (direction != 0) {
    // Both copies must be there before either file is replaced.
    std::error_code error;
    for (const std::string& copy : there) {
      if (!fs::exists(copy, error)) return ReportStatus(kFileNotFound, StrView(copy));
    }
  }
  for (int i = 0; i < 2; ++i) {
    const Status status =
        direction == 0 ? FileCopyChecked(own[i], there[i]) : FileCopyChecked(there[i], own[i]);
    // A file never created (or an index not made yet) is passed over in a backup.
    if (status == kFileNotFound && direction == 0) {
      DetailClear();
      continue;
    }
    if (!status.ok()) return status;
  }
  return kOk;
}

Status CopyTask(int32_t mode) {
  switch (mode & 0xFF) {
    case 0:
    case 1:
      break;
    case 2:
      (void)ShowStatus(ReportStatus(kFeatureRemoved, StrLit("Copy")));
      return kOk;
    default:
      return kOk;
  }
  StrAreaScope scope;
  const std::string backups = Native(AppPath(kPathBackRel));
  (void)MakeFolders(backups);
  std::string folder;
  uint8_t restored = 0;
  if ((mode & 0xFF) == 0) {
    folder = ChooseFolder(Message(kChooseFolderMessage), backups);
    if (folder.empty()) return kUserCanceled;
  } else {
    const std::string chosen = ChooseFile(false, 0);
    if (chosen.empty()) return kUserCanceled;
    restored = DataFileNamed(chosen);
    if (restored == 0) return ReportStatus(kBadInputData, StrView(chosen));
    const fs::path where = fs::absolute(fs::path(chosen)).parent_path();
    folder = where.string();
    // A data file this program has open is not overwritten under it.
    if (FileIsOpen(restored)) return ReportStatus(kPermissionDenied, StrView(chosen));
  }
  const uint16_t count = (mode & 0xFF) == 0 ? FileCount() : 1;
  (void)ProgressOpen(kProgressDefaultWidth, (mode & 0xFF) == 0 ? count : 0, false);
  Status status = kOk;
  if ((mode & 0xFF) == 0) {
    for (uint8_t file = 1; file <= count; ++file) {
      status = CopyDataFile(file, folder, 0);
      // An error stops the backup; a file left as it was (124, 127) does not.
      if (status.IsError() || ProgressStep(1) == kUserCanceled) break;
    }
  } else {
    status = CopyDataFile(restored, folder, 1);
  }
  ProgressClose();
  if (status == kOk) (void)ShowStatus(kOk);
  return status;
}

}  // namespace engine
