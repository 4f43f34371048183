// The blocks of one key's order, their two-level search and their upkeep.
#include "engine/data/key_order.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Blocks filled by a load or a rebuild keep a quarter of their room for insertions.
constexpr uint32_t kLoadFill = kKeyBlockEntries * 3 / 4;
// A block left with fewer entries is merged into its neighbour when both fit in a loaded one.
constexpr uint32_t kMergeBelow = kKeyBlockEntries / 8;

}  // namespace

// A text that is a prefix of the value compares equal. For example, "ab" against "abc" gives 0,
// while "abc" against "ab" gives 1, since the value ran out first.
int CompareKeyText(std::string_view text, std::string_view value) {
  const size_t common = std::min(text.size(), value.size());
  const int order = common ? std::memcmp(text.data(), value.data(), common) : 0;
  if (order != 0) return order < 0 ? -1 : 1;
  return value.size() < text.size() ? 1 : 0;
}

void KeyOrder::Reset(uint16_t value_length) {
  blocks_.clear();
  starts_.clear();
  starts_valid_ = 0;
  finger_ = 0;
  size_ = 0;
  value_length_ = value_length;
  // Values no longer than kKeptValueLength are stored in the blocks; longer ones are fetched
  // through KeySource, except each block's last.
  keep_values_ = value_length <= kKeptValueLength;
}

void KeyOrder::Append(uint32_t record, std::string_view value) {
  // Appends must come in key order. They fill blocks only to three quarters, leaving room for
  // later insertions.
  if (blocks_.empty() || blocks_.back().records.size() >= kLoadFill) {
    blocks_.emplace_back();
    blocks_.back().records.reserve(kKeyBlockEntries);
  }
  Block& block = blocks_.back();
  block.records.push_back(record);
  if (keep_values_) {
    block.values.append(value.substr(0, value_length_));
    // The stored value is cut or zero-padded to exactly value_length_ bytes.
    block.values.resize(block.records.size() * value_length_, '\0');
  } else {
    // Without kept values only the newest appended value is kept, since it is the block's last.
    block.last.assign(value);
  }
  ++size_;
  ChangedFrom(static_cast<uint32_t>(blocks_.size() - 1));
}

std::string_view KeyOrder::ValueIn(const Block& block, uint32_t offset, KeySource& source) const {
  if (keep_values_) {
    return std::string_view(block.values.data() + size_t{offset} * value_length_, value_length_);
  }
  if (offset + 1 == block.records.size()) return block.last;
  // Without kept values only a block's last entry is answered from memory; the others come from
  // the source by record number.
  return source.KeyOf(block.records[offset]);
}

void KeyOrder::AppendBlock(std::span<const uint32_t> records, std::string_view values) {
  if (records.empty()) return;
  Block& block = blocks_.emplace_back();
  // Reserving at least a full block's room lets later insertions into it avoid reallocation.
  block.records.reserve(std::max<size_t>(kKeyBlockEntries, records.size()));
  block.records.assign(records.begin(), records.end());
  if (keep_values_) {
    block.values.assign(values.substr(0, records.size() * value_length_));
    block.values.resize(records.size() * value_length_, '\0');
  } else {
    block.last.assign(values);
  }
  size_ += static_cast<uint32_t>(records.size());
  ChangedFrom(static_cast<uint32_t>(blocks_.size() - 1));
}

std::string_view KeyOrder::LastValue(const Block& block) const {
  if (!keep_values_) return block.last;
  return std::string_view(block.values.data() + block.values.size() - value_length_, value_length_);
}

uint32_t KeyOrder::RecordAt(uint32_t position) {
  const Place place = PlaceOf(position);
  return blocks_[place.block].records[place.offset];
}

std::string_view KeyOrder::ValueAt(uint32_t position, KeySource& source) {
  const Place place = PlaceOf(position);
  return ValueIn(blocks_[place.block], place.offset, source);
}

// Finds the first entry whose value satisfies CompareKeyText(text, value) <= limit, first by block
// last values, then inside that block. Limit 0 gives the first value not below text; limit -1
// gives the first value strictly above it, so values starting with text are skipped.
KeyOrder::Place KeyOrder::Bound(std::string_view text, int limit, KeySource& source) {
  uint32_t lo = 0;
  uint32_t hi = static_cast<uint32_t>(blocks_.size());
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (CompareKeyText(text, LastValue(blocks_[mid])) <= limit) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // No block qualifies, so the place lies past the end and maps to size_.
  if (lo == blocks_.size()) return Place{lo, 0};
  const Block& block = blocks_[lo];
  uint32_t first = 0;
  uint32_t last = static_cast<uint32_t>(block.records.size()) - 1;  // known to satisfy the limit
  while (first < last) {
    const uint32_t mid = first + (last - first) / 2;
    if (CompareKeyText(text, ValueIn(block, mid, source)) <= limit) {
      last = mid;
    } else {
      first = mid + 1;
    }
  }
  finger_ = lo;
  return Place{lo, first};
}

uint32_t KeyOrder::LowerBound(std::string_view text, KeySource& source) {
  return PositionOf(Bound(text, 0, source));
}

uint32_t KeyOrder::UpperBound(std::string_view text, KeySource& source) {
  return PositionOf(Bound(text, -1, source));
}

