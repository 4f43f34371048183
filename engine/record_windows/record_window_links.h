// What the record windows ask of the shell above them, installed when the engine starts: running
// the task line of a window opened from a field or a document (an Accept form, a maintenance
// window, an expression) and writing a line to the trace log. Everything else the windows do
// they do through the layers below them.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

struct RecordWindowLinks {
  // Runs a window's task line (Accept, AcceptRun, MantMain and ExpEval; 147 for any other kind);
  // an Accept form's values are then the kept values.
  Status (*window_task)(StrRef line) = nullptr;
  // Appends a line of the trace category to the log file.
  Status (*log_line)(StrRef text, uint16_t category) = nullptr;
};
// Installs the links (nullptr removes them). A record window opened without them answers 148.
void SetRecordWindowLinks(const RecordWindowLinks* links);
bool RecordWindowLinksInstalled();

// The installed links' window task (148 when none is installed) and trace line (nothing then).
[[nodiscard]] Status RecordWindowTask(StrRef line);
Status RecordWindowLog(StrRef text, uint16_t category);

}  // namespace engine
