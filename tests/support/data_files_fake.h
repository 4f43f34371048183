// A data-file seam for tests that look at one of its operations: every search and command
// succeeds and finds nothing, no file set is applied; a test overrides what it watches.
#pragma once

#include "engine/lang/function_seams.h"

namespace engine::testing {

class QuietDataFiles : public DataFileFunctions {
 public:
  Status Find(StrRef, uint16_t, uint16_t, uint16_t) override { return kOk; }
  Status Relation(uint16_t, uint16_t, uint16_t, uint16_t, StrRef, NeighbourStep*) override {
    return kOk;
  }
  Status Locate(StrRef, uint16_t) override { return kOk; }
  StrRef KeyText(uint16_t, uint16_t, uint16_t, uint16_t) override { return StrLit(""); }
  Status LastStatus(uint16_t, uint16_t* status) override {
    *status = 0;
    return kOk;
  }
  Status RecordCount(StrRef, uint64_t* count) override {
    *count = 0;
    return kNothing;
  }
  Status OpenFileSet(StrRef) override { return kOk; }
  StrRef FieldRaw(StrRef, uint16_t) override { return StrLit(""); }
};

}  // namespace engine::testing
