// The findings of damaged data files waiting to be told, the application's check of what they put
// out of agreement, and the read-only data folder.
#include "engine/data/data_damage.h"

#include <utility>

#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"

namespace engine {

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
