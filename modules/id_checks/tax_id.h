// Spanish tax ids: the NIF of a person (8 digits and a check letter; K, L or M, 7 digits and a
// check letter), the NIE of a foreigner (X, Y or Z, 7 digits and a check letter) and the CIF of
// a company or other entity (a letter, 7 digits and a control digit or letter), each checked by
// its official algorithm; and TaxIdCheck$, which says in the user's words what is wrong with the
// tax id of a party of a given country (registered with IbanCheck$, id_checks.h).
//
// A CIF's control is a digit for the entity letters A, B, E and H, a letter for N, P, Q, R, S and
// W, and either for the others (C, D, F, G, J, U, V).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace id_checks {

inline constexpr engine::StrRef kTaxIdCheckName = engine::StrLit("TaxIdCheck$");

enum class TaxIdForm : uint8_t { kNone, kNif, kNie, kCif };

struct TaxIdVerdict {
  TaxIdForm form = TaxIdForm::kNone;  // kNone: none of the three forms
  bool valid = false;
  // The check characters the id's body calls for: one ("Z", "4"), or for a CIF that takes
  // either a digit and its letter ("4D"). Empty when the id has no form.
  std::string expected;
};

// The id as it is compared: blanks and hyphens dropped, letters in capitals, and the country
// prefix "ES" of a VAT number dropped.
std::string CompactTaxId(std::string_view id);

// The form of the compacted id and whether its check character is the one its body calls for.
TaxIdVerdict CheckTaxId(std::string_view id);

// What is wrong with `id` as the tax id of a party of `country`, in the user's words; empty when
// nothing is. Country "ES" (in any case) wants a valid Spanish tax id. For any other country, and
// a blank one (not known yet), an id that begins with the prefix of an EU country whose check
// digits are known (eu_vat.h) must be a valid VAT number of it; otherwise a blank country wants an
// id of a Spanish form to be valid and takes any other non-empty one, and another country takes
// any non-empty id.
std::string TaxIdProblem(std::string_view id, std::string_view country);

// Registers TaxIdCheck$(id[;country]) with the function table: TaxIdProblem of the id for the
// country, "ES" when the country is not given.
[[nodiscard]] engine::Status RegisterTaxIdCheck();

}  // namespace id_checks
