// Record writes held back in memory during a bulk change, and the switch that asks for them.
#include "engine/data/held_writes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_file.h"
#include "engine/data/rollback_log.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct HoldState {
  // Set only by HoldRecordWrites and read by RecordWritesHeld and WritesHeldFor; it stays false
  // until a holder is alive.
  bool held = false;
};

HoldState& S() { return EnginePart<HoldState>(); }

// What one file holds at most before it writes it.
constexpr size_t kHeldBytes = size_t{16} << 20;

}  // namespace

bool HeldWrites::Full() const {
  // Each written-over record counts at one record length, and the added tail counts byte for byte.
  // For example, with 100-byte records, 100,000 held records (10,000,000 bytes) plus a
  // 6,777,216-byte tail reach exactly the 16,777,216-byte limit.
  return tail_.size() + over_.size() * size_t{record_length_} >= kHeldBytes;
}

bool HeldWrites::Take(uint64_t offset, std::span<const char> bytes, uint16_t record_length,
                      uint64_t disk_size) {
  if (record_length == 0 || bytes.empty()) return false;
  // The first write taken fixes the record length and the boundary at the disk size. Both stay
  // until Drop empties the containers, so later calls' record_length and disk_size are ignored.
  if (empty()) {
    record_length_ = record_length;
    from_ = disk_size;
  }
  if (offset >= from_) {
    const uint64_t at = offset - from_;
    // A write may overlap or extend the tail but never leave a hole. For example, with from_ 1000
    // and a 200-byte tail, a write at 1300 gives at 300, which is refused.
    if (at > tail_.size()) return false;
    const size_t end = static_cast<size_t>(at) + bytes.size();
    if (end > tail_.size()) tail_.resize(end);
    std::memcpy(tail_.data() + at, bytes.data(), bytes.size());
    return true;
  }
  // Below the boundary only one whole, aligned record ending by from_ is held. For example, with
  // 100-byte records, a write at 250 is refused.
  if (offset % record_length_ != 0 || bytes.size() != record_length_ ||
      offset + bytes.size() > from_) {
    return false;
  }
  // A later write of the same record replaces the bytes held before.
  over_[static_cast<uint32_t>(offset / record_length_)].assign(bytes.data(), bytes.size());
  return true;
}

const char* HeldWrites::Find(uint32_t r) const {
  if (empty()) return nullptr;
  const uint64_t offset = uint64_t{r} * record_length_;
  if (offset >= from_) {
    const uint64_t at = offset - from_;
    // A record past the boundary is found only when all of its bytes lie inside the tail.
    return at + record_length_ <= tail_.size() ? tail_.data() + at : nullptr;
  }
  const auto found = over_.find(r);
  return found == over_.end() ? nullptr : found->second.data();
}

Status HeldWrites::Flush(File* file) {
  if (empty()) return kOk;
  std::vector<uint32_t> records;
  records.reserve(over_.size());
  for (const auto& [r, bytes] : over_) records.push_back(r);
  // The map's iteration order is unspecified, so the record numbers are sorted to write in rising
  // file offsets.
  std::sort(records.begin(), records.end());
  for (const uint32_t r : records) {
    const Status status = file->Write(uint64_t{r} * record_length_, over_[r]);
    // Returning before Drop keeps everything held, records already written included, so a later
    // flush writes them again.
    if (!status.ok()) return status;
  }
  if (!tail_.empty()) {
    const Status status = file->Write(from_, tail_);
    if (!status.ok()) return status;
  }
  Drop();
  return kOk;
}

void HeldWrites::Drop() {
  tail_.clear();
  // Releases the tail's capacity, which can approach the limit, rather than just emptying it.
  tail_.shrink_to_fit();
  over_.clear();
}

bool RecordWritesHeld() { return S().held; }

bool WritesHeldFor(const OpenRecordFile* of) {
  return S().held && InTransaction() && !DataFileSharedHere(of);
}

Status FlushHeldWrites(OpenRecordFile* of) {
  if (of->held.empty()) return kOk;
  // The before-images of the records it writes over reach the disk first.
  const Status durable = TransactionNotesDurable();
  if (!durable.ok()) return durable;
  // Flush keeps what is held when it fails, so only the index's exactness is given up here.
  if (of->held.Flush(of->data.get()).ok()) return kOk;
  of->index_exact = false;
  return DataReport(kDiskWriteError, of->data_path);
}

Status FlushHeldWritesOn(const std::string& data_path) {
  Status first = kOk;
  // Every open slot is checked because several opens of this copy may share one data path.
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    OpenRecordFile* of = OpenRecord(f);
    if (!of || of->data_path != data_path) continue;
    const Status status = FlushHeldWrites(of);
    // Only the first failure is kept, yet the remaining opens are still flushed.
    if (first.ok()) first = status;
  }
  return first;
}

void DropHeldWritesOn(const std::string& data_path) {
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    OpenRecordFile* of = OpenRecord(f);
    if (of && of->data_path == data_path) of->held.Drop();
  }
}

// Saving the previous request lets nested holders restore it in their destructors, innermost
// first.
HoldRecordWrites::HoldRecordWrites() : was_(S().held) { S().held = true; }

HoldRecordWrites::~HoldRecordWrites() { S().held = was_; }

}  // namespace engine
