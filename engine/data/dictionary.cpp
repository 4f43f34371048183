// The dictionary tables, the counters over them, the structure stack and the queries.
#include "engine/data/dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/core/value_tables.h"
#include "engine/data/dictionary_load.h"
#include "engine/data/record_file.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"

namespace engine {

namespace {

// A structure named RESTORE defines nothing: it pops the last structure pushed.
constexpr StrRef kRestoreWord = StrLit("RESTORE");
// The detail of a bad file or field, filled with their numbers by CheckFileField.
constexpr StrRef kFieldCheckFormat = StrLit("(File:%s, Field:%s)");
constexpr StrRef kCaptionOption = StrLit("CAPTION$");
constexpr StrRef kFieldCaptionsOption = StrLit("FIELDCAPTIONS$");

// The element of table 3: a key's segments, always five places.
struct SegmentBlock {
  KeySegment segment[kMaxKeySegments];
};

// The sizes of the dictionary at one moment, with the current file, as saved by PushStructure and
// cut back to by TruncateTo.
struct Counts {
  uint8_t files = 0;
  uint16_t fields = 0;
  uint16_t keys = 0;
  uint8_t current = 0;
};

struct Dictionary {
  Counts counts;
  uint8_t keyed = 0;  // the highest file whose keys are complete
  // The index of each file's first field: the fields defined before the file was (fields are
  // only ever added to the last file).
  std::array<uint16_t, kMaxFiles + 1> first_field{};
  // Counts saved by PushStructure; depth is how many of them are in use, at most kMaxStructures.
  std::array<Counts, kMaxStructures> stack{};
  uint16_t depth = 0;
};
// A field's number by its name, found before; names of fields that are not there as kNothing.
struct NameHash {
  using is_transparent = void;
  // With is_transparent set, lookups take a string_view directly and build no std::string.
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using FieldNumbers = std::unordered_map<std::string, uint16_t, NameHash, std::equal_to<>>;
// More names than this for one file (references built from numbers, say) start it afresh.
constexpr size_t kMaxNamesKept = 4096;

// What this file keeps between calls, a part of the current engine.
struct DictionaryState {
  Dictionary dict;
  // By file: what FieldByName found, while no file or field was defined or removed since.
  std::vector<FieldNumbers> field_numbers;
  // Starts at 1 and grows on every NamesChanged, so any define or removal of files or fields shows
  // as a new value from DictionaryGeneration.
  uint64_t generation = 1;
};

DictionaryState& S() { return EnginePart<DictionaryState>(); }

template <typename T>
T TableCopy(uint16_t table, uint32_t index) {
  T value{};
  // An element never stored leaves the value as T{}, so a missing entry reads as zeros.
  if (const void* element = TableGet(table, index)) std::memcpy(&value, element, sizeof value);
  return value;
}

template <typename T>
Status TablePut(uint16_t table, uint32_t index, const T& value) {
  // A table that refuses the element answers kStructMemError.
  return TableSet(table, index, &value, sizeof value) ? Status(kOk) : Status(kStructMemError);
}

bool Defined(uint8_t file) { return file >= 1 && file <= S().dict.counts.files; }

// Files or fields were defined or removed: a name may now stand for another field.
void NamesChanged() {
  S().field_numbers.clear();
  ++S().generation;
}

// Global index of the first field (or key) of a file.
uint32_t FirstField(uint8_t file) {
  // For a file not defined the answer is the field count, the place its first field would take.
  return Defined(file) ? S().dict.first_field[file] : S().dict.counts.fields;
}

// Keys are stored in file order, so a file's first key follows all keys of the files below it:
// files 1 and 2 with 2 and 3 keys put file 3's first key at index 5.
uint32_t FirstKey(uint8_t file) {
  uint32_t first = 0;
  for (uint8_t f = 1; f < file; ++f) first += FileDefOf(f).key_count;
  return first;
}

// Scans the file's names in order and answers the first match counted from 1 within the file, or
// kNothing; FieldByName keeps the answers.
uint16_t FindFieldByName(uint8_t file, StrRef name) {
  const uint32_t first = FirstField(file);
  const uint16_t count = FieldCount(file);
  for (uint16_t f = 0; f < count; ++f) {
    if (SlotGet(kGroupDictFields, static_cast<uint16_t>(first + f)).view() == name.view()) {
      return static_cast<uint16_t>(f + 1);
    }
  }
  return kNothing;
}

Status StoreFileDef(const FileDef& def) { return TablePut(kTableFileDefs, def.file - 1u, def); }

// Appends the key to the tables of `file` (which must be the highest file with keys so far).
Status AppendKey(uint8_t file, const KeySegments& segments) {
  FileDef def = FileDefOf(file);
  const uint32_t index = FirstKey(file) + def.key_count;
  // A key may only go at the end of the key table; one for a file below the highest with keys
  // would land among another file's keys, so it is refused.
  if (index != S().dict.counts.keys) return kBadInputData;
  KeyDef key;
  key.segment_count = segments.count;
  SegmentBlock block{};
  // Segments past kMaxKeySegments are not stored, while segment_count keeps the count given.
  std::copy_n(segments.segment, std::min<uint16_t>(segments.count, kMaxKeySegments), block.segment);
  Status status = TablePut(kTableKeyDefs, index, key);
  if (status.ok()) status = TablePut(kTableKeySegments, index, block);
  if (!status.ok()) return status;
  ++def.key_count;
  ++S().dict.counts.keys;
  return StoreFileDef(def);
}

// Drops an entry of one of the dictionary's tables; one never stored leaves nothing to drop.
void DropEntry(uint16_t table, uint32_t index) { (void)TableRemove(table, index); }

// Removes everything above the given counts (the options group keeps its items). The files
// removed are closed first; the first failure to close is the result.
Status TruncateTo(const Counts& keep) {
  NamesChanged();
  const Status closed = CloseFilesAbove(keep.files);
  // Keys go first, then fields, then files, each from the top down, so every count stays the
  // number of entries still stored.
  while (S().dict.counts.keys > keep.keys) {
    --S().dict.counts.keys;
    DropEntry(kTableKeySegments, S().dict.counts.keys);
    DropEntry(kTableKeyDefs, S().dict.counts.keys);
  }
  while (S().dict.counts.fields > keep.fields) {
    --S().dict.counts.fields;
    SlotDropTo(kGroupDictFields, S().dict.counts.fields);
    DropEntry(kTableFieldDefs, S().dict.counts.fields);
  }
  while (S().dict.counts.files > keep.files) {
    --S().dict.counts.files;
    SlotDropTo(kGroupDictNames, S().dict.counts.files);
    SlotDropTo(kGroupDictFolders, S().dict.counts.files);
    DropEntry(kTableFileDefs, S().dict.counts.files);
  }
  // keyed may not name a file that is gone.
  S().dict.keyed = std::min(S().dict.keyed, S().dict.counts.files);
  // The current file goes back to the one saved with the counts.
  SysWordSet(kSysCurFil, keep.current);
  NamesChanged();  // what closing the files above looked up stood for the files removed
  return closed;
}

// A segment must have a length and end inside the record; the sum is taken in 32 bits, so start
// 65000 with length 1000 cannot wrap.
bool SegmentInside(const KeySegment& s, uint16_t record_length) {
  return s.length > 0 && uint32_t{s.start} + s.length <= record_length;
}

}  // namespace

// Success passes through untouched; any failure sets the detail, and an error is latched as the
// first at the data-file site.
Status DataReport(Status status, StrRef detail) {
  if (status.ok()) return status;
  SetDetail(detail);
  if (status.IsError()) LatchRecord(kLatchFirst, kSiteDataFile, status);
  return status;
}

// ---- Defining ----------------------------------------------------------------------------

Status DefineFile(uint8_t attribute, StrRef base_name, StrRef folder) {
  if (S().dict.counts.files >= kMaxFiles) return kFileOutBound;
  // Names are dropped before and after: the slots written below change what names stand for even
  // if the define fails.
  NamesChanged();
  StrAreaScope scope;
  const uint8_t file = static_cast<uint8_t>(S().dict.counts.files + 1);
  // Names are lowered unless the keep-name-case bit of the aux status word is set; FileByName
  // compares the same way.
  const StrRef name = SysWordTest(kSysAuxStat, kAuxKeepNameCase) ? base_name : StrLower(base_name);
  Status status = SlotSet(kGroupDictNames, file - 1, name);
  if (status.ok()) status = SlotSet(kGroupDictFolders, file - 1, folder);
  FileDef def;
  def.file = file;
  def.attribute = attribute;
  if (status.ok()) status = StoreFileDef(def);
  // On failure the name and folder slots go back to the file count, leaving the dictionary as
  // before.
  if (!status.ok()) {
    SlotDropTo(kGroupDictNames, S().dict.counts.files);
    SlotDropTo(kGroupDictFolders, S().dict.counts.files);
    return status;
  }
  // A first file starts the key bookkeeping afresh.
  if (file == 1) S().dict.keyed = 0;
  S().dict.first_field[file] = S().dict.counts.fields;
  S().dict.counts.files = file;
  NamesChanged();
  return kOk;
}

Status DefineField(StrRef name, uint16_t length, char type) {
  // Fields belong to the last file defined; with no file there is nowhere to put one.
  if (S().dict.counts.files == 0) return kFileOutBound;
  FileDef def = FileDefOf(S().dict.counts.files);
  // The record length must stay within 16 bits: with 65000 bytes defined a field of 600 would make
  // 65600, and is refused.
  if (length == 0 || uint32_t{def.record_length} + length > 0xFFFF) return kBadInputData;
  NamesChanged();
  FieldDef field;
  field.file = def.file;
  field.field = static_cast<uint16_t>(def.field_count + 1);
  // Each field starts where the record ended, so fields lie end to end in the order defined.
  field.offset = def.record_length;
  field.length = length;
  field.type = type;
  const uint16_t index = S().dict.counts.fields;
  Status status = SlotSet(kGroupDictFields, index, name);
  if (status.ok()) status = TablePut(kTableFieldDefs, index, field);
  // A failed store drops the name slot again and leaves the counts as they were.
  if (!status.ok()) {
    SlotDropTo(kGroupDictFields, index);
    return status;
  }
  ++S().dict.counts.fields;
  ++def.field_count;
  def.record_length = static_cast<uint16_t>(def.record_length + length);
  status = StoreFileDef(def);
  NamesChanged();
  return status;
}

// Gives each file from keyed+1 up to `last` that has fields and no key the default key, advancing
// keyed file by file; a failure leaves keyed at the last file finished.
Status CompleteDefaultKeys(uint8_t last) {
  last = std::min(last, S().dict.counts.files);
  for (uint8_t f = static_cast<uint8_t>(S().dict.keyed + 1); f <= last; ++f) {
    if (FileDefOf(f).key_count == 0 && FileDefOf(f).field_count > 0) {
      Status status = AppendKey(f, DefaultKey(f));
      if (!status.ok()) return status;
    }
    S().dict.keyed = f;
  }
  return kOk;
}

Status DefineKey(uint8_t file, const KeySegments& segments) {
  // Keys may not be added to a file below keyed, whose keys would have to go before those of
  // higher files.
  if (!Defined(file) || file < S().dict.keyed) return kBadInputData;
  if (segments.count == 0 || segments.count > kMaxKeySegments) return kBadInputData;
  const uint16_t length = RecordLength(file);
  for (uint16_t s = 0; s < segments.count; ++s) {
    if (!SegmentInside(segments.segment[s], length)) return kBadInputData;
  }
  // Files below this one get their default keys first, keeping the key table in file order: a key
  // for file 3 with keyed at 0 first gives files 1 and 2 default keys.
  Status status = CompleteDefaultKeys(static_cast<uint8_t>(file - 1));
  if (!status.ok()) return status;
  status = AppendKey(file, segments);
  if (status.ok()) S().dict.keyed = file;
  return status;
}

Status AddFileOptions(uint8_t file, StrRef text) {
  if (file > S().dict.counts.files || file == 0) return kBadFileNumber;
  StrAreaScope scope;
  // New options are appended to those already there, with ':' between.
  return SlotSet(kGroupDictOptions, file - 1,
                 StrJoin(SlotGet(kGroupDictOptions, file - 1), ':', text));
}

// Defines a file of attribute 0 with no folder from a comma list of `name;length;type` fields and
// a comma list of key groups, pushed as a structure so it can be undone; it then becomes the
// current file.
Status DefineStructure(StrRef name, StrRef fields, StrRef keys) {
  if (name.view() == kRestoreWord.view()) return RestoreStructure();
  Status status = PushStructure();
  if (!status.ok()) return status;
  StrAreaScope scope;
  status = DefineFile(0, name, StrLit(""));
  StrArray list;
  if (status.ok()) status = ListSplit(fields, ',', &list);
  for (uint16_t i = 1; status.ok() && i <= list.count; ++i) {
    const StrRef entry = ArrayItem(list, i);
    const StrRef field_name = StrTrim(ListField(entry, ';', 1), kTrimBoth);
    Status eval = kOk;
    // The length is an expression, evaluated and rounded to a whole number; only the first
    // character of the type is used.
    const int64_t length = NumberRoundWhole(EvalNumber(ListField(entry, ';', 2), &eval));
    const StrRef type = StrTrim(ListField(entry, ';', 3), kTrimBoth);
    if (IsEvalFailure(eval)) {
      status = eval;
    } else if (field_name.empty() || type.empty() || length <= 0 || length > 0xFFFF) {
      status = ReportStatus(kBadInputData, entry);
    } else {
      status = DefineField(field_name, static_cast<uint16_t>(length), type[0]);
    }
  }
  if (status.ok()) status = ListSplit(keys, ',', &list);
  const uint8_t file = S().dict.counts.files;
  for (uint16_t i = 1; status.ok() && i <= list.count; ++i) {
    const StrRef entry = ArrayItem(list, i);
    KeySegments segments;
    status = ParseKeyGroups(entry, &segments);
    if (status.ok()) status = DefineKey(file, segments);
    if (!status.ok()) status = ReportStatus(status, entry);
  }
  // Any failure pops the structure, removing the file with its fields and keys.
  if (!status.ok()) {
    (void)RestoreStructure();  // already failing: the first failure is reported
    return status;
  }
  SysWordSet(kSysCurFil, file);
  return kOk;
}

Status PushStructure() {
  if (S().dict.depth >= kMaxStructures) return kDataOutBound;
  // The counts are saved with the current file number, which RestoreStructure puts back.
  Counts saved = S().dict.counts;
  saved.current = static_cast<uint8_t>(SysWord(kSysCurFil));
  S().dict.stack[S().dict.depth++] = saved;
  return kOk;
}

Status RestoreStructure() {
  // With nothing pushed, restoring closes every file and clears the whole dictionary.
  if (S().dict.depth == 0) {
    const Status closed = CloseFilesAbove(0);
    DictClear();
    return closed;
  }
  return TruncateTo(S().dict.stack[--S().dict.depth]);
}

uint16_t StructureDepth() { return S().dict.depth; }

void DictClear() {
  // depth is zeroed first, so every pushed structure is forgotten along with what it saved.
  S().dict.depth = 0;
  (void)TruncateTo(Counts{});  // at start and stop, with the data files closed by then
  S().dict.keyed = 0;
}

// ---- Queries -----------------------------------------------------------------------------

uint64_t DictionaryGeneration() { return S().generation; }

uint8_t FileCount() { return S().dict.counts.files; }
uint16_t FieldDefCount() { return S().dict.counts.fields; }
uint16_t KeyDefCount() { return S().dict.counts.keys; }

FileDef FileDefOf(uint8_t file) {
  if (!Defined(file)) return FileDef{};
  return TableCopy<FileDef>(kTableFileDefs, file - 1u);
}

uint16_t RecordLength(uint8_t file) { return FileDefOf(file).record_length; }
uint16_t FieldCount(uint8_t file) { return FileDefOf(file).field_count; }
uint16_t KeyCount(uint8_t file) { return FileDefOf(file).key_count; }

uint8_t ResolveFile(uint8_t file) {
  // File 0, kAlwaysCurrentFile and any number above the file count stand for the current file.
  if (file == 0 || file == kAlwaysCurrentFile || file > S().dict.counts.files) {
    return static_cast<uint8_t>(SysWord(kSysCurFil));
  }
  return file;
}

FieldDef FieldDefOf(uint8_t file, uint16_t field) {
  // Out-of-range files and fields answer an empty FieldDef rather than failing.
  if (!Defined(file) || field == 0 || field > FieldCount(file)) return FieldDef{};
  return TableCopy<FieldDef>(kTableFieldDefs, FirstField(file) + field - 1);
}

StrRef FieldName(uint8_t file, uint16_t field) {
  if (!Defined(file) || field == 0 || field > FieldCount(file)) return StrLit("");
  return SlotGet(kGroupDictFields, static_cast<uint16_t>(FirstField(file) + field - 1));
}

StrRef FileBaseName(uint8_t file) {
  return Defined(file) ? SlotGet(kGroupDictNames, file - 1) : StrLit("");
}
StrRef FileFolder(uint8_t file) {
  return Defined(file) ? SlotGet(kGroupDictFolders, file - 1) : StrLit("");
}
StrRef FileOptions(uint8_t file) {
  return file >= 1 ? SlotGet(kGroupDictOptions, file - 1) : StrLit("");
}

StrRef FileCaption(uint8_t file) {
  if (!Defined(file)) return StrLit("");
  // The CAPTION$ option, trimmed, names the file; with none the base name does.
  const StrRef caption =
      StrTrim(ParamValue(FileOptions(file), kCaptionOption, kParamUnquoted), kTrimBoth);
  return caption.empty() ? FileBaseName(file) : caption;
}

StrRef FieldCaption(uint8_t file, uint16_t field) {
  const StrRef name = FieldName(file, field);
  if (name.empty()) return name;
  // FIELDCAPTIONS$ holds a comma list indexed by field number, so its third item captions field 3;
  // an empty item falls back to the field name.
  const StrRef captions = ParamValue(FileOptions(file), kFieldCaptionsOption, kParamUnquoted);
  const StrRef caption = StrTrim(ListField(captions, ',', field), kTrimBoth);
  return caption.empty() ? name : caption;
}

std::string FieldCaptionLabel(uint8_t file, uint16_t field) {
  StrAreaScope scope;
  std::string label(FieldCaption(file, field).view());
  // The caption is copied out before the scope drops the area, and both quote characters are
  // removed from it.
  std::erase_if(label, [](char c) { return c == '\'' || c == '"'; });
  return label;
}

StrRef FileCaptionList() {
  const uint16_t mark = StrAreaMark();
  // Captions are joined in a std::string and pushed as one copy, handed back from the mark taken
  // first; a failed push returns as error text.
  std::string list;
  for (uint8_t f = 1; f <= FileCount(); ++f) {
    if (f > 1) list += ',';
    list += FileCaption(f).view();
  }
  const Status status = StrAreaPushCopy(StrView(list));
  return StrAreaReturn(mark, status.ok() ? StrAreaTop() : StrError(status));
}

Status CheckFileField(uint8_t file, uint16_t field) {
  // kAnyField passes for any defined file; field 0 never does.
  if (Defined(file) && field != 0 && (field == kAnyField || field <= FieldCount(file))) {
    return kOk;
  }
  StrAreaScope scope;
  return ReportStatus(kDataOutBound,
                      StrFormat(kMaxStrLen, kFieldCheckFormat,
                                {FormatArg(int64_t{file}), FormatArg(int64_t{field})}));
}

Status CheckFileKey(uint8_t file, uint16_t key) {
  if (!Defined(file) || key == 0 || key > KeyCount(file)) return kDataOutBound;
  return kOk;
}

KeySegments KeySegmentsOf(uint8_t file, uint16_t key) {
  KeySegments out;
  if (!CheckFileKey(file, key).ok()) return out;
  const uint32_t index = FirstKey(file) + key - 1;
  const KeyDef def = TableCopy<KeyDef>(kTableKeyDefs, index);
  const SegmentBlock block = TableCopy<SegmentBlock>(kTableKeySegments, index);
  // At most kMaxKeySegments segments are read, matching what AppendKey stored.
  out.count = static_cast<uint16_t>(std::min<uint32_t>(def.segment_count, kMaxKeySegments));
  std::copy_n(block.segment, out.count, out.segment);
  return out;
}

uint16_t KeyLength(uint8_t file, uint16_t key, uint16_t n) {
  const KeySegments segments = KeySegmentsOf(file, key);
  // n of 0, 0xFFFF or more than the segments means the whole key: segments of 10 and 6 give 10 for
  // n 1 and 16 otherwise; the sum is capped at 0xFFFF.
  if (n == 0 || n == 0xFFFF || n > segments.count) n = segments.count;
  uint32_t length = 0;
  for (uint16_t s = 0; s < n; ++s) length += segments.segment[s].length;
  return static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF));
}

