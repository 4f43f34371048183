// The text report of a full balance, written from a template of the definition folder: the
// marked lines print the accumulated values through bracket expansion, the others keep what the
// report already holds. The new report replaces the old one by a rename, so that a failure
// leaves the old report whole, and it is never written over the template itself.
#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/core/whole_file.h"
#include "engine/lang/bracket_expansion.h"
#include "ledger/full_balance.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

// The template: the file of that name in the first folder of the definition search path that has
// it (the current folder is where the report goes, so it is not searched).
std::string FindTemplate(const std::string& name) {
  engine::StrAreaScope scope;
  const StrRef folders = engine::SlotGet(engine::kGroupEnvironment, engine::kEnvSearchPath);
  for (uint16_t n = 1; n <= engine::ListCount(folders, ','); ++n) {
    const StrRef folder = engine::StrTrim(engine::ListField(folders, ',', n), engine::kTrimBoth);
    if (folder.empty()) continue;
    const StrRef path = engine::JoinFolder(folder, engine::StrView(name));
    if (!path.IsStatus() && engine::FileExists(path)) return std::string(path.view());
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  engine::FileSystem& fs = engine::CurrentFileSystem();
  return fs.AbsoluteName(a) == fs.AbsoluteName(b);
}

std::vector<std::string> FileLines(const std::string& path, Status* status) {
  engine::StrAreaScope scope;
  const StrRef content = engine::FileReadAll(engine::StrView(path), 0, engine::kReadToEnd);
  if (content.IsStatus()) {
    *status = engine::StrCheck(content);
    return {};
  }
  *status = engine::kOk;
  return engine::SplitLines(content.view());
}

}  // namespace

Status WriteFromTemplate(const std::string& name, const std::string& marker) {
  const std::string source = FindTemplate(name);
  if (source.empty()) return engine::ReportStatus(engine::kFileNotFound, engine::StrView(name));
  if (SameFile(source, name)) {
    const std::string detail = name + ": the report would replace its template";
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(detail));
  }
  Status status;
  const std::vector<std::string> model = FileLines(source, &status);
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(source));
  Status old_status;
  const std::vector<std::string> old = FileLines(name, &old_status);
  const bool have_old = old_status.ok();

  std::string out;
  for (size_t i = 0; i < model.size(); ++i) {
    const std::string& line = model[i];
    if (marker.empty() || line.find(marker) != std::string::npos) {
      engine::StrAreaScope scope;
      const StrRef expanded = engine::BracketExpand(engine::StrView(line), engine::kBracketInQuotes,
                                                    engine::StrLit(""));
      if (expanded.IsStatus()) return engine::StrCheck(expanded);
      out.append(expanded.view());
    } else {
      out += have_old && i < old.size() ? old[i] : line;
    }
    out += "\r\n";
  }
  // Written beside the report and renamed over it: the report is the old one or the new one.
  status = engine::WriteWholeFile(engine::CurrentFileSystem(), name, out);
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(name));
  return engine::kOk;
}

}  // namespace ledger
