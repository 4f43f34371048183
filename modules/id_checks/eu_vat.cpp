// The check digits of EU VAT numbers, country by country.
#include "modules/id_checks/eu_vat.h"

#include <algorithm>
#include <cstdint>

namespace id_checks {

namespace {

// False for an empty text, so a substring cut past the end never passes as digits.
bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digit(char c) { return c - '0'; }

// Only ever given at most 9 digits here, so the int64_t cannot overflow.
int64_t Number(std::string_view digits) {
  int64_t n = 0;
  for (const char c : digits) n = n * 10 + Digit(c);
  return n;
}

// The Luhn check of a run of digits: true when its last digit is right.
bool Luhn(std::string_view digits) {
  // Counted from the last digit, each second digit is doubled and 9 taken off when it passes 9.
  // For "18": 8, then 1*2=2, sum 10, so true.
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = Digit(digits[digits.size() - 1 - i]);
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

// The weighted sum of digits.
int Weighted(std::string_view digits, std::initializer_list<int> weights) {
  int sum = 0;
  size_t i = 0;
  // Reads one digit for each weight, so the caller's form check must first guarantee that many
  // digits.
  for (const int w : weights) sum += w * Digit(digits[i++]);
  return sum;
}

// ISO 7064 MOD 97-10 over a text of digits and capital letters (A = 10 ... Z = 35).
bool Mod97(std::string_view text) {
  int rest = 0;
  for (const char c : text) {
    const int value = c >= 'A' && c <= 'Z' ? c - 'A' + 10 : Digit(c);
    // A letter counts as two digits, so its value shifts the rest by 100. For "NL": N is 23, so
    // rest is 23; then L is 21, so (23*100+21)%97 = 90.
    rest = (rest * (value >= 10 ? 100 : 10) + value) % 97;
  }
  return rest == 1;
}

struct Rule {
  const char* country;
  const char* form;  // how its numbers are written, for the user
  bool (*formed)(std::string_view);
  bool (*checked)(std::string_view);
};

// RuleOf takes the first rule whose country matches the id's first two letters; formed always runs
// before checked, so checked may index without bounds tests.
constexpr Rule kRules[] = {
    {"AT", "U and 8 digits",
     [](std::string_view n) { return n.size() == 9 && n[0] == 'U' && Digits(n.substr(1)); },
     [](std::string_view n) {
       int sum = 0;
       for (size_t i = 0; i < 7; ++i) {
         // Digits alternate weights 1 and 2, and a two-digit product adds its digit sum: 7*2=14
         // adds 5.
         const int d = Digit(n[1 + i]) * (i % 2 == 0 ? 1 : 2);
         sum += d / 10 + d % 10;
       }
       return (10 - (sum + 4) % 10) % 10 == Digit(n[8]);
     }},
    {"BE", "10 digits, the first 0 or 1",
     [](std::string_view n) { return n.size() == 10 && Digits(n) && (n[0] == '0' || n[0] == '1'); },
     [](std::string_view n) { return 97 - Number(n.substr(0, 8)) % 97 == Number(n.substr(8)); }},
    {"DE", "9 digits, the first not 0",
     [](std::string_view n) { return n.size() == 9 && Digits(n) && n[0] != '0'; },
     [](std::string_view n) {
       int product = 10;
       for (size_t i = 0; i < 8; ++i) {
         int sum = (Digit(n[i]) + product) % 10;
         // A remainder of 0 counts as 10, so product never becomes 0 in the next step.
         if (sum == 0) sum = 10;
         product = (2 * sum) % 11;
       }
       return (11 - product) % 10 == Digit(n[8]);
     }},
    {"DK", "8 digits, the first not 0",
     [](std::string_view n) { return n.size() == 8 && Digits(n) && n[0] != '0'; },
     [](std::string_view n) {
       return Weighted(n, {2, 7, 6, 5, 4, 3, 2, 1}) % 11 == 0;
     }},
    {"FI", "8 digits", [](std::string_view n) { return n.size() == 8 && Digits(n); },
     [](std::string_view n) {
       return Weighted(n, {7, 9, 10, 5, 8, 4, 2, 1}) % 11 == 0;
     }},
    {"FR", "2 characters and the 9 digits of the SIREN",
     [](std::string_view n) { return n.size() == 11 && Digits(n.substr(2)); },
     [](std::string_view n) {
       // A SIREN passes the Luhn check (but those of Monaco, 000 ...); a numeric key is the
       // SIREN followed by 12, modulo 97. A key holding a letter is not checked here.
       const std::string_view siren = n.substr(2);
       if (siren.substr(0, 3) != "000" && !Luhn(siren)) return false;
       // Only a key of two digits reaches the modulo 97 comparison.
       if (!Digits(n.substr(0, 2))) return true;
       return Number(n.substr(0, 2)) == (Number(siren) * 100 + 12) % 97;
     }},
    {"IT", "11 digits", [](std::string_view n) { return n.size() == 11 && Digits(n); },
     [](std::string_view n) {
       const int64_t office = Number(n.substr(7, 3));
       // Digits 8 to 10 must be an office number in the listed ranges.
       const bool office_known = (office >= 1 && office <= 100) || office == 120 || office == 121 ||
                                 office == 888 || office == 999;
       return Number(n.substr(0, 7)) != 0 && office_known && Luhn(n);
     }},
    {"LU", "8 digits", [](std::string_view n) { return n.size() == 8 && Digits(n); },
     [](std::string_view n) { return Number(n.substr(0, 6)) % 89 == Number(n.substr(6)); }},
    {"NL", "9 digits, B and 2 digits",
     [](std::string_view n) {
       return n.size() == 12 && Digits(n.substr(0, 9)) && n[9] == 'B' && Digits(n.substr(10)) &&
              Number(n.substr(0, 9)) != 0 && Number(n.substr(10)) != 0;
     },
     [](std::string_view n) {
       const int sum = Weighted(n, {9, 8, 7, 6, 5, 4, 3, 2}) - Digit(n[8]);
       // The +11 keeps the remainder from going negative when the last digit is larger than the
       // weighted sum; either this test or the MOD 97-10 of "NL" and the number passes.
       return ((sum % 11) + 11) % 11 == 0 || Mod97("NL" + std::string(n));
     }},
    {"PL", "10 digits", [](std::string_view n) { return n.size() == 10 && Digits(n); },
     [](std::string_view n) {
       return Weighted(n, {6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11 == Digit(n[9]);
     }},
    {"PT", "9 digits, the first not 0",
     [](std::string_view n) { return n.size() == 9 && Digits(n) && n[0] != '0'; },
     [](std::string_view n) {
       // A remainder of 0 or 1 gives a check of 11 or 10, and both are written as 0.
       const int check = 11 - Weighted(n, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
       return (check > 9 ? 0 : check) == Digit(n[8]);
     }},
    {"SE", "12 digits ending in 01",
     [](std::string_view n) { return n.size() == 12 && Digits(n) && n.substr(10) == "01"; },
     [](std::string_view n) { return Luhn(n.substr(0, 10)); }},
};

// The id without blanks, dots and hyphens, in capitals.
std::string Compact(std::string_view id) {
  std::string out;
  for (const char c : id) {
    if (c == ' ' || c == '.' || c == '-') continue;
    // Other characters stay as they are, so formed rejects them later.
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

const Rule* RuleOf(const std::string& compact) {
  for (const Rule& rule : kRules) {
    // An id shorter than two characters compares unequal to every country, so it gets no rule.
    if (compact.compare(0, 2, rule.country) == 0) return &rule;
  }
  return nullptr;
}

}  // namespace

VatVerdict CheckEuVat(std::string_view id) {
  const std::string compact = Compact(id);
  const Rule* rule = RuleOf(compact);
  if (!rule) return VatVerdict::kNotKnown;
  // The number is what follows the two letters of the country.
  const std::string_view number = std::string_view(compact).substr(2);
  if (!rule->formed(number)) return VatVerdict::kBadForm;
  // A number of the wrong form is never given to the check.
  return rule->checked(number) ? VatVerdict::kValid : VatVerdict::kBadCheck;
}

std::string EuVatProblem(std::string_view id) {
  const VatVerdict verdict = CheckEuVat(id);
  // An unknown country is left unjudged, with no problem reported.
  if (verdict == VatVerdict::kNotKnown || verdict == VatVerdict::kValid) return std::string();
  // The verdict is kBadForm or kBadCheck, so the rule is found again and is not null.
  const Rule* rule = RuleOf(Compact(id));
  // The message shows the id as the user typed it, not its compacted form.
  const std::string shown(id);
  if (verdict == VatVerdict::kBadForm) {
    return "VAT number " + shown + " is not one of " + rule->country + ": after " + rule->country +
           " it has " + rule->form;
  }
  return "VAT number " + shown + " is not valid: its check digits are wrong";
}

}  // namespace id_checks
