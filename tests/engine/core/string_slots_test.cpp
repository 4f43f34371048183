// String registers: gaps, growth across groups, deletion, stacks and queues, and a full store.
#include "engine/core/string_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "support/core_fixture.h"

namespace engine {
namespace {

using testing::Show;
using StringSlotsTest = testing::CoreFixture;

// A failing ASSERT_EQ here returns only from this helper, not from the calling test, so the checks
// after a failed Set still run.
void Set(uint16_t group, uint16_t item, std::string_view text) {
  ASSERT_EQ(SlotSet(group, item, StrView(text)), kOk);
}

TEST_F(StringSlotsTest, SettingBeyondTheEndCreatesEmptyItems) {
  Set(4, 0, "a");
  Set(4, 1, "b");
  // Item 5 in a group holding items 0 and 1 fills items 2, 3 and 4 with empty values, so the count
  // becomes 6, not 3.
  Set(4, 5, "s");
  EXPECT_EQ(SlotCount(4), 6);
  for (uint16_t i = 2; i < 5; ++i) EXPECT_EQ(Show(SlotGet(4, i)), "") << i;
  EXPECT_EQ(Show(SlotGet(4, 5)), "s");
  // Item 6 lies past the last item, yet it reads as empty rather than failing.
  EXPECT_EQ(Show(SlotGet(4, 6)), "");
}

TEST_F(StringSlotsTest, GroupsKeepTheirItemsWhileOthersGrowAndShrink) {
  Set(3, 0, "three-0");
  Set(5, 0, "five-0");
  Set(5, 1, "five-1");
  Set(4, 0, "four-0");          // inserted between groups 3 and 5
  Set(3, 1, "three-1 longer");  // grows the first group: every later slot moves
  Set(5, 0, "5");               // shrinks a value in the last group
  EXPECT_EQ(Show(SlotGet(3, 0)), "three-0");
  EXPECT_EQ(Show(SlotGet(3, 1)), "three-1 longer");
  EXPECT_EQ(Show(SlotGet(4, 0)), "four-0");
  EXPECT_EQ(Show(SlotGet(5, 0)), "5");
  EXPECT_EQ(Show(SlotGet(5, 1)), "five-1");

  // Deleting item 0 moves item 1 down to index 0 and leaves groups 4 and 5 unchanged.
  EXPECT_EQ(SlotDelete(3, 0), kOk);
  EXPECT_EQ(SlotCount(3), 1);
  EXPECT_EQ(Show(SlotGet(3, 0)), "three-1 longer");
  EXPECT_EQ(Show(SlotGet(4, 0)), "four-0");
  EXPECT_EQ(Show(SlotGet(5, 1)), "five-1");
  const SlotStats stats = SlotGetStats();
  // Four values remain: "three-1 longer", "four-0", "5" and "five-1". Their bytes are 14 + 6 + 1 +
  // 6 = 27.
  EXPECT_EQ(stats.slots_used, 4);
  EXPECT_EQ(stats.bytes_used, std::string("three-1 longer"
                                          "four-0"
                                          "5"
                                          "five-1")
                                  .size());
}

// Reads between changes see every change: values set, grown, shrunk and deleted in turns across
// groups (each read after a change in an earlier group or slot), checked against a plain model.
TEST_F(StringSlotsTest, ReadsBetweenChangesAgreeWithAModel) {
  const uint16_t groups[] = {2, 3, 4, 6};
  std::vector<std::vector<std::string>> model(std::size(groups));
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator gives the same sequence of steps on every run, so a
  // failing step can be reproduced. It returns bits 16 and up of the seed, modulo n.
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 2000; ++step) {
    const size_t g = next(std::size(groups));
    std::vector<std::string>& items = model[g];
    // Only a group with items can lose one, and then on about one step in four.
    if (!items.empty() && next(4) == 0) {
      const auto item = static_cast<uint16_t>(next(static_cast<uint32_t>(items.size())));
      ASSERT_EQ(SlotDelete(groups[g], item), kOk);
      items.erase(items.begin() + item);
    } else {
      // The item ranges up to one past the end plus one more. Size + 1 therefore leaves an empty
      // gap item, as in the first test.
      const auto item = static_cast<uint16_t>(next(static_cast<uint32_t>(items.size()) + 2));
      // The value is 0 to 11 bytes of one letter, and the letter changes with the step, so a stale
      // read shows up as a wrong letter.
      const std::string value(next(12), static_cast<char>('a' + step % 26));
      Set(groups[g], item, value);
      // The resize fills the model's gaps with empty strings, matching the empty items the store
      // creates.
      if (item >= items.size()) items.resize(item + 1u);
      items[item] = value;
    }
    // Every group is checked after every change, not only the group that was changed.
    for (size_t m = 0; m < std::size(groups); ++m) {
      ASSERT_EQ(SlotCount(groups[m]), model[m].size()) << "step " << step;
      for (uint16_t i = 0; i < model[m].size(); ++i) {
        ASSERT_EQ(Show(SlotGet(groups[m], i)), model[m][i]) << "step " << step;
      }
    }
  }
}

TEST_F(StringSlotsTest, AValueMayComeFromTheSlotStoreItself) {
  Set(2, 0, "abc");
  Set(2, 1, "defgh");
  // Each value passed in is read from the store that the same call changes. Item 0 grows here from
  // 3 to 5 bytes.
  ASSERT_EQ(SlotSet(2, 0, SlotGet(2, 1)), kOk);
  ASSERT_EQ(SlotSet(2, 1, SlotGet(2, 0)), kOk);
  EXPECT_EQ(Show(SlotGet(2, 0)), "defgh");
  EXPECT_EQ(Show(SlotGet(2, 1)), "defgh");
}

TEST_F(StringSlotsTest, BadNumbersReadEmptyAndWritesFail) {
  EXPECT_EQ(Show(SlotGet(39, 0)), "");
  EXPECT_EQ(Show(SlotGet(1000, 0)), "");
  // A group number out of range returns kStrOutBound but latches kLoadStrError at
  // kSiteStringAssign.
  EXPECT_EQ(SlotSet(39, 0, StrLit("x")), kStrOutBound);
  EXPECT_EQ(LatchedCode(), kLoadStrError);
  EXPECT_EQ(LatchedSite(), kSiteStringAssign);
  LatchClear();
  // Item 2048 is refused.
  EXPECT_EQ(SlotSet(1, 2048, StrLit("x")), kStrOutBound);
  // An error string gives back its own code, not kStrOutBound.
  EXPECT_EQ(SlotSet(1, 0, StrError(kFileNotFound)), kFileNotFound);  // passed through
}

TEST_F(StringSlotsTest, StacksPopTheNewestQueuesTheOldest) {
  EXPECT_EQ(SlotPop(kGroupDefinitionStack), kOk);  // empty: nothing happens
  for (const char* t : {"1", "2", "3"}) {
    ASSERT_EQ(SlotPush(kGroupDefinitionStack, StrFromC(t)), kOk);
    ASSERT_EQ(SlotPush(kGroupQueueA, StrFromC(t)), kOk);
  }
  EXPECT_EQ(Show(SlotLast(kGroupDefinitionStack)), "3");
  // The same three pushes give the newest value for the stack and the oldest for the queue.
  EXPECT_EQ(Show(SlotLast(kGroupQueueA)), "1");
  ASSERT_EQ(SlotPop(kGroupDefinitionStack), kOk);
  ASSERT_EQ(SlotPop(kGroupQueueA), kOk);
  EXPECT_EQ(Show(SlotLast(kGroupDefinitionStack)), "2");
  EXPECT_EQ(Show(SlotLast(kGroupQueueA)), "2");
  // Truncating to 1 keeps only the first value pushed.
  ASSERT_EQ(SlotTruncate(kGroupDefinitionStack, 1), kOk);
  EXPECT_EQ(Show(SlotLast(kGroupDefinitionStack)), "1");
  ASSERT_EQ(SlotClearGroup(kGroupQueueA), kOk);
  EXPECT_EQ(SlotCount(kGroupQueueA), 0);
}

TEST_F(StringSlotsTest, AFullStoreRefusesMoreDataAndSlots) {
  ASSERT_EQ(StrAreaAlloc(30000, 'x'), kOk);
  StrRef big = StrAreaTop();
  ASSERT_EQ(SlotSet(6, 0, big), kOk);
  ASSERT_EQ(SlotSet(6, 1, big), kOk);
  // Two copies of 30,000 bytes fit. A third is refused, the count stays 2, and kLoadStrError is
  // latched.
  EXPECT_EQ(SlotSet(6, 2, big), kStrOutBound);  // 90,000 bytes do not fit
  EXPECT_EQ(SlotCount(6), 2);
  EXPECT_EQ(LatchedCode(), kLoadStrError);
  LatchClear();
  ASSERT_EQ(SlotClearGroup(6), kOk);
  StrAreaRelease(0);

  // Item 2047 needs 2048 slots (items 0 to 2047) and is refused without creating any.
  EXPECT_EQ(SlotSet(7, 2047, StrLit("x")), kStrOutBound);  // would use every slot
  EXPECT_EQ(SlotCount(7), 0);
  ASSERT_EQ(SlotSet(7, 2046, StrLit("x")), kOk);
  EXPECT_EQ(SlotCount(7), 2047);
  // With 2047 slots held by group 7, even a first item in another group is refused.
  EXPECT_EQ(SlotSet(8, 0, StrLit("y")), kStrOutBound);
}

}  // namespace
}  // namespace engine
