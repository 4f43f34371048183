// Print documents run by the real program from a procedure (DOCPRINT) onto a text file device,
// and the file compared with the page it must hold, built here line by line: headers, details
// over several pages with the headers repeated and a footer on every page, totals through the
// accumulators, conditional and relative lines, copies, includes and a device without page
// length.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kDictionary =
    "01*  *00items\r\n"
    "01       004 ACODE\r\n"
    "01       012 ANAME\r\n"
    "01       010 2PRICE\r\n"
    "31<0001004>\r\n";

// Items I01 to I07, priced 1.50, 2.50 ... 7.50.
constexpr int kItems = 7;

std::string Price(int i) { return std::to_string(i) + ".50"; }

class PrintApp : public AppFolder {
 public:
  PrintApp() : AppFolder("ledger") {
    WriteApp("CODICC.DAT", kDictionary);
    std::string setup = "FILESELECT 'items;4'\r\n";
    for (int i = 1; i <= kItems; ++i) {
      setup += "X=FILELOCATE('NEW';1)\r\nCODE{1}='I0" + std::to_string(i) + "'\r\nNAME{1}='Item " +
               std::to_string(i) + "'\r\nPRICE{1}=" + Price(i) + "\r\nRC_INSERT 'items'\r\n";
    }
    Write("SETUP.PRC", setup);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Prints the document LIST on `device` over the items through the report definition LIST.PPN
  // (its further lines in `more`) and answers what the device file holds.
  std::string Print(const std::string& document, const std::string& device,
                    const std::string& more = "") const {
    WriteApp("LIST.PDC", document);
    WriteApp("LIST.PPN", " 1 DEVICE$='" + device + "'\r\n 1 DOCNAME$='LIST'\r\n" +
                             " 1 LIMITS$=\"'','I99'\"\r\n" + more);
    Write("PRINT.PRC",
          "FILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"});
    // A run that showed an error (a missing image) ends with its class.
    EXPECT_EQ(r.exit_code,
              r.err.find("Fatal error") == std::string::npos ? 0 : engine::kExitInputOutput)
        << r.err;
    return Has("out.txt") ? Read("out.txt") : std::string("(no output)");
  }
};

// The page as printed: each line ended by CR LF, blank lines up to `length`.
std::string Page(const std::vector<std::string>& rows, size_t length) {
  std::string page;
  for (size_t i = 0; i < length; ++i) page += (i < rows.size() ? rows[i] : "") + "\r\n";
  return page;
}

// A line of the list: the code in 4 columns, the name in 12, the price in 9, one blank between.
std::string Item(int i) {
  const std::string price = Price(i);
  const std::string name = "Item " + std::to_string(i);
  return "I0" + std::to_string(i) + "  " + name + std::string(12 - name.size() + 1, ' ') +
         std::string(9 - price.size(), ' ') + price;
}

// Rows 1 and 3 head each page, details from row 4 down to row 8 (two rows above the footer at
// row 10), the footer marked twice ends every page, the total follows the last detail.
const std::string kList = std::string("01001ITEMS\r\n") +
                          "03001CODE NAME         PRICE\r\n"
                          "04001????|????????????|######.##\x19 /TOTALBASE%:1\r\n"
                          "10001----\x17\x17\r\n"
                          "11001TOTAL             |######.##\x17,_#(3)\r\n";

TEST(PrintDocumentsTest, DetailsRunOverPagesWithHeadersFootersAndTotals) {
  PrintApp app;
  const std::string printed = app.Print(kList, "out.txt /LP:12 /WD:40");
  std::vector<std::string> first = {"ITEMS", "", "CODE NAME         PRICE"};
  for (int i = 1; i <= 5; ++i) first.push_back(Item(i));
  first.resize(9);
  first.push_back("----");
  std::vector<std::string> second = {"ITEMS", "", "CODE NAME         PRICE", Item(6), Item(7)};
  second.resize(9);
  second.push_back("----");
  second.push_back("TOTAL" + std::string(18, ' ') + "31.50");
  EXPECT_EQ(printed, Page(first, 12) + Page(second, 12));
  EXPECT_EQ(app.Read("status.txt"), "");  // 0, which WRITE writes as the empty text
}

// BREAK$ asks for a page-break pass after every detail; the line marked twice after it prints
// there, and its CONTINUE% lets the detail go on on the same page while the device is above the
// row it names (3 from the bottom here), instead of a new page each time.
TEST(PrintDocumentsTest, ContinueKeepsTheDetailOnThePageAfterABreak) {
  PrintApp app;
  const std::string printed = app.Print(
      "01001ITEMS\r\n03001????\x19"
      "CODE{1} /BREAK$:1\r\n"
      "04001----\x18\x18 /CONTINUE%:-3\r\n",
      "out.txt /LP:12");
  EXPECT_EQ(
      printed,
      Page({"ITEMS", "", "I01 ", "----", "I02 ", "----", "I03 ", "----", "I04 ", "----"}, 12) +
          Page({"ITEMS", "", "I05 ", "----", "I06 ", "----", "I07 ", "----"}, 12));
}

