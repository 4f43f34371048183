// Lines grids: headings cut from the label row, column widths, and the rows a buffer gives (one a
// line, an empty one to type a new line into while the buffer is not full).
#include "engine/ui/lines_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_area.h"
#include "engine/lang/field_types.h"
#include "engine/ui/screen_render.h"
#include "ui_fixture.h"

namespace engine {
namespace {

// A label line of a screen file at row, column.
std::string Label(int row, int column, const std::string& text) {
  char head[8];
  std::snprintf(head, sizeof head, "0%02d%02d", row, column);
  return head + text;
}

TEST(GridHeadingsTest, TheLabelRowIsCutAtTheFieldsColumns) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<GridField> fields;
    std::vector<std::string> headings;
  } cases[] = {
      {"one label a column",
       {Label(4, 1, "Date"), Label(4, 11, "Concept"), Label(4, 41, "Amount"), Label(3, 1, "x")},
       {{1, 8, 'D', "DATE"}, {11, 30, 'A', "CONCEPT"}, {41, 12, '2', "AMOUNT"}},
       {"Date", "Concept", "Amount"}},
      // A label wider than its field's stretch runs on to the blank after it; the next heading
      // starts after it.
      {"a long label",
       {Label(4, 11, "Description")},
       {{11, 4, 'A', "A"}, {15, 10, 'A', "B"}},
       {"Description", ""}},
      {"no labels: the fields' names",
       {Label(5, 1, "Not the row")},
       {{1, 8, 'D', "DATE"}, {11, 30, 'A', "CONCEPT"}},
       {"DATE", "CONCEPT"}},
      {"two words in a stretch",
       {Label(4, 1, "Unit price"), Label(4, 14, "Qty")},
       {{1, 10, '2', "PRICE"}, {14, 5, '3', "QTY"}},
       {"Unit price", "Qty"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GridHeadings(c.lines, 4, c.fields), c.headings);
  }
}

TEST(GridHeadingsTest, ColumnsAreAtLeastOneCellAndAsWideAsAskedForHeadings) {
  const std::vector<GridField> fields = {{1, 8, 'D', ""}, {9, 30, 'A', ""}, {9, 5, 'A', ""}};
  const std::vector<std::string> headings = {"Date", "A very long heading", "Amount"};
  EXPECT_EQ(GridColumnWidths(fields, headings, 0), (std::vector<uint16_t>{8, 1, 6}));
  EXPECT_EQ(GridColumnWidths(fields, headings, kGridHeadingWidths),
            (std::vector<uint16_t>{8, 19, 6}));
}

class LinesGridTest : public testing::UiFixture {
 protected:
  void TearDown() override {
    GridCloseAll();
    LinesReleaseAll();
    UiFixture::TearDown();
  }
};

TEST_F(LinesGridTest, RowsFollowTheBufferWithAnEmptyRowWhileItIsNotFull) {
  const WinHandle window = OpenDialog(60, 12);
  ASSERT_NE(window, kNoWindow);
  uint16_t buffer = 0;
  ASSERT_EQ(LinesCreate({{10, 'A', 1, "ITEM$"}, {6, '2', 2, "AMOUNT"}}, 4, kModeDocument, &buffer),
            kOk);
  LinesBuffer& b = *LinesAt(buffer);
  GridLayout layout;
  layout.top_row = 2;
  layout.left_column = 1;
  layout.visible_rows = 4;
  layout.fields = {{2, 10, 'A', "ITEM"}, {13, 6, '2', "AMOUNT"}};
  layout.headings = {"Item", "A heading wider than its column"};
  uint16_t grid = kGrids;
  ASSERT_EQ(GridCreate(window, layout, buffer, &grid), kOk);
  WindowHost& host = CurrentWindowHost();
  const WinHandle view = GridControl(grid);
  EXPECT_EQ(host.ListViewRowCount(view), 1);  // no lines: the row to type the first one into
  for (uint16_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(b.SetCell(n, 1, "Line " + std::to_string(n)), kOk);
    StrAreaScope scope;
    ASSERT_EQ(b.SetCell(n, 2, FormatStored('2', StrLit("12.5"), 6).view()), kOk);
  }
  GridRedraw(grid);
  EXPECT_EQ(host.ListViewRowCount(view), 4);
  const std::string screen = ScreenDump(model_);
  EXPECT_NE(screen.find("Line 3"), std::string::npos) << screen;
  EXPECT_NE(screen.find("12.50"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("A heading wider"), std::string::npos) << screen;  // clipped
  ASSERT_EQ(b.SetCell(4, 1, "Line 4"), kOk);
  GridRedraw(grid);
  EXPECT_EQ(host.ListViewRowCount(view), 4);  // full: no empty row
  b.SetCurrent(2);
  EXPECT_EQ(GridShowLine(grid, 2), 4);  // below the heading row 2: rows 3, 4 ...
  EXPECT_EQ(GridSelectedLine(grid), 2);
  // A fifth grid is refused.
  uint16_t more[kGrids];
  for (uint16_t i = 1; i < kGrids; ++i)
    ASSERT_EQ(GridCreate(window, layout, buffer, &more[i]), kOk);
  uint16_t fifth = 0;
  EXPECT_EQ(GridCreate(window, layout, buffer, &fifth), kWindowsControlError);
}

}  // namespace
}  // namespace engine
