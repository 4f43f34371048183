// The import of an external file: its records read and unpacked into the data file's record,
// checked and staged, and then written in one transaction.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/relations.h"
#include "engine/data/rollback_log.h"
#include "engine/data/scans.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/transfer/external_records.h"
#include "engine/transfer/transfer_steps.h"
#include "engine/transfer/transfer_summary.h"
#include "engine/ui/accept_form.h"

namespace engine::transfer_internal {

namespace {

constexpr uint16_t kMsgPositioning = 23;  // entry n names positioning status n

// A plain number: an optional sign, digits and at most one point.
bool PlainNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The whole input, read in chunks with the read callback between them.
Status ReadInput(const Run& run, std::string* data) {
  std::unique_ptr<File> owned;
  File* file = nullptr;
  uint64_t total = 0;
  const int standard = StandardStreamNumber(run.request.target);
  if (standard >= 0) {
    file = CurrentFileSystem().StandardStream(standard);
  } else {
    const Status status = CurrentFileSystem().Open(run.external_path, kOpenRead, &owned);
    if (!status.ok()) return ReportStatus(status, StrView(run.external_path));
    file = owned.get();
    if (!file->Size(&total).ok()) total = 0;
  }
  std::vector<char> chunk(kChunk);
  for (;;) {
    size_t got = 0;
    const Status status =
        file->Read(standard >= 0 ? 0 : data->size(), std::span<char>(chunk), &got);
    if (!status.ok()) return ReportStatus(status, StrView(run.external_path));
    if (got == 0) break;
    data->append(chunk.data(), got);
    if (run.request.read) {
      const Status read = run.request.read(data->size(), total);
      if (!read.ok()) return read;
    }
  }
  return kOk;
}

// Canonical number texts in the numeric fields of an image taken as it stands.
Status CanonicalNumbers(uint8_t file) {
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    const FieldDef def = FieldDefOf(file, f);
    if (!TypeIsNumber(def.type) && def.type != 'L') continue;
    StrAreaScope scope;
    const StrRef raw = FieldGetRaw(file, f, kHalfCurrent);
    if (raw.IsStatus() || Blank(raw.view()) || PlainNumber(raw.view())) continue;
    const Status status = FieldSet(file, f, CleanNumber(raw));
    if (!status.ok()) return status;
  }
  return kOk;
}

// Sets field `field` from an external value; a numeric field takes only a number.
Status SetFromText(uint8_t file, uint16_t field, std::string_view value, std::string* problem) {
  const FieldDef def = FieldDefOf(file, field);
  const std::string_view trimmed = TrimBlanks(value);
  if (TypeIsNumber(def.type) && !trimmed.empty() && !PlainNumber(trimmed)) {
    *problem = std::string(FieldName(file, field).view()) + " is not a number";
    return kBadInputData;
  }
  StrAreaScope scope;
  const std::string_view number = trimmed.empty() ? std::string_view("0") : trimmed;
  const Status status = FieldSet(file, field, StrView(TypeIsNumber(def.type) ? number : value));
  if (!status.ok()) *problem = std::string(FieldName(file, field).view()) + " does not fit";
  return status;
}

// Unpacks one external record into the current record.
Status Unpack(const Run& run, std::string_view image, const std::vector<std::string>* items,
              std::string* problem) {
  BufferClear(run.file, 0);
  std::vector<std::string> cut;
  if (!items && !run.entries.empty()) {
    // Fixed widths: each entry takes its width, or its field's length.
    size_t at = 0;
    for (uint16_t i = 1; i <= run.entries.size(); ++i) {
      StructEntry entry;
      const Status status = EntryOf(run, i, &entry);
      if (!status.ok()) return status;
      const size_t width = entry.width ? entry.width : FieldDefOf(entry.file, entry.field).length;
      cut.emplace_back(image.substr(std::min(at, image.size()), width));
      at += width;
    }
    items = &cut;
  }
  if (items) {
    const uint16_t count =
        run.entries.empty() ? FieldCount(run.file) : static_cast<uint16_t>(run.entries.size());
    if (items->size() > count) {
      *problem = std::to_string(items->size()) + " values for " + std::to_string(count) + " fields";
      return kBadInputData;
    }
    for (uint16_t i = 1; i <= items->size(); ++i) {
      StructEntry entry;
      Status status = EntryOf(run, i, &entry);
      if (status.ok() && entry.field == kNothing) {
        *problem = "only fields can take values";
        status = kBadInputData;
      }
      if (status.ok()) status = SetFromText(entry.file, entry.field, (*items)[i - 1], problem);
      if (!status.ok()) return status;
    }
  } else {
    std::string record(image);
    record.resize(RecordLength(run.file), ' ');
    StrAreaScope scope;
    Status status = BufferPut(run.file, kHalfCurrent, StrView(record));
    if (status.ok()) status = CanonicalNumbers(run.file);
    if (!status.ok()) {
      *problem = "the record cannot be read";
      return status;
    }
  }
  if (run.mode & kTransCp850) {
    std::string record = CurrentRecord(run.file);
    TranslateCp850(&record);
    StrAreaScope scope;
    return BufferPut(run.file, kHalfCurrent, StrView(record));
  }
  return kOk;
}

void LogRefused(const Run& run, Status status, const std::string& key) {
  StrAreaScope scope;
  const std::string name(ListField(Message(kMsgPositioning), ',', status).view());
  const std::string line = "Import into " + std::string(FileBaseName(run.file).view()) + " from " +
                           run.external_path + ": " + name + " " + std::string(TrimBlanks(key));
  (void)WriteReport(StrView(line), StrLit(""));
}

// Reads, checks and stages the whole input; nothing of the data file changes. With OVERWRITE
// only records whose key is in the data file are staged (with that key), to update it.
Status Stage(Run& run, std::vector<std::string>* staged, std::vector<std::string>* keys) {
  std::string data;
  Status status = ReadInput(run, &data);
  if (!status.ok()) return status;
  const bool emptying = run.mode & kTransDeleting;
  const bool overwrite = run.mode & kTransOverwrite;
  const uint16_t unique = static_cast<uint16_t>(std::max(StrToInt(StrView(Param(kUnicCri))), 1));
  const std::string unique_expression = Param(kUnicKey);
  std::unordered_set<std::string> seen;
  size_t pos = 0;
  uint32_t line = 1;
  const uint16_t length = RecordLength(run.file);
  const uint32_t buffer = static_cast<uint32_t>(StrToInt(StrView(Param(kBuffSize))));
  const size_t size = buffer ? buffer : length;
  std::vector<std::string> items;
  while (pos < data.size()) {
    const uint32_t at_line = line;
    std::string problem;
    if (run.mode & kTransDelimited) {
      uint32_t lines = 0;
      status = DelimitedRecord(data, &pos, run.delimiter, &items, &lines);
      if (!status.ok()) problem = "a quote is not closed";
      line += lines;
      if (status.ok()) status = Unpack(run, {}, &items, &problem);
    } else if (run.mode & kTransStream) {
      std::string_view text;
      (void)NextLine(data, &pos, &text);
      ++line;
      status = Unpack(run, text, nullptr, &problem);
    } else {
      if (data.size() - pos < size) break;  // a short last record ends the input
      const std::string_view image(data.data() + pos, size);
      pos += size;
      ++line;
      if (static_cast<uint8_t>(image[0]) == kDeletedMark) continue;
      status = Unpack(run, image, nullptr, &problem);
    }
    if (!status.ok()) {
      if (status == kSyntaxError) return status;
      StrAreaScope scope;
      return ReportStatus(kBadInputData,
                          LineOfFile(StrView(run.external_path), at_line, StrView(problem)));
    }
    bool selected = false;
    status = Selected(run, &selected);
    if (!status.ok()) return status;
    if (!selected) continue;
    std::string record = CurrentRecord(run.file);
    std::string key;
    if (!unique_expression.empty()) {
      StrAreaScope scope;
      const StrRef value = EvalText(StrView(unique_expression));
      if (value.IsStatus()) return StrCheck(value);
      key = std::string(TrimBlanks(value.view()));
    } else {
      key = KeyText(run.file, unique, record);
    }
    bool refused = !seen.insert(key).second;
    Status reason = kRepeatedKey;
    if (!refused && (!emptying || overwrite)) {
      bool found = false;
      {
        StrAreaScope scope;
        found = KeyFind(run.file, unique, StrView(key), 0) == kFound;
        // A key given by UNICKEY$ is trimmed: the record found must hold it whole.
        if (found && !unique_expression.empty()) {
          found = TrimBlanks(KeyText(run.file, unique, CurrentRecord(run.file))) == key;
        }
      }
      // An import adds what the file lacks; an overwriting one updates what it holds.
      refused = found != overwrite;
      if (refused && overwrite) reason = kKeyNotFound;
    }
    if (refused) {
      NoteRefused(&run.counts, reason, key);
      LogRefused(run, reason, key);
      continue;
    }
    staged->push_back(std::move(record));
    keys->push_back(std::move(key));
  }
  return kOk;
}

// Makes the record of `key` current with the staged image in place of its own, evaluates
// MERGE$ on it and updates it.
Status Overwrite(Run& run, const std::string& image, const std::string& key) {
  const uint16_t unique = static_cast<uint16_t>(std::max(StrToInt(StrView(Param(kUnicCri))), 1));
  StrAreaScope scope;
  if (KeyFind(run.file, unique, StrView(key), 0) != kFound) {
    return ReportStatus(kInternalError, StrView(key));
  }
  Status status = Stand(run.file, CurrentRecordNumber(run.file));
  if (status.ok()) status = BufferPut(run.file, kHalfCurrent, StrView(image));
  const std::string merge = Param(kMerge);
  const StrRef expressions = StrView(merge);
  for (uint16_t n = 1; status.ok() && !merge.empty() && n <= ListCount(expressions, ','); ++n) {
    const StrRef expression = ListField(expressions, ',', n);
    status = EvalStatus(expression);
    if (status.IsError()) status = ReportStatus(status, expression);
  }
  return status.ok() ? SaveRecord(run.file, kSaveUpdate) : status;
}

// Empties the data file and writes the staged records (inserted, or with OVERWRITE updated), in
// one transaction.
Status WriteStaged(Run& run, const std::vector<std::string>& staged,
                   const std::vector<std::string>& keys) {
  TransactionBegin();
  Status status = kOk;
  if (run.mode & kTransDeleting) {
    Run all(run.request, run.mode);
    all.file = run.file;
    std::vector<uint32_t> records;
    status = CollectRange(all, &records);
    for (size_t i = 0; status.ok() && i < records.size(); ++i) {
      status = Stand(run.file, records[i]);
      if (status.ok()) status = RecordDelete(run.file, 0);
    }
  }
  for (size_t i = 0; status.ok() && i < staged.size(); ++i) {
    StrAreaScope scope;
    if (const auto hook = HookAs<TransferWriteHook>(kHookTransfer)) {
      status = hook(run.file, StrView(staged[i]));
    } else if (run.mode & kTransOverwrite) {
      status = Overwrite(run, staged[i], keys[i]);
    } else {
      status = BufferPut(run.file, kHalfCurrent, StrView(staged[i]));
      if (status.ok()) status = SaveRecord(run.file, kSaveInsert);
    }
    if (status == kRepeatedKey) status = kOk;
    if (status.ok()) status = ReportRecord(run);
    if (status.ok()) Counted(&run.counts);
  }
  if (!status.ok()) {
    run.counts.written = 0;
    SysWordSet(kSysCount, 0);
    return TransactionRollBack(status);
  }
  return TransactionCommit();
}

}  // namespace

Status ImportExternal(Run& run) {
  std::vector<std::string> staged;
  std::vector<std::string> keys;
  const Status status = Stage(run, &staged, &keys);
  return status.ok() ? WriteStaged(run, staged, keys) : status;
}

}  // namespace engine::transfer_internal
