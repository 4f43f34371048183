// The typesetting of a PDF line: fonts loaded on first use (or Courier in their place), text
// taken to UTF-8, and each segment of a piece drawn at its column, narrowed to its room.
#include "engine/output/pdf_typeset.h"

#include <algorithm>

#include "engine/core/file_system.h"
#include "engine/core/message_box.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/output/device_encoding.h"
#include "engine/output/output_device.h"
#include "engine/ui/cp1252.h"

namespace engine {

namespace {

constexpr std::string_view kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr std::string_view kFontFolderVariable = "ORVENDAL_PDF_FONTS";
constexpr std::array<std::string_view, kPdfFaceCount> kFontFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"};
constexpr std::string_view kStandInFont = "Courier";
constexpr std::string_view kStandInEncoding = "CP1252";
constexpr std::string_view kUnicodeEncoding = "UTF-8";
constexpr float kColumnPerPoint = 0.6f;  // the advance of a monospaced face, per point of size
constexpr float kLeastScaling = 10;      // libharu's narrowest horizontal scaling, in percent
constexpr float kRuleWidth = 0.5f;
constexpr float kBandGrey = 0.88f;
constexpr float kFrameWidth = 0.6f;
constexpr size_t kLeastRule = 3;

std::string FontFolder() {
  std::string folder;
  if (!CurrentProcessEnv().Variable(kFontFolderVariable, &folder) || folder.empty()) {
    folder = kFontFolder;
  }
  return folder;
}

// The face's font: its TrueType file embedded with Unicode text, or Courier with a warning
// naming the file when the file cannot be had.
HPDF_Font FontOf(HPDF_Doc doc, PdfFonts* fonts, PdfFace face) {
  const size_t n = static_cast<size_t>(face);
  if (fonts->font[n]) return fonts->font[n];
  const std::string file = FontFolder() + "/" + std::string(kFontFiles[n]);
  if (CurrentFileSystem().Exists(file)) {
    const char* name = HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
    if (name) fonts->font[n] = HPDF_GetFont(doc, name, std::string(kUnicodeEncoding).c_str());
  }
  if (fonts->font[n]) {
    fonts->unicode[n] = true;
    return fonts->font[n];
  }
  HPDF_ResetError(doc);
  StrAreaScope scope;
  ShowMessage(StrView("font file missing, text printed in Courier: " + file), StrLit("PDF"),
              kBoxWarning);
  fonts->font[n] =
      HPDF_GetFont(doc, std::string(kStandInFont).c_str(), std::string(kStandInEncoding).c_str());
  fonts->unicode[n] = false;
  return fonts->font[n];
}

bool IsRule(std::string_view segment) {
  return segment.size() >= kLeastRule &&
         (segment.find_first_not_of('=') == std::string_view::npos ||
          segment.find_first_not_of('-') == std::string_view::npos);
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// The bytes with their control bytes blanked, so that columns stay where they were.
std::string Blanked(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    if (IsControl(c)) c = ' ';
  }
  return out;
}

// UTF-8 text for the Courier that stands in for a font: Windows-1252, '?' for a character the
// code page does not have.
std::string StandInText(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    if (!DecodeUtf8(utf8, &at, &code)) {
      ++at;
      code = U'?';
    }
    const int byte = UnicodeToCp1252(code);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

void DrawRule(HPDF_Page page, float x, float width, const PdfLineFrame& frame, bool doubled) {
  HPDF_Page_SetLineWidth(page, kRuleWidth);
  const float middle = frame.baseline + frame.size * 0.3f;
  const float gap = doubled ? frame.size * 0.1f : 0;
  for (const float y : {middle - gap, middle + gap}) {
    HPDF_Page_MoveTo(page, x, y);
    HPDF_Page_LineTo(page, x + width, y);
    HPDF_Page_Stroke(page);
    if (!doubled) break;
  }
}

// The column of a byte of a piece.
uint16_t ColumnAt(const PdfPiece& piece, size_t at) {
  return static_cast<uint16_t>(std::min<size_t>(piece.column + at, 0xFFFF));
}

// Where text that follows a line's constant text stands: the x its last segment ended at and the
// column after it (`column` 0: nothing to follow).
struct Flow {
  float x = 0;
  uint16_t column = 0;
};

// Draws one segment in `columns` columns from `column`; a number ends at the last of them. Text
// given `from` (> 0) starts there, left of its column, and keeps the room up to its last column.
// Answers the x the drawing ended at.
float DrawSegment(HPDF_Doc doc, HPDF_Page page, PdfFonts* fonts, const PdfLineFrame& frame,
                  uint16_t column, std::string_view segment, size_t columns, uint8_t kind,
                  float from = 0) {
  const float width = PdfColumnWidth(frame.size);
  const float grid = frame.left + static_cast<float>(column - 1) * width;
  const float x = from > 0 && from < grid ? from : grid;
  const float room =
      std::min(grid - x + static_cast<float>(columns) * width, frame.right_limit - x);
  if (room <= 0) return x;
  if (IsRule(segment)) {
    DrawRule(page, x, room, frame, segment.front() == '=');
    return x + room;
  }
  const PdfFace face = kind == kWritePlain ? PdfFace::kMono
                       : frame.heading     ? PdfFace::kBold
                                           : PdfFace::kSans;
  const HPDF_Font font = FontOf(doc, fonts, face);
  if (!font) return x;
  std::string text = PdfUtf8(segment);
  if (!fonts->unicode[static_cast<size_t>(face)]) text = StandInText(text);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, frame.size);
  HPDF_Page_SetHorizontalScalling(page, 100);
  const float natural = HPDF_Page_TextWidth(page, text.c_str());
  float scaling = 100;
  if (natural > room) scaling = std::max(kLeastScaling, 100 * room / natural);
  HPDF_Page_SetHorizontalScalling(page, scaling);
  const float drawn = natural * scaling / 100;
  const float start = kind == kWriteNumber ? x + room - drawn : x;
  HPDF_Page_TextOut(page, start, frame.baseline, text.c_str());
  HPDF_Page_EndText(page);
  return start + drawn;
}

// The width of a blank in the document's face at the line's size.
float BlankWidth(HPDF_Doc doc, PdfFonts* fonts, const PdfLineFrame& frame) {
  const HPDF_Font font = FontOf(doc, fonts, frame.heading ? PdfFace::kBold : PdfFace::kSans);
  if (!font) return PdfColumnWidth(frame.size);
  return static_cast<float>(HPDF_Font_GetUnicodeWidth(font, ' ')) * frame.size / 1000;
}

}  // namespace

void PdfUseUnicode(HPDF_Doc doc) {
  HPDF_UseUTFEncodings(doc);
  HPDF_SetCurrentEncoder(doc, std::string(kUnicodeEncoding).c_str());
}

float PdfColumnWidth(float size) { return size * kColumnPerPoint; }

bool PdfPiecesBlank(const std::vector<PdfPiece>& pieces) {
  return std::all_of(pieces.begin(), pieces.end(), [](const PdfPiece& piece) {
    return std::all_of(piece.text.begin(), piece.text.end(),
                       [](char c) { return c == ' ' || IsControl(c); });
  });
}

std::string PdfUtf8(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (!IsControl(c)) kept += c;
  }
  return TextAsUtf8(kept);
}

