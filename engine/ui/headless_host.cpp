// The headless WindowHost: the script of keys and answers, the close-when-done rule, the
// record of message boxes and the screen log.
#include "engine/ui/headless_host.h"

#include <memory>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/text_ops.h"
#include "engine/ui/cp1252.h"
#include "engine/ui/screen_render.h"

namespace engine {

namespace {

// Why a script line is refused (the empty text: it is not).
constexpr std::string_view kGoodLine;
constexpr std::string_view kNoKey = "names no key";
constexpr std::string_view kNotUtf8 = "is not UTF-8 text";
constexpr std::string_view kNoCp1252Form = "types a character that Windows-1252 cannot hold";
constexpr std::string_view kNoControl =
    "names no control number (click:1 to click:65535, click:ID:ROW for a list's row)";
constexpr std::string_view kNoWait = "names no wait in milliseconds (wait:0 to wait:65535)";

// A decimal number of 1 to 5 digits up to 65535.
bool ParseNumber(std::string_view digits, uint16_t* number) {
  // Caps the length at five digits so that the sum cannot overflow the 32-bit accumulator before
  // the range check; "65536" passes the digit loop as 65536 and is then refused, and a sign, a
  // space or an empty text is refused as well.
  if (digits.empty() || digits.size() > 5) return false;
  uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 0xFFFF) return false;
  *number = static_cast<uint16_t>(n);
  return true;
}

// One named key of the script: the name is matched without regard to ASCII case, and ch is the
// character the key also types, 0 for none.
struct KeyName {
  std::string_view name;
  uint16_t vk;
  uint16_t mods;
  char ch;
};

// The whole line must equal a name, so "Ctrl+End" never matches "End", and the order of the
// entries does not matter.
constexpr KeyName kKeyNames[] = {
    {"Enter", kVkReturn, 0, '\r'},
    {"Esc", kVkEscape, 0, 27},
    {"Tab", kVkTab, 0, '\t'},
    {"Shift+Tab", kVkTab, kModShift, '\t'},
    {"Space", kVkSpace, 0, ' '},
    {"Backspace", kVkBack, 0, 8},
    {"Del", kVkDelete, 0, 0},
    {"Up", kVkUp, 0, 0},
    {"Down", kVkDown, 0, 0},
    {"Left", kVkLeft, 0, 0},
    {"Right", kVkRight, 0, 0},
    {"PgUp", kVkPrior, 0, 0},
    {"PgDn", kVkNext, 0, 0},
    {"Home", kVkHome, 0, 0},
    {"End", kVkEnd, 0, 0},
    {"Ctrl+End", kVkEnd, kModCtrl, 0},
    {"Ctrl+PgUp", kVkPrior, kModCtrl, 0},
    {"Ctrl+PgDn", kVkNext, kModCtrl, 0},
    {"Ctrl+N", 'N', kModCtrl, 14},
    {"Ctrl+]", kVkCloseBracket, kModCtrl, 29},
};
// F1 to F12 are accepted as key names.
constexpr uint16_t kFunctionKeys = 12;

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsAlnumByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Drops CR, spaces and tabs at the end and spaces and tabs at the start; "text:" lines are taken
// before this, so the blanks they type survive.
std::string_view TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

}  // namespace

HeadlessHost::HeadlessHost() = default;
HeadlessHost::~HeadlessHost() = default;

// ---- The script ------------------------------------------------------------------------

void HeadlessHost::QueueAnswer(BoxButton answer) {
  Entry e;
  e.kind = Entry::Kind::kAnswer;
  e.answer = answer;
  script_.push_back(e);
}

void HeadlessHost::QueueKey(const KeyInput& key) {
  Entry e;
  e.key = key;
  script_.push_back(e);
}

void HeadlessHost::QueueText(std::string_view text) {
  Entry e;
  e.kind = Entry::Kind::kText;
  e.text = text;
  script_.push_back(e);
}

