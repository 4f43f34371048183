// VAT numbers of other EU countries, known by their country prefix ("DE136695976"), checked by the
// check digits of their country's rule where the country has one: Austria, Belgium, Denmark,
// Finland, France, Germany, Italy, Luxembourg, the Netherlands, Poland, Portugal and Sweden.
#pragma once

#include <string>
#include <string_view>

namespace id_checks {

enum class VatVerdict { kNotKnown, kValid, kBadForm, kBadCheck };

// The verdict on an id as a VAT number: kNotKnown when it does not begin with the prefix of a
// country above (blanks, dots and hyphens left out, letters in any case).
VatVerdict CheckEuVat(std::string_view id);

// What is wrong with the id as a VAT number, in the user's words; empty when nothing is or when
// it is none of the countries above.
std::string EuVatProblem(std::string_view id);

}  // namespace id_checks
