// The data side of the document windows on a real data file: documents are the records whose key
// 1 begins with the document key, the header with line number 0, the lines from 1; and the links
// through which the record windows reach the shell.
#include "engine/record_windows/document_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/system_words.h"
#include "engine/data/data_fixture.h"
#include "engine/data/relational_update.h"
#include "engine/record_windows/documents.h"
#include "engine/record_windows/maintenance.h"
#include "engine/record_windows/record_window_links.h"

namespace engine {
namespace {

using testing::DataFixture;

// docs: DOC A4, N_LINE N4, TEXT A8; key 1 is DOC + N_LINE, so a document's records stand together
// in line order.
class DocumentFilesTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_EQ(DefineFile(1, StrLit("docs"), StrLit("")), kOk);
    ASSERT_EQ(DefineField(StrLit("DOC"), 4, 'A'), kOk);
    ASSERT_EQ(DefineField(StrLit("N_LINE"), 4, 'N'), kOk);
    ASSERT_EQ(DefineField(StrLit("TEXT"), 8, 'A'), kOk);
    // Key 1 has two segments, given as offset and length. They cover DOC (0,4) and then N_LINE
    // (4,4), which keeps a document's lines in number order under its header.
    KeySegments key;
    key.count = 2;
    key.segment[0] = KeySegment{0, 4};
    key.segment[1] = KeySegment{4, 4};
    ASSERT_EQ(DefineKey(1, key), kOk);
    ASSERT_EQ(FileOpen(1, kModeCurrent), kOk);
    // D1 has a header and two lines, D2 a header and one line, and D3 only a header. The counts
    // and neighbours checked later rest on this set.
    for (const char* record : {"D1     0head1   ", "D1     1first   ", "D1     2second  ",
                               "D2     0head2   ", "D2     1only    ", "D3     0head3   "}) {
      ASSERT_EQ(Insert(1, record), kFound) << record;
    }
  }
  // Bytes 8 to 15 of file 1's current record hold the TEXT field.
  static std::string Text() { return Current(1).substr(8, 8); }
};

TEST_F(DocumentFilesTest, TheDocumentKeyIsKeyOneBeforeTheLineNumber) {
  EXPECT_EQ(DocumentKeyFields(1), std::vector<uint16_t>{1});
  ASSERT_EQ(DocumentFindLine(1, StrLit("D2  "), 1), kFound);
  EXPECT_EQ(DocumentKey(1), "D2  ");
  EXPECT_EQ(DocumentCurrentLine(1), 1);
  // Setting the line to 7, which no record has, still answers kOk and moves only the line number;
  // the document key stays "D2  ".
  ASSERT_EQ(DocumentSetLine(1, 7), kOk);
  EXPECT_EQ(DocumentCurrentLine(1), 7);
  EXPECT_EQ(DocumentKey(1), "D2  ");
}

TEST_F(DocumentFilesTest, HeadersLinesAndMissingDocuments) {
  ASSERT_EQ(DocumentFind(1, StrLit("D1  ")), kFound);
  EXPECT_EQ(Text(), "head1   ");
  EXPECT_EQ(DocumentCurrentLine(1), 0);
  // No such document: an empty record with its key, to be typed in.
  EXPECT_EQ(DocumentFind(1, StrLit("D9  ")), kEndOfFile);
  // The key asked for is kept in the empty record, and TEXT comes back as eight blanks.
  EXPECT_EQ(DocumentKey(1), "D9  ");
  EXPECT_EQ(Text(), "        ");

  std::vector<uint32_t> records;
  ASSERT_EQ(DocumentLineRecords(1, StrLit("D1  "), 10, &records), kOk);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(DocumentRead(1, records[1]), kOk);
  EXPECT_EQ(Text(), "second  ");
  ASSERT_EQ(DocumentLineRecords(1, StrLit("D1  "), 1, &records), kOk);
  EXPECT_EQ(records.size(), 1u);
  ASSERT_EQ(DocumentLineRecords(1, StrLit("D3  "), 10, &records), kOk);
  EXPECT_TRUE(records.empty());

  EXPECT_EQ(DocumentFindLine(1, StrLit("D1  "), 2), kFound);
  EXPECT_EQ(Text(), "second  ");
  EXPECT_EQ(DocumentRecordImage(1), Current(1));
  EXPECT_EQ(DocumentFindLine(1, StrLit("D1  "), 5), kEndOfFile);
  EXPECT_EQ(DocumentFindLine(1, StrLit("D3  "), 1), kEndOfFile);
}

