// TransferRun: the parameters of a transfer, its external file, the walk over the range and the
// export.
#include "engine/transfer/transfer_run.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/field_ref.h"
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
#include "engine/transfer/external_text.h"
#include "engine/transfer/transfer_steps.h"
#include "engine/transfer/transfer_summary.h"
#include "engine/ui/accept_form.h"

namespace engine {

namespace transfer_internal {

// Trimmed text of parameter slot n of the transfer group; slot 0 holds the whole parameter text
// and slots 1 to kParamCount one parameter each, as StoreParams fills them.
std::string Param(uint16_t n) { return std::string(TrimBlanks(SlotGet(kGroupTransfer, n).view())); }

bool Blank(std::string_view text) { return TrimBlanks(text).empty(); }

// Resolves the 1-based entry i. Without STRUCT$ entries it is field i of the run's file with no
// width. With entries, i must not exceed their count, because run.entries is indexed with i - 1.
Status EntryOf(const Run& run, uint16_t i, StructEntry* entry) {
  *entry = StructEntry{};
  entry->file = run.file;
  entry->field = i;
  if (run.entries.empty()) return kOk;
  // An entry may start with a width before ';'. For example, "12;text" gives width 12 and leaves
  // "text" to be read as a field or an expression.
  std::string text = run.entries[i - 1];
  if (const size_t semicolon = text.find(';'); semicolon != std::string::npos) {
    StrAreaScope scope;
    entry->width = static_cast<uint16_t>(StrToInt(StrView(text.substr(0, semicolon))));
    text = std::string(TrimBlanks(text.substr(semicolon + 1)));
  }
  // An empty remainder keeps the defaults: field i of the run's file.
  if (text.empty()) return kOk;
  // Text that holds '=' or lacks '{' is not parsed as a field reference. It becomes an expression
  // with field kNothing, which an import refuses and an export evaluates.
  if (text.find('=') != std::string::npos || text.find('{') == std::string::npos) {
    entry->field = kNothing;
    entry->expression = text;
    return kOk;
  }
  FieldRef ref;
  const Status status = ParseFieldRef(StrView(text), &ref);
  // A reference that does not parse is reported as a syntax error naming the entry's text.
  if (!status.ok()) return ReportStatus(kSyntaxError, StrView(text));
  entry->file = ref.file;
  entry->field = ref.field;
  return kOk;
}

std::string CurrentRecord(uint8_t file) {
  StrAreaScope scope;
  return std::string(BufferGet(file, kHalfCurrent).view());
}

std::string KeyText(uint8_t file, uint16_t key, const std::string& record) {
  StrAreaScope scope;
  return std::string(KeyValue(file, key, StrView(record)).view());
}

// Whether the current record lies within the bounds and meets the condition.
Status Selected(const Run& run, bool* selected) {
  *selected = false;
  const std::string record = CurrentRecord(run.file);
  if (record.empty() || static_cast<uint8_t>(record[0]) == kDeletedMark) return kOk;
  if (run.key > 0) {
    const std::string value = KeyText(run.file, run.key, record);
    if (Blank(value)) return kOk;
    // The lower bound compares the whole key. The upper bound compares only as many characters as
    // `to` has, so with to "AB" a key "ABZ" still passes, because its prefix "AB" is not greater.
    if (!run.from.empty() && value < run.from) return kOk;
    if (!run.to.empty() && value.substr(0, run.to.size()) > run.to) return kOk;
  }
  if (!run.condition.empty()) {
    StrAreaScope scope;
    bool truth = false;
    const Status status = EvalCondition(StrView(run.condition), &truth);
    // A condition whose status does not stop the run falls through and is judged by its truth
    // value alone.
    if (status.Stops()) return status;
    if (!truth) return kOk;
  }
  *selected = true;
  return kOk;
}

// Runs an optional expression for its effects. An empty text does nothing, and a status that does
// not stop is reported as kOk.
Status Evaluated(const std::string& expression) {
  if (expression.empty()) return kOk;
  StrAreaScope scope;
  const Status status = EvalStatus(StrView(expression));
  return status.Stops() ? status : Status(kOk);
}

// Passes the trimmed key of the current record under the run's key to the request's record
// callback, or an empty key when run.key is 0. With no callback it does nothing.
Status ReportRecord(const Run& run) {
  if (!run.request.record) return kOk;
  const std::string record = CurrentRecord(run.file);
  const std::string key = run.key > 0 ? KeyText(run.file, run.key, record) : std::string();
  return run.request.record(StrView(TrimBlanks(key)));
}

// Maps the three standard stream names to 0, 1 and 2. Any other name gives -1 and is treated as a
// file path.
int StandardStreamNumber(const std::string& name) {
  if (name == "stdin") return 0;
  if (name == "stdout") return 1;
  if (name == "stderr") return 2;
  return -1;
}

// The record numbers of the range that meet the condition, in key order.
Status ForEachInRange(const Run& run, const std::function<Status()>& each) {
  StrAreaScope scope;
  Status status =
      ScanStart(run.file, run.key, StrView(run.from), StrView(run.to), StrView(run.condition), {});
  // When the scan cannot start with kFeatureRemoved, the walk starts instead from a key search at
  // `from`.
  if (status == kFeatureRemoved) status = KeyFind(run.file, run.key, StrView(run.from), 2);
  // kKeyNotFound still counts as positioned: a search for `from` may land on the next key without
  // finding `from` itself.
  while (status == kOk || status == kKeyNotFound) {
    bool selected = false;
    status = Selected(run, &selected);
    if (!status.ok()) return status;
    if (selected) status = each();
    if (!status.ok()) return status;
    status = ScanNextMatching(run.file, run.key, StrView(run.condition), StrView(run.to), {});
  }
  // Any other non-error status ends the walk as success; errors and a user cancel are passed on.
  return status.IsError() || status == kUserCanceled ? status : Status(kOk);
}

// Gathers record numbers first, so that changes made afterwards cannot disturb the scan that found
// them.
Status CollectRange(const Run& run, std::vector<uint32_t>* records) {
  return ForEachInRange(run, [&run, records] {
    records->push_back(CurrentRecordNumber(run.file));
    return Status(kOk);
  });
}

// Makes record `record` current in the key and reads both halves of it into the buffer; the read
// is skipped if locating fails.
Status Stand(uint8_t file, uint32_t record) {
  Status status = KeyLocateRecord(file, record);
  if (status.ok()) status = RecordRead(file, record, kHalfBoth);
  return status;
}

// kSysCount holds the low 16 bits of the count. When it wraps to 0, for example from -1 plus 1
// after 65536 records, kSysHCount is increased by one.
void Counted(TransferCounts* counts) {
  ++counts->written;
  const int16_t count = static_cast<int16_t>(SysWord(kSysCount) + 1);
  SysWordSet(kSysCount, count);
  if (count == 0) SysWordSet(kSysHCount, static_cast<int16_t>(SysWord(kSysHCount) + 1));
}

Status SaveRecord(uint8_t file, uint16_t word) {
  // With relational updates switched off, a plain insert or update is done. Otherwise the
  // relations are loaded and saved with the new values applied, and an update also withdraws the
  // old ones.
  if (!SysWordTest(kSysUpStat, kUpStatRelations)) {
    return word == kSaveInsert ? RecordInsert(file) : RecordUpdate(file);
  }
  Status status = RelupLoad(file, StrLit(""));
  if (status.ok()) {
    status = SaveWithRelations(word | kSaveApplyNew | (word == kSaveInsert ? 0 : kSaveWithdraw),
                               file, StrLit(""), StrLit(""));
  }
  return status;
}

namespace {

constexpr uint16_t kMsgBounds = 57;
constexpr StrRef kDefaultBounds = StrLit("1{},1{}");

// Stores the parameter text and the value of each name, looked up under the transaction's name
// first.
Status StoreParams(const TransferRequest& request) {
  StrAreaScope scope;
  const StrRef text = StrView(request.params);
  Status status = SlotSet(kGroupTransfer, 0, text);
  for (uint16_t n = 1; status.ok() && n <= kParamCount; ++n) {
    const std::string name(ListField(kTransferParams, ',', n).view());
    // With a transaction name such as "N", a parameter "P" is read from "N.P" when that name is
    // present, and otherwise from plain "P".
    const std::string prefixed = request.name + "." + name;
    const bool under_name =
        !request.name.empty() && ParamFind(text, StrView(prefixed), ParamForm::kText).found();
    StrRef value = ParamValue(text, StrView(under_name ? prefixed : name), kParamFieldValue);
    // An empty bounds form gets kDefaultBounds unless the run is in batch mode, so interactive
    // runs always ask for bounds.
    if (n == kAcBound && TrimBlanks(value.view()).empty() && !(request.mode & kTransBatchMode)) {
      value = kDefaultBounds;
    }
    status = SlotSet(kGroupTransfer, n, value);
  }
  return status;
}

// Relational updates off for the transfer, and back as they were however it ends.
class RelationalSwitch {
 public:
  explicit RelationalSwitch(bool off) : was_on_(SysWordTest(kSysUpStat, kUpStatRelations)) {
    if (off) SysWordSetBits(kSysUpStat, kUpStatRelations, false);
  }
  ~RelationalSwitch() { SysWordSetBits(kSysUpStat, kUpStatRelations, was_on_); }
  RelationalSwitch(const RelationalSwitch&) = delete;
  RelationalSwitch& operator=(const RelationalSwitch&) = delete;

