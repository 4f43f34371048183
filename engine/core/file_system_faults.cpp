// The fault-injecting FileSystem and the files it hands out.
#include "engine/core/file_system_faults.h"

#include <algorithm>

namespace engine {

class FaultFile : public File {
 public:
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base) : fs_(fs), base_(std::move(base)) {}

  Status Read(uint64_t offset, std::span<char> buffer, size_t* got) override {
    *got = 0;
    const Status fault = fs_.BeforeRead();
    if (!fault.ok()) return fault;
    return base_->Read(offset, buffer, got);
  }
  Status Write(uint64_t offset, std::span<const char> data) override {
    const Status fault = fs_.BeforeWrite();
    if (!fault.ok()) return fault;
    // Room is only checked and spent while DiskFullAfter is in force; otherwise a write passes
    // through at any size.
    if (fs_.disk_limited_) {
      // Only what grows a file needs room; a write over its bytes always fits.
      uint64_t size = 0;
      (void)base_->Size(&size);  // unknown: the whole write counts as growth
      const uint64_t end = offset + data.size();
      // Growth is the part of the write past both the file's end and the offset: size 100, offset
      // 90 and 30 bytes end at 120 and grow the file by 20, while 50 bytes at offset 0 grow it by
      // 0.
      const uint64_t growth = end > size ? end - std::max(size, offset) : 0;
      if (growth > fs_.disk_room_) {
        // With 5 bytes of room in that example, fits is 100 + 5 - 90 = 15, so the first 15 bytes
        // land, the file ends at 105, and the room drops to 0 for every later write.
        const uint64_t fits = std::max(size, offset) + fs_.disk_room_ - offset;
        fs_.disk_room_ = 0;
        // What fits reaches the disk; the full disk is the answer either way.
        if (fits > 0) (void)base_->Write(offset, data.first(static_cast<size_t>(fits)));
        return kDiskWriteError;
      }
      fs_.disk_room_ -= growth;
    }
    return base_->Write(offset, data);
  }
  Status Size(uint64_t* size) override { return base_->Size(size); }
  Status Sync() override {
    const Status fault = fs_.BeforeSync();
    if (!fault.ok()) return fault;
    return base_->Sync();
  }
  Status Truncate(uint64_t size) override {
    const Status fault = fs_.BeforeChange();
    if (!fault.ok()) return fault;
    return base_->Truncate(size);
  }
  Status Lock(bool exclusive, bool wait) override { return base_->Lock(exclusive, wait); }
  bool IsDevice() override { return base_->IsDevice(); }
  void Unlock() override { base_->Unlock(); }

 private:
  FaultFileSystem& fs_;
  std::unique_ptr<File> base_;
};

void FaultFileSystem::FailOpen(uint32_t n, Status status) {
  // Call numbers are absolute counts: after 4 opens, FailOpen(2) sets `at` to 6, the second open
  // from now. An n of 0 leaves `at` at 0, which Take reads as off.
  open_fault_ = Fault{n ? opens_ + n : 0, opens_ + n, status};
}

void FaultFileSystem::FailRead(uint32_t n, Status status) {
  read_fault_ = Fault{n ? reads_ + n : 0, reads_ + n, status};
}

void FaultFileSystem::FailWrite(uint32_t n, Status status) { FailWrites(n, n, status); }

void FaultFileSystem::FailWrites(uint32_t n, uint32_t last, Status status) {
  // FailWrites(2, 4) after 10 writes fails writes 12 through 14. A `last` below n is raised to n,
  // so the nth write still fails; FailWrite(n) is the case where `through` equals `at`.
  write_fault_ = Fault{n ? writes_ + n : 0, writes_ + std::max(n, last), status};
}

void FaultFileSystem::FailSyncs(uint32_t n, uint32_t last, Status status) {
  sync_fault_ = Fault{n ? syncs_ + n : 0, syncs_ + std::max(n, last), status};
}

