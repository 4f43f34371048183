// AUTONUM and the counters file: the function's readings and writings, the file byte for byte
// against its layout, the refusals, and two processes creating and setting counters at once.
#include "billing/counters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/lang/function_fixture.h"
#include "engine/lang/function_seams.h"
#include "support/reporting_child.h"
#include "support/temp_folder.h"

namespace billing {
namespace {

std::string g_data_folder;

// %APNAME% is GA, %APPPATH_DATA% the test's folder.
engine::StrRef ExpandForTest(engine::StrRef name) {
  std::string text(name.view());
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"%APNAME%", "GA"},
                                 {"%APPPATH_DATA%\\", g_data_folder + "/"}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
      text.replace(at, from.size(), to);
    }
  }
  return engine::StrAreaReturn(engine::StrAreaMark(), engine::StrView(text));
}

class CountersTest : public engine::testing::FunctionFixture {
 protected:
  void SetUp() override {
    FunctionFixture::SetUp();
    ASSERT_EQ(RegisterCounters(), engine::kOk);
    g_data_folder = data_.path().string();
    engine::SetPathExpander(&ExpandForTest);
    Run("CCO=1");
  }
  std::string Path() const { return (data_.path() / "GACOUNT.DAT").string(); }
  std::string File() const { return data_.Read("GACOUNT.DAT"); }

  engine::testing::TempFolder data_;
};

std::string Block(const std::string& head) {
  return head + std::string(kCounterNamesRoom - head.size(), ' ') + "\r\n";
}

TEST_F(CountersTest, ReadingCreatingAndSettingAsDocumented) {
  EXPECT_EQ(Eval("AUTONUM('INV')"), "1");
  EXPECT_FALSE(data_.Has("GACOUNT.DAT"));  // reading writes nothing
  EXPECT_EQ(Eval("AUTONUM(' INV ';7)"), "");
  EXPECT_EQ(Eval("AUTONUM('INV')"), "8");
  EXPECT_EQ(Eval("AUTONUM('INV';0)"), "8");
  EXPECT_EQ(Eval("AUTONUM('NOTE';12345678)"), "");
  EXPECT_EQ(Eval("AUTONUM('INV';41.9)"), "");
  EXPECT_EQ(Eval("AUTONUM('INV')"), "42");
  // Without a current data file the names have an empty base name.
  const std::string expected =
      Block("_INV,_NOTE") + "      41" + "12345678" + std::string(4094 - 16, ' ') + "\r\n";
  EXPECT_EQ(File(), expected);
  EXPECT_EQ(Eval("AUTONUM('INV';'x')"), "<status 147>");
}

TEST_F(CountersTest, ANameBeyondTheFirstBlockGrowsTheFileByBlocks) {
  // 600 names of 6 bytes each pass the first 4,096 bytes of values.
  for (int k = 1; k <= 600; ++k) {
    const std::string name = "C" + std::to_string(100 + k);
    ASSERT_EQ(CounterStore(Path(), name, k), engine::kOk) << k;
  }
  const std::string bytes = File();
  ASSERT_EQ(bytes.size(), 3u * 4096);
  EXPECT_EQ(bytes.substr(4094, 2), "\r\n");
  EXPECT_EQ(bytes.substr(4096 + 8 * 599, 8), "     600");
  // Values stand one after the other: counter 512 covers the end of the second block.
  EXPECT_EQ(bytes.substr(8184, 8), "     512");
  EXPECT_EQ(bytes.substr(4096 + 8 * 600, 12286 - 4096 - 8 * 600), std::string(12286 - 8896, ' '));
  EXPECT_EQ(bytes.substr(12286, 2), "\r\n");
  int64_t next = 0;
  ASSERT_EQ(CounterNext(Path(), "C350", &next), engine::kOk);
  EXPECT_EQ(next, 251);
}

TEST_F(CountersTest, RefusalsLeaveTheFileAsItWas) {
  ASSERT_EQ(CounterStore(Path(), "A", 5), engine::kOk);
  const std::string before = File();
  // A value wider than its 8 characters is refused, not cut.
  EXPECT_EQ(CounterStore(Path(), "A", 123456789), engine::kDataOutBound);
  EXPECT_EQ(CounterStore(Path(), "A", -12345678), engine::kDataOutBound);
  EXPECT_EQ(Eval("AUTONUM('X';123456789)"), "<status 168>");
  EXPECT_EQ(CounterStore(Path(), "A,B", 1), engine::kBadInputData);
  EXPECT_EQ(CounterStore(Path(), "", 1), engine::kBadInputData);
  EXPECT_EQ(File(), before);
  // The names list with its separators stays within 4,094 bytes.
  const std::string long_name(4091, 'N');
  EXPECT_EQ(CounterStore(Path(), long_name, 1), engine::kOk);  // "A," and 4,091 bytes
  EXPECT_EQ(CounterStore(Path(), "B", 1), engine::kDataOutBound);
  int64_t next = 0;
  ASSERT_EQ(CounterNext(Path(), "A", &next), engine::kOk);
  EXPECT_EQ(next, 6);
}