// The Report task on a command line prints the report definition as the REPORT command does; a
// direct "device:document" argument prints that document over the current group.
TEST(PrintDocumentsTest, TheReportTaskPrintsAsTheCommandDoes) {
  PrintApp app;
  const std::string by_command = app.Print(kList, "out.txt /LP:12 /WD:40", " 1 OPEN$='items'\r\n");
  std::filesystem::remove(std::filesystem::path(app.work()) / "out.txt");
  ProgramResult r = app.Run(kLedger, {"/RUN:'Report LIST.PPN,1'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("out.txt"), by_command);
  EXPECT_NE(by_command.find("I07"), std::string::npos);
  // Device, document and the files to open; the walk covers the first record's group.
  app.WriteApp("ONE.PDC", "01001ONE|????\x18,CODE{1}\r\n");
  r = app.Run(kLedger, {"/RUN:'Report one.txt:ONE:FILE:items'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A file named without settings has the default pages of 72 lines: the one page ends.
  EXPECT_EQ(app.Read("one.txt"), Page({"ONE I01 "}, 72));
}

// The same over a device without page length: no page ends, no repeated headers, the details
// all in a row however many there are.
TEST(PrintDocumentsTest, ADeviceWithoutPageLengthNeverBreaksAPage) {
  PrintApp app;
  const std::string printed = app.Print(kList, "out.txt /LP:0 /WD:40");
  std::string expected = "ITEMS\r\n\r\nCODE NAME         PRICE\r\n";
  for (int i = 1; i <= kItems; ++i) expected += Item(i) + "\r\n";
  expected += "----\r\nTOTAL" + std::string(18, ' ') + "31.50";
  EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
  EXPECT_EQ(printed.find("ITEMS", 1), std::string::npos) << printed;
}

// A conditional line prints on the line after the one before it only when its condition holds;
// a relative line keeps its distance to the line before it; an include brings in another
// document's lines (a missing one is left out).
TEST(PrintDocumentsTest, ConditionalRelativeAndIncludedLines) {
  PrintApp app;
  app.WriteApp("HEAD.PDC", "01001HEAD|????????\x18,'of items'\r\n");
  const std::string document = std::string("00000:INCLUDE 'HEAD'\r\n") +
                               "00000:INCLUDE 'NOSUCH'\r\n"
                               "03001????|######.##\x19,PRICE{1} /TOTALBASE%:1\r\n"
                               "00000_#(2)>30\tMORE THAN 30\r\n"
                               "00000_#(2)>99\tMORE THAN 99\r\n"
                               "12001TOTAL|######.##\x17,_#(2)\r\n"
                               "14001END\x18\r\n";
  const std::string printed = app.Print(document, "out.txt /LP:20 /WD:40");
  std::vector<std::string> rows = {"HEAD of items", ""};
  for (int i = 1; i <= kItems; ++i) {
    const std::string price = Price(i);
    rows.push_back("I0" + std::to_string(i) + "  " + std::string(9 - price.size(), ' ') + price);
  }
  rows.push_back("MORE THAN 30");
  rows.resize(11);
  rows.push_back("TOTAL     31.50");
  rows.push_back("");
  rows.push_back("END");
  EXPECT_EQ(printed, Page(rows, 20));
}

// COUNTER$ asks for further copies: each walks the same records again and starts its totals from
// zero.
TEST(PrintDocumentsTest, CopiesWalkTheSameRecordsAgain) {
  PrintApp app;
  const std::string printed = app.Print(
      "01001????|######.##\x19,PRICE{1} /TOTALBASE%:1\r\n"
      "09001TOTAL|######.##\x17,_#(2)\r\n",
      "out.txt /LP:10 /WD:40", " 1 COUNTER$='1'\r\n");
  std::vector<std::string> rows;
  for (int i = 1; i <= kItems; ++i) {
    const std::string price = Price(i);
    rows.push_back("I0" + std::to_string(i) + "  " + std::string(9 - price.size(), ' ') + price);
  }
  rows.resize(8);
  rows.push_back("TOTAL     31.50");
  EXPECT_EQ(printed, Page(rows, 10) + Page(rows, 10));
}

// Without a report definition, COUNTER$ is the variable of that name: DOCPRINT prints the
// current record's group in two copies.
TEST(PrintDocumentsTest, CopiesFollowTheVariableWithoutADefinition) {
  PrintApp app;
  app.WriteApp("ONE.PDC", "01001ONE|????\x18,CODE{1}\r\n");
  app.Write("TWO.PRC",
            "FILESELECT 'items'\r\nCOUNTER$='1'\r\n"
            "DOCPRINT 'two.txt /LP:2','ONE','',''\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec TWO.PRC'"}).exit_code, 0);
  EXPECT_EQ(app.Read("two.txt"), Page({"ONE I01 "}, 2) + Page({"ONE I01 "}, 2));
}

// Every line of a dynamic line's file is a conditional line: with a TAB, the text after it
// prints when the condition before it holds; without one the line is evaluated only.
TEST(PrintDocumentsTest, DynamicLinesComeFromATextFile) {
  PrintApp app;
  app.Write("extra.txt", "1\tSHOWN\r\n0\tHIDDEN\r\nN=5\r\nN==5\tN IS FIVE\r\n");
  app.WriteApp("DYN.PDC", "01001TOP\r\n00000:DYNAMIC_LINE 'extra.txt'\r\n");
  app.Write("DYN.PRC", "DOCPRINT 'dyn.txt /LP:6','DYN','',''\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec DYN.PRC'"}).exit_code, 0);
  EXPECT_EQ(app.Read("dyn.txt"), Page({"TOP", "SHOWN", "N IS FIVE"}, 6));
  // A file that cannot be read stops the document.
  app.WriteApp("DYN.PDC", "01001TOP\r\n00000:DYNAMIC_LINE 'missing.txt'\r\n");
  app.Write("DYN.PRC",
            "DOCPRINT 'dyn.txt /LP:6','DYN','',''\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec DYN.PRC'"}).exit_code, 0);
  EXPECT_NE(app.Read("status.txt"), "");
}

