// The transfer loop over real data files: round trips in the three layouts that read back and the
// List layout, delimited quoting, imports that refuse repeated keys, fail on a malformed line or
// are cancelled without changing the data file, updates, deletions and counts over a range, and
// relational updates switched back on however a transfer ends.
#include "engine/transfer/transfer_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/hooks.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/field_ref.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relations.h"
#include "engine/proc/proc_fixture.h"
#include "engine/transfer/transfer_commands.h"
#include "engine/transfer/transfer_summary.h"
#include "support/data_tables.h"

namespace engine::testing {
namespace {

struct Item {
  const char* code;
  const char* name;
  const char* price;
};

// Texts with an accent (CP1252), a comma and a quote.
const std::vector<Item> kItems = {
    {"A1", "Caf\xE9 mug", "12.50"},
    {"B2", "Hose, green", "0"},
    {"C3", "Tap \"best\"", "-3.25"},
};

class TransferTest : public ProcFixture {
 protected:
  void SetUp() override {
    ProcFixture::SetUp();
    InstallFieldAccess();
    for (const char* name : {"items", "copy"}) {
      DefineTable(name, {{"CODE", 4, 'A'}, {"NAME", 16, 'A'}, {"PRICE", 10, '2'}},
                  {{0, 4}, {4, 16}});
    }
  }

  void TearDown() override {
    RemoveFieldAccess();
    ProcFixture::TearDown();
  }

  // Inserts the items into file 1.
  void Fill(const std::vector<Item>& items = kItems) {
    ASSERT_EQ(FileOpen(1, 0), kOk);
    for (const Item& item : items) {
      BufferClear(1, 0);
      ASSERT_EQ(FieldSet(1, 1, StrFromC(item.code)), kOk);
      ASSERT_EQ(FieldSet(1, 2, StrFromC(item.name)), kOk);
      ASSERT_EQ(FieldSet(1, 3, StrFromC(item.price)), kOk);
      ASSERT_EQ(RecordInsert(1), kOk);
    }
    ASSERT_EQ(FileClose(1), kOk);
  }

  static Status Transfer(const std::string& params, uint16_t mode, const std::string& target = "",
                         TransferCounts* counts = nullptr,
                         std::function<Status(StrRef)> record = nullptr) {
    TransferRequest request;
    request.params = params;
    request.mode = mode;
    request.target = target;
    request.record = std::move(record);
    return TransferRun(request, counts);
  }

  static std::string Bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The records of a file in key order, fields trimmed and joined by "|".
  static std::vector<std::string> Records(uint8_t file) {
    std::vector<std::string> out;
    EXPECT_EQ(FileOpen(file, kModeReadOnly), kOk);
    for (Status s = KeyFind(file, 1, StrLit(""), kFindGreater); s <= kKeyNotFound;
         s = KeyStep(file, kStepNext)) {
      std::string line;
      for (uint16_t f = 1; f <= 3; ++f) {
        StrAreaScope scope;
        line += (f > 1 ? "|" : "") + std::string(TrimBlanks(FieldGet(file, f).view()));
      }
      out.push_back(line);
    }
    EXPECT_EQ(FileClose(file), kOk);
    return out;
  }
};

constexpr uint16_t kBatch = kTransBatchMode | kTransExternFile;

TEST_F(TransferTest, EachLayoutRoundTripsByteForByte) {
  Fill();
  for (const uint16_t layout : {kLayoutRelative, kLayoutSequential, kLayoutDelimited}) {
    SCOPED_TRACE(layout);
    EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | layout, "out.txt"), kOk);
    TransferCounts counts;
    EXPECT_EQ(Transfer("FILE=\"copy\"", kBatch | kTransImport | kTransDeleting | layout, "out.txt",
                       &counts),
              kOk);
    EXPECT_EQ(counts.written, 3u);
    EXPECT_EQ(SysWord(kSysCount), 3);
    EXPECT_EQ(Records(2), Records(1));
    EXPECT_EQ(Transfer("FILE=\"copy\"", kBatch | layout, "again.txt"), kOk);
    EXPECT_EQ(Bytes("again.txt"), Bytes("out.txt"));
  }
}

