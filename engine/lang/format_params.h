// The language texts that formatting uses: the decimal and thousands characters, the characters
// a typed number may hold, the logical input characters and display texts, the month names and
// the long-date template, and the order of day and month in dates and their separator.
//
// The locale text lives in StringSlots item (0, 0): message 0019, a NUL, message 0117, a NUL and
// one blank. Message 0019 is the two separator characters followed by a comma list of three
// quoted items (number characters, logical input characters, logical display texts); message
// 0117 is a comma list of two quoted items (the twelve month names, the long-date template).
// Stored forms never use the language: they use the engine's own English copy of 0019.
//
// A company may choose its country's forms with the configuration variable FORMATS$: "ES" shows
// and reads dates day first with '/' (31/12/2026) and amounts with ',' decimals and '.'
// thousands (1.234,56), whatever the language; "US", an unset or an unknown value leave the
// language's own forms (in English 12-31-26 and 1,234.56). The variable is read each time a value
// is formatted or read, so an assignment (a configuration file, a procedure, a settings form)
// takes effect on the next value; nothing needs applying.
#pragma once

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The engine's built-in copy of the English number and logical texts (message 0019).
inline constexpr StrRef kStoredFormatTexts = StrLit(".,'0123456789.-D',' NY','  ,NO,YES'");

// The languages that write and read dates day first.
inline constexpr StrRef kDayFirstLanguages = StrLit("ES,FR,IT");

// The configuration variable that names the company's formats.
inline constexpr StrRef kFormatsVariable = StrLit("FORMATS$");

// Views of the parts of the locale text. They point into a temporary pushed by
// LoadFormatParams (or into constant text) and stay valid until the caller releases its mark.
struct FormatParams {
  char decimal = '.';
  char thousands = ',';
  StrRef number_chars;     // the characters a typed number may hold
  StrRef logical_input;    // the characters typed for blank, no, yes
  StrRef logical_text[3];  // what a logical value shows for blank, no, yes
  StrRef month_names;      // comma list of twelve names (empty in the stored-form copy)
  StrRef long_date;        // template with [D], [M], [Y]
  // A typed number whose dots all stand before groups of three digits ("1.234.567") reads them
  // as thousands separators, not as a decimal point.
  bool grouped_dots_are_thousands = false;
};

// How dates are written and read: the order of day and month and the separator written.
struct DateOrder {
  bool day_first = false;
  char separator = '-';
  bool four_digit_years = false;  // where a print column has room for them (kDateWideColumn)
};

// The language's parameters: from item (0, 0), or, while it is empty, from messages 0019 and
// 0117 of the catalogue. Pushes the text it reads; the caller releases.
[[nodiscard]] Status LoadFormatParams(FormatParams* params);
// The parameters of stored forms (kStoredFormatTexts); pushes nothing.
FormatParams StoredFormatParams();

// The text item (0, 0) holds: message 0019, NUL, message 0117, NUL, blank. Pushed.
StrRef LocaleText();

// Whether the language (item (0, 4)) writes dates day first.
bool DayFirstLanguage();

// A number text written with '.' ("-1234.5") with the decimal character of the formats instead
// ("-1234,5"), for a message or a value put in a field as if typed. Pushed.
StrRef NumberWithDecimal(StrRef number);

// The order of dates: the company's formats', else the language's with '-' and two-digit years in
// print columns.
DateOrder CurrentDateOrder();

}  // namespace engine