// A document without detail lines is printed once for each record of the range, each on a page
// of its own; the per-document condition leaves some out.
TEST(PrintDocumentsTest, ADocumentIsRepeatedForEachRecord) {
  PrintApp app;
  const std::string printed =
      app.Print("01001ITEM|????\x18,CODE{1}\r\n02001????????????\x18NAME{1}\r\n",
                "out.txt /LP:3 /WD:40", " 1 DOCSETS$=\",PRICE{1}<>4.5\"\r\n");
  std::string expected;
  for (int i = 1; i <= kItems; ++i) {
    if (i == 4) continue;
    const std::string name = "Item " + std::to_string(i);
    expected +=
        Page({"ITEM I0" + std::to_string(i) + " ", name + std::string(12 - name.size(), ' ')}, 3);
  }
  EXPECT_EQ(printed, expected);
}

// A group whose keys hold letters above '~' (CP1252 accents) is printed whole: the end of the
// group compares the key's beginning with the end key, byte for byte.
TEST(PrintDocumentsTest, AGroupOfAccentedKeysIsPrintedWhole) {
  PrintApp app;
  // The CP1252 bytes of an accented N, A and O: the group of N holds N-A-1 to N-A-3; O-1 follows.
  const std::string n(1, '\xD1'), a(1, '\xC1'), o(1, '\xD2');
  std::string setup = "FILESELECT 'items;4'\r\n";
  for (const std::string& code : {n + a + "1", n + a + "2", n + a + "3", o + "1"}) {
    setup += "X=FILELOCATE('NEW';1)\r\nCODE{1}='" + code + "'\r\nRC_INSERT 'items'\r\n";
  }
  app.Write("ACCENTS.PRC", setup);
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec ACCENTS.PRC'"}).exit_code, 0);
  app.WriteApp("LIST.PDC",
               "01001????\x19"
               "CODE{1}\r\n");
  app.WriteApp("LIST.PPN", " 1 DEVICE$='out.txt /LP:0'\r\n 1 DOCNAME$='LIST'\r\n 1 LIMITS$=\"'" +
                               n + "','" + n + "'\"\r\n");
  app.Write("PRINT.PRC", "FILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"}).exit_code, 0);
  // The file is UTF-8: the same letters, two bytes each.
  const std::string na = "\xC3\x91\xC3\x81";
  EXPECT_EQ(app.Read("out.txt"), na + "1 \r\n" + na + "2 \r\n" + na + "3 ");
}

