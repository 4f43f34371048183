// Tracked heap blocks: the handle table, allocation with guard, checked free and shutdown.
#include "engine/core/block_pool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/string_area.h"

namespace engine {

namespace {

// Copied directly behind each block's last byte; BlockFree compares it before releasing, so a
// write past the block's size is seen at the free.
constexpr unsigned char kGuard[4] = {0x00, 0x21, 0x21, 0x00};

struct BlockSlot {
  uint16_t tag = 0;
  uint32_t size = 0;
  unsigned char* address = nullptr;
};

struct Pool {
  BlockPoolSettings settings;
  bool started = false;
  std::vector<BlockSlot> slots;  // the handle table itself is not a tracked block
  // Raised only when malloc succeeds and lowered by each release, so it returns to zero once every
  // block obtained has been freed.
  int16_t balance = 0;
};
// What this file keeps between calls, a part of the current engine.
struct BlockPoolState {
  Pool pool;
};

BlockPoolState& S() { return EnginePart<BlockPoolState>(); }

// A slot reset to its defaults has a null address, which is what marks it free for BlockAlloc.
void ReleaseSlot(BlockSlot& slot) {
  std::free(slot.address);
  slot = BlockSlot{};
  --S().pool.balance;
}

}  // namespace

BlockPoolSettings& BlockPoolConfig() { return S().pool.settings; }

bool BlockPoolStarted() { return S().pool.started; }

Status BlockPoolStart() {
  // A second start leaves the existing table and its blocks untouched.
  if (S().pool.started) return kUndefWarning;
  S().pool.slots.assign(S().pool.settings.handle_slots, BlockSlot{});
  S().pool.balance = 0;
  S().pool.started = true;
  Status status = StringAreaStart(S().pool.settings.area_kb);
  if (!status.ok()) {
    // A forced shutdown empties the table and clears started, undoing the start.
    BlockPoolShutdown(true);
    return kOutOfMemory;
  }
  return kOk;
}

uint16_t BlockAlloc(uint16_t tag, uint32_t size, uint8_t fill) {
  for (size_t h = 0; h < S().pool.slots.size(); ++h) {
    BlockSlot& slot = S().pool.slots[h];
    // A slot whose earlier malloc failed also has a null address and is reused here.
    if (slot.address) continue;
    slot.tag = tag;
    slot.size = size;
    // The size is widened to size_t before the guard's 4 bytes are added, so where size_t is wider
    // than 32 bits a size near 2^32 does not wrap.
    slot.address = static_cast<unsigned char*>(std::malloc(size_t{size} + sizeof kGuard));
    if (slot.address) {
      ++S().pool.balance;
      if (fill != kNoFill) std::memset(slot.address, fill, size);
      std::memcpy(slot.address + size, kGuard, sizeof kGuard);
    }
    // The handle comes back even when malloc failed; that slot keeps a null address and stays
    // free. With handles 0 and 1 taken, the next call returns 2.
    return static_cast<uint16_t>(h);
  }
  // BlockAddress answers null for any handle not below the table's size.
  return kNothing;
}

void* BlockAddress(uint16_t handle) {
  return handle < S().pool.slots.size() ? S().pool.slots[handle].address : nullptr;
}

void* BlockAllocZero(uint16_t tag, uint32_t size) { return BlockAddress(BlockAlloc(tag, size, 0)); }

void BlockRelease(uint16_t tag, void* address) {
  (void)BlockFree(tag, address);  // a block its owner holds: the free cannot fail
}

Status BlockFree(uint16_t tag, void* address) {
  if (!address) return kMemoryAllocError;
  for (BlockSlot& slot : S().pool.slots) {
    if (slot.address != address) continue;
    // The guard is checked before the tag, so an overrun block under a wrong tag reports the
    // overflow.
    if (std::memcmp(slot.address + slot.size, kGuard, sizeof kGuard) != 0) return kMemoryOverflow;
    if (slot.tag != tag) return kInternalError;
    ReleaseSlot(slot);
    return kOk;
  }
  return kMemoryAllocError;
}

uint16_t BlockPoolShutdown(bool force) {
  uint16_t last_tag = 0;
  for (const BlockSlot& slot : S().pool.slots) {
    if (slot.address) last_tag = slot.tag;
  }
  // Live blocks stop an unforced shutdown before anything is freed; the loop above keeps the tag
  // of the last live slot, the one with the highest handle.
  if (BlockPoolLiveCount() > 0 && !force) return last_tag;
  for (BlockSlot& slot : S().pool.slots) {
    if (slot.address) ReleaseSlot(slot);
  }
  S().pool.slots.clear();
  // Gives the table's own memory back to the heap.
  S().pool.slots.shrink_to_fit();
  S().pool.started = false;
  return 0;
}

uint16_t BlockPoolLiveCount() {
  uint16_t live = 0;
  for (const BlockSlot& slot : S().pool.slots) live += slot.address != nullptr;
  return live;
}

int16_t BlockPoolBalance() { return S().pool.balance; }

}  // namespace engine
