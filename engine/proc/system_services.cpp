// The process-wide current SystemServices.
#include "engine/proc/system_services.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// What this file keeps between calls, a part of the current engine.
struct SystemServicesState {
  SystemServices* services = nullptr;
};

SystemServicesState& S() { return EnginePart<SystemServicesState>(); }
}  // namespace

SystemServices& CurrentSystemServices() {
  return S().services ? *S().services : PlatformSystemServices();
}

void SetSystemServices(SystemServices* services) { S().services = services; }

}  // namespace engine