// AUXLOAD$ pushes further definition records for the run: the document reads them, and they
// are gone afterwards.
TEST(PrintDocumentsTest, AuxiliaryDefinitionsAreThereForTheRunOnly) {
  PrintApp app;
  app.WriteApp("AUX.PPN", " 3 GREETING$='hello'\r\n 4 WHO$='world'\r\n");
  const std::string printed =
      app.Print("01001????????????????????????????????\x18_$(31;0)\r\n", "out.txt /LP:0",
                " 1 AUXLOAD$='AUX;3,AUX;4'\r\n 1 PROG_MODE$='NONE'\r\n");
  EXPECT_EQ(printed.substr(0, 32), "GREETING$='hello':WHO$='world'  ") << printed;
  app.Write("AFTER.PRC",
            "FILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\n"
            "X=WRITE('depth.txt';-3;FN$TRIM(_$(31;0)))\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec AFTER.PRC'"}).exit_code, 0);
  EXPECT_EQ(app.Read("depth.txt").find("GREETING"), std::string::npos);
}

// A report with a bounds form asks for its range first and prints the records within it; the
// form comes back after each print until it is cancelled.
TEST(PrintDocumentsTest, TheBoundsFormChoosesTheRange) {
  PrintApp app;
  app.WriteApp("LIST.PDC", kList);
  app.WriteApp("LIST.PPN",
               " 1 DEVICE$='out.txt /LP:0 /WD:40'\r\n 1 DOCNAME$='LIST'\r\n"
               " 1 ACBOUND$=\"'From code:':'A4','To code:':'A4'\"\r\n"
               " 1 PROG_MODE$='NONE'\r\n");
  app.Write("BOUNDS.PRC",
            "FILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\n"
            "X=WRITE('status.txt';-3;_STAT)\r\n");
  app.Write("keys.txt", "text:I02\nEnter\ntext:I04\nEnter\nEsc\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'PrcExec BOUNDS.PRC'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string expected = "ITEMS\r\n\r\nCODE NAME         PRICE\r\n";
  for (int i = 2; i <= 4; ++i) expected += Item(i) + "\r\n";
  // The footer keeps its row (10) below the three details (rows 4 to 6).
  expected += "\r\n\r\n\r\n----\r\nTOTAL" + std::string(18, ' ') + "10.50";
  EXPECT_EQ(app.Read("out.txt"), expected);
  EXPECT_EQ(app.Read("status.txt"), "");
}

// The screen device shows the report in the report window: its lines under the application's
// buttons; the button chosen (from 0) is left in _CUREDFLD, Esc leaves it as it was.
TEST(PrintDocumentsTest, TheScreenShowsTheReportInItsWindow) {
  PrintApp app;
  const struct {
    const char* keys;
    const char* chosen;
  } cases[] = {{"PgDn\nclick:3001\n", "1"}, {"Esc\n", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    app.WriteApp("LIST.PDC", kList);
    // Without a progress display, which would take the keys while the report runs.
    app.WriteApp("LIST.PPN",
                 " 1 DEVICE$='CON /LP:0'\r\n 1 DOCNAME$='LIST'\r\n"
                 " 1 LIMITS$=\"'','I99'\"\r\n 1 PROG_MODE$='NONE'\r\n");
    app.Write(
        "SHOW.PRC",
        "X$=_$(0;9;'Print,Close')\r\n_CUREDFLD=7\r\nFILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\n"
        "X=WRITE('chosen.txt';-3;_CUREDFLD)\r\n");
    app.Write("keys.txt", c.keys);
    std::filesystem::remove(std::filesystem::path(app.work()) / "screens.txt");
    const ProgramResult r =
        app.Run(kLedger, {"/RUN:'PrcExec SHOW.PRC'"},
                {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string screens = app.Read("screens.txt");
    EXPECT_NE(screens.find("+- Report -"), std::string::npos) << screens;
    EXPECT_NE(screens.find("[ Print ]"), std::string::npos) << screens;
    EXPECT_NE(screens.find(Item(7)), std::string::npos) << screens;
    EXPECT_EQ(app.Read("chosen.txt"), c.chosen);
  }
}

// Without a text viewer named, a text file opened in the text viewer is shown in the report
// window, in UTF-8 (as the file devices write) or in Windows-1252 alike.
TEST(PrintDocumentsTest, ATextFileIsShownInTheReportWindowWithoutAViewer) {
  PrintApp app;
  for (const char* second : {"second l\xC3\xADnea \xE2\x82\xAC", "second l\xEDnea \x80"}) {
    SCOPED_TRACE(second);
    app.Write("notes.txt", std::string("first line\r\n") + second + "\r\n");
    app.Write("VIEW.PRC", "SYSTEM 1,'notes.txt'\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    app.Write("keys.txt", "wait:10\nEsc\n");
    std::filesystem::remove(std::filesystem::path(app.work()) / "screens.txt");
    const ProgramResult r = app.Run(
        kLedger, {"/RUN:'PrcExec VIEW.PRC'"},
        {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}, {"DISPLAY", ""}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The screens are dumped in UTF-8.
    const std::string screens = app.Read("screens.txt");
    // Titled by the file's name.
    EXPECT_NE(screens.find("+- notes.txt -"), std::string::npos) << screens;
    EXPECT_NE(screens.find("second l\xC3\xADnea \xE2\x82\xAC"), std::string::npos) << screens;
    EXPECT_EQ(app.Read("status.txt"), "");
  }
}

// What an independent tool makes of a file: its output, or "" when it failed.
std::string Tool(const std::string& program, std::vector<std::string> args) {
  ProgramRun run;
  run.args = std::move(args);
  const ProgramResult r = RunProgram(program, run);
  EXPECT_EQ(r.exit_code, 0) << program << ": " << r.err;
  return r.exit_code == 0 ? r.out : std::string();
}

// The images of each page as pdfimages lists them: "page:widthxheight".
std::vector<std::string> PageImages(const std::string& pdf) {
  std::vector<std::string> images;
  std::istringstream lines(Tool("/usr/bin/pdfimages", {"-list", pdf}));
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;  // the heading and its rule
    std::istringstream fields(line);
    std::string page, number, type, width, height;
    fields >> page >> number >> type >> width >> height;
    images.push_back(page + ":" + width + "x" + height);
  }
  return images;
}

// A PDF device: one PDF page per device page, each under the header image, the text typeset
// with CP1252 accents, checked with qpdf, pdftotext and pdfimages.
TEST(PrintDocumentsTest, APdfHasAPagePerDevicePageUnderTheHeaderImage) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  // An accented name, written as the system keeps texts (CP1252).
  app.Write("ACCENT.PRC",
            "FILESELECT 'items;4'\r\nX=FILEFIND('I03';1;1)\r\nNAME{1}='Ca\xF1"
            "a'\r\n"
            "RC_WRITE 'items'\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec ACCENT.PRC'"}).exit_code, 0);
  app.Print(kList, "out.pdf /LP:12 /WD:40");
  const std::string pdf = app.work() + "/out.pdf";
  ASSERT_TRUE(app.Has("out.pdf"));
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_NE(text.find("I03 Ca\u00f1a"), std::string::npos) << text;
  EXPECT_NE(text.find("I07 Item 7"), std::string::npos) << text;
  EXPECT_NE(text.find("31.50"), std::string::npos) << text;
  // Two device pages, two PDF pages (form feeds between pages), no empty page at the end.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
  EXPECT_EQ(PageImages(pdf), (std::vector<std::string>{"1:240x40", "2:240x40"}));
}

// A line far longer than a page is written whole; a PDF that cannot be saved is a failure that
// names the file, not a success.
TEST(PrintDocumentsTest, APdfTakesLongLinesAndSaysWhenItCannotBeSaved) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  app.Print("01001" + std::string(600, 'x') + "\r\n", "out.pdf /LP:12 /WD:0");
  EXPECT_EQ(app.Read("status.txt"), "");
  // The whole line is on the page, narrowed to fit its width.
  // (In the order the page draws it: in its reading order pdftotext drops characters this close.)
  std::string whole = Tool("/usr/bin/pdftotext", {"-raw", app.work() + "/out.pdf", "-"});
  std::erase_if(whole, [](char c) { return c == '\n' || c == ' '; });
  EXPECT_EQ(whole.substr(0, whole.find('\f')), std::string(600, 'x'));
  // A size byte first in a line prints it at 14 points; the lines after it at the size before.
  app.Print(
      "01001\x0E"
      "BIG\r\n02001small\r\n",
      "sizes.pdf /LP:12");
  Tool("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", app.work() + "/sizes.pdf",
                         app.work() + "/sizes.plain.pdf"});
  const std::string sizes = app.Read("sizes.plain.pdf");
  const size_t big = sizes.find(" 14 Tf\n");
  ASSERT_NE(big, std::string::npos) << sizes;
  EXPECT_NE(sizes.find(" 10 Tf\n", big), std::string::npos) << sizes;
  const std::string sized = Tool("/usr/bin/pdftotext", {app.work() + "/sizes.pdf", "-"});
  EXPECT_NE(sized.find("small", sized.find("BIG")), std::string::npos) << sized;
  app.WriteApp("LIST.PPN", " 1 DEVICE$='nodir/out.pdf'\r\n 1 DOCNAME$='LIST'\r\n");
  const ProgramResult r = app.Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"});
  EXPECT_EQ(app.Read("status.txt"), "137");
  EXPECT_NE(r.err.find("nodir/out.pdf"), std::string::npos) << r.err;
}