void HeadlessHost::QueueClick(uint16_t id) {
  Entry e;
  e.kind = Entry::Kind::kClick;
  e.id = id;
  script_.push_back(e);
}

std::string_view HeadlessHost::ParseLine(std::string_view raw, Entry* entry, bool* skip) {
  *skip = false;
  // Tested on the untrimmed line so that "text: ab " types a space, "ab" and a space; only CR and
  // LF are cut from its end before the text is converted to Windows-1252.
  if (StartsNoCase(raw, "text:")) {
    std::string_view text = raw.substr(5);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    entry->kind = Entry::Kind::kText;
    return Cp1252FromUtf8(text, &entry->text) ? kGoodLine : kNoCp1252Form;
  }
  const std::string_view line = TrimLine(raw);
  // Blank lines and comment lines queue nothing but are still counted by QueueScript, so the error
  // numbers match the lines of the file.
  if (line.empty() || line.front() == '#') {
    *skip = true;
    return kGoodLine;
  }
  if (!IsUtf8(line)) return kNotUtf8;
  // "click:12:3" gives control 12, row 3; "rclick:" is checked too and marks a right click, and
  // its prefix is one character longer, hence 7 or 6.
  if (StartsNoCase(line, "click:") || StartsNoCase(line, "rclick:")) {
    // click:ID, or click:ID:ROW for a row of a list; rclick:ID:ROW right-clicks a row.
    entry->kind = Entry::Kind::kClick;
    entry->right = StartsNoCase(line, "rclick:");
    std::string_view rest = line.substr(entry->right ? 7 : 6);
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      uint16_t row = 0;
      if (!ParseNumber(rest.substr(colon + 1), &row)) return kNoControl;
      entry->row = row;
      rest = rest.substr(0, colon);
    }
    return ParseNumber(rest, &entry->id) ? kGoodLine : kNoControl;
  }
  // The wait reuses the id field for its milliseconds.
  if (StartsNoCase(line, "wait:")) {
    entry->kind = Entry::Kind::kWait;
    return ParseNumber(line.substr(5), &entry->id) ? kGoodLine : kNoWait;
  }
  // Set before the key name is known; a refused line is dropped by every caller, so a kind left
  // behind by a failed match is never used.
  entry->kind = Entry::Kind::kKey;
  for (const KeyName& k : kKeyNames) {
    if (EqualNoCase(line, k.name)) {
      entry->key = KeyInput{k.vk, k.mods, k.ch};
      return kGoodLine;
    }
  }
  // F followed by one or two digits: "f10" gives kVkF1 + 9, while "F0", "F13" and "F1x" are
  // refused.
  if (line.size() >= 2 && AsciiUpper(line[0]) == 'F' && line.size() <= 3) {
    uint16_t n = 0;
    for (char c : line.substr(1)) {
      if (c < '0' || c > '9') return kNoKey;
      n = static_cast<uint16_t>(n * 10 + (c - '0'));
    }
    if (n < 1 || n > kFunctionKeys) return kNoKey;
    entry->key = KeyInput{static_cast<uint16_t>(kVkF1 + n - 1), 0, 0};
    return kGoodLine;
  }
  // Exactly one letter or digit after "Alt+": "alt+q" becomes 'Q' with the Alt modifier and types
  // no character.
  if (line.size() == 5 && StartsNoCase(line, "Alt+") && IsAlnumByte(line[4])) {
    entry->key = KeyInput{static_cast<uint16_t>(AsciiUpper(line[4])), kModAlt, 0};
    return kGoodLine;
  }
  return kNoKey;
}

bool HeadlessHost::QueueLine(std::string_view line) {
  Entry entry;
  bool skip = false;
  // A refused line queues nothing and its reason is not passed on.
  if (!ParseLine(line, &entry, &skip).empty()) return false;
  if (!skip) script_.push_back(entry);
  return true;
}

