// The grid pad: a lines grid of its own for a small table of values (payment dates and amounts),
// typed line by line from the keyboard and handed to the caller when OK is pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/variables.h"
#include "engine/record_windows/documents.h"
#include "engine/ui/forms.h"
#include "engine/ui/lines_buffer.h"
#include "engine/ui/lines_grid.h"
#include "engine/ui/screen_render.h"
#include "engine/ui/ui_fixture.h"

namespace engine {
namespace {

// What the completion handler saw: each line's cells joined by "|".
std::vector<std::string> g_confirmed;
bool g_called = false;

uint16_t Confirmed(uint16_t action_class) {
  g_called = true;
  if (action_class != kFormConfirmed) return kNothing;
  const LinesBuffer* b = LinesCurrent();
  for (uint16_t line = 1; b && line <= b->last(); ++line) {
    std::string text;
    for (uint16_t c = 1; c <= b->column_count(); ++c) {
      std::string cell(b->Cell(line, c));
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      text += (c > 1 ? "|" : "") + cell.substr(cell.find_first_not_of(' ') == std::string::npos
                                                   ? cell.size()
                                                   : cell.find_first_not_of(' '));
    }
    g_confirmed.push_back(text);
  }
  return kNothing;
}

class GridPadTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    FormsInstall();
    SetNameResolver(&FormFieldVariable);
    main_ = OpenMain();
    (void)WinPump();
    g_confirmed.clear();
    g_called = false;
  }
  void TearDown() override {
    GridCloseAll();
    LinesReleaseAll();
    FormsReset();
    SetNameResolver(nullptr);
    SetCellResolver(nullptr);
    UiFixture::TearDown();
  }
  // Opens the pad of payment dates and amounts, runs the keys and returns the last screen.
  std::string Run(const std::vector<std::string>& keys, uint16_t rows = 2,
                  GridEventHandler events = nullptr) {
    for (const std::string& key : keys) EXPECT_TRUE(host_.QueueLine(key)) << key;
    uint16_t buffer = kLinesBuffers;
    EXPECT_EQ(LinsGridPadCreate(StrLit("Payments"), StrLit("'Pay Date':'D8','Amount':'29'"), rows,
                                12, events, &Confirmed, &buffer),
              kOk);
    EXPECT_LT(buffer, kLinesBuffers);
    screen_ = ScreenDump(model_);
    (void)WinRunModal(WinTop());
    return screen_;
  }
  WinHandle main_ = kNoWindow;
  std::string screen_;
};

TEST_F(GridPadTest, LinesTypedAndConfirmedReachTheCaller) {
  const std::string first = Run({"text:01-31-27", "Enter", "text:100.5", "Enter", "text:02-28-27",
                                 "Enter", "text:50", "click:3100"});
  // The pad at first: its headings from the labels, two empty lines.
  EXPECT_NE(first.find("Pay Date"), std::string::npos) << first;
  EXPECT_NE(first.find("Amount"), std::string::npos) << first;
  EXPECT_EQ(first.find("-26"), std::string::npos) << first;  // a blank date shows blank
  EXPECT_NE(first.find("[ OK ]"), std::string::npos) << first;
  EXPECT_TRUE(g_called);
  ASSERT_EQ(g_confirmed.size(), 2u);
  EXPECT_EQ(g_confirmed[0].substr(g_confirmed[0].find('|')), "|100.50");
  EXPECT_EQ(g_confirmed[1].substr(g_confirmed[1].find('|')), "|50.00");
  EXPECT_EQ(LinesCurrent(), nullptr);  // the pad closed with its lines
}

TEST_F(GridPadTest, EscClosesWithoutConfirming) {
  Run({"text:01-31-27", "Enter", "text:7", "Esc"});
  EXPECT_FALSE(g_called && !g_confirmed.empty());
  EXPECT_TRUE(g_confirmed.empty());
}

// The grid's events as a caller's own handler saw them: "buffer:event".
std::vector<std::string> g_events;

Status OwnEvents(WinHandle, uint16_t buffer, uint16_t event) {
  g_events.push_back(std::to_string(buffer) + ":" + std::to_string(event));
  // A failure of the caller's handling is shown and counts as handled.
  return event == 100 ? Status(kDiskWriteError) : Status(kOk);
}

TEST_F(GridPadTest, ACallersOwnHandlerTakesTheGridsEvents) {
  g_events.clear();
  Run({"text:01-31-27", "Enter", "text:5", "Enter", "click:3200:1", "rclick:3200:2", "Esc"}, 2,
      &OwnEvents);
  // The right click's menu is the handler's business: no menu, the failure shown once.
  EXPECT_EQ(g_events, (std::vector<std::string>{"0:112", "0:100"}));
  ASSERT_FALSE(host_.boxes().empty());
  EXPECT_NE(host_.boxes().back().text.find("DISKWRITERROR"), std::string::npos)
      << host_.boxes().back().text;
  EXPECT_TRUE(g_confirmed.empty());
}

TEST_F(GridPadTest, ABadSpecificationIsRefused) {
  uint16_t buffer = kLinesBuffers;
  EXPECT_EQ(LinsGridPadCreate(StrLit("Bad"), StrLit("'Pay Date':'D8"), 2, 12, nullptr, &Confirmed,
                              &buffer),
            kBadInputData);
  EXPECT_EQ(buffer, kLinesBuffers);
}

}  // namespace
}  // namespace engine