// A delimited export begins with a header row naming the columns, quotes texts, writes numbers
// bare (zero too) in the dialect's form; texts in UTF-8, the encoding an import reads unless
// ENCODING$ names another.
TEST_F(TransferTest, ADelimitedExportWritesItsDialect) {
  Fill();
  const struct {
    const char* settings;
    const char* bytes;
  } cases[] = {
      {"",
       "\"CODE\",\"NAME\",\"PRICE\"\r\n"
       "\"A1\",\"Caf\xC3\xA9 mug\",12.50\r\n"
       "\"B2\",\"Hose, green\",0\r\n"
       "\"C3\",\"Tap \"\"best\"\"\",-3.25\r\n"},
      {":DIALECT$=\"SPREADSHEET\"",
       "\xEF\xBB\xBF\"CODE\";\"NAME\";\"PRICE\"\r\n"
       "\"A1\";\"Caf\xC3\xA9 mug\";12,50\r\n"
       "\"B2\";\"Hose, green\";0\r\n"
       "\"C3\";\"Tap \"\"best\"\"\";-3,25\r\n"},
      {":DIALECT$=\"SPREADSHEET\":HEADROW$=\"0\":ENCODING$=\"WINDOWS-1252\":QUOTE$=\"'\"",
       "'A1';'Caf\xE9 mug';12,50\r\n"
       "'B2';'Hose, green';0\r\n"
       "'C3';'Tap \"best\"';-3,25\r\n"},
      // A number holding the separator is quoted.
      {":FLDELIM$=\"','\":DECIMAL$=\",\":HEADROW$=\"0\"",
       "\"A1\",\"Caf\xC3\xA9 mug\",\"12,50\"\r\n"
       "\"B2\",\"Hose, green\",0\r\n"
       "\"C3\",\"Tap \"\"best\"\"\",\"-3,25\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_EQ(
        Transfer(std::string("FILE=\"items\"") + c.settings, kBatch | kLayoutDelimited, "out.csv"),
        kOk);
    EXPECT_EQ(Bytes("out.csv"), c.bytes);
    // And back, the dialect declared or found in the file.
    TransferCounts counts;
    ASSERT_EQ(
        Transfer(std::string("FILE=\"copy\"") + c.settings,
                 kBatch | kTransImport | kTransDeleting | kLayoutDelimited, "out.csv", &counts),
        kOk);
    EXPECT_EQ(Records(2), Records(1));
    DetailClear();
  }
  // Settings that cannot be are refused by name before anything is written.
  for (const char* bad : {":DIALECT$=\"EXCEL\"", ":DECIMAL$=\";\"", ":THOUSANDS$=\"..\"",
                          ":DATEFORMAT$=\"DD/MM/YY\"", ":HEADROW$=\"YES\"", ":QUOTE$=\",\""}) {
    SCOPED_TRACE(bad);
    std::remove("bad.csv");
    EXPECT_EQ(Transfer(std::string("FILE=\"items\"") + bad, kBatch | kLayoutDelimited, "bad.csv"),
              kBadInputData);
    EXPECT_NE(std::string(DetailText().view()).find(std::string(bad).substr(1, 5)),
              std::string::npos)
        << DetailText().view();
    EXPECT_FALSE(std::ifstream("bad.csv").good());
    DetailClear();
  }
}

