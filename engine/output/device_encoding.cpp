// Telling UTF-8 text from Windows-1252 text, and writing either as UTF-8.
#include "engine/output/device_encoding.h"

#include <algorithm>

#include "engine/core/text_encoding.h"
#include "engine/ui/cp1252.h"

namespace engine {

bool ReadsAsUtf8(std::string_view bytes) {
  const bool multibyte = std::any_of(bytes.begin(), bytes.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return multibyte && IsUtf8(bytes);
}

std::string TextAsUtf8(std::string_view bytes) {
  return ReadsAsUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

}  // namespace engine
