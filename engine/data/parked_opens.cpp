// The read-only opens kept after their close, per file number.
#include "engine/data/parked_opens.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/data/sealed_index.h"

namespace engine {

namespace {

// One kept open per file number, with the number itself as the index.
struct ParkedOpens {
  std::array<std::unique_ptr<OpenRecordFile>, kMaxFiles + 1> parked;
};

ParkedOpens& S() { return EnginePart<ParkedOpens>(); }

}  // namespace

bool Parkable(const OpenRecordFile& of) {
  // The current bit is masked out of the mode, so a read-only open that was the current file can
  // still be parked.
  return (of.mode & ~kModeCurrent) == kModeReadOnly && of.indexed && !of.temporary &&
         of.trusted_seal && of.marker_path.empty();
}

void Park(uint8_t file, std::unique_ptr<OpenRecordFile> of) {
  if (file <= kMaxFiles) S().parked[file] = std::move(of);
}

std::unique_ptr<OpenRecordFile> TakeParked(uint8_t file) {
  return file <= kMaxFiles ? std::move(S().parked[file]) : nullptr;
}

bool ParkedStillTrue(const OpenRecordFile& of, const std::string& data_path) {
  if (of.data_path != data_path) return false;
  FileInfo info;
  // Failing to read the data file's info counts as a change.
  if (!CurrentFileSystem().Info(of.data_path, &info).ok() || info.size != of.known_size) {
    return false;
  }
  return SealStillClean(of, info);
}

void DropParked(uint8_t first) {
  // The counter is 16 bits so that the loop ends even when kMaxFiles is the largest 8-bit number.
  for (uint16_t f = first; f <= kMaxFiles; ++f) S().parked[f].reset();
}

}  // namespace engine
