// The current implementations of the functions' seams to other subsystems, and their defaults.
#include "engine/lang/function_seams.h"

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"

namespace engine {

namespace {

// Without the data-file subsystem every operation is a removed feature, named by its function.
Status Removed(StrRef function) { return ReportStatus(kFeatureRemoved, function); }

// The default data-file seam: each operation reports 148 with the name of its function.
// RecordCount instead answers kNothing with a zero count, since no name is a data file. FieldInfo
// keeps the base class's kNothing.
class NoDataFiles final : public DataFileFunctions {
 public:
  Status Find(StrRef, uint16_t, uint16_t, uint16_t) override {
    return Removed(StrLit("FILEFIND()"));
  }
  Status Relation(uint16_t, uint16_t, uint16_t, uint16_t, StrRef, NeighbourStep*) override {
    return Removed(StrLit("FILEREL()"));
  }
  Status Locate(StrRef, uint16_t) override { return Removed(StrLit("FILELOCATE()")); }
  StrRef KeyText(uint16_t, uint16_t, uint16_t, uint16_t) override {
    return StrError(Removed(StrLit("KEY$()")));
  }
  // The output is zeroed before the failure is reported.
  Status LastStatus(uint16_t, uint16_t* status) override {
    *status = 0;
    return Removed(StrLit("IER()"));
  }
  Status RecordCount(StrRef, uint64_t* count) override {
    *count = 0;
    return kNothing;
  }
  Status OpenFileSet(StrRef) override { return Removed(StrLit("FILESEL()")); }
  StrRef FieldRaw(StrRef, uint16_t) override { return StrError(Removed(StrLit("FN$FLDS()"))); }
};

// What this file keeps between calls, a part of the current engine.
struct FunctionSeamsState {
  // The default lives inside the engine part, so data_files can point at it for as long as that
  // part exists.
  NoDataFiles no_data_files;
  DataFileFunctions* data_files = &no_data_files;
  TextLookup path_expander = nullptr;
  TextLookup environment_reader = nullptr;
};

FunctionSeamsState& S() { return EnginePart<FunctionSeamsState>(); }

}  // namespace

void SetDataFileFunctions(DataFileFunctions* functions) {
  // A null pointer reinstalls the default.
  S().data_files = functions ? functions : &S().no_data_files;
}

DataFileFunctions& CurrentDataFileFunctions() { return *S().data_files; }

void SetPathExpander(TextLookup expander) { S().path_expander = expander; }

StrRef ExpandPath(StrRef name) {
  if (name.IsStatus()) return name;
  // Without an expander, the name is returned as written.
  return S().path_expander ? S().path_expander(name) : StrAreaReturn(StrAreaMark(), name);
}

void SetEnvironmentReader(TextLookup reader) { S().environment_reader = reader; }

StrRef EnvironmentValue(StrRef name) {
  if (name.IsStatus()) return name;
  // Without a reader, every name gets an empty value.
  return S().environment_reader ? S().environment_reader(name)
                                : StrAreaReturn(StrAreaMark(), StrLit(""));
}

}  // namespace engine
