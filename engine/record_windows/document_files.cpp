// The data side of the document windows: finding, walking, saving, deleting and printing the
// records of a document.
#include "engine/record_windows/document_files.h"

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/output/print_commands.h"
#include "engine/record_windows/record_window_links.h"

namespace engine {

namespace {

constexpr uint16_t kDocumentKey = 1;
constexpr uint16_t kPositionMessage = 23;  // the texts of the positioning statuses

uint16_t LineField(uint8_t file) {
  const uint16_t field = FieldByName(file, kLineFieldName);
  return field == kNothing ? 0 : field;
}

// The segments of key 1 before the line-number field.
uint16_t KeySegmentsBeforeLine(uint8_t file) {
  KeyFields fields;
  if (!KeyFieldList(file, kDocumentKey, &fields).ok()) return 0;
  const uint16_t line = LineField(file);
  uint16_t n = 0;
  while (n < fields.count && fields.field[n] != line) ++n;
  return n;
}

bool CurrentHasPrefixOf(uint8_t file, uint16_t index, StrRef key) {
  StrAreaScope scope;
  return KeyValue(file, index, BufferGet(file, kHalfCurrent)).view().starts_with(key.view());
}

bool CurrentHasPrefix(uint8_t file, StrRef key) {
  return CurrentHasPrefixOf(file, kDocumentKey, key);
}

// Walks the document's records in key order; `visit` answers false to stop.
template <typename Visit>
Status Walk(uint8_t file, StrRef key, Visit visit) {
  Status status = KeyFind(file, kDocumentKey, key, 0);
  while (status == kFound && CurrentHasPrefix(file, key)) {
    if (!visit()) return kFound;
    status = KeyStep(file, kStepNext);
  }
  return status.IsError() ? status : Status(kEndOfFile);
}

constexpr uint16_t kTraceLines = 64;

}  // namespace

std::vector<uint16_t> DocumentKeyFields(uint8_t file) {
  KeyFields fields;
  std::vector<uint16_t> out;
  if (!KeyFieldList(file, kDocumentKey, &fields).ok()) return out;
  const uint16_t n = KeySegmentsBeforeLine(file);
  for (uint16_t i = 0; i < n; ++i) out.push_back(fields.field[i]);
  return out;
}

std::string DocumentKey(uint8_t file) {
  StrAreaScope scope;
  const std::string value(KeyValue(file, kDocumentKey, BufferGet(file, kHalfCurrent)).view());
  return value.substr(0, KeyLength(file, kDocumentKey, KeySegmentsBeforeLine(file)));
}

Status DocumentSetLine(uint8_t file, uint16_t line) {
  const uint16_t field = LineField(file);
  if (field == 0) return kOk;
  StrAreaScope scope;
  return FieldSet(file, field, StrView(std::to_string(line)));
}

uint16_t DocumentCurrentLine(uint8_t file) {
  const uint16_t field = LineField(file);
  if (field == 0) return 1;
  StrAreaScope scope;
  return static_cast<uint16_t>(StrToInt(StrTrim(FieldGet(file, field), kTrimBoth)));
}

Status DocumentFind(uint8_t file, StrRef key) {
  const Status status = Walk(file, key, [&] { return DocumentCurrentLine(file) != 0; });
  if (status == kFound) return kFound;
  if (status.IsError()) return status;
  // No header: an empty record with the document's key.
  BufferClear(file, 0);
  const Status set = KeyFieldsSet(file, kDocumentKey, key);
  return set.ok() ? Status(kEndOfFile) : set;
}

Status DocumentLineRecords(uint8_t file, StrRef key, uint16_t max, std::vector<uint32_t>* records) {
  records->clear();
  const Status status = Walk(file, key, [&] {
    if (DocumentCurrentLine(file) > 0) records->push_back(CurrentRecordNumber(file));
    return records->size() < max;
  });
  return status.IsError() ? status : Status(kOk);
}

Status DocumentNeighbour(uint8_t file, StrRef key, uint8_t which, std::string* found) {
  found->clear();
  // From no document at all, the next is the first and the previous the last.
  if (key.empty())
    which = which == kNeighbourNext       ? kNeighbourFirst
            : which == kNeighbourPrevious ? kNeighbourLast
                                          : which;
  // Key 1 made the current key (the search's own result does not matter for first and last).
  Status status = KeyFind(file, kDocumentKey, key, kFindGreater);
  if (status.IsError()) return status;
  switch (which) {
    case kNeighbourFirst:
      status = KeyStep(file, kStepFirst);
      break;
    case kNeighbourLast:
      status = KeyStep(file, kStepLast);
      break;
    case kNeighbourNext:
      // Past the records of this document.
      while (status <= kKeyNotFound && CurrentHasPrefix(file, key)) {
        status = KeyStep(file, kStepNext);
      }
      break;
    default:
      // Nothing at or after the key: the last record is before it.
      status = status == kEndOfFile ? KeyStep(file, kStepLast) : KeyStep(file, kStepPrevious);
      if (status == kFound && CurrentHasPrefix(file, key)) status = kEndOfFile;
      break;
  }
  if (status.IsError()) return status;
  if (status > kKeyNotFound) return kEndOfFile;
  if (status != kFound && which != kNeighbourNext) return kEndOfFile;
  *found = DocumentKey(file);
  return kFound;
}

Status DocumentFindBy(uint8_t file, uint16_t index, StrRef key) {
  const Status status = KeyFind(file, index, key, 0);
  if (status == kFound && !CurrentHasPrefixOf(file, index, key)) return kEndOfFile;
  return status;
}

// Looked for under the file's lock, with the file's buffer and position put back afterwards.
Status DocumentKeyFree(uint8_t file, StrRef key) {
  Status status = FileHoldForChanges(file);
  if (!status.ok()) return status;
  StrAreaScope scope;
  const StrRef snapshot = FileSnapshot(file);
  if (snapshot.IsStatus()) return StrCheck(snapshot);
  const std::string kept(snapshot.view());
  const Status found = DocumentFindBy(file, kDocumentKey, key);
  status = FileRestore(file, StrView(kept));
  if (found.IsError()) return found;
  if (!status.ok()) return status;
  if (found != kFound) return kOk;
  const std::string text =
      std::string(
          StrTrim(ListField(Message(kPositionMessage), ',', kRepeatedKey), kTrimBoth).view()) +
      ": " + std::string(StrTrim(key, kTrimBoth).view());
  return ReportStatus(kBadInputData, StrView(text));
}

Status DocumentRead(uint8_t file, uint32_t record) {
  const Status status = KeyLocateRecord(file, record);
  return status.IsError() ? status : RecordRead(file, record, 3);
}

Status DocumentFindLine(uint8_t file, StrRef key, uint16_t line) {
  const Status status = Walk(file, key, [&] { return DocumentCurrentLine(file) != line; });
  return status == kFound ? Status(kFound) : status.IsError() ? status : Status(kEndOfFile);
}

// The relational-update list of a save: the screen's, or the default one of the file's texts
// (for a lines file, entry 1 for the header and entry 2 for its lines).
Status DocumentSave(uint8_t file, uint16_t word, StrRef relations) {
  StrAreaScope scope;
  Status status = RelupLoad(file, relations);
  if (!status.ok()) return status;
  const StrRef list = RelupDefaultList(file, relations, true);
  if (list.IsStatus()) return StrCheck(list);
  return SaveWithRelations(word, file, list, StrLit(""));
}

// Every record of the document, deleted with its relational updates.
Status DocumentDeleteAll(uint8_t file, StrRef key, StrRef relations) {
  if (key.empty()) return kBadInputData;
  for (;;) {
    Status status = KeyFind(file, kDocumentKey, key, 0);
    if (status.IsError()) return status;
    if (status != kFound || !CurrentHasPrefix(file, key)) return kOk;
    status = DocumentSave(file, kSaveDelete, relations);
    if (status.IsError() || status >= kEndOfFile) return status;
  }
}

// The document of the key printed from its header (or first line) on: the walk covers the
// records that share its field 1.
Status DocumentPrint(uint8_t file, StrRef key, StrRef device, StrRef document, StrRef settings) {
  const Status found = KeyFind(file, kDocumentKey, key, 0);
  if (found.IsError()) return found;
  if (found != kFound || !CurrentHasPrefix(file, key)) return kOk;
  const int16_t current = SysWord(kSysCurFil);
  SysWordSet(kSysCurFil, file);
  const Status status = PrintDocument(device, document, settings, StrLit(""), kPrintFromCurrent);
  SysWordSet(kSysCurFil, current);
  return status;
}

std::string DocumentRecordImage(uint8_t file) {
  StrAreaScope scope;
  return std::string(BufferGet(file, kHalfCurrent).view());
}

// "User:%s Cmd:%s IER:%s IER():%s Key:<%s> Keyr:<%s> Data:<%s>": the database user, the command,
// _IER, the file's last status, the record's key, the key as read and the record.
void DocumentLogLine(uint8_t file, bool existed) {
  if (!(SysWord(kSysTrace) & kTraceLines)) return;
  StrAreaScope scope;
  const uint16_t key = FileCtrl(file).key;
  const std::string text =
      "User:" +
      std::string(
          StrTrim(ListField(SlotGet(kGroupEnvironment, kEnvDatabase), ',', 3), kTrimBoth).view()) +
      " Cmd:" + (existed ? "SVE" : "INS") + " IER:" + std::to_string(SysWord(kSysIer)) +
      " IER():" + std::to_string(FileCtrl(file).last_status) + " Key:<" +
      std::string(KeyValue(file, key, BufferGet(file, kHalfCurrent)).view()) + "> Keyr:<" +
      std::string(KeyValue(file, key, BufferGet(file, kHalfRead)).view()) + "> Data:<" +
      std::string(BufferGet(file, kHalfCurrent).view()) + ">";
  (void)RecordWindowLog(StrView(text), kTraceLines);  // a trace line
}

}  // namespace engine
