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
  Engine();
  // Destroys the parts in the reverse of the order they were made.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // A number no other engine of the process has had, nor this one before (it changes when the
  // engine starts destroying its parts).
  uint64_t serial() const { return serial_; }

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
  static uint64_t NextSerial();
  void* Make(size_t id, void* (*make)(), void (*destroy)(void*));

  uint64_t serial_;
  std::vector<Slot> parts_;
  std::vector<size_t> made_;  // part numbers in the order they were made
};

namespace engine_internal {
// The engine of the innermost scope on this thread (null outside any scope until asked for).
extern constinit thread_local Engine* t_current;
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
// every step, so each thread keeps the part it reached last with its engine's serial: while the
// engine stays the same, asking costs a comparison.
template <typename T>
struct LastPart {
  static constinit thread_local inline uint64_t serial = 0;
  static constinit thread_local inline T* part = nullptr;
};

template <typename T>
[[gnu::noinline]] T& EnginePartLookup() {
  Engine& engine = CurrentEngine();
  LastPart<T>::part = &engine.Part<T>();
  LastPart<T>::serial = engine.serial();
  return *LastPart<T>::part;
}

template <typename T>
[[gnu::always_inline]] inline T& EnginePart() {
  const Engine* engine = engine_internal::t_current;
  if (engine != nullptr && engine->serial() == LastPart<T>::serial) [[likely]] {
    return *LastPart<T>::part;
  }
  return EnginePartLookup<T>();
}

}  // namespace engine