TEST_F(TransferTest, AListExportBeginsWithTheHeaderAndShowsNumbers) {
  Fill();
  ASSERT_EQ(Transfer("FILE=\"items\":HEADER$=\"Our items\"", kBatch | kLayoutList, "out.txt"), kOk);
  const std::string text = Bytes("out.txt");
  EXPECT_EQ(text.substr(0, 11), "Our items\r\n");
  EXPECT_NE(text.find("A1   Caf\xC3\xA9 mug         "), std::string::npos) << text;
  EXPECT_NE(text.find("12.50"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

// A key that only begins another one ("A" of "A1") is no repeated key.
TEST_F(TransferTest, RepeatedKeysAreRefusedCountedAndTheFirstKept) {
  Fill({{"A1", "Old", "1"}});
  std::ofstream("in.csv") << "A1,New,2\r\nB2,First,3\r\nB2,Second,4\r\nA,Prefix,5\r\n";
  TransferCounts counts;
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransImport | kLayoutDelimited, "in.csv", &counts),
            kOk);
  EXPECT_EQ(counts.written, 2u);
  EXPECT_EQ(counts.refused, 2u);
  EXPECT_EQ(SysWord(kSysCount), 2);
  // What the run says it did names the data file, the input and the keys refused.
  EXPECT_EQ(TransferSummary(kBatch | kTransImport | kLayoutDelimited, "in.csv", counts),
            "items: 4 records read from in.csv, 2 written, 2 refused, their keys in the file "
            "already or repeated: A1, B2; the file taken as: separator ',', no header row, "
            "decimal point");
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A|Prefix|5", "A1|Old|1", "B2|First|3"}));
  // Each refusal is in the log with its key.
  StrAreaScope scope;
  const std::string log = Bytes(std::string(LogFileName().view()));
  EXPECT_NE(log.find("Repeated Key A1"), std::string::npos) << log;
  EXPECT_NE(log.find("Repeated Key B2"), std::string::npos) << log;
  // And what the import took the file for.
  EXPECT_NE(log.find("in.csv taken as: separator ',', no header row, decimal point"),
            std::string::npos)
      << log;
}

// An overwriting import updates the records it finds (MERGE$ evaluated on each) and skips the
// others; a failing merge expression undoes the whole import.
TEST_F(TransferTest, AnOverwritingImportUpdatesTheRecordsItFinds) {
  Fill({{"A1", "Old", "1"}, {"B2", "Kept", "2"}});
  std::ofstream("in.csv") << "A1,New,10\r\nC3,Absent,3\r\n";
  const uint16_t mode = kBatch | kTransImport | kTransOverwrite | kLayoutDelimited;
  TransferCounts counts;
  EXPECT_EQ(Transfer("FILE=\"items\":MERGE$=\"PRICE{1}=PRICE{1}+1,NAME{1}=FN$TRIM(NAME{1})+'!'\"",
                     mode, "in.csv", &counts),
            kOk);
  EXPECT_EQ(counts.written, 1u);
  EXPECT_EQ(counts.refused, 1u);
  EXPECT_EQ(TransferSummary(mode, "", counts).substr(0, 27), "items: 2 records read from ");
  EXPECT_NE(TransferSummary(mode, "", counts)
                .find("in.csv, 1 written, 1 refused, their keys not in the file: C3"),
            std::string::npos);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A1|New!|11", "B2|Kept|2"}));
  StrAreaScope scope;
  const std::string log = Bytes(std::string(LogFileName().view()));
  EXPECT_NE(log.find("Key not Found C3"), std::string::npos) << log;

  std::ofstream("in.csv") << "A1,Again,1\r\nB2,Again,2\r\n";
  const std::string before = Bytes("items.FD");
  EXPECT_GE(Transfer("FILE=\"items\":MERGE$=\"PRICE{1}=(\"", mode, "in.csv"), kUserCanceled);
  EXPECT_EQ(Bytes("items.FD"), before);
  DetailClear();
}

// The application's writer of imported records (hook slot 21) takes the place of the insert.
Status UpperCaseNames(uint8_t file, StrRef image) {
  std::string record(image.view());
  for (size_t i = 4; i < 20; ++i) record[i] = static_cast<char>(std::toupper(record[i]));
  if (record.rfind("ZZ", 0) == 0) return kBadInputData;
  StrAreaScope scope;
  const Status status = BufferPut(file, kHalfCurrent, StrView(record));
  return status.ok() ? RecordInsert(file) : status;
}

TEST_F(TransferTest, TheApplicationsWriterTakesTheImportedRecords) {
  ASSERT_EQ(RegisterHookAs(&UpperCaseNames, kHookTransfer), kHookTransfer);
  std::ofstream("in.csv") << "A1,mug,1\r\nB2,hose,2\r\n";
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransImport | kLayoutDelimited, "in.csv"), kOk);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A1|MUG|1", "B2|HOSE|2"}));
  // Its failure undoes the import.
  std::ofstream("in.csv") << "C3,tap,3\r\nZZ,bad,4\r\n";
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransImport | kLayoutDelimited, "in.csv"),
            kBadInputData);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A1|MUG|1", "B2|HOSE|2"}));
  RegisterHook(nullptr, kHookTransfer);
  DetailClear();
}

