// Configuration files.
#include "engine/shell/config_files.h"

#include <set>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/shell/paths.h"

namespace engine {

namespace {

// The file a found name is, as one text for every way of naming it: the data folder's files are
// named both plainly (found in the current folder) and by the data folder's path.
std::string FileIdentity(StrRef found) {
  std::string native = CurrentFileSystem().DisplayName(found.view());
  if (native.empty() || native.front() != '/') {
    native = CurrentProcessEnv().CurrentFolder() + "/" + native;
  }
  return native;
}

// LoadConfigFile, leaving out a file that `loaded` holds already (and adding the one it loads).
Status LoadConfigFileOnce(StrRef name, bool required, std::set<std::string>* loaded) {
  StrAreaScope scope;
  const StrRef expanded = ExpandPathVars(name);
  if (expanded.IsStatus()) return StrCheck(expanded);
  const StrRef found = FileFindOnPath(expanded);
  if (found.IsStatus()) {
    return required ? ReportStatus(kFileNotFound, expanded) : Status(kOk);
  }
  if (loaded && !loaded->insert(FileIdentity(found)).second) return kOk;
  const StrRef text = FileReadJoined(found, StrLit(";"));
  if (text.IsStatus()) {
    if (StrCheck(text) == kFileNotFound && !required) return kOk;
    return ReportStatus(StrCheck(text), found);
  }
  if (StrTrimSet(text, kTrimBoth, StrLit(" \t;")).empty()) {
    return required ? ReportStatus(kFileNotFound, expanded) : Status(kOk);
  }
  const Status status = EvalStatements(text);
  if (status.IsError()) {
    return ReportStatus(status, StrView(CurrentFileSystem().DisplayName(found.view())), true);
  }
  return kOk;
}

}  // namespace

Status LoadConfigFile(StrRef name, bool required) {
  return LoadConfigFileOnce(name, required, nullptr);
}

Status LoadConfigFiles(StrRef list) {
  StrAreaScope scope;
  // A file named twice in the list (as the data folder's and as the current folder's) runs once.
  std::set<std::string> loaded;
  const uint16_t count = ListCount(list, ',');
  for (uint16_t i = 1; i <= count; ++i) {
    const StrRef entry = ListField(list, ',', i);
    const StrRef name = ListField(entry, ';', 1);
    const bool required = ListFieldInt(entry, ';', 2) != 0;
    const Status status = LoadConfigFileOnce(name, required, &loaded);
    if (!status.ok()) return status;
    StrAreaRelease(scope.mark());
  }
  return LoadLangVars();
}

}  // namespace engine
