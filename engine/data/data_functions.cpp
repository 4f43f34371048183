// The record files behind the built-in functions' data-file seam.
#include "engine/data/data_functions.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/field_ref.h"
#include "engine/data/navigation.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/relations.h"
#include "engine/lang/function_seams.h"

namespace engine {

namespace {

// A file argument of a function: numbers above the file count mean the current file.
uint8_t FileArgument(uint16_t file) { return static_cast<uint8_t>(file > kMaxFiles ? 0 : file); }

// Carries the function seam's calls to the record-file routines; each file argument passes through
// FileArgument first, so an out-of-range number works on the current file.
class RecordFileFunctions final : public DataFileFunctions {
 public:
  Status Find(StrRef text, uint16_t file, uint16_t key, uint16_t mode) override {
    return FileFind(text, FileArgument(file), key, mode);
  }
  Status Relation(uint16_t file, uint16_t target, uint16_t rule, uint16_t mode, StrRef expression,
                  NeighbourStep* step) override {
    return FileRel(FileArgument(file), FileArgument(target), rule, mode, expression, step);
  }
  Status Locate(StrRef command, uint16_t file) override {
    return FileLocate(command, FileArgument(file));
  }

  // Answers the key of the buffered record as text. The fourth argument is unused; a half of 2
  // reads the second buffer half and any other value the first. Failures come back as error text,
  // those after the file resolves with its base name as the detail.
  StrRef KeyText(uint16_t file, uint16_t key, uint16_t half, uint16_t) override {
    uint8_t f = FileArgument(file);
    Status status = ResolveOpenFile(&f);
    if (!status.ok()) return StrError(status);
    if (key == kCurrentKey) key = FileCtrl(f).key;
    status = CheckFileKey(f, key);
    if (!status.ok()) return StrError(DataReport(status, FileBaseName(f)));
    const StrRef record = BufferHalf(f, half == 2 ? 2 : 1);
    if (record.IsStatus()) return StrError(DataReport(StrCheck(record), FileBaseName(f)));
    return KeyValue(f, key, record);
  }

  Status LastStatus(uint16_t file, uint16_t* status) override {
    uint8_t f = FileArgument(file);
    *status = 0;
    // The output is zeroed before resolving, so a file that cannot be resolved leaves 0 beside the
    // failure.
    const Status resolved = ResolveOpenFile(&f);
    if (!resolved.ok()) return resolved;
    *status = FileCtrl(f).last_status;
    return kOk;
  }

  Status RecordCount(StrRef name, uint64_t* count) override {
    int64_t records = 0;
    *count = 0;
    // A name whose length cannot be read gives kNothing with the count left at 0.
    if (!DataFileLength(name, &records)) return kNothing;
    *count = static_cast<uint64_t>(records);
    return kOk;
  }

  Status OpenFileSet(StrRef list) override { return engine::OpenFileSet(list); }

  StrRef FieldRaw(StrRef reference, uint16_t half) override {
    FieldRef ref;
    const Status status = ParseFieldRef(reference, &ref);
    if (!status.ok()) return StrError(status);
    return FieldGetRaw(ref.file, ref.field, half);
  }
  Status FieldInfo(StrRef reference, FieldFacts* facts) override {
    FieldRef ref;
    // A reference that does not parse answers kNothing, with *facts untouched and nothing
    // reported.
    if (!ParseFieldRef(reference, &ref).ok()) return kNothing;
    *facts = FieldFacts{ref.file, ref.field, ref.def.type, ref.def.length,
                        FieldCaptionLabel(ref.file, ref.field)};
    return kOk;
  }
};

// What this file keeps between calls, a part of the current engine.
struct DataFunctionsState {
  RecordFileFunctions functions;
};

DataFunctionsState& S() { return EnginePart<DataFunctionsState>(); }

}  // namespace

// Points the seam at the functions kept in this engine's part.
void InstallDataFunctions() { SetDataFileFunctions(&S().functions); }

void RemoveDataFunctions() {
  // Clears the seam only while it still holds this engine's functions, so an implementation
  // installed since stays in place.
  if (&CurrentDataFileFunctions() == &S().functions) SetDataFileFunctions(nullptr);
}

}  // namespace engine
