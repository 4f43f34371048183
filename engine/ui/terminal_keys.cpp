// Terminal input to keys: the key-code table of the terminal library, control characters, Alt
// by an Esc prefix, and characters taken into Windows-1252.
#include "engine/ui/terminal_keys.h"

#include <curses.h>

#include <array>

#include "engine/ui/cp1252.h"

namespace engine {

namespace {

// Decode reads this byte either as a plain Escape key or as the start of an Alt prefix, depending
// on what follows it.
constexpr uint32_t kEsc = 27;
// 29 lies outside the 1..26 range that ControlKey turns into Ctrl and a letter, so ControlKey
// names it on its own as Ctrl with kVkCloseBracket.
constexpr uint32_t kScannerPrefix = 29;  // Ctrl+]

// With no character given, WindowModel::Input pushes only a kKeyDown for the key and no kChar.
constexpr KeyInput Key(uint16_t vk, uint16_t mods = 0, char ch = 0) { return {vk, mods, ch}; }
// n counts from 1. For example, Function(10) is 0x70 + 9 = 0x79, which is kVkF10, and Function(12)
// gives kVkF12.
constexpr KeyInput Function(int n) { return Key(static_cast<uint16_t>(kVkF1 + n - 1)); }

struct CodeKey {
  int32_t code;
  KeyInput key;
};

// The terminal library's own key codes.
constexpr CodeKey kCodeKeys[] = {
    {KEY_UP, Key(kVkUp)},
    {KEY_DOWN, Key(kVkDown)},
    {KEY_LEFT, Key(kVkLeft)},
    {KEY_RIGHT, Key(kVkRight)},
    {KEY_HOME, Key(kVkHome)},
    {KEY_END, Key(kVkEnd)},
    {KEY_A1, Key(kVkHome)},
    {KEY_A3, Key(kVkPrior)},
    {KEY_C1, Key(kVkEnd)},
    {KEY_C3, Key(kVkNext)},
    {KEY_PPAGE, Key(kVkPrior)},
    {KEY_NPAGE, Key(kVkNext)},
    {KEY_IC, Key(kVkInsert)},
    {KEY_DC, Key(kVkDelete)},
    {KEY_BACKSPACE, Key(kVkBack, 0, 8)},
    {KEY_ENTER, Key(kVkReturn, 0, '\r')},
    {KEY_BTAB, Key(kVkTab, kModShift, '\t')},
    {KEY_SHOME, Key(kVkHome, kModShift)},
    {KEY_SEND, Key(kVkEnd, kModShift)},
};

// Raw escape sequences and the key each one stands for, handed out by ExtraKeySequences. Terminals
// spell the same key in different ways, so several entries share one key; Ctrl+End, for instance,
// has three.
constexpr ExtraKeySequence kExtraSequences[] = {
    {"\033[1;5F", Key(kVkEnd, kModCtrl)},
    {"\033[4;5~", Key(kVkEnd, kModCtrl)},
    {"\033[8^", Key(kVkEnd, kModCtrl)},
    {"\033[5;5~", Key(kVkPrior, kModCtrl)},
    {"\033[6;5~", Key(kVkNext, kModCtrl)},
    {"\033[5^", Key(kVkPrior, kModCtrl)},
    {"\033[6^", Key(kVkNext, kModCtrl)},
    {"\033[Z", Key(kVkTab, kModShift, '\t')},
    {"\033OP", Function(1)},
    {"\033OQ", Function(2)},
    {"\033OR", Function(3)},
    {"\033OS", Function(4)},
    {"\033[11~", Function(1)},
    {"\033[12~", Function(2)},
    {"\033[13~", Function(3)},
    {"\033[14~", Function(4)},
    {"\033[[A", Function(1)},
    {"\033[[B", Function(2)},
    {"\033[[C", Function(3)},
    {"\033[[D", Function(4)},
    {"\033[[E", Function(5)},
    {"\033[15~", Function(5)},
    {"\033[17~", Function(6)},
    {"\033[18~", Function(7)},
    {"\033[19~", Function(8)},
    {"\033[20~", Function(9)},
    {"\033[21~", Function(10)},
    {"\033[23~", Function(11)},
    {"\033[24~", Function(12)},
    {"\033[A", Key(kVkUp)},
    {"\033[B", Key(kVkDown)},
    {"\033[C", Key(kVkRight)},
    {"\033[D", Key(kVkLeft)},
    {"\033OA", Key(kVkUp)},
    {"\033OB", Key(kVkDown)},
    {"\033OC", Key(kVkRight)},
    {"\033OD", Key(kVkLeft)},
    {"\033[H", Key(kVkHome)},
    {"\033[F", Key(kVkEnd)},
    {"\033OH", Key(kVkHome)},
    {"\033OF", Key(kVkEnd)},
    {"\033[1~", Key(kVkHome)},
    {"\033[4~", Key(kVkEnd)},
    {"\033[7~", Key(kVkHome)},
    {"\033[8~", Key(kVkEnd)},
    {"\033[2~", Key(kVkInsert)},
    {"\033[3~", Key(kVkDelete)},
    {"\033[5~", Key(kVkPrior)},
    {"\033[6~", Key(kVkNext)},
};

// Capability names and the Ctrl-modified key each one stands for, handed out by
// ExtraKeyCapabilities.
constexpr ExtraKeyCapability kExtraCapabilities[] = {
    {"kEND5", Key(kVkEnd, kModCtrl)},   {"kHOM5", Key(kVkHome, kModCtrl)},
    {"kUP5", Key(kVkUp, kModCtrl)},     {"kDN5", Key(kVkDown, kModCtrl)},
    {"kLFT5", Key(kVkLeft, kModCtrl)},  {"kRIT5", Key(kVkRight, kModCtrl)},
    {"kDC5", Key(kVkDelete, kModCtrl)}, {"kPRV5", Key(kVkPrior, kModCtrl)},
    {"kNXT5", Key(kVkNext, kModCtrl)},
};

// A control character as the key that sends it; false for none.
bool ControlKey(uint32_t ch, KeyInput* key) {
  // CR and LF both become Return carrying '\r', so either line ending reaches the model as the
  // same key and character.
  switch (ch) {
    case '\r':
    case '\n':
      *key = Key(kVkReturn, 0, '\r');
      return true;
    case '\t':
      *key = Key(kVkTab, 0, '\t');
      return true;
    case kEsc:
      *key = Key(kVkEscape, 0, static_cast<char>(kEsc));
      return true;
    // Both backspace bytes carry character 8, the one byte EditChar treats as an erase.
    case 8:
    case 127:
      *key = Key(kVkBack, 0, 8);
      return true;
    case kScannerPrefix:
      *key = Key(kVkCloseBracket, kModCtrl, static_cast<char>(kScannerPrefix));
      return true;
    // NUL gives no key, so Decode leaves the input in its default state.
    case 0:
      return false;
    default:
      break;
  }
  // Bytes 1..26 become Ctrl plus a letter: 1 gives 'A' and 3 gives 'C' with Ctrl and character 3.
  // Bytes 8, 9, 10, 13 and 27 are taken by the cases above before they get here.
  if (ch >= 1 && ch <= 26) {
    *key = Key(static_cast<uint16_t>('A' + ch - 1), kModCtrl, static_cast<char>(ch));
    return true;
  }
  *key = Key(0, kModCtrl, static_cast<char>(ch));
  return true;
}

}  // namespace

std::span<const ExtraKeySequence> ExtraKeySequences() { return kExtraSequences; }
std::span<const ExtraKeyCapability> ExtraKeyCapabilities() { return kExtraCapabilities; }

// The search order is the function keys, then the fixed table, then bound_. Because of this, an
// entry in bound_ cannot override a fixed code. KEY_F(5) minus KEY_F0 is 5, which gives
// Function(5).
bool TerminalKeyDecoder::KeyOfCode(int32_t code, KeyInput* key) const {
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    *key = Function(code - KEY_F0);
    return true;
  }
  // The scan is linear and the first match wins. Several codes share a key; KEY_A3 and KEY_PPAGE
  // both give PgUp.
  for (const CodeKey& k : kCodeKeys) {
    if (k.code == code) {
      *key = k.key;
      return true;
    }
  }
  auto it = bound_.find(code);
  if (it == bound_.end()) return false;
  *key = it->second;
  return true;
}