// WINPRN prints pages: they become a PDF that the printing system's default destination
// prints (lp without "-o raw", so that it renders the PDF). A stand-in lp keeps what it got.
TEST(PrintDocumentsTest, TheDefaultPrintersPagesGoToTheQueueAsAPdf) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  const std::filesystem::path bin = std::filesystem::path(app.root()) / "bin";
  std::filesystem::create_directory(bin);
  app.Write("../bin/lp",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > lp-args.txt\n"
            "for a; do last=$a; done\ncp \"$last\" printed.pdf\n");
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  app.WriteApp("LIST.PDC", kList);
  app.WriteApp("LIST.PPN",
               " 1 DEVICE$='WINPRN'\r\n 1 DOCNAME$='LIST'\r\n"
               " 1 LIMITS$=\"'','I99'\"\r\n");
  app.Write("PRINT.PRC",
            "_SYSCOMPAT=128\r\nFILESELECT 'items'\r\nREPORT 'LIST.PPN,1'\r\n"
            "X=WRITE('status.txt';-3;_STAT)\r\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("status.txt"), "");
  const std::string args = app.Read("lp-args.txt");
  EXPECT_EQ(args.find("raw"), std::string::npos) << args;
  EXPECT_NE(args.find(".pdf"), std::string::npos) << args;
  const std::string text =
      Tool("/usr/bin/pdftotext", {"-layout", app.work() + "/printed.pdf", "-"});
  EXPECT_NE(text.find("I07 Item 7"), std::string::npos) << text;
  // The job was taken: the spooled PDF is gone.
  EXPECT_FALSE(std::filesystem::exists(args.substr(0, args.find('\n'))));
}

