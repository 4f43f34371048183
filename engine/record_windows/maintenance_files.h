// What the maintenance windows do with the data files: indexes and their fields, the save and
// step phases of a record command, key searches and the position in an index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The fields holding the segments of index n, in key order.
std::vector<uint16_t> MantIndexFields(uint8_t file, uint16_t index);
// The file's last positioning status.
uint16_t MantLastStatus(uint8_t file);
// Whether the value of index n in the record buffer differs from the record as last read, and
// the read value put back into the buffer.
bool MantKeyChanged(uint8_t file, uint16_t index);
void MantRestoreKey(uint8_t file, uint16_t index);
// The save and step phases of a record command with `code` on index n: the save (when the code
// has save options and, for the 0x0Fxx codes, the buffer changed), the file reopened, then the
// step; the save's status when it failed, else the step's. `save_phase`, when given, receives
// the save phase's own status (0 also when the code saves nothing), which the step's hides.
[[nodiscard]] Status MantRun(uint8_t file, uint16_t index, uint16_t code, StrRef relations,
                             Status* save_phase = nullptr);
// Searches index n for the key, exactly and then the nearest record.
[[nodiscard]] Status MantFind(uint8_t file, uint16_t index, StrRef key);
// The first record of the condition in index n.
[[nodiscard]] Status MantSearch(uint8_t file, uint16_t index, StrRef condition);
// The name, type letter and length of a field.
std::string MantFieldName(uint8_t file, uint16_t field);
// The position (from 1) of the current record in index n and the number of records.
void MantPosition(uint8_t file, uint16_t index, uint32_t* at, uint32_t* count);

}  // namespace engine
