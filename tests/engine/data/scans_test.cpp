// Scans and counts: the range check, steps under a condition with their progress, starts by key
// and in physical order, counts that leave the file as it was; StatMove, the keyed update pass
// and the distinct-value list of StGetList.
#include "engine/data/scans.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "engine/core/hooks.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/data/data_functions.h"
#include "engine/data/distinct_values.h"
#include "engine/data/field_ref.h"
#include "engine/data/navigation.h"
#include "engine/data/pass_progress.h"
#include "engine/data/record_lists.h"
#include "engine/data/relations.h"
#include "engine/data/stat_move.h"
#include "engine/lang/expression.h"
#include "engine/lang/field_types.h"
#include "engine/lang/function_seams.h"

namespace engine {
namespace {

using testing::DataFixture;
using testing::DefineTable;
using testing::Show;
using Codes = std::vector<std::string>;

// moves: GRP A2, NUM A4 (key 1: GRP and NUM), QTY N4, DAY D8 (key 2): 18-byte records.
class ScanTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // Keys are given as byte offset and length: {0, 6} spans GRP and NUM and {10, 8} spans DAY, so
    // key 2 orders the rows by date.
    DefineTable("moves", {{"GRP", 2, 'A'}, {"NUM", 4, 'A'}, {"QTY", 4, 'N'}, {"DAY", 8, 'D'}},
                {{0, 6}, {10, 8}});
    ASSERT_EQ(FileOpen(1, kModeCurrent), kOk);
    const struct {
      const char* key;
      int qty;
      const char* day;
    } rows[] = {{"A 0001", 1, "20240105"}, {"A 0002", 5, "20240103"}, {"A 0003", 2, "20240101"},
                {"B 0001", 7, "20240102"}, {"B 0002", 3, "20240104"}, {"C 0001", 9, "20240106"}};
    for (const auto& r : rows) {
      char q[8];
      // %4d right-aligns the quantity in the four bytes of QTY, so 5 becomes "   5" and each row
      // is 6 + 4 + 8 = 18 bytes.
      std::snprintf(q, sizeof q, "%4d", r.qty);
      ASSERT_EQ(Insert(1, std::string(r.key) + q + r.day), kFound);
    }
    // Installed after the rows are inserted; TearDown's HooksClear removes what these set up
    // before the next test.
    InstallFieldAccess();
    InstallDataFunctions();
  }
  void TearDown() override {
    HooksClear();
    // Clears kSysUpStat, including the in-pass bit one test sets, so no test inherits it.
    SysWordSet(kSysUpStat, 0);
    DataFixture::TearDown();
  }
  // The first six bytes of the current record are key 1 (GRP and NUM); when a step ran off the
  // file the tests expect six blanks here.
  static std::string Key() { return Current(1).substr(0, 6); }
  static std::string Eval(const char* expression) {
    StrAreaScope scope;
    // The scope holds the temporary strings made while the expression is evaluated; Show turns
    // error results into "<status N>" text.
    return testing::Show(EvalText(StrFromC(expression)));
  }
  static std::string Last() { return ToString(LastCondition()); }
  // given is how many of the four text arguments count as supplied; those past it act as absent,
  // so a step with given 1 has no end text and falls back to the last condition.
  static Status Move(const char* command, const char* from, const char* to, const char* condition,
                     uint16_t given = 4) {
    return StatMove(StrFromC(command), StrFromC(from), StrFromC(to), StrFromC(condition), given);
  }
};