// A device without page length writes on: the PDF starts a new page before its text would fall
// below the bottom margin, and ends without an empty page.
TEST(PrintDocumentsTest, APdfPageBreaksAtTheBottomMargin) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  std::string document;
  for (int row = 1; row <= 99; ++row) {
    const std::string n = (row < 10 ? "0" : "") + std::to_string(row);
    document += n + "001LINE " + n + "\r\n";
  }
  app.WriteApp("LONG.PDC", document);
  app.Write("LONG.PRC", "DOCPRINT 'long.pdf /LP:0','LONG','',''\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec LONG.PRC'"}).exit_code, 0);
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", app.work() + "/long.pdf", "-"});
  std::vector<std::string> pages;
  for (size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
       start = end + 1) {
    pages.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(pages.size(), 2u) << text;
  EXPECT_NE(pages[0].find("LINE 01"), std::string::npos);
  EXPECT_NE(pages[1].find("LINE 99"), std::string::npos);
  for (int row = 1; row <= 99; ++row) {
    const std::string line = "LINE " + std::string(row < 10 ? "0" : "") + std::to_string(row);
    EXPECT_EQ(pages[0].find(line) != std::string::npos, pages[1].find(line) == std::string::npos)
        << line;
  }
}

// Each copy of a one-page document is a page of its own in a PDF, each under the image; a ruler
// line is drawn as a rule, not written, but a field whose value is '=' is written.
TEST(PrintDocumentsTest, CopiesInAPdfTakePagesOfTheirOwn) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  app.WriteApp("ONE.PDC", "01001ONE|????\x18,CODE{1}\r\n02001=====\r\n03001Sign:|?\x18,'='\r\n");
  app.Write("TWO.PRC",
            "FILESELECT 'items'\r\nCOUNTER$='1'\r\n"
            "DOCPRINT 'two.pdf /LP:12','ONE','',''\r\n");
  ASSERT_EQ(app.Run(kLedger, {"/RUN:'PrcExec TWO.PRC'"}).exit_code, 0);
  const std::string pdf = app.work() + "/two.pdf";
  EXPECT_EQ(PageImages(pdf), (std::vector<std::string>{"1:240x40", "2:240x40"}));
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_EQ(text.find("====="), std::string::npos) << text;
  // The field goes on after the line's constant text "Sign:", at a blank's width.
  EXPECT_NE(text.find("Sign: ="), std::string::npos) << text;
}

// A PDF to be shown with no viewer to show it: a message says where it is.
TEST(PrintDocumentsTest, APdfWithoutAViewerIsNamed) {
  PrintApp app;
  std::filesystem::copy(kFixtures / "print" / "pdf_header.png", app.apps());
  app.WriteApp("ONE.PDC", "01001ONE\r\n");
  app.Write("SHOWN.PRC", "DOCPRINT 'shown.pdf /LP:12 /VW:Y','ONE','',''\r\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'PrcExec SHOWN.PRC'"},
              {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"ORVENDAL_VIEWER_PDF", ""}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(app.Has("shown.pdf"));
  EXPECT_NE(r.err.find("PDF: shown.pdf"), std::string::npos) << r.err;
}

