// The engine's message boxes: default titles by kind, answer letters (also from a language
// file), AskYes, and ShowStatus with the report text, all through a headless window host.
#include "engine/core/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/messages.h"
#include "engine/core/string_slots.h"
#include "engine/ui/headless_host.h"
#include "support/core_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Boxes go through model_ to host_, which records each box and plays back queued answers. The
// language is reset on both sides. TearDown detaches the host before the members are destroyed.
class MessageBoxTest : public testing::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    LanguageReset();
    SetWindowHost(&model_);
  }
  void TearDown() override {
    SetWindowHost(nullptr);
    LanguageReset();
    CoreFixture::TearDown();
  }
  // Needs at least one recorded box, since back() on an empty list is undefined.
  const MessageBoxRecord& LastBox() const { return host_.boxes().back(); }

  testing::TempFolder dir_{true};
  HeadlessHost host_;
  // Declared after host_ because it is built from it, and members are constructed in declaration
  // order.
  WindowModel model_{host_};
};

// An empty title picks the default for the kind. Unknown kinds such as 42 get "Information
// Request". With no answer queued, every box answers 'Y'.
TEST_F(MessageBoxTest, EachKindHasItsDefaultTitleAndDefaultAnswer) {
  const struct {
    int kind;
    const char* title;
  } cases[] = {
      {kBoxInformation, "Information Request"}, {kBoxWarning, "Information Message"},
      {kBoxOkCancel, "Information Request"},    {kBoxError, "Fatal error"},
      {kBoxRetryCancel, "Information Message"}, {kBoxYesNo, "Information Request"},
      {kBoxYesNoCancel, "Information Request"}, {42, "Information Request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ShowMessage(StrLit("text"), StrLit(""), c.kind), 'Y');  // the first button
    EXPECT_EQ(LastBox().title, c.title);
    EXPECT_EQ(LastBox().text, "text");
    EXPECT_EQ(LastBox().kind, c.kind);
  }
  EXPECT_EQ(ShowMessage(StrLit("t"), StrLit("Own title"), kBoxError), 'Y');
  EXPECT_EQ(LastBox().title, "Own title");
}

TEST_F(MessageBoxTest, WithoutADisplayEveryBoxAnswersItsDefaultButtonAndShowsNothing) {
  // With no host nothing is recorded, and every box answers its default as if shown.
  SetWindowHost(nullptr);
  const struct {
    int kind;
    char answer;
  } cases[] = {
      {kBoxInformation, 'Y'}, {kBoxOkCancel, 'Y'}, {kBoxRetryCancel, 'Y'},
      {kBoxYesNo, 'Y'},       {kBoxError, 'Y'},    {42, 'Y'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ShowMessage(StrLit("text"), StrLit(""), c.kind), c.answer);
  }
  EXPECT_TRUE(AskYes(StrLit("Go on?")));
  EXPECT_TRUE(host_.boxes().empty());
  // Setting a host makes it the display again.
  SetWindowHost(&model_);
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_FALSE(AskYes(StrLit("Go on?")));
  EXPECT_EQ(host_.boxes().size(), 1u);
}

// Yes and Retry give 'Y', No gives 'N', and Cancel gives 3.
TEST_F(MessageBoxTest, AnswersBecomeLettersOrCancel) {
  const struct {
    int kind;
    BoxButton pressed;
    char answer;
  } cases[] = {
      {kBoxYesNo, BoxButton::kYes, 'Y'},         {kBoxYesNo, BoxButton::kNo, 'N'},
      {kBoxYesNoCancel, BoxButton::kCancel, 3},  {kBoxOkCancel, BoxButton::kCancel, 3},
      {kBoxRetryCancel, BoxButton::kRetry, 'Y'}, {kBoxRetryCancel, BoxButton::kCancel, 3},
      {kBoxInformation, BoxButton::kNo, 'Y'},  // not a button of the box: its default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    host_.QueueAnswer(c.pressed);
    EXPECT_EQ(ShowMessage(StrLit("q"), StrLit(""), c.kind), c.answer);
  }
  // AskYes shows a kBoxYesNo box and is true only for a Yes answer.
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_FALSE(AskYes(StrLit("Delete Record(s)?")));
  EXPECT_EQ(LastBox().kind, kBoxYesNo);
  EXPECT_TRUE(AskYes(StrLit("Continue?")));  // empty queue: Yes, the default
}

// Message 11 ("Yy,Nn" built in) gives the answer letters, so the Spanish "Ss,Nn" makes Yes answer
// 'S'. Message 14 gives the request title.
TEST_F(MessageBoxTest, AnswerLettersComeFromTheLanguage) {
  ASSERT_EQ(SlotSet(kGroupEnvironment, kEnvLanguage, StrLit("ES")), kOk);
  dir_.Write("QN_LANG_ES.MSJ", "0011 Ss,Nn\r\n0014 Solicitud\r\n");
  host_.QueueAnswer(BoxButton::kYes);
  EXPECT_EQ(ShowMessage(StrLit("?"), StrLit(""), kBoxYesNo), 'S');
  EXPECT_EQ(LastBox().title, "Solicitud");
  host_.QueueAnswer(BoxButton::kYes);
  EXPECT_TRUE(AskYes(StrLit("?")));
  host_.QueueAnswer(BoxButton::kNo);
  EXPECT_EQ(ShowMessage(StrLit("?"), StrLit(""), kBoxYesNo), 'N');
  // Typed, the language's letters answer as well as the captions' own.
  ASSERT_TRUE(host_.QueueLine("text:s"));
  EXPECT_TRUE(AskYes(StrLit("?")));
  ASSERT_TRUE(host_.QueueLine("text:Y"));
  EXPECT_TRUE(AskYes(StrLit("?")));
  ASSERT_TRUE(host_.QueueLine("text:n"));
  EXPECT_FALSE(AskYes(StrLit("?")));
  ASSERT_TRUE(host_.QueueLine("text:s"));
  ASSERT_TRUE(host_.QueueLine("Esc"));
  // The typed "s" answers an OkCancel box with 'S' and the box takes no more input, so "Esc" is
  // left in the queue.
  EXPECT_EQ(ShowMessage(StrLit("?"), StrLit(""), kBoxOkCancel), 'S');
  EXPECT_EQ(host_.queued(), 1u);
}

// The report reads "Error <name>(<site>): <detail>" in a kBoxError box. Once shown, the detail is
// cleared.
TEST_F(MessageBoxTest, ShowStatusShowsTheReportAndClearsTheDetail) {
  LatchRecord(kLatchFirst, kSiteStreams, kFileNotFound);
  SetDetail(StrLit("A.DAT"));
  ShowStatus(kFileNotFound);
  EXPECT_EQ(LastBox().kind, kBoxError);
  EXPECT_EQ(LastBox().title, "Fatal error");
  EXPECT_EQ(LastBox().text, "Error File Not Found(Streams): A.DAT");
  EXPECT_EQ(testing::Show(DetailText()), "");

  ShowStatus(kNothing);  // the latched code
  // The detail was cleared by the previous report, so no ": A.DAT" follows.
  EXPECT_EQ(LastBox().text, "Error File Not Found(Streams)");
  LatchClear();

  // A cancel is shown as a warning, without the "Error" prefix or a site.
  ShowStatus(kUserCanceled);
  EXPECT_EQ(LastBox().kind, kBoxWarning);
  EXPECT_EQ(LastBox().title, "Information Message");
  EXPECT_EQ(LastBox().text, "User Canceled");
  ShowStatus(kOk);
  EXPECT_EQ(LastBox().text, "Process completed successfully");
  // A refused value asks the user to check it, with the reason alone.
  SetDetail(StrLit("13 is not a month"));
  ShowStatus(kBadUserData);
  EXPECT_EQ(LastBox().kind, kBoxWarning);
  EXPECT_EQ(LastBox().title, "Please check");
  EXPECT_EQ(LastBox().text, "13 is not a month");

  const size_t shown = host_.boxes().size();
  ShowStatus(kNothing);  // nothing latched: nothing to show
  // With the latch cleared, kNothing resolves to no code, and no box is shown.
  EXPECT_EQ(host_.boxes().size(), shown);
}

}  // namespace
}  // namespace engine
