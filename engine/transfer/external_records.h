// The external side of a transfer: delimited values quoted and read back as RFC 4180 does, the
// lines and fixed-length records of an input, and the translation of code page 850 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"

namespace engine {

// A value of the delimited layout: enclosed in quotes (double quotes unless `quote` says), a quote
// inside doubled.
std::string DelimitedQuote(std::string_view value, char quote = '"');

// Reads one delimited record from `data` at *pos (moved past it and its line end): its items,
// each with its enclosing quotes (`quote`) removed and doubled quotes made one. A quoted item may
// hold the delimiter and line ends. *lines receives the number of line ends the record spanned.
// 163 for a quote that is never closed or text after a closing quote, said in *problem when given
// (*lines then counts the line ends before the fault: before the quote never closed, or before
// the text after a closing quote); *pos then stays where it was.
[[nodiscard]] Status DelimitedRecord(std::string_view data, size_t* pos, char delimiter,
                                     std::vector<std::string>* items, uint32_t* lines,
                                     char quote = '"', std::string* problem = nullptr);

// Reads one line (to CR LF, LF or the end) from `data` at *pos, moved past it. False at the end.
bool NextLine(std::string_view data, size_t* pos, std::string_view* line);

// Translates the bytes of code page 850 that differ in the Windows code page, in place.
void TranslateCp850(std::string* bytes);

}  // namespace engine
