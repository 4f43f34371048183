// The hook table: registration, typed read-back, the refused slot.
#include "engine/core/hooks.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A plain function to register: Twice(21) is 42.
int Twice(int x) { return 2 * x; }

class HooksTest : public ::testing::Test {
 protected:
  // Empties the table after each test so that handlers don't carry over to the next one.
  void TearDown() override { HooksClear(); }
};

TEST_F(HooksTest, ASlotAnswersTheHandlerItWasGiven) {
  EXPECT_EQ(HookAt(kHookProcedure), nullptr);
  // Registration answers the slot it filled.
  EXPECT_EQ(RegisterHookAs(&Twice, kHookProcedure), kHookProcedure);
  auto handler = HookAs<int (*)(int)>(kHookProcedure);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler(21), 42);
  // Registering nullptr empties the slot again.
  EXPECT_EQ(RegisterHook(nullptr, kHookProcedure), kHookProcedure);
  EXPECT_EQ(HookAt(kHookProcedure), nullptr);
}

TEST_F(HooksTest, SlotTwentyFiveIsRefusedAndChangesNothing) {
  EXPECT_EQ(RegisterHookAs(&Twice, 25), kHookRefused);
  // The refusal leaves every slot from 0 to 29 empty, 25 included.
  for (uint16_t slot = 0; slot < 30; ++slot) EXPECT_EQ(HookAt(slot), nullptr) << slot;
}

}  // namespace
}  // namespace engine
