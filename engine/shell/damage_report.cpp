// The report of damaged data files and the read-only data folder.
#include "engine/shell/damage_report.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/file_system.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/data/data_damage.h"
#include "engine/data/file_paths.h"
#include "engine/shell/paths.h"

namespace engine {

namespace {

// The balances named on the screen; the log holds them all.
constexpr size_t kShownDisagreements = 12;

constexpr StrRef kDamageTitle = StrLit("Damaged data");
constexpr StrRef kReadOnlyTitle = StrLit("Read-only data");
constexpr std::string_view kDamageHeading =
    "Damaged data files were found and recovered as far as they could be; nothing else was "
    "changed or thrown away.";
constexpr std::string_view kReadOnlyNote =
    "The data folder is read-only: reports, lists and exports work; saving, posting and every "
    "other change are refused.";

// What this file keeps between calls, a part of the current engine.
struct DamageReportState {
  bool reported = false;
};

DamageReportState& S() { return EnginePart<DamageReportState>(); }

std::string LogName() {
  StrAreaScope scope;
  return std::string(LogFileName().view());
}

}  // namespace

Status ReportDataDamage() {
  if (!DataDamagePending()) return kOk;
  // The check runs first: the files it opens are looked at too, and told of with the others.
  std::vector<std::string> lines;
  std::string failed;
  if (const DamageCheck check = CurrentDamageCheck()) {
    const Status checked = check(&lines);
    if (!checked.ok()) {
      StrAreaScope scope;
      failed = "\r\nThe check of what the damage put out of agreement could not run: " +
               std::string(ErrorReportText(checked).view());
    }
  }
  std::string text(kDamageHeading);
  for (const DataDamage& d : TakeDataDamage()) {
    text += "\r\n" + d.file + ": " + d.found;
    if (!d.kept.empty()) text += " " + d.kept;
  }
  std::string shown = text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += "\r\n" + lines[i];
    // The first line sums the check up; the balances after it are named up to a limit.
    if (i <= kShownDisagreements) shown += "\r\n" + lines[i];
  }
  if (lines.size() > kShownDisagreements + 1) {
    shown += "\r\n... and " + std::to_string(lines.size() - kShownDisagreements - 1) +
             " more, listed in " + LogName() + ".";
  }
  text += failed;
  shown += failed;
  // On a read-only data folder the log cannot be written; the screen still tells.
  NoteInLog(StrView(text));
  {
    StrAreaScope scope;
    ShowMessage(StrView(shown), kDamageTitle, kBoxError);
  }
  S().reported = true;
  return kDataDamaged;
}

bool DataDamageReported() { return S().reported; }

void DamageReportReset() {
  TakeDataDamage();  // the pending reports go unshown
  SetDamageCheck(nullptr);
  SetDataReadOnly(false);
  S().reported = false;
}

void CheckDataFolderAccess() {
  std::string probe;
  {
    StrAreaScope scope;
    const std::string name = ".write-probe-" + UniqueToken();
    probe = std::string(PathJoin(AppPath(kPathDataFolder), StrView(name)).view());
  }
  FileSystem& fs = CurrentFileSystem();
  std::unique_ptr<File> file;
  const Status status = fs.Open(probe, kOpenWrite | kOpenCreate | kOpenExclusive, &file);
  file.reset();
  if (status.ok()) {
    (void)fs.Remove(probe);  // a leftover probe harms nothing
    return;
  }
  if (status != kPermissionDenied) return;
  SetDataReadOnly(true);
  StrAreaScope scope;
  NoteInLog(StrView(kReadOnlyNote));
  ShowMessage(StrView(kReadOnlyNote), kReadOnlyTitle, kBoxInformation);
}

}  // namespace engine
