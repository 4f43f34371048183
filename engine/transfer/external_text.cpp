// External text: encodings, the checks of imported values, and the text of a refusal.
#include "engine/transfer/external_text.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/str_ref.h"
#include "engine/core/text_ops.h"
#include "engine/lang/dates.h"
#include "engine/lang/field_types.h"
#include "engine/ui/cp1252.h"

namespace engine {

namespace {

// C0 control bytes and DEL only. Bytes at or above 0x80 are not control bytes here.
bool ControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The bytes from `at` that make the character refused: the lead byte and its continuation bytes.
std::string_view RefusedBytes(std::string_view bytes, size_t at) {
  // Takes at most four bytes: the lead byte and following bytes of the form 10xxxxxx. For C3 28,
  // only C3 is shown.
  size_t end = at + 1;
  while (end < bytes.size() && end < at + 4 &&
         (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
    ++end;
  }
  return bytes.substr(at, end - at);
}

// A plain number: an optional sign, digits and at most one point; *decimals receives the digits
// after the point, trailing zeros left out.
bool PlainNumber(std::string_view text, uint16_t* decimals) {
  // The sign is dropped first. A lone "-" has no digit and is refused by the final check.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  bool digit = false;
  size_t point = std::string_view::npos;
  // A second point, or any byte other than a digit or point, refuses the text: "1.2.3" is not a
  // number.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && point == std::string_view::npos) {
      point = i;
    } else {
      return false;
    }
  }
  *decimals = 0;
  // Trailing zeros after the point are not counted: "12.500" gives 1 decimal, and "5." gives 0.
  if (point != std::string_view::npos) {
    std::string_view after = text.substr(point + 1);
    while (!after.empty() && after.back() == '0') after.remove_suffix(1);
    *decimals = static_cast<uint16_t>(after.size());
  }
  // A number needs at least one digit, so "." and "" are refused.
  return digit;
}

}  // namespace

// Only UTF-8 has a mark here. For Windows-1252 the result is always 0.
size_t ByteOrderMarkLength(std::string_view data, TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 && data.starts_with(kUtf8ByteOrderMark)
             ? kUtf8ByteOrderMark.size()
             : 0;
}

bool DecodeExternal(std::string_view bytes, TextEncoding encoding, std::string* out,
                    std::string* problem) {
  out->clear();
  out->reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    // Each byte is checked by mapping it to Unicode and back. A byte with no way back is refused.
    if (encoding == TextEncoding::kWindows1252) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (UnicodeToCp1252(Cp1252ToUnicode(byte)) < 0) {
        *problem = ShownValue(bytes.substr(at, 1), true) + " is no Windows-1252 character";
        return false;
      }
      out->push_back(bytes[at++]);
      continue;
    }
    // `at` is kept because DecodeUtf8 moves it. The problem then shows the sequence from its lead
    // byte.
    const size_t start = at;
    char32_t code = 0;
    if (!DecodeUtf8(bytes, &at, &code)) {
      *problem = ShownValue(RefusedBytes(bytes, start), true) + " is not UTF-8 text";
      return false;
    }
    const int byte = UnicodeToCp1252(code);
    if (byte < 0) {
      char text[32];
      // %04X pads the code point to at least four hex digits: 0x141 gives "U+0141".
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
      // The character itself cannot be shown in the engine's text: its code point is.
      *problem = std::string(text) + " is a character Windows-1252 cannot hold";
      return false;
    }
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

std::string EncodeExternal(std::string_view text, TextEncoding encoding) {
  // Any encoding other than Windows-1252 is written as UTF-8.
  return encoding == TextEncoding::kWindows1252 ? std::string(text) : Cp1252ToUtf8(text);
}

bool DateField(const FieldDef& def) {
  return (def.type == 'D' || def.type == 'F') && def.length >= 8;
}

bool ValueFitsField(const FieldDef& def, std::string_view value, std::string* problem) {
  const std::string shown = ShownValue(value);
  // A text may hold lines; no other value holds a control character.
  const bool lines =
      !TypeIsNumber(def.type) && std::string_view("DFLBC").find(def.type) == std::string_view::npos;
  const auto refused = [lines](char c) {
    return ControlByte(c) && !(lines && (c == '\n' || c == '\r'));
  };
  // Control bytes are checked on the untrimmed value, before the blank test, so a value of blanks
  // and a tab is refused.
  if (std::any_of(value.begin(), value.end(), refused)) {
    *problem = shown + " holds a control character";
    return false;
  }
  const std::string_view trimmed = TrimBlanks(value);
  // A value of blanks only passes for every type.
  if (trimmed.empty()) return true;
  if (TypeIsNumber(def.type)) {
    uint16_t decimals = 0;
    if (!PlainNumber(trimmed, &decimals)) {
      *problem = shown + " is not a number";
      return false;
    }
    // The decimals are counted after trailing zeros are dropped, so "1.50" fits a type that keeps
    // one decimal.
    if (decimals > TypeDecimals(def.type)) {
      *problem = shown + " has more than " + std::to_string(TypeDecimals(def.type)) + " decimals";
      return false;
    }
    return true;
  }
  switch (def.type) {
    case 'D':
    case 'F': {
      Date date;
      // A date field of 8 or more is parsed by DateFromText. A shorter one needs exactly `length`
      // digits: length 6 takes "202601" but not "20261".
      const bool valid = def.length >= 8
                             ? DateFromText(StrView(trimmed), &date)
                             : trimmed.size() == def.length &&
                                   std::all_of(trimmed.begin(), trimmed.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
      if (!valid) *problem = shown + " is not a date";
      return valid;
    }
    case 'L':
      if (trimmed != "0" && trimmed != "1") {
        *problem = shown + " is not 0 or 1";
        return false;
      }
      return true;
    case 'B':
    case 'C':
      // Digit texts also allow blanks. They then go on to the length check, which numbers, dates
      // and logical values never reach.
      if (!std::all_of(trimmed.begin(), trimmed.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ' '; })) {
        *problem = shown + " is not made of digits";
        return false;
      }
      break;
    default:
      break;
  }
  // Trailing blanks are not counted against the length, but leading blanks are.
  std::string_view text = value;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > def.length) {
    *problem = shown + " is longer than the field's " + std::to_string(def.length) + " characters";
    return false;
  }
  return true;
}

std::string ShownValue(std::string_view value, bool raw) {
  // A long value is shown by its beginning and its length.
  constexpr size_t kShownLength = 60;
  std::string shown;
  // Values up to 80 bytes are shown whole. Longer ones show their first 60 bytes and the total:
  // 100 bytes gives the 60 bytes then "... (100 characters)".
  if (value.size() > kShownLength + 20) {
    shown = ShownValue(value.substr(0, kShownLength), raw) + "... (" +
            std::to_string(value.size()) + " characters)";
    return shown;
  }
  for (const char c : value) {
    // With `raw`, bytes at or above 0x80 are escaped too, since they are not yet Windows-1252
    // text.
    if (ControlByte(c) || (raw && static_cast<unsigned char>(c) >= 0x80)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string InputFaultText(std::string_view path, const InputFault& fault) {
  // Folders before the last '/' or '\' are dropped, whichever separator the path uses.
  const size_t slash = path.find_last_of("/\\");
  std::string text(slash == std::string_view::npos ? path : path.substr(slash + 1));
  text += " line " + std::to_string(fault.line);
  // Column 0 means the whole line, so no column is written.
  if (fault.column != 0) text += ", column " + std::to_string(fault.column);
  return text + ": " + fault.problem;
}

}  // namespace engine
