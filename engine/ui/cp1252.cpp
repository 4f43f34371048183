// UTF-8 decoded, and taken to Windows-1252.
#include "engine/ui/cp1252.h"

#include <utility>

namespace engine {

// The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
// four. A continuation byte or 0xF8 and above as lead fails. *at must be below text.size().
bool DecodeUtf8(std::string_view text, size_t* at, char32_t* code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    *code = lead;
    ++*at;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return false;
  }
  // A sequence cut short by the end of the text fails before any byte past it is read.
  if (*at + length > text.size()) return false;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(*at + i) & 0x3F);
  }
  // `least` rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and values
  // above U+10FFFF fail too.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *code = value;
  *at += length;
  return true;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t code = 0;
    if (!DecodeUtf8(text, &at, &code)) return false;
  }
  return true;
}

// Any sequence that does not decode makes the whole input count as Windows-1252, and it is copied
// unchanged with true, even after valid characters. A decoded character without a code page byte
// returns false at once.
bool Cp1252FromUtf8(std::string_view text, std::string* out) {
  std::string converted;
  converted.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t code = 0;
    if (!DecodeUtf8(text, &at, &code)) {
      *out = std::string(text);
      return true;
    }
    const int byte = UnicodeToCp1252(code);
    if (byte < 0) return false;
    converted += static_cast<char>(byte);
  }
  *out = std::move(converted);
  return true;
}

}  // namespace engine
