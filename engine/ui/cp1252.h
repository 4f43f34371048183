// UTF-8 taken back into Windows-1252, the engine's text encoding: typed characters and texts
// read on this platform. The code page's table and its way to UTF-8 are the core's
// (text_encoding.h).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/text_encoding.h"

namespace engine {

// Decodes the UTF-8 character at *at (moved past it) into *code; false, *at unchanged, when the
// bytes there are no whole, shortest-form UTF-8 character.
bool DecodeUtf8(std::string_view text, size_t* at, char32_t* code);
// Whether `text` is a sequence of whole UTF-8 characters.
bool IsUtf8(std::string_view text);
// `text` taken to Windows-1252: its UTF-8 sequences become their code page bytes, and a text
// that is no UTF-8 at all is taken as Windows-1252 already. False (and `out` unchanged) when a
// character has no Windows-1252 form.
bool Cp1252FromUtf8(std::string_view text, std::string* out);

}  // namespace engine
