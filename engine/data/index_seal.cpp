// The seal of an index file: its fixed part, its marks, its content and the load that trusts it.
#include "engine/data/index_seal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

namespace {

constexpr char kMagic[4] = {'O', 'I', 'X', 'S'};
constexpr uint32_t kVersion = 1;
// 4 magic + 4 version + 4 state + 4 zero + 8 generation + 8 data size + 8 time + 4 record length +
// 4 key count = 48.
constexpr uint64_t kFixedSize = 48;    // magic .. key count
// Magic, version, state and generation lie before offset 24, outside the CRC. That is why SealMark
// can rewrite them in place without spoiling the checksum.
constexpr uint64_t kCheckedFrom = 24;  // the CRC covers the seal from the data file's size on
// SealMark rewrites the 16 bytes from here: state, the zero word, and generation.
constexpr uint64_t kMarkOffset = 8;    // state, 0, generation
// Each zlib call and each read is bounded by this chunk; crc32 takes a uInt length.
constexpr size_t kChunk = size_t{1} << 20;

template <typename T>
void Put(std::string* out, T value) {
  // Lowest byte first. For example, a u32 of 0x01020304 is written as 04 03 02 01; a signed value
  // keeps its two's-complement bytes through the cast.
  for (size_t b = 0; b < sizeof(T); ++b) {
    out->push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * b)));
  }
}

// Reads little-endian values from a byte range, remembering whether it ran out.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool short_read = false;

  template <typename T>
  T Get() {
    // Running out moves `at` to the end, so every later read also fails. Callers then check
    // short_read once after a run of reads.
    if (bytes.size() - at < sizeof(T)) {
      short_read = true;
      at = bytes.size();
      return T{};
    }
    uint64_t value = 0;
    for (size_t b = 0; b < sizeof(T); ++b) {
      value |= uint64_t{static_cast<uint8_t>(bytes[at + b])} << (8 * b);
    }
    at += sizeof(T);
    return static_cast<T>(value);
  }
  std::string_view Take(size_t count) {
    if (bytes.size() - at < count) {
      short_read = true;
      at = bytes.size();
      return {};
    }
    const std::string_view taken = bytes.substr(at, count);
    at += count;
    return taken;
  }
};

}  // namespace

uint32_t Crc32(uint32_t start, std::string_view bytes) {
  uLong crc = start;
  while (!bytes.empty()) {
    const size_t chunk = std::min(bytes.size(), kChunk);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(chunk));
    bytes.remove_prefix(chunk);
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// Reads in chunks of at most kChunk. A zero-byte read is taken as end of file: the output is cut
// to what was read and kOk returned, so callers must check its size.
Status ReadAll(File* file, uint64_t offset, uint64_t length, std::string* out) {
  out->resize(static_cast<size_t>(length));
  uint64_t done = 0;
  while (done < length) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kChunk, length - done));
    size_t got = 0;
    if (!file->Read(offset + done, {out->data() + done, chunk}, &got).ok()) return kDiskIO;
    if (got == 0) {
      out->resize(static_cast<size_t>(done));
      return kOk;
    }
    done += got;
  }
  return kOk;
}

// The key's description as the seal holds it.
void PutKey(std::string* out, const KeySegments& key, uint16_t value_length, bool kept) {
  // SealWrite and SealLoad both build this description, so the load can compare the stored bytes
  // with it directly.
  Put<uint16_t>(out, value_length);
  Put<uint16_t>(out, kept ? 1 : 0);
  Put<uint16_t>(out, key.count);
  Put<uint16_t>(out, 0);
  for (uint16_t s = 0; s < key.count; ++s) {
    Put<uint16_t>(out, key.segment[s].start);
    Put<uint16_t>(out, key.segment[s].length);
  }
}

}  // namespace

