// The message-box styles of the window host and the headless host's record and script.
#include "engine/ui/window_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/headless_host.h"

namespace engine {
namespace {

// Each message-box kind maps to an icon and its button row. Unknown kinds, such as 8 or -1, fall
// back to no icon and a single OK. The default button is the first one, except for kBoxNoYes,
// which shows Yes, No but defaults to No. No kind offers Abort.
TEST(WindowHostTest, EachKindHasItsIconAndButtons) {
  using B = BoxButton;
  const struct {
    int kind;
    BoxIcon icon;
    std::vector<B> buttons;
  } cases[] = {
      {kBoxInformation, BoxIcon::kInformation, {B::kOk}},
      {kBoxWarning, BoxIcon::kWarning, {B::kOk}},
      {kBoxOkCancel, BoxIcon::kInformation, {B::kOk, B::kCancel}},
      {kBoxError, BoxIcon::kError, {B::kOk}},
      {kBoxRetryCancel, BoxIcon::kError, {B::kRetry, B::kCancel}},
      {kBoxYesNo, BoxIcon::kInformation, {B::kYes, B::kNo}},
      {kBoxYesNoCancel, BoxIcon::kInformation, {B::kYes, B::kNo, B::kCancel}},
      {kBoxNoYes, BoxIcon::kWarning, {B::kYes, B::kNo}},
      {8, BoxIcon::kNone, {B::kOk}},
      {-1, BoxIcon::kNone, {B::kOk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const BoxStyle style = MessageBoxStyle(c.kind);
    EXPECT_EQ(style.icon, c.icon);
    ASSERT_EQ(style.button_count, c.buttons.size());
    for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(style.buttons[i], c.buttons[i]);
    EXPECT_EQ(style.default_button(), c.kind == kBoxNoYes ? B::kNo : c.buttons.front());
    EXPECT_FALSE(style.Has(B::kAbort));
  }
}

// Queued answers are used in order. A queued Retry is not offered by a Yes/No box, so that box
// gets its default, Yes, and the answer is still used up. With the queue empty, the Retry/Cancel
// box also gets its default, Retry. Every box is recorded with its text, title, kind and answer
// until Clear.
TEST(HeadlessHostTest, RecordsEveryBoxAndAnswersFromItsScript) {
  HeadlessHost host;
  WindowModel model(host);
  host.QueueAnswer(BoxButton::kNo);
  host.QueueAnswer(BoxButton::kRetry);  // not offered by a Yes/No box
  EXPECT_EQ(model.MessageBox(StrLit("Sure?"), StrLit("Question"), kBoxYesNo), BoxButton::kNo);
  EXPECT_EQ(model.MessageBox(StrLit("Again?"), StrLit("Question"), kBoxYesNo), BoxButton::kYes);
  EXPECT_EQ(host.queued_answers(), 0u);
  EXPECT_EQ(model.MessageBox(StrLit("Retry?"), StrLit("Disk"), kBoxRetryCancel), BoxButton::kRetry);
  ASSERT_EQ(host.boxes().size(), 3u);
  EXPECT_EQ(host.boxes()[0].text, "Sure?");
  EXPECT_EQ(host.boxes()[0].title, "Question");
  EXPECT_EQ(host.boxes()[0].kind, kBoxYesNo);
  EXPECT_EQ(host.boxes()[0].answer, BoxButton::kNo);
  EXPECT_EQ(host.boxes()[1].answer, BoxButton::kYes);
  host.Clear();
  EXPECT_TRUE(host.boxes().empty());
}

// SetWindowHost makes the model both the current window host and the message display. Passing
// nullptr returns to the host that was current before, which is saved here to compare against.
TEST(HeadlessHostTest, TheCurrentHostCanBeReplacedAndRestored) {
  HeadlessHost host;
  WindowModel model(host);
  WindowHost& original = CurrentWindowHost();
  SetWindowHost(&model);
  EXPECT_EQ(&CurrentWindowHost(), &model);
  EXPECT_EQ(&CurrentMessageDisplay(), &model);
  (void)CurrentWindowHost().MessageBox(StrLit("x"), StrLit("y"), kBoxInformation);
  EXPECT_EQ(host.boxes().size(), 1u);
  SetWindowHost(nullptr);
  EXPECT_EQ(&CurrentWindowHost(), &original);
  EXPECT_NE(&CurrentMessageDisplay(), &model);
}

}  // namespace
}  // namespace engine
