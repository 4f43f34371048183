// The print-document interpreter on its own: how document lines are taken apart (positions,
// conditions, markers outside quotes, settings only where a setting's name follows " /"), and a
// run that finds the string area full stopping with 145 instead of ending the process.
#include "engine/output/print_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/output/print_run.h"
#include "output_fixture.h"

namespace engine::testing {
namespace {

TEST(DocLineTest, LinesAreTakenApartByPositionMarkerAndSettings) {
  using print_internal::ParseDocLine;
  const struct {
    const char* line;
    uint16_t row, column;
    bool conditional;
    char marker;
    bool doubled;
    const char* pictures;
    const char* expressions;
    const char* settings;
  } cases[] = {
      {"03012Total / month", 3, 12, false, 0, false, "Total / month", "", ""},
      {"10001####\x19QTY{1} /TOTALBASE%:5", 10, 1, false, 0x19, false, "####", "QTY{1}",
       " /TOTALBASE%:5"},
      {"60001----\x17\x17", 60, 1, false, 0x17, true, "----", "", ""},
      {"05001'a\x19"
       "b'|??\x18,X$",
       5, 1, false, 0x18, false,
       "'a\x19"
       "b'|??",
       ",X$", ""},
      {"00000_#(2)>30\tMORE", 0, 0, true, 0, false, "MORE", "", ""},
      {" 2  7Short", 2, 7, false, 0, false, "Short", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const print_internal::DocLine d = ParseDocLine(c.line);
    EXPECT_EQ(d.row, c.row);
    EXPECT_EQ(d.column, c.column);
    EXPECT_EQ(d.conditional, c.conditional);
    EXPECT_EQ(d.marker, c.marker);
    EXPECT_EQ(d.doubled, c.doubled);
    EXPECT_EQ(d.pictures, c.pictures);
    EXPECT_EQ(d.expressions, c.expressions);
    EXPECT_EQ(d.settings, c.settings);
  }
  EXPECT_EQ(ParseDocLine("00000_#(2)>30\tMORE").condition, "_#(2)>30");
}

class PrintRunTest : public OutputFixture {};

TEST_F(PrintRunTest, AFullStringAreaStopsTheDocumentWith145) {
  std::ofstream("DOC.PDC") << "01001ONE\r\n";
  const uint16_t mark = StrAreaMark();
  while (StrAreaCanPush(20).ok()) ASSERT_EQ(StrAreaPushCopy(StrLit("filler")), kOk);
  DetailClear();
  DocumentRunArgs args;
  args.device_text = "out.txt /LP:5";
  args.document = "DOC";
  args.progress_mode = "NONE";
  EXPECT_EQ(DocumentRun(args), kOutOfMemory);
  StrAreaRelease(mark);
  // With room again the same document prints.
  EXPECT_EQ(DocumentRun(args), kOk);
  std::ifstream out("out.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "ONE\r\n\r\n\r\n\r\n\r\n");
}

}  // namespace
}  // namespace engine::testing
