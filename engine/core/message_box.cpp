// The message-box styles, the current display, and ShowMessage, AskYes and ShowStatus over it.
#include "engine/core/message_box.h"

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/waits.h"

namespace engine {

namespace {

// Codes in the message catalogue: 0011 holds the answer letters, 0012 to 0014 the default box
// titles, and 0132 titles the box ShowStatus shows for a refused value.
constexpr uint16_t kAnswerLettersMessage = 11;
constexpr uint16_t kWarningTitleMessage = 12;
constexpr uint16_t kErrorTitleMessage = 13;
constexpr uint16_t kRequestTitleMessage = 14;
constexpr uint16_t kCheckTitleMessage = 132;

// The first byte of field n of message 0011, or `fallback` when the field is empty.
char AnswerLetter(uint16_t field, char fallback) {
  // The scope drops the temporaries of Message and ListField on return; only the char copied out
  // of them survives.
  StrAreaScope scope;
  const StrRef letters = ListField(Message(kAnswerLettersMessage), ',', field);
  return letters.empty() ? fallback : letters[0];
}

// Chooses the title when the caller gives none: errors take 0013, warning and retry boxes 0012,
// and every other kind 0014.
uint16_t DefaultTitle(int kind) {
  switch (kind) {
    case kBoxError:
      return kErrorTitleMessage;
    case kBoxWarning:
    case kBoxRetryCancel:
      return kWarningTitleMessage;
    case kBoxNoYes:
      return kRequestTitleMessage;
    default:
      return kRequestTitleMessage;
  }
}

// The display before one is installed: nobody to ask.
class NoDisplay final : public MessageDisplay {
 public:
  // Answers the style's default button: Yes for kBoxYesNo and kBoxYesNoCancel, Retry for
  // kBoxRetryCancel, No for kBoxNoYes and OK for the rest, so ShowMessage still gets an answer
  // without a user.
  BoxButton MessageBox(StrRef, StrRef, int kind) override {
    return MessageBoxStyle(kind).default_button();
  }
};

// What this file keeps between calls, a part of the current engine.
struct MessageBoxState {
  // The fallback lives in the state itself, so display always points at a live object and
  // SetMessageDisplay(nullptr) can point back at it.
  NoDisplay no_display;
  MessageDisplay* display = &no_display;
};

MessageBoxState& S() { return EnginePart<MessageBoxState>(); }

}  // namespace

// Only the first button_count entries count; the unused ones hold kOk, so without the bound every
// style would claim OK.
bool BoxStyle::Has(BoxButton button) const {
  for (uint8_t i = 0; i < button_count; ++i) {
    if (buttons[i] == button) return true;
  }
  return false;
}

BoxStyle MessageBoxStyle(int kind) {
  using B = BoxButton;
  switch (kind) {
    case kBoxInformation:
      return {BoxIcon::kInformation, 1, {B::kOk}};
    case kBoxWarning:
      return {BoxIcon::kWarning, 1, {B::kOk}};
    case kBoxOkCancel:
      return {BoxIcon::kInformation, 2, {B::kOk, B::kCancel}};
    case kBoxError:
      return {BoxIcon::kError, 1, {B::kOk}};
    case kBoxRetryCancel:
      return {BoxIcon::kError, 2, {B::kRetry, B::kCancel}};
    case kBoxYesNo:
      return {BoxIcon::kInformation, 2, {B::kYes, B::kNo}};
    case kBoxYesNoCancel:
      return {BoxIcon::kInformation, 3, {B::kYes, B::kNo, B::kCancel}};
    case kBoxNoYes:
      // Yes stays first on screen, but default_index 1 makes No the button that Enter and the
      // fallback display choose.
      return {BoxIcon::kWarning, 2, {B::kYes, B::kNo}, 1};
    default:
      return {BoxIcon::kNone, 1, {B::kOk}};
  }
}

StrRef BoxButtonCaption(BoxButton button) {
  switch (button) {
    case BoxButton::kOk:
      return StrLit("OK");
    case BoxButton::kCancel:
      return StrLit("Cancel");
    case BoxButton::kYes:
      return StrLit("Yes");
    case BoxButton::kNo:
      return StrLit("No");
    case BoxButton::kRetry:
      return StrLit("Retry");
    case BoxButton::kAbort:
      return StrLit("Abort");
    case BoxButton::kIgnore:
      return StrLit("Ignore");
  }
  return StrLit("");
}

MessageDisplay& CurrentMessageDisplay() { return *S().display; }

void SetMessageDisplay(MessageDisplay* display) {
  S().display = display ? display : &S().no_display;
}

// With the built-in 0011 "Yy,Nn", field 1 gives 'Y' and field 2 gives 'N'; a language file's 0011
// with an empty field falls back to these same letters.
char PositiveAnswer() { return AnswerLetter(1, 'Y'); }
char NegativeAnswer() { return AnswerLetter(2, 'N'); }

char ShowMessage(StrRef text, StrRef title, int kind) {
  StrAreaScope scope;
  // A status text shows as an empty box, and a status or empty title becomes the kind's default
  // title.
  if (text.IsStatus()) text = StrLit("");
  if (title.IsStatus() || title.empty()) title = Message(DefaultTitle(kind));
  BeforeWait();
  switch (CurrentMessageDisplay().MessageBox(text, title, kind)) {
    case BoxButton::kOk:
    case BoxButton::kRetry:
    case BoxButton::kYes:
      return PositiveAnswer();
    case BoxButton::kNo:
      return NegativeAnswer();
    case BoxButton::kCancel:
    case BoxButton::kAbort:
    case BoxButton::kIgnore:
      break;
  }
  return kAnswerCancel;
}

// Without an installed display a kBoxYesNo box answers Yes, while the kBoxNoYes box of
// AskYesDefaultNo answers No.
bool AskYes(StrRef text) { return ShowMessage(text, StrLit(""), kBoxYesNo) == PositiveAnswer(); }

bool AskYesDefaultNo(StrRef text) {
  return ShowMessage(text, StrLit(""), kBoxNoYes) == PositiveAnswer();
}

void ShowStatus(Status code) {
  // 0xFFFF means the latched code; with nothing latched there is nothing to show and nothing is
  // recorded.
  if (code == kNothing && LatchedCode() == 0) return;
  StrAreaScope scope;
  const uint16_t shown = code == kNothing ? LatchedCode() : code.code();
  const bool error = Status(shown).IsError();
  SessionFailureRecord(shown);
  // A value refused (126) is no failure of the program: the user is asked to check it.
  const uint16_t title = error                   ? kErrorTitleMessage
                         : shown == kBadUserData ? kCheckTitleMessage
                                                 : kWarningTitleMessage;
  // ErrorReportText appends the current detail text, which DetailClear then empties so the next
  // report does not repeat it.
  ShowMessage(ErrorReportText(shown), Message(title), error ? kBoxError : kBoxWarning);
  DetailClear();
}

}  // namespace engine