Status HeadlessHost::QueueScript(std::string_view script, ScriptError* error) {
  std::vector<Entry> entries;
  size_t number = 0;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    ++number;
    Entry entry;
    bool skip = false;
    const std::string_view reason = ParseLine(script.substr(start, end - start), &entry, &skip);
    if (!reason.empty()) {
      if (error) *error = ScriptError{number, reason};
      return kBadInputData;
    }
    if (!skip) entries.push_back(entry);
    start = end + 1;
  }
  script_.insert(script_.end(), entries.begin(), entries.end());
  return kOk;
}

Status HeadlessHost::LoadScriptFile(std::string_view path, ScriptError* error) {
  std::unique_ptr<File> file;
  if (CurrentFileSystem().Open(path, kOpenRead, &file) != kOk) return kFileNotFound;
  std::string text;
  char buffer[4096];
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    // A read failure is reported like a missing file.
    if (file->Read(offset, buffer, &got) != kOk) return kFileNotFound;
    if (got == 0) break;
    text.append(buffer, got);
    offset += got;
  }
  return QueueScript(text, error);
}

// A text entry is typed one character at a time, and a click looks for its control in the
// top-level window that has the keys; an id that names no control there is ignored without a word.
void HeadlessHost::Feed(WindowModel& model, const Entry& entry) {
  switch (entry.kind) {
    case Entry::Kind::kKey:
      model.Input(entry.key);
      break;
    case Entry::Kind::kText:
      for (char c : entry.text) model.Input(CharKey(c));
      break;
    case Entry::Kind::kClick: {
      const WinHandle window = model.TopLevelOf(model.KeyTarget());
      const WinHandle control = model.FindControl(window, entry.id);
      if (control != kNoWindow && entry.row >= 0 && entry.right) {
        model.RightClickListEntry(control, entry.row);
      } else if (control != kNoWindow && entry.row >= 0) {
        model.ClickListEntry(control, entry.row, false);
      } else if (control != kNoWindow) {
        model.Click(control);
      }
      break;
    }
    case Entry::Kind::kWait:
      // With manual ticks the clock is moved forward instead of really sleeping.
      if (manual_ticks_) {
        AdvanceTicks(entry.id);
      } else {
        PauseMilliseconds(entry.id);
      }
      break;
    case Entry::Kind::kAnswer:
      break;  // never fed: an answer waits for its box
  }
}

// When the script is used up and the loop waits for an event, it closes the active window; if that
// same window is still active on the next wait, the close was refused and a quit is posted, so a
// run never waits forever.
bool HeadlessHost::PullInput(WindowModel& model, InputWait wait) {
  // An answer waits for its message box: to the event loop it is no input.
  if (!script_.empty() && script_.front().kind != Entry::Kind::kAnswer) {
    // A poll does not log, so the log only shows the screens at which the program really waited.
    if (wait != InputWait::kPoll) LogScreen(model);
    const Entry entry = script_.front();
    script_.pop_front();
    last_closed_ = kNoWindow;
    Feed(model, entry);
    return true;
  }
  if (wait != InputWait::kForEvent) return false;
  LogScreen(model);
  model.CancelMenu();  // closing the window leaves the menu first
  const WinHandle active = model.TopLevelOf(model.KeyTarget());
  if (active == kNoWindow || active == last_closed_) {
    model.PostEvent(HostEvent{EventKind::kQuit, kNoWindow, 0, 0, 0, 0});
    return true;
  }
  last_closed_ = active;
  model.PostEvent(HostEvent{EventKind::kClose, active, 0, 0, 0, 0});
  return true;
}

// ---- Message boxes ---------------------------------------------------------------------

