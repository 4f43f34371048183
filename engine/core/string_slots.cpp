// The string registers: one tracked block of counts, lengths and packed slot data.
#include "engine/core/string_slots.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"

namespace engine {

namespace {

static_assert((kSlotGroups + kSlotCount) * 2 < kSlotBlockSize, "slot layout exceeds the block");

struct Slots {
  unsigned char* block = nullptr;
  uint16_t* counts = nullptr;   // kSlotGroups item counts
  uint16_t* lengths = nullptr;  // kSlotCount lengths, in slot order
  char* data = nullptr;         // kSlotDataSize bytes
  uint16_t slots_used = 0;
  uint16_t bytes_used = 0;
};
// What this file keeps between calls, a part of the current engine.
struct StringSlotsState {
  Slots slots;
  // Where each slot's data begins, known for the first `known` slots: a read looks its slot up
  // without adding up the lengths before it, a change forgets the offsets after its slot.
  std::array<uint32_t, kSlotCount + 1> offsets{};
  uint32_t known = 1;
  // Each group's first slot, while no group's count has changed since they were added up.
  std::array<uint32_t, kSlotGroups> firsts{};
  bool firsts_known = false;
};

StringSlotsState& S() { return EnginePart<StringSlotsState>(); }

// Absolute number of the group's first slot.
uint32_t FirstSlot(uint16_t group) {
  StringSlotsState& state = S();
  if (!state.firsts_known) {
    uint32_t first = 0;
    for (uint16_t g = 0; g < kSlotGroups; ++g) {
      state.firsts[g] = first;
      first += state.slots.counts[g];
    }
    state.firsts_known = true;
  }
  return state.firsts[group];
}

// The group's count changes by `delta`: the groups after it start that much further on.
void CountChanged(uint16_t group, int delta) {
  StringSlotsState& state = S();
  state.slots.counts[group] = static_cast<uint16_t>(state.slots.counts[group] + delta);
  if (!state.firsts_known) return;
  for (uint16_t g = group + 1; g < kSlotGroups; ++g) {
    state.firsts[g] = static_cast<uint32_t>(static_cast<int64_t>(state.firsts[g]) + delta);
  }
}

uint32_t DataOffset(uint32_t slot) {
  StringSlotsState& state = S();
  for (; state.known <= slot; ++state.known) {
    state.offsets[state.known] =
        state.offsets[state.known - 1] + state.slots.lengths[state.known - 1];
  }
  return state.offsets[slot];
}

// The lengths from `slot` on changed or moved: the offsets after it are no longer known.
void LengthsChangedFrom(uint32_t slot) { S().known = std::min(S().known, slot + 1); }

// Stores s as the slot's data in place of its `old` bytes; the room was checked.
void PutData(uint32_t slot, uint32_t old, StrRef s) {
  const uint32_t offset = DataOffset(slot);
  const uint32_t after = offset + old;
  std::memmove(S().slots.data + offset + s.len, S().slots.data + after,
               S().slots.bytes_used - after);
  if (s.len) std::memcpy(S().slots.data + offset, s.ptr, s.len);
  S().slots.lengths[slot] = s.len;
  LengthsChangedFrom(slot);
  S().slots.bytes_used = static_cast<uint16_t>(S().slots.bytes_used + s.len - old);
}

Status SlotFailure(Status status) {
  LatchRecord(kLatchFirst, kSiteStringAssign, kLoadStrError);
  return status;
}

}  // namespace

Status StringSlotsStart() {
  if (S().slots.block) return kOk;
  S().slots.block = static_cast<unsigned char*>(BlockAllocZero(kTagStringSlots, kSlotBlockSize));
  if (!S().slots.block) return kOutOfMemory;
  S().slots.counts = reinterpret_cast<uint16_t*>(S().slots.block);
  S().slots.lengths = S().slots.counts + kSlotGroups;
  S().slots.data = reinterpret_cast<char*>(S().slots.lengths + kSlotCount);
  S().slots.slots_used = 0;
  S().slots.bytes_used = 0;
  S().known = 1;
  S().firsts_known = false;
  return kOk;
}

void StringSlotsStop() {
  if (S().slots.block) BlockRelease(kTagStringSlots, S().slots.block);
  S().slots = Slots{};
  S().known = 1;
  S().firsts_known = false;
}

StrRef SlotGet(uint16_t group, uint16_t item) {
  const StrRef none{S().slots.data ? S().slots.data : "", 0};
  if (!S().slots.block || group >= kSlotGroups || item >= S().slots.counts[group]) return none;
  const uint32_t slot = FirstSlot(group) + item;
  if (slot >= kSlotCount) return none;
  return StrRef{S().slots.data + DataOffset(slot), S().slots.lengths[slot]};
}

Status SlotSet(uint16_t group, uint16_t item, StrRef s) {
  if (s.IsStatus()) return StrCheck(s);
  if (!S().slots.block) return SlotFailure(kStrOutBound);
  StrAreaScope scope;
  // s may point into the data that is about to move.
  const auto data = reinterpret_cast<uintptr_t>(S().slots.data);
  const auto from = reinterpret_cast<uintptr_t>(s.ptr);
  if (s.len && from < data + kSlotDataSize && from + s.len > data) {
    Status status = StrAreaPushCopy(s);
    if (!status.ok()) return SlotFailure(status);
    s = StrAreaTop();
  }

  if (group >= kSlotGroups) return SlotFailure(kStrOutBound);
  const uint32_t first = FirstSlot(group);
  const uint32_t slot = first + item;
  if (slot >= kSlotCount) return SlotFailure(kStrOutBound);
  const uint16_t count = S().slots.counts[group];
  const uint32_t needed = item >= count ? item - count + 1u : 0u;
  const uint32_t old = item < count ? S().slots.lengths[slot] : 0u;
  if (S().slots.slots_used + needed >= kSlotCount ||
      int64_t{S().slots.bytes_used} + s.len - old >= int64_t{kSlotDataSize}) {
    return SlotFailure(kStrOutBound);
  }

  if (needed) {
    const uint32_t next_group_start = first + count;
    std::memmove(S().slots.lengths + next_group_start + needed,
                 S().slots.lengths + next_group_start,
                 (S().slots.slots_used - next_group_start) * sizeof(uint16_t));
    std::memset(S().slots.lengths + next_group_start, 0, needed * sizeof(uint16_t));
    S().slots.slots_used = static_cast<uint16_t>(S().slots.slots_used + needed);
    CountChanged(group, static_cast<int>(needed));
    LengthsChangedFrom(next_group_start);
  }
  PutData(slot, old, s);
  return kOk;
}

Status SlotPush(uint16_t group, StrRef s) { return SlotSet(group, SlotCount(group), s); }

StrRef SlotLast(uint16_t group) {
  const uint16_t count = SlotCount(group);
  if (group >= kGroupQueueA) return SlotGet(group, 0);
  return SlotGet(group, count ? count - 1 : 0);
}

Status SlotPop(uint16_t group) {
  const uint16_t count = SlotCount(group);
  if (count == 0) return kOk;
  return SlotDelete(group, group >= kGroupQueueA ? 0 : count - 1);
}

Status SlotDelete(uint16_t group, uint16_t item) {
  if (group >= kSlotGroups || !S().slots.block) return kStrOutBound;
  const uint16_t count = S().slots.counts[group];
  if (item >= count) return kOk;
  const uint32_t slot = FirstSlot(group) + item;
  if (slot >= kSlotCount) return SlotFailure(kStrOutBound);
  PutData(slot, S().slots.lengths[slot], StrLit(""));
  std::memmove(S().slots.lengths + slot, S().slots.lengths + slot + 1,
               (S().slots.slots_used - slot - 1) * sizeof(uint16_t));
  S().slots.lengths[S().slots.slots_used - 1] = 0;
  LengthsChangedFrom(slot);
  --S().slots.slots_used;
  CountChanged(group, -1);
  return kOk;
}

Status SlotTruncate(uint16_t group, uint16_t n) {
  while (SlotCount(group) > n) {
    Status status = SlotPop(group);
    if (!status.ok()) return status;
  }
  return kOk;
}

void SlotDropTo(uint16_t group, uint16_t n) {
  (void)SlotTruncate(group, n);  // shrinking a group of the engine's own cannot fail
}

void SlotDropAll(uint16_t group) {
  (void)SlotClearGroup(group);  // the same
}

Status SlotClearGroup(uint16_t group) {
  for (uint16_t count = SlotCount(group); count > 0; --count) {
    Status status = SlotDelete(group, count - 1);
    if (!status.ok()) return status;
  }
  return kOk;
}

uint16_t SlotCount(uint16_t group) {
  return S().slots.block && group < kSlotGroups ? S().slots.counts[group] : 0;
}

SlotStats SlotGetStats() { return SlotStats{S().slots.slots_used, S().slots.bytes_used}; }

}  // namespace engine
