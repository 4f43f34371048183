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
#include "engine/data/held_writes.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/relations.h"
#include "engine/data/rollback_log.h"
#include "engine/data/scans.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/transfer/csv_dialect.h"
#include "engine/transfer/external_records.h"
#include "engine/transfer/external_text.h"
#include "engine/transfer/transfer_steps.h"
#include "engine/transfer/transfer_summary.h"
#include "engine/ui/accept_form.h"

namespace engine::transfer_internal {

namespace {

constexpr uint16_t kMsgPositioning = 23;  // entry n names positioning status n
// The refusals a failed import shows; the log receives every one.
constexpr size_t kFaultsShown = 10;

// A plain number (with ValueFitsField's rule), for the images taken as they stand.
bool PlainNumber(std::string_view text) {
  std::string problem;
  return ValueFitsField(FieldDef{.length = 0xFFFF, .type = '9'}, text, &problem);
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

// The text of an external line in the engine's code page (bytes of code page 850 are taken as
// they are: the record is translated once unpacked).
bool Decoded(const Run& run, std::string_view bytes, std::string* text, std::string* problem) {
  if (run.mode & kTransCp850) {
    text->assign(bytes);
    return true;
  }
  return DecodeExternal(bytes, run.encoding, text, problem);
}

// Sets field `field` from an external value, checked against the field first. A value of a
// delimited line (`dialect` given) is a number or a date as the dialect writes them.
Status SetFromText(uint8_t file, uint16_t field, std::string_view value, const CsvDialect* dialect,
                   std::string* problem) {
  const FieldDef def = FieldDefOf(file, field);
  std::string converted;
  if (dialect && TypeIsNumber(def.type)) {
    if (!CsvNumberRead(value, *dialect, &converted, problem)) return kBadInputData;
    value = converted;
  } else if (dialect && DateField(def)) {
    if (!CsvDateRead(value, *dialect, &converted, problem)) return kBadInputData;
    value = converted;
  }
  if (!ValueFitsField(def, value, problem)) return kBadInputData;
  const std::string_view trimmed = TrimBlanks(value);
  StrAreaScope scope;
  const std::string_view number = trimmed.empty() ? std::string_view("0") : trimmed;
  const Status status = FieldSet(file, field, StrView(TypeIsNumber(def.type) ? number : value));
  if (!status.ok()) {
    *problem = ShownValue(trimmed) + " does not fit " + std::string(FieldName(file, field).view());
  }
  return status;
}

// Every field of a record image passes ValueFitsField; *column the 1-based position of the
// first that does not.
Status ImageFits(uint8_t file, InputFault* fault) {
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    const FieldDef def = FieldDefOf(file, f);
    StrAreaScope scope;
    const StrRef raw = FieldGetRaw(file, f, kHalfCurrent);
    if (raw.IsStatus()) return StrCheck(raw);
    if (!ValueFitsField(def, raw.view(), &fault->problem)) {
      fault->column = static_cast<uint16_t>(def.offset + 1);
      return kBadInputData;
    }
  }
  return kOk;
}

// The values a line must have: one per STRUCT$ entry, else one per field.
uint16_t ValuesExpected(const Run& run) {
  return run.entries.empty() ? FieldCount(run.file) : static_cast<uint16_t>(run.entries.size());
}

// Unpacks one external record (raw bytes: `items` of a delimited line, else `image`) into the
// current record. A refused value leaves its column (the value's number in a delimited line, the
// character position in other lines) and what is wrong with it in *fault.
Status Unpack(const Run& run, std::string_view image, const std::vector<std::string>* items,
              InputFault* fault) {
  BufferClear(run.file, 0);
  std::string& problem = fault->problem;
  std::vector<std::string> cut;
  std::vector<uint16_t> positions;
  std::string line;
  const bool text = run.mode & kTransStream;
  if (text && !items) {
    if (!Decoded(run, image, &line, &problem)) return kBadInputData;
    image = line;
  }
  if (!items && !run.entries.empty()) {
    // Fixed widths: each entry takes its width, or its field's length.
    size_t at = 0;
    for (uint16_t i = 1; i <= run.entries.size(); ++i) {
      StructEntry entry;
      const Status status = EntryOf(run, i, &entry);
      if (!status.ok()) return status;
      const size_t width = entry.width ? entry.width : FieldDefOf(entry.file, entry.field).length;
      cut.emplace_back(image.substr(std::min(at, image.size()), width));
      positions.push_back(static_cast<uint16_t>(std::min<size_t>(at + 1, 0xFFFF)));
      at += width;
    }
    items = &cut;
  }
  if (items) {
    const uint16_t count = ValuesExpected(run);
    if (positions.empty() && items->size() != count) {
      problem = std::to_string(items->size()) + (items->size() == 1 ? " value" : " values") +
                " where " + std::to_string(count) + " are expected";
      return kBadInputData;
    }
    for (uint16_t i = 1; i <= items->size(); ++i) {
      fault->column = positions.empty() ? i : positions[i - 1];
      StructEntry entry;
      Status status = EntryOf(run, i, &entry);
      if (status.ok() && entry.field == kNothing) {
        problem = "only fields can take values";
        status = kBadInputData;
      }
      std::string value;
      if (status.ok() && positions.empty() && !Decoded(run, (*items)[i - 1], &value, &problem)) {
        status = kBadInputData;
      }
      if (status.ok()) {
        status = positions.empty()
                     ? SetFromText(entry.file, entry.field, value, &run.dialect, &problem)
                     : SetFromText(entry.file, entry.field, (*items)[i - 1], nullptr, &problem);
      }
      if (!status.ok()) return status;
    }
    fault->column = 0;
  } else {
    std::string record(image);
    record.resize(RecordLength(run.file), ' ');
    StrAreaScope scope;
    Status status = BufferPut(run.file, kHalfCurrent, StrView(record));
    if (status.ok()) status = ImageFits(run.file, fault);
    if (status.ok()) status = CanonicalNumbers(run.file);
    if (!status.ok()) {
      if (problem.empty()) problem = "the record cannot be read";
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

// The column that field `field` of the data file came from (0 when none did).
uint16_t ColumnOfField(const Run& run, uint16_t field) {
  const bool delimited = run.mode & kTransDelimited;
  if (run.entries.empty()) {
    if (delimited) return field;
    return field == 0 ? 0 : static_cast<uint16_t>(FieldDefOf(run.file, field).offset + 1);
  }
  size_t at = 0;
  for (uint16_t i = 1; i <= run.entries.size(); ++i) {
    StructEntry entry;
    if (!EntryOf(run, i, &entry).ok()) return 0;
    if (entry.file == run.file && entry.field == field) {
      return delimited ? i : static_cast<uint16_t>(at + 1);
    }
    at += entry.width ? entry.width : FieldDefOf(entry.file, entry.field).length;
  }
  return 0;
}

// The application's check of the record unpacked (hook slot kHookImportCheck), when it has one.
Status ApplicationCheck(const Run& run, InputFault* fault) {
  const auto hook = HookAs<ImportCheckHook>(kHookImportCheck);
  if (!hook) return kOk;
  uint16_t field = 0;
  const Status status = hook(run.file, &field, &fault->problem);
  if (!status.ok()) fault->column = ColumnOfField(run, field);
  return status;
}

// What the import knows of each column of a delimited line: its field's type and names.
std::vector<CsvColumn> Columns(const Run& run) {
  std::vector<CsvColumn> columns(ValuesExpected(run));
  for (uint16_t i = 1; i <= columns.size(); ++i) {
    StructEntry entry;
    if (!EntryOf(run, i, &entry).ok() || entry.field == kNothing) continue;
    const FieldDef def = FieldDefOf(entry.file, entry.field);
    CsvColumn& column = columns[i - 1];
    column.number = TypeIsNumber(def.type);
    column.type = DateField(def) ? 'D' : def.type;
    StrAreaScope scope;
    column.names.emplace_back(TrimBlanks(FieldName(entry.file, entry.field).view()));
    column.names.emplace_back(TrimBlanks(FieldCaption(entry.file, entry.field).view()));
  }
  return columns;
}

// The parts of the dialect the definition left open, found in the file and said in the log.
void FindDialect(Run& run, std::string_view data) {
  if (run.declared.All()) return;
  CsvDialectDetect(data, Columns(run), run.declared, &run.dialect, &run.counts.assumed);
  StrAreaScope scope;
  const std::string file = InputFaultText(run.external_path, InputFault{});
  NoteInLog(StrView(file.substr(0, file.find(" line")) + " taken as: " + run.counts.assumed));
}

// A refused input: every refusal in the log, the first ones in the status's detail.
Status Refused(const Run& run, const std::vector<InputFault>& faults) {
  std::string shown;
  for (size_t i = 0; i < faults.size(); ++i) {
    const std::string text = InputFaultText(run.external_path, faults[i]);
    StrAreaScope scope;
    NoteInLog(StrView(text));
    if (i < kFaultsShown) shown += (shown.empty() ? "" : "\r\n") + text;
  }
  if (faults.size() > kFaultsShown) {
    shown += "\r\n(" + std::to_string(faults.size() - kFaultsShown) + " more in the log)";
  }
  StrAreaScope scope;
  return ReportStatus(kBadInputData, StrView(shown));
}

void LogRefused(const Run& run, Status status, const std::string& key) {
  StrAreaScope scope;
  const std::string name(ListField(Message(kMsgPositioning), ',', status).view());
  const std::string line = "Import into " + std::string(FileBaseName(run.file).view()) + " from " +
                           run.external_path + ": " + name + " " + std::string(TrimBlanks(key));
  NoteInLog(StrView(line));
}

// Reads, checks and stages the whole input; nothing of the data file changes. Every line is
// checked: a line refused is named (file, line, column, value) and the import fails once the
// whole input is read, with nothing staged. With OVERWRITE only records whose key is in the data
// file are staged (with that key), to update it.
Status Stage(Run& run, std::vector<std::string>* staged, std::vector<std::string>* keys) {
  std::string data;
  Status status = ReadInput(run, &data);
  if (!status.ok()) return status;
  const bool emptying = run.mode & kTransDeleting;
  const bool overwrite = run.mode & kTransOverwrite;
  const bool text = run.mode & kTransStream;
  const uint16_t unique = static_cast<uint16_t>(std::max(StrToInt(StrView(Param(kUnicCri))), 1));
  const std::string unique_expression = Param(kUnicKey);
  std::unordered_set<std::string> seen;
  if (text) {
    // Room for a key per line at once, instead of growing the set again and again.
    const size_t lines = static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) + 1;
    seen.reserve(lines);
    staged->reserve(lines);
    keys->reserve(lines);
  }
  std::vector<InputFault> faults;
  size_t pos = text && !(run.mode & kTransCp850) ? ByteOrderMarkLength(data, run.encoding) : 0;
  const bool delimited = run.mode & kTransDelimited;
  if (text && std::string_view(data).substr(pos).find_first_not_of(" \r\n") == std::string::npos) {
    return Refused(run, {InputFault{.line = 1, .column = 0, .problem = "the file is empty"}});
  }
  if (delimited) FindDialect(run, std::string_view(data).substr(pos));
  bool header = delimited && run.dialect.header;
  uint32_t line = 1;
  const uint16_t length = RecordLength(run.file);
  const uint32_t buffer = static_cast<uint32_t>(StrToInt(StrView(Param(kBuffSize))));
  const size_t size = buffer ? buffer : length;
  std::vector<std::string> items;
  while (pos < data.size()) {
    InputFault fault;
    fault.line = line;
    if (run.mode & kTransDelimited) {
      uint32_t lines = 0;
      const size_t from = pos;
      status = DelimitedRecord(data, &pos, run.dialect.separator, &items, &lines, run.dialect.quote,
                               &fault.problem);
      if (!status.ok()) {
        fault.line += lines;
        faults.push_back(std::move(fault));
        break;  // the rest of the input cannot be split into its lines
      }
      line += lines;
      if (pos - from <= 2 && items.size() == 1 && items[0].empty()) continue;  // an empty line
      if (header) {
        header = false;  // the header row names the columns: it is no record
        continue;
      }
      status = Unpack(run, {}, &items, &fault);
    } else if (text) {
      std::string_view image;
      NextLine(data, &pos, &image);
      ++line;
      if (image.empty()) continue;
      status = Unpack(run, image, nullptr, &fault);
    } else {
      if (data.size() - pos < size) break;  // a short last record ends the input
      const std::string_view image(data.data() + pos, size);
      pos += size;
      ++line;
      if (static_cast<uint8_t>(image[0]) == kDeletedMark) continue;
      status = Unpack(run, image, nullptr, &fault);
    }
    if (status.ok()) status = ApplicationCheck(run, &fault);
    // The record as unpacked, and its key when the file's key gives it.
    std::string record;
    std::string key;
    if (status.ok()) {
      record = CurrentRecord(run.file);
      if (unique_expression.empty()) key = KeyText(run.file, unique, record);
      if (unique_expression.empty() && TrimBlanks(key).empty()) {
        fault.problem = "the record's key is empty";
        status = kBadInputData;
      }
    }
    if (!status.ok()) {
      if (fault.problem.empty()) return status;  // no fault of the input's
      DetailClear();
      faults.push_back(std::move(fault));
      continue;
    }
    if (!faults.empty()) continue;  // refused already: the rest is only checked
    bool selected = false;
    status = Selected(run, &selected);
    if (!status.ok()) return status;
    if (!selected) {
      ++run.counts.skipped;
      continue;
    }
    if (!unique_expression.empty()) {
      StrAreaScope scope;
      const StrRef value = EvalText(StrView(unique_expression));
      if (value.IsStatus()) return StrCheck(value);
      key = std::string(TrimBlanks(value.view()));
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
  return faults.empty() ? Status(kOk) : Refused(run, faults);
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
  // Many records in one transaction: written when it commits, in a few large writes.
  const HoldRecordWrites hold;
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
