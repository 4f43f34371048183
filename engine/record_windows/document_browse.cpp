// Finding documents: browsing from one document to the next by key (PgUp, PgDn and the browse
// commands), the fast find, and the list of document types offered on the document-type field.
#include <algorithm>

#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/record_windows/document_window.h"
#include "engine/record_windows/record_window_links.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/screen_geometry.h"

namespace engine::documents_internal {

using namespace forms_internal;

namespace {

// The list of document types, under the document-type field.
constexpr uint16_t kIdTypeList = 1479;
constexpr int32_t kTypeListRows = 6;

std::vector<std::string> TypeEntries(const Doc& d) { return NameList(Option(d, "DOCTYPETXT$")); }

// The key of the record found made the document's key in its fields, and the document loaded.
Status LoadFound(Doc& d) {
  for (const uint16_t n : d.key_fields) {
    (void)FormFieldRecompute(n);  // display only
    StrAreaScope scope;
    (void)FormFieldStore(n, FormFieldText(n), kStoreShow);  // display only
  }
  return Load(d);
}

}  // namespace

bool MayDiscard(const Doc& d) {
  if (!Changed(d)) return true;
  StrAreaScope scope;
  return AskYes(Message(kLossMessage));
}

// FND: the FASTFIND$ form asks for an index and up to three key parts; the first document with
// that key is loaded, and the cursor stands after its key.
Status FastFind(Doc& d) {
  const std::string line = Option(d, "FASTFIND$");
  if (line.empty()) {
    StrAreaScope scope;
    ShowMessage(Message(10), Message(12), kBoxInformation);
    return kOk;
  }
  if (d.state == kStateLines) {
    const Status left = LeaveLines(d);
    if (!left.ok()) return left;
  }
  if (!MayDiscard(d)) return kOk;
  Status status = RecordWindowTask(StrView(line));
  if (status != kOk) return status == kUserCanceled ? Status(kOk) : status;
  StrAreaScope scope;
  const StrRef values = SlotGet(kGroupDiagnostics, 7);
  const int32_t index = StrToInt(StrUnquote(StrTrim(ListField(values, ',', 1), kTrimBoth)));
  std::string key;
  for (uint16_t n = 2; n <= 4 && n <= ListCount(values, ','); ++n) {
    key += StrUnquote(StrTrim(ListField(values, ',', n), kTrimBoth)).view();
  }
  status = DocumentFindBy(d.file, static_cast<uint16_t>(std::max(index, 1)), StrView(key));
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (status.IsError()) return status;
  if (status != kOk) {
    Show(MessageEntry(kStatusMessage, status.code()));
    return kOk;
  }
  // The document of the record found: its key into the key fields, then loaded.
  Reset(d);
  const Status found =
      DocumentFindBy(d.file, static_cast<uint16_t>(std::max(index, 1)), StrView(key));
  if (found.IsError()) return found;
  return LoadFound(d);
}

// TOP, PRV, NXT, BOT: in line editing they move within the lines; in the index and editing
// areas they load the first, previous, next or last document (asking first when the one on the
// screen changed).
Status Browse(Doc& d, uint16_t command) {
  LinesBuffer* b = BufferOf(d);
  if (d.state == kStateLines) {
    if (!b) return kOk;
    const int32_t to = command == kNavTop      ? 1
                       : command == kNavBottom ? std::max<int32_t>(b->last(), 1)
                                               : b->current() + (command == kNavPrevious ? -1 : 1);
    return MoveLine(d, to - b->current());
  }
  if (d.state > kStateEditing || !MayDiscard(d)) return kOk;
  // From the document on the screen, or from the key typed so far.
  std::string from = d.key;
  if (from.empty()) {
    for (const uint16_t n : d.key_fields) {
      StrAreaScope scope;
      const Status stored = FormFieldStore(n, FormFieldText(n), kStoreRecord);
      if (!stored.ok()) return stored;
    }
    from = DocumentKey(d.file);
    if (Trimmed(from).empty()) from.clear();
  }
  const uint8_t step = command == kNavTop      ? kNeighbourFirst
                       : command == kNavBottom ? kNeighbourLast
                       : command == kNavNext   ? kNeighbourNext
                                               : kNeighbourPrevious;
  std::string key;
  const Status status = DocumentNeighbour(d.file, StrView(from), step, &key);
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (status.IsError()) return status;
  if (status != kOk) {
    // No document that way: 0023 "End of file".
    Show(MessageEntry(kStatusMessage, 2));
    return kOk;
  }
  Reset(d);
  const Status found = DocumentFind(d.file, StrView(key));
  if (found.IsError()) return found;
  return LoadFound(d);
}

// The document-type field: the first alphanumeric key field, when DOCTYPETXT$ offers more than
// one type.
uint16_t TypeField(const Doc& d) {
  if (TypeEntries(d).size() < 2) return 0;
  const FormScreen& s = ScreenOf(FormOf(d));
  for (const uint16_t n : d.key_fields) {
    if (s.fields[n - 1].type == 'A') return n;
  }
  return 0;
}

bool OnTypeField(const Doc& d) {
  const uint16_t field = d.state == kStateIndex ? TypeField(d) : 0;
  return field != 0 && FormOf(d).current == field;
}

// Up and PgUp choose the type before the one in the field, Down and PgDn the one after it (from
// the first when the field holds none of them).
Status StepType(Doc& d, int delta) {
  const std::vector<std::string> entries = TypeEntries(d);
  const uint16_t field = TypeField(d);
  if (field == 0 || entries.empty()) return kOk;
  std::string now;
  {
    StrAreaScope scope;
    now = Trimmed(FormFieldText(field).view());
  }
  const auto at = std::find(entries.begin(), entries.end(), now);
  const int32_t last = static_cast<int32_t>(entries.size()) - 1;
  int32_t i = at == entries.end() ? (delta > 0 ? 0 : last)
                                  : static_cast<int32_t>(at - entries.begin()) + delta;
  if (delta < -1 || delta > 1) i = delta < 0 ? 0 : last;  // the first or the last type
  i = std::clamp<int32_t>(i, 0, static_cast<int32_t>(entries.size()) - 1);
  StrAreaScope scope;
  return FormFieldStore(field, StrView(entries[static_cast<size_t>(i)]), kStoreShow);
}

// The list of types shown under the document-type field while the cursor is on it, its entry
// the field's; gone when the cursor leaves it.
void ShowTypeList(Doc& d) {
  WindowHost& host = CurrentWindowHost();
  WinHandle list = host.FindControl(d.window, kIdTypeList);
  if (!OnTypeField(d)) {
    if (list != kNoWindow) host.DestroyWindow(list);
    return;
  }
  const std::vector<std::string> entries = TypeEntries(d);
  const FormField& f = ScreenOf(FormOf(d)).fields[TypeField(d) - 1];
  if (list == kNoWindow) {
    int32_t width = f.width;
    for (const std::string& entry : entries) width = std::max<int32_t>(width, entry.size());
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>(entries.size()), kTypeListRows);
    SetExtentOverride(d.extent);
    ControlDesc desc;
    desc.kind = ControlKind::kListBox;
    desc.style = kCtlVisible | kCtlSunken;
    desc.parent = d.window;
    desc.id = kIdTypeList;
    // Framed (the sunken style): a border round the entries, each after its mark.
    desc.rect = Rect{ColumnX(f.column), RowY(f.row + 1), CellsWidth(width + 3),
                     (rows + 2) * CurrentCellSize().height};
    list = host.CreateControl(desc, nullptr);
    ResetExtentOverride();
    if (list == kNoWindow) return;
    for (const std::string& entry : entries) host.ListAdd(list, StrView(entry));
  }
  StrAreaScope scope;
  const std::string now(Trimmed(FormFieldText(TypeField(d)).view()));
  const auto at = std::find(entries.begin(), entries.end(), now);
  host.ListSetCurrent(list, at == entries.end() ? -1 : static_cast<int32_t>(at - entries.begin()));
}

}  // namespace engine::documents_internal