// With IS_SQL the external side is another data file: the range is copied into it field by field,
// keys it holds already refused; the line layouts and the whole-file deletion are not available.
TEST_F(TransferTest, AnSqlTransferCopiesTheRangeIntoAnotherDataFile) {
  Fill();
  ASSERT_EQ(FileOpen(2, 0), kOk);
  BufferClear(2, 0);
  ASSERT_EQ(FieldSet(2, 1, StrLit("B2")), kOk);
  ASSERT_EQ(FieldSet(2, 2, StrLit("There")), kOk);
  ASSERT_EQ(RecordInsert(2), kOk);
  ASSERT_EQ(FileClose(2), kOk);
  TransferCounts counts;
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransIsSql, "copy", &counts), kOk);
  EXPECT_EQ(counts.written, 2u);
  EXPECT_EQ(counts.refused, 1u);
  EXPECT_EQ(Records(2), (std::vector<std::string>{"A1|Caf\xE9 mug|12.50", "B2|There|",
                                                  "C3|Tap \"best\"|-3.25"}));
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransIsSql | kLayoutDelimited, "copy"),
            kFeatureRemoved);
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransIsSql, "nosuch"), kBadInputData);
  DetailClear();
}

// A bad line, a cancel and a failure each leave the data file's bytes as they were, however the
// import began (emptying the file or not).
TEST_F(TransferTest, AFailedOrCancelledImportKeepsTheDataFile) {
  Fill();
  std::ofstream("bad.csv") << "D4,Fine,1\r\nE5,Also fine,2\r\nF6,Broken,abc\r\n";
  std::ofstream("open.csv") << "D4,Fine,1\r\n\"E5,Never closed,2\r\n";
  std::string good;
  for (int i = 0; i < 6; ++i) good += "G" + std::to_string(i) + ",Good,1\r\n";
  std::ofstream("good.csv") << good;
  const std::string before = Bytes("items.FD");
  for (const uint16_t emptying : {uint16_t{0}, kTransDeleting}) {
    const uint16_t mode = kBatch | kTransImport | emptying | kLayoutDelimited;
    SCOPED_TRACE(emptying);
    EXPECT_EQ(Transfer("FILE=\"items\"", mode, "bad.csv"), kBadInputData);
    EXPECT_NE(Detail().find("bad.csv line 3, column 3: abc is not a number"), std::string::npos)
        << Detail();
    EXPECT_EQ(Transfer("FILE=\"items\"", mode, "open.csv"), kBadInputData);
    EXPECT_NE(Detail().find("open.csv line 2: a quote is not closed"), std::string::npos)
        << Detail();
    int seen = 0;
    const auto cancel = [&seen](StrRef) {
      return ++seen == 3 ? Status(kUserCanceled) : Status(kOk);
    };
    EXPECT_EQ(Transfer("FILE=\"items\"", mode, "good.csv", nullptr, cancel), kUserCanceled);
    EXPECT_EQ(SysWord(kSysCount), 0);
    EXPECT_EQ(Bytes("items.FD"), before);
    EXPECT_EQ(Records(1).size(), 3u);
  }
}

