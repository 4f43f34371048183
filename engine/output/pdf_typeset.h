// Typesetting one line of a PDF page: the pieces a device wrote, each at the column it began at,
// drawn on a grid of fixed-width columns (0.6 of the type size, the pitch of a monospaced face)
// so that a document keeps the layout it has on a text device.
//
// A document's text (kWriteText, and its constant text, kWriteLiteral) is drawn in DejaVu Sans,
// bold on a shaded line; it is cut into segments at runs of two or more blanks, each drawn at its
// own column. Text that goes on a line's constant text after at most two blanks ("Trial balance
// from" and the dates of its field, "Ledger of account" and the account's code and name) follows
// it at a blank's width instead, so that the proportional face leaves no gap inside a sentence;
// a line that begins with a field (a table's row) keeps every text at its column. A number
// (kWriteNumber) is drawn right-aligned at the last column of its picture; DejaVu's figures are all
// of one width, so the digits of numbers in one column line up. Plain text (kWritePlain: what a
// procedure or a text file writes) is drawn in DejaVu Sans Mono. Nothing is cut: a segment wider
// than its columns in its face is narrowed to fit them (and to fit the page). A segment of three
// or more '=' or '-' alone is a rule across its columns: '=' a double rule, '-' a single one.
//
// The faces are the TrueType files of fonts-dejavu-core, embedded and subset, text in Unicode.
// The folder is /usr/share/fonts/truetype/dejavu unless ORVENDAL_PDF_FONTS names another. A font
// file that is missing is named in a warning and its text printed in Courier (Windows-1252).
// Text arrives as bytes: UTF-8 when it is valid UTF-8 with a multibyte character in it, else
// Windows-1252 (ReadsAsUtf8, the rule of every device that writes UTF-8).
#pragma once

#include <hpdf.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PdfFace : uint8_t { kSans, kBold, kMono };
inline constexpr size_t kPdfFaceCount = 3;

// The fonts of one PDF document, each loaded the first time a line needs it.
struct PdfFonts {
  std::array<HPDF_Font, kPdfFaceCount> font{};
  std::array<bool, kPdfFaceCount> unicode{};  // false: the Courier that stands in for it
};

// Text as the device wrote it, starting at `column`.
struct PdfPiece {
  uint16_t column = 1;
  std::string text;
  uint8_t kind = 0;  // kWritePlain, kWriteText, kWriteNumber or kWriteLiteral
};

// Where a line goes on its page.
struct PdfLineFrame {
  float left = 0;         // the left edge of column 1
  float right_limit = 0;  // nothing is drawn past this
  float baseline = 0;
  float size = 10;       // the type size; a column is 0.6 of it
  bool heading = false;  // the line's text in bold
};

// Makes UTF-8 the document's encoder (of its fonts and its metadata); once, on a new document.
void PdfUseUnicode(HPDF_Doc doc);
// The width of a column at a type size.
float PdfColumnWidth(float size);
// Whether the pieces hold nothing to draw (blanks and control bytes only).
bool PdfPiecesBlank(const std::vector<PdfPiece>& pieces);
// Draws a line's pieces on the page (which is not in text mode).
void PdfDrawLine(HPDF_Doc doc, HPDF_Page page, PdfFonts* fonts, const std::vector<PdfPiece>& pieces,
                 const PdfLineFrame& frame);
// A light grey band, and a thin frame, over the rectangle from (x, y) up and right.
void PdfDrawBand(HPDF_Page page, float x, float y, float width, float height);
void PdfDrawFrame(HPDF_Page page, float x, float y, float width, float height);
// Text bytes as UTF-8 (see above for how their encoding is told), control bytes left out.
std::string PdfUtf8(std::string_view bytes);

}  // namespace engine
