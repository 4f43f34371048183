// The index's blocks, its file format, and its check and rebuild against the data file.
#include "engine/data/record_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>

#include "engine/core/string_area.h"
#include "engine/data/file_paths.h"
#include "engine/data/index_seal.h"

namespace engine {

namespace {

// The header holds the two counts F and N, four bytes each, ahead of the free list and the key
// arrays.
constexpr uint64_t kHeaderSize = 8;
constexpr size_t kRecordNumberSize = 4;  // bytes of a record number on disk

// Turns `count` little-endian four-byte numbers into host integers. On a little-endian host the
// bytes are already in that layout and are copied as they are; otherwise each number is assembled
// byte by byte, lowest first.
void DecodeNumbers(const char* bytes, uint32_t* out, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, bytes, count * kRecordNumberSize);
  } else {
    for (size_t i = 0; i < count; ++i) {
      const auto* b = reinterpret_cast<const uint8_t*>(bytes + i * kRecordNumberSize);
      out[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
  }
}

// Does the reverse of DecodeNumbers, so that the index file has the same byte order on every host.
void EncodeNumbers(const uint32_t* numbers, char* out, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, numbers, count * kRecordNumberSize);
  } else {
    for (size_t i = 0; i < count; ++i) {
      for (size_t b = 0; b < kRecordNumberSize; ++b) {
        out[i * kRecordNumberSize + b] = static_cast<char>(numbers[i] >> (8 * b));
      }
    }
  }
}

// Reads `count` numbers at `offset` in chunks, carrying *crc over their bytes; false when fewer
// bytes were there.
Status ReadNumbers(File* file, uint64_t offset, uint32_t* out, uint32_t count, bool* complete,
                   uint32_t* crc) {
  // A fixed 32 KiB stack buffer (kIndexChunk numbers) keeps the memory used by a load the same for
  // an index of any size.
  std::array<char, kIndexChunk * kRecordNumberSize> buffer;
  while (count > 0) {
    const uint32_t chunk = std::min(count, kIndexChunk);
    size_t got = 0;
    const Status status = file->Read(offset, {buffer.data(), chunk * kRecordNumberSize}, &got);
    if (!status.ok()) return kDiskIO;
    // A short read is a truncated file, not an I/O failure. It clears *complete and answers kOk,
    // leaving `out` partly filled; IndexLoad then empties the index.
    if (got < chunk * kRecordNumberSize) {
      *complete = false;
      return kOk;
    }
    *crc = Crc32(*crc, {buffer.data(), chunk * kRecordNumberSize});
    DecodeNumbers(buffer.data(), out, chunk);
    out += chunk;
    count -= chunk;
    offset += uint64_t{chunk} * kRecordNumberSize;
  }
  return kOk;
}

// Writes numbers at *offset in chunks and advances it, carrying *crc over their bytes.
Status WriteNumbers(File* file, uint64_t* offset, const uint32_t* numbers, uint32_t count,
                    uint32_t* crc) {
  std::array<char, kIndexChunk * kRecordNumberSize> buffer;
  while (count > 0) {
    const uint32_t chunk = std::min(count, kIndexChunk);
    EncodeNumbers(numbers, buffer.data(), chunk);
    *crc = Crc32(*crc, {buffer.data(), chunk * kRecordNumberSize});
    // The CRC is taken before the write, so it covers exactly the bytes handed to the file. A
    // failed write is passed on as the platform's status, and IndexSave turns it into 130.
    const Status status = file->Write(*offset, {buffer.data(), chunk * kRecordNumberSize});
    if (!status.ok()) return status;
    numbers += chunk;
    count -= chunk;
    *offset += uint64_t{chunk} * kRecordNumberSize;
  }
  return kOk;
}

}  // namespace

// Sums the segment lengths, each cut to the record. For example, a segment at 15 of length 10 in a
// 20-byte record counts 5, and one starting at 20 or beyond counts nothing. ExtractKey applies the
// same cut, so its value always has this length.
uint16_t KeyValueLength(const KeySegments& key, uint16_t record_length) {
  uint32_t length = 0;
  for (uint16_t s = 0; s < key.count; ++s) {
    const KeySegment& seg = key.segment[s];
    if (seg.start < record_length)
      length += std::min<uint16_t>(seg.length, record_length - seg.start);
  }
  return static_cast<uint16_t>(length);
}

