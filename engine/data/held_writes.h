// Record writes held back in memory during a bulk change: a writer that changes many records in
// one transaction (an import) asks for it, and each record file then keeps the records it writes
// over and the records it adds at its end in memory instead of writing them one by one. Reads of
// the file see them; they reach the data file in a few large writes when the transaction commits
// (or earlier: before the file's index is saved, its run of changes ends, another open of the
// same data file uses it, or many have gathered), and a rollback drops them.
//
// Holding changes nothing of what is written or of all-or-nothing: the before-images of the
// records written over are in the rollback file, durable, before a write is held, as they are
// before a write is made; the records added past the end need none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/core/file_system.h"
#include "engine/core/status.h"

namespace engine {

struct OpenRecordFile;

// The writes one open record file holds.
class HeldWrites {
 public:
  bool empty() const { return tail_.empty() && over_.empty(); }
  // Whether so much is held that it is to be written before more is taken.
  bool Full() const;

  // Holds a write of `bytes` at `offset` of a data file of `record_length` bytes a record whose
  // size on disk is `disk_size` (looked at only when nothing is held yet). False when the write
  // is not one to hold (not whole records, or leaving a gap past the end): nothing is held of it.
  bool Take(uint64_t offset, std::span<const char> bytes, uint16_t record_length,
            uint64_t disk_size);
  // The bytes of record r when a write of it is held; null when none is.
  const char* Find(uint32_t r) const;
  // Writes what is held to `file`, the records written over in order and then the added ones in
  // one write, and forgets it; the platform's status of the first write that failed (what is held
  // is then kept).
  [[nodiscard]] Status Flush(File* file);
  // Forgets what is held (a rollback undoes the transaction that wrote it).
  void Drop();

 private:
  uint16_t record_length_ = 0;
  uint64_t from_ = 0;  // the data file's size on disk: where the bytes added begin
  std::string tail_;   // the bytes added past `from_`
  std::unordered_map<uint32_t, std::string> over_;  // records below `from_` written over
};

// Whether writers ask for record writes to be held (see above).
bool RecordWritesHeld();
// Whether a write of the open file is held now: writers ask for it, a transaction runs, and no
// other open of this copy uses the same data file (it would read the data file itself).
bool WritesHeldFor(const OpenRecordFile* of);
// Writes what the open file holds, the transaction's notes made durable first: 137 with the path
// when it cannot (what is held is then kept).
[[nodiscard]] Status FlushHeldWrites(OpenRecordFile* of);
// FlushHeldWrites for every open file on `data_path` (before the transaction that changed it
// commits); the first failure.
[[nodiscard]] Status FlushHeldWritesOn(const std::string& data_path);
// Forgets what the open files on `data_path` hold (the transaction is rolled back).
void DropHeldWritesOn(const std::string& data_path);

// Asks for record writes to be held while it lives (a bulk writer inside its transaction); the
// request before it is back afterwards.
class HoldRecordWrites {
 public:
  HoldRecordWrites();
  ~HoldRecordWrites();
  HoldRecordWrites(const HoldRecordWrites&) = delete;
  HoldRecordWrites& operator=(const HoldRecordWrites&) = delete;

 private:
  bool was_;
};

}  // namespace engine
