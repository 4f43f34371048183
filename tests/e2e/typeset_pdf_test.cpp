// Print documents typeset in a PDF: fields at their columns in DejaVu Sans, numbers right-aligned,
// rules drawn, a shaded and framed heading, "Page n of m" through _DOCPAGES, the fonts embedded
// with Unicode text; checked with qpdf, pdffonts, pdftotext and pdfinfo. The same document on a
// text device writes the bytes it wrote before PDFs were typeset (fixtures/typeset/TYPESET.TXT,
// made by the program before the change from the document without its PDF settings).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

const std::filesystem::path kTypeset = kFixtures / "typeset";

constexpr const char* kDictionary =
    "01*  *00items\r\n"
    "01       004 ACODE\r\n"
    "01       012 ANAME\r\n"
    "01       010 2PRICE\r\n"
    "31<0001004>\r\n";

// The accented texts as pdftotext gives them: the document's constant line (Windows-1252 in
// the document) and a name kept in UTF-8 in its record.
const std::string kAddress = "Cam\u00ed de la Ermit\u00e0, 5 \u2014 \u00d1o\u00f1o \u20ac";
const std::string kUtf8Name = "G\u0151 \u00d1o\u00f1o";

// Items I01 to I07 priced 1,001.50, 2,002.50 ... (I03 named in UTF-8), and the document
// TYPESET printed over them through a report definition.
class TypesetApp : public AppFolder {
 public:
  TypesetApp() : AppFolder("ledger") {
    WriteApp("CODICC.DAT", kDictionary);
    std::filesystem::copy(kTypeset / "TYPESET.PDC", apps());
    std::string setup = "FILESELECT 'items;4'\r\n";
    for (int i = 1; i <= 7; ++i) {
      const std::string n = std::to_string(i);
      setup += "X=FILELOCATE('NEW';1)\r\nCODE{1}='I0" + n + "'\r\nNAME{1}='" +
               (i == 3 ? kUtf8Name : "Item " + n) + "'\r\nPRICE{1}=" + std::to_string(i * 1001) +
               ".50\r\nRC_INSERT 'items'\r\n";
    }
    Write("SETUP.PRC", setup);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Prints `document` on the device; what the run wrote on its error stream.
  std::string Print(const std::string& device, const std::string& document = "TYPESET",
                    std::map<std::string, std::string> env = {}) const {
    WriteApp("PRINT.PPN", " 1 DEVICE$='" + device + "'\r\n 1 DOCNAME$='" + document +
                              "'\r\n 1 LIMITS$=\"'','I99'\"\r\n");
    Write("PRINT.PRC",
          "FILESELECT 'items'\r\nREPORT 'PRINT.PPN,1'\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"}, std::move(env));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Read("status.txt"), "");
    return r.err;
  }
};

