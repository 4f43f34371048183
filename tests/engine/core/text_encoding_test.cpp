// Windows-1252 text written as UTF-8, checked against Python's own codec.
#include "engine/core/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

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
