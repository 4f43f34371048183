// The process-wide current FileSystem.
#include "engine/core/file_system.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct FileSystemState {
  FileSystem* file_system = nullptr;
};

FileSystemState& S() { return EnginePart<FileSystemState>(); }
}  // namespace

FileSystem& CurrentFileSystem() {
  return S().file_system ? *S().file_system : PlatformFileSystem();
}

void SetFileSystem(FileSystem* fs) { S().file_system = fs; }

}  // namespace engine
