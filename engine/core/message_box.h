// The standard message boxes of the engine: their kinds and buttons, the display that shows them
// (the window layer installs its current host; before that, and without a user, a box answers
// its default button), and their answer letters (message 0011: the first byte of its first field
// is the positive answer, of its second field the negative one).
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// Message box kinds: the icon and buttons a box shows. Any other number is a box without an
// icon and with an OK button.
inline constexpr int kBoxInformation = 0;  // information icon, OK
inline constexpr int kBoxWarning = 1;      // warning icon, OK
inline constexpr int kBoxOkCancel = 2;     // information icon, OK and Cancel
inline constexpr int kBoxError = 3;        // error icon, OK
inline constexpr int kBoxRetryCancel = 4;  // error icon, Retry and Cancel
inline constexpr int kBoxYesNo = 5;        // information icon, Yes and No
inline constexpr int kBoxYesNoCancel = 6;  // information icon, Yes, No and Cancel
inline constexpr int kBoxNoYes = 7;        // warning icon, Yes and No, No the default

enum class BoxButton : uint8_t { kOk, kCancel, kYes, kNo, kRetry, kAbort, kIgnore };
enum class BoxIcon : uint8_t { kNone, kInformation, kWarning, kError };

// What a box of one kind shows, and which of its buttons Enter chooses.
struct BoxStyle {
  BoxIcon icon = BoxIcon::kNone;
  uint8_t button_count = 1;
  std::array<BoxButton, 3> buttons{BoxButton::kOk, BoxButton::kOk, BoxButton::kOk};
  uint8_t default_index = 0;

  BoxButton default_button() const { return buttons[default_index]; }
  bool Has(BoxButton button) const;
};
BoxStyle MessageBoxStyle(int kind);
// The caption of a button ("OK", "Cancel", "Yes" ...).
StrRef BoxButtonCaption(BoxButton button);

// What shows message boxes to the user.
class MessageDisplay {
 public:
  virtual ~MessageDisplay() = default;

  // Shows a modal message box with the text, the title, and the icon and buttons of `kind`;
  // answers the button the user chose (always one of the kind's buttons).
  virtual BoxButton MessageBox(StrRef text, StrRef title, int kind) = 0;
  // The process is about to end without unwinding (a failed invariant, a fatal signal): a
  // display that took over a screen gives it back as it found it. Safe to call more than once.
  virtual void ReleaseDisplay() {}
};

// The current display: the one set, else one that shows nothing and answers every box with its
// default button.
MessageDisplay& CurrentMessageDisplay();
// Sets the current display; null restores the default. The caller keeps ownership.
void SetMessageDisplay(MessageDisplay* display);

inline constexpr char kAnswerCancel = 3;

// The positive and negative answer letters of the current language.
char PositiveAnswer();
char NegativeAnswer();

// Shows a modal box of `kind` with the text and the title, or the
// kind's own title when `title` is empty (message 0013 for errors, 0012 for warnings and
// retries, 0014 otherwise). Answers the positive letter for OK, Retry and Yes, the negative
// letter for No, and kAnswerCancel for Cancel, Abort and Ignore.
char ShowMessage(StrRef text, StrRef title, int kind);
// Whether the answer to a Yes/No box with the text is the positive letter.
bool AskYes(StrRef text);
// The same for a question whose careless answer would do harm: No is the default (Enter and Esc
// answer it), Yes must be chosen.
bool AskYesDefaultNo(StrRef text);
// Shows ErrorReportText(code): an error box titled with message 0013 for a code of 128 or
// more, else a warning box titled with message 0012; then clears the detail text. A code of
// 0xFFFF with nothing latched shows nothing.
void ShowStatus(Status code);

}  // namespace engine
