// The text of a typeset PDF line: bytes taken as UTF-8 or Windows-1252, control bytes left out,
// and what counts as nothing to draw.
#include "engine/output/pdf_typeset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/output/output_device.h"

namespace engine::testing {
namespace {

TEST(PdfTypesetTest, TextBytesBecomeUtf8) {
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"plain text", "plain text"},
      {"Ca\xF1"
       "a",
       "Ca\u00f1a"},                               // Windows-1252
      {"Ca\u00f1a \u0151", "Ca\u00f1a \u0151"},    // UTF-8 stays as it is
      {"\x80 \x97 \xD1", "\u20ac \u2014 \u00d1"},  // the code page's own letters
      {"\xC3\x28", "\u00c3("},                     // no UTF-8 sequence: Windows-1252
      {"\x0E"
       "BIG\x0F",
       "BIG"},  // size bytes are not drawn
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(PdfUtf8(c.bytes), c.utf8);
  }
}

TEST(PdfTypesetTest, OnlyBlanksAndControlsAreNothingToDraw) {
  EXPECT_TRUE(PdfPiecesBlank({}));
  EXPECT_TRUE(PdfPiecesBlank({{1, "   ", kWriteText}, {5, "\x0E ", kWritePlain}}));
  EXPECT_FALSE(PdfPiecesBlank({{1, "   ", kWriteText}, {5, " 0", kWriteNumber}}));
  EXPECT_FALSE(PdfPiecesBlank({{1, "---", kWriteText}}));
}

TEST(PdfTypesetTest, AColumnIsTheAdvanceOfAMonospacedFace) {
  EXPECT_FLOAT_EQ(PdfColumnWidth(10), 6);
  EXPECT_FLOAT_EQ(PdfColumnWidth(6), 3.6f);
  // 80 columns of 10 points fit within A4's width with margins.
  EXPECT_LT(80 * PdfColumnWidth(10), 595 - 2 * 50);
}

}  // namespace
}  // namespace engine::testing