Status IndexLoad(File* file, uint16_t key_count, uint64_t record_count, FlatIndex* index,
                 bool* well_formed) {
  *well_formed = true;
  // The disk format always has at least one key array, even for a file with no keys.
  key_count = std::max<uint16_t>(key_count, 1);
  index->listed = 0;
  index->free.clear();
  index->keys.assign(key_count, {});
  uint64_t size = 0;
  if (!file->Size(&size).ok()) return kDiskIO;
  // The zeroed header makes an empty file read as F = N = 0 and count as well formed.
  uint32_t header[2] = {0, 0};
  if (size > 0) {
    char bytes[kHeaderSize];
    size_t got = 0;
    if (!file->Read(0, bytes, &got).ok()) return kDiskIO;
    if (got < kHeaderSize) {
      *well_formed = false;
    } else {
      DecodeNumbers(bytes, header, 2);
      // The CRC starts over the eight header bytes, and ReadNumbers carries it on over every array
      // it reads.
      index->crc = Crc32(0, {bytes, kHeaderSize});
    }
  }
  const uint64_t f = header[0];
  const uint64_t n = header[1];
  // `listed` is kept even when the content turns out to be malformed, so the caller still knows
  // what the header claimed.
  index->listed = f + n;
  // F and N are held as 64-bit values, so neither the sums nor N × K can overflow. For example, F
  // = 2, N = 3 and K = 2 need 8 + (2 + 6) × 4 = 40 bytes. A shorter file, or more entries than the
  // data file has records, is not an index.
  if (*well_formed && size > 0 &&
      (f + n > record_count || kHeaderSize + (f + n * key_count) * kRecordNumberSize > size)) {
    *well_formed = false;
  }
  if (!*well_formed) return kOk;
  index->free.resize(f);
  uint64_t offset = kHeaderSize;
  Status status = ReadNumbers(file, offset, index->free.data(), static_cast<uint32_t>(f),
                              well_formed, &index->crc);
  offset += f * kRecordNumberSize;
  // The arrays are read in disk order: the free list first, then each key's N numbers. The loop
  // stops at the first failure or short read.
  for (uint16_t k = 0; status.ok() && *well_formed && k < key_count; ++k) {
    index->keys[k].resize(n);
    status = ReadNumbers(file, offset, index->keys[k].data(), static_cast<uint32_t>(n), well_formed,
                         &index->crc);
    offset += n * kRecordNumberSize;
  }
  // On any failure the arrays are emptied, so the caller never sees a half-loaded index.
  if (!status.ok() || !*well_formed) {
    index->free.clear();
    index->keys.assign(key_count, {});
  }
  return status;
}

Status IndexSave(StrRef path, const IndexState& state, const SealFacts& seal) {
  FileSystem& fs = CurrentFileSystem();
  std::string temporary;
  std::unique_ptr<File> file;
  Status status = kFileExist;
  // The temporary name is the path, a tilde and a unique token, opened with exclusive create. The
  // loop tries new tokens only while the name is already taken, and stops after 16 attempts.
  for (int attempt = 0; attempt < 16 && status == kFileExist; ++attempt) {
    temporary = std::string(path.view()) + "~" + UniqueToken();
    status = fs.Open(temporary, kOpenWrite | kOpenCreate | kOpenExclusive, &file);
  }
  if (!status.ok()) return kDiskIO;
  const uint32_t header[2] = {state.free_count(), state.live_count()};
  uint64_t offset = 0;
  uint32_t crc = 0;
  status = WriteNumbers(file.get(), &offset, header, 2, &crc);
  if (status.ok())
    status = WriteNumbers(file.get(), &offset, state.free.data(), state.free_count(), &crc);
  // One vector is reused for every key. ForEach flattens the key's blocks into record numbers in
  // key order.
  std::vector<uint32_t> order;
  for (const KeyOrder& key : state.keys) {
    if (!status.ok()) break;
    order.clear();
    order.reserve(key.size());
    key.ForEach([&](uint32_t record) { order.push_back(record); });
    status =
        WriteNumbers(file.get(), &offset, order.data(), static_cast<uint32_t>(order.size()), &crc);
  }
  // The seal follows the last array and carries the CRC of everything written before it.
  if (status.ok()) status = SealWrite(file.get(), offset, state, seal, crc);
  // The file is flushed before the rename, so the name never points to content that is not yet on
  // disk.
  if (status.ok()) status = file->Sync();
  file.reset();
  if (status.ok()) status = fs.Rename(temporary, path.view());
  // After any failure only the temporary file is removed; the old index is never touched.
  if (!status.ok()) {
    (void)fs.Remove(temporary);  // already failing: the first failure is reported
    return kDiskIO;
  }
  // The rename itself survives a power cut once the folder is durable.
  return fs.SyncFolderOf(path.view()).ok() ? Status(kOk) : Status(kDiskIO);
}

void ExtractKey(const KeySegments& key, const char* record, uint16_t record_length,
                std::string* out) {
  out->clear();
  for (uint16_t s = 0; s < key.count; ++s) {
    const KeySegment& seg = key.segment[s];
    if (seg.start >= record_length) continue;
    out->append(record + seg.start, std::min<uint16_t>(seg.length, record_length - seg.start));
  }
}

