// The invoicing functions of the expression language besides FN$TXTN: the VAT breakdown tables
// (VAT$, VATv), the document-series code (DocSer$), the bank and IBAN check digits (Iban$) and the
// modulus of a long digit string (Mod).
//
// A VAT table is a string of raw bytes: 16-byte entries in insertion order, each a rate and a
// base total as scaled numbers, 64 bits little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

inline constexpr size_t kVatEntrySize = 16;

struct VatEntry {
  int64_t rate = 0;
  int64_t base = 0;
};
// The entries of a table; false for a text that is no table (its length not a multiple of 16).
bool VatEntries(std::string_view table, std::vector<VatEntry>* entries);
std::string VatTable(const std::vector<VatEntry>& entries);

// The control digit of ten digits (weights 2^i mod 11).
int BankControlDigit(std::string_view ten_digits);
// The remainder of the number the text forms (letters A..Z read as 10..35) divided by
// `divisor`; false for a character that is neither a digit nor a letter, or a divisor of 0.
bool DigitsModulo(std::string_view text, int64_t divisor, int64_t* remainder);
// The comma list "CCdd,bank,branch,control,account" when the parts check, else empty. An empty
// country is ES.
std::string IbanFields(std::string iban, std::string bank, std::string branch, std::string control,
                       std::string account);
// The series code of DocSer$: the series' first character and the two-digit year of the date
// (YYYYMMDD), with 0 and 1 as A and B when `letters` is set.
std::string SeriesCode(std::string_view series, std::string_view date, bool letters);

// Registers VATv, VAT$, DocSer$, Iban$ and Mod (AUTONUM in counters.h), in the order `names`
// lists them after FN$TXTN.
[[nodiscard]] engine::Status RegisterVatFunctions();
[[nodiscard]] engine::Status RegisterDocumentFunctions();

}  // namespace billing
