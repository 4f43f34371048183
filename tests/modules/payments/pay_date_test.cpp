// PayDate$ against month arithmetic done independently (python3-dateutil), and the division of a
// total into instalments.
#include "modules/payments/pay_date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>

#include "engine/lang/function_fixture.h"
#include "modules/payments/payment_schedule.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace payments {
namespace {

using engine::testing::ExprCase;

// Fixture for PayDate$: each test gets PayDate registered, and Date calls the C++ function
// directly, without going through an expression.
class PayDateTest : public engine::testing::FunctionFixture {
 protected:
  // The registration is asserted so that a failed one stops the test at once, instead of every
  // PayDate$ case below failing on its own.
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterPayDate(), engine::kOk);
  }
  std::string Date(const std::string& date, int first, int days, int months, int n,
                   const std::string& pay_days) {
    // The string area is marked before the call and released after the result is copied into a
    // std::string, so the table test's thousands of calls each give back what they used.
    const uint16_t mark = engine::StrAreaMark();
    const std::string result = engine::testing::Show(
        PayDate(engine::StrView(date), first, days, months, n, engine::StrView(pay_days)));
    engine::StrAreaRelease(mark);
    return result;
  }
};

TEST_F(PayDateTest, TheDocumentedExamplesAndArgumentCounts) {
  // An impossible date such as 20240230, or text that is no date, gives an empty result. Five or
  // seven arguments give status 147. A count of 0 keeps the date: 20240215 with pay day 31 stays
  // 20240215, while a count of 1 gives 20240229.
  const ExprCase cases[] = {
      {"PayDate$('20240110';0;0;1;3;'5,20')", "20240320"},
      {"PayDate$('20240131';0;0;1;2)", "20240229"},
      {"PayDate$('20230115';60;0;0;1)", "20230315"},
      {"PayDate$('20230115';60;10;0;1)", "20230316"},
      {"PayDate$('20240215';0;0;0;1;'31')", "20240229"},
      {"PayDate$('20240215';0;0;0;0;'31')", "20240215"},
      {"PayDate$('20240230';0;0;1;2)", ""},
      {"PayDate$('nonsense';0;0;1;2)", ""},
      {"PayDate$('20240110';0;0;1)", "<status 147>"},
      {"PayDate$('20240110';0;0;1;2;'5';7)", "<status 147>"},
  };
  // Each expression is evaluated and its shown result compared with the expected text.
  CheckAll(cases);
}

// Pay days: the first one on or after the date, not the last day of a short month when an
// earlier pay day of the month is still ahead.
TEST_F(PayDateTest, PayDaysTakeTheNextOneEvenInShortMonths) {
  EXPECT_EQ(Date("20240201", 0, 0, 0, 1, "5,31"), "20240205");
  EXPECT_EQ(Date("20240210", 0, 0, 0, 1, "5,20,31"), "20240220");
  EXPECT_EQ(Date("20240221", 0, 0, 0, 1, "5,20,31"), "20240229");
  EXPECT_EQ(Date("20240130", 0, 0, 0, 1, "30"), "20240130");
  EXPECT_EQ(Date("20240131", 0, 0, 0, 1, "30"), "20240229");  // next month, kept inside it
  // A pay day already past in December rolls over into January of the next year.
  EXPECT_EQ(Date("20241215", 0, 0, 0, 1, "5"), "20250105");
  EXPECT_EQ(Date("20240215", 0, 0, 0, 1, "0,40"), "20240215");  // no usable pay day
}

