// Output devices on files: device texts and kinds, the settings a device takes from the printer
// configuration, writing with wrapping and page counting, letters and control characters by
// kind, appending and rewriting, positioning, short writes, the print file, and printer ports
// handed to the printing system (whose failure keeps the output).
#include "engine/output/output_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/file_system_faults.h"
#include "engine/core/system_words.h"
#include "output_fixture.h"
#include "printer_config_file.h"

namespace engine::testing {
namespace {

class OutputDeviceTest : public OutputFixture {
 protected:
  // Opens, writes the pieces, closes; the status of the first failure.
  Status WriteAll(const std::string& text, const std::vector<std::string>& pieces) {
    OutputDevice device = DeviceOpen(StrView(text));
    if (!device.open()) return device.status;
    Status status = kOk;
    for (const std::string& piece : pieces) {
      if (status.ok()) status = DeviceWrite(&device, StrView(piece));
    }
    const Status closed = DeviceClose(&device);
    return status.ok() ? closed : status;
  }
};

TEST_F(OutputDeviceTest, DeviceTextsSplitOnlyAtTheirSettings) {
  struct Case {
    const char* text;
    const char* name;
    int lines;  // -1: not given
    int width;
    uint16_t step;
    bool view;
    DeviceCodePage code_page = DeviceCodePage::kDefault;
  };
  const Case cases[] = {
      {"LPT2 /LP:66 /WD:132", "LPT2", 66, 132, 1, false},
      {"out.txt /LP:66 /WD:80", "out.txt", 66, 80, 1, false},
      {"  /srv/STOCK/LPT/out.txt /ST:2 /VW:Y", "/srv/STOCK/LPT/out.txt", -1, -1, 2, true},
      {"/data/ST/WD/LP.txt", "/data/ST/WD/LP.txt", -1, -1, 1, false},
      {"report.txt /VW:n /LP:0", "report.txt", 0, -1, 1, false},
      {"COM1:9600,N,8,1", "COM1:9600,N,8,1", -1, -1, 1, false},
      {"", "CON", -1, -1, 1, false},
      {"  /WD:40", "CON", -1, 40, 1, false},
      {"out.txt /CP:1252", "out.txt", -1, -1, 1, false, DeviceCodePage::kWindows1252},
      {"out.txt /LP:60 /CP:utf8 /WD:80", "out.txt", 60, 80, 1, false, DeviceCodePage::kUtf8},
      {"LPT1 /CP:UTF-8", "LPT1", -1, -1, 1, false, DeviceCodePage::kUtf8},
      {"/srv/CP/CP:1252/out.txt /CP:1252", "/srv/CP/CP:1252/out.txt", -1, -1, 1, false,
       DeviceCodePage::kWindows1252},
      {"/srv/CP/out.txt", "/srv/CP/out.txt", -1, -1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DeviceSettings settings;
    ASSERT_EQ(DeviceTextSplit(StrFromC(c.text), &settings), kOk);
    EXPECT_EQ(settings.name, c.name);
    EXPECT_EQ(settings.has_lines, c.lines >= 0);
    if (c.lines >= 0) {
      EXPECT_EQ(settings.lines, c.lines);
    }
    EXPECT_EQ(settings.has_width, c.width >= 0);
    if (c.width >= 0) {
      EXPECT_EQ(settings.width, c.width);
    }
    EXPECT_EQ(settings.step, c.step);
    EXPECT_EQ(settings.view, c.view);
    EXPECT_EQ(settings.code_page, c.code_page);
  }
  // A value that is no whole number of 16 bits is refused with the setting named, and nothing
  // is created.
  for (const char* bad : {"out.txt /LP:abc", "out.txt /WD:-1", "out.txt /ST:70000",
                          "x /LP:", "out.txt /CP:850", "out.txt /CP:"}) {
    SCOPED_TRACE(bad);
    DetailClear();
    const OutputDevice device = DeviceOpen(StrFromC(bad));
    EXPECT_EQ(device.status, kBadInputData);
    EXPECT_FALSE(device.open());
    EXPECT_EQ(Detail().substr(0, 4), std::string(bad).substr(std::string(bad).find('/'), 4));
  }
  EXPECT_FALSE(Has("out.txt"));
  EXPECT_FALSE(Has("x"));
}

TEST_F(OutputDeviceTest, NamesAreClassifiedByKind) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t print_to_file_kind;
  };
  const Case cases[] = {
      {"CON", kDevScreen, kDevScreen},
      {"CON report", kDevScreen, kDevScreen},
      {"", kDevScreen, kDevScreen},
      {"LPT1", kDevPrinterPort, kDevPrinterPort},
      {"LPT", kDevPrinterPort, kDevPrinterPort},
      {"lp0", kDevPrinterPort, kDevPrinterPort},
      {"usb", kDevPrinterPort, kDevPrinterPort},
      {"lpt1", kDevFile, kDevFile},  // the port words are case-sensitive
      {"COM1:9600,N,8,1", kDevSerial, kDevSerialFile},
      {"COM2:", kDevSerial, kDevSerialFile},
      {"report.pdf", kDevPdf, kDevPdf},
      {"REPORT.PDF", kDevPdf, kDevPdf},
      {"report.txt", kDevFile, kDevFile},
      {"WINPRN", kDevFile, kDevFile},
      {"COMMENTS.TXT", kDevFile, kDevFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    print_to_file_ = false;
    EXPECT_EQ(DeviceKind(StrFromC(c.name)), c.kind);
    print_to_file_ = true;
    EXPECT_EQ(DeviceKind(StrFromC(c.name)), c.print_to_file_kind);
  }
  print_to_file_ = false;
  // Once the device selection has set bit 128 of _SYSCOMPAT, WINPRN is the default printer.
  SysWordSet(kSysSysCompat, kSysCompatPrinters);
  RecordingServices services;
  services.exit_code = 1;  // no printer queue of that name
  SetSystemServices(&services);
  EXPECT_EQ(DeviceKind(StrLit("WINPRN")), kDevWindowsPrinter);
  EXPECT_EQ(DeviceKind(StrLit("report.txt")), kDevFile);
  services.exit_code = 0;
  EXPECT_EQ(DeviceKind(StrLit("office")), (kDevFile & ~kDevWritesFile) | kDevRawPrinter);
  EXPECT_EQ(services.runs.back(), "[lpstat] [-p] [office]");
  // A path is never a queue name: the printing system is not asked.
  const size_t asked = services.runs.size();
  EXPECT_EQ(DeviceKind(StrLit("/tmp/report.txt")), kDevFile);
  EXPECT_EQ(services.runs.size(), asked);
}

TEST_F(OutputDeviceTest, SettingsComeFromTheTextOrThePrinterBlock) {
  Write("QNPRNP00.DAT", PrinterConfigFile({{132, 66, {}}}));
  struct Case {
    const char* text;
    uint16_t lines;
    uint16_t width;
    uint16_t printer;
  };
  const Case cases[] = {
      {"lpt.txt", 72, 80, 0}, {"lpt.txt /LP:10 /WD:20", 10, 20, 0},
      {"LPT1", 66, 132, 1},   {"LPT1 /LP:20", 20, 132, 1},
      {"LPT2", 72, 80, 2},  // the file has no block 2
  };
  ASSERT_EQ(RunText("LPT1$='lpt1.out'\r\nLPT2$='lpt2.out'"), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OutputDevice device = DeviceOpen(StrFromC(c.text));
    ASSERT_TRUE(device.open()) << device.status << " " << Detail();
    EXPECT_EQ(device.lines_per_page, c.lines);
    EXPECT_EQ(device.width, c.width);
    EXPECT_EQ(device.printer, c.printer);
    EXPECT_EQ(SysWord(kSysDevHig), c.lines);
    EXPECT_EQ(SysWord(kSysDevWid), c.width);
    EXPECT_EQ(DeviceClose(&device), kOk);
  }
}

TEST_F(OutputDeviceTest, LongTextsWrapAndLinesCountIntoPages) {
  OutputDevice device = DeviceOpen(StrLit("wrap.txt /WD:80 /LP:66"));
  ASSERT_TRUE(device.open());
  const std::string hundred(100, 'x');
  ASSERT_EQ(DeviceWrite(&device, StrView(hundred)), kOk);
  EXPECT_EQ(device.line, 2);
  EXPECT_EQ(device.column, 21);
  // A piece that fills the line to the width ends it.
  ASSERT_EQ(DeviceWrite(&device, StrView(std::string(60, 'y'))), kOk);
  EXPECT_EQ(device.line, 3);
  EXPECT_EQ(device.column, 1);
  EXPECT_EQ(SysWord(kSysDevLin), 3);
  EXPECT_EQ(SysWord(kSysDevPos), 1);
  ASSERT_EQ(DeviceClose(&device), kOk);
  EXPECT_EQ(Read("wrap.txt"),
            std::string(80, 'x') + "\r\n" + std::string(20, 'x') + std::string(60, 'y') + "\r\n");

  // A page holds exactly 66 lines: the 66th line end starts page 2 at line 1.
  device = DeviceOpen(StrLit("pages.txt /LP:66 /WD:0"));
  ASSERT_TRUE(device.open());
  std::string lines;
  for (int i = 0; i < 65; ++i) lines += "l\r\n";
  ASSERT_EQ(DeviceWrite(&device, StrView(lines)), kOk);
  EXPECT_EQ(device.page, 1);
  EXPECT_EQ(device.line, 66);
  ASSERT_EQ(DeviceWrite(&device, StrLit("last\r\n")), kOk);
  EXPECT_EQ(device.page, 2);
  EXPECT_EQ(device.line, 1);
  EXPECT_EQ(SysWord(kSysDevPag), 2);
  // Without a width nothing wraps.
  ASSERT_EQ(DeviceWrite(&device, StrView(std::string(300, 'z'))), kOk);
  EXPECT_EQ(device.column, 301);
  ASSERT_EQ(DeviceClose(&device), kOk);
  EXPECT_EQ(Read("pages.txt"), lines + "last\r\n" + std::string(300, 'z'));
}

// A counting device moves through lines and pages as it would print them, and writes nothing.
TEST_F(OutputDeviceTest, ACountingDeviceCountsPagesAndWritesNothing) {
  OutputDevice device = DeviceOpen(StrLit("counted.txt /LP:10 /WD:20"));
  ASSERT_TRUE(device.open());
  ASSERT_EQ(DeviceWrite(&device, StrLit("kept\r\n")), kOk);
  device.counting = true;
  ASSERT_EQ(DeviceWrite(&device, StrView(std::string(50, 'x') + "\r\n")), kOk);
  ASSERT_EQ(DeviceGoto(&device, 5, 3), kOk);
  ASSERT_EQ(DeviceGoto(&device, 2, 1), kOk);  // over the page's end
  EXPECT_EQ(device.page, 2);
  EXPECT_EQ(device.line, 2);
  EXPECT_EQ(SysWord(kSysDevPag), 2);
  device.counting = false;
  ASSERT_EQ(DeviceWrite(&device, StrLit("after")), kOk);
  ASSERT_EQ(DeviceClose(&device), kOk);
  EXPECT_EQ(Read("counted.txt"), "kept\r\nafter");
}

TEST_F(OutputDeviceTest, LogFilesAreAppendedToAndTextFilesRewritten) {
  for (const char* name : {"report.log", "report.txt", "report.OUT"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteAll(name, {"one\r\n"}), kOk);
    ASSERT_EQ(WriteAll(name, {"two\r\n"}), kOk);
  }
  EXPECT_EQ(Read("report.log"), "one\r\ntwo\r\n");
  EXPECT_EQ(Read("report.OUT"), "one\r\ntwo\r\n");
  EXPECT_EQ(Read("report.txt"), "two\r\n");
  // A file that cannot be created is the file layer's status, with its name.
  DetailClear();
  const OutputDevice device = DeviceOpen(StrLit("no-such-folder/out.txt"));
  EXPECT_GE(device.status, 128);
  EXPECT_NE(Detail().find("no-such-folder/out.txt"), std::string::npos) << Detail();
}

TEST_F(OutputDeviceTest, PrinterPortsGetPrinterLettersAndControlSequences) {
  Write("QNPRNP00.DAT", PrinterConfigFile({{80,
                                            66,
                                            {"<c+>", "<c->", "<w+>", "<w->", "<b+>", "<b->", "<i+>",
                                             "<i->", "<u+>", "<u->"}}}));
  ASSERT_EQ(RunText("LPT1$='lpt1.out'"), kOk);
  // The port's file takes the printer's code page when asked for it (see below for the default).
  OutputDevice device = DeviceOpen(StrLit("LPT1 /CP:1252"));
  ASSERT_TRUE(device.open()) << Detail();
  ASSERT_EQ(DeviceWrite(&device, StrLit("\x0F\xD1U\x12 \x14\xBA\xF1\xE1\xE9\xED\xF3\xFA\x1F")),
            kOk);
  EXPECT_EQ(device.column, 15);  // every byte of the text counts, as it is given
  ASSERT_EQ(DeviceFinish(&device), kOk);
  ASSERT_EQ(DeviceClose(&device), kOk);
  const std::string resets = "<c-><w-><b-><i-><u->";
  EXPECT_EQ(Read("lpt1.out"),
            resets + "<c+>\xA5U<c-> <w->\xA7\xA4\xA0\x82\xA1\xA2\xA3<u->" + "<c->" + resets);

  // Other devices keep the letters (in UTF-8 in a file); 0x0E, 0x0F and 0x12 become blanks, the
  // others go.
  ASSERT_EQ(WriteAll("plain.txt", {"\x0F\xD1U\x12\x0E|\x14\x10\x11\x1C\x1D\x1E\x1F|\xE1"}), kOk);
  EXPECT_EQ(Read("plain.txt"), " \xC3\x91U  ||\xC3\xA1");
  ASSERT_EQ(WriteAll("plain.txt /CP:1252", {"\x0F\xD1U\x12\x0E|\x14\x10\x11\x1C\x1D\x1E\x1F|\xE1"}),
            kOk);
  EXPECT_EQ(Read("plain.txt"), " \xD1U  ||\xE1");
}

// Files the user gets are written in UTF-8, printers and the screen's own file keep the code
// page; /CP: chooses. Control bytes are never more than before, and text that is UTF-8 already
// is not encoded twice.
TEST_F(OutputDeviceTest, FilesAreWrittenInUtf8AndPrintersInTheirCodePage) {
  Write("QNPRNP00.DAT", PrinterConfigFile({{80, 66, {"\x0F", "\x12"}}}));
  RecordingServices services;
  SetSystemServices(&services);
  // Small print, letters of the code page and the euro sign, then the same letter in UTF-8.
  const std::vector<std::string> pieces = {
      "\x0F"
      "a\xE1 \xF1 \x80\x12\r\n",
      "\xC3\xA1|"};
  const std::string utf8_file = " a\xC3\xA1 \xC3\xB1 \xE2\x82\xAC \r\n\xC3\xA1|";
  const std::string cp1252_file = " a\xE1 \xF1 \x80 \r\n\xC3\xA1|";
  // On LPT1: its reset (entry 1, 0x12) first, its own sequences for 0x0F and 0x12; lp0 has no
  // block in the configuration, and no sequences.
  const std::string utf8_printer =
      "\x12\x0F"
      "a\xC3\xA1 \xC3\xB1 \xE2\x82\xAC\x12\r\n\xC3\xA1|";
  const std::string dos_printer =
      "\x12\x0F"
      "a\xA0 \xA4 \x80\x12\r\n\xC3\xA1|";
  const std::string utf8_bare = "a\xC3\xA1 \xC3\xB1 \xE2\x82\xAC\r\n\xC3\xA1|";
  const std::string dos_bare = "a\xA0 \xA4 \x80\r\n\xC3\xA1|";
  const struct {
    const char* text;
    bool print_to_file;
    const std::string& written;
  } cases[] = {
      {"out.txt", false, utf8_file},
      {"TXT", false, utf8_file},
      {"out.txt /CP:UTF8", false, utf8_file},
      {"out.txt /CP:1252", false, cp1252_file},
      {"CON", false, cp1252_file},             // the screen's file, shown by the engine
      {"lp0", false, utf8_bare},               // the print file
      {"lp0 /CP:1252", false, dos_bare},       // the print file as before
      {"LPT1", true, utf8_printer},            // the print file with MODE=PRNTOFILE
      {"LPT1 /CP:1252", true, dos_printer},    // the same as before
      {"LPT1", false, dos_printer},            // a raw job for the printing system
      {"LPT1 /CP:UTF8", false, utf8_printer},  // a printer that takes UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    print_to_file_ = c.print_to_file;
    OutputDevice device = DeviceOpen(StrFromC(c.text));
    ASSERT_TRUE(device.open()) << Detail();
    for (const std::string& piece : pieces) ASSERT_EQ(DeviceWrite(&device, StrView(piece)), kOk);
    // Every byte given counts as a column, as it always has.
    EXPECT_EQ(device.column, 4);
    std::ifstream file(device.file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.written);
    ASSERT_EQ(DeviceClose(&device), kOk);
  }
  print_to_file_ = false;
}

TEST_F(OutputDeviceTest, ThePrintFileTakesPortsAndSerialNamesWithPrintToFile) {
  ASSERT_EQ(WriteAll("lp0", {"to lp0"}), kOk);
  EXPECT_EQ(Read("unixprn.txt"), "to lp0");
  print_to_file_ = true;
  ASSERT_EQ(WriteAll("LPT1", {"to lpt1"}), kOk);
  EXPECT_EQ(Read("unixprn.txt"), "to lpt1");
  ASSERT_EQ(WriteAll("COM1:9600,N,8,1", {"to com1"}), kOk);
  EXPECT_EQ(Read("unixprn.txt"), "to com1");
  EXPECT_FALSE(Has("LPT1"));
  // WINPRN is an ordinary file name until the device selection has run.
  ASSERT_EQ(WriteAll("WINPRN", {"file"}), kOk);
  EXPECT_EQ(Read("WINPRN"), "file");
}

TEST_F(OutputDeviceTest, GotoMovesForwardWithinThePageAndNeverLoops) {
  struct Case {
    const char* text;
    uint16_t from_line;  // reached with line ends first
    uint16_t line;
    uint16_t column;
    uint16_t page;  // where the device ends
    uint16_t end_line;
    uint16_t end_column;
  };
  const Case cases[] = {
      {"g.txt /LP:10 /WD:20", 1, 3, 5, 1, 3, 5},
      {"g.txt /LP:10 /WD:20", 1, 0, 5, 1, 1, 1},        // line 0: nothing
      {"g.txt /LP:10 /WD:20", 1, 999, 999, 1, 10, 20},  // clamped to the page
      {"g.txt /LP:10 /WD:20", 6, 2, 1, 2, 2, 1},        // behind: over the page end
      {"g.txt /LP:10 /WD:20", 6, 6, 1, 1, 6, 1},        // the same line
      {"g.txt /LP:0 /WD:0", 6, 2, 4, 1, 6, 1},          // no page: behind does nothing
      {"g.txt /LP:0 /WD:0", 1, 40, 3, 1, 40, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.line) + "," +
                 std::to_string(c.column));
    OutputDevice device = DeviceOpen(StrFromC(c.text));
    ASSERT_TRUE(device.open());
    for (uint16_t i = 1; i < c.from_line; ++i) ASSERT_EQ(DeviceWrite(&device, StrLit("\r\n")), kOk);
    ASSERT_EQ(DeviceGoto(&device, c.line, c.column), kOk);
    EXPECT_EQ(device.page, c.page);
    EXPECT_EQ(device.line, c.end_line);
    EXPECT_EQ(device.column, c.end_column);
    EXPECT_EQ(SysWord(kSysDevLin), c.end_line);
    ASSERT_EQ(DeviceClose(&device), kOk);
  }
  std::string forward;
  for (int i = 0; i < 39; ++i) forward += "\r\n";
  EXPECT_EQ(Read("g.txt"), forward + "  ");
}

TEST_F(OutputDeviceTest, AShortWriteIsADiskWriteErrorWhateverTheCount) {
  FaultFileSystem faults(PlatformFileSystem());
  SetFileSystem(&faults);
  OutputDevice device = DeviceOpen(StrLit("full.txt"));
  ASSERT_TRUE(device.open());
  faults.DiskFullAfter(5);
  EXPECT_EQ(DeviceWrite(&device, StrLit("0123456789")), kDiskWriteError);
  EXPECT_EQ(device.status, kDiskWriteError);
  // The device stays failed: later writes do not pretend to succeed.
  EXPECT_NE(DeviceWrite(&device, StrLit("more")), kOk);
  EXPECT_EQ(DeviceClose(&device), kOk);
  SetFileSystem(nullptr);
  EXPECT_EQ(Read("full.txt"), "01234");
}

TEST_F(OutputDeviceTest, PrinterPortsGoToThePrintingSystemAndAFailureKeepsTheOutput) {
  RecordingServices services;
  SetSystemServices(&services);
  env_.vars["ORVENDAL_LPT2"] = "office";
  const std::string spool_prefix = dir_.path().string() + "/LPT";
  struct Case {
    const char* device;
    bool startable;
    int exit_code;
    const char* said;
    Status status;
    const char* queue_words;  // what lp is given before the file
    const char* detail;
  };
  const Case cases[] = {
      {"LPT2", true, 0, "", kOk, "[lp] [-d] [office] [-o] [raw]", ""},
      {"LPT1", true, 0, "", kOk, "[lp] [-o] [raw]", ""},
      {"LPT1", true, 1, "lp: The printer or class does not exist.\n", kDeviceIOError,
       "[lp] [-o] [raw]",
       "LPT1: the printing system refused the job (lp: The printer or class does not exist.)"},
      {"LPT1", true, 2, "", kDeviceIOError, "[lp] [-o] [raw]",
       "LPT1: the printing system refused the job (exit code 2)"},
      {"LPT1", false, 0, "", kDeviceIOError, "[lp] [-o] [raw]",
       "LPT1: the printing system (lp) cannot be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device + std::string(" ") + c.detail);
    services.runs.clear();
    services.startable = c.startable;
    services.exit_code = c.exit_code;
    services.said = c.said;
    DetailClear();
    OutputDevice device = DeviceOpen(StrFromC(c.device));
    ASSERT_TRUE(device.open()) << Detail();
    const std::string spool = device.file;
    EXPECT_EQ(spool.substr(0, spool_prefix.size()), spool_prefix);
    ASSERT_EQ(DeviceWrite(&device, StrLit("page\r\n")), kOk);
    EXPECT_EQ(DeviceClose(&device), c.status);
    ASSERT_EQ(services.runs.size(), 1u);
    EXPECT_EQ(services.runs[0], std::string(c.queue_words) + " [" + spool + "]");
    if (c.status == kOk) {
      EXPECT_FALSE(std::filesystem::exists(spool));
    } else {
      EXPECT_EQ(Detail(), std::string(c.detail) + "; the output is kept in " + spool);
      std::ifstream kept(spool, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "page\r\n");
    }
  }
}

// Once the device selection has run, a name the printing system knows is that queue: raw bytes
// spooled and handed over at close, the spool then removed.
TEST_F(OutputDeviceTest, ANamedPrinterGetsARawJob) {
  RecordingServices services;
  SetSystemServices(&services);
  SysWordSet(kSysSysCompat, kSysCompatPrinters);
  OutputDevice device = DeviceOpen(StrLit("office /WD:0"));
  ASSERT_TRUE(device.open()) << Detail();
  EXPECT_EQ(device.kind, (kDevFile & ~kDevWritesFile) | kDevRawPrinter);
  ASSERT_EQ(DeviceWrite(&device, StrLit("\x0F\xD1")), kOk);
  const std::string spool = device.file;
  std::ifstream written(spool, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), " \xD1");
  ASSERT_EQ(DeviceClose(&device), kOk);
  EXPECT_EQ(services.runs.back(), "[lp] [-d] [office] [-o] [raw] [" + spool + "]");
  EXPECT_FALSE(std::filesystem::exists(spool));
}

TEST_F(OutputDeviceTest, AViewedFileGoesToItsViewerAndTheScreenToTheReportWindow) {
  RecordingServices services;
  SetSystemServices(&services);
  env_.vars["ORVENDAL_VIEWER_TXT"] = "less -R";
  OutputDevice device = DeviceOpen(StrLit("shown file.txt /VW:Y"));
  ASSERT_TRUE(device.open());
  ASSERT_EQ(DeviceFinish(&device), kOk);
  ASSERT_EQ(DeviceClose(&device), kOk);
  // The screen device's text is shown in the report window, not by a viewer.
  device = DeviceOpen(StrLit("CON"));
  ASSERT_TRUE(device.open());
  ASSERT_EQ(DeviceWrite(&device, StrLit("on screen")), kOk);
  ASSERT_EQ(DeviceFinish(&device), kOk);
  ASSERT_EQ(DeviceClose(&device), kOk);
  ASSERT_EQ(services.starts.size(), 1u);
  EXPECT_EQ(services.starts[0], "[less] [-R] [shown file.txt]");
  std::ifstream screen(device.file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(screen), {}), "on screen");
  // Without the view flag nothing is started.
  ASSERT_EQ(WriteAll("quiet.txt", {"x"}), kOk);
  EXPECT_EQ(services.starts.size(), 1u);
  // A PDF without a header image to put on its pages is written with its text alone.
  device = DeviceOpen(StrLit("report.pdf"));
  ASSERT_TRUE(device.open()) << device.status;
  ASSERT_EQ(DeviceWrite(&device, StrLit("text alone\r\n")), kOk);
  ASSERT_EQ(DeviceClose(&device), kOk);
  std::ifstream pdf("report.pdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pdf), {}).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace engine::testing