void FaultFileSystem::FailRemove(uint32_t n, Status status) {
  remove_fault_ = Fault{n ? removes_ + n : 0, removes_ + n, status};
}

void FaultFileSystem::CrashAfterWrites(uint32_t n) {
  // BeforeWrite checks crashed() before counting, so exactly n more writes get through: with 0
  // written and n of 2, writes 1 and 2 go on and the third finds 2 >= 2. Writes failed by other
  // faults still count.
  crash_after_ = writes_ + n;
  crash_armed_ = true;
}

void FaultFileSystem::DiskFullAfter(uint64_t bytes) {
  disk_limited_ = true;
  disk_room_ = bytes;
}

void FaultFileSystem::Reset() {
  // The call counters are kept, so numbers given to later Fail calls still count from the calls
  // already made.
  open_fault_ = read_fault_ = write_fault_ = sync_fault_ = remove_fault_ = Fault{};
  crash_armed_ = false;
  disk_limited_ = false;
}

Status FaultFileSystem::Take(uint32_t* counter, Fault* fault) {
  ++*counter;
  // A fault stays armed for every call from `at` through `through` and disarms itself on the last
  // one, so later calls succeed until it is set again.
  if (fault->at != 0 && *counter >= fault->at) {
    if (*counter >= fault->through) fault->at = 0;
    return fault->status;
  }
  return kOk;
}

Status FaultFileSystem::BeforeRead() { return Take(&reads_, &read_fault_); }

Status FaultFileSystem::BeforeWrite() {
  // After the crash each write is still counted, but write_fault_ is not consulted.
  if (crashed()) {
    ++writes_;
    return kDiskWriteError;
  }
  return Take(&writes_, &write_fault_);
}

Status FaultFileSystem::BeforeSync() {
  // A crash returns before syncs_ is counted, so syncs after it do not use up a FailSyncs range.
  const Status crash = BeforeChange();
  if (!crash.ok()) return crash;
  return Take(&syncs_, &sync_fault_);
}

Status FaultFileSystem::Open(std::string_view name, uint32_t flags, std::unique_ptr<File>* file) {
  // Cleared first so that every failure leaves the caller with no file.
  file->reset();
  // Every open counts toward the open fault; the crash only stops opens that can create or
  // truncate, so opening for reading still works after it.
  const Status fault = Take(&opens_, &open_fault_);
  if (!fault.ok()) return fault;
  if (flags & (kOpenCreate | kOpenTruncate)) {
    const Status crash = BeforeChange();
    if (!crash.ok()) return crash;
  }
  std::unique_ptr<File> base;
  const Status status = base_.Open(name, flags, &base);
  if (!status.ok()) return status;
  *file = std::make_unique<FaultFile>(*this, std::move(base));
  return kOk;
}

Status FaultFileSystem::Remove(std::string_view name) {
  // The removal fault is counted before the crash check, so removals after a crash still use up
  // its numbers.
  const Status fault = Take(&removes_, &remove_fault_);
  if (!fault.ok()) return fault;
  const Status crash = BeforeChange();
  return crash.ok() ? base_.Remove(name) : crash;
}

Status FaultFileSystem::Rename(std::string_view from, std::string_view to) {
  const Status crash = BeforeChange();
  return crash.ok() ? base_.Rename(from, to) : crash;
}

Status FaultFileSystem::SyncFolderOf(std::string_view name) {
  const Status crash = BeforeChange();
  return crash.ok() ? base_.SyncFolderOf(name) : crash;
}

Status FaultFileSystem::SetModifiedTime(std::string_view name, int64_t nanoseconds) {
  const Status crash = BeforeChange();
  return crash.ok() ? base_.SetModifiedTime(name, nanoseconds) : crash;
}

Status FaultFileSystem::MakeFolder(std::string_view name) {
  const Status crash = BeforeChange();
  return crash.ok() ? base_.MakeFolder(name) : crash;
}

}  // namespace engine