TEST_F(ScanTest, RangeCheckBoundsTheKeyByTheEndTextInTheStepDirection) {
  // With B 0001 current, the end text is compared over its own length: stepping next the key must
  // not pass it, stepping previous it must not fall below it; empty means no bound.
  ASSERT_EQ(Find(1, 1, "B 0001"), kFound);
  const struct {
    uint8_t flags;
    const char* to;
    Status status;
  } cases[] = {
      {kStepNext, "", kOk},
      {kStepNext, "B", kOk},
      {kStepNext, "B 0001", kOk},
      {kStepNext, "B 0000", kEndOfFile},
      {kStepNext, "A", kEndOfFile},
      {kStepNext, "C", kOk},
      {kStepPrevious, "B", kOk},
      {kStepPrevious, "A", kOk},
      {kStepPrevious, "C", kEndOfFile},
      {kStepPrevious, "B 0002", kEndOfFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + c.to);
    EXPECT_EQ(RangeCheck(1, c.flags, StrFromC(c.to)), c.status);
  }
  // BOT lands on the last record (C 0001), so the next step runs off the file, and after that
  // RangeCheck reports the end even with no bound.
  ASSERT_EQ(FileLocate(StrLit("BOT"), 1), kFound);
  ASSERT_EQ(KeyStep(1, kStepNext), kEndOfFile);
  EXPECT_EQ(RangeCheck(1, kStepNext, StrLit("")), kEndOfFile);
}

TEST_F(ScanTest, ScanStepFindsTheNextRecordInRangeThatHolds) {
  ASSERT_EQ(KeyStep(1, kStepFirst), kFound);
  std::vector<std::string> seen;
  // Receives the first key field (GRP) of the records the scan reaches; here it is only shown "A
  // ".
  const ScanProgress progress = [&](StrRef key) {
    seen.push_back(ToString(key));
    return Status(kOk);
  };
  // Without the move bit the current record is looked at first.
  EXPECT_EQ(ScanStep(1, kStepNext, StrLit("QTY{1}>4"), StrLit("B"), progress), kFound);
  EXPECT_EQ(Key(), "A 0002");
  EXPECT_EQ(seen, (Codes{"A "}));
  // Without kScanMoveFirst the current A 0002 already holds (QTY 5 > 4), so the scan stays put.
  EXPECT_EQ(ScanStep(1, kStepNext, StrLit("QTY{1}>4"), StrLit("B"), progress), kFound);
  EXPECT_EQ(Key(), "A 0002");
  EXPECT_EQ(ScanStep(1, kStepNext | kScanMoveFirst, StrLit("QTY{1}>4"), StrLit("B"), progress),
            kFound);
  EXPECT_EQ(Key(), "B 0001");
  // B 0002 fails the condition and C 0001 lies past the range.
  EXPECT_EQ(ScanStep(1, kStepNext | kScanMoveFirst, StrLit("QTY{1}>4"), StrLit("B"), progress),
            kEndOfFile);
  EXPECT_EQ(FileCtrl(1).last_status, kEndOfFile);
  EXPECT_EQ(RecordUpdate(1), kEndOfFile);  // nothing current to change
  // Backward, within a lower bound.
  ASSERT_EQ(FileLocate(StrLit("BOT"), 1), kFound);
  // From C 0001 the move bit steps first to B 0002, which is not below the lower bound "B".
  EXPECT_EQ(ScanStep(1, kStepPrevious | kScanMoveFirst, StrLit(""), StrLit("B"), nullptr), kFound);
  EXPECT_EQ(Key(), "B 0002");
  // B 0001 has QTY 7 and A 0003 lies below "B", so the backward scan ends.
  EXPECT_EQ(ScanStep(1, kStepPrevious | kScanMoveFirst, StrLit("QTY{1}==5"), StrLit("B"), nullptr),
            kEndOfFile);
  // A failing condition and a cancelled progress end the scan with their status.
  ASSERT_EQ(KeyStep(1, kStepFirst), kFound);
  EXPECT_EQ(ScanStep(1, kStepNext, StrLit("QTY{1}>>"), StrLit(""), nullptr), kSyntaxError);
  int calls = 0;
  // The progress returns 0 (go on) on its first call and cancels on the second; the scan stops at
  // once with that status.
  const ScanProgress cancelling = [&](StrRef) { return Status(++calls == 2 ? kUserCanceled : 0); };
  EXPECT_EQ(ScanStep(1, kStepNext, StrLit("QTY{1}>100"), StrLit(""), cancelling), kUserCanceled);
  EXPECT_EQ(calls, 2);
  // Dates of a key's first field reach the progress in their display form.
  seen.clear();
  ASSERT_EQ(Find(1, 2, "20240101"), kFound);
  // Key 2 is current at 20240101 (A 0003); moving first reaches 20240102, and the progress gets
  // that date formatted for display rather than its stored digits.
  EXPECT_EQ(ScanStep(1, kStepNext | kScanMoveFirst, StrLit(""), StrLit(""), progress), kFound);
  StrAreaScope scope;
  EXPECT_EQ(seen, (Codes{Show(FormatDisplay('D', StrLit("20240102"), kWidthAsIs))}));
}

