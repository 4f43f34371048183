// What a transfer did, in the user's words: the data file by its caption, the records counted,
// written, read, changed or deleted, the external file as it was named, the records an import
// skipped and refused with why, and what it found of the file's dialect ("Items: 25 records read
// from items.csv, 22 written, 3 refused, their keys in the file already or repeated: A1, B2, C3;
// the file taken as: separator ';', a header row, decimal comma").
#pragma once

#include <cstdint>
#include <string>

#include "engine/transfer/transfer_run.h"

namespace engine {

// The keys of the first refused records a summary names; the log names them all.
inline constexpr size_t kRefusedKeysShown = 5;

// Notes a refused record in the counts: one more refused, its key kept (its fields' padding
// blanks made one) while fewer than kRefusedKeysShown are, and why (kRepeatedKey, or
// kKeyNotFound for an overwriting import).
void NoteRefused(TransferCounts* counts, Status reason, const std::string& key);

// The summary of a run of `mode` that ended with `counts`; `target` is the external file as the
// transfer was given it (the path the run opened when empty).
std::string TransferSummary(uint16_t mode, const std::string& target, const TransferCounts& counts);

}  // namespace engine
