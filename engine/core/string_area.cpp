// The StringArea: reservation, release, return and keep of temporaries.
#include "engine/core/string_area.h"

#include <cstring>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

constexpr uint32_t kWorkBlockSize = 240;

struct Area {
  char* data = nullptr;       // data block, tag 9, not cleared
  StrRef* entries = nullptr;  // entry table, tag 9
  void* work = nullptr;       // 240-byte zeroed block kept with the area
  uint16_t capacity = 0;
  uint16_t top = 0;
  uint16_t highest_top = 0;
  uint32_t highest_bytes = 0;
  char* free_pos = nullptr;
  uint32_t total = 0;
};
// What this file keeps between calls, a part of the current engine.
struct StringAreaState {
  Area area;
};

StringAreaState& S() { return EnginePart<StringAreaState>(); }

constexpr size_t RoundUp(size_t n) { return (n + kAreaAlign - 1) & ~(kAreaAlign - 1); }

char* AreaEnd(const Area& a) { return a.data + a.total; }
char* AreaEnd() { return AreaEnd(S().area); }

uint32_t BytesUsed(const Area& a) { return static_cast<uint32_t>(a.free_pos - a.data); }
uint32_t BytesUsed() { return BytesUsed(S().area); }

// The end of an entry's rounded length: where the next temporary begins.
char* EntryEnd(const Area& a, uint16_t index) {
  const StrRef& e = a.entries[index];
  return const_cast<char*>(e.ptr) + RoundUp(e.len);
}

}  // namespace

Status StringAreaStart(uint16_t kb) {
  if (S().area.data || kb < 2) return kOutOfMemory;
  S().area.work = BlockAllocZero(kTagStringArea, kWorkBlockSize);
  S().area.data = static_cast<char*>(BlockAddress(BlockAlloc(kTagStringArea, kb * 1024u, kNoFill)));
  S().area.entries = static_cast<StrRef*>(BlockAllocZero(kTagStringArea, kb * sizeof(StrRef)));
  if (!S().area.work || !S().area.data || !S().area.entries) {
    StringAreaStop();
    return kOutOfMemory;
  }
  S().area.capacity = kb;
  S().area.total = kb * 1024u;
  S().area.top = 0;
  S().area.highest_top = 0;
  S().area.highest_bytes = 0;
  S().area.entries[0] = StrRef{S().area.data, 0};
  S().area.free_pos = S().area.data;
  return kOk;
}

void StringAreaStop() {
  for (void* block :
       {static_cast<void*>(S().area.data), static_cast<void*>(S().area.entries), S().area.work}) {
    if (block) BlockRelease(kTagStringArea, block);
  }
  S().area = Area{};
}

bool StringAreaStarted() { return S().area.data != nullptr; }

uint16_t StrAreaMark() { return S().area.top; }

uint16_t StrAreaRelease(uint16_t mark) {
  Area& a = S().area;
  if (mark >= a.capacity || mark > a.top) return a.top;
  char* end = EntryEnd(a, mark);
  if (end < a.data || end >= AreaEnd(a)) return a.top;
  a.free_pos = end;
  a.top = mark;
  return a.top;
}

Status StrAreaAlloc(size_t length, uint8_t fill) {
  Area& a = S().area;
  if (length > kMaxStrLen) return kStringTooLong;
  // Both limits are checked before anything changes, so a failed push leaves no trace.
  if (a.top + 1 >= a.capacity) return kOutOfMemory;
  if (RoundUp(length) >= static_cast<size_t>(AreaEnd(a) - a.free_pos)) return kOutOfMemory;
  StrRef value{a.free_pos, static_cast<uint16_t>(length)};
  a.free_pos += RoundUp(length);
  a.entries[++a.top] = value;
  if (a.top > a.highest_top) a.highest_top = a.top;
  if (BytesUsed(a) > a.highest_bytes) a.highest_bytes = BytesUsed(a);
  if (fill != kNoFill) std::memset(StrWritable(value), fill, length);
  return kOk;
}

Status StrAreaPushCopy(StrRef s) {
  if (s.IsStatus()) return StrCheck(s);
  Status status = StrAreaAlloc(s.len);
  if (!status.ok()) return status;
  if (s.len) std::memmove(StrWritable(StrAreaTop()), s.ptr, s.len);
  return kOk;
}

StrRef StrAreaTop() { return S().area.entries[S().area.top]; }

StrRef StrAreaReturn(uint16_t mark, StrRef s) {
  StrAreaRelease(mark);
  Status status = StrAreaPushCopy(s);
  return status.ok() ? StrAreaTop() : StrError(status);
}

Status StrAreaKeep(uint16_t mark, std::initializer_list<StrRef*> vars) {
  const uint16_t top = S().area.top;
  auto copy_all = [&]() -> Status {
    for (StrRef* var : vars) {
      Status status = StrAreaPushCopy(*var);
      if (!status.ok()) return status;
      *var = StrAreaTop();
    }
    return kOk;
  };
  Status status = copy_all();
  if (!status.ok() || mark >= top) return status;
  // The first copies lie above every original; moving them down in order is now safe.
  StrAreaRelease(mark);
  return copy_all();
}

StrRef StrAreaScratch() {
  size_t room = static_cast<size_t>(AreaEnd() - S().area.free_pos);
  // Room for a whole-scratch push: its rounded length must stay below the end of the block.
  room = room > kAreaAlign ? room - kAreaAlign : 0;
  if (room > kMaxStrLen) room = kMaxStrLen;
  return StrRef{S().area.free_pos, static_cast<uint16_t>(room)};
}

Status StrAreaCanPush(size_t n) {
  return size_t{S().area.top} + n >= S().area.capacity ? kOutOfMemory : kOk;
}

Status StrConcat(StrRef a, StrRef b) {
  if (a.IsStatus()) return StrCheck(a);
  if (b.IsStatus()) return StrCheck(b);
  Status status = StrAreaAlloc(size_t{a.len} + b.len);
  if (!status.ok()) return status;
  char* out = StrWritable(StrAreaTop());
  // a or b may be a scratch view at the destination: move, never copy.
  std::memmove(out, a.ptr, a.len);
  std::memmove(out + a.len, b.ptr, b.len);
  return kOk;
}

const char* StrToC(StrRef s, Status* status) {
  Status result = s.IsStatus() ? StrCheck(s) : StrAreaAlloc(size_t{s.len} + 1);
  if (status) *status = result;
  if (!result.ok()) return "";
  char* out = StrWritable(StrAreaTop());
  std::memmove(out, s.ptr, s.len);
  out[s.len] = '\0';
  return out;
}

StrAreaStats StrAreaGetStats() {
  return StrAreaStats{S().area.capacity, S().area.top,           S().area.highest_top,
                      BytesUsed(),       S().area.highest_bytes, S().area.total};
}

}  // namespace engine
