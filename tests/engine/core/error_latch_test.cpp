// The first-error latch and the detail text that accompanies a report.
#include "engine/core/error_latch.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/string_area.h"
#include "support/core_fixture.h"

namespace engine {
namespace {

using testing::Show;
using ErrorLatchTest = testing::CoreFixture;

// With kLatchFirst the second error, kFileNotFound, leaves the first one latched. kLatchAlways
// overwrites whatever is held, and latching site 0 with code 0 through it empties the latch.
// kLatchNever records nothing at all.
TEST_F(ErrorLatchTest, KeepsTheFirstErrorUntilReplacedOrCleared) {
  // In these calls LatchError hands back its last argument unchanged (7 here, 0 below), so a
  // caller can return its result straight on.
  EXPECT_EQ(LatchError(kLatchFirst, kSiteStreams, 120, 7), 7);  // a warning is not latched
  EXPECT_EQ(LatchedError(), 0u);
  EXPECT_EQ(LatchError(kLatchFirst, kSiteStreams, kNothing, 0), 0);  // nor is "nothing"
  EXPECT_EQ(LatchedError(), 0u);
  (void)LatchError(kLatchFirst, kSiteFormatStrings, kStringTooLong, 0);
  (void)LatchError(kLatchFirst, kSiteStreams, kFileNotFound, 0);
  EXPECT_EQ(LatchedCode(), kStringTooLong);
  EXPECT_EQ(LatchedSite(), kSiteFormatStrings);
  // The packed form puts the site in the high 16 bits and the code in the low 16, so LatchedCode
  // and LatchedSite are its two halves.
  EXPECT_EQ(LatchedError(), (uint32_t{kSiteFormatStrings} << 16) | kStringTooLong);
  (void)LatchError(kLatchAlways, kSiteStreams, kFileNotFound, 0);
  EXPECT_EQ(LatchedCode(), kFileNotFound);
  (void)LatchError(kLatchAlways, 0, 0, 0);
  EXPECT_EQ(LatchedError(), 0u);
  (void)LatchError(kLatchNever, kSiteStreams, kFileNotFound, 0);
  EXPECT_EQ(LatchedError(), 0u);
}

// A zero code passes the value through untouched. A nonzero code comes back as a status value that
// StrCheck reads, and its site is latched as well.
TEST_F(ErrorLatchTest, ErrorResultTurnsACodeIntoAStatusValue) {
  EXPECT_EQ(Show(ErrorResult(kLatchFirst, kSiteDataFile, 0, StrLit("ok"))), "ok");
  EXPECT_EQ(StrCheck(ErrorResult(kLatchFirst, kSiteDataFile, kFileIO, StrLit("ok"))), kFileIO);
  EXPECT_EQ(LatchedSite(), kSiteDataFile);
}

// The third argument true appends the new detail after a CRLF instead of replacing it. Appending
// to an empty detail, as with D.DAT, adds no leading break.
TEST_F(ErrorLatchTest, ReportStatusReplacesOrAppendsTheDetail) {
  EXPECT_EQ(ReportStatus(kFileNotFound, StrLit("A.DAT")), kFileNotFound);
  EXPECT_EQ(ReportStatus(kFileNotFound, StrLit("B.DAT"), true), kFileNotFound);
  EXPECT_EQ(Show(DetailText()), "A.DAT\r\nB.DAT");
  SetDetail(StrLit("C.DAT"));
  EXPECT_EQ(Show(DetailText()), "C.DAT");
  DetailClear();
  SetDetail(StrLit("D.DAT"), true);
  EXPECT_EQ(Show(DetailText()), "D.DAT");
}

TEST_F(ErrorLatchTest, AReportWithTheStringAreaFullLeavesTheLatchToTheReportedError) {
  const uint16_t mark = StrAreaMark();
  // Pushes one-byte copies until the area refuses one, so the report below finds no room for its
  // detail.
  while (StrAreaPushCopy(StrLit("x")).ok()) {
  }
  for (const uint32_t before : {0u, (uint32_t{kSiteStreams} << 16) | kFileNotFound}) {
    SCOPED_TRACE(before);
    LatchClear();
    if (before) LatchRecord(kLatchFirst, kSiteStreams, kFileNotFound);
    EXPECT_EQ(ReportStatus(kOutOfMemory, StrLit("no room")), kOutOfMemory);
    // The out-of-memory report latches nothing itself. The latch still holds what was there
    // before, 0 or the packed Streams/FileNotFound.
    EXPECT_EQ(LatchedError(), before);
    (void)LatchError(kLatchFirst, kSiteExecRunTime, kOutOfMemory, 0);
    EXPECT_EQ(LatchedCode(), before ? kFileNotFound : kOutOfMemory);
  }
  // Returns the area to the mark taken before filling it, so later tests get their room back.
  StrAreaRelease(mark);
}

// Appending drops old detail by whole lines. From three 600-character lines one is kept before
// "\r\nnew". A 3000-character detail with no line break is cut to 1024 characters.
TEST_F(ErrorLatchTest, AppendingCutsALongOldDetailBackByLines) {
  const std::string line(600, 'x');
  const std::string three_lines = line + "\r\n" + line + "\r\n" + line;
  SetDetail(StrView(three_lines));
  SetDetail(StrLit("new"), true);
  EXPECT_EQ(Show(DetailText()), line + "\r\nnew");

  const std::string no_breaks(3000, 'y');
  SetDetail(StrView(no_breaks));
  SetDetail(StrLit("new"), true);
  EXPECT_EQ(Show(DetailText()), std::string(1024, 'y') + "\r\nnew");
}

}  // namespace
}  // namespace engine
