// The findings of damaged data files waiting to be told, the application's check of what they put
// out of agreement, and the read-only data folder.
#include "engine/data/data_damage.h"

#include <memory>
#include <utility>

#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/file_system.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"

namespace engine {

std::string SetTornBytesAside(const std::string& path, std::string_view bytes) {
  const std::string side = SetBytesAside(path, kTornSuffix, bytes);
  const std::string count = std::to_string(bytes.size()) + " bytes ";
  return side.empty() ? count + "dropped: no room to keep them" : count + "moved to " + side;
}

std::string SetBytesAside(const std::string& path, std::string_view suffix,
                          std::string_view bytes) {
  const std::string side = path + std::string(suffix) + UniqueToken();
  std::unique_ptr<File> file;
  Status status = CurrentFileSystem().Open(side, kOpenWrite | kOpenCreate | kOpenExclusive, &file);
  if (status.ok()) status = file->Write(0, bytes);
  if (status.ok()) status = file->Sync();
  file.reset();
  if (status.ok()) return side;
  (void)CurrentFileSystem().Remove(side);  // already failing: nothing was set aside
  return {};
}

namespace {

// One program's data files, as the dictionary they are opened under: process-wide like the open
// files themselves (record_file.cpp).
struct DamageState {
  std::vector<DataDamage> pending;
  DamageCheck check = nullptr;
  bool read_only = false;
};

DamageState& State() { return EnginePart<DamageState>(); }

}  // namespace

void NoteDataDamage(DataDamage damage) {
  std::string line = "Damaged data file " + damage.file + ": " + damage.found;
  if (!damage.kept.empty()) line += " " + damage.kept;
  NoteInLog(StrView(line));
  // What was found first stays (a later open sees what the first one's recovery left); where
  // things were kept is the last word.
  for (DataDamage& d : State().pending) {
    if (d.kind != damage.kind || d.file != damage.file) continue;
    d.kept = std::move(damage.kept);
    return;
  }
  State().pending.push_back(std::move(damage));
}

std::vector<DataDamage> TakeDataDamage() { return std::exchange(State().pending, {}); }

bool DataDamagePending() { return !State().pending.empty(); }

void SetDamageCheck(DamageCheck check) { State().check = check; }

DamageCheck CurrentDamageCheck() { return State().check; }

void SetDataReadOnly(bool read_only) { State().read_only = read_only; }

bool DataReadOnly() { return State().read_only; }

Status RefuseReadOnlyChange(const std::string& what) {
  return DataReport(kPermissionDenied,
                    "The data folder is read-only: " + what + " cannot be changed");
}

}  // namespace engine