void PdfDrawLine(HPDF_Doc doc, HPDF_Page page, PdfFonts* fonts, const std::vector<PdfPiece>& pieces,
                 const PdfLineFrame& frame) {
  constexpr uint16_t kMostBlanksFollowed = 2;
  Flow flow;
  float blank = 0;
  for (const PdfPiece& piece : pieces) {
    const std::string text = Blanked(piece.text);
    if (piece.kind == kWriteNumber) {
      // A number stands whole at the end of its picture.
      const size_t first = text.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const size_t last = text.find_last_not_of(' ');
      DrawSegment(doc, page, fonts, frame, ColumnAt(piece, first),
                  std::string_view(text).substr(first, last - first + 1), text.size() - first,
                  piece.kind);
      flow = Flow{};
      continue;
    }
    const bool flows = piece.kind == kWriteLiteral || piece.kind == kWriteText;
    // Segments: words with one blank between them; two or more blanks, or a word that is a
    // rule (a ruler of "==== ====" is rules side by side), end a segment.
    size_t start = std::string::npos;  // of the segment being gathered
    size_t end = 0;                    // ... and past its last word
    const auto flush = [&] {
      if (start == std::string::npos) return;
      const uint16_t column = ColumnAt(piece, start);
      const std::string_view segment = std::string_view(text).substr(start, end - start);
      float from = 0;
      if (flows && flow.column != 0 && column >= flow.column &&
          column - flow.column <= kMostBlanksFollowed) {
        if (blank == 0) blank = BlankWidth(doc, fonts, frame);
        from = flow.x + blank;
      }
      const float ended =
          DrawSegment(doc, page, fonts, frame, column, segment, end - start, piece.kind, from);
      // Constant text, and text that went on after it, may be followed.
      if (flows && (piece.kind == kWriteLiteral || from > 0) && !IsRule(segment)) {
        flow = Flow{ended, ColumnAt(piece, end)};
      } else {
        flow = Flow{};
      }
      start = std::string::npos;
    };
    for (size_t at = text.find_first_not_of(' '); at != std::string::npos;
         at = text.find_first_not_of(' ', end)) {
      const size_t word_end = std::min(text.find(' ', at), text.size());
      const std::string_view word = std::string_view(text).substr(at, word_end - at);
      if (IsRule(word)) {
        flush();
        DrawSegment(doc, page, fonts, frame, ColumnAt(piece, at), word, word.size(), piece.kind);
        flow = Flow{};
      } else {
        if (start != std::string::npos && at - end > 1) flush();
        if (start == std::string::npos) start = at;
      }
      end = word_end;
    }
    flush();
  }
}

void PdfDrawBand(HPDF_Page page, float x, float y, float width, float height) {
  HPDF_Page_GSave(page);
  HPDF_Page_SetGrayFill(page, kBandGrey);
  HPDF_Page_Rectangle(page, x, y, width, height);
  HPDF_Page_Fill(page);
  HPDF_Page_GRestore(page);
}

void PdfDrawFrame(HPDF_Page page, float x, float y, float width, float height) {
  HPDF_Page_GSave(page);
  HPDF_Page_SetLineWidth(page, kFrameWidth);
  HPDF_Page_Rectangle(page, x, y, width, height);
  HPDF_Page_Stroke(page);
  HPDF_Page_GRestore(page);
}

}  // namespace engine
