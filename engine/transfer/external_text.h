// The text of an external file as a transfer reads and writes it: its encoding (UTF-8 unless the
// transfer declares Windows-1252 with ENCODING$), taken to and from the engine's Windows-1252,
// and the check of each value an import reads against the field it goes to. An import checks
// every line with these before it stores any, and a refusal names the file, the line, the column
// and the value ("journal.csv line 4, column 1: 20261345 is not a date").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text_encoding.h"
#include "engine/data/dictionary.h"

namespace engine {

// TextEncoding, and EncodingFromName for the encoding ENCODING$ names, are the core's
// (text_encoding.h).

// UTF-8's byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the byte-order mark that begins `data` in the encoding (3 for UTF-8's, else 0).
size_t ByteOrderMarkLength(std::string_view data, TextEncoding encoding);

// `bytes` in the encoding taken to Windows-1252 into *out. False, with *problem saying what
// ("\xC3 is not UTF-8 text", "U+0141 is a character Windows-1252 cannot hold"), for a byte sequence
// the encoding does not allow (in Windows-1252 the five bytes it leaves undefined) or a character
// Windows-1252 cannot hold.
bool DecodeExternal(std::string_view bytes, TextEncoding encoding, std::string* out,
                    std::string* problem);

// Windows-1252 `text` written in the encoding.
std::string EncodeExternal(std::string_view text, TextEncoding encoding);

// Whether field `def` holds whole dates (YYYYMMDD), which a CSV dialect writes in its own form; a
// shorter date field holds digits.
bool DateField(const FieldDef& def);

// Whether `value` (Windows-1252, as the external file gave it) may be stored in field `def`:
// dates are real dates YYYYMMDD (or empty), numbers plain numbers with no more decimals than the
// type keeps, logical values empty, 0 or 1, digit texts digits; no value holds a control byte but
// a text's line ends, and a text is no longer than the field. False with *problem naming the value
// otherwise. Whether a number's whole digits fit the width is the stored form's concern
// (FormatStored).
bool ValueFitsField(const FieldDef& def, std::string_view value, std::string* problem);

// A value as a refusal shows it (a long one by its beginning and its length): control bytes, and
// bytes at or above 0x80 when `raw`, written as \xNN.
std::string ShownValue(std::string_view value, bool raw = false);

// Where an input was refused and why: line and column are 1-based; column 0 when the refusal is
// about the whole line.
struct InputFault {
  uint32_t line = 0;
  uint16_t column = 0;
  std::string problem;
};
// "<file name> line <n>, column <c>: <problem>" (the file's name without its folders).
std::string InputFaultText(std::string_view path, const InputFault& fault);

}  // namespace engine
