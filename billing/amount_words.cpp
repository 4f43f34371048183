// The amount in words and the text wrapping of FN$TXTN.
#include "billing/amount_words.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"

namespace billing {

using engine::Status;
using engine::StrRef;

namespace {

// A word, and the digit string that selects it in one of the DigitWords tables.
struct WordEntry {
  std::string_view key;
  std::string_view word;
};
// The place of a digit within its group of three, counted from the right.
enum class Group : uint8_t { kHundreds, kTens, kUnits };

// Only the hundreds that have a word of their own are listed; for a missing key, DigitWords builds
// the word from the units word plus "cientos". Longer keys are tried first, so "100" gives "cien"
// before "1" can give "ciento".
constexpr std::array kHundreds = {WordEntry{"1", "ciento"}, WordEntry{"5", "quinientos"},
                                  WordEntry{"7", "setecientos"}, WordEntry{"9", "novecientos"},
                                  WordEntry{"100", "cien"}};
// The one-digit tens are prefixes, or carry "%s", which DigitWords replaces with " y " when a
// non-zero unit follows. The two-digit keys are whole words, matched before the one-digit prefix.
constexpr std::array kTens = {
    WordEntry{"1", "dieci"},      WordEntry{"2", "veinti"},      WordEntry{"3", "treinta%s"},
    WordEntry{"4", "cuarenta%s"}, WordEntry{"5", "cincuenta%s"}, WordEntry{"6", "sesenta%s"},
    WordEntry{"7", "setenta%s"},  WordEntry{"8", "ochenta%s"},   WordEntry{"9", "noventa%s"},
    WordEntry{"10", "diez"},      WordEntry{"11", "once"},       WordEntry{"12", "doce"},
    WordEntry{"13", "trece"},     WordEntry{"14", "catorce"},    WordEntry{"15", "quince"},
    WordEntry{"20", "veinte"}};
constexpr std::array kUnits = {
    WordEntry{"1", "uno"},    WordEntry{"2", "dos"},   WordEntry{"3", "tres"},
    WordEntry{"4", "cuatro"}, WordEntry{"5", "cinco"}, WordEntry{"6", "seis"},
    WordEntry{"7", "siete"},  WordEntry{"8", "ocho"},  WordEntry{"9", "nueve"}};
constexpr std::string_view kHundredsOfUnits = "cientos";
constexpr std::string_view kAnd = " y ";
constexpr std::string_view kThousand = "mil";
constexpr std::string_view kOneMillion = "un mill\xF3n";
constexpr std::string_view kMillions = "millones";
constexpr std::string_view kWith = " con ";
constexpr std::string_view kNegative = " negativas ";
constexpr std::string_view kZero = "cero";

// A linear search; an empty view means the key is absent, which DigitWords reads as "try a shorter
// key".
template <size_t N>
std::string_view Lookup(const std::array<WordEntry, N>& table, std::string_view key) {
  for (const WordEntry& e : table) {
    if (e.key == key) return e.word;
  }
  return {};
}

std::string_view GroupWord(Group group, std::string_view key) {
  switch (group) {
    case Group::kHundreds:
      return Lookup(kHundreds, key);
    case Group::kTens:
      return Lookup(kTens, key);
    default:
      return Lookup(kUnits, key);
  }
}

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Whether a digit of the positions first..last (from the right, from 1) is not zero.
bool AnyDigit(const std::string& digits, size_t first, size_t last) {
  const size_t n = digits.size();
  // Positions beyond the number's length count as zero, so a range lying wholly above the top
  // digit gives false.
  for (size_t p = first; p <= last && p <= n; ++p) {
    if (digits[n - p] != '0') return true;
  }
  return false;
}

// An empty word adds nothing, and a blank separates a word from any text already present; the
// number builders below rely on this to skip empty parts.
void AppendWord(std::string* r, std::string_view word) {
  if (word.empty()) return;
  if (!r->empty()) *r += ' ';
  *r += word;
}

}  // namespace

// Reads the digits left to right in steps. Each step takes the longest prefix of its group that
// has a table word, always at least one digit, then adds "mil" or the millions word when the step
// covers position 4, 10 or 7. For "35": tens "3" gives "treinta%s", the following 5 makes it
// "treinta y ", and the units step glues on "cinco". An empty string gives an empty result.
std::string DigitWords(const std::string& digits) {
  std::string r;
  const size_t n = digits.size();
  bool first_step = true;
  for (size_t s = 0; s < n;) {
    const size_t m = n - s;
    // The count of digits left, modulo 3, fixes the place of the next digit: 2 left is tens, 0 is
    // hundreds, 1 is units. So "21" starts with tens: "veinti", then "uno" glued.
    const Group group = m % 3 == 0 ? Group::kHundreds : m % 3 == 2 ? Group::kTens : Group::kUnits;
    const size_t length = std::min<size_t>(group == Group::kHundreds ? 3 : m % 3, m);
    const std::string_view part = std::string_view(digits).substr(s, length);
    size_t consumed = 0;
    std::string word;
    // Stops at the first match; since len counts down, the longest key wins.
    for (size_t len = length; len >= 1 && consumed == 0; --len) {
      const std::string_view found = GroupWord(group, part.substr(0, len));
      if (!found.empty()) {
        word = found;
        consumed = len;
      }
    }
    // With no table word, one digit is consumed anyway. A zero gives no word, and another hundreds
    // digit, such as the 2 in "200", gives its units word followed by "cientos".
    if (consumed == 0) {
      consumed = 1;
      if (group == Group::kHundreds && part[0] != '0') {
        word = std::string(GroupWord(Group::kUnits, part.substr(0, 1))) + " " +
               std::string(kHundredsOfUnits);
      }
    }
    if (const size_t at = word.find("%s"); at != std::string::npos) {
      const bool more = consumed < length && part[consumed] != '0';
      word.replace(at, 2, more ? kAnd : "");
    }
    // high..low are the positions, counted from the right from 1, of the digits this step
    // consumed; positions 4 and 10 end a thousands group, and 7 ends the millions group.
    const size_t high = n - s;
    const size_t low = high - consumed + 1;
    const auto covers = [&](size_t p) { return low <= p && p <= high; };
    // A thousands group of a lone one is "mil" alone ("un millón mil", not "... uno mil").
    if (group == Group::kUnits && part[0] == '1' && !first_step &&
        ((covers(4) && !AnyDigit(digits, 5, 6)) || (covers(10) && !AnyDigit(digits, 11, 12)))) {
      // Tracing "1001000": the 1 at position 4 has zeros at 5 and 6, so its "uno" is dropped and
      // only "mil" is added below, after the leading "un millón".
      word.clear();
    }
    if (!word.empty()) {
      // A units word joins the tens prefix before it ("veinti" + "uno", "treinta y " + "cinco");
      // after anything else it is a word of its own ("ciento uno", "mil uno").
      const bool glued = group == Group::kUnits &&
                         (EndsWith(r, "dieci") || EndsWith(r, "veinti") || EndsWith(r, kAnd));
      if (!r.empty() && !glued && r.back() != ' ') r += ' ';
      r += word;
    }
    // The scale words of the positions consumed: a thousands group and a millions group are
    // named only when some digit of theirs (or above, for the millions) is not zero.
    const bool single_one = first_step && consumed == 1 && part[0] == '1';
    // When the first step is a lone 1 landing on a scale position, as in "1000" or "1000000", the
    // "uno" already in r is replaced by "mil" or "un millón" rather than followed by a scale word.
    if (covers(4) || covers(10)) {
      const size_t base = covers(4) ? 4 : 10;
      if (single_one) {
        r = kThousand;
      } else if (AnyDigit(digits, base, base + 2)) {
        AppendWord(&r, kThousand);
      }
    }
    if (covers(7)) {
      if (single_one) {
        r = kOneMillion;
      } else if (AnyDigit(digits, 7, n)) {
        AppendWord(&r, kMillions);
      }
    }
    first_step = false;
    s += consumed;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Splits the scaled number by the engine's Precis into whole and fraction digits, names each with
// DigitWords and joins them with " con "; zero gives an empty string. With Precis 2 and 150, the
// parts are "1" and "50". Trailing zeros are stripped to "5", then padded back to `decimals`
// digits (or to Precis when `decimals` is not positive), so "50" is named.
std::string AmountWords(int64_t scaled, int decimals) {
  if (scaled == 0) return {};
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic keeps the minimum int64 from overflowing.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : scaled;
  const int precis = engine::Precis();
  uint64_t scale = 1;
  // The scale is 10 to the power Precis, for example 100 for two places.
  for (int p = 0; p < precis; ++p) scale *= 10;
  std::string integer = std::to_string(magnitude / scale);
  std::string fraction = precis > 0 ? std::to_string(magnitude % scale) : std::string();
  if (!fraction.empty()) {
    // Left-pads the remainder to Precis digits, so with Precis 2 a remainder of 5 reads "05".
    fraction.insert(0, static_cast<size_t>(precis) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  std::string r = DigitWords(integer);
  if (!fraction.empty()) {
    // A fraction with no whole part starts with "cero".
    if (r.empty()) r = kZero;
    const int width = decimals > 0 ? decimals : precis;
    if (static_cast<int>(fraction.size()) < width) {
      fraction.append(static_cast<size_t>(width) - fraction.size(), '0');
    }
    r += kWith;
    r += DigitWords(fraction);
  }
  // The negative word comes last, after the fraction.
  if (negative) r += kNegative;
  return r;
}

// Returns the next line of at most `width` characters from *position, cut at the last blank within
// the width (dropping the blank), or hard at the width when there is none; *position moves to the
// next line's start. For "ab cd ef" with width 5, successive calls give "ab cd" (position 6), then
// "ef" (position 9), then empty.
std::string WrapNext(const std::string& text, int32_t width, int32_t* position) {
  const size_t p = std::min<size_t>(static_cast<size_t>(std::max(*position, 0)), text.size());
  const std::string rest = text.substr(p);
  // A width of 0 or less returns the whole remaining text and resets the position to 0.
  if (width <= 0) {
    *position = 0;
    return rest;
  }
  const size_t w = static_cast<size_t>(width);
  if (rest.size() <= w) {
    *position = static_cast<int32_t>(text.size() + 1);
    return rest;
  }
  // Searching back from index w lets a blank just after the width's last character end the line at
  // exactly the width.
  const size_t blank = rest.rfind(' ', w);
  if (blank == std::string::npos) {
    *position = static_cast<int32_t>(p + w);
    return rest.substr(0, w);
  }
  *position = static_cast<int32_t>(p + blank + 1);
  return rest.substr(0, blank);
}

namespace {

// ---- Amounts with their currency's words -------------------------------------------------

struct CurrencyNames {
  std::string_view code;
  std::string_view es_one, es_many, es_cent_one, es_cent_many;
  std::string_view en_one, en_many, en_cent_one, en_cent_many;
};

constexpr std::array kCurrencies = {
    CurrencyNames{"EUR", "euro", "euros", "c\xE9ntimo", "c\xE9ntimos", "euro", "euro", "cent",
                  "cents"},
    CurrencyNames{"USD", "d\xF3lar", "d\xF3lares", "centavo", "centavos", "dollar", "dollars",
                  "cent", "cents"},
};

// Spanish numbers 0 to 29 are single words; from 30 on, the tens and units are joined with "y".
constexpr std::array<std::string_view, 30> kEsSmall = {
    "cero",         "uno",         "dos",           "tres",        "cuatro",       "cinco",
    "seis",         "siete",       "ocho",          "nueve",       "diez",         "once",
    "doce",         "trece",       "catorce",       "quince",      "diecis\xE9is", "diecisiete",
    "dieciocho",    "diecinueve",  "veinte",        "veintiuno",   "veintid\xF3s", "veintitr\xE9s",
    "veinticuatro", "veinticinco", "veintis\xE9is", "veintisiete", "veintiocho",   "veintinueve"};
constexpr std::array<std::string_view, 10> kEsTens = {
    "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
constexpr std::array<std::string_view, 10> kEsHundreds = {
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
constexpr std::string_view kEsHundred = "cien";
constexpr std::string_view kEsMillion = "mill\xF3n";
constexpr std::string_view kEsMillions = "millones";
constexpr std::string_view kEsOf = "de";
constexpr std::string_view kEsMinus = "menos";
constexpr std::string_view kEsWith = "con";

constexpr std::array<std::string_view, 20> kEnSmall = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> kEnTens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<std::string_view, 5> kEnScales = {"", "thousand", "million", "billion",
                                                       "trillion"};
constexpr std::string_view kEnHundred = "hundred";
constexpr std::string_view kEnMinus = "minus";

// 0..999 in Spanish; `shortened` writes a final "uno" as "un" (veintiuno as veintiún), as before
// a masculine noun, "mil" or "millones".
std::string SpanishBelowThousand(int64_t n, bool shortened) {
  std::string r;
  const int64_t hundreds = n / 100;
  const int64_t rest = n % 100;
  // Exactly 100 is "cien"; 101 to 199 use "ciento".
  if (hundreds > 0) AppendWord(&r, n == 100 ? kEsHundred : kEsHundreds[hundreds]);
  if (rest == 0) return r;
  if (rest < 30) {
    // Only a final 1 is shortened, whether alone, in 21, or after "y" in 31 to 91.
    if (shortened && rest == 1) {
      AppendWord(&r, "un");
    } else if (shortened && rest == 21) {
      AppendWord(&r, "veinti\xFAn");
    } else {
      AppendWord(&r, kEsSmall[rest]);
    }
    return r;
  }
  AppendWord(&r, kEsTens[rest / 10]);
  if (rest % 10 != 0) {
    AppendWord(&r, "y");
    AppendWord(&r, shortened && rest % 10 == 1 ? "un" : kEsSmall[rest % 10]);
  }
  return r;
}

// A whole number in Spanish, shortened before a noun as above.
std::string SpanishNumber(int64_t n, bool shortened) {
  // Splits n into millions, thousands and units. The millions recurse, so 2000000000 gives "dos
  // mil millones". One thousand is "mil" alone, and a thousands group is always shortened, so
  // 21000 uses the short form of 21 before "mil".
  if (n == 0) return std::string(kEsSmall[0]);
  std::string r;
  const int64_t millions = n / 1000000;
  const int64_t thousands = n / 1000 % 1000;
  const int64_t units = n % 1000;
  if (millions == 1) {
    r = "un ";
    r += kEsMillion;
  } else if (millions > 1) {
    r = SpanishNumber(millions, true);
    AppendWord(&r, kEsMillions);
  }
  if (thousands == 1) {
    AppendWord(&r, kThousand);
  } else if (thousands > 1) {
    AppendWord(&r, SpanishBelowThousand(thousands, true));
    AppendWord(&r, kThousand);
  }
  if (units > 0) AppendWord(&r, SpanishBelowThousand(units, shortened));
  return r;
}

// 0..999 in English: "five hundred and three", "twenty-one".
std::string EnglishBelowThousand(int64_t n) {
  std::string r;
  // n / 100 is below 10 here, since callers pass 0..999.
  if (n >= 100) {
    r = std::string(kEnSmall[n / 100]) + " " + std::string(kEnHundred);
    if (n % 100 != 0) r += " and ";
  }
  const int64_t rest = n % 100;
  if (rest == 0) return n == 0 ? std::string(kEnSmall[0]) : r;
  if (rest < 20) return r + std::string(kEnSmall[rest]);
  r += kEnTens[rest / 10];
  if (rest % 10 != 0) r += "-" + std::string(kEnSmall[rest % 10]);
  return r;
}

// A whole number in English: the groups of thousands joined by ", ", except a last group below a
// hundred, which follows with " and " ("one thousand and one").
std::string EnglishNumber(int64_t n) {
  if (n == 0) return std::string(kEnSmall[0]);
  std::array<int64_t, kEnScales.size()> groups{};
  // Splits n into groups of three from the lowest; five groups reach the trillions, and the loop
  // stops once n is used up.
  for (size_t i = 0; i < groups.size() && n > 0; ++i, n /= 1000) groups[i] = n % 1000;
  std::string r;
  for (size_t i = groups.size(); i-- > 0;) {
    if (groups[i] == 0) continue;
    // Only a lowest group below a hundred takes " and ": 1001 is "one thousand and one", while
    // 1234567 is "one million, two hundred and thirty-four thousand, five hundred and
    // sixty-seven".
    if (!r.empty()) r += i == 0 && groups[0] < 100 ? " and " : ", ";
    r += EnglishBelowThousand(groups[i]);
    if (i > 0) r += " " + std::string(kEnScales[i]);
  }
  return r;
}

const CurrencyNames* CurrencyFind(const std::string& code) {
  for (const CurrencyNames& c : kCurrencies) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

}  // namespace

// Blanks are removed and case is ignored; an empty code or "ES" chooses Spanish, and any other
// code chooses English.
WordsLanguage WordsLanguageOf(const std::string& code) {
  std::string trimmed;
  for (const char c : code) {
    if (c != ' ') trimmed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return trimmed.empty() || trimmed == "ES" ? WordsLanguage::kSpanish : WordsLanguage::kEnglish;
}

// Names the whole units and the cents of a count of cents with the currency's words. The code is
// matched with blanks removed and in upper case, and an empty code means EUR.
std::string CurrencyWords(int64_t cents, WordsLanguage language, const std::string& currency) {
  const bool negative = cents < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : cents;
  const int64_t whole = static_cast<int64_t>(magnitude / 100);
  const int64_t fraction = static_cast<int64_t>(magnitude % 100);
  std::string code;
  for (const char c : currency) {
    if (c != ' ') code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (code.empty()) code = "EUR";
  const CurrencyNames* names = CurrencyFind(code);
  // An unknown code serves as its own noun, singular and plural; its empty Spanish cent names fall
  // back to the default cent words below.
  const CurrencyNames own{code, code, code, "", "", code, code, "cent", "cents"};
  if (!names) names = &own;
  std::string r;
  if (language == WordsLanguage::kSpanish) {
    if (negative) r = kEsMinus;
    AppendWord(&r, SpanishNumber(whole, true));
    // A whole number of millions takes "de" before the noun: 2000000 gives "dos millones de", then
    // the plural.
    if (whole >= 1000000 && whole % 1000000 == 0) AppendWord(&r, kEsOf);
    AppendWord(&r, whole == 1 ? names->es_one : names->es_many);
    // Spanish leaves out a zero fraction; the English path below always writes the fraction after
    // a comma, as "zero cents".
    if (fraction > 0) {
      AppendWord(&r, kEsWith);
      AppendWord(&r, SpanishNumber(fraction, true));
      const std::string_view cent = fraction == 1 ? names->es_cent_one : names->es_cent_many;
      AppendWord(
          &r, cent.empty() ? std::string_view(fraction == 1 ? "c\xE9ntimo" : "c\xE9ntimos") : cent);
    }
    return r;
  }
  if (negative) r = kEnMinus;
  AppendWord(&r, EnglishNumber(whole));
  AppendWord(&r, whole == 1 ? names->en_one : names->en_many);
  r += ',';
  AppendWord(&r, EnglishNumber(fraction));
  AppendWord(&r, fraction == 1 ? names->en_cent_one : names->en_cent_many);
  return r;
}

namespace {

// The amount, the first argument: a number, or a text read as one.
Status AmountArg(engine::FunctionCall& call, int64_t* amount) {
  // A number argument is read directly; a text argument is converted by NumberFromText, and that
  // call's failure status is returned as is.
  if (!call.IsString(1)) return call.ArgNumber(1, 0, amount);
  StrRef text;
  const Status status = call.ArgString(1, engine::StrLit(""), &text);
  return status.ok() ? engine::NumberFromText(text, amount) : status;
}

Status AmountWordsFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 2);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  // With one argument, names the amount and resets the wrap position held in kSysUser03; with two,
  // wraps text instead.
  if (call.Total() == 1) {
    int64_t amount = 0;
    status = AmountArg(call, &amount);
    if (!status.ok()) return status;
    engine::SysWordSet(engine::kSysUser03, 0);
    // kSysDx gives the width of the fraction's digits.
    const std::string words = AmountWords(amount, engine::SysWord(engine::kSysDx));
    return engine::ReturnText(scope.Return(engine::StrView(words)));
  }
  StrRef text;
  int64_t width = 0;
  status = call.ArgText(1, engine::StrLit(""), &text);
  if (status.ok()) status = call.ArgNumber(2, 0, &width);
  if (!status.ok()) return status;
  // The wrap position lives in the system word kSysUser03 between calls, so repeated calls on the
  // same text give its lines in turn.
  int32_t position = engine::SysWord(engine::kSysUser03);
  // The width is rounded to a whole number and clamped to 0..0x7FFF.
  const std::string line = WrapNext(
      std::string(text.view()),
      static_cast<int32_t>(std::clamp<int64_t>(engine::NumberRoundWhole(width), 0, 0x7FFF)),
      &position);
  // Capped at 0x7FFF so that it fits the 16-bit system word.
  engine::SysWordSet(engine::kSysUser03, static_cast<int16_t>(std::min(position, 0x7FFF)));
  return engine::ReturnText(scope.Return(engine::StrView(line)));
}

// FN$TXTC(amount; language; currency): the amount, rounded to cents with halves away from zero,
// with its currency's words.
Status CurrencyWordsFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  int64_t amount = 0;
  status = AmountArg(call, &amount);
  StrRef language;
  StrRef currency;
  if (status.ok()) status = call.ArgText(2, engine::StrLit(""), &language);
  if (status.ok()) status = call.ArgText(3, engine::StrLit(""), &currency);
  if (!status.ok()) return status;
  // Rounds to cents with 128-bit arithmetic so that amount*100 cannot overflow. With a scale of
  // 1000, 12345 becomes 1234500; adding 500 and dividing by 1000 gives 1235. For -12345 the half
  // is subtracted, and the truncating division gives -1235, so halves go away from zero. With a
  // scale of 1, nothing is added.
  const __int128 scale = engine::PrecisScale();
  const __int128 hundredths = static_cast<__int128>(amount) * 100;
  const __int128 half = hundredths < 0 ? -scale / 2 : scale / 2;
  const int64_t cents = static_cast<int64_t>((hundredths + (scale > 1 ? half : 0)) / scale);
  const std::string words = CurrencyWords(cents, WordsLanguageOf(std::string(language.view())),
                                          std::string(currency.view()));
  return engine::ReturnText(scope.Return(engine::StrView(words)));
}

}  // namespace

// Makes AmountWordsFunction callable under kAmountWordsName and returns the registration's status.
Status RegisterAmountWords() {
  return engine::FunctionRegister(kAmountWordsName, &AmountWordsFunction);
}

// Makes CurrencyWordsFunction callable under kCurrencyWordsName and returns the registration's
// status.
Status RegisterCurrencyWords() {
  return engine::FunctionRegister(kCurrencyWordsName, &CurrencyWordsFunction);
}

}  // namespace billing
