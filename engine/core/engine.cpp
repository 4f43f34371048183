// Engine parts and the current engine of each thread.
#include "engine/core/engine.h"

#include <atomic>

namespace engine {

namespace engine_internal {

// The engine of the innermost scope on this thread: per thread by design (each thread works
// with one engine at a time), so it cannot belong to an engine itself.
constinit thread_local Engine* t_current = nullptr;

Engine& UseFallbackEngine() {
  // Code that runs before a program or a test made its engine current works with this one; it
  // lives as long as the process (no part is destroyed after main returns).
  static Engine* const fallback = new Engine;
  t_current = fallback;
  return *fallback;
}

}  // namespace engine_internal

using engine_internal::t_current;

Engine::Engine() : serial_(NextSerial()) {}

Engine::~Engine() {
  // A part's destructor may still reach its engine (a stream closing its file): this one stays
  // current while the parts go, and a part made again meanwhile goes too.
  EngineScope scope(*this);
  // Parts reached from now on are looked up again, not taken from a thread's last answer.
  serial_ = NextSerial();
  while (!made_.empty()) {
    const size_t id = made_.back();
    made_.pop_back();
    Slot slot = parts_[id];
    parts_[id] = Slot{};
    slot.destroy(slot.object);
  }
}

uint64_t Engine::NextSerial() {
  // Serials are shared by every engine of the process, so that no two engines ever have one.
  static std::atomic<uint64_t> next{1};
  return next++;
}

size_t Engine::NextPartId() {
  // The numbering of part types is shared by every engine of the process: a part type has one
  // number wherever it is used.
  static std::atomic<size_t> next{0};
  return next++;
}

void* Engine::Make(size_t id, void* (*make)(), void (*destroy)(void*)) {
  if (parts_.size() <= id) parts_.resize(id + 1);
  Slot& slot = parts_[id];
  slot.object = make();
  slot.destroy = destroy;
  made_.push_back(id);
  return slot.object;
}

EngineScope::EngineScope(Engine& engine) : previous_(t_current) { t_current = &engine; }

EngineScope::~EngineScope() { t_current = previous_; }

}  // namespace engine
