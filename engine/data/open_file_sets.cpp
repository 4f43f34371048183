// Applying open sets and their stack.
#include "engine/data/open_file_sets.h"

#include <string>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_file.h"

namespace engine {

namespace {

// Opens or closes every defined file as the set says, from the highest file down.
Status ApplySet(StrRef modes) {
  // Files go from FileCount() down to 1; a file past the end of the set gets mode 0 and is closed.
  Status first = kOk;
  for (uint8_t f = FileCount(); f >= 1; --f) {
    const uint8_t mode = f <= modes.len ? modes.byte(f - 1u) : 0;
    Status status = mode != 0 ? FileOpen(f, mode) : FileClose(f);
    // Only the first error becomes the result; the remaining files are still opened or closed.
    if (first.ok() && status.IsError()) first = status;
  }
  return first;
}

Status RestoreSet() {
  if (SlotCount(kGroupOpenFileSets) == 0) return DataReport(kInternalError, kRestoreSet);
  Status status = SlotPop(kGroupOpenFileSets);
  if (!status.ok()) return status;
  if (SlotCount(kGroupOpenFileSets) == 0) return FileCloseAll();
  StrAreaScope scope;
  // The set is applied from a copy in the string area, freed by the scope on return, not from the
  // slot store itself.
  status = StrAreaPushCopy(SlotLast(kGroupOpenFileSets));
  return status.ok() ? ApplySet(StrAreaTop()) : status;
}

}  // namespace

Status OpenFileSet(StrRef list) {
  if (list.IsStatus()) return StrCheck(list);
  if (StrTrim(list, kTrimBoth).view() == kRestoreSet.view()) return RestoreSet();
  StrAreaScope scope;
  StrArray entries;
  Status status = ListSplit(list, ',', &entries);
  if (!status.ok()) return status;
  // One byte per defined file; a file the list leaves out keeps 0 and is closed, and a file named
  // twice keeps its later mode.
  std::string modes(FileCount(), '\0');
  for (uint16_t i = 1; i <= entries.count; ++i) {
    const StrRef entry = ArrayItem(entries, i);
    const StrRef file_part = StrTrim(ListField(entry, ';', 1), kTrimBoth);
    const uint8_t file = file_part.empty() ? 0 : FileByName(file_part);
    if (file == 0 || file > FileCount()) return DataReport(kFileOpening, file_part);
    const bool last = i == entries.count;
    const bool has_mode = ListCount(entry, ';') >= 2;
    // An entry with no mode gets 1, or 0 when it is the last, and the last then has 8 added: "A,B"
    // yields 1 and 8, "A,B;2" yields 1 and 10.
    uint8_t mode = has_mode ? static_cast<uint8_t>(ListFieldInt(entry, ';', 2)) : (last ? 0 : 1);
    if (last) mode |= 8;
    modes[file - 1u] = static_cast<char>(mode);
  }
  // A failed push returns before any file is opened or closed.
  status = SlotPush(kGroupOpenFileSets, StrView(modes));
  if (!status.ok()) return status;
  return ApplySet(StrView(modes));
}

uint16_t OpenSetDepth() { return SlotCount(kGroupOpenFileSets); }

Status OpenSetRestoreTo(uint16_t depth) {
  Status first = kOk;
  while (SlotCount(kGroupOpenFileSets) > depth) {
    const Status status = RestoreSet();
    if (first.ok() && !status.ok()) first = status;
    // An internal error stops the popping; any other failure is kept only when it is the first.
    if (status == kInternalError) break;
  }
  return first;
}

Status OpenSetGiveBack(uint16_t depth) {
  const uint16_t count = SlotCount(kGroupOpenFileSets);
  if (count <= depth) return kOk;
  // The set pushed at `depth` sits in slot `depth`: when it is the newest it is restored,
  // otherwise it is deleted with no file opened or closed.
  if (count == depth + 1) return RestoreSet();
  return SlotDelete(kGroupOpenFileSets, depth);
}

}  // namespace engine