TEST_F(ScanTest, ScanStartByKeyAndInPhysicalOrder) {
  ASSERT_EQ(SetLastCondition(StrLit("before")), kOk);
  // A 0002 has QTY 5 and fails QTY<5, so the start moves on to A 0003 (QTY 2); the condition also
  // becomes the last condition.
  EXPECT_EQ(ScanStart(1, 1, StrLit("A 0002"), StrLit(""), StrLit("QTY{1}<5"), nullptr), kFound);
  EXPECT_EQ(Key(), "A 0003");
  EXPECT_EQ(Last(), "QTY{1}<5");
  // B 0001 (QTY 7) is skipped; B 0002 (QTY 3) holds, and C 0001 (QTY 9) then ends the scan.
  EXPECT_EQ(ScanNextMatching(1, 1, StrLit("QTY{1}<5"), StrLit(""), nullptr), kFound);
  EXPECT_EQ(Key(), "B 0002");
  EXPECT_EQ(ScanNextMatching(1, 1, StrLit("QTY{1}<5"), StrLit(""), nullptr), kEndOfFile);
  // The first record in range must hold as well: none of group A holds, so none is found.
  EXPECT_EQ(ScanStart(1, 1, StrLit("A"), StrLit("A"), StrLit("QTY{1}>5"), nullptr), kEndOfFile);
  EXPECT_EQ(Last(), "QTY{1}<5");  // only a start that finds something replaces it
  // No start text: from the first record of the key.
  EXPECT_EQ(ScanStart(1, 2, StrLit(""), StrLit(""), StrLit(""), nullptr), kFound);
  EXPECT_EQ(Key(), "A 0003");
  // Key 0: physical order, the condition only.
  ASSERT_EQ(Find(1, 1, "C 0001"), kFound);
  // With key 0 the start text is ignored and the scan starts at the first record in insertion
  // order, whichever record is current; A 0001 (QTY 1) fails, so A 0002 is found.
  EXPECT_EQ(ScanStart(1, 0, StrLit("ignored"), StrLit(""), StrLit("QTY{1}>2"), nullptr), kFound);
  EXPECT_EQ(Key(), "A 0002");
  Codes order;
  // The record found by ScanStart is collected before the first ScanNextMatching call.
  for (Status s = kFound; s == kFound;
       s = ScanNextMatching(1, 0, StrLit("QTY{1}>2"), StrLit(""), nullptr)) {
    order.push_back(Key());
  }
  EXPECT_EQ(order, (Codes{"A 0002", "B 0001", "B 0002", "C 0001"}));
  // The physical scan's record is the current one: it can be changed.
  ASSERT_EQ(ScanStart(1, 0, StrLit(""), StrLit(""), StrLit("GRP{1}=='B '"), nullptr), kFound);
  // Field 3 is QTY; "70" is stored right-aligned as "  70".
  ASSERT_EQ(FieldSet(1, 3, StrLit("70")), kOk);
  EXPECT_EQ(RecordUpdate(1), kOk);
  ASSERT_EQ(Find(1, 1, "B 0001"), kFound);
  EXPECT_EQ(Current(1).substr(6, 4), "  70");
}

