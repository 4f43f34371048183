// The engine's text encoding, Windows-1252, written out as UTF-8 for the files a user reads on
// this platform. Pure byte conversion: no state, no failure.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// `text` (Windows-1252) as UTF-8: bytes below 0x80 stay as they are (control bytes included),
// every other byte becomes the UTF-8 form of its character (0x80 "€" is E2 82 AC, 0xE1 "á" is
// C3 A1); the five bytes the code page leaves undefined become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace engine