TerminalInput TerminalKeyDecoder::Decode(const TerminalRead& first,
                                         const std::function<TerminalRead()>& next) const {
  TerminalInput input;
  switch (first.kind) {
    case TerminalRead::Kind::kNone:
      return input;
    case TerminalRead::Kind::kKey: {
      const int32_t code = static_cast<int32_t>(first.value);
      // Mouse and resize reports come back as bare kinds without a key. A code known to none of
      // the tables leaves the input in its default state.
      if (code == KEY_MOUSE) {
        input.kind = TerminalInput::Kind::kMouse;
      } else if (code == KEY_RESIZE) {
        input.kind = TerminalInput::Kind::kResize;
      } else if (KeyOfCode(code, &input.key)) {
        input.kind = TerminalInput::Kind::kKey;
      }
      return input;
    }
    case TerminalRead::Kind::kChar:
      break;
  }
  const uint32_t ch = first.value;
  // next() supplies the following read. If that read is not part of this key, it is handed back in
  // `unread` so the caller can act on it.
  if (ch == kEsc) {
    // Esc and, waiting already, what it prefixes: Alt and that key.
    const TerminalRead after = next();
    // A plain Escape is the answer unless the following read turns it into Alt and a key.
    input.kind = TerminalInput::Kind::kKey;
    input.key = Key(kVkEscape, 0, static_cast<char>(kEsc));
    KeyInput key;
    if (after.kind == TerminalRead::Kind::kKey) {
      if (KeyOfCode(static_cast<int32_t>(after.value), &key)) {
        // Esc followed by a key code becomes that key with Alt added; Esc and then KEY_UP gives Up
        // with Alt. The character is dropped, so no kChar follows.
        input.key = Key(key.vk, static_cast<uint16_t>(key.mods | kModAlt));
      } else {
        input.unread = after;
      }
    } else if (after.kind == TerminalRead::Kind::kChar && after.value >= 32 && after.value != 127) {
      const int byte = UnicodeToCp1252(after.value);
      input.key = Key(byte >= 0 ? CharKey(static_cast<char>(byte)).vk : 0, kModAlt);
    } else {
      input.unread = after;
    }
    return input;
  }
  if (ch < 32 || ch == 127) {
    if (ControlKey(ch, &input.key)) input.kind = TerminalInput::Kind::kKey;
    return input;
  }
  // A negative answer means there is no Windows-1252 form. The input is then refused rather than
  // dropped, so the host can beep.
  const int byte = UnicodeToCp1252(ch);
  if (byte < 0) {
    input.kind = TerminalInput::Kind::kRefused;
    return input;
  }
  input.kind = TerminalInput::Kind::kKey;
  input.key = CharKey(static_cast<char>(byte));
  return input;
}

}  // namespace engine