TEST_F(ScanTest, RecordCountLeavesTheFileAsItWas) {
  ASSERT_EQ(Find(1, 1, "B 0002"), kFound);
  // This unsaved change and the record-list read below give RecordCount current state to preserve:
  // the changed buffer, key 1, record number 1 and a list of three group-A records.
  ASSERT_EQ(FieldSet(1, 3, StrLit("44")), kOk);
  ASSERT_EQ(RecListBuild(1, 1, StrLit("A"), StrLit("A"), kListNoLimit, 0, StrLit("")), kOk);
  ASSERT_EQ(RecListRead(1, kHalfCurrent, 1), kOk);
  ASSERT_EQ(FieldSet(1, 3, StrLit("44")), kOk);
  const std::string before = Current(1);
  // Counts with their own condition must leave this last condition untouched.
  ASSERT_EQ(SetLastCondition(StrLit("QTY{1}>0")), kOk);
  const struct {
    uint16_t key;
    const char* from;
    const char* to;
    const char* condition;
    uint32_t count;
  } cases[] = {
      {1, "", "", "", 6},         {1, "A", "B", "QTY{1}>2", 3},
      {1, "B", "", "", 3},        {2, "20240103", "20240104", "", 2},
      {0, "", "", "QTY{1}>4", 3}, {1, "D", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.condition);
    // Starting at 99 shows that the count is written even when it is zero.
    uint32_t count = 99;
    EXPECT_EQ(
        RecordCount(1, c.key, StrFromC(c.from), StrFromC(c.to), StrFromC(c.condition), &count),
        kOk);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Current(1), before);
    EXPECT_EQ(FileCtrl(1).key, 1);
    EXPECT_EQ(CurrentRecordNumber(1), 1u);
    EXPECT_EQ(RecListCount(1), 3u);
    EXPECT_EQ(Last(), "QTY{1}>0");
  }
  uint32_t count = 0;
  EXPECT_EQ(RecordCount(1, 1, StrLit(""), StrLit(""), StrLit("QTY{1}>>"), &count), kSyntaxError);
  // Only keys 0 to 2 exist on this table, so key 5 is rejected.
  EXPECT_EQ(RecordCount(1, 5, StrLit(""), StrLit(""), StrLit(""), &count), kDataOutBound);
  RecListFree(1);
}

TEST_F(ScanTest, AFileWithoutIndexIsScannedAndCountedByItsRecords) {
  DefineTable("raw", {{"TEXT", 100, 'A'}}, {});
  std::string data;
  // Ten 100-byte records, each filled with one digit from '0' to '9', so the first byte identifies
  // a record.
  for (char c = '0'; c <= '9'; ++c) data += std::string(100, c);
  folder().Write("raw.FD", data);
  ASSERT_EQ(FileOpen(2, kModeNoIndex), kOk);
  uint32_t count = 0;
  // Without an index the key, start text and condition given here do not reduce the count: all ten
  // records are counted.
  EXPECT_EQ(RecordCount(2, 1, StrLit("x"), StrLit(""), StrLit("anything"), &count), kOk);
  EXPECT_EQ(count, 10u);
  // A scan still applies its condition, walking the records in file order from '7' to '9'.
  EXPECT_EQ(ScanStart(2, 1, StrLit(""), StrLit(""), StrLit("TEXT{2}>='7'"), nullptr), kFound);
  EXPECT_EQ(Current(2)[0], '7');
  EXPECT_EQ(ScanNextMatching(2, 1, StrLit("TEXT{2}>='7'"), StrLit(""), nullptr), kFound);
  EXPECT_EQ(Current(2)[0], '8');
  EXPECT_EQ(ScanNextMatching(2, 1, StrLit("TEXT{2}>='7'"), StrLit(""), nullptr), kFound);
  EXPECT_EQ(Current(2)[0], '9');
  EXPECT_EQ(ScanNextMatching(2, 1, StrLit("TEXT{2}>='7'"), StrLit(""), nullptr), kEndOfFile);
}