TEST_F(CountersTest, TwoProcessesCreatingAndSettingAtOnceLoseNothing) {
  constexpr int kNames = 60;
  std::vector<std::unique_ptr<engine::testing::ReportingChild>> children;
  for (int c = 0; c < 2; ++c) {
    children.push_back(std::make_unique<engine::testing::ReportingChild>([&](int) {
      int failures = 0;
      for (int k = 1; k <= kNames; ++k) {
        const std::string name = std::string(c == 0 ? "P" : "Q") + std::to_string(k);
        if (!CounterStore(Path(), name, k * 10 + c).ok()) ++failures;
      }
      _exit(failures);
    }));
    ASSERT_TRUE(children.back()->started());
  }
  for (const auto& child : children) {
    const int status = child->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c) {
    for (int k = 1; k <= kNames; ++k) {
      const std::string name = std::string(c == 0 ? "P" : "Q") + std::to_string(k);
      int64_t next = 0;
      ASSERT_EQ(CounterNext(Path(), name, &next), engine::kOk);
      EXPECT_EQ(next, k * 10 + c + 1) << name;
    }
  }
}

// Taking a number stores and gives the next one at once: the counter + 1, or the floor when that
// is larger; a refusal leaves the counter as it was.
TEST_F(CountersTest, TakingTheNextNumberStoresIt) {
  EXPECT_EQ(Eval("AUTONUM('INV';0;1)"), "1");
  EXPECT_EQ(Eval("AUTONUM('INV';0;1)"), "2");
  EXPECT_EQ(Eval("AUTONUM('INV')"), "3");  // reading takes nothing
  EXPECT_EQ(Eval("AUTONUM('INV';2;1)"), "3");
  EXPECT_EQ(Eval("AUTONUM('INV';41;1)"), "41");
  EXPECT_EQ(Eval("AUTONUM('INV')"), "42");
  EXPECT_EQ(Eval("AUTONUM('INV';'x';1)"), "<status 147>");
  EXPECT_EQ(Eval("AUTONUM('INV';0;'x')"), "<status 147>");
  ASSERT_EQ(CounterStore(Path(), "_FULL", 99999999), engine::kOk);
  const std::string before = File();
  int64_t taken = 0;
  EXPECT_EQ(CounterTake(Path(), "_FULL", 0, &taken), engine::kDataOutBound);
  EXPECT_EQ(File(), before);
}

// Two programs taking numbers from one counter at once never get the same number, and none is
// lost: together they take 1 to 2 x 80.
TEST_F(CountersTest, TwoProcessesTakingNumbersAtOnceNeverShareOne) {
  constexpr int kTakes = 80;
  std::vector<std::unique_ptr<engine::testing::ReportingChild>> children;
  for (int c = 0; c < 2; ++c) {
    children.push_back(std::make_unique<engine::testing::ReportingChild>([&](int report) {
      std::string taken;
      for (int k = 1; k <= kTakes; ++k) {
        int64_t number = 0;
        if (!CounterTake(Path(), "INV", 0, &number).ok()) _exit(1);
        taken += std::to_string(number) + "\n";
      }
      const bool written =
          write(report, taken.data(), taken.size()) == static_cast<ssize_t>(taken.size());
      _exit(written ? 0 : 2);
    }));
    ASSERT_TRUE(children.back()->started());
  }
  std::multiset<int64_t> numbers;
  for (const auto& child : children) {
    const int status = child->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string& text = child->Log();
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      numbers.insert(std::stoll(text.substr(at, end - at)));
    }
  }
  ASSERT_EQ(numbers.size(), 2u * kTakes);
  int64_t expected = 1;
  for (const int64_t n : numbers) EXPECT_EQ(n, expected++);
  int64_t next = 0;
  ASSERT_EQ(CounterNext(Path(), "INV", &next), engine::kOk);
  EXPECT_EQ(next, 2 * kTakes + 1);
}

TEST_F(CountersTest, WithoutCcoTheFileIsInTheWorkingFolder) {
  engine::testing::TempFolder work(true);
  Run("CCO=0");
  EXPECT_EQ(Eval("AUTONUM('INV';3)"), "");
  EXPECT_TRUE(work.Has("GACOUNT.DAT"));
  EXPECT_FALSE(data_.Has("GACOUNT.DAT"));
}

}  // namespace
}  // namespace billing
