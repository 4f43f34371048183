// The checks of Spanish tax ids and TaxIdCheck$.
#include "modules/id_checks/tax_id.h"

#include <algorithm>
#include <cctype>

#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/function_table.h"
#include "modules/id_checks/eu_vat.h"

namespace id_checks {

using engine::Status;
using engine::StrRef;

namespace {

constexpr size_t kLength = 9;  // every form: a first character, 7 digits, a check character
constexpr std::string_view kNifLetters = "TRWAGMYFPDXBNJZSQVHLCKE";
constexpr std::string_view kNieFirst = "XYZ";  // read as 0, 1 and 2
constexpr std::string_view kSpecialNifFirst = "KLM";
constexpr std::string_view kCifFirst = "ABCDEFGHJNPQRSUVW";
constexpr std::string_view kCifDigitOnly = "ABEH";
constexpr std::string_view kCifLetterOnly = "NPQRSW";
constexpr std::string_view kCifLetters = "JABCDEFGHI";
constexpr StrRef kSpain = engine::StrLit("ES");  // also the country TaxIdCheck$ assumes

// What the user reads.
constexpr std::string_view kMissing = "The tax id is missing";
constexpr std::string_view kTaxId = "Tax id ";
constexpr std::string_view kNoForm =
    " is not a Spanish NIF, NIE or CIF: fill in the country when it is not Spain";
constexpr std::string_view kWrongCheck = " is not valid: its check ";
constexpr std::string_view kShouldBe = " should be ";

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The letter of the NIF algorithm for a number (the DNI's 8 digits, the NIE's 7 after its first
// letter read as a digit, the 7 of a K, L or M NIF).
char NifLetter(std::string_view digits) {
  uint32_t number = 0;
  for (const char c : digits) number = number * 10 + static_cast<uint32_t>(c - '0');
  return kNifLetters[number % kNifLetters.size()];
}

// The control digit of a CIF's 7 digits: the digits in odd places doubled (the digits of the
// product added), those in even places as they are; 10 less the last digit of the sum.
int CifDigit(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    sum += i % 2 == 0 ? (2 * d) / 10 + (2 * d) % 10 : d;
  }
  return (10 - sum % 10) % 10;
}

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

}  // namespace

std::string CompactTaxId(std::string_view id) {
  std::string out;
  for (const char c : id) {
    if (c != ' ' && c != '-') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (out.compare(0, kSpain.len, kSpain.view()) == 0) out.erase(0, kSpain.len);
  return out;
}

TaxIdVerdict CheckTaxId(std::string_view id) {
  const std::string c = CompactTaxId(id);
  TaxIdVerdict verdict;
  if (c.size() != kLength || !AllDigits(std::string_view(c).substr(1, 7))) return verdict;
  const char first = c.front();
  const char check = c.back();
  const std::string_view body = std::string_view(c).substr(0, 8);
  if (IsDigit(first) && IsLetter(check)) {
    verdict.form = TaxIdForm::kNif;
    verdict.expected = std::string(1, NifLetter(body));
  } else if (Contains(kSpecialNifFirst, first) && IsLetter(check)) {
    verdict.form = TaxIdForm::kNif;
    verdict.expected = std::string(1, NifLetter(body.substr(1)));
  } else if (Contains(kNieFirst, first) && IsLetter(check)) {
    verdict.form = TaxIdForm::kNie;
    const std::string number = std::to_string(kNieFirst.find(first)) + std::string(body.substr(1));
    verdict.expected = std::string(1, NifLetter(number));
  } else if (Contains(kCifFirst, first) && (IsDigit(check) || IsLetter(check))) {
    verdict.form = TaxIdForm::kCif;
    const int digit = CifDigit(body.substr(1));
    if (!Contains(kCifLetterOnly, first)) verdict.expected += static_cast<char>('0' + digit);
    if (!Contains(kCifDigitOnly, first)) verdict.expected += kCifLetters[digit];
  } else {
    return verdict;
  }
  verdict.valid = Contains(verdict.expected, check);
  return verdict;
}

std::string TaxIdProblem(std::string_view id, std::string_view country) {
  const std::string shown = engine::Trimmed(id, " ");
  if (CompactTaxId(shown).empty()) return std::string(kMissing);
  const std::string place = Upper(engine::Trimmed(country, " "));
  if (place != kSpain.view()) {
    // Another country's party: a VAT number of a country whose check digits are known is held
    // to them; any other id is taken as it is written.
    if (CheckEuVat(shown) != VatVerdict::kNotKnown) return EuVatProblem(shown);
    if (!place.empty()) return {};
  }
  const TaxIdVerdict verdict = CheckTaxId(shown);
  if (verdict.valid) return {};
  if (verdict.form == TaxIdForm::kNone) {
    return place.empty() ? std::string() : std::string(kTaxId) + shown + std::string(kNoForm);
  }
  const std::string& e = verdict.expected;
  const bool either = e.size() > 1;
  const std::string_view kind = either ? "character" : IsDigit(e[0]) ? "digit" : "letter";
  std::string text = std::string(kTaxId) + shown + std::string(kWrongCheck) + std::string(kind) +
                     std::string(kShouldBe) + e.substr(0, 1);
  if (either) text += " or " + e.substr(1);
  return text;
}

namespace {

Status TaxIdCheckFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef id;
  StrRef country;
  status = call.ArgText(1, engine::StrLit(""), &id);
  if (status.ok()) status = call.ArgText(2, kSpain, &country);
  if (!status.ok()) return status;
  const std::string problem = TaxIdProblem(id.view(), country.view());
  return engine::ReturnText(scope.Return(engine::StrView(problem)));
}

}  // namespace

Status RegisterTaxIdCheck() {
  return engine::FunctionRegister(kTaxIdCheckName, &TaxIdCheckFunction);
}

}  // namespace id_checks