StrRef KeyValue(uint8_t file, uint16_t key, StrRef record) {
  // A record that is a status passes through as it is.
  if (record.IsStatus()) return record;
  const KeySegments segments = KeySegmentsOf(file, key);
  const uint16_t mark = StrAreaMark();
  // The area is space-filled at the full key length, but the answer keeps only the bytes copied.
  Status status = StrAreaAlloc(KeyLength(file, key, 0), ' ');
  if (!status.ok()) return StrError(status);
  char* out = StrWritable(StrAreaTop());
  uint16_t length = 0;
  for (uint16_t s = 0; s < segments.count; ++s) {
    const KeySegment& seg = segments.segment[s];
    // A segment starting past the record is skipped and one running over its end is cut: with a
    // 12-byte record and segments {0,10} and {10,6}, 10 and then 2 bytes are taken, 12 in all.
    if (seg.start >= record.len) continue;
    const uint16_t take = std::min<uint16_t>(seg.length, record.len - seg.start);
    std::memcpy(out + length, record.ptr + seg.start, take);
    length = static_cast<uint16_t>(length + take);
  }
  return StrAreaReturn(mark, StrMake(out, length));
}

Status KeyFieldList(uint8_t file, uint16_t key, KeyFields* fields) {
  *fields = KeyFields{};
  const FileDef def = FileDefOf(file);
  // An unknown key, or a key stored with more segments than are kept, answers kOk with an empty
  // list.
  if (!CheckFileKey(file, key).ok()) return kOk;
  const uint32_t index = FirstKey(file) + key - 1;
  if (TableCopy<KeyDef>(kTableKeyDefs, index).segment_count > kMaxKeySegments) return kOk;
  const KeySegments segments = KeySegmentsOf(file, key);
  for (uint16_t s = 0; s < segments.count; ++s) {
    uint16_t found = 0;
    for (uint16_t f = 1; f <= def.field_count && found == 0; ++f) {
      const FieldDef field = FieldDefOf(file, f);
      // A segment belongs to the first field that ends after its start: with fields of 10 and 5
      // bytes, a segment at 12 falls in field 2, since field 1 ends at 10.
      if (uint32_t{field.offset} + field.length > segments.segment[s].start) found = f;
    }
    // A segment past every field empties the list and answers kInternalError.
    if (found == 0) {
      *fields = KeyFields{};
      return kInternalError;
    }
    fields->field[fields->count++] = found;
  }
  return kOk;
}

