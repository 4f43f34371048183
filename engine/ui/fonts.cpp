// The user fonts.
#include "engine/ui/fonts.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// A fixed stack of user fonts. The last one added is the current font.
struct FontStack {
  std::array<UserFont, kUserFontLimit> fonts{};
  uint16_t count = 0;
};

FontStack& Fonts() { return EnginePart<FontStack>(); }

}  // namespace

Status AddFont(int16_t height, int16_t width, uint16_t weight, StrRef face) {
  FontStack& stack = Fonts();
  // When the stack is full, kDataOutBound is returned and nothing is added.
  if (stack.count >= kUserFontLimit) return kDataOutBound;
  UserFont font;
  font.height = height;
  font.width = width;
  // Weight 0 stands for 400 and 1 for 700. Any other value is kept as it is.
  font.weight = weight == 0 ? 400 : weight == 1 ? 700 : weight;
  // The face is copied only when it is shorter than kFontFaceLimit. Otherwise the font keeps
  // UserFont's default face.
  if (!face.IsStatus() && face.len < kFontFaceLimit) {
    std::copy(face.begin(), face.end(), font.face.begin());
  }
  stack.fonts[stack.count++] = font;
  return kOk;
}

uint16_t FontCount() { return Fonts().count; }

const UserFont* FontAt(uint16_t n) {
  const FontStack& stack = Fonts();
  return n < stack.count ? &stack.fonts[n] : nullptr;
}

const UserFont* CurrentFont() {
  const FontStack& stack = Fonts();
  return stack.count ? &stack.fonts[stack.count - 1] : nullptr;
}

void FontsClear() { Fonts() = FontStack{}; }

// The entry is "height;width;style;face". "12;0;bold;Mono" adds height 12, width 0 and weight 700.
// The style counts as bold when it contains BOLD in any case, and the face is trimmed at both
// ends.
Status AddFontEntry(StrRef entry) {
  if (entry.IsStatus()) return StrCheck(entry);
  StrAreaScope scope;
  const int32_t height = ListFieldInt(entry, ';', 1);
  const int32_t width = ListFieldInt(entry, ';', 2);
  const bool bold =
      StrFindText(StrUpper(ListField(entry, ';', 3)), StrLit("BOLD"), true) != kNothing;
  const StrRef face = StrTrim(ListField(entry, ';', 4), kTrimBoth);
  return AddFont(static_cast<int16_t>(height), static_cast<int16_t>(width), bold ? 700 : 400, face);
}

}  // namespace engine
