// Delimited values, input lines and the code page 850 translation.
#include "engine/transfer/external_records.h"

#include <array>

namespace engine {

// Always encloses the value, even one with no quote or delimiter in it, and doubles each quote
// inside: a"b with '"' becomes "a""b".
std::string DelimitedQuote(std::string_view value, char quote) {
  std::string quoted(1, quote);
  for (const char c : value) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  quoted += quote;
  return quoted;
}

Status DelimitedRecord(std::string_view data, size_t* pos, char delimiter,
                       std::vector<std::string>* items, uint32_t* lines, char quote,
                       std::string* problem) {
  items->clear();
  *lines = 0;
  // Holds the count of line ends at the opening quote, so that a quote never closed reports the
  // line where it opened, not where the data ended.
  uint32_t opened = 0;  // the line ends before the quote open now
  size_t at = *pos;
  std::string item;
  bool quoted = false;   // inside a quoted item
  bool closed = false;   // after the closing quote of an item
  bool started = false;  // the item has a byte or a quote
  while (at < data.size()) {
    const char c = data[at];
    if (quoted) {
      if (c == quote) {
        // A doubled quote inside a quoted item yields one quote. The bounds check keeps a quote at
        // the very end of data as a closing quote.
        if (at + 1 < data.size() && data[at + 1] == quote) {
          item += quote;
          at += 2;
          continue;
        }
        // The closing quote sets `closed`, so anything but a delimiter or a line end after it is
        // refused below.
        quoted = false;
        closed = true;
      } else {
        if (c == '\n') ++*lines;
        item += c;
      }
      ++at;
      continue;
    }
    // An empty item between two delimiters is pushed as "".
    if (c == delimiter) {
      items->push_back(std::move(item));
      item.clear();
      closed = started = false;
      ++at;
      continue;
    }
    // Outside quotes, CR or LF ends the record. Line ends inside quotes stay in the item and are
    // counted.
    if (c == '\r' || c == '\n') break;
    if (closed) {
      if (problem) *problem = "text follows a closing quote";
      return kBadInputData;
    }
    // A quote opens an item only as its first byte. In ab"c or in an item that begins with a
    // blank, the quote is kept as an ordinary byte.
    if (c == quote && !started) {
      quoted = started = true;
      opened = *lines;
    } else {
      item += c;
      started = true;
    }
    ++at;
  }
  if (quoted) {
    *lines = opened;
    if (problem) *problem = "a quote is not closed";
    return kBadInputData;
  }
  // The last item is pushed even when empty, so "a," gives two items.
  items->push_back(std::move(item));
  // Consumes CR LF, a lone LF or a lone CR as the record's line end.
  if (at < data.size() && data[at] == '\r') ++at;
  if (at < data.size() && data[at] == '\n') ++at;
  // Adds one for the record's own line end or the end of data: a record with one quoted line break
  // counts 2.
  ++*lines;
  *pos = at;
  return kOk;
}

// Only LF splits lines. A CR is dropped only just before the LF or the end of data, and a CR
// elsewhere stays in the line.
bool NextLine(std::string_view data, size_t* pos, std::string_view* line) {
  if (*pos >= data.size()) return false;
  const size_t end = data.find('\n', *pos);
  const size_t stop = end == std::string_view::npos ? data.size() : end;
  size_t cut = stop;
  if (cut > *pos && data[cut - 1] == '\r') --cut;
  *line = data.substr(*pos, cut - *pos);
  *pos = end == std::string_view::npos ? data.size() : end + 1;
  return true;
}

namespace {

// Pairs of (from byte, to byte). Bytes not listed are left as they are.
constexpr std::array<std::pair<uint8_t, uint8_t>, 22> kCp850 = {{
    {0xA7, 0xBA}, {0xA5, 0xD1}, {0xA4, 0xF1}, {0xCD, 0x3D}, {0xF0, 0x3D}, {0xDA, 0x20},
    {0xD9, 0x20}, {0xC4, 0x20}, {0xC3, 0x20}, {0xC1, 0x20}, {0xC2, 0x20}, {0xC0, 0x20},
    {0xC5, 0x20}, {0xBF, 0x20}, {0xB4, 0x20}, {0xA0, 0xE1}, {0x82, 0xE9}, {0xA1, 0xED},
    {0xA2, 0xF3}, {0xA3, 0xFA}, {0xB3, 0x20}, {0x80, 0xC7},
}};

}  // namespace

void TranslateCp850(std::string* bytes) {
  // Builds an identity table and overrides the listed bytes, then translates in one pass.
  std::array<uint8_t, 256> table;
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
  for (const auto& [from, to] : kCp850) table[from] = to;
  for (char& c : *bytes) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
}

}  // namespace engine