Status SealRead(File* file, uint16_t key_count, IndexSeal* seal) {
  *seal = IndexSeal{};
  uint64_t size = 0;
  if (!file->Size(&size).ok()) return kDiskIO;
  char header[8];
  size_t got = 0;
  // A file too short for the counts or the seal means no seal, with kOk; only failed reads give
  // kDiskIO.
  if (size < sizeof header) return kOk;
  if (!file->Read(0, header, &got).ok()) return kDiskIO;
  if (got < sizeof header) return kOk;
  Reader counts{std::string_view(header, sizeof header)};
  const uint64_t free = counts.Get<uint32_t>();
  const uint64_t live = counts.Get<uint32_t>();
  // For example, 3 free and 10 live records with 2 keys give 8 + 4 × (3 + 20) = 100. A key count
  // of 0 is treated as one key array.
  const uint64_t offset = 8 + 4 * (free + live * std::max<uint16_t>(key_count, 1));
  if (size < offset + kFixedSize) return kOk;
  char fixed[kFixedSize];
  if (!file->Read(offset, fixed, &got).ok()) return kDiskIO;
  if (got < kFixedSize || std::memcmp(fixed, kMagic, sizeof kMagic) != 0) return kOk;
  // Starts past the four magic bytes already compared.
  Reader reader{std::string_view(fixed, kFixedSize), sizeof kMagic};
  if (reader.Get<uint32_t>() != kVersion) return kOk;
  // Any state other than 1 reads as not clean.
  seal->clean = reader.Get<uint32_t>() == 1;
  (void)reader.Get<uint32_t>();  // room kept beside the state
  seal->generation = reader.Get<uint64_t>();
  seal->data_size = reader.Get<uint64_t>();
  seal->data_modified = reader.Get<int64_t>();
  // Remembered so SealMark and SealLoad can find the seal without recomputing the offset.
  seal->offset = offset;
  seal->present = true;
  return kOk;
}

Status SealMark(File* file, const IndexSeal& seal, bool clean, uint64_t generation, bool sync) {
  if (!seal.present) return kDiskIO;
  std::string mark;
  Put<uint32_t>(&mark, clean ? 1 : 0);
  Put<uint32_t>(&mark, 0);
  Put<uint64_t>(&mark, generation);
  // Only the mark is written; the rest of the seal and its CRC are left as they are.
  if (!file->Write(seal.offset + kMarkOffset, mark).ok()) return kDiskIO;
  return !sync || file->Sync().ok() ? Status(kOk) : Status(kDiskIO);
}

Status SealWrite(File* file, uint64_t offset, const IndexState& state, const SealFacts& facts,
                 uint32_t numbers_crc) {
  std::string seal(kMagic, sizeof kMagic);
  Put<uint32_t>(&seal, kVersion);
  Put<uint32_t>(&seal, facts.clean ? 1 : 0);
  Put<uint32_t>(&seal, 0);
  Put<uint64_t>(&seal, facts.generation);
  Put<uint64_t>(&seal, facts.data_size);
  Put<int64_t>(&seal, facts.data_modified);
  Put<uint32_t>(&seal, facts.record_length);
  // The key count comes from the state, while descriptions come from facts. Keys beyond facts.keys
  // are described as empty segments.
  Put<uint32_t>(&seal, static_cast<uint32_t>(state.keys.size()));
  for (size_t k = 0; k < state.keys.size(); ++k) {
    const KeyOrder& order = state.keys[k];
    const KeySegments key = facts.keys && k < facts.keys->size() ? (*facts.keys)[k] : KeySegments{};
    PutKey(&seal, key, order.value_length(), order.keeps_values());
    std::string sizes;
    std::string values;
    uint32_t blocks = 0;
    order.ForEachBlock([&](std::span<const uint32_t> records, std::string_view kept) {
      ++blocks;
      Put<uint32_t>(&sizes, static_cast<uint32_t>(records.size()));
      // With kept values a block stores one value per record; otherwise it stores only its last
      // value, one value length.
      const size_t length = order.keeps_values() ? records.size() * order.value_length()
                                                 : size_t{order.value_length()};
      values.append(kept.substr(0, length));
      // Short values are zero-padded to the promised length. For example, with L = 8 and 3 records
      // kept, 24 bytes are due; if 20 are given, 4 zero bytes follow.
      values.resize(values.size() + length - std::min(length, kept.size()), '\0');
    });
    Put<uint32_t>(&seal, blocks);
    seal += sizes;
    seal += values;
  }
  // The CRC carries on from numbers_crc, so one checksum covers the record numbers and the seal
  // from offset 24.
  Put<uint32_t>(&seal, Crc32(numbers_crc, std::string_view(seal).substr(kCheckedFrom)));
  return file->Write(offset, seal);
}