TEST_F(DocumentFilesTest, NeighbouringDocumentsInKeyOrder) {
  const struct {
    const char* from;
    uint8_t which;
    Status status;
    const char* found;
  } cases[] = {
      {"", kNeighbourNext, kFound, "D1  "},         {"", kNeighbourPrevious, kFound, "D3  "},
      {"D1  ", kNeighbourNext, kFound, "D2  "},     {"D2  ", kNeighbourPrevious, kFound, "D1  "},
      {"D2  ", kNeighbourFirst, kFound, "D1  "},    {"D1  ", kNeighbourLast, kFound, "D3  "},
      {"D1  ", kNeighbourPrevious, kEndOfFile, ""}, {"D3  ", kNeighbourNext, kEndOfFile, ""},
  };
  // With an empty from, Next reaches the first document and Previous the last. First and Last
  // ignore from. Past either end the call answers kEndOfFile and sets found to "", replacing
  // "unchanged".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.which));
    std::string found = "unchanged";
    EXPECT_EQ(DocumentNeighbour(1, StrFromC(c.from), c.which, &found), c.status);
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(DocumentFilesTest, AKeyIsFreeWhenNoDocumentHasIt) {
  EXPECT_EQ(DocumentKeyFree(1, StrLit("D7  ")), kOk);
  EXPECT_EQ(DocumentKeyFree(1, StrLit("D2  ")), kBadInputData);
  // A key of two characters, shorter than the four-character DOC, still finds D2's header.
  EXPECT_EQ(DocumentFindBy(1, 1, StrLit("D2")), kFound);
  EXPECT_EQ(Text(), "head2   ");
}

TEST_F(DocumentFilesTest, DeletingADocumentTakesAllItsRecords) {
  // An empty document key is refused. Deleting D1 removes its header and both lines, so only D2's
  // two records and D3's header remain in key order.
  EXPECT_EQ(DocumentDeleteAll(1, StrLit(""), StrLit("")), kBadInputData);
  ASSERT_EQ(DocumentDeleteAll(1, StrLit("D1  "), StrLit("NONE")), kOk);
  EXPECT_EQ(Walk(1, 1, 8), (std::vector<std::string>{"D2     0", "D2     1", "D3     0"}));
}

// What the windows ask of the shell, through the links it installs.
std::vector<std::string> g_asked;
// Each fake records its call in g_asked. A task line gets "task " in front, and a log text gets
// its category number first.
Status FakeTask(StrRef line) {
  g_asked.push_back("task " + std::string(line.view()));
  return kOk;
}
Status FakeLog(StrRef text, uint16_t category) {
  g_asked.push_back(std::to_string(category) + " " + std::string(text.view()));
  return kOk;
}

// Until links are installed, the three window entry points answer kFeatureRemoved.
TEST_F(DocumentFilesTest, TheWindowsReachTheShellOnlyThroughItsLinks) {
  g_asked.clear();
  EXPECT_EQ(RecordWindowTask(StrLit("Accept X,1")), kFeatureRemoved);
  EXPECT_EQ(MantWindow(StrLit("1;SCREEN"), 0), kFeatureRemoved);
  EXPECT_EQ(DocumentWindow(StrLit("1;SCREEN"), DocumentKind::kDialog), kFeatureRemoved);
  LatchClear();

  const RecordWindowLinks links{&FakeTask, &FakeLog};
  SetRecordWindowLinks(&links);
  EXPECT_EQ(RecordWindowTask(StrLit("Accept X,1")), kOk);
  // A written line is logged only when _TRACE asks for lines (64).
  ASSERT_EQ(DocumentFindLine(1, StrLit("D1  "), 1), kFound);
  // With _TRACE at 0 this call logs nothing, so g_asked ends with exactly two entries. The one log
  // comes from the call made with _TRACE 64.
  DocumentLogLine(1, true);
  SysWordSet(kSysTrace, 64);
  DocumentLogLine(1, false);
  SysWordSet(kSysTrace, 0);
  // The links go back to nullptr before this test ends, so no later test reaches these fakes.
  SetRecordWindowLinks(nullptr);
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[0], "task Accept X,1");
  EXPECT_EQ(g_asked[1].substr(0, 3), "64 ");
  EXPECT_NE(g_asked[1].find("Cmd:INS"), std::string::npos);
  EXPECT_NE(g_asked[1].find("Data:<D1     1first   >"), std::string::npos);
}

}  // namespace
}  // namespace engine
