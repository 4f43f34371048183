// Lines buffers: cells cut and padded to their columns, lines opened and removed, a full buffer
// that refuses a line instead of dropping one, trimming, line keys, conditional inserts and
// deletes, the stack of four, and the cells that expressions read.
#include "engine/ui/lines_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class LinesBufferTest : public testing::UiFixture {
 protected:
  void TearDown() override {
    LinesReleaseAll();
    SetCellResolver(nullptr);
    UiFixture::TearDown();
  }
  // Columns: a code of 4, a text of 6 (the field ITEM$), an amount of 5.
  static std::vector<LineColumn> Columns() {
    return {{4, 'A', 1, "CODE$"}, {6, 'A', 2, "ITEM$"}, {5, 'N', 3, "AMOUNT"}};
  }
  static std::string Line(const LinesBuffer& b, int32_t n) {
    std::string text;
    for (uint16_t c = 1; c <= b.column_count(); ++c) text += b.Cell(n, c);
    return text;
  }
  static std::vector<std::string> Codes(const LinesBuffer& b) {
    std::vector<std::string> codes;
    for (uint16_t n = 1; n <= b.last(); ++n) codes.emplace_back(b.Cell(n, 1));
    return codes;
  }
  // A buffer of `max` lines with lines coded "L1  ", "L2  " ...
  static LinesBuffer Filled(uint16_t lines, uint16_t max = 5) {
    LinesBuffer b(Columns(), max, kModeDocument);
    for (uint16_t n = 1; n <= lines; ++n) {
      EXPECT_EQ(b.SetCell(n, 1, "L" + std::to_string(n)), kOk);
    }
    return b;
  }
  std::string Eval(const char* text) {
    StrAreaScope scope;
    const StrRef value = EvalText(StrView(text));
    return value.IsStatus() ? "<" + std::to_string(value.len) + ">" : std::string(value.view());
  }
};

TEST_F(LinesBufferTest, CellsAreCutAndPaddedAndLinesBetweenAreCreated) {
  LinesBuffer b(Columns(), 5, kModeDocument);
  EXPECT_EQ(b.line_width(), 15);
  EXPECT_EQ(b.SetCell(3, 2, "Screwdriver"), kOk);  // lines 1 and 2 are made blank first
  EXPECT_EQ(b.last(), 3);
  EXPECT_EQ(SysWord(kSysLLst), 3);
  EXPECT_EQ(b.Cell(3, 2), "Screwd");
  EXPECT_EQ(b.SetCell(3, 3, "12"), kOk);
  EXPECT_EQ(Line(b, 3), "    Screwd12   ");
  EXPECT_TRUE(b.IsBlank(1));
  EXPECT_EQ(b.Cell(1, 1), "    ");
  const struct {
    int32_t line;
    uint16_t column;
  } outside[] = {{0, 1}, {6, 1}, {1, 0}, {1, 4}};
  for (const auto& o : outside) {
    EXPECT_EQ(b.SetCell(o.line, o.column, "x"), kDataOutBound) << o.line << "," << o.column;
  }
  EXPECT_EQ(b.Cell(0, 1), "");
  EXPECT_EQ(b.Cell(4, 1), "");  // past the last line
  EXPECT_EQ(b.Cell(1, 9), "");
  b.SetCurrent(3);
  EXPECT_EQ(b.Cell(kCurrentLine, 2), "Screwd");
  EXPECT_TRUE(b.flags() & kLinesChanged);
}