// starts_ holds running totals of block sizes, valid below starts_valid_. For example, sizes 5, 7
// and 4 give starts 0, 5 and 12.
void KeyOrder::BringStartsUpTo(uint32_t block) {
  if (starts_.size() != blocks_.size()) starts_.resize(blocks_.size());
  for (uint32_t b = starts_valid_; b <= block && b < blocks_.size(); ++b) {
    starts_[b] = b == 0 ? 0 : starts_[b - 1] + static_cast<uint32_t>(blocks_[b - 1].records.size());
    starts_valid_ = b + 1;
  }
}

uint32_t KeyOrder::PositionOf(Place place) {
  if (place.block >= blocks_.size()) return size_;
  BringStartsUpTo(place.block);
  return starts_[place.block] + place.offset;
}

KeyOrder::Place KeyOrder::PlaceOf(uint32_t position) {
  if (blocks_.empty()) return Place{};
  // A position at or past the end maps just after the last entry, where InsertAt appends.
  if (position >= size_) {
    const uint32_t last = static_cast<uint32_t>(blocks_.size() - 1);
    return Place{last, static_cast<uint32_t>(blocks_[last].records.size())};
  }
  // The block of the last look-up, or the one after it, serves a search followed by a walk.
  for (uint32_t b = std::min<uint32_t>(finger_, static_cast<uint32_t>(blocks_.size() - 1));
       b < blocks_.size() && b <= finger_ + 1; ++b) {
    BringStartsUpTo(b);
    // A position before the remembered block falls through to the full search.
    if (position < starts_[b]) break;
    if (position < starts_[b] + blocks_[b].records.size()) {
      finger_ = b;
      return Place{b, position - starts_[b]};
    }
  }
  BringStartsUpTo(static_cast<uint32_t>(blocks_.size() - 1));
  // The first start above the position, stepped back once, is its block. For example, with starts
  // 0, 5, 12 and position 9, block 1 at offset 4 results.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  finger_ = static_cast<uint32_t>(after - starts_.begin() - 1);
  return Place{finger_, position - starts_[finger_]};
}

void KeyOrder::SplitBlock(uint32_t block, KeySource& source) {
  Block upper;
  Block& lower = blocks_[block];
  // A full block of N entries keeps N/2 and the upper half moves to a new block right after it.
  const size_t half = lower.records.size() / 2;
  upper.records.reserve(kKeyBlockEntries);
  upper.records.assign(lower.records.begin() + static_cast<std::ptrdiff_t>(half),
                       lower.records.end());
  lower.records.resize(half);
  if (keep_values_) {
    upper.values.assign(lower.values, half * value_length_, std::string::npos);
    lower.values.resize(half * value_length_);
  } else {
    upper.last = std::move(lower.last);
    // The lower half's last value must be fetched again, because it is not stored.
    lower.last.assign(source.KeyOf(lower.records.back()));
  }
  blocks_.insert(blocks_.begin() + block + 1, std::move(upper));
  ChangedFrom(block);
}

void KeyOrder::InsertAt(uint32_t position, uint32_t record, std::string_view value,
                        KeySource& source) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    blocks_.back().records.reserve(kKeyBlockEntries);
  }
  Place place = PlaceOf(position);
  if (blocks_[place.block].records.size() >= kKeyBlockEntries) {
    SplitBlock(place.block, source);
    // The place is looked up again because the position may now fall in the new upper block.
    place = PlaceOf(position);
  }
  Block& block = blocks_[place.block];
  block.records.insert(block.records.begin() + place.offset, record);
  if (keep_values_) {
    std::string padded(value.substr(0, value_length_));
    padded.resize(value_length_, '\0');
    block.values.insert(size_t{place.offset} * value_length_, padded);
  } else if (place.offset + 1 == block.records.size()) {
    block.last.assign(value);
  }
  ++size_;
  finger_ = place.block;
  ChangedFrom(place.block);
}

void KeyOrder::RemoveAt(uint32_t position, KeySource& source) {
  const Place place = PlaceOf(position);
  Block& block = blocks_[place.block];
  const bool was_last = place.offset + 1 == block.records.size();
  block.records.erase(block.records.begin() + place.offset);
  if (keep_values_) block.values.erase(size_t{place.offset} * value_length_, value_length_);
  --size_;
  if (block.records.empty()) {
    // An emptied block is removed, and starts are recomputed from its index on.
    blocks_.erase(blocks_.begin() + place.block);
    starts_valid_ = std::min(starts_valid_, place.block);
    finger_ = place.block > 0 ? place.block - 1 : 0;
    return;
  }
  // When the removed record was the block's last, the new last value is fetched from the source.
  if (!keep_values_ && was_last) block.last.assign(source.KeyOf(block.records.back()));
  ChangedFrom(place.block);
  // A block left nearly empty joins its neighbour, so that deletions do not leave many small
  // blocks behind.
  if (block.records.size() >= kMergeBelow || blocks_.size() < 2) return;
  // The block merges with its left neighbour, or with its right one when it is first.
  const uint32_t into = place.block > 0 ? place.block - 1 : place.block;
  Block& left = blocks_[into];
  Block& right = blocks_[into + 1];
  // Blocks merge only when together they fit in a loaded block's three quarters.
  if (left.records.size() + right.records.size() > kLoadFill) return;
  left.records.insert(left.records.end(), right.records.begin(), right.records.end());
  // Concatenating values suits both modes, since values stay empty when they are not kept.
  left.values += right.values;
  if (!keep_values_) left.last = std::move(right.last);
  blocks_.erase(blocks_.begin() + into + 1);
  starts_valid_ = std::min(starts_valid_, into + 1);
  finger_ = into;
}

}  // namespace engine