TEST_F(ScanTest, StatMoveWalksWithTheLastCondition) {
  const struct {
    const char* command;
    const char* from;
    const char* to;
    const char* condition;
    uint16_t given;
    Status status;
    const char* key;
  } steps[] = {
      {"NEW", "A", "B", "QTY{1}>2", 4, kFound, "A 0002"},
      {"NXT", "", "", "", 1, kFound, "B 0001"},
      {"NEXT", "", "", "", 1, kFound, "B 0002"},
      {"NXT", "", "", "", 1, kFound, "C 0001"},  // no end text given here: no bound
      {"NXT", "", "", "", 1, kEndOfFile, "      "},
      {"TOP", "A", "", "", 2, kFound, "A 0002"},  // NEW again with the last condition
      {"NXT", "", "A", "", 3, kEndOfFile, "B 0001"},
      {"NEW", "A", "", "", 4, kFound, "A 0001"},
      {"BOT", "A", "", "", 3, kFound, "B 0001"},  // past the group of the start text
      {"BOTTOM", "B", "", "", 3, kFound, "C 0001"},
      {"BOT", "C", "", "", 3, kEndOfFile, "      "},
      {"BOT", "C", "", "", 3, kEndOfFile, "      "},  // the last result already ended
      {"NEW", "", "", "QTY{1}==3", 4, kFound, "B 0002"},
      {"SVE", "B", "QTY{1}=0", "", 3, kOk, "B 0002"},  // outside passes: nothing
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.command) + " " + s.from);
    EXPECT_EQ(Move(s.command, s.from, s.to, s.condition, s.given), s.status);
    EXPECT_EQ(Key(), s.key);
    EXPECT_EQ(FileCtrl(1).last_status, s.status);
    EXPECT_EQ(FileCtrl(1).move_status, s.status);
  }
  EXPECT_EQ(Current(1).substr(6, 4), "   3");
  // RLD reads the record the last move reached again.
  ASSERT_EQ(FieldSet(1, 3, StrLit("99")), kOk);
  EXPECT_EQ(Move("RLD", "", "", "", 1), kFound);
  EXPECT_EQ(Current(1).substr(0, 10), "B 0002   3");
  // Each of these commands is rejected with kSyntaxError.
  for (const char* command : {"PRV", "PREVIOUS", "FND", "DEL", "INS", "XYZ"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Move(command, "", "", "", 1), kSyntaxError);
  }
}

TEST_F(ScanTest, StatMoveInsidePassesStepsThroughTheKey) {
  (void)SysWordSetBits(kSysUpStat, kUpStatInPass, true);
  EXPECT_EQ(Move("TOP", "", "INDEX=2", "", 3), kFound);  // the key named INDEX in the end text
  EXPECT_EQ(FileCtrl(1).key, 2);
  EXPECT_EQ(Key(), "A 0003");
  // By date from A 0003: B 0001 (0102, QTY 7), then A 0002 (0103, QTY 5); B 0002 fails and A 0001
  // (0105) lies past 20240104.
  EXPECT_EQ(Move("NXT", "", "20240104", "QTY{1}>4", 4), kFound);
  EXPECT_EQ(Key(), "B 0001");
  EXPECT_EQ(Move("NXT", "", "20240104", "QTY{1}>4", 4), kFound);
  EXPECT_EQ(Key(), "A 0002");
  EXPECT_EQ(Move("NXT", "", "20240104", "QTY{1}>4", 4), kEndOfFile);
  EXPECT_EQ(Move("TOP", "", "", "", 1), kFound);
  EXPECT_EQ(Key(), "A 0003");
  ASSERT_EQ(Find(1, 1, "A 0001"), kFound);
  // Inside a pass SVE takes the prefix "B" and an assignment in the third argument, applying it to
  // each record of the group: 7 becomes 107 and 3 becomes 103, while C 0001 keeps 9.
  EXPECT_EQ(Move("SVE", "B", "QTY{1}=QTY{1}+100", "", 3), kOk);
  // The pass leaves the file where it was.
  EXPECT_EQ(Key(), "A 0001");
  EXPECT_EQ(FileCtrl(1).key, 1);
  ASSERT_EQ(Find(1, 1, "B"), kFound);
  EXPECT_EQ(Current(1).substr(6, 4), " 107");
  ASSERT_EQ(KeyStep(1, kStepNext), kFound);
  EXPECT_EQ(Current(1).substr(6, 4), " 103");
  ASSERT_EQ(KeyStep(1, kStepNext), kFound);
  EXPECT_EQ(Current(1).substr(6, 4), "   9");
  ASSERT_EQ(Find(1, 1, "A 0001"), kFound);
  // BOT from group A reaches the first record after it, B 0001.
  EXPECT_EQ(Move("BOT", "A", "", "", 2), kFound);
  EXPECT_EQ(Key(), "B 0001");
}

