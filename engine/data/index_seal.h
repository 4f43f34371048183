// The seal of an index file: what it says, after its record numbers, about the data file it was
// written for, so that an open after a clean close can trust it without reading the data.
//
// The seal follows the last key array (where the index format ignores further bytes), at offset
// 8 + 4F + 4NK. All integers little-endian:
//   0  "OIXS"                     16 generation (u64)
//   4  version (u32, 1)           24 the data file's size (u64)
//   8  state (u32: 1 clean)       32 the data file's time of last change (i64, nanoseconds)
//   12 0 (u32)                    40 record length (u32), 44 key count K (u32)
// then for each key: its value length L (u16), 1 when its values are kept (u16), its segment count
// S (u16), 0 (u16), S pairs of start and length (u16 each), its block count B (u32), B block
// sizes (u32), and its values: N values of L bytes when they are kept, else the last value of
// each block (B of L bytes); last a CRC-32 of the index's counts and numbers followed by the seal
// from offset 24 on.
//
// Clean means: when the seal was written the index described the data exactly and no change was
// under way. Every copy of the program that writes a data file first makes sure the seal says
// "changing" (state 0) with a generation it wrote itself, durable before the first record
// changes; a copy that finds a generation it did not write knows another copy changed the file
// since it last looked, so its index can no longer be written as clean.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/status.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_index.h"

namespace engine {

struct IndexSeal {
  bool present = false;  // the index file carries a seal
  bool clean = false;
  uint64_t generation = 0;
  uint64_t data_size = 0;
  int64_t data_modified = 0;
  uint64_t offset = 0;  // where the seal begins in the index file
};

// What a seal is written with, and what a sealed index must agree with to be trusted.
struct SealFacts {
  bool clean = false;
  uint64_t generation = 0;
  uint64_t data_size = 0;
  int64_t data_modified = 0;
  uint16_t record_length = 0;
  const std::vector<KeySegments>* keys = nullptr;
};

// The CRC-32 of `bytes` carried on from `crc` (0 to begin).
uint32_t Crc32(uint32_t crc, std::string_view bytes);

// Reads the seal's fixed part of an index file for `key_count` keys; seal->present is false when
// it has none (an older index, a file cut short). 130 for a read failure.
[[nodiscard]] Status SealRead(File* file, uint16_t key_count, IndexSeal* seal);
// Rewrites the state and generation of a present seal in place, made durable when `sync`.
[[nodiscard]] Status SealMark(File* file, const IndexSeal& seal, bool clean, uint64_t generation,
                              bool sync);
// Writes the whole seal of `state` at `offset` of a new index file, whose counts and numbers
// before it have the CRC-32 `numbers_crc`.
[[nodiscard]] Status SealWrite(File* file, uint64_t offset, const IndexState& state,
                               const SealFacts& facts, uint32_t numbers_crc);
// The in-memory index from a clean seal whose facts (data size and time, record length, keys)
// agree with `expected` and whose content is whole; `index` holds the file's record numbers.
// *trusted is false, and the state untouched, when anything disagrees. 130 for a read failure.
[[nodiscard]] Status SealLoad(File* file, const IndexSeal& seal, const FlatIndex& index,
                              const SealFacts& expected, IndexState* state, bool* trusted);

}  // namespace engine
