// The encoding of the text a device receives. The engine's text is Windows-1252; a device that
// writes UTF-8 (a file, a PDF) takes text that already reads as UTF-8 as it is, so that a value
// that came in as UTF-8 is not encoded twice. The rule is the same for every device.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Whether `bytes` read as UTF-8: they hold a byte from 0x80 up and are whole, shortest-form UTF-8
// characters. Any other text is Windows-1252.
bool ReadsAsUtf8(std::string_view bytes);
// `bytes` as UTF-8: kept when they read as UTF-8, else taken from Windows-1252.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace engine