TEST_F(ScanTest, KeyedUpdatePassCanCreateTheFirstRecordOfThePrefix) {
  ASSERT_EQ(Find(1, 1, "A 0001"), kFound);
  ASSERT_EQ(FieldSet(1, 3, StrLit("55")), kOk);  // an unsaved change of the current record
  // Nothing has the prefix D 0001 and creation is off, so no record is added and the index keeps
  // six entries.
  EXPECT_EQ(KeyedUpdatePass(1, 1, StrLit("D 0001"), StrLit("QTY{1}=QTY{1}+1"), false), kOk);
  EXPECT_EQ(IndexEntryCount(1), 6u);
  // With creation on, the record is made, kSysRelRes reports it, and the current record with its
  // unsaved 55 is restored afterwards.
  EXPECT_EQ(KeyedUpdatePass(1, 1, StrLit("D 0001"), StrLit("QTY{1}=QTY{1}+1"), true), kOk);
  EXPECT_EQ(SysWord(kSysRelRes), kRelResCreated);
  EXPECT_EQ(Current(1).substr(0, 10), "A 0001  55");
  ASSERT_EQ(Find(1, 1, "D 0001"), kFound);
  // The new record starts blank except for its key, so blank QTY plus 1 gives "   1" and DAY stays
  // blank.
  EXPECT_EQ(Current(1), "D 0001   1        ");  // made from cleared buffers, then updated
  EXPECT_EQ(KeyedUpdatePass(1, 1, StrLit("A"), StrLit("QTY{1}=QTY{1}/0+"), false), kSyntaxError);
}

TEST_F(ScanTest, APrefilledKeySetsEveryFieldItsSegmentsCover) {
  // Key 1 spans GRP and NUM in one segment: a miss pre-fills both.
  EXPECT_EQ(Find(1, 1, "Q 0009", kFindPrefill), kEndOfFile);
  EXPECT_EQ(Current(1), "Q 0009" + std::string(12, ' '));
  // A segment that covers fields in part copies its bytes into them.
  DefineTable("odd", {{"X", 2, 'A'}, {"Y", 4, 'A'}}, {{1, 4}});
  ASSERT_EQ(FileOpen(2, 0), kOk);
  EXPECT_EQ(Find(2, 1, "abcd", kFindPrefill), kEndOfFile);
  EXPECT_EQ(Current(2), " abcd ");
  // A shorter search text fills only its own bytes; the rest of the key span stays blank.
  EXPECT_EQ(Find(2, 1, "ab", kFindPrefill), kEndOfFile);
  EXPECT_EQ(Current(2), " ab   ");
}

TEST_F(ScanTest, TheStatMoveFunctionIsRegisteredWithTheRelationHook) {
  ASSERT_EQ(RegisterStatMove(), kOk);
  EXPECT_NE(HookAt(kHookRelation), nullptr);
  EXPECT_EQ(Eval("StatMove('NEW';'B';'B')"), "");
  EXPECT_EQ(Key(), "B 0001");
  // After NEW on B, the second NXT in B runs past B 0002 into C, and the two step results are
  // added.
  EXPECT_EQ(Eval("StatMove('NXT';'';'B')+StatMove('NXT';'';'B')"), "2");
  // An unknown command and a fifth argument both end in the same error status.
  EXPECT_EQ(Eval("StatMove('PRV')"), "<status 147>");
  EXPECT_EQ(Eval("StatMove('NEW';'A';'A';'QTY{1}>1';5)"), "<status 147>");
}

