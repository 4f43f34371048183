// One key of a record file's index in memory: the record numbers in the order of the key's
// values, held in blocks of at most kKeyBlockEntries, so that an insertion or a deletion moves
// the entries of one block and never half the index.
//
// A search is two-level: first over the blocks by the last value of each, then inside one block.
// A short key (at most kKeptValueLength bytes) keeps every entry's value beside its record
// number, so a search compares in memory only; a longer key keeps the last value of each block
// and reads the others from their records through a KeySource.
//
// Positions are 0-based places in key order (0..size); they are turned into blocks through a
// table of block starts that is brought up to date when a position is asked for after a change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr uint32_t kKeyBlockEntries = 512;
inline constexpr uint16_t kKeptValueLength = 64;

// Where the values of a key that keeps none come from.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The key value of record r; valid until the next call. A record that cannot be read has the
  // empty value.
  virtual std::string_view KeyOf(uint32_t record) = 0;
};

// A text against a key value, compared byte by byte (unsigned) over the length of the text: <0,
// 0 (the value begins with the text), >0. A value shorter than the text that it begins is smaller.
int CompareKeyText(std::string_view text, std::string_view value);

class KeyOrder {
 public:
  // Empties the order for values of `value_length` bytes.
  void Reset(uint16_t value_length);
  uint32_t size() const { return size_; }
  bool keeps_values() const { return keep_values_; }

  // Appends an entry after the others (a load or a rebuild gives them in key order).
  void Append(uint32_t record, std::string_view value);
  // Appends a whole block after the others, as a saved index gives them back: its records and,
  // when the values are kept, theirs (value_length() bytes each), else its last value alone.
  void AppendBlock(std::span<const uint32_t> records, std::string_view values);
  uint16_t value_length() const { return value_length_; }
  // Calls fn(records, values) for every block in order, with the values AppendBlock takes back.
  template <typename Fn>
  void ForEachBlock(Fn&& fn) const {
    for (const Block& block : blocks_) {
      fn(std::span<const uint32_t>(block.records),
         keep_values_ ? std::string_view(block.values) : std::string_view(block.last));
    }
  }

  // The record number at a position (below size()).
  uint32_t RecordAt(uint32_t position);
  // The value at a position (below size()).
  std::string_view ValueAt(uint32_t position, KeySource& source);
  // Calls fn(record) for every entry in key order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const Block& block : blocks_) {
      for (uint32_t record : block.records) fn(record);
    }
  }

  // The first position whose value, compared with the text, is not smaller (CompareKeyText <= 0)
  // and the first whose value is greater (< 0); size() when there is none.
  uint32_t LowerBound(std::string_view text, KeySource& source);
  uint32_t UpperBound(std::string_view text, KeySource& source);

  // Puts an entry at a position (0..size()), moving the later ones; removes the entry at one.
  void InsertAt(uint32_t position, uint32_t record, std::string_view value, KeySource& source);
  void RemoveAt(uint32_t position, KeySource& source);

 private:
  struct Block {
    std::vector<uint32_t> records;
    std::string values;  // the entries' values, when kept
    std::string last;    // the last entry's value, when the values are not kept
  };
  struct Place {
    uint32_t block = 0;
    uint32_t offset = 0;
  };

  std::string_view LastValue(const Block& block) const;
  std::string_view ValueIn(const Block& block, uint32_t offset, KeySource& source) const;
  // The first block whose last value has CompareKeyText(text, value) <= limit, and the first
  // offset in it that does; the block count when none.
  Place Bound(std::string_view text, int limit, KeySource& source);
  uint32_t PositionOf(Place place);
  Place PlaceOf(uint32_t position);
  void BringStartsUpTo(uint32_t block);
  void ChangedFrom(uint32_t block) {
    if (starts_valid_ > block + 1) starts_valid_ = block + 1;
  }
  void SplitBlock(uint32_t block, KeySource& source);

  std::vector<Block> blocks_;
  std::vector<uint32_t> starts_;  // position of each block's first entry
  uint32_t starts_valid_ = 0;     // starts_[0..starts_valid_) are right
  uint32_t finger_ = 0;           // the block of the last look-up
  uint32_t size_ = 0;
  uint16_t value_length_ = 0;
  bool keep_values_ = true;
};

}  // namespace engine
