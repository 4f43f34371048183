// The data side of the document windows (engine/ui/documents.h), installed at start.
#pragma once

namespace engine {

void InstallDocumentFiles();

}  // namespace engine