// The header image chosen: for the database and the document, else for the document, else one
// whose '@' stand for any character, else the company's logo (LOGO$ of its record), else
// pdf_header.png; without any, the pages carry their text alone.
TEST(PrintDocumentsTest, TheHeaderImageIsTheMostSpecificOne) {
  const struct {
    std::vector<const char*> images;
    const char* shown;  // the image's size on the page
  } cases[] = {
      {{"pdf_header.png", "pdf_LIST.png", "pdf_ACME_LIST.png", "pdf_LI@@.png"}, "160x20"},
      {{"pdf_header.png", "pdf_LIST.png", "pdf_LI@@.png"}, "200x30"},
      {{"pdf_header.png", "pdf_LI@@.png"}, "120x10"},
      {{"pdf_header.png", "logo"}, "200x30"},
      {{"pdf_header.png"}, "240x40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    PrintApp app;
    for (const std::string image : c.images) {
      if (image == "logo") {
        // The company's own logo, in its data folder under a name of its choosing.
        std::filesystem::copy(kFixtures / "print" / "pdf_LIST.png", app.work() + "/our logo.png");
        app.Write("QNCLCUSR.DAT", "COMPANY$='Huerta Nueva S.L.'\r\nLOGO$='our logo.png'\r\n");
      } else {
        std::filesystem::copy(kFixtures / "print" / image, app.apps());
      }
    }
    // A page for each item, each under the image.
    app.Print("01001ONE PAGE\r\n", "out.pdf /LP:12", " 1 SET$=\"_$(0;11;',ACME')\"\r\n");
    std::vector<std::string> pages;
    for (int i = 1; i <= kItems; ++i) pages.push_back(std::to_string(i) + ":" + c.shown);
    EXPECT_EQ(PageImages(app.work() + "/out.pdf"), pages);
  }
  // No image at all, and a logo named in the record that is not there: text alone, its ruler drawn
  // (as under an image: a double rule, two strokes on each page).
  PrintApp bare;
  bare.Write("QNCLCUSR.DAT", "LOGO$='gone.png'\r\n");
  bare.Print("01001ONE PAGE\r\n02001========\r\n", "out.pdf /LP:12");
  EXPECT_EQ(bare.Read("status.txt"), "");  // 0
  ASSERT_TRUE(bare.Has("out.pdf"));
  EXPECT_EQ(PageImages(bare.work() + "/out.pdf"), std::vector<std::string>{});
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", bare.work() + "/out.pdf", "-"});
  EXPECT_NE(text.find("ONE PAGE"), std::string::npos) << text;
  EXPECT_EQ(text.find("========"), std::string::npos) << text;
  Tool("/usr/bin/qpdf",
       {"--qdf", "--object-streams=disable", bare.work() + "/out.pdf", bare.work() + "/plain.pdf"});
  EXPECT_EQ(Occurrences(bare.Read("plain.pdf"), " l\nS\n"), 2u * kItems);  // a page per item
}

// Bad documents and devices give a clear status, never a crash, and print nothing wrong: a
// missing document is 164, a false print condition 127.
TEST(PrintDocumentsTest, AMissingDocumentOrAFalsePrintConditionPrintsNothing) {
  PrintApp app;
  const struct {
    const char* call;
    const char* status;
    const char* said;
  } cases[] = {
      {"DOCPRINT 'out.txt','NOSUCH','',''", "164", "NOSUCH"},
      {"DOCPRINT 'out.txt','LIST','0',''", "127", ""},
      {"REPORT 'NOSUCH.PPN,1'", "164", "NOSUCH.PPN"},
      {"REPORT 'LIST,2'", "147", "LIST,2"},
  };
  app.WriteApp("LIST.PDC", "01001ITEMS\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    app.Write("out.txt", "kept");
    app.Write("PRINT.PRC", std::string("FILESELECT 'items'\r\n") + c.call +
                               "\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    const ProgramResult r = app.Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"});
    // The error shown ends the run with its class; a false print condition is no error.
    const std::string status = c.status;
    EXPECT_EQ(r.exit_code, status == "164"   ? engine::kExitInputOutput
                           : status == "147" ? engine::kExitBadInput
                                             : 0)
        << r.err;
    EXPECT_EQ(app.Read("status.txt"), c.status);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // The device's file is not emptied for a document that cannot be printed.
    EXPECT_EQ(app.Read("out.txt"), "kept");
  }
}

// What python3 reads in a file as UTF-8 (strictly), written back in Windows-1252: the
// independent reading of a printed file. Empty, with the exit code, when it is no UTF-8.
ProgramResult PythonReadsUtf8(const std::string& file) {
  ProgramRun run;
  run.args = {"-c",
              "import sys\n"
              "text = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
              "sys.stdout.buffer.write(text.encode('cp1252'))\n",
              file};
  return RunProgram("/usr/bin/python3", run);
}

