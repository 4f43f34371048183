// The links the shell installs for the record windows, held by the engine.
#include "engine/record_windows/record_window_links.h"

#include "engine/core/engine.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct LinksState {
  const RecordWindowLinks* links = nullptr;
};

LinksState& S() { return EnginePart<LinksState>(); }

}  // namespace

void SetRecordWindowLinks(const RecordWindowLinks* links) { S().links = links; }

bool RecordWindowLinksInstalled() { return S().links != nullptr; }

Status RecordWindowTask(StrRef line) {
  const RecordWindowLinks* links = S().links;
  return links && links->window_task ? links->window_task(line) : Status(kFeatureRemoved);
}

Status RecordWindowLog(StrRef text, uint16_t category) {
  const RecordWindowLinks* links = S().links;
  return links && links->log_line ? links->log_line(text, category) : Status(kOk);
}

}  // namespace engine
