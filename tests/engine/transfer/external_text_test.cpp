// External text: the encodings read and written, and the check of each imported value against
// its field, with the value named in the refusal.
#include "engine/transfer/external_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Stored text is in Windows-1252, which is why a valid UTF-8 character outside it is refused by
// code point. Bad UTF-8 is named by its bytes as \xNN escapes: an incomplete sequence, an overlong
// form, or a lone continuation byte. A Windows-1252 byte with no character is also refused.
TEST(ExternalTextTest, DecodingTakesWhatTheCodePageHoldsAndNamesTheRest) {
  const struct {
    const char* bytes;
    TextEncoding encoding;
    const char* text;     // stored
    const char* problem;  // or refused
  } cases[] = {
      {"Caf\xC3\xA9 \xE2\x82\xAC", TextEncoding::kUtf8, "Caf\xE9 \x80", nullptr},
      {"Caf\xE9", TextEncoding::kUtf8, nullptr, "\\xE9 is not UTF-8 text"},
      {"\xC3", TextEncoding::kUtf8, nullptr, "\\xC3 is not UTF-8 text"},
      {"\xC0\xAF", TextEncoding::kUtf8, nullptr, "\\xC0\\xAF is not UTF-8 text"},  // overlong
      {"\x8D", TextEncoding::kUtf8, nullptr, "\\x8D is not UTF-8 text"},
      {"\xC5\x81", TextEncoding::kUtf8, nullptr, "U+0141 is a character Windows-1252 cannot hold"},
      {"Caf\xE9 \x80", TextEncoding::kWindows1252, "Caf\xE9 \x80", nullptr},
      {"\x8D", TextEncoding::kWindows1252, nullptr, "\\x8D is no Windows-1252 character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string text;
    std::string problem;
    const bool taken = DecodeExternal(c.bytes, c.encoding, &text, &problem);
    EXPECT_EQ(taken, c.text != nullptr) << problem;
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    if (c.problem) {
      EXPECT_EQ(problem, c.problem);
    }
  }
  // What is written reads back.
  std::string back;
  std::string problem;
  // Text encoded as UTF-8 decodes back to the same stored text.
  ASSERT_TRUE(DecodeExternal(EncodeExternal("Se\xF1or \x80", TextEncoding::kUtf8),
                             TextEncoding::kUtf8, &back, &problem));
  EXPECT_EQ(back, "Se\xF1or \x80");
  // The three-byte mark counts only as UTF-8; under Windows-1252 the same bytes are text.
  EXPECT_EQ(ByteOrderMarkLength("\xEF\xBB\xBF"
                                "a",
                                TextEncoding::kUtf8),
            3u);
  EXPECT_EQ(ByteOrderMarkLength("\xEF\xBB\xBF"
                                "a",
                                TextEncoding::kWindows1252),
            0u);
}

// Dates must be real calendar days, so Feb 30 is refused, and empty dates are taken. 'N' accepts
// "1.0" because its decimal is zero. Decimal commas and exponents are refused. 'A' ignores
// trailing blanks past its length, and a control character is named by its \xNN escape.
TEST(ExternalTextTest, ValuesAreCheckedAgainstTheirFields) {
  const struct {
    char type;
    uint16_t length;
    std::string value;
    const char* problem;  // nullptr: taken
  } cases[] = {
      {'D', 8, "20260228", nullptr},
      {'D', 8, "", nullptr},
      {'D', 8, "20261345", "20261345 is not a date"},
      {'D', 8, "20260230", "20260230 is not a date"},
      {'D', 8, "yesterday", "yesterday is not a date"},
      {'F', 8, "2026-01-05", "2026-01-05 is not a date"},
      {'2', 12, "-12.50", nullptr},
      {'2', 12, "12.345", "12.345 has more than 2 decimals"},
      {'N', 6, "1.0", nullptr},
      {'N', 6, "1.5", "1.5 has more than 0 decimals"},
      {'2', 12, "12,5", "12,5 is not a number"},
      {'2', 12, "1e3", "1e3 is not a number"},
      {'L', 1, "1", nullptr},
      {'L', 1, "yes", "yes is not 0 or 1"},
      {'B', 5, "46001", nullptr},
      {'B', 5, "4600A", "4600A is not made of digits"},
      {'A', 4, "ABCD  ", nullptr},
      {'A', 4, "ABCDE", "ABCDE is longer than the field's 4 characters"},
      {'A', 10,
       std::string("57\0"
                   "1",
                   4),
       "57\\x001 holds a control character"},
      {'A', 10, "a\tb", "a\\x09b holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    FieldDef def;
    def.type = c.type;
    def.length = c.length;
    std::string problem;
    EXPECT_EQ(ValueFitsField(def, c.value, &problem), c.problem == nullptr) << problem;
    if (c.problem) {
      EXPECT_EQ(problem, c.problem);
    }
  }
}

TEST(ExternalTextTest, ARefusalNamesTheFileByItsNameLineAndColumn) {
  // Only the file name is kept from the path. The column is left out when it is 0.
  EXPECT_EQ(InputFaultText("/data/co/journal.csv", {4, 1, "20261345 is not a date"}),
            "journal.csv line 4, column 1: 20261345 is not a date");
  EXPECT_EQ(InputFaultText("journal.csv", {2, 0, "3 values where 9 are expected"}),
            "journal.csv line 2: 3 values where 9 are expected");
}

}  // namespace
}  // namespace engine
