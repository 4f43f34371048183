// FN$TXTN: an amount written in Spanish words (as invoices print the total), and the wrapping of
// a long text into lines of a given width, one line a call, the position kept in _USER03.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

inline constexpr engine::StrRef kAmountWordsName = engine::StrLit("FN$TXTN");

// The words of a string of decimal digits ("1234" → "mil dos cientos treinta y cuatro"); the
// empty text for digits that are all zeros. Bytes in Windows-1252.
std::string DigitWords(const std::string& digits);

// The words of a scaled number: the integer part ("cero" when it is 0 and there are decimals),
// " con " and the decimals read as a number of `decimals` digits (_DX, else the decimals of
// _PRECIS), and " negativas " after a negative amount. Zero gives the empty text.
std::string AmountWords(int64_t scaled, int decimals);

// The next line of `text` from byte `*position`, at most `width` bytes, broken at a blank (a word
// longer than the width is cut at the width); *position moves past the line and the blank after
// it. Width 0 gives the whole rest and sets *position to 0.
std::string WrapNext(const std::string& text, int32_t width, int32_t* position);

[[nodiscard]] engine::Status RegisterAmountWords();

}  // namespace billing
