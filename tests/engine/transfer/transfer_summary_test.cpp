// What a transfer says when it ends: each kind of transfer in its words, the data file by its
// caption (its name without one), one record or several, and the refused records named.
#include "engine/transfer/transfer_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dictionary.h"
#include "engine/data/record_file.h"
#include "engine/proc/proc_fixture.h"
#include "support/data_tables.h"

namespace engine::testing {
namespace {

// Defines two tables, each with one four-character code field, and gives only file 1 a caption, so
// summaries name file 1 "Items" and file 2 by its table name, "notes".
class TransferSummaryTest : public ProcFixture {
 protected:
  void SetUp() override {
    ProcFixture::SetUp();
    DefineTable("items", {{"CODE", 4, 'A'}}, {{0, 4}});
    DefineTable("notes", {{"CODE", 4, 'A'}}, {{0, 4}});
    ASSERT_EQ(AddFileOptions(1, StrLit("CAPTION$=\"Items\"")), kOk);
  }
};

TEST_F(TransferSummaryTest, EachKindOfTransferSaysWhatItDid) {
  // Where records are refused, the "read" figure in the expected text is written plus refused,
  // e.g. 22 + 3 = 25 and 0 + 7 = 7. At most five refused keys are listed, and the rest are
  // counted, as in "and 2 more" when seven were refused.
  const struct {
    uint16_t mode;
    uint8_t file;
    uint32_t written;
    uint32_t refused;
    std::vector<std::string> keys;
    uint16_t reason;
    const char* target;
    const char* summary;
  } cases[] = {
      {52, 1, 412, 0, {}, 0, "items.csv", "Items: 412 records written to items.csv"},
      {52, 1, 1, 0, {}, 0, "items.csv", "Items: 1 record written to items.csv"},
      {52, 1, 0, 0, {}, 0, "", "Items: 0 records written to /data/out.csv"},
      {20, 2, 3, 0, {}, 0, "notes.txt", "notes: 3 records written to notes.txt"},
      {53,
       1,
       22,
       3,
       {"A1", "B2", "C3"},
       kRepeatedKey,
       "items.csv",
       "Items: 25 records read from items.csv, 22 written, 3 refused, their keys in the file "
       "already or repeated: A1, B2, C3"},
      {53 | kTransOverwrite,
       1,
       1,
       1,
       {"C3"},
       kKeyNotFound,
       "in.csv",
       "Items: 2 records read from in.csv, 1 written, 1 refused, their keys not in the file: C3"},
      {53,
       1,
       0,
       7,
       {"A", "B", "C", "D", "E"},
       kRepeatedKey,
       "in.csv",
       "Items: 7 records read from in.csv, 0 written, 7 refused, their keys in the file already "
       "or repeated: A, B, C, D, E and 2 more"},
      {128, 1, 5, 0, {}, 0, "", "Items: 5 records counted"},
      {1, 1, 2, 0, {}, 0, "", "Items: 2 records changed"},
      {8, 2, 1, 0, {}, 0, "", "notes: 1 record deleted"},
  };
  for (const auto& c : cases) {
    // The expected summary labels any failure, so a failing case in this loop can be told apart
    // from the others.
    SCOPED_TRACE(c.summary);
    TransferCounts counts;
    counts.file = c.file;
    counts.written = c.written;
    counts.refused = c.refused;
    counts.refused_keys = c.keys;
    counts.refused_reason = c.reason;
    // The external name is set in every case, but it shows up only in the third one. That case
    // writes with an empty target, so the summary names this name instead.
    counts.external = "/data/out.csv";
    EXPECT_EQ(TransferSummary(c.mode, c.target, counts), c.summary);
  }
}

// An import says the records it skipped (outside its range or condition) and what it found of
// the file's dialect.
TEST_F(TransferSummaryTest, AnImportSaysWhatItSkippedAndHowItReadTheFile) {
  TransferCounts counts;
  counts.file = 1;
  counts.written = 20;
  counts.skipped = 4;
  counts.refused = 1;
  counts.refused_keys = {"A1"};
  counts.refused_reason = kRepeatedKey;
  counts.assumed = "separator ';', a header row, decimal comma";
  // Here "read" counts all three outcomes: 20 written + 4 skipped + 1 refused = 25.
  EXPECT_EQ(TransferSummary(53, "items.csv", counts),
            "Items: 25 records read from items.csv, 20 written, 4 skipped, outside the range or "
            "the condition, 1 refused, their keys in the file already or repeated: A1; the file "
            "taken as: separator ';', a header row, decimal comma");
}

TEST_F(TransferSummaryTest, TheFirstRefusedKeysAreKeptAsTheirFieldsRead) {
  TransferCounts counts;
  // Each key is cleaned before it is kept: outer spaces are dropped and inner runs of spaces
  // shrink to one, so "20260105     1   3" becomes "20260105 1 3".
  for (const char* key : {"A1  ", " B2", "20260105     1   3", "D4", "E5", "F6", "G7"}) {
    NoteRefused(&counts, kRepeatedKey, key);
  }
  // All seven refusals are counted, but only the first five keys are kept, the same five-key limit
  // the summary lists before "and N more".
  EXPECT_EQ(counts.refused, 7u);
  EXPECT_EQ(counts.refused_keys,
            (std::vector<std::string>{"A1", "B2", "20260105 1 3", "D4", "E5"}));
  EXPECT_EQ(counts.refused_reason, kRepeatedKey);
}

}  // namespace
}  // namespace engine::testing
