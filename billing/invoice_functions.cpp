// VAT$, VATv, DocSer$, Iban$ and Mod.
#include "billing/invoice_functions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/dates.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"

namespace billing {

using engine::Status;
using engine::StrRef;

namespace {

// These are 2^i mod 11 for i = 0..9, e.g. 16 mod 11 = 5 and 32 mod 11 = 10.
constexpr int kBankWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
// Used when the IBAN text has fewer than two characters.
constexpr std::string_view kDefaultCountry = "ES";
// The bit of the compat system word that turns DocSer$'s first year digit 0 or 1 into a letter.
constexpr int16_t kCompatSeriesLetters = 2048;
constexpr size_t kModChunk = 8;
// The remainder written in front of a chunk must leave it within 64 bits.
constexpr int64_t kMaxDivisor = 1000000000;

// Low byte first; a negative value is stored in two's complement through the unsigned conversion.
void PutLittleEndian(int64_t value, char* out) {
  uint64_t v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}
// Reads from byte 7 down to byte 0, undoing PutLittleEndian.
int64_t GetLittleEndian(const char* in) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[i]);
  return static_cast<int64_t>(v);
}

// True for the empty text, so callers check lengths separately.
bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// Left-padded with zeros to `width`.
std::string ZeroPadded(std::string s, size_t width) {
  // Blanks are trimmed first, so " 85 " with width 4 gives "0085"; text longer than the width
  // stays as it is.
  s = engine::Trimmed(s, " ");
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

Status TableArgument(engine::FunctionCall& call, uint16_t n, std::vector<VatEntry>* entries) {
  StrRef table;
  // Read as a string, not converted text, because the table is raw bytes. The default empty text
  // is a valid table with no entries.
  const Status status = call.ArgString(n, engine::StrLit(""), &table);
  if (!status.ok()) return status;
  return VatEntries(table.view(), entries) ? Status(engine::kOk) : Status(engine::kBadInputData);
}

// VAT$(table, rate, amount), VAT$("", rates).
Status VatAddFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(2, 3);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  std::vector<VatEntry> entries;
  status = TableArgument(call, 1, &entries);
  if (!status.ok()) return status;
  // The two-argument form appends one entry per listed rate with base 0, with no check for
  // duplicate rates.
  if (call.Total() == 2) {
    StrRef rates;
    status = call.ArgText(2, engine::StrLit(""), &rates);
    const uint16_t count = engine::ListCount(rates, ',');
    for (uint16_t n = 1; status.ok() && n <= count; ++n) {
      VatEntry e;
      status = engine::NumberFromText(engine::ListField(rates, ',', n), &e.rate);
      entries.push_back(e);
    }
  } else {
    VatEntry add;
    status = call.ArgNumber(2, 0, &add.rate);
    if (status.ok()) status = call.ArgNumber(3, 0, &add.base);
    // An amount of 0 leaves the table unchanged. An existing rate, compared as an exact scaled
    // value, has the amount added to its base, so adding 50 to {21, 100} gives {21, 150}.
    if (status.ok() && add.base != 0) {
      auto found = std::find_if(entries.begin(), entries.end(),
                                [&](const VatEntry& e) { return e.rate == add.rate; });
      if (found == entries.end()) {
        entries.push_back(add);
      } else {
        status = engine::NumberAdd(found->base, add.base, &found->base);
      }
    }
  }
  if (!status.ok()) return status;
  const std::string table = VatTable(entries);
  return engine::ReturnText(scope.Return(engine::StrView(table)));
}

// VATv(table [, n [, part]]).
Status VatValueFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  std::vector<VatEntry> entries;
  status = TableArgument(call, 1, &entries);
  int16_t n = 0;
  int16_t part = 0;
  if (status.ok()) status = call.ArgInteger(2, 0, &n);
  if (status.ok()) status = call.ArgInteger(3, 0, &part);
  if (!status.ok()) return status;
  // Part 0 gives the rate and part 1 the base; other values are a syntax error, even when only the
  // count is asked for.
  if (part < 0 || part > 1) return engine::kSyntaxError;
  scope.Keep();
  if (call.Total() == 1) return engine::ReturnWhole(static_cast<int64_t>(entries.size()));
  // An entry number outside 1..count gives 0 rather than an error.
  if (n < 1 || static_cast<size_t>(n) > entries.size()) return engine::ReturnNumber(0);
  const VatEntry& e = entries[static_cast<size_t>(n - 1)];
  return engine::ReturnNumber(part == 1 ? e.base : e.rate);
}

