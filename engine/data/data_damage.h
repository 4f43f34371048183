// Damage found in the data files as they are opened: records the index lists that the data file
// no longer holds (a data file cut short or gone), an incomplete last record. The open recovers
// what is there (the index rebuilt from the records that remain, the incomplete bytes and the old
// index kept aside) and notes here what it found; the program tells the user at its next safe
// point, with what the application's own check finds no longer agrees.
//
// Also the data folder's access: a folder the program may not write is used read-only, every
// open then reading, every change refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"

namespace engine {

enum class DamageKind : uint8_t { kMissingRecords, kTornTail };

struct DataDamage {
  DamageKind kind = DamageKind::kMissingRecords;
  std::string file;   // the data file, as the user knows it
  std::string found;  // what was wrong, one sentence
  std::string kept;   // where what the recovery set aside was kept, one sentence (may be empty)
};

// Records a finding (and writes it to the log at once). A finding of its kind on the same file not
// yet told keeps what it found and takes the new one's `kept`: a read-only open that found the
// damage is followed by the open that recovers it.
void NoteDataDamage(DataDamage damage);
// The findings not yet told, which are then forgotten.
std::vector<DataDamage> TakeDataDamage();
// Whether a finding waits to be told.
bool DataDamagePending();

// The application's check of what damage may have put out of agreement (the ledger's books
// check against its journal): appends one sentence per balance that no longer agrees (with a
// first line that sums them up) to *lines. Installed by the application when it starts.
using DamageCheck = Status (*)(std::vector<std::string>* lines);
void SetDamageCheck(DamageCheck check);
DamageCheck CurrentDamageCheck();

// Keeps bytes that are no whole record (the end of a write that failed part-way) in a side file
// beside the file they came from, `path`.torn-<token>; they were never reported written, so
// losing them loses nothing a user was told was saved, and when no side file can be written they
// are dropped. Answers what became of them, for the log.
std::string SetTornBytesAside(const std::string& path, std::string_view bytes);
// Keeps bytes in a new side file `path` + `suffix` + a unique token; answers its path, or the
// empty text when none could be written (nothing is then left behind).
std::string SetBytesAside(const std::string& path, std::string_view suffix, std::string_view bytes);
inline constexpr std::string_view kTornSuffix = ".torn-";
inline constexpr std::string_view kDamagedSuffix = ".damaged-";

// The data folder may not be written: every open reads only and every change is refused.
void SetDataReadOnly(bool read_only);
bool DataReadOnly();
// The failure of a change refused because the data is read-only, with `what` (a file) named:
// the user is told, nothing is written.
[[nodiscard]] Status RefuseReadOnlyChange(const std::string& what);

}  // namespace engine
