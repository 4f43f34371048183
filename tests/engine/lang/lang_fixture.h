// A fixture for the expression language: the engine's memory with the system variables, (each test
// runs on an engine of its own, so the evaluator's extension points start at their defaults).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/string_area.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression.h"
#include "engine/lang/variables.h"
#include "support/core_fixture.h"

namespace engine::testing {

class LangFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_EQ(SystemVariablesInit(), kOk);
  }
  void TearDown() override {
    VariablesStop();
    CoreFixture::TearDown();
  }

  // The result of an evaluation as text ("<status N>" on failure), the StringArea checked to be
  // left as it was.
  std::string Eval(const std::string& text) {
    const uint16_t mark = StrAreaMark();
    const std::string shown = Show(EvalText(StrView(text)));
    StrAreaRelease(mark);
    return shown;
  }

  // Evaluates for the effects, failing the test when the text fails.
  void Run(const std::string& text) {
    ASSERT_EQ(EvalStatus(StrView(text)), kOk) << text << ": " << Show(DetailText());
  }
};

}  // namespace engine::testing