Status SeriesFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef series;
  StrRef date;
  status = call.ArgText(1, engine::StrLit(""), &series);
  if (status.ok()) status = call.ArgText(2, engine::StrLit(""), &date);
  if (!status.ok()) return status;
  std::string day(engine::StrTrim(date, engine::kTrimBoth).view());
  // An empty or blank date uses today's date text.
  if (day.empty()) day = std::string(engine::DateText(engine::Today()).view());
  const bool letters = (engine::SysWord(engine::kSysCompat) & kCompatSeriesLetters) != 0;
  const std::string code = SeriesCode(series.view(), day, letters);
  return engine::ReturnText(scope.Return(engine::StrView(code)));
}

// All five parts default to empty; a failed check returns the empty text, not an error.
Status IbanFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 5);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  std::string parts[5];
  for (uint16_t n = 1; status.ok() && n <= 5; ++n) {
    StrRef text;
    status = call.ArgText(n, engine::StrLit(""), &text);
    if (status.ok()) parts[n - 1] = std::string(text.view());
  }
  if (!status.ok()) return status;
  const std::string fields = IbanFields(parts[0], parts[1], parts[2], parts[3], parts[4]);
  return engine::ReturnText(scope.Return(engine::StrView(fields)));
}

Status ModFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef text;
  int64_t divisor = 0;
  status = call.ArgText(1, engine::StrLit(""), &text);
  // The default divisor is given as the scaled number for 97 and truncated back to a whole number,
  // so Mod("1234") gives 1234 mod 97 = 70.
  if (status.ok()) status = call.ArgNumber(2, engine::IntegerToNumber(97), &divisor);
  if (!status.ok()) return status;
  int64_t remainder = 0;
  if (!DigitsModulo(engine::StrTrim(text, engine::kTrimBoth).view(),
                    engine::NumberTruncate(divisor), &remainder)) {
    return engine::kBadInputData;
  }
  scope.Keep();
  return engine::ReturnWhole(remainder);
}

}  // namespace

bool VatEntries(std::string_view table, std::vector<VatEntry>* entries) {
  // Cleared first, so a rejected text leaves no entries.
  entries->clear();
  if (table.size() % kVatEntrySize != 0) return false;
  for (size_t at = 0; at < table.size(); at += kVatEntrySize) {
    entries->push_back(
        {GetLittleEndian(table.data() + at), GetLittleEndian(table.data() + at + 8)});
  }
  return true;
}

std::string VatTable(const std::vector<VatEntry>& entries) {
  std::string table(entries.size() * kVatEntrySize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    PutLittleEndian(entries[i].rate, table.data() + i * kVatEntrySize);
    PutLittleEndian(entries[i].base, table.data() + i * kVatEntrySize + 8);
  }
  return table;
}

int BankControlDigit(std::string_view ten_digits) {
  int sum = 0;
  for (size_t i = 0; i < 10 && i < ten_digits.size(); ++i) {
    sum += kBankWeights[i] * (ten_digits[i] - '0');
  }
  const int r = sum % 11;
  // An 11 - r result of 11 or 10 would be two digits, so remainders 0 and 1 map to themselves;
  // account "0000000001" sums to 6, so 11 - 6 = 5.
  return r < 2 ? r : 11 - r;
}

