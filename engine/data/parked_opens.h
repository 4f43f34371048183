// Read-only opens kept after their close: a report that asks for a balance per line opens and
// closes the same files again and again, and an open costs the reading of its index. A read-only
// open whose index its clean seal vouched for is parked by its close; the next read-only open of
// the same file takes it back while the seal on disk and the data file are as it left them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/data/record_file.h"

namespace engine {

// Whether a closing open can be parked: read-only, indexed, not temporary, not locked, with the
// index its clean seal vouched for.
bool Parkable(const OpenRecordFile& of);
// Keeps a closed open of `file` (replacing one kept before).
void Park(uint8_t file, std::unique_ptr<OpenRecordFile> of);
// The open parked for `file`, no longer kept; null when none.
std::unique_ptr<OpenRecordFile> TakeParked(uint8_t file);
// Whether a parked open still describes the file at `data_path`: the same path, the seal on disk
// the clean one it was loaded from, and the data file the size and time that seal names.
bool ParkedStillTrue(const OpenRecordFile& of, const std::string& data_path);
// Lets go of the opens parked for the file numbers from `first` on.
void DropParked(uint8_t first);

}  // namespace engine
