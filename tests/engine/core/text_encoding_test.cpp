// Windows-1252 and Unicode both ways, UTF-8 output, and the names of the encodings.
#include "engine/core/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

TEST(TextEncodingTest, EveryDefinedByteComesBackAndTheUndefinedOnesAreReplaced) {
  const unsigned char undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t code = Cp1252ToUnicode(static_cast<unsigned char>(b));
    bool is_undefined = false;
    for (unsigned char u : undefined) is_undefined = is_undefined || u == b;
    if (is_undefined) {
      EXPECT_EQ(code, U'\uFFFD');
    } else {
      EXPECT_EQ(UnicodeToCp1252(code), b);
    }
  }
}

TEST(TextEncodingTest, CharactersOutsideTheCodePageHaveNoByte) {
  const struct {
    char32_t code;
    int byte;
  } cases[] = {
      {U'A', 'A'},         {U'\u00F1', 0xF1},  // n with tilde
      {U'\u20AC', 0x80},                       // euro sign
      {U'\u2014', 0x97},                       // em dash
      {U'\u0178', 0x9F},                       // Y with diaeresis
      {U'\u0085', -1},  // a C1 control the code page puts other characters on
      {U'\u0100', -1},     {U'\u4E2D', -1},
      {U'\U0001F600', -1}, {U'\uFFFD', -1},  // the replacement character is no character typed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.code));
    EXPECT_EQ(UnicodeToCp1252(c.code), c.byte);
  }
}

TEST(TextEncodingTest, TextIsWrittenAsUtf8) {
  std::string out = "x";
  AppendUtf8(&out, "\x80 a\xF1o \x81");
  EXPECT_EQ(out, "x\u20AC a\u00F1o \uFFFD");
}

TEST(TextEncodingTest, TextIsConvertedWholeToUtf8) {
  const struct {
    std::string text;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"plain ascii; \"quoted\" & two  blanks", "plain ascii; \"quoted\" & two  blanks"},
      {"P\xE9rez & Ni\xF1o", "P\xC3\xA9rez & Ni\xC3\xB1o"},  // two bytes each
      {"\x80 5", "\xE2\x82\xAC 5"},                          // the euro sign takes three
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Cp1252ToUtf8(c.text), c.utf8);
  }
  // Longer than any engine string, and three times as long converted: nothing is cut.
  const std::string euros(70000, '\x80');
  const std::string converted = Cp1252ToUtf8(euros);
  ASSERT_EQ(converted.size(), 3 * euros.size());
  EXPECT_EQ(converted.substr(converted.size() - 3), "\xE2\x82\xAC");
}

TEST(TextEncodingTest, EncodingNames) {
  TextEncoding encoding = TextEncoding::kUtf8;
  for (const char* name : {"windows-1252", "CP1252", " 1252 "}) {
    encoding = TextEncoding::kUtf8;
    EXPECT_TRUE(EncodingFromName(name, &encoding)) << name;
    EXPECT_EQ(encoding, TextEncoding::kWindows1252) << name;
  }
  for (const char* name : {"", "utf-8", "UTF8"}) {
    EXPECT_TRUE(EncodingFromName(name, &encoding)) << name;
    EXPECT_EQ(encoding, TextEncoding::kUtf8) << name;
  }
  EXPECT_FALSE(EncodingFromName("latin-9", &encoding));
}

// What python3 makes of the 256 bytes in order, decoded as Windows-1252 (the five undefined
// bytes replaced) and encoded as UTF-8.
std::string PythonUtf8OfAllBytes() {
  FILE* pipe = popen(
      "/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write(bytes(range(256))"
      ".decode('cp1252', errors='replace').encode('utf-8'))\"",
      "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  return out;
}

TEST(TextEncodingTest, EveryByteBecomesWhatPythonsCodecMakesOfIt) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string expected = PythonUtf8OfAllBytes();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Cp1252ToUtf8(all), expected);
}

TEST(TextEncodingTest, ControlBytesStaySingleAndLettersTakeTheirSequences) {
  const struct {
    std::string_view text;
    std::string_view utf8;
  } cases[] = {
      {"", ""},
      {"plain 12,50\r\n", "plain 12,50\r\n"},
      {"\x0F small\x12\x17\x18\x19", "\x0F small\x12\x17\x18\x19"},
      {"\x80", "\xE2\x82\xAC"},
      {"\xE1", "\xC3\xA1"},
      {"a\xF1o \x80 5", "a\xC3\xB1o \xE2\x82\xAC 5"},
      {"\x81", "\xEF\xBF\xBD"},  // undefined in the code page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Cp1252ToUtf8(c.text), c.utf8);
  }
}

}  // namespace
}  // namespace engine
