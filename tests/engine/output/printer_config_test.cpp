// The printer configuration: the built-in block, the blocks of QNPRNP00.DAT, and the LPT
// configuration window, which writes the file in its own layout and refuses values above 255.
#include "engine/output/printer_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_area.h"
#include "engine/output/select_device.h"
#include "output_fixture.h"
#include "printer_config_file.h"

namespace engine::testing {
namespace {

class PrinterConfigTest : public OutputFixture {
 protected:
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) ASSERT_TRUE(host_.QueueLine(key)) << key;
  }
};

TEST_F(PrinterConfigTest, EntriesComeFromTheFileOrTheBuiltInBlock) {
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 1), 80);
  EXPECT_EQ(PrinterEntryByte(kPrinterLinesEntry, 1), 72);
  EXPECT_EQ(PrinterEntry(0, 1), "");
  Write("QNPRNP00.DAT", PrinterConfigFile({{132, 66, {"\x1B\x0F", "\x12  x"}}, {96, 60, {}}}));
  // The memory copy is built once; a reset reads the file again.
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 1), 80);
  PrinterConfigReset();
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 1), 132);
  EXPECT_EQ(PrinterEntryByte(kPrinterLinesEntry, 1), 66);
  EXPECT_EQ(PrinterEntry(0, 1), "\x1B\x0F");
  EXPECT_EQ(PrinterEntry(1, 1), "\x12  x");
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 2), 96);
  EXPECT_EQ(PrinterEntryByte(kPrinterLinesEntry, 2), 60);
  for (uint16_t missing : {0, 3, 6}) {
    EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, missing), 80) << missing;
    EXPECT_EQ(PrinterEntryByte(kPrinterLinesEntry, missing), 72) << missing;
  }
}

TEST_F(PrinterConfigTest, TheWindowWritesTheFileInItsOwnLayout) {
  OpenMain();
  const std::string before = PrinterConfigFile({{132, 66, {"\x1B"}}, {96, 60, {}}});
  Write("QNPRNP00.DAT", before);
  // Width 100 (typed over 132), lines kept; then the second byte of the first control row.
  Keys({"End", "Backspace", "Backspace", "Backspace", "text:100", "Ctrl+End",  // width
        "Tab", "End", "Backspace", "Backspace", "text:69", "Ctrl+End"});       // row 1, byte 2
  ASSERT_EQ(ConfigurePrinter(1), kOk) << Detail();
  std::string after = before;
  after[160 + 80] = static_cast<char>(100);
  after[160 + 1] = 'E';
  EXPECT_EQ(Read("QNPRNP00.DAT"), after);
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 1), 100);
  EXPECT_EQ(PrinterEntry(0, 1),
            "\x1B"
            "E");
}

TEST_F(PrinterConfigTest, ValuesAboveAByteCancelsAndMissingFilesChangeNothing) {
  OpenMain();
  const std::string before = PrinterConfigFile({{132, 66, {}}});
  Write("QNPRNP00.DAT", before);
  Keys({"End", "Backspace", "Backspace", "Backspace", "text:300", "Ctrl+End"});
  EXPECT_EQ(ConfigurePrinter(1), kDataOutBound);
  EXPECT_EQ(Detail(), "Width: 300");
  Keys({"Esc"});
  EXPECT_EQ(ConfigurePrinter(1), kOk);
  Keys({"Ctrl+End", "Esc"});
  EXPECT_EQ(ConfigurePrinter(1), kOk);
  EXPECT_EQ(ConfigurePrinter(2), kDataOutBound);  // the file has no block 2
  EXPECT_EQ(Read("QNPRNP00.DAT"), before);
  std::filesystem::remove(dir_.path() / "QNPRNP00.DAT");
  EXPECT_EQ(ConfigurePrinter(1), kFileNotFound);
}

// "Printer settings" after the devices opens a printer's configuration; the devices come back.
TEST_F(PrinterConfigTest, TheDeviceSelectionOpensAPrintersConfiguration) {
  OpenMain();
  Write("QNPRNP00.DAT", PrinterConfigFile({{132, 66, {}}}));
  std::vector<std::string> keys(13, "Down");  // past the 13 device names
  keys.insert(keys.end(), {"Enter", "Enter",  // Printer settings, Printer 1 (LPT1)
                           "End", "Backspace", "Backspace", "Backspace", "text:100", "Ctrl+End",
                           "Ctrl+End", "Esc"});  // both forms confirmed, then the names left
  Keys(keys);
  StrAreaScope scope;
  EXPECT_EQ(StrCheck(SelectDevice(StrLit(""))), kUserCanceled);
  EXPECT_EQ(PrinterEntryByte(kPrinterWidthEntry, 1), 100);
  EXPECT_EQ(static_cast<unsigned char>(Read("QNPRNP00.DAT")[160 + 80]), 100);
}

// A device chosen again keeps the code page of the device text it started from.
TEST_F(PrinterConfigTest, ADeviceChosenAgainKeepsTheCodePageItStartedFrom) {
  OpenMain();
  for (const char* code_page : {" /CP:1252", " /CP:UTF8", ""}) {
    SCOPED_TRACE(code_page);
    Keys({"Down", "Enter", "Ctrl+End"});  // Printer 1 (LPT1), its settings as they are
    StrAreaScope scope;
    const StrRef text = SelectDevice(StrView(std::string("LPT2 /WD:100") + code_page));
    ASSERT_FALSE(text.IsStatus()) << StrCheck(text).code();
    EXPECT_EQ(std::string(text.view()), std::string("LPT1 /WD:100 /ST:1") + code_page);
  }
}

}  // namespace
}  // namespace engine::testing
