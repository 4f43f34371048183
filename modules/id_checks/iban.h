// IBANs (ISO 13616): the country's two letters, two check digits and the account (BBAN) of 11 to
// 30 letters and digits, 20 digits for Spain; the check digits make the whole, read with its first
// four characters moved to the end and its letters as 10 to 35, leave 1 divided by 97.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace id_checks {

inline constexpr engine::StrRef kIbanCheckName = engine::StrLit("IbanCheck$");

// The IBAN as it is compared: blanks dropped, letters in capitals.
std::string CompactIban(std::string_view iban);

// The check digits the IBAN's country and account call for ("91"); empty when it does not have
// an IBAN's form.
std::string IbanCheckDigits(std::string_view iban);

// What is wrong with the IBAN, in the user's words; empty when nothing is.
std::string IbanProblem(std::string_view iban);

// Registers IbanCheck$(iban): IbanProblem of the text.
[[nodiscard]] engine::Status RegisterIbanCheck();

}  // namespace id_checks