TEST_F(LinesBufferTest, LinesAreOpenedAndRemovedAtTheCurrentLine) {
  const struct {
    const char* name;
    uint16_t lines;
    uint16_t current;
    int n;
    Status status;
    std::vector<std::string> codes;
  } cases[] = {
      {"open in the middle", 3, 2, 1, kOk, {"L1  ", "    ", "L2  ", "L3  "}},
      {"open after the last", 3, 4, 1, kOk, {"L1  ", "L2  ", "L3  ", "    "}},
      {"remove in the middle", 3, 2, -1, kOk, {"L1  ", "L3  "}},
      {"remove the last", 3, 3, -1, kOk, {"L1  ", "L2  "}},
      // A full buffer refuses the line; none of its lines is pushed out.
      {"open in a full buffer", 5, 2, 1, kDataOutBound, {"L1  ", "L2  ", "L3  ", "L4  ", "L5  "}},
      {"remove past the last", 3, 4, -1, kBadInputData, {"L1  ", "L2  ", "L3  "}},
      {"no such shift", 3, 1, 2, kBadInputData, {"L1  ", "L2  ", "L3  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinesBuffer b = Filled(c.lines);
    b.SetCurrent(c.current);
    EXPECT_EQ(b.Shift(c.n), c.status);
    EXPECT_EQ(Codes(b), c.codes);
  }
  // The line freed by a removal is blank when it comes back.
  LinesBuffer b = Filled(3);
  b.SetCurrent(1);
  ASSERT_EQ(b.Shift(-1), kOk);
  EXPECT_EQ(b.SetCell(3, 2, "x"), kOk);
  EXPECT_EQ(Line(b, 3), "    x          ");
}

TEST_F(LinesBufferTest, TrimKeysAndCounter) {
  LinesBuffer b = Filled(2);
  ASSERT_EQ(b.SetCell(4, 2, ""), kOk);  // lines 3 and 4 blank
  ASSERT_EQ(b.SetCell(2, 2, "Nail"), kOk);
  b.Trim();
  EXPECT_EQ(b.last(), 2);
  EXPECT_EQ(b.current(), 2);
  EXPECT_EQ(b.LineKey(2, {2, 1}), "Nail  L2  ");
  EXPECT_EQ(b.CounterText(20), " 2 / 2");
  EXPECT_EQ(b.CounterText(4), " 2 /");
  LinesBuffer blank(Columns(), 5, kModeDocument);
  ASSERT_EQ(blank.SetCell(3, 1, ""), kOk);
  blank.Trim();
  EXPECT_EQ(blank.last(), 1);  // line 1 always stays
}

TEST_F(LinesBufferTest, ConditionalInsertAndDeleteEvaluateTheirList) {
  LinesBuffer b = Filled(3);
  b.SetCurrent(2);
  // A condition that does not hold changes nothing.
  EXPECT_EQ(LinesShiftIf(b, 1, StrLit("1==2,DONE=1")), kBadUserData);
  EXPECT_EQ(b.last(), 3);
  EXPECT_EQ(LinesShiftIf(b, 1, StrLit("1==1,DONE=7")), kOk);
  EXPECT_EQ(b.last(), 4);
  EXPECT_EQ(Eval("DONE"), "7");
  EXPECT_EQ(LinesShiftIf(b, -1, StrLit(",DONE=8")), kOk);
  EXPECT_EQ(Codes(b), (std::vector<std::string>{"L1  ", "L2  ", "L3  "}));
  b.SetCurrent(4);
  EXPECT_EQ(LinesShiftIf(b, -1, StrLit("")), kOk);  // past the last line: nothing
  EXPECT_EQ(b.last(), 3);
}

TEST_F(LinesBufferTest, MatchingLinesAreDeletedAndACountIsLimited) {
  LinesBuffer b = Filled(5);
  ASSERT_EQ(b.SetCell(2, 1, "X"), kOk);
  ASSERT_EQ(b.SetCell(3, 1, "X"), kOk);
  ASSERT_EQ(b.SetCell(5, 1, "X"), kOk);
  b.SetCurrent(4);
  EXPECT_EQ(LinesDeleteMatching(b, "X   ", {1}, StrLit("")), kOk);
  EXPECT_EQ(Codes(b), (std::vector<std::string>{"L1  ", "L4  "}));
  EXPECT_EQ(b.current(), 2);  // the first deleted line, within the last

  LinesBuffer document = Filled(5);
  EXPECT_EQ(LinesLimit(document, 7, StrLit("")), kUndefWarning);
  EXPECT_EQ(document.last(), 5);
  LinesBuffer navigation(Columns(), 5, kModeNavigation);
  for (uint16_t n = 1; n <= 5; ++n) ASSERT_EQ(navigation.SetCell(n, 1, std::to_string(n)), kOk);
  EXPECT_EQ(LinesLimit(navigation, 7, StrLit("")), kOk);
  EXPECT_EQ(Codes(navigation), (std::vector<std::string>{"3   ", "4   ", "5   "}));
}

TEST_F(LinesBufferTest, FourBuffersAtMostAndNumbersKept) {
  uint16_t numbers[kLinesBuffers];
  for (uint16_t i = 0; i < kLinesBuffers; ++i) {
    ASSERT_EQ(LinesCreate(Columns(), 10, kModeDocument, &numbers[i]), kOk);
    EXPECT_EQ(numbers[i], i);
  }
  uint16_t fifth = 99;
  EXPECT_EQ(LinesCreate(Columns(), 10, kModeDocument, &fifth), kMemoryAllocError);
  LinesRelease(1);  // not the newest: the others keep their numbers
  EXPECT_NE(LinesAt(2), nullptr);
  EXPECT_EQ(LinesCreate(Columns(), 10, kModeDocument, &fifth), kOk);
  EXPECT_EQ(fifth, 1);
  LinesReleaseAll();
  std::vector<LineColumn> wide(kMaxLineColumns + 1);
  EXPECT_EQ(LinesCreate(wide, 10, kModeDocument, &fifth), kDataOutBound);
  EXPECT_EQ(LinesCreate(Columns(), 60000, kModeDocument, &fifth), kOk);
  EXPECT_EQ(LinesAt(fifth)->max_lines(), 60000);
}

TEST_F(LinesBufferTest, ExpressionsReadCellsByColumnNumberOrFieldName) {
  SetCellResolver(&LinesCellResolver);
  EXPECT_EQ(Eval("_GRID1$(1)"), "");  // no buffer: empty
  uint16_t number = 0;
  ASSERT_EQ(LinesCreate(Columns(), 10, kModeDocument, &number), kOk);
  LinesBuffer& b = *LinesAt(number);
  ASSERT_EQ(b.SetCell(1, 1, "A1"), kOk);
  ASSERT_EQ(b.SetCell(2, 2, "Hammer"), kOk);
  ASSERT_EQ(b.SetCell(2, 3, "42"), kOk);
  EXPECT_EQ(Eval("_GRID1$(1)"), "A1  ");
  EXPECT_EQ(Eval("_ITEM$(2)"), "Hammer");
  EXPECT_EQ(Eval("_item$(2)"), "Hammer");
  EXPECT_EQ(Eval("_GRID3(2)+1"), "43");
  EXPECT_EQ(Eval("_GRID2$(9)"), "");  // past the last line
}

}  // namespace
}  // namespace engine