// A progress that records what it was shown and can cancel at a given step.
class RecordingProgress final : public PassProgress {
 public:
  Status Open(uint32_t total) override {
    opened.push_back(total);
    return kOk;
  }
  // Counts each step and cancels when the count reaches cancel_at; with cancel_at 0 it never
  // cancels, since the count starts at 1.
  Status Step() override { return ++steps == cancel_at ? Status(kUserCanceled) : Status(kOk); }
  Status Text(StrRef text) override {
    texts.push_back(ToString(text));
    return kOk;
  }
  // Cancels on any check whenever cancel_at is set, regardless of steps.
  Status Check() override { return cancel_at ? Status(kUserCanceled) : Status(kOk); }
  void Close() override { ++closed; }

  std::vector<uint32_t> opened;
  std::vector<std::string> texts;
  int steps = 0;
  int closed = 0;
  int cancel_at = 0;
};

TEST_F(ScanTest, StGetListGathersTheDistinctValuesGroupByGroup) {
  RecordingProgress progress;
  SetPassProgress(&progress);
  DistinctQuery query;
  // Values of both fields go into one list; NUM values repeated in every group are kept once,
  // giving nine entries in order.
  query.fields = StrLit("QTY{1},NUM{1}");
  query.flags = 1;
  EXPECT_EQ(DistinctValuesNew(query), kOk);
  std::vector<std::string> values;
  for (uint32_t i = 0; i < DistinctValueCount(); ++i) values.push_back(Show(DistinctValue(i)));
  EXPECT_EQ(values,
            (Codes{"   1", "   2", "   3", "   5", "   7", "   9", "0001", "0002", "0003"}));
  // The progress is shown each group's GRP once, and it is closed once at the end.
  EXPECT_EQ(progress.texts, (Codes{"A ", "B ", "C "}));
  EXPECT_EQ(progress.closed, 1);
  // The query borrows no record list slots once it has finished.
  EXPECT_EQ(RecListSlotsInUse(), 0);
  DistinctValuesKill();

  query.fields = StrLit("QTY{1}");
  query.from = StrLit("A");
  query.to = StrLit("B");
  // With a numeric lower bound of 3, groups A and B yield QTY 5, 7 and 3.
  query.bound = StrLit("3");
  query.bound_is_number = true;
  EXPECT_EQ(DistinctValuesNew(query), kOk);
  EXPECT_EQ(DistinctValueCount(), 3u);  // 5, 7 and 3; not 1 or 2, nor 9 of group C
  // The flag is set here but only takes effect after the Kill and the next New below.
  query.bound_is_upper = true;
  DistinctValuesKill();
  EXPECT_EQ(DistinctValuesNew(query), kOk);
  EXPECT_EQ(DistinctValueCount(), 1u);
  DistinctValuesKill();

  ASSERT_EQ(RegisterStGetList(), kOk);
  // From B to C the QTY values are 7, 3 and 9, so three distinct values.
  EXPECT_EQ(Eval("StGetList('NEW';1;'B';'C';0;1;'QTY{1}')"), "");
  EXPECT_EQ(DistinctValueCount(), 3u);
  // GET leaves the list as it is, and KILL empties it.
  EXPECT_EQ(Eval("StGetList('GET')"), "");
  EXPECT_EQ(DistinctValueCount(), 3u);
  EXPECT_EQ(Eval("StGetList('KILL')"), "");
  EXPECT_EQ(DistinctValueCount(), 0u);
  EXPECT_EQ(Eval("StGetList('ADD')"), "<status 147>");
  EXPECT_EQ(Eval("StGetList('NEW';1;'';'';0;0;'NOPE{1}')"), "<status 147>");
  // Unregisters the local progress object before it goes out of scope.
  SetPassProgress(nullptr);
}

}  // namespace
}  // namespace engine