// Answers the first key whose first segment lies in `field`, or 0 when none does.
uint16_t KeyByFirstField(uint8_t file, uint16_t field) {
  for (uint16_t k = 1; k <= KeyCount(file); ++k) {
    KeyFields fields;
    if (KeyFieldList(file, k, &fields).ok() && fields.count > 0 && fields.field[0] == field) {
      return k;
    }
  }
  return 0;
}

// The first key led by a field of type 'D', or kNothing.
uint16_t KeyByDateField(uint8_t file) {
  for (uint16_t k = 1; k <= KeyCount(file); ++k) {
    KeyFields fields;
    if (KeyFieldList(file, k, &fields).ok() && fields.count > 0 &&
        FieldDefOf(file, fields.field[0]).type == 'D') {
      return k;
    }
  }
  return kNothing;
}

uint16_t FieldByName(uint8_t file, StrRef name) {
  if (!Defined(file) || name.IsStatus()) return kNothing;
  std::vector<FieldNumbers>& kept = S().field_numbers;
  // The per-file store grows on demand and is emptied by NamesChanged whenever files or fields
  // change.
  if (kept.size() < file) kept.resize(file);
  FieldNumbers& numbers = kept[file - 1u];
  if (const auto found = numbers.find(name.view()); found != numbers.end()) {
    return found->second;
  }
  const uint16_t field = FindFieldByName(file, name);
  // Misses are kept too; a file with kMaxNamesKept names stored starts empty again before the new
  // one goes in.
  if (numbers.size() >= kMaxNamesKept) numbers.clear();
  numbers.emplace(std::string(name.view()), field);
  return field;
}