TEST_F(TransferTest, AnEmptyingImportReplacesTheRecords) {
  Fill();
  std::ofstream("in.csv") << "Z9,Only,9\r\n";
  EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kTransImport | kTransDeleting | kLayoutDelimited,
                     "in.csv"),
            kOk);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"Z9|Only|9"}));
}

TEST_F(TransferTest, UpdatesDeletionsAndCountsActOnTheRange) {
  Fill();
  const std::string range = "LIMITS$=\"'B','C9'\"";
  TransferCounts counts;
  EXPECT_EQ(Transfer("FILE=\"items\":WREXP$=\"PRICE{}=PRICE{}+10\":" + range,
                     kTransBatchMode | kTransImport, "", &counts),
            kOk);
  EXPECT_EQ(counts.written, 2u);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A1|Caf\xE9 mug|12.50", "B2|Hose, green|10",
                                                  "C3|Tap \"best\"|6.75"}));
  EXPECT_EQ(
      Transfer("FILE=\"items\":COND$=\"PRICE{}>7\":" + range, kTransBatchMode | kTransIndexChk),
      kDetailOnly);
  EXPECT_EQ(Detail(), "items: 1 record counted");
  EXPECT_EQ(Transfer("FILE=\"items\":" + range, kTransBatchMode | kTransDeleting), kOk);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"A1|Caf\xE9 mug|12.50"}));
  EXPECT_EQ(Transfer("FILE=\"items\":" + range, kTransBatchMode | kTransDeleting), kOutOfData);
  // The relational unupdate (11) neither updates nor deletes.
  EXPECT_EQ(Transfer("FILE=\"items\"", kTransBatchMode | 11), kBadInputData);
  EXPECT_EQ(Records(1).size(), 1u);
}

