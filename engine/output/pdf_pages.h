// PDF output: a PDF device writes its pages into a PDF file through libharu, on A4, each page
// under the header image when there is one. Lines arrive as the device writes them, each piece
// with the column it starts at and what it is (OutputDevice::write_kind), and are typeset on a
// grid of fixed-width columns (pdf_typeset.h): a document keeps its layout, 80 columns of 10
// points spanning the text width. A page of the device is a page of the PDF, and a page also
// ends before its text would fall below the bottom margin. Up to eight PDF devices may be open
// at once. The document's title is the print document's name (or the file's), its author the
// company (the configuration variable COMPANY$), its creator "Orvendal".
//
// Two line settings of a print document are a PDF's alone (OutputDevice::line_shade and
// line_box; every other device ignores them):
//   /SHADE%:1  a light grey band behind the printed line, as wide as the document (its device
//              width, else 80 columns); the line's text is bold (a table's heading).
//   /BOX%:n    a thin frame round the printed line and the n - 1 lines after it (blank lines
//              count), as wide as the document. A frame that reaches the end of a page is
//              closed there and goes on at the top of the next.
// For example: "04001CODE NAME                PRICE /SHADE%:1 /BOX%:6".
// A run of three or more '=' or '-' is drawn as a rule (under the header image too: it is no
// longer a row of characters that would run into the image's lines).
//
// The header image is looked up along the definition search path: "pdf_<database>_<document>.png",
// then "pdf_<document>.png", then any "pdf_*.png" whose '@' characters, each standing for one
// character, make it that name, then the company's logo (the file the configuration variable
// LOGO$ names), then "pdf_header.png". The document is the print document being run (or the
// device's own name without extension). Without any, the pages carry text alone (a letterhead's
// name and address are the print document's own lines). An image is drawn at the top left within
// the margins, at its own size in points, made smaller (keeping its proportions) when it would be
// wider than the text or reach the first line.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/output/output_device.h"

namespace engine {

inline constexpr uint16_t kMaxPdfDocuments = 8;

// The header image for a document into *path; empty when there is none.
[[nodiscard]] Status PdfHeaderImage(std::string_view document, std::string* path);

// Takes a free PDF slot for the device (its handle; 145 when none is free), creates the document
// and starts its first page.
[[nodiscard]] Status PdfOpen(OutputDevice* device);
// Writes text as the device sends it, from the device's column: CR LF ends a line; a size byte
// (0x0F 6 points, 0x12 and 0x14 10, 0x0E 14) first in a line sizes it (a column is 0.6 of the
// size), last in a line the lines that follow; a device page that went on starts a new PDF page.
[[nodiscard]] Status PdfWrite(OutputDevice* device, std::string_view text);
// Saves the PDF under the device's file name (137 naming the file when it cannot be saved),
// frees the slot (the device's handle is the closer's to clear), and opens the file in the PDF
// viewer when the device asks for it (without one, a message names the file).
[[nodiscard]] Status PdfClose(OutputDevice* device);

// The print document being run (for the header image): set by the print run around its device.
void PdfSetDocument(std::string_view document);

}  // namespace engine
