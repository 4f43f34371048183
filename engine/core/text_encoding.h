// Windows-1252, the engine's text encoding, and the encodings a text takes outside the engine:
// the code page's table of Unicode characters, its text written as UTF-8, and the names by which
// a procedure or a transfer names an encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class TextEncoding : uint8_t { kUtf8, kWindows1252 };

// The encoding a name gives: empty, "UTF-8" or "UTF8" UTF-8; "WINDOWS-1252", "CP1252" or
// "1252" Windows-1252 (any case, blanks around it ignored). False for any other name.
bool EncodingFromName(std::string_view name, TextEncoding* encoding);

// The Unicode code point of a Windows-1252 byte; the five bytes the code page leaves undefined
// map to U+FFFD.
char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point; -1 when the code page has no such character (U+FFFD
// included).
int UnicodeToCp1252(char32_t code);
// Appends `text` (Windows-1252) to `out` as UTF-8.
void AppendUtf8(std::string* out, std::string_view text);
// `text` (Windows-1252) as UTF-8, whole: a character takes up to three bytes (the euro sign
// three), so the result may be three times as long as the text and longer than kMaxStrLen.
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace engine
