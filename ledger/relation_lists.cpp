// The relational-update lists of the module's writes.
#include "ledger/relation_lists.h"

#include "engine/core/string_area.h"
#include "engine/data/relational_update.h"

namespace ledger {

engine::Status RelationList(uint8_t file, const std::string& relopt, std::string* list) {
  // Read before the load below, so that RelupDefaultList is told whether this call is the one that
  // loaded the file's texts.
  const bool loaded = engine::RelupLoaded(file);
  engine::Status status = engine::RelupLoad(file, engine::StrView(relopt));
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  const engine::StrRef value = engine::RelupDefaultList(file, engine::StrView(relopt), !loaded);
  // A status in place of the list is returned as that status.
  if (value.IsStatus()) return engine::StrCheck(value);
  // Copied out before the string-area scope ends.
  list->assign(value.view());
  return engine::kOk;
}

}  // namespace ledger
