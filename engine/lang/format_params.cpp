// The language texts that formatting uses, read from the locale text.
#include "engine/lang/format_params.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {

// The message numbers LocaleText reads: the separators, number characters and logical texts, then
// the month names and long-date template.
constexpr uint16_t kNumberTextsMessage = 19;
constexpr uint16_t kDateTextsMessage = 117;
// The separator between the two message texts in the locale text, used to split it again with
// ListField.
constexpr char kLocaleSeparator = '\0';

// A company's country forms, replacing the language's.
struct CompanyFormats {
  StrRef code;  // the value of FORMATS$ that chooses them
  char decimal;
  char thousands;
  StrRef number_chars;
  DateOrder dates;
};

// The single set of company formats; its dates are day first, with '/' and with four-digit years.
constexpr CompanyFormats kCompanyFormats[] = {
    {StrLit("ES"), ',', '.', StrLit("0123456789,.-D"), {true, '/', true}},
};

// Where FORMATS$ was last found among the variables.
struct FormatsState {
  VarSlot variable{kFormatsVariable, VarKind::kString, kNothing, ~uint32_t{0}};
};

bool SameCode(StrRef value, StrRef code) {
  if (value.len != code.len) return false;
  for (uint16_t i = 0; i < value.len; ++i) {
    // Only the variable's value is upper-cased, so "es" and "Es" both match the upper-case code
    // "ES".
    if (AsciiUpper(value[i]) != code[i]) return false;
  }
  return true;
}

// The forms FORMATS$ chooses (in any case of letters); null for the language's own.
const CompanyFormats* ChosenFormats() {
  const StrRef value = StrTrim(VarSlotString(&EnginePart<FormatsState>().variable), kTrimBoth);
  // An unset or blank FORMATS$ keeps the language's own forms, and so does a value that matches no
  // code.
  if (value.empty()) return nullptr;
  for (const CompanyFormats& formats : kCompanyFormats) {
    if (SameCode(value, formats.code)) return &formats;
  }
  return nullptr;
}

void ReadNumberTexts(StrRef text, FormatParams* params) {
  // The two separators are taken only when the text has two characters; otherwise the defaults '.'
  // and ',' remain.
  if (text.len >= 2) {
    params->decimal = text[0];
    params->thousands = text[1];
  }
  const StrRef rest = StrSub(text, 2, -1);
  params->number_chars = StrUnquote(ListField(rest, ',', 1));
  params->logical_input = StrUnquote(ListField(rest, ',', 2));
  const StrRef shown = StrUnquote(ListField(rest, ',', 3));
  // The third item is itself a comma list; its three parts become the display texts for blank, no
  // and yes, without further unquoting.
  for (uint16_t i = 0; i < 3; ++i) params->logical_text[i] = ListField(shown, ',', i + 1);
}

void ReadDateTexts(StrRef text, FormatParams* params) {
  params->month_names = StrUnquote(ListField(text, ',', 1));
  params->long_date = StrUnquote(ListField(text, ',', 2));
}

}  // namespace

Status LoadFormatParams(FormatParams* params) {
  *params = FormatParams{};
  const StrRef item = SlotGet(kGroupEnvironment, kEnvLocale);
  // Either way, the text read lies on the string area, where the views in *params point until the
  // caller releases its mark.
  const StrRef text = item.empty() ? LocaleText() : StrAreaReturn(StrAreaMark(), item);
  if (text.IsStatus()) return StrCheck(text);
  ReadNumberTexts(ListField(text, kLocaleSeparator, 1), params);
  ReadDateTexts(ListField(text, kLocaleSeparator, 2), params);
  // Company formats replace only the separators and number characters, and allow thousands dots
  // only when their thousands character is '.'. The logical texts, month names and long-date
  // template stay the language's.
  if (const CompanyFormats* formats = ChosenFormats()) {
    params->decimal = formats->decimal;
    params->thousands = formats->thousands;
    params->number_chars = formats->number_chars;
    params->grouped_dots_are_thousands = formats->thousands == '.';
  }
  return kOk;
}

FormatParams StoredFormatParams() {
  FormatParams params;
  // Reads only the constant number texts, so month_names and long_date stay empty.
  ReadNumberTexts(kStoredFormatTexts, &params);
  return params;
}

StrRef LocaleText() {
  StrAreaScope scope;
  const StrRef numbers = Message(kNumberTextsMessage);
  const StrRef dates = Message(kDateTextsMessage);
  if (numbers.IsStatus()) return scope.Return(numbers);
  if (dates.IsStatus()) return scope.Return(dates);
  // Two NULs and a blank are added. With messages of 10 and 20 characters, the length is 33: a NUL
  // at 10, the date texts at 11 to 30, a NUL at 31 and a blank at 32.
  const size_t length = numbers.len + dates.len + 3u;
  if (length > kMaxStrLen) return scope.Return(StrError(kStringTooLong));
  Status status = StrAreaAlloc(length);
  if (!status.ok()) return scope.Return(StrError(status));
  char* out = StrWritable(StrAreaTop());
  std::memcpy(out, numbers.ptr, numbers.len);
  out[numbers.len] = kLocaleSeparator;
  std::memcpy(out + numbers.len + 1, dates.ptr, dates.len);
  out[length - 2] = kLocaleSeparator;
  out[length - 1] = ' ';
  return scope.Return(StrAreaTop());
}

bool DayFirstLanguage() {
  const StrRef language = SlotGet(kGroupEnvironment, kEnvLanguage);
  // An empty language never counts as day first.
  return !language.empty() && ListFind(kDayFirstLanguages, ',', language) != 0;
}

StrRef NumberWithDecimal(StrRef number) {
  StrAreaScope scope;
  if (number.IsStatus()) return scope.Return(number);
  FormatParams params;
  const Status status = LoadFormatParams(&params);
  if (!status.ok()) return scope.Return(StrError(status));
  const char decimal[2] = {params.decimal, '\0'};
  // Every '.' in the text is replaced by the formats' decimal character.
  return scope.Return(StrReplace(number, StrLit("."), StrMake(decimal, 1), true));
}

DateOrder CurrentDateOrder() {
  if (const CompanyFormats* formats = ChosenFormats()) return formats->dates;
  DateOrder order;
  // Without company formats, only day_first comes from the language; the separator and year width
  // keep their defaults.
  order.day_first = DayFirstLanguage();
  return order;
}

}  // namespace engine