std::string Tool(const std::string& program, std::vector<std::string> args) {
  ProgramRun run;
  run.args = std::move(args);
  const ProgramResult r = RunProgram(program, run);
  EXPECT_EQ(r.exit_code, 0) << program << ": " << r.err;
  return r.out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text with each run of blanks made one blank.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

// Whether a word is an amount as the document prints them: digits and commas, a point, two
// decimals.
bool IsAmount(const std::string& word) {
  return word.size() > 3 && word[word.size() - 3] == '.' &&
         word.find_first_not_of("0123456789,.") == std::string::npos &&
         word.find('.') == word.size() - 3;
}

// The code points before the end of `part` in `line`.
size_t EndColumn(const std::string& line, const std::string& part) {
  const size_t end = line.find(part) + part.size();
  size_t column = 0;
  for (size_t i = 0; i < end; ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The fonts pdffonts lists: name, then "emb sub uni" as it shows them.
std::vector<std::pair<std::string, std::string>> Fonts(const std::string& pdf) {
  std::vector<std::pair<std::string, std::string>> fonts;
  const std::vector<std::string> lines = Lines(Tool("/usr/bin/pdffonts", {pdf}));
  for (size_t n = 2; n < lines.size(); ++n) {
    std::istringstream fields(lines[n]);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() < 6) continue;
    // The last five: emb sub uni object generation.
    fonts.emplace_back(words[0], words[words.size() - 5] + " " + words[words.size() - 4] + " " +
                                     words[words.size() - 3]);
  }
  return fonts;
}

// The right edges (xMax) of the words pdftotext -bbox finds that are amounts (1,001.50).
std::set<long> AmountRightEdges(const std::string& pdf) {
  std::set<long> edges;
  const std::string boxes = Tool("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
  for (size_t at = boxes.find("<word "); at != std::string::npos;
       at = boxes.find("<word ", at + 1)) {
    const size_t x_max = boxes.find("xMax=\"", at) + 6;
    const size_t text = boxes.find('>', at) + 1;
    const std::string word = boxes.substr(text, boxes.find("</word>", text) - text);
    if (IsAmount(word)) edges.insert(std::lround(std::stod(boxes.substr(x_max)) * 10));  // tenths
  }
  return edges;
}

TEST(TypesetPdfTest, ADocumentIsTypesetWithEmbeddedUnicodeFonts) {
  TypesetApp app;
  app.Print("out.pdf /LP:14 /WD:40");
  const std::string pdf = app.work() + "/out.pdf";
  ASSERT_TRUE(app.Has("out.pdf"));
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  // Sans for the text, bold for the shaded heading: embedded, subset, with Unicode maps.
  const auto fonts = Fonts(pdf);
  ASSERT_EQ(fonts.size(), 2u) << Tool("/usr/bin/pdffonts", {pdf});
  for (const auto& [name, flags] : fonts) {
    EXPECT_NE(name.find("DejaVuSans"), std::string::npos) << name;
    EXPECT_EQ(flags, "yes yes yes") << name;
  }
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_NE(text.find(kAddress), std::string::npos) << text;
  EXPECT_NE(text.find("I03 " + kUtf8Name), std::string::npos) << text;
  // Page n of m on both pages, the count known on the first.
  const std::string squeezed = Squeezed(text);
  EXPECT_NE(squeezed.find("Page 1 of 2\n"), std::string::npos) << text;
  EXPECT_NE(squeezed.find("Page 2 of 2\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
  // The amounts of the details end in one column of the layout text.
  std::set<size_t> ends;
  for (const std::string& line : Lines(text)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() >= 3 && fields[0].rfind("I0", 0) == 0 && IsAmount(fields.back())) {
      ends.insert(EndColumn(line, fields.back()));
    }
  }
  EXPECT_EQ(ends.size(), 1u) << text;
  // ... and on the page every detail's amount ends at one right edge, the total's (its picture a
  // column further right, as on the text device) one column (6 points) further.
  const std::set<long> edges = AmountRightEdges(pdf);
  ASSERT_EQ(edges.size(), 2u) << Tool("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
  EXPECT_EQ(*edges.rbegin() - *edges.begin(), 60);
  // The rules are drawn, not written.
  EXPECT_EQ(text.find("---"), std::string::npos) << text;
  // The metadata: the document's name, the company, the program.
  const std::string info = Tool("/usr/bin/pdfinfo", {pdf});
  EXPECT_NE(info.find("Title:           TYPESET\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Fixture Books\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Orvendal\n"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:"), std::string::npos) << info;
}

// The band (a grey filled rectangle) and the frame (a stroked one) are in the page's drawing.
TEST(TypesetPdfTest, AShadedLineHasABandAndABoxAFrame) {
  TypesetApp app;
  app.Print("out.pdf /LP:14 /WD:40");
  Tool("/usr/bin/qpdf",
       {"--qdf", "--object-streams=disable", app.work() + "/out.pdf", app.work() + "/plain.pdf"});
  const std::string plain = app.Read("plain.pdf");
  // A band: grey fill, a rectangle a line high, filled; a frame: a rectangle stroked.
  const std::string band = " 10 re\nf\n";
  const std::string frame = " re\nS\n";
  EXPECT_NE(plain.find("0.88 g\n"), std::string::npos);
  // One band and one frame on each of the two pages.
  EXPECT_EQ(Occurrences(plain, band), 2u);
  EXPECT_EQ(Occurrences(plain, frame), 2u);
  // Without the settings, neither.
  std::string document = app.ReadApp("TYPESET.PDC");
  document.replace(document.find(" /SHADE%:1 /BOX%:6"), 18, "");
  app.WriteApp("PLAIN.PDC", document);
  app.Print("bare.pdf /LP:14 /WD:40", "PLAIN");
  Tool("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", app.work() + "/bare.pdf",
                         app.work() + "/bare.plain.pdf"});
  const std::string bare = app.Read("bare.plain.pdf");
  EXPECT_EQ(Occurrences(bare, band), 0u);
  EXPECT_EQ(Occurrences(bare, frame), 0u);
}

// The text device ignores the PDF's settings and writes what it wrote before; _DOCPAGES gives
// the same count there.
// The text device asked for Windows-1252 writes the bytes it always wrote; by default it writes
// UTF-8: the same text as python reads the Windows-1252 file line by line (a line that is valid
// UTF-8, the one of the name kept in UTF-8, as it is), every line valid UTF-8.
TEST(TypesetPdfTest, TheTextDeviceWritesTheSameTextAsBeforeInUtf8) {
  TypesetApp app;
  app.Print("out.txt /LP:14 /WD:40 /CP:1252");
  std::ifstream expected(kTypeset / "TYPESET.TXT", std::ios::binary);
  EXPECT_EQ(app.Read("out.txt"), std::string(std::istreambuf_iterator<char>(expected), {}));
  app.Print("out.txt /LP:14 /WD:40");
  const std::string utf8 =
      Tool("/usr/bin/python3", {"-c",
                                "import sys\n"
                                "out = b''\n"
                                "for line in open(sys.argv[1], 'rb').read().split(b'\\r\\n'):\n"
                                "    try:\n"
                                "        text = line.decode('utf-8')\n"
                                "    except UnicodeDecodeError:\n"
                                "        text = line.decode('cp1252')\n"
                                "    out += text.encode('utf-8') + b'\\r\\n'\n"
                                "sys.stdout.buffer.write(out[:-2])\n",
                                (kTypeset / "TYPESET.TXT").string()});
  EXPECT_NE(utf8.find(kAddress), std::string::npos) << utf8;
  EXPECT_NE(utf8.find(kUtf8Name), std::string::npos) << utf8;
  EXPECT_EQ(app.Read("out.txt"), utf8);
}

// _DOCPAGES is the number of pages of the document on its device (fewer records, fewer pages);
// copies each count the same pages; 1 on a device without page length.
TEST(TypesetPdfTest, DocPagesCountsThePagesOfTheDocument) {
  const struct {
    const char* device;
    const char* last;                // the last item printed
    const char* counter;             // COUNTER$: the further copies
    std::vector<std::string> pages;  // the "Page n of m" lines, in order
    size_t copies;
  } cases[] = {
      {"out.txt /LP:14", "I99", "", {"Page 1 of 2", "Page 2 of 2"}, 1},
      {"out.txt /LP:14", "I05", "", {"Page 1 of 1"}, 1},
      {"out.txt /LP:0", "I99", "", {"Page 1 of 1"}, 1},
      {"out.txt /LP:14",
       "I99",
       "1",
       {"Page 1 of 2", "Page 2 of 2", "Page 1 of 2", "Page 2 of 2"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.last + " " + c.counter);
    TypesetApp app;
    app.WriteApp("PRINT.PPN", std::string(" 1 DEVICE$='") + c.device +
                                  "'\r\n 1 DOCNAME$='TYPESET'\r\n 1 LIMITS$=\"'','" + c.last +
                                  "'\"\r\n 1 COUNTER$='" + c.counter + "'\r\n");
    app.Write("PRINT.PRC",
              "FILESELECT 'items'\r\nREPORT 'PRINT.PPN,1'\r\nX=WRITE('status.txt';-3;_STAT)\r\n");
    const ProgramResult r = app.Run(kLedger, {"/RUN:'PrcExec PRINT.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> pages;
    for (const std::string& line : Lines(app.Read("out.txt"))) {
      const std::string squeezed = Squeezed(line.substr(0, line.find('\r')));
      if (squeezed.rfind("Page ", 0) == 0) pages.push_back(squeezed);
    }
    EXPECT_EQ(pages, c.pages);
    // Every item is printed once a copy: the counting pass leaves the records where they were.
    const std::string out = app.Read("out.txt");
    EXPECT_EQ(Occurrences(out, "I01 "), c.copies);
  }
}

// Without the font files, the text is printed in Courier and the run says which file is missing.
TEST(TypesetPdfTest, AMissingFontIsNamedAndCourierPrints) {
  TypesetApp app;
  const std::string err =
      app.Print("out.pdf /LP:14 /WD:40", "TYPESET", {{"ORVENDAL_PDF_FONTS", app.root() + "/none"}});
  EXPECT_NE(err.find(app.root() + "/none/DejaVuSans.ttf"), std::string::npos) << err;
  const auto fonts = Fonts(app.work() + "/out.pdf");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].first, "Courier");
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", app.work() + "/out.pdf", "-"});
  EXPECT_NE(text.find("Cam\u00ed de la Ermit\u00e0"), std::string::npos) << text;
  EXPECT_NE(Squeezed(text).find("I07 Item 7 7,007.50"), std::string::npos) << text;
}

// A word pdftotext -bbox finds: its text and where it begins and ends across the page.
struct Word {
  std::string text;
  double x_min = 0;
  double x_max = 0;
};

std::vector<Word> Words(const std::string& pdf) {
  std::vector<Word> words;
  const std::string boxes = Tool("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
  for (size_t at = boxes.find("<word "); at != std::string::npos;
       at = boxes.find("<word ", at + 1)) {
    const size_t text = boxes.find('>', at) + 1;
    words.push_back({boxes.substr(text, boxes.find("</word>", text) - text),
                     std::stod(boxes.substr(boxes.find("xMin=\"", at) + 6)),
                     std::stod(boxes.substr(boxes.find("xMax=\"", at) + 6))});
  }
  return words;
}

// Text that goes on a line's constant text follows it at a blank's width, as a sentence does,
// not at its column (a proportional heading is narrower than its columns); a line that begins
// with a field, a table's row, keeps every field at its column.
TEST(TypesetPdfTest, TextAfterAHeadingsWordsFollowsThemAndRowsKeepTheirColumns) {
  TypesetApp app;
  app.WriteApp("FLOW.PDC",
               "01001Items from the list of |????|????????????\x17,'I01',NAME{1}\r\n"
               "03001????|????????????\x19 /TOTALBASE%:1\r\n");
  app.Print("flow.pdf /LP:20 /WD:40", "FLOW");
  const std::vector<Word> words = Words(app.work() + "/flow.pdf");
  const auto find = [&](const std::string& text, size_t from = 0) {
    for (size_t i = from; i < words.size(); ++i) {
      if (words[i].text == text) return i;
    }
    return words.size();
  };
  const size_t of = find("of");
  ASSERT_LT(of + 2, words.size());
  ASSERT_EQ(words[of + 1].text, "I01");
  // A blank of DejaVu Sans at 10 points is 3.2 points; a column is 6.
  const double gap = words[of + 1].x_min - words[of].x_max;
  EXPECT_GT(gap, 2.0);
  EXPECT_LT(gap, 4.5);
  EXPECT_LT(words[of + 2].x_min - words[of + 1].x_max, 4.5);  // the name goes on too
  // The rows' names begin at one column whatever their codes' widths.
  std::set<long> name_starts;
  for (size_t at = find("I01", of + 2); at + 1 < words.size(); at = find("I0", at + 1)) {
    if (words[at].text.rfind("I0", 0) == 0) name_starts.insert(std::lround(words[at + 1].x_min));
  }
  EXPECT_EQ(name_starts.size(), 1u);
}

}  // namespace
}  // namespace orvendal::e2e
