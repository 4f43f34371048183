// The check of IBANs and IbanCheck$.
#include "modules/id_checks/iban.h"

#include <algorithm>
#include <cctype>

#include "engine/core/string_area.h"
#include "engine/lang/function_table.h"

namespace id_checks {

using engine::Status;
using engine::StrRef;

namespace {

// The bounds apply to the compacted IBAN: four characters of country and check digits plus an
// account of 11 (15 in all) to 30 (34 in all) characters.
constexpr size_t kShortest = 15;
constexpr size_t kLongest = 34;
constexpr std::string_view kSpain = "ES";
// For Spain: "ES", two check digits and 20 digits, so 4 + 20 = 24.
constexpr size_t kSpanishLength = 24;

constexpr std::string_view kMissing = "The IBAN is missing";
constexpr std::string_view kIban = "IBAN ";
constexpr std::string_view kNoForm =
    " is not valid: an IBAN is the country's two letters, two check digits and the account number"
    " (24 characters for Spain)";
constexpr std::string_view kWrongDigits = " is not valid: its check digits should be ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Expects text already passed through CompactIban, since lowercase letters fail IsLetter. A
// Spanish IBAN must also pass the general checks before the stricter Spanish length and all-digit
// account are applied.
bool HasForm(const std::string& c) {
  if (c.size() < kShortest || c.size() > kLongest) return false;
  if (!IsLetter(c[0]) || !IsLetter(c[1]) || !IsDigit(c[2]) || !IsDigit(c[3])) return false;
  if (!std::all_of(c.begin() + 4, c.end(), [](char ch) { return IsDigit(ch) || IsLetter(ch); })) {
    return false;
  }
  if (c.compare(0, kSpain.size(), kSpain) == 0) {
    return c.size() == kSpanishLength && std::all_of(c.begin() + 4, c.end(), IsDigit);
  }
  return true;
}

// The remainder by 97 of the number the text's digits and letters (10 to 35) form.
int Modulo97(std::string_view text) {
  int remainder = 0;
  for (const char c : text) {
    const int value = IsDigit(c) ? c - '0' : c - 'A' + 10;
    // A digit adds one decimal place and a letter (10 to 35) adds two. For example, "1A" gives 1,
    // then (1 * 100 + 10) % 97 = 13. The remainder stays below 97, so remainder * 100 + 35 fits an
    // int for any length.
    remainder = (remainder * (value < 10 ? 10 : 100) + value) % 97;
  }
  return remainder;
}

}  // namespace

std::string CompactIban(std::string_view iban) {
  std::string out;
  for (const char c : iban) {
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string IbanCheckDigits(std::string_view iban) {
  const std::string c = CompactIban(iban);
  if (!HasForm(c)) return {};
  // The account comes first, then the country and "00" in place of the check digits. The remainder
  // is 0 to 96, so the digits are 98 down to 2 and always take two places: remainder 7 gives "91",
  // remainder 96 gives "02".
  const int digits = 98 - Modulo97(c.substr(4) + c.substr(0, 2) + "00");
  return std::string(1, static_cast<char>('0' + digits / 10)) +
         static_cast<char>('0' + digits % 10);
}

std::string IbanProblem(std::string_view iban) {
  const std::string c = CompactIban(iban);
  // Text made only of blanks compacts to empty and counts as missing.
  if (c.empty()) return std::string(kMissing);
  const std::string expected = IbanCheckDigits(c);
  if (expected.empty()) return std::string(kIban) + c + std::string(kNoForm);
  // Positions 2 and 3 of the compacted IBAN hold the check digits as written.
  if (c.compare(2, 2, expected) == 0) return {};
  return std::string(kIban) + c + std::string(kWrongDigits) + expected;
}

namespace {

// Exactly one argument is accepted. The answer text is handed out through scope.Return, so it
// stays readable after the local std::string is gone.
Status IbanCheckFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 1);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef iban;
  status = call.ArgText(1, engine::StrLit(""), &iban);
  if (!status.ok()) return status;
  const std::string problem = IbanProblem(iban.view());
  return engine::ReturnText(scope.Return(engine::StrView(problem)));
}

}  // namespace

// The status of the registration is passed back to RegisterIdChecks.
Status RegisterIbanCheck() { return engine::FunctionRegister(kIbanCheckName, &IbanCheckFunction); }

}  // namespace id_checks
