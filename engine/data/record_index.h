// The index of a record file: its disk format, its in-memory form, and the check and rebuild
// that keep it in step with its data file.
//
// Disk format (all integers 32-bit little-endian): F (free record numbers), N (live records),
// the F free numbers (a stack: the last is reused first), then for each key 1..K the N live
// record numbers in ascending order of that key's value. K is the key count, at least 1. Bytes
// after the last array are ignored. The file is replaced whole when saved: written to a new file
// beside it, flushed to the disk and renamed over the old one, so a crash leaves the old index or
// the new one, never a mixture. The seal that follows the arrays (index_seal.h) lets an open after
// a clean close use the index without reading the data file.
//
// In memory each key is a KeyOrder (key_order.h): its record numbers in blocks, with the values
// of a short key beside them; the free list is a vector. Both grow as they need to; the index file
// is written when the file closes (and when a run of many changes ends), never to make room.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/data/dictionary.h"
#include "engine/data/key_order.h"

namespace engine {

inline constexpr uint32_t kIndexChunk = 8192;  // numbers per read or write
inline constexpr uint8_t kDeletedMark = 27;    // first byte of a deleted record
inline constexpr uint32_t kNoRecord = 0xFFFFFFFF;

struct SealFacts;

struct IndexState {
  std::vector<KeyOrder> keys;  // key_count orders
  std::vector<uint32_t> free;  // the free record numbers, the last reused first
  uint32_t cursor = 0;         // the position in the current key that the last search reached
  uint16_t key_count = 1;
  bool changed = false;
  uint32_t unsaved_changes = 0;  // insertions, updates and deletions since the file was written

  KeyOrder& Key(uint16_t k) { return keys[k - 1u]; }
  uint32_t live_count() const { return keys.empty() ? 0 : keys.front().size(); }
  uint32_t free_count() const { return static_cast<uint32_t>(free.size()); }
};

// An index file's content as it lies on disk.
struct FlatIndex {
  std::vector<uint32_t> free;
  std::vector<std::vector<uint32_t>> keys;  // for each key, the live records in its order
  uint64_t listed = 0;  // F + N as the header says, also when the content is not well formed
  uint32_t crc = 0;     // CRC-32 of the counts and numbers as read, which the seal carries on
};

// The length of a key's value in records of `record_length` bytes (segments cut to the record).
uint16_t KeyValueLength(const KeySegments& key, uint16_t record_length);

// Reads an index file's content. A file that is empty reads as F = N = 0. When the content cannot
// be an index for `key_count` keys (shorter than its header says, a header that cannot be right
// for a data file of `record_count` records) *well_formed is false and the index is empty. 130
// for a read failure.
[[nodiscard]] Status IndexLoad(File* file, uint16_t key_count, uint64_t record_count,
                               FlatIndex* index, bool* well_formed);
// Replaces the index file `path` with the state's content (see above) and its seal
// (index_seal.h). 130 on any failure, the old file then being left as it was.
[[nodiscard]] Status IndexSave(StrRef path, const IndexState& state, const SealFacts& seal);

// A data file's content and the keys it is indexed by, for the check and the rebuild.
struct IndexedData {
  std::span<const char> bytes;  // whole records
  uint16_t record_length = 0;
  const std::vector<KeySegments>* keys = nullptr;

  uint32_t RecordCount() const { return static_cast<uint32_t>(bytes.size() / record_length); }
  const char* Record(uint32_t r) const { return bytes.data() + size_t{r} * record_length; }
  bool Deleted(uint32_t r) const { return static_cast<uint8_t>(Record(r)[0]) == kDeletedMark; }
};

// Whether the index describes the data exactly: F + N is the record count, the free list holds
// every deleted record once, each key array holds every live record once and is sorted by its
// key. When not, *reason says what was found first.
bool IndexMatchesData(const FlatIndex& index, const IndexedData& data, std::string* reason);
// The index of the data: the deleted records on the free list (the lowest reused first), the
// live ones in each key array sorted by the key and, among equal keys, by record number.
void IndexRebuild(FlatIndex* index, const IndexedData& data);
// The in-memory form of an index over its data, the cursor at 0 and nothing changed.
void IndexBuild(const FlatIndex& index, const IndexedData& data, IndexState* state);
// An empty index for the data's keys.
void IndexReset(IndexState* state, const std::vector<KeySegments>& keys, uint16_t record_length);

// The bytes of a key's value in a record image, into `out` (which is resized).
void ExtractKey(const KeySegments& key, const char* record, uint16_t record_length,
                std::string* out);

}  // namespace engine