bool IndexMatchesData(const FlatIndex& index, const IndexedData& data, std::string* reason) {
  const uint32_t count = data.RecordCount();
  // The first key array gives the live count; IndexMatchesData separately checks that every other
  // array has the same length.
  const uint64_t live = index.keys.empty() ? 0 : index.keys.front().size();
  if (index.free.size() + live != count) {
    *reason = "it counts " + std::to_string(index.free.size() + live) + " records, the data file " +
              std::to_string(count);
    return false;
  }
  // Each record slot gets a mark: 1 when it is on the free list, k + 1 when key k lists it. A
  // repeat within one key finds its own mark, and the array does not need clearing between keys.
  std::vector<uint8_t> seen(count, 0);
  for (const uint32_t r : index.free) {
    if (r >= count || seen[r] || !data.Deleted(r)) {
      *reason = "free record " + std::to_string(r) + " is not a deleted record";
      return false;
    }
    seen[r] = 1;
  }
  std::string previous;
  std::string current;
  for (uint16_t k = 1; k <= index.keys.size(); ++k) {
    const KeySegments& key = (*data.keys)[k - 1u];
    const uint8_t mark = static_cast<uint8_t>(k + 1);
    const std::vector<uint32_t>& array = index.keys[k - 1u];
    if (array.size() != live) {
      *reason = "key " + std::to_string(k) + " has " + std::to_string(array.size()) + " entries";
      return false;
    }
    for (uint32_t i = 0; i < live; ++i) {
      const uint32_t r = array[i];
      if (r >= count || seen[r] == mark || data.Deleted(r)) {
        *reason = "key " + std::to_string(k) + " lists record " + std::to_string(r) +
                  ", which is no live record or is listed twice";
        return false;
      }
      seen[r] = mark;
      ExtractKey(key, data.Record(r), data.record_length, &current);
      // Values are compared byte by byte as strings. Equal neighbours are allowed; only a descent
      // fails the check.
      if (i > 0 && current < previous) {
        *reason = "key " + std::to_string(k) + " is out of order at record " + std::to_string(r);
        return false;
      }
      // The swap keeps the last value as `previous` without copying it.
      std::swap(previous, current);
    }
  }
  return true;
}

void IndexRebuild(FlatIndex* index, const IndexedData& data) {
  const uint32_t count = data.RecordCount();
  std::vector<uint32_t> live;
  index->free.clear();
  // One pass sends each record to the free list or the live list, both in ascending record order.
  for (uint32_t r = 0; r < count; ++r) (data.Deleted(r) ? index->free : live).push_back(r);
  // The free list is reversed so that the lowest deleted record ends up at the back, which is
  // popped first. For example, deleted records 2, 5 and 9 give free = 9, 5, 2, and 2 is reused
  // first.
  std::reverse(index->free.begin(), index->free.end());
  const uint16_t key_count = static_cast<uint16_t>(std::max<size_t>(data.keys->size(), 1));
  index->keys.assign(key_count, {});
  // The vector is indexed by record number and refilled for each key; only the live slots are
  // written.
  std::vector<std::string> values(count);
  for (uint16_t k = 1; k <= key_count; ++k) {
    const KeySegments& key = (*data.keys)[k - 1u];
    for (uint32_t r : live) ExtractKey(key, data.Record(r), data.record_length, &values[r]);
    std::vector<uint32_t>& order = index->keys[k - 1u];
    order = live;
    // The sort is stable over ascending record numbers, so equal keys stay in record order.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return values[a] < values[b]; });
  }
}

void IndexReset(IndexState* state, const std::vector<KeySegments>& keys, uint16_t record_length) {
  state->keys.resize(std::max<size_t>(keys.size(), 1));
  state->key_count = static_cast<uint16_t>(state->keys.size());
  for (size_t k = 0; k < state->keys.size(); ++k) {
    // Each order is sized for its key's value length; any order beyond the dictionary's keys gets
    // length 0.
    state->keys[k].Reset(k < keys.size() ? KeyValueLength(keys[k], record_length) : 0);
  }
  state->free.clear();
  state->cursor = 0;
  state->changed = false;
  state->unsaved_changes = 0;
}

void IndexBuild(const FlatIndex& index, const IndexedData& data, IndexState* state) {
  IndexReset(state, *data.keys, data.record_length);
  state->free = index.free;
  std::string value;
  for (size_t k = 0; k < state->keys.size() && k < index.keys.size(); ++k) {
    const KeySegments& key = (*data.keys)[k];
    KeyOrder& order = state->keys[k];
    for (uint32_t r : index.keys[k]) {
      ExtractKey(key, data.Record(r), data.record_length, &value);
      // Append adds each entry after the last one, so the arrays must already be in key order, as
      // IndexMatchesData checks and IndexRebuild produces.
      order.Append(r, value);
    }
  }
}

}  // namespace engine
