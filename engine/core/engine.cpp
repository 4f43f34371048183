// Engine parts and the current engine of each thread.
#include "engine/core/engine.h"

#include <atomic>

namespace engine {

namespace engine_internal {

// The engine of the innermost scope on this thread: per thread by design (each thread works
// with one engine at a time), so it cannot belong to an engine itself.
constinit thread_local Engine* t_current = nullptr;
constinit thread_local uint64_t t_epoch = 1;

Engine& UseFallbackEngine() {
  // Code that runs before a program or a test made its engine current works with this one; it
  // lives as long as the process (no part is destroyed after main returns).
  static Engine* const fallback = new Engine;
  t_current = fallback;
  ++t_epoch;
  return *fallback;
}

}  // namespace engine_internal

using engine_internal::t_current;
using engine_internal::t_epoch;

Engine::~Engine() {
  // A part's destructor may still reach its engine (a stream closing its file): this one stays
  // current while the parts go, and a part made again meanwhile goes too.
  // (Entering the scope starts a new epoch: parts reached from now on are looked up again.)
  EngineScope scope(*this);
  while (!made_.empty()) {
    const size_t id = made_.back();
    made_.pop_back();
    Slot slot = parts_[id];
    parts_[id] = Slot{};
    slot.destroy(slot.object);
    // A part gone is not to be found among this thread's last answers.
    ++t_epoch;
  }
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

EngineScope::EngineScope(Engine& engine) : previous_(t_current) {
  t_current = &engine;
  ++t_epoch;
}

EngineScope::~EngineScope() {
  t_current = previous_;
  ++t_epoch;
}

}  // namespace engine