// Every combination is run: 10 dates × 7 delays × 3 day spacings × 4 month spacings × 6 counts × 7
// pay-day lists, 35280 rows, which the oracle checks one by one.
TEST_F(PayDateTest, AgreesWithDateutilOverATableOfSchedules) {
  const char* dates[] = {"20240131", "20230131", "20240229", "20230115", "20241130",
                         "20231231", "20250228", "20240831", "20240530", "20280229"};
  const int delays[] = {0, 15, 30, 45, 60, 90, 120};
  const int day_spacings[] = {0, 10, 15};
  const int month_spacings[] = {0, 1, 2, 3};
  const int numbers[] = {0, 1, 2, 3, 6, 12};
  const char* pay_days[] = {"", "5,20", "31", "15", "10,25,30", "28,5", "29"};
  engine::testing::TempFolder folder;
  const std::string table = (folder.path() / "dates.txt").string();
  std::ofstream out(table);
  size_t rows = 0;
  for (const char* date : dates) {
    for (int first : delays) {
      for (int days : day_spacings) {
        for (int months : month_spacings) {
          for (int n : numbers) {
            for (const char* pays : pay_days) {
              const std::string result = Date(date, first, days, months, n, pays);
              // Every one of these inputs is a real date, so an empty result here is a failure,
              // not an expected answer.
              ASSERT_EQ(result.size(), 8u) << date << " " << first << " " << n;
              // An empty pay-day list is written as "-" so that each row keeps seven fields
              // separated by blanks.
              out << date << ' ' << first << ' ' << days << ' ' << months << ' ' << n << ' '
                  << (*pays ? pays : "-") << ' ' << result << '\n';
              ++rows;
            }
          }
        }
      }
    }
  }
  out.close();
  ASSERT_GT(rows, 10000u);
  const engine::testing::OracleResult r = engine::testing::RunOracle("pay_date_oracle.py", table);
  EXPECT_EQ(r.exit_code, 0) << r.report.substr(0, 4000);
  EXPECT_EQ(r.report, "");
}

// Without PayDate$ the schedule window cannot work: it says so with a status, and the program goes
// on (nothing is opened, nothing is saved).
class PaymentsWindowTest : public engine::testing::FunctionFixture {};

TEST_F(PaymentsWindowTest, WithoutPayDateItIsAStatus) {
  // This fixture does not register PayDate$, so the window returns kFeatureRemoved, and the detail
  // text names the missing function.
  EXPECT_EQ(PaymentsMaintenance(engine::StrLit(",,,,,,,,'A1'")), engine::kFeatureRemoved);
  engine::StrAreaScope scope;
  EXPECT_EQ(engine::testing::Show(engine::DetailText()), "PayDate$ Not Defined");
}

TEST(InstalmentAmountsTest, AlwaysAddUpToTheTotalWithTheRemainderOnTheLast) {
  // 10000 / 3 gives shares of 3333, and the last takes 10000 − 2 × 3333 = 3334. With −10000 the
  // division truncates toward zero, so the last share is −3334.
  EXPECT_EQ(InstalmentAmounts(10000, 3), (std::vector<int64_t>{3333, 3333, 3334}));
  // Rounding each share up would leave a negative last instalment here.
  EXPECT_EQ(InstalmentAmounts(100, 36).back(), 100 - 35 * 2);
  EXPECT_EQ(InstalmentAmounts(-10000, 3), (std::vector<int64_t>{-3333, -3333, -3334}));
  // For every total, including negative ones, and every allowed count: there is one amount per
  // instalment, the amounts sum to the total, all but the last are equal, and the last differs by
  // no more than the count.
  for (int64_t total : {int64_t{1}, int64_t{99}, int64_t{123456789}, int64_t{-7}}) {
    for (int count = 1; count <= kMaxInstalments; ++count) {
      const std::vector<int64_t> amounts = InstalmentAmounts(total, count);
      ASSERT_EQ(amounts.size(), static_cast<size_t>(count));
      EXPECT_EQ(std::accumulate(amounts.begin(), amounts.end(), int64_t{0}), total);
      for (size_t i = 0; i + 1 < amounts.size(); ++i) EXPECT_EQ(amounts[i], amounts[0]);
      EXPECT_LE(std::llabs(amounts.back() - amounts[0]), count);  // the remainder is small
    }
  }
  // A count of zero, a negative count or a count of 37 gives no instalments at all.
  EXPECT_TRUE(InstalmentAmounts(100, 0).empty());
  EXPECT_TRUE(InstalmentAmounts(100, -1).empty());
  EXPECT_TRUE(InstalmentAmounts(100, 37).empty());
}

}  // namespace
}  // namespace payments
