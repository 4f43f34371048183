// An engine: everything the engine remembers from one call to the next (the string area, the
// variables, the open data files, the windows, the error latch, what the layers above installed)
// held in one object. Each subsystem keeps its state as a part of the engine, a struct private to
// its own source file, reached through EnginePart<T>() instead of a process-wide variable:
//
//   struct LatchState { uint16_t code = 0; };
//   LatchState& S() { return EnginePart<LatchState>(); }
//
// A program's main and each test create an engine and make it current (EngineScope); two engines
// in one process never see each other's parts, and a new engine starts from the parts' defaults.
// The current engine is per thread, so that a host serving several sessions may run each one's
// engine on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Engine {
 public:
  Engine() = default;
  // Destroys the parts in the reverse of the order they were made.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The part of type T, value-initialised on first use.
  template <typename T>
  T& Part() {
    const size_t id = PartId<T>();
    if (id < parts_.size() && parts_[id].object != nullptr) {
      return *static_cast<T*>(parts_[id].object);
    }
    return *static_cast<T*>(Make(
        id, [] { return static_cast<void*>(new T()); },
        [](void* object) { delete static_cast<T*>(object); }));
  }

 private:
  struct Slot {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
  };

  // Each part type gets a number, the same in every engine, on its first use.
  template <typename T>
  static size_t PartId() {
    static const size_t id = NextPartId();
    return id;
  }
  static size_t NextPartId();
  void* Make(size_t id, void* (*make)(), void (*destroy)(void*));

  std::vector<Slot> parts_;
  std::vector<size_t> made_;  // part numbers in the order they were made
};

namespace engine_internal {
// The engine of the innermost scope on this thread (null outside any scope until asked for).
extern constinit thread_local Engine* t_current;
// A number that changes whenever this thread's current engine does, or starts going: the parts
// a thread reached are trusted only while it stays the same.
extern constinit thread_local uint64_t t_epoch;
// Makes the process's default engine this thread's current one and answers it.
Engine& UseFallbackEngine();
}  // namespace engine_internal

// The engine the calling thread works with: the one of the innermost EngineScope, else the
// process's default engine (code that runs outside any scope, such as a tool's start).
inline Engine& CurrentEngine() {
  Engine* engine = engine_internal::t_current;
  return engine != nullptr ? *engine : engine_internal::UseFallbackEngine();
}

// Makes an engine the calling thread's current one for the scope's life; the one current
// before is current again afterwards.
class EngineScope {
 public:
  explicit EngineScope(Engine& engine);
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  Engine* previous_;
};

// The current engine's part of type T. The evaluator and the string area ask for their parts on
// every step, so each thread keeps the part of each type it reached last with the epoch it was
// reached in: while the thread's engine stays the same, asking costs a comparison.
template <typename T>
struct LastPart {
  static constinit thread_local inline uint64_t epoch = 0;
  static constinit thread_local inline T* part = nullptr;
};

template <typename T>
[[gnu::noinline]] T& EnginePartLookup() {
  Engine& engine = CurrentEngine();
  LastPart<T>::part = &engine.Part<T>();
  LastPart<T>::epoch = engine_internal::t_epoch;
  return *LastPart<T>::part;
}

template <typename T>
[[gnu::always_inline]] inline T& EnginePart() {
  if (LastPart<T>::epoch == engine_internal::t_epoch) [[likely]]
    return *LastPart<T>::part;
  return EnginePartLookup<T>();
}

}  // namespace engine
