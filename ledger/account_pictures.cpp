// AcGetPAccount$: an account code built from the picture of a level of the account-pictures
// file, its placeholder runs filled from the values that item 17 of message 1020 pairs them with.
#include <string>
#include <vector>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "ledger/balance_functions.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

// The positions of the text that lie outside quotes.
std::vector<bool> OutsideQuotes(const std::string& text) {
  std::vector<bool> outside(text.size(), true);
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      outside[i] = false;
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
      outside[i] = false;
    }
  }
  return outside;
}

// Fills the run of `placeholder` that starts at its first occurrence outside quotes with the
// value, and every other occurrence of that run outside quotes with the same text.
Status FillRun(std::string* picture, char placeholder, const std::string& expression) {
  std::vector<bool> outside = OutsideQuotes(*picture);
  size_t start = std::string::npos;
  for (size_t i = 0; i < picture->size(); ++i) {
    if ((*picture)[i] == placeholder && outside[i]) {
      start = i;
      break;
    }
  }
  if (start == std::string::npos) return engine::kOk;
  size_t length = 0;
  while (start + length < picture->size() && (*picture)[start + length] == placeholder) ++length;
  std::string value;
  {
    engine::StrAreaScope scope;
    const StrRef text = engine::EvalText(engine::StrView(expression));
    if (text.IsStatus()) return engine::StrCheck(text);
    // The blanks that pad a stored text are no digits of it.
    value.assign(engine::StrTrim(text, engine::kTrimBoth).view());
  }
  if (value.size() < length) value.insert(0, length - value.size(), '0');
  value = value.substr(value.size() - length);
  const std::string run(length, placeholder);
  for (size_t at = picture->find(run); at != std::string::npos; at = picture->find(run, at)) {
    outside = OutsideQuotes(*picture);
    if (!outside[at]) {
      ++at;
      continue;
    }
    picture->replace(at, length, value);
    at += length;
  }
  return engine::kOk;
}

// The field of "NAME{file}" with %s replaced by the level; 0 when the file has no such field.
uint16_t PictureField(int16_t level, uint8_t* file) {
  std::string reference = AcItemText(AcItem::kPictureRef);
  const size_t placeholder = reference.find("%s");
  if (placeholder != std::string::npos) reference.replace(placeholder, 2, std::to_string(level));
  const size_t brace = reference.find('{');
  if (brace == std::string::npos) return 0;
  *file = static_cast<uint8_t>(engine::StrToInt(engine::StrView(reference.substr(brace + 1))));
  const uint16_t field = engine::FieldByName(*file, engine::StrView(reference.substr(0, brace)));
  return field == engine::kNothing ? 0 : field;
}

}  // namespace

Status AcGetPAccountFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(0, 2);
  if (!status.ok()) return status;
  int16_t level = 1;
  status = call.ArgInteger(1, 1, &level);
  if (!status.ok()) return status;
  std::string text;
  {
    engine::StrAreaScope scope;
    StrRef given;
    status = call.ArgText(2, engine::StrLit(""), &given);
    if (!status.ok()) return status;
    text.assign(given.view());
  }
  uint8_t file = 0;
  const uint16_t field = PictureField(level, &file);
  if (field == 0) return engine::kBadInputData;
  std::string picture;
  {
    engine::StrAreaScope scope;
    const StrRef stored = engine::FieldGetRaw(file, field, engine::kHalfCurrent);
    if (stored.IsStatus()) return engine::StrCheck(stored);
    picture.assign(stored.view());
    if (!text.empty()) {
      const StrRef prefix_stored = engine::FieldGet(file, static_cast<uint16_t>(field + 1));
      std::string prefix(prefix_stored.IsStatus() ? std::string_view()
                                                  : engine::TrimBlanks(prefix_stored.view()));
      for (char& c : prefix) c = engine::AsciiUpper(c);
      if (text.compare(0, prefix.size(), prefix) != 0)
        return engine::ReturnText(engine::StrLit(""));
    }
  }
  if (engine::TrimBlanks(picture).empty()) return engine::ReturnText(engine::StrView(picture));
  std::string pairs;
  {
    engine::StrAreaScope scope;
    pairs.assign(engine::StrUnquote(engine::StrView(AcItemText(AcItem::kPictureFill))).view());
  }
  const StrRef list = engine::StrView(pairs);
  for (uint16_t n = 1; n + 1 <= engine::ListCount(list, ','); n += 2) {
    const StrRef placeholder = engine::ListField(list, ',', n);
    if (placeholder.len != 1) continue;
    status =
        FillRun(&picture, placeholder[0],
                std::string(engine::ListField(list, ',', static_cast<uint16_t>(n + 1)).view()));
    if (!status.ok()) return status;
  }
  return engine::ReturnText(engine::StrView(picture));
}

}  // namespace ledger
