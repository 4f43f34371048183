// FN$TXTN: an amount written in Spanish words (as invoices print the total), and the wrapping of
// a long text into lines of a given width, one line a call, the position kept in _USER03.
// FN$TXTC: an amount with its currency's words, in Spanish or English, as an invoice states its
// total ("siete mil quinientos tres euros con ocho céntimos").
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

inline constexpr engine::StrRef kAmountWordsName = engine::StrLit("FN$TXTN");
inline constexpr engine::StrRef kCurrencyWordsName = engine::StrLit("FN$TXTC");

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

// The language of the currency words: Spanish for "ES" (and the empty text), English otherwise.
enum class WordsLanguage : uint8_t { kSpanish, kEnglish };
WordsLanguage WordsLanguageOf(const std::string& code);

// An amount in cents with its currency's words (ISO code; EUR when empty; a code without words of
// its own is named as it stands). Spanish: the number as Spanish writes it before a masculine
// noun ("un euro", "veintiún euros", "un millón de euros"), then " con " and the cents when
// there are any. English in the form of the cardinal numbers of British usage ("seven thousand,
// five hundred and three euro, eight cents"), the cents always named. A negative amount starts
// with "menos " / "minus ". Bytes in Windows-1252.
std::string CurrencyWords(int64_t cents, WordsLanguage language, const std::string& currency);

[[nodiscard]] engine::Status RegisterAmountWords();
// FN$TXTC(amount; language; currency): the amount rounded to cents with its currency's words
// (CurrencyWords; the language and currency texts as above). Registered after the module's
// other functions, so that theirs keep their numbers.
[[nodiscard]] engine::Status RegisterCurrencyWords();

}  // namespace billing
