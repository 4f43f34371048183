// The relational-update list the module applies when it writes a record of one of its files: the
// task's RELOPT% text, the file's texts loaded first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"

namespace ledger {

// The list of `file` from the RELOPT% text `relopt`, with the file's texts loaded.
[[nodiscard]] engine::Status RelationList(uint8_t file, const std::string& relopt,
                                          std::string* list);

}  // namespace ledger