TEST_F(TransferTest, RelationalUpdatesAreSwitchedBackOnHoweverTheTransferEnds) {
  Fill();
  std::ofstream("bad.csv") << "X,Y,no\r\n";
  std::ofstream("ok.csv") << "A5,Fine,1\r\n";
  std::ofstream("empty.csv") << "";
  int seen = 0;
  const auto cancel = [&seen](StrRef) { return ++seen == 1 ? Status(kUserCanceled) : Status(kOk); };
  const struct {
    uint16_t mode;
    const char* target;
    Status result;
    bool cancelled;
  } cases[] = {
      {kBatch | kTransImport | kLayoutDelimited, "bad.csv", kBadInputData, false},
      {kBatch | kTransImport | kLayoutDelimited, "ok.csv", kUserCanceled, true},
      {kBatch | kTransImport | kLayoutDelimited, "missing.csv", kFileNotFound, false},
      {kBatch | kTransImport | kLayoutDelimited, "empty.csv", kBadInputData, false},
      {kTransBatchMode | kTransImport | kTransUpdate, "", kOk, false},
      {kBatch | kLayoutDelimited, "", kUserCanceled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    bool off_inside = false;
    const auto record = [&](StrRef key) {
      off_inside = !SysWordTest(kSysUpStat, kUpStatRelations);
      return c.cancelled ? cancel(key) : Status(kOk);
    };
    EXPECT_EQ(Transfer("FILE=\"items\":LIMITS$=\"'A','A9'\"", c.mode, c.target, nullptr, record),
              c.result);
    EXPECT_TRUE(SysWordTest(kSysUpStat, kUpStatRelations));
    EXPECT_FALSE(SysWordTest(kSysUpStat, kUpStatTransfer));
    if (c.result == kOk || c.cancelled) {
      EXPECT_TRUE(off_inside);
    }
  }
}

TEST_F(TransferTest, NoDataFileIsReportedWithFile) {
  SysWordSet(kSysCurFil, 0);
  EXPECT_EQ(Transfer("FILE=\"nosuch\"", kBatch | kLayoutDelimited, "x.csv"), kBadInputData);
  EXPECT_EQ(Detail(), "FILE");
}

TEST_F(TransferTest, TheCp850BitTranslatesImportedBytes) {
  std::string name = "Caf\x82 ni\xA4o";
  name.resize(16, ' ');
  std::ofstream("dos.txt") << "Q1  " + name + "      1.00\r\n";
  ASSERT_EQ(Transfer("FILE=\"items\"", kBatch | kTransImport | kLayoutSequential | kTransCp850,
                     "dos.txt"),
            kOk);
  EXPECT_EQ(Records(1), (std::vector<std::string>{"Q1|Caf\xE9 ni\xF1o|1.00"}));
}

// The IMPORT command's progress window: Esc (its Cancel) ends the import with nothing kept; without
// it the same import inserts every record and the window is gone afterwards.
TEST_F(TransferTest, CancelInTheProgressWindowKeepsNothingOfAnImport) {
  Fill();
  Write("IN.PPN", " 0 FILE=\"items\"\r\n 0 TARGET$=\"in.csv\"\r\n");
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "N" + std::to_string(i) + ",New,1\r\n";
  Write("in.csv", lines);
  const std::string before = Bytes("items.FD");
  ASSERT_TRUE(host_.QueueLine("Esc"));
  EXPECT_EQ(TransferFromFile(StrLit("IN"), kImportCode | kLayoutDelimited, true), kUserCanceled);
  EXPECT_FALSE(ProgressIsOpen());
  EXPECT_EQ(Bytes("items.FD"), before);
  EXPECT_EQ(TransferFromFile(StrLit("IN"), kImportCode | kLayoutDelimited, true), kOk);
  EXPECT_FALSE(ProgressIsOpen());
  EXPECT_EQ(Records(1).size(), 53u);
  EXPECT_EQ(SysWord(kSysCount), 50);
}

// STRUCT$ chooses the fields and their order (and, in the fixed layouts, their widths) both ways.
TEST_F(TransferTest, StructEntriesChooseTheFieldsBothWays) {
  Fill();
  const struct {
    uint16_t layout;
    const char* structure;
    const char* first_line;
    const char* second_record;  // as read back, without the price
  } cases[] = {
      {kLayoutSequential, "4;CODE{},6;NAME{}", "A1  Caf\xC3\xA9 m\r\n", "B2|Hose,|"},
      {kLayoutDelimited, "NAME{},CODE{items}", "\"NAME\",\"CODE\"\r\n", "B2|Hose, green|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure);
    const std::string structure = std::string(":STRUCT$=\"") + c.structure + "\"";
    ASSERT_EQ(Transfer("FILE=\"items\"" + structure, kBatch | c.layout, "out.txt"), kOk);
    const std::string text = Bytes("out.txt");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.first_line);
    // Back into the other file, the fields named in it.
    std::string into = structure;
    for (size_t at = into.find("{items}"); at != std::string::npos; at = into.find("{items}"))
      into.replace(at, 7, "{copy}");
    ASSERT_EQ(Transfer("FILE=\"copy\"" + into, kBatch | kTransImport | kTransDeleting | c.layout,
                       "out.txt"),
              kOk);
    const std::vector<std::string> copied = Records(2);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[1], c.second_record);
  }
  EXPECT_EQ(Transfer("FILE=\"items\":STRUCT$=\"NOSUCH{}\"", kBatch | kLayoutDelimited, "x.txt"),
            kSyntaxError);
}

// An export never writes over a data file or an index of the dictionary, whatever case or
// separators name it.
TEST_F(TransferTest, AnExportOverADataFileIsRefused) {
  Fill();
  const std::string before = Bytes("items.FD");
  for (const char* target : {"items.FD", "ITEMS.fd", ".\\items.DIR", "copy.FD"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Transfer("FILE=\"items\"", kBatch | kLayoutDelimited, target), kBadInputData);
    EXPECT_NE(Detail().find("is a data file"), std::string::npos) << Detail();
  }
  EXPECT_EQ(Bytes("items.FD"), before);
  EXPECT_EQ(Records(1).size(), 3u);
}

}  // namespace
}  // namespace engine::testing
