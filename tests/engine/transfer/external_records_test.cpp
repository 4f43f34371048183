// Delimited values read back as they were written, lines with either line end, and the code page
// 850 translation.
#include "engine/transfer/external_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// pos advances past the record's line end. A quoted item may hold the separator, doubled quotes
// and line ends, so "two\r\nlines" counts as two lines. Empty items are kept, and the last record
// may lack a line end.
TEST(DelimitedRecordTest, ItemsAreReadAsWritten) {
  const struct {
    const char* data;
    std::vector<std::string> items;
    uint32_t lines;
  } cases[] = {
      {"A1,\"Smith, John\",12.50\r\n", {"A1", "Smith, John", "12.50"}, 1},
      {"\"say \"\"hi\"\"\",,x", {"say \"hi\"", "", "x"}, 1},
      {"\"two\r\nlines\",2\n", {"two\r\nlines", "2"}, 2},
      {"plain\n", {"plain"}, 1},
      {",\n", {"", ""}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    size_t pos = 0;
    std::vector<std::string> items;
    uint32_t lines = 0;
    ASSERT_EQ(DelimitedRecord(c.data, &pos, ',', &items, &lines), kOk);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(lines, c.lines);
    // Each case holds one record, so pos reaches the end of the data.
    EXPECT_EQ(pos, std::string(c.data).size());
  }
}

// The fault is said, and placed by the line ends before it: before the quote never closed, or
// before the text after a closing quote.
TEST(DelimitedRecordTest, AnUnclosedQuoteOrTextAfterItIsRefusedInPlace) {
  const struct {
    const char* data;
    const char* problem;
    uint32_t lines;
  } cases[] = {
      {"\"open,1\r\n", "a quote is not closed", 0},
      {"\"closed\"x,1\r\n", "text follows a closing quote", 0},
      {"\"two\nlines\",\"open\nand on\r\nx,1\r\n", "a quote is not closed", 1},
      {"\"two\nlines\",\"three\nli\nnes\"x,1\r\n", "text follows a closing quote", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    size_t pos = 0;
    std::vector<std::string> items;
    uint32_t lines = 0;
    std::string problem;
    // On a refusal pos stays at 0, so nothing of the record is consumed. lines counts the line
    // ends before the fault: one before the unclosed "open", three before the stray x.
    EXPECT_EQ(DelimitedRecord(c.data, &pos, ',', &items, &lines, '"', &problem), kBadInputData);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(DelimitedRecordTest, QuotingReadsBackTheSameValue) {
  // The empty value and a byte above 127 must also read back unchanged when quoted and separated
  // by ';'.
  for (const std::string value : {"a,b", "say \"x\"", "line\r\nend", "", "Caf\xE9"}) {
    const std::string line = DelimitedQuote(value) + ";" + DelimitedQuote("z") + "\r\n";
    size_t pos = 0;
    std::vector<std::string> items;
    uint32_t lines = 0;
    ASSERT_EQ(DelimitedRecord(line, &pos, ';', &items, &lines), kOk);
    EXPECT_EQ(items, (std::vector<std::string>{value, "z"}));
  }
}

TEST(NextLineTest, LinesEndWithCrLfOrLf) {
  const std::string data = "one\r\ntwo\nthree";
  size_t pos = 0;
  std::string_view line;
  std::vector<std::string> lines;
  while (NextLine(data, &pos, &line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(Cp850Test, AccentsAndBoxCharactersAreTranslated) {
  std::string bytes = "\x82\xA0\xA1\xA2\xA3\xA4\xA5\x80\xC4\xB3x";
  // The translation is done in place and keeps the length: eleven bytes in, eleven out, with the
  // final 'x' unchanged.
  TranslateCp850(&bytes);
  EXPECT_EQ(bytes, "\xE9\xE1\xED\xF3\xFA\xF1\xD1\xC7  x");
}

}  // namespace
}  // namespace engine
