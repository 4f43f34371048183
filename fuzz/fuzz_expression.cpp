// Fuzz target: the input is an expression text, evaluated with a few variables of every kind
// defined, and then once more as a condition. A failed evaluation must leave the StringArea as it
// found it.
#include <cstddef>
#include <cstdint>

#include "engine/core/string_area.h"
#include "engine/lang/expression.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr engine::StrRef kVariables =
    engine::StrLit("I=7;J=-3;K=0;A#=12.5;B#=-0.07;C#=1000000;S$='Madrid';T$='ab';E$=''");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::fuzz::FuzzProcessStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  fuzz::ScratchClear();
  fuzz::LangSession session;
  if (EvalStatus(kVariables) != kOk) fuzz::FuzzFail("the variables could not be defined");
  const StrRef text = fuzz::InputText(data, size);
  const uint16_t mark = StrAreaMark();
  ValueKind kind = ValueKind::kNumber;
  const Status status = Evaluate(text, &kind);
  if (IsEvalFailure(status) && StrAreaMark() != mark) {
    fuzz::FuzzFail("a failed evaluation left temporaries on the StringArea");
  }
  StrAreaRelease(mark);
  bool truth = false;
  (void)EvalCondition(text, &truth);
  StrAreaRelease(mark);
  return 0;
}