uint8_t FileByName(StrRef text) {
  // A status or empty text stands for the current file.
  if (text.IsStatus() || text.empty()) return ResolveFile(0);
  // A text whose first byte is at or below 64 (the digits among them) is read as a number; outside
  // 0 to 255 it becomes 0.
  if (text.byte(0) <= 64) {
    const int64_t n = StrToInt64(text);
    return static_cast<uint8_t>(n < 0 || n > 255 ? 0 : n);
  }
  StrAreaScope scope;
  const StrRef name = SysWordTest(kSysAuxStat, kAuxKeepNameCase) ? text : StrLower(text);
  for (uint8_t f = 1; f <= S().dict.counts.files; ++f) {
    if (SlotGet(kGroupDictNames, f - 1).view() == name.view()) return f;
  }
  return 0;
}

KeySegments DefaultKey(uint8_t file) {
  KeySegments key;
  // The key runs from the record's start to the end of the kLineFieldName field, or of field 1
  // when there is none: a field at offset 4 of length 6 gives one segment of 10 bytes from 0.
  uint16_t field = FieldByName(file, kLineFieldName);
  if (field == kNothing) field = 1;
  const FieldDef def = FieldDefOf(file, field);
  key.count = 1;
  key.segment[0] = KeySegment{0, static_cast<uint16_t>(def.offset + def.length)};
  return key;
}

}  // namespace engine
