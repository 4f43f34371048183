// The classes of a status: each code answers exactly one of ok, warning, user condition, error
// or "nothing", and Stops() is the user's cancel or anything worse.
#include "engine/core/status.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(StatusTest, EachCodeHasOneClass) {
  struct Case {
    uint16_t code;
    bool warning, user, error, stops;
  };
  const Case cases[] = {
      {kOk, false, false, false, false},          {1, true, false, false, false},
      {120, true, false, false, false},           {kDetailOnly, false, true, false, false},
      {kUserCanceled, false, true, false, true},  {kBadUserData, false, true, false, true},
      {kOutOfData, false, true, false, true},     {kTypeMismatch, false, false, true, true},
      {kDiskOpenError, false, false, true, true}, {0xFFFE, false, false, true, true},
      {kNothing, false, false, false, false},
  };
  for (const Case& c : cases) {
    const Status s(c.code);
    EXPECT_EQ(s.IsWarning(), c.warning) << c.code;
    EXPECT_EQ(s.IsUserCondition(), c.user) << c.code;
    EXPECT_EQ(s.IsError(), c.error) << c.code;
    EXPECT_EQ(s.Stops(), c.stops) << c.code;
    EXPECT_LE(
        int{s.ok()} + s.IsWarning() + s.IsUserCondition() + s.IsError() + (c.code == kNothing), 1)
        << c.code;
  }
}

}  // namespace
}  // namespace engine