Status SealLoad(File* file, const IndexSeal& seal, const FlatIndex& index,
                const SealFacts& expected, IndexState* state, bool* trusted) {
  *trusted = false;
  // Cheap checks on the fixed part reject a seal before anything more is read.
  if (!seal.present || !seal.clean || seal.data_size != expected.data_size ||
      seal.data_modified != expected.data_modified || !expected.keys) {
    return kOk;
  }
  uint64_t size = 0;
  if (!file->Size(&size).ok()) return kDiskIO;
  if (size < seal.offset + kFixedSize + 4) return kOk;
  std::string bytes;
  if (!ReadAll(file, seal.offset, size - seal.offset, &bytes).ok()) return kDiskIO;
  if (bytes.size() < kFixedSize + 4) return kOk;
  const std::string_view all(bytes);
  Reader crc{all.substr(all.size() - 4)};
  // The last 4 bytes hold the CRC. It is checked over offset 24 up to them, carried on from the
  // record numbers' CRC.
  if (Crc32(index.crc, all.substr(kCheckedFrom, all.size() - 4 - kCheckedFrom)) !=
      crc.Get<uint32_t>()) {
    return kOk;
  }
  // With the CRC cut off, reading starts at offset 40, the record length.
  Reader reader{all.substr(0, all.size() - 4), kFixedSize - 8};
  const std::vector<KeySegments>& keys = *expected.keys;
  const size_t key_count = std::max<size_t>(keys.size(), 1);
  // The || order makes the record length read before the key count.
  if (reader.Get<uint32_t>() != expected.record_length || reader.Get<uint32_t>() != key_count ||
      index.keys.size() != key_count) {
    return kOk;
  }
  IndexState built;
  // A fresh state is built, so *state is untouched whenever a later check rejects the seal.
  IndexReset(&built, keys, expected.record_length);
  for (size_t k = 0; k < key_count; ++k) {
    KeyOrder& order = built.keys[k];
    std::string described;
    PutKey(&described, k < keys.size() ? keys[k] : KeySegments{}, order.value_length(),
           order.keeps_values());
    // The stored description must match byte for byte what PutKey gives now. A changed segment,
    // value length or keep choice therefore rejects the seal.
    if (reader.Take(described.size()) != described) return kOk;
    const uint32_t blocks = reader.Get<uint32_t>();
    const std::string_view sizes = reader.Take(size_t{blocks} * 4);
    const std::vector<uint32_t>& records = index.keys[k];
    const size_t length = order.value_length();
    const std::string_view values =
        reader.Take(order.keeps_values() ? records.size() * length : size_t{blocks} * length);
    // Any short read so far means the content is not whole.
    if (reader.short_read) return kOk;
    Reader block_sizes{sizes};
    size_t first = 0;
    size_t value_at = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
      const uint32_t count = block_sizes.Get<uint32_t>();
      // Each block must hold 1 to kKeyBlockEntries entries and no more than the record numbers
      // still unassigned.
      if (count == 0 || count > kKeyBlockEntries || records.size() - first < count) return kOk;
      const size_t value_length = order.keeps_values() ? count * length : length;
      order.AppendBlock(std::span<const uint32_t>(records).subspan(first, count),
                        values.substr(value_at, value_length));
      first += count;
      value_at += value_length;
    }
    // The blocks must account for every record number of this key.
    if (first != records.size()) return kOk;
  }
  // Bytes left over before the CRC also reject the seal.
  if (reader.at != reader.bytes.size()) return kOk;
  built.free = index.free;
  *state = std::move(built);
  *trusted = true;
  return kOk;
}

}  // namespace engine
