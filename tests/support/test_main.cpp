// The main of every test program: each test runs on an engine of its own, made before the
// fixture and destroyed after it, so no test sees what another one left behind.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    engine_ = std::make_unique<engine::Engine>();
    scope_ = std::make_unique<engine::EngineScope>(*engine_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    scope_.reset();
    engine_.reset();
  }

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::EngineScope> scope_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
  return RUN_ALL_TESTS();
}
