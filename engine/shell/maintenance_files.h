// The data side of the maintenance windows (engine/ui/maintenance.h), installed at start.
#pragma once

namespace engine {

void InstallMaintenanceFiles();

}  // namespace engine