BoxButton HeadlessHost::ShowBox(WindowModel& model, StrRef text, StrRef title, int kind) {
  // Without a usable answer the box takes its default button: an answer the box does not offer, or
  // a script that ends, leaves the default in place.
  const BoxStyle style = MessageBoxStyle(kind);
  model.BoxShow(text, title, kind);
  LogScreen(model);
  BoxButton answer = style.default_button();
  bool answered = false;
  while (!answered && !script_.empty()) {
    const Entry entry = script_.front();
    script_.pop_front();
    last_closed_ = kNoWindow;  // the user did something: a close may be refused once more
    switch (entry.kind) {
      case Entry::Kind::kAnswer:
        if (style.Has(entry.answer)) answer = entry.answer;
        answered = true;
        break;
      case Entry::Kind::kText:
        // The characters after the one that answered the box are dropped along with the rest of
        // that entry.
        for (char c : entry.text) {
          if (model.BoxKey(CharKey(c), &answer)) {
            answered = true;
            break;
          }
        }
        break;
      case Entry::Kind::kKey: {
        const int focused = model.box().focused;
        answered = model.BoxKey(entry.key, &answer);
        // A key that only moves the focus between buttons logs the screen again, so the new focus
        // can be seen.
        if (!answered && model.box().focused != focused) LogScreen(model);
        break;
      }
      // Clicks and waits scripted while a box is open are used up without effect.
      case Entry::Kind::kClick:
      case Entry::Kind::kWait:
        break;
    }
  }
  // Recorded before BoxHide, while the model still holds the box's title and text.
  boxes_.push_back(MessageBoxRecord{model.box().title, model.box().text, kind, answer});
  model.BoxHide();
  if (echo_) Echo(boxes_.back(), style);
  return answer;
}

// One line per box, "title: text", with the CRs of the text dropped; the chosen button is added in
// brackets only when the box had more than one to choose from.
void HeadlessHost::Echo(const MessageBoxRecord& box, const BoxStyle& style) {
  std::string line;
  AppendUtf8(&line, box.title);
  line += ": ";
  std::string text;
  AppendUtf8(&text, box.text);
  for (char c : text) {
    if (c != '\r') line += c;
  }
  if (style.button_count > 1) {
    line += " [";
    line += BoxButtonCaption(box.answer).view();
    line += ']';
  }
  line += '\n';
  // An echo that cannot be written changes nothing for the program.
  (void)echo_->Write(0, std::span<const char>(line.data(), line.size()));
}

// ---- Time, screen and reset ------------------------------------------------------------

uint32_t HeadlessHost::TickCount() { return manual_ticks_ ? ticks_ : HostDriver::TickCount(); }

// An empty path turns the log off; otherwise the file is opened once to create it, and the path is
// kept only if that worked, while the handle itself is released at the end of the call.
Status HeadlessHost::SetScreenLog(std::string_view path) {
  screen_log_.clear();
  if (path.empty()) return kOk;
  std::unique_ptr<File> file;
  const Status status =
      CurrentFileSystem().Open(path, kOpenWrite | kOpenCreate | kOpenAppend, &file);
  if (status.ok()) screen_log_ = path;
  return status;
}

// Each screen gets a running number and is written in UTF-8 with CRLF line ends; the file is
// opened anew for each write, and a failed open drops that screen.
void HeadlessHost::LogScreen(const WindowModel& model) {
  if (screen_log_.empty()) return;
  std::string text;
  AppendUtf8(&text, "--- screen " + std::to_string(++screens_logged_) + "\n" + ScreenDump(model));
  std::string crlf;
  crlf.reserve(text.size() + 32);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::unique_ptr<File> file;
  if (CurrentFileSystem().Open(screen_log_, kOpenWrite | kOpenCreate | kOpenAppend, &file) != kOk) {
    return;
  }
  (void)file->Write(0, crlf);  // a log for tests: best-effort
}

// The screen log, its counter and the tick state are kept.
void HeadlessHost::Clear() {
  script_.clear();
  boxes_.clear();
  last_closed_ = kNoWindow;
}

}  // namespace engine