// A document printed on each kind of device that writes a file: the files the user gets are
// UTF-8, which python reads back to the document's Windows-1252 text; a printer's small-print
// byte stays one byte; /CP:1252 writes the bytes of before (a printer's letters in its DOS code
// page).
TEST(PrintDocumentsTest, PrintedFilesAreUtf8UnlessTheDeviceAsksForWindows1252) {
  PrintApp app;
  // A printer whose small print is switched on by 0x0F and off by 0x12, as on most.
  std::string config =
      "Cond on,Cond off,Wide on,Wide off,Bold on,Bold off,Ital on,Ital off,"
      "Under on,Under off,Width,Lines\r\n";
  config.resize(160, ' ');
  std::string block(96, ' ');
  block[0] = '\x0F';
  block[8] = '\x12';
  block[80] = 80;
  block[88] = 66;
  app.WriteApp("QNPRNP00.DAT", config + block);
  const std::string document =
      "01001Caf\xE9 Ni\xF1o \x80 5\r\n"
      "02001\x0Fsmall print \xE1\x12\r\n";
  // The document's text, as a file had it before and as python must read it: the control
  // characters blanks; on LPT1 its own bytes, after its reset (0x12), and nothing on lp0, which
  // has no block in the printer configuration.
  const std::string file_text = "Caf\xE9 Ni\xF1o \x80 5\r\n small print \xE1 ";
  const std::string printer_text =
      "\x12"
      "Caf\xE9 Ni\xF1o \x80 5\r\n\x0Fsmall print \xE1\x12\x12\x12";
  const std::string dos_printer =
      "\x12"
      "Caf\x82 Ni\xA4o \x80 5\r\n\x0Fsmall print \xA0\x12\x12\x12";
  const std::string bare_printer = "Caf\xE9 Ni\xF1o \x80 5\r\nsmall print \xE1";
  const std::string bare_dos_printer = "Caf\x82 Ni\xA4o \x80 5\r\nsmall print \xA0";
  const struct {
    const char* device;
    const char* mode;  // the MODE option, or none
    const char* file;
    bool utf8;
    const std::string& text;  // as python reads it, or the very bytes when not UTF-8
  } cases[] = {
      {"out.txt /LP:0", "", "out.txt", true, file_text},
      {"TXT /LP:0", "", "TXT", true, file_text},
      {"out.txt /LP:0 /CP:UTF8", "", "out.txt", true, file_text},
      {"out.txt /LP:0 /CP:1252", "", "out.txt", false, file_text},
      {"LPT1 /LP:0", "/MODE:PRNTOFILE", "unixprn.txt", true, printer_text},
      {"LPT1 /LP:0 /CP:1252", "/MODE:PRNTOFILE", "unixprn.txt", false, dos_printer},
      {"lp0 /LP:0", "", "unixprn.txt", true, bare_printer},
      {"lp0 /LP:0 /CP:1252", "", "unixprn.txt", false, bare_dos_printer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    std::filesystem::remove(std::filesystem::path(app.work()) / c.file);
    app.WriteApp("LIST.PDC", document);
    app.WriteApp("LIST.PPN",
                 std::string(" 1 DEVICE$='") + c.device + "'\r\n 1 DOCNAME$='LIST'\r\n");
    app.Write("PRINT.PRC", "REPORT 'LIST.PPN,1'\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    std::vector<std::string> args = {"/RUN:'PrcExec PRINT.PRC'"};
    if (*c.mode) args.push_back(c.mode);
    const ProgramResult r = app.Run(kLedger, args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("status.txt"), "");
    const std::string bytes = app.Read(c.file);
    // The small-print byte is the printer's one byte, or none.
    EXPECT_EQ(Occurrences(bytes, "\x0F"), Occurrences(c.text, "\x0F")) << bytes;
    const ProgramResult read = PythonReadsUtf8(app.work() + "/" + c.file);
    if (c.utf8) {
      EXPECT_EQ(read.exit_code, 0) << read.err;
      EXPECT_EQ(read.out, c.text);
      // The euro sign and the accents in their UTF-8 bytes.
      EXPECT_NE(bytes.find("\xE2\x82\xAC 5"), std::string::npos) << bytes;
      EXPECT_NE(bytes.find("Caf\xC3\xA9 Ni\xC3\xB1o"), std::string::npos) << bytes;
    } else {
      EXPECT_NE(read.exit_code, 0) << "python read Windows-1252 as UTF-8";
      EXPECT_EQ(bytes, c.text);
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
