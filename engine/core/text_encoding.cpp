// Windows-1252 to Unicode and back, to UTF-8, and the names of the encodings.
#include "engine/core/text_encoding.h"

#include <array>

#include "engine/core/text_ops.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

struct EncodingName {
  std::string_view name;
  TextEncoding encoding;
};
constexpr std::array<EncodingName, 6> kEncodingNames = {{
    {"", TextEncoding::kUtf8},
    {"UTF-8", TextEncoding::kUtf8},
    {"UTF8", TextEncoding::kUtf8},
    {"WINDOWS-1252", TextEncoding::kWindows1252},
    {"CP1252", TextEncoding::kWindows1252},
    {"1252", TextEncoding::kWindows1252},
}};

}  // namespace

// The name is trimmed of blanks and upper-cased in ASCII, then compared exactly, so " utf8 "
// matches "UTF8". On no match, false is returned and *encoding keeps its old value.
bool EncodingFromName(std::string_view name, TextEncoding* encoding) {
  const std::string upper = AsciiUpperText(TrimBlanks(name));
  for (const EncodingName& entry : kEncodingNames) {
    if (entry.name == upper) {
      *encoding = entry.encoding;
      return true;
    }
  }
  return false;
}

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// Returns the byte for a code point, or -1 when the code page has none. Code points below 0x80 and
// 0xA0..0xFF stand for themselves; every other one is looked up by a linear scan of the table, and
// a match at index i gives byte 0x80 + i.
int UnicodeToCp1252(char32_t code) {
  // Refused first because the table holds this value at more than one index: without this check
  // the scan would return the byte of the first such index.
  if (code == kReplacement) return -1;
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == code) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Every byte goes through Cp1252ToUnicode and is then written in the UTF-8 form for its size, one
// to three bytes. For example, 0xA9 gives u = 0xA9, which is below 0x800, so the output is 0xC0 |
// 2 = C2, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string* out, std::string_view text) {
  for (const char c : text) {
    const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(c));
    if (u < 0x80) {
      *out += static_cast<char>(u);
    } else if (u < 0x800) {
      *out += static_cast<char>(0xC0 | (u >> 6));
      *out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *out += static_cast<char>(0xE0 | (u >> 12));
      *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // This is only a lower bound, because each input byte yields one to three output bytes.
  out.reserve(text.size());
  AppendUtf8(&out, text);
  return out;
}

}  // namespace engine