bool DigitsModulo(std::string_view text, int64_t divisor, int64_t* remainder) {
  *remainder = 0;
  // Divisors outside 1..10^9 are refused, including negatives.
  if (divisor <= 0 || divisor > kMaxDivisor) return false;
  std::string digits;
  for (const char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= '0' && u <= '9') {
      digits += u;
    } else if (u >= 'A' && u <= 'Z') {
      // Each letter becomes two digits: "ES" becomes "1428".
      digits += std::to_string(u - 'A' + 10);
    } else {
      return false;
    }
  }
  int64_t r = 0;
  // Long division by chunks: for "1234567890" mod 97, "012345678" leaves 3, then "390" leaves 2.
  for (size_t at = 0; at < digits.size();) {
    std::string chunk = std::to_string(r);
    const size_t take = std::min(kModChunk, digits.size() - at);
    chunk += digits.substr(at, take);
    at += take;
    r = static_cast<int64_t>(std::stoull(chunk) % static_cast<uint64_t>(divisor));
  }
  *remainder = r;
  return true;
}

std::string IbanFields(std::string iban, std::string bank, std::string branch, std::string control,
                       std::string account) {
  bank = ZeroPadded(std::move(bank), 4);
  branch = ZeroPadded(std::move(branch), 4);
  account = ZeroPadded(std::move(account), 10);
  // Padding never shortens text, so over-long or non-digit parts are refused here.
  if (bank.size() != 4 || branch.size() != 4 || account.size() != 10) return {};
  if (!AllDigits(bank) || !AllDigits(branch) || !AllDigits(account)) return {};
  const std::string computed = std::to_string(BankControlDigit("00" + bank + branch)) +
                               std::to_string(BankControlDigit(account));
  control = engine::Trimmed(control, " ");
  // A given control is padded to two digits and must equal the computed pair; a blank one is taken
  // as the computed pair.
  if (!control.empty() && ZeroPadded(control, 2) != computed) return {};
  // Blanks are removed and letters uppercased, so "es91 ..." is read as "ES91...".
  iban.erase(std::remove(iban.begin(), iban.end(), ' '), iban.end());
  for (char& c : iban) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string country = iban.size() >= 2 ? iban.substr(0, 2) : std::string(kDefaultCountry);
  if (country.size() != 2 || !std::isalpha(static_cast<unsigned char>(country[0])) ||
      !std::isalpha(static_cast<unsigned char>(country[1]))) {
    return {};
  }
  const std::string bban = bank + branch + computed + account;
  int64_t remainder = 0;
  // This is the ISO 7064 MOD 97-10 IBAN check: the BBAN, then the country's letters as digits and
  // "00", reduced mod 97, and the check digits are 98 minus the remainder.
  if (!DigitsModulo(bban + country + "00", 97, &remainder)) return {};
  const int check = static_cast<int>(98 - remainder);
  const std::string check_text = (check < 10 ? "0" : "") + std::to_string(check);
  // With only the country given, the computed check digits are used without comparison.
  if (iban.size() > 2) {
    // Given check digits (and, for a whole IBAN, the account number after them) must agree.
    const std::string given = iban.substr(2);
    if (given != check_text && given != check_text + bban) return {};
  }
  return country + check_text + "," + bank + "," + branch + "," + computed + "," + account;
}

std::string SeriesCode(std::string_view series, std::string_view date, bool letters) {
  // A blank stands for an empty series. A date shorter than 4 characters adds no year digits.
  std::string code(1, series.empty() ? ' ' : series.front());
  if (date.size() >= 4) code += date.substr(2, 2);
  if (letters && code.size() >= 2 && (code[1] == '0' || code[1] == '1')) {
    // Only the first year digit is replaced: series "F" with year digits "07" gives "FA7".
    code[1] = code[1] == '0' ? 'A' : 'B';
  }
  return code;
}

Status RegisterVatFunctions() {
  // The order of registration sets the functions' numbers, so VATv must stay before VAT$.
  Status status = engine::FunctionRegister(engine::StrLit("VATv"), &VatValueFunction);
  if (status.ok()) status = engine::FunctionRegister(engine::StrLit("VAT$"), &VatAddFunction);
  return status;
}

Status RegisterDocumentFunctions() {
  // Order matters here as well: DocSer$, then Iban$, then Mod.
  Status status = engine::FunctionRegister(engine::StrLit("DocSer$"), &SeriesFunction);
  if (status.ok()) status = engine::FunctionRegister(engine::StrLit("Iban$"), &IbanFunction);
  if (status.ok()) status = engine::FunctionRegister(engine::StrLit("Mod"), &ModFunction);
  return status;
}

}  // namespace billing