 private:
  bool was_on_;
};

// A path is absolute when it starts with '/' or '\\' or has ':' as its second character, as in
// "C:x".
bool Absolute(const std::string& path) {
  return !path.empty() &&
         (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// A relative target is joined first to the target-folder parameter. If the result is still
// relative, it is joined to the folder of the run's data file.
std::string ExternalPath(const Run& run) {
  std::string path = run.request.target;
  const std::string folder = Param(kTarPath);
  StrAreaScope scope;
  if (!folder.empty() && !Absolute(path)) {
    path = std::string(DataPathJoin(StrView(folder), StrView(path)).view());
  }
  if (!Absolute(path)) {
    path = std::string(DataPathJoin(FileFolder(run.file), StrView(path)).view());
  }
  return path;
}

// A path as it names a file: '\\' as '/', without a leading "./", in lower case (names are found
// without regard to case).
std::string PathKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = c == '\\' ? '/' : AsciiLower(c);
  while (key.starts_with("./")) key.erase(0, 2);
  return key;
}

// Whether an export would write over a data file or an index of the dictionary.
bool NamesDataFile(const std::string& path) {
  const std::string key = PathKey(path);
  for (uint8_t f = 1; f <= FileCount(); ++f) {
    StrAreaScope scope;
    for (const uint16_t kind : {kPathData, kPathIndex, kPathIndexAlt}) {
      if (PathKey(FilePath(f, kind).view()) == key) return true;
    }
  }
  return false;
}

// Where an export goes, written in large pieces.
class Output {
 public:
  Status Open(const Run& run) {
    const int standard = StandardStreamNumber(run.request.target);
    // Only stdout and stderr are taken as standard streams here; an export to stdin goes on to
    // Open as a path.
    if (standard > 0) {
      file_ = CurrentFileSystem().StandardStream(standard);
      return kOk;
    }
    const bool append = run.mode & kTransAppend;
    const uint32_t flags = kOpenWrite | kOpenCreate | (append ? kOpenAppend : kOpenTruncate);
    const Status status = CurrentFileSystem().Open(run.external_path, flags, &owned_);
    if (!status.ok()) return ReportStatus(status, StrView(run.external_path));
    file_ = owned_.get();
    // Appending starts writing at the current size; if the size cannot be read, writing starts at
    // 0.
    if (append && !file_->Size(&offset_).ok()) offset_ = 0;
    path_ = run.external_path;
    return kOk;
  }
  // Whether the file had something before this run (an export adding to its end).
  bool Continues() const { return offset_ > 0; }
  Status Add(std::string_view bytes) {
    pending_ += bytes;
    return pending_.size() >= kChunk ? Flush() : Status(kOk);
  }
  // A failed write keeps pending_ and offset_ as they were and reports the path.
  Status Flush() {
    if (pending_.empty() || !file_) return kOk;
    const Status status = file_->Write(offset_, std::span<const char>(pending_));
    if (!status.ok()) return ReportStatus(status, StrView(path_));
    offset_ += pending_.size();
    pending_.clear();
    return kOk;
  }

 private:
  std::unique_ptr<File> owned_;
  File* file_ = nullptr;
  uint64_t offset_ = 0;
  std::string pending_;
  std::string path_;
};

// One external column: its text, how to format it, and its width. The width is the STRUCT$ width
// if given, else the field's length, else the expression text's length.
struct ExportValue {
  std::string text;
  bool number = false;
  bool date = false;
  char type = 'A';
  uint16_t width = 0;
};

// The values of the current record's external fields: the STRUCT$ entries, else every field.
Status ExportValues(const Run& run, std::vector<ExportValue>* values) {
  values->clear();
  const uint16_t count =
      run.entries.empty() ? FieldCount(run.file) : static_cast<uint16_t>(run.entries.size());
  for (uint16_t i = 1; i <= count; ++i) {
    StrAreaScope scope;
    StructEntry entry;
    const Status parsed = EntryOf(run, i, &entry);
    if (!parsed.ok()) return parsed;
    ExportValue value;
    const uint16_t field = entry.field;
    const uint8_t file = entry.file;
    const uint16_t width = entry.width;
    if (field != kNothing) {
      const FieldDef def = FieldDefOf(file, field);
      const StrRef got = FieldGet(file, field);
      if (got.IsStatus()) return StrCheck(got);
      value.text = got.view();
      value.type = def.type;
      value.number = TypeIsNumber(def.type);
      value.date = DateField(def);
      value.width = width ? width : def.length;
    } else {
      const StrRef got = EvalText(StrView(entry.expression));
      // An expression whose status does not stop the run still gives its text as the value.
      if (got.IsStatus() && StrCheck(got).Stops()) return StrCheck(got);
      value.text = got.view();
      value.width = width ? width : static_cast<uint16_t>(value.text.size());
    }
    values->push_back(std::move(value));
  }
  return kOk;
}

// Pads with blanks or cuts text to exactly `width` characters.
std::string Padded(std::string text, uint16_t width) {
  text.resize(width, ' ');
  return text;
}

// Chooses one of four layouts. With no delimited or list mode and no STRUCT$ entries, the raw
// record image is written; otherwise the values are joined delimited, as a list, or at fixed
// widths.
Status FormatExport(const Run& run, std::string* line) {
  line->clear();
  const bool delimited = run.mode & kTransDelimited;
  const bool list = run.mode & kTransHumanRead;
  if (!delimited && !list && run.entries.empty()) {
    *line = CurrentRecord(run.file);
    return kOk;
  }
  std::vector<ExportValue> values;
  const Status status = ExportValues(run, &values);
  if (!status.ok()) return status;
  for (size_t i = 0; i < values.size(); ++i) {
    const ExportValue& v = values[i];
    if (delimited) {
      const CsvDialect& dialect = run.dialect;
      if (i > 0) *line += dialect.separator;
      const std::string_view trimmed = TrimBlanks(v.text);
      if (v.number) {
        const std::string number = CsvNumberWritten(trimmed, dialect);
        // A number is quoted only when its written form contains the separator, as a number
        // written 1,5 would under separator ','.
        const bool quoted = number.find(dialect.separator) != std::string::npos;
        *line += quoted ? DelimitedQuote(number, dialect.quote) : number;
      } else if (v.date) {
        *line += CsvDateWritten(trimmed, dialect);
      } else {
        *line += DelimitedQuote(trimmed, dialect.quote);
      }
    } else if (list) {
      if (i > 0) *line += ' ';
      if (v.number) {
        StrAreaScope scope;
        // A number that cannot be formatted for display is written as its stored text.
        const StrRef shown = FormatDisplay(v.type, StrView(v.text), v.width);
        *line += shown.IsStatus() ? v.text : std::string(shown.view());
      } else {
        *line += Padded(v.text, v.width);
      }
    } else {
      *line += Padded(v.text, v.width);
    }
  }
  return kOk;
}

// The title line of a List export without HEADER$: the field names at their columns' widths.
std::string ListTitle(const Run& run) {
  std::string title;
  const uint16_t count = FieldCount(run.file);
  for (uint16_t f = 1; f <= count && run.entries.empty(); ++f) {
    const FieldDef def = FieldDefOf(run.file, f);
    if (f > 1) title += ' ';
    std::string name(FieldName(run.file, f).view());
    const size_t width = std::max<size_t>(def.length, name.size());
    if (TypeIsNumber(def.type)) name.insert(0, width - name.size(), ' ');
    title += Padded(name, static_cast<uint16_t>(width));
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

// The header row of a delimited export: each column's caption (an expression's column is named by
// its number).
std::string DelimitedTitle(const Run& run) {
  std::string title;
  const uint16_t count =
      run.entries.empty() ? FieldCount(run.file) : static_cast<uint16_t>(run.entries.size());
  for (uint16_t i = 1; i <= count; ++i) {
    StructEntry entry;
    std::string name = "Column " + std::to_string(i);
    if (EntryOf(run, i, &entry).ok() && entry.field != kNothing) {
      StrAreaScope scope;
      name = FieldCaption(entry.file, entry.field).view();
    }
    if (i > 1) title += run.dialect.separator;
    title += DelimitedQuote(TrimBlanks(name), run.dialect.quote);
  }
  return title;
}

// Exports, updates or deletes the records of the range.
// One record of the range, current: the write expression, then its line of an export, its
// update or its deletion.
Status WalkOne(Run& run, Output* output, std::string* line) {
  // The order is the write expression, then the exported line, then the update, then the deletion.
  // Each step runs only if the ones before succeeded.
  Status status = Evaluated(run.write_expression);
  if (status.ok() && (run.mode & kTransExternFile)) {
    status = FormatExport(run, line);
    if (status.ok()) {
      // Stream lines are encoded into the run's encoding and ended with "\r\n"; other layouts are
      // written as they are.
      if (run.mode & kTransStream) *line = EncodeExternal(*line, run.encoding) + "\r\n";
      status = output->Add(*line);
    }
  }
  if (status.ok() && (run.mode & kTransImport)) status = SaveRecord(run.file, kSaveUpdate);
  if (status.ok() && (run.mode & kTransDeleting)) status = RecordDelete(run.file, 0);
  // A kKeyNotFound from the steps is let through: the record is still reported and counted.
  if (status.ok() || status == kKeyNotFound) status = ReportRecord(run);
  if (!status.ok() && status != kKeyNotFound) return status;
  Counted(&run.counts);
  return kOk;
}

// Exports, updates or deletes the records of the range. An export writes them as the scan
// reaches them; changes take the records found first, in one transaction.
Status WalkRange(Run& run, Output* output) {
  const bool external = run.mode & kTransExternFile;
  const bool deleting = run.mode & kTransDeleting;
  const bool updating = (run.mode & kTransImport) && !external;
  // An update that also deletes (the relational unupdate, 11) has no write of its own.
  if ((!external && !deleting && !updating) || (updating && deleting)) {
    return ReportStatus(kBadInputData, StrLit("mode"));
  }
  std::string line;
  if (!deleting && !updating) {
    const Status status = ForEachInRange(run, [&] { return WalkOne(run, output, &line); });
    return status.ok() ? output->Flush() : status;
  }
  // Changes gather the record numbers first and then stand on each one inside a single
  // transaction. Any failure rolls the whole set back.
  std::vector<uint32_t> records;
  Status status = CollectRange(run, &records);
  if (!status.ok()) return status;
  TransactionBegin();
  for (size_t i = 0; status.ok() && i < records.size(); ++i) {
    status = Stand(run.file, records[i]);
    if (status.ok()) status = WalkOne(run, output, &line);
  }
  return status.ok() ? TransactionCommit() : TransactionRollBack(status);
}

// Fills the target file's record from the current record of the run's file, field by field of
// the same name.
Status CopyFields(uint8_t from, uint8_t to) {
  BufferClear(to, 0);
  for (uint16_t f = 1; f <= FieldCount(to); ++f) {
    StrAreaScope scope;
    const uint16_t source = FieldByName(from, FieldName(to, f));
    if (source == kNothing) continue;
    const Status status = FieldSet(to, f, FieldGet(from, source));
    if (!status.ok()) return status;
  }
  return kOk;
}

// IS_SQL without STREAM: the external side is the data file named like the external file. The
// records of the range are inserted into it in one transaction; those whose key it holds already
// are refused and counted.
Status CopyToDataFile(Run& run) {
  uint8_t target = 0;
  {
    StrAreaScope scope;
    target = FileByName(StrTrim(StrView(run.request.target), kTrimBoth));
  }
  if (target == 0 || target > FileCount() || target == run.file) {
    return ReportStatus(kBadInputData, StrView(run.request.target));
  }
  const bool opened = !FileIsOpen(target);
  Status status = opened ? FileOpen(target, 0) : Status(kOk);
  if (!status.ok()) return status;
  std::vector<uint32_t> records;
  status = CollectRange(run, &records);
  if (status.ok()) {
    TransactionBegin();
    for (size_t i = 0; status.ok() && i < records.size(); ++i) {
      status = Stand(run.file, records[i]);
      if (status.ok()) status = Evaluated(run.write_expression);
      if (status.ok()) status = CopyFields(run.file, target);
      if (status.ok()) {
        StrAreaScope scope;
        // The duplicate check uses key 1 of the target. A record found is a duplicate only if its
        // key text is the same whole value.
        const std::string key = KeyText(target, 1, CurrentRecord(target));
        if (KeyFind(target, 1, StrView(key), 0) == kFound &&
            KeyText(target, 1, CurrentRecord(target)) == key) {
          status = kRepeatedKey;
        } else {
          // The look-up read another record into the buffer: fill it again.
          status = CopyFields(run.file, target);
          if (status.ok()) status = SaveRecord(target, kSaveInsert);
        }
      }
      // A duplicate is counted as refused, with its key, and skipped. The transaction carries on.
      if (status == kRepeatedKey) {
        NoteRefused(&run.counts, kRepeatedKey, KeyText(target, 1, CurrentRecord(target)));
        status = kOk;
        continue;
      }
      if (status.ok()) status = ReportRecord(run);
      if (status.ok()) Counted(&run.counts);
    }
    status = status.ok() ? TransactionCommit() : TransactionRollBack(status);
  }
  // A close failure is reported only when everything before it succeeded.
  if (opened) {
    const Status closed = FileClose(target);
    if (status.ok()) status = closed;
  }
  return status;
}

// The IS_SQL words: the whole-file deletion asked for by IMPORT with IS_SQL alone (counted and
// confirmed first, then 148: not available), the copy into another data file, and 148 for the
// line layouts (no database table is written).
Status SqlTransfer(Run& run) {
  // The kTransCp850 bit is ignored here. Only a mode that is exactly import plus IS_SQL reaches
  // the count and question.
  if ((run.mode & ~kTransCp850) == (kTransImport | kTransIsSql)) {
    uint32_t count = 0;
    StrAreaScope scope;
    const Status status = RecordCount(run.file, run.key, StrView(run.from), StrView(run.to),
                                      StrView(run.condition), &count);
    if (!status.ok()) return status;
    const StrRef question =
        StrFormat(256, StrLit("%s records. Proceed?"), {FormatArg(static_cast<int64_t>(count))});
    if (!AskYes(question)) return kUserCanceled;
    return ReportStatus(kFeatureRemoved, StrLit("FileTrans"));
  }
  if ((run.mode & kTransStream) || !(run.mode & kTransExternFile)) {
    return ReportStatus(kFeatureRemoved, StrLit("FileTrans"));
  }
  // An empty target is taken as the user cancelling.
  if (run.request.target.empty()) return kUserCanceled;
  return CopyToDataFile(run);
}

// Bounds come from the kAcBound form if one is set, otherwise from the two expressions in the
// kLimits parameter. The form's values 1 and 2 become from and to, unquoted.
Status Bounds(Run& run) {
  const std::string form = Param(kAcBound);
  const std::string limits = Param(kLimits);
  StrAreaScope scope;
  if (!form.empty()) {
    const AcceptResult result = AcceptForm(Message(kMsgBounds), StrView(form));
    if (!result.status.ok()) return result.status;
    const StrRef values = StrView(result.values);
    run.from = StrUnquote(StrTrim(ListField(values, ',', 1), kTrimBoth)).view();
    run.to = StrUnquote(StrTrim(ListField(values, ',', 2), kTrimBoth)).view();
    // The comparisons of the form's inputs select too.
    if (!result.condition.empty()) {
      // For example, a condition "A>1" and a form condition "B<2" combine to "(A>1)&&B<2".
      run.condition =
          run.condition.empty() ? result.condition : "(" + run.condition + ")&&" + result.condition;
    }
  } else if (!limits.empty()) {
    for (uint16_t n = 1; n <= 2; ++n) {
      const StrRef value = EvalText(ListField(StrView(limits), ',', n));
      if (value.IsStatus()) return StrCheck(value);
      (n == 1 ? run.from : run.to) = value.view();
    }
  }
  // With key 0 the bounds are dropped, and the walk covers the whole file by key 1.
  if (run.key == 0) {
    // No key range: the whole file in the order of the first key, the condition selects.
    run.key = 1;
    run.from.clear();
    run.to.clear();
  }
  // Removes trailing blanks. An all-blank bound has no non-blank character, so npos + 1 wraps to 0
  // and the whole bound is cleared.
  run.from.erase(run.from.find_last_not_of(' ') + 1);
  run.to.erase(run.to.find_last_not_of(' ') + 1);
  return kOk;
}

// Counts the selected records without walking them. The count goes into the counts and kSysCount,
// and the summary text is reported as detail only.
Status Count(Run& run) {
  uint32_t count = 0;
  StrAreaScope scope;
  const Status status = RecordCount(run.file, run.key, StrView(run.from), StrView(run.to),
                                    StrView(run.condition), &count);
  if (!status.ok()) return status;
  run.counts.written = count;
  SysWordSet(kSysCount, static_cast<int16_t>(count));
  const std::string text = TransferSummary(run.mode, run.request.target, run.counts);
  return ReportStatus(kDetailOnly, StrView(text));
}

// Parameters must be stored first, because every Param call reads the slots. Only an error from
// the kSet expression stops the run. An empty kFile means ResolveFile(0).
Status Settle(Run& run) {
  Status status = StoreParams(run.request);
  if (!status.ok()) return status;
  status = Evaluated(Param(kSet));
  if (status.IsError()) return status;
  const std::string file = Param(kFile);
  {
    StrAreaScope scope;
    run.file = file.empty() ? ResolveFile(0) : FileByName(StrView(file));
  }
  if (run.file == 0 || run.file > FileCount()) return ReportStatus(kBadInputData, StrLit("FILE"));
  run.counts.file = run.file;
  SysWordSet(kSysCurFil, run.file);
  const std::string index = Param(kIndex);
  run.key = index.empty() ? 1 : static_cast<uint16_t>(StrToInt(StrView(index)));
  // In batch mode with no index given, a key on a date field is preferred over key 1.
  if (index.empty() && (run.mode & kTransBatchMode) && KeyByDateField(run.file) != kNothing) {
    run.key = KeyByDateField(run.file);
  }
  run.condition = Param(kCond);
  run.write_expression = Param(kWrExp);
  const std::string structure = Param(kStruct);
  StrAreaScope scope;
  const StrRef entries = StrView(structure);
  // The STRUCT$ text is split on ',' into trimmed entries. EntryOf later reads these entries by
  // 1-based number.
  for (uint16_t n = 1; !structure.empty() && n <= ListCount(entries, ','); ++n) {
    run.entries.emplace_back(TrimBlanks(ListField(entries, ',', n).view()));
  }
  // An unknown encoding name stops the run and reports that name.
  if (!EncodingFromName(Param(kEncoding), &run.encoding)) {
    return ReportStatus(kBadInputData, StrView("ENCODING$ " + Param(kEncoding)));
  }
  return (run.mode & kTransDelimited) ? SettleDialect(run) : Status(kOk);
}

// Dispatches the run in order: removed features, bounds, IS_SQL, counting, resolving the external
// path, and import. After that comes the export or in-place walk through an Output buffer.
Status RunOpen(Run& run) {
  const uint16_t mode = run.mode;
  if (mode & (kTransRelationalReset | kTransExternIndexed | kTransUsrUpdate)) {
    return ReportStatus(kFeatureRemoved, StrLit("FileTrans"));
  }
  Status status = Bounds(run);
  if (!status.ok()) return status;
  if (mode & kTransIsSql) return SqlTransfer(run);
  if (mode & kTransIndexChk) return Count(run);
  if (mode & kTransExternFile) {
    if (run.request.target.empty()) return kUserCanceled;
    run.external_path = ExternalPath(run);
    run.counts.external = run.external_path;
    // An export that would write over a dictionary data or index file is refused; imports may name
    // such a path.
    if (!(mode & kTransImport) && NamesDataFile(run.external_path)) {
      return ReportStatus(kBadInputData, StrView(run.external_path + " is a data file"));
    }
  }
  if ((mode & kTransImport) && (mode & kTransExternFile)) {
    return ImportExternal(run);
  }
  Output output;
  if (mode & kTransExternFile) {
    status = output.Open(run);
    if (status.ok()) {
      const bool delimited = (mode & kTransDelimited) && (mode & kTransStream);
      // An explicit kHeader wins. Without it, a list export uses ListTitle, and a delimited stream
      // uses DelimitedTitle only when the file is new.
      std::string header = Param(kHeader);
      if (header.empty() && (mode & kTransHumanRead)) header = ListTitle(run);
      // A file added to keeps the head it has.
      if (header.empty() && delimited && run.dialect.header && !output.Continues()) {
        header = DelimitedTitle(run);
      }
      if (!header.empty() && (mode & kTransStream))
        header = EncodeExternal(header, run.encoding) + "\r\n";
      // The UTF-8 byte order mark goes before the header, even when the header is empty. It is
      // written only for a new delimited stream in UTF-8 whose dialect asks for it.
      if (delimited && run.dialect.byte_order_mark && run.encoding == TextEncoding::kUtf8 &&
          !output.Continues()) {
        header.insert(0, kUtf8ByteOrderMark);
      }
      if (!header.empty()) status = output.Add(header);
    }
  }
  if (status.ok()) status = WalkRange(run, &output);
  if (status.ok()) status = output.Flush();
  return status;
}

// Sets the transfer status bit and zeroes kSysCount. Parameter slots are dropped, the bit is
// cleared and the counts are copied out however the run ends.
Status Transfer(const TransferRequest& request, TransferCounts* counts) {
  Run run(request, request.mode);
  SysWordSetBits(kSysUpStat, kUpStatTransfer, true);
  SysWordSet(kSysCount, 0);
  Status status = Settle(run);
  bool opened = false;
  if (status.ok() && !FileIsOpen(run.file)) {
    const bool writes = request.mode & (kTransImport | kTransUpdate | kTransDeleting);
    // A file that is not already open is opened read-only, unless the mode imports, updates or
    // deletes.
    status = FileOpen(run.file, writes ? 0 : kModeReadOnly);
    opened = status.ok();
  }
  if (status.ok()) {
    const std::string trigger = Param(kTrigger);
    // Relational updates go off for update or external runs when the trigger is empty or
    // "DISABLE". With "ENABLE" or another trigger they stay as they were. The switch restores them
    // when this block ends.
    RelationalSwitch relational((request.mode & (kTransUpdate | kTransExternFile)) &&
                                (trigger.empty() || trigger == "DISABLE"));
    status = RunOpen(run);
    // Any trigger other than "DISABLE" or "ENABLE" is an expression, evaluated once after a
    // successful run.
    if (status.ok() && !trigger.empty() && trigger != "DISABLE" && trigger != "ENABLE") {
      status = Evaluated(trigger);
    }
  }
  if (opened) {
    const Status closed = FileClose(run.file);
    if (status.ok()) status = closed;
  }
  // A run that succeeded but counted no records ends with kOutOfData.
  if (status.ok() && run.counts.written == 0) status = kOutOfData;
  SlotDropTo(kGroupTransfer, 0);
  SysWordSetBits(kSysUpStat, kUpStatTransfer, false);
  if (counts) *counts = run.counts;
  return status;
}

}  // namespace
}  // namespace transfer_internal

// Unlike Param, this returns the slot as stored, without trimming.
StrRef TransferParam(uint16_t n) { return SlotGet(kGroupTransfer, n); }

Status TransferRun(const TransferRequest& request, TransferCounts* counts) {
  return transfer_internal::Transfer(request, counts);
}

}  // namespace engine
