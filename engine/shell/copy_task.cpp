// Backup and restore of the data files, through the engine's file system.
#include "engine/shell/copy_task.h"

#include <time.h>

#include <cmath>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/whole_file.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/record_file.h"
#include "engine/shell/paths.h"
#include "engine/ui/file_dialog.h"
#include "engine/ui/progress_window.h"

namespace engine {

namespace {

constexpr uint16_t kChooseFolderMessage = 49;  // "Choose a selection"
constexpr uint16_t kDataKind = 2;
constexpr uint16_t kIndexKind = 3;
constexpr int64_t kTimeUnitMs = 120000;  // copies within two minutes of each other are as new
constexpr int64_t kNanosecondsPerMs = 1000000;

// A file's modification as the comparison reads it: the local date YYYYMMDD, the time of day in
// two-minute units (rounded), the size; all 0 for a missing file.
struct Stamp {
  int64_t date = 0;
  int64_t unit = 0;
  uint64_t size = 0;
};

Stamp StampOf(const std::string& path) {
  FileInfo info;
  if (!CurrentFileSystem().Info(path, &info).ok() || info.folder) return {};
  const int64_t ms = info.modified / kNanosecondsPerMs;
  const time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  Stamp stamp;
  stamp.date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  const int64_t of_day =
      local.tm_hour * 3600000LL + local.tm_min * 60000LL + local.tm_sec * 1000LL + ms % 1000;
  stamp.unit = static_cast<int64_t>(std::llround(static_cast<double>(of_day) / kTimeUnitMs));
  stamp.size = info.size;
  return stamp;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The last step of a path, and the folder before it ("" for none).
std::string_view LastStep(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
std::string_view FolderOf(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut == 0 ? 1 : cut);
}

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += '/';
  joined += name;
  return joined;
}

// The path of a file below a folder: its own path with no root and no ".." steps, so that a copy
// never lands outside the folder.
std::string Below(const std::string& folder, std::string_view own) {
  std::string inside;
  while (!own.empty()) {
    const size_t cut = own.find_first_of("/\\");
    const std::string_view step = own.substr(0, cut);
    own = cut == std::string_view::npos ? std::string_view() : own.substr(cut + 1);
    if (step.empty() || step == "." || step == ".." || (step.size() == 2 && step[1] == ':')) {
      continue;
    }
    inside = inside.empty() ? std::string(step) : InFolder(inside, step);
  }
  return InFolder(folder, inside);
}

// A copy that failed, named by the file it could not read or could not write.
Status CopyFailed(Status status, const std::string& source, const std::string& target) {
  const bool reading = status == kFileNotFound || status == kDiskReadError;
  return ReportStatus(status, StrView(reading ? source : target));
}

// The incremental rule: 124 when `target` is as new as `source`, 127 when it is newer (each
// counted), 0 when it is to be copied.
Status IncrementalCheck(const std::string& source, const std::string& target) {
  if (!SysWordTest(kSysAuxStat, kAuxStatIncremental)) return kOk;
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
  return kOk;
}

// A restore of a data file and its index: each copy that is to replace its file is written
// beside the file first, and the files are replaced only once every such copy is whole, so that
// a failure on the way leaves both files as they were. Without `whole` the incremental rule
// keeps a file as new as its copy or newer; the answer is then the first rule's.
Status RestorePair(const std::string (&copies)[2], const std::string (&own)[2], bool whole) {
  FileSystem& fs = CurrentFileSystem();
  bool beside[2] = {false, false};
  Status rule = kOk;
  for (int i = 0; i < 2; ++i) {
    const Status kept = whole ? Status(kOk) : IncrementalCheck(copies[i], own[i]);
    if (!kept.ok()) {
      if (rule.ok()) rule = kept;
      continue;
    }
    Status status = kOk;
    if (!FolderOf(own[i]).empty()) status = MakeFolders(std::string(FolderOf(own[i])));
    if (status.ok()) {
      status = CopyBeside(fs, copies[i], own[i]);
      if (!status.ok()) status = CopyFailed(status, copies[i], own[i]);
    }
    if (!status.ok()) {
      if (beside[0])
        (void)fs.Remove(BesideName(own[0]));  // already failing: the first failure is reported
      return status;
    }
    beside[i] = true;
  }
  for (int i = 0; i < 2; ++i) {
    if (!beside[i]) continue;
    const Status status = ReplaceWithBeside(fs, own[i]);
    if (status.ok()) continue;
    if (i == 1 && beside[0]) {
      // The data file is back and its index is not: the message says so.
      const std::string detail = own[1] + " (" + own[0] + " was restored without it)";
      return ReportStatus(status, StrView(detail));
    }
    if (beside[1])
      (void)fs.Remove(BesideName(own[1]));  // already failing: the first failure is reported
    return ReportStatus(status, StrView(own[i]));
  }
  return rule;
}

// The data file whose base name the chosen copy has; 0 when none.
uint8_t DataFileNamed(const std::string& chosen) {
  StrAreaScope scope;
  std::string_view stem = LastStep(chosen);
  const size_t dot = stem.rfind('.');
  if (dot != std::string_view::npos && dot != 0) stem = stem.substr(0, dot);
  return static_cast<uint8_t>(ListFind(FileNameList(kPathBaseName), ',', StrView(stem)));
}

}  // namespace

Status MakeFolders(const std::string& path) {
  if (path.empty()) return kBadInputData;
  const Status status = MakeFolderChain(CurrentFileSystem(), path);
  return status.ok() ? status : ReportStatus(status, StrView(path));
}

Status FileCopyChecked(const std::string& source, const std::string& target) {
  const Status rule = IncrementalCheck(source, target);
  if (!rule.ok()) return rule;
  const std::string folder(FolderOf(target));
  if (!folder.empty()) {
    const Status made = MakeFolders(folder);
    if (!made.ok()) return made;
  }
  const Status status = CopyWholeFile(CurrentFileSystem(), source, target);
  return status.ok() ? status : CopyFailed(status, source, target);
}

Status CopyDataFile(uint8_t file, const std::string& folder, int direction) {
  FileSystem& fs = CurrentFileSystem();
  std::string own[2];
  std::string there[2];
  for (int i = 0; i < 2; ++i) {
    StrAreaScope scope;
    const StrRef path = FilePath(file, i == 0 ? kDataKind : kIndexKind);
    if (path.IsStatus()) return StrCheck(path);
    own[i] = fs.DisplayName(path.view());
    // A backup keeps the file's own folders below the chosen one; a restore takes the copies
    // from the folder of the file chosen.
    there[i] =
        direction == kCopyBackup ? Below(folder, own[i]) : InFolder(folder, LastStep(own[i]));
  }
  if (direction != kCopyBackup) {
    // Both copies must be there before either file is replaced.
    for (const std::string& copy : there) {
      if (!fs.Exists(copy)) return ReportStatus(kFileNotFound, StrView(copy));
    }
    return RestorePair(there, own, direction == kCopyRestoreAll);
  }
  // Each file on its own: an index changed while its data file was not is still copied. The
  // answer is the first file's left as it was (124, 127), or 0.
  Status rule = kOk;
  for (int i = 0; i < 2; ++i) {
    const Status status = FileCopyChecked(own[i], there[i]);
    // A file never created (or an index not made yet) is passed over in a backup.
    if (status == kFileNotFound) {
      DetailClear();
      continue;
    }
    if (status.IsError()) return status;
    if (rule.ok()) rule = status;
  }
  return rule;
}

Status CopyTask(int32_t mode) {
  switch (mode & 0xFF) {
    case 0:
    case 1:
      break;
    case 2:
      ShowStatus(ReportStatus(kFeatureRemoved, StrLit("Copy")));
      return kOk;
    default:
      return kOk;
  }
  StrAreaScope scope;
  const std::string backups = CurrentFileSystem().DisplayName(AppPath(kPathBackRel).view());
  (void)MakeFolders(backups);  // the chooser starts where it can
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
    folder = std::string(FolderOf(CurrentFileSystem().AbsoluteName(chosen)));
    // A data file this program has open is not overwritten under it.
    if (FileIsOpen(restored)) return ReportStatus(kPermissionDenied, StrView(chosen));
  }
  const uint16_t count = (mode & 0xFF) == 0 ? FileCount() : 1;
  (void)ProgressOpen(kProgressDefaultWidth, (mode & 0xFF) == 0 ? count : 0, false);  // display only
  Status status = kOk;
  if ((mode & 0xFF) == 0) {
    for (uint8_t file = 1; file <= count; ++file) {
      status = CopyDataFile(file, folder, kCopyBackup);
      // An error stops the backup; a file left as it was (124, 127) does not.
      if (status.IsError() || ProgressStep(1) == kUserCanceled) break;
    }
  } else {
    status = CopyDataFile(restored, folder, kCopyRestore);
  }
  ProgressClose();
  if (status == kOk) ShowStatus(kOk);
  return status;
}

}  // namespace engine
