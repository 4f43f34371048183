// PDF devices through libharu: the slots of the open documents, the header image, the metadata,
// and the lines laid down the page (typeset by pdf_typeset), with their bands and frames.
#include "engine/output/pdf_pages.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/core/whole_file.h"
#include "engine/lang/variables.h"
#include "engine/output/pdf_typeset.h"
#include "engine/output/viewers.h"

namespace engine {

namespace {

constexpr std::string_view kHeaderImage = "pdf_header.png";
// The configuration variables naming the company's logo file (relative to the data folder) and
// the company, the author of its documents.
constexpr StrRef kLogoVariable = StrLit("LOGO$");
constexpr StrRef kCompanyVariable = StrLit("COMPANY$");
constexpr const char* kCreator = "Orvendal";
constexpr float kLeftMargin = 57;    // 80 columns of 10 points are centred on the page
constexpr float kRightMargin = 20;   // nothing is drawn nearer the right edge than this
constexpr float kTopMargin = 80;     // the first line's baseline is this far from the top
constexpr float kImageTop = 20;      // the header image hangs this far from the top
constexpr float kBottomMargin = 40;  // no line goes below this
constexpr float kLeading = 10;
constexpr float kBelowBaseline = 0.3f * kLeading;  // a line's band reaches this far down
constexpr float kFramePad = 2;                     // a frame stands this far outside its text
constexpr float kDefaultSize = 10;
constexpr uint16_t kDefaultColumns = 80;
constexpr float kMostImageHeight = kTopMargin - kLeading - kImageTop;  // never reaching the text
constexpr uint64_t kMostImageBytes = uint64_t{64} << 20;
constexpr HPDF_UINT32 kStreamChunk = 1 << 16;

struct PdfSlot {
  bool used = false;
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  PdfFonts fonts;
  std::string image;
  HPDF_Image header = nullptr;         // loaded once, drawn on every page
  uint16_t columns = kDefaultColumns;  // the document's width, for its bands and frames
  // The line not yet ended: its pieces, and what the document asked of it.
  std::vector<PdfPiece> pieces;
  bool line_begun = false;
  bool line_shade = false;
  uint16_t line_box = 0;
  float line_size = 0;        // a size chosen for this line by its first byte (0: none)
  float size = kDefaultSize;  // the size of the lines that follow
  float y = 0;
  bool page_wanted = false;  // the next text starts a new page
  bool page_full = false;    // ... because the last one is full, not because the device's ended
  uint16_t blank_lines = 0;  // blank lines at the top of a page not yet started
  uint16_t device_page = 1;
  uint16_t device_line = 1;  // where the device stood at the last write
  uint16_t device_column = 1;
  // A frame being drawn: the lines it has still to take, its top on this page and its width.
  uint16_t box_lines = 0;
  float box_top = 0;
  float box_bottom = 0;
  float box_width = 0;
};

// What this file keeps between calls, a part of the current engine.
struct PdfPagesState {
  std::array<PdfSlot, kMaxPdfDocuments> slots;
  std::string document;
};

PdfPagesState& S() { return EnginePart<PdfPagesState>(); }

float SizeOf(char byte) {
  switch (byte) {
    case 0x0F:
      return 6;
    case 0x0E:
      return 14;
    case 0x12:
    case 0x14:
      return kDefaultSize;
    default:
      return 0;
  }
}

// The folders a definition is looked for in: the current folder, then the search path's.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders{""};
  StrAreaScope scope;
  const StrRef path = SlotGet(kGroupEnvironment, kEnvSearchPath);
  for (uint16_t n = 1; n <= ListCount(path, ','); ++n) {
    const StrRef folder = StrUnquote(StrTrim(ListField(path, ',', n), kTrimBoth));
    if (!folder.empty()) folders.emplace_back(folder.view());
  }
  return folders;
}

std::string Found(const std::string& name) {
  StrAreaScope scope;
  const StrRef found = FileFindOnPath(StrView(name));
  return found.IsStatus() ? std::string() : std::string(found.view());
}

// A configuration variable's text, trimmed; empty when it is not set.
std::string ConfigText(StrRef variable) {
  StrAreaScope scope;
  if (!VarPush(variable).ok()) return std::string();
  return std::string(StrTrim(StrAreaTop(), kTrimBoth).view());
}

// The company's logo: the file LOGO$ names, when it is there.
std::string CompanyLogo() {
  const std::string name = ConfigText(kLogoVariable);
  if (name.empty() || !CurrentFileSystem().Exists(name)) return std::string();
  return name;
}

// Whether an image name, its '@' each standing for one character, is `wanted` (case ignored).
bool FitsWithAt(std::string_view image, std::string_view wanted) {
  if (image.size() != wanted.size()) return false;
  for (size_t i = 0; i < image.size(); ++i) {
    if (image[i] != '@' && AsciiUpper(image[i]) != AsciiUpper(wanted[i])) return false;
  }
  return true;
}

// The document as the bytes of a PDF file; 137 when libharu cannot lay it out.
Status DocumentBytes(HPDF_Doc doc, std::string* bytes) {
  bytes->clear();
  if (HPDF_SaveToStream(doc) != HPDF_OK) return kDiskWriteError;
  bytes->reserve(HPDF_GetStreamSize(doc));
  if (HPDF_ResetStream(doc) != HPDF_OK) return kDiskWriteError;
  std::vector<HPDF_BYTE> chunk(kStreamChunk);
  for (;;) {
    HPDF_UINT32 got = kStreamChunk;
    const HPDF_STATUS read = HPDF_ReadFromStream(doc, chunk.data(), &got);
    bytes->append(reinterpret_cast<const char*>(chunk.data()), got);
    if (read == HPDF_STREAM_EOF || got == 0) return kOk;
    if (read != HPDF_OK) return kDiskWriteError;
  }
}

PdfSlot* SlotOf(const OutputDevice& device) {
  return device.handle < kMaxPdfDocuments && S().slots[device.handle].used
             ? &S().slots[device.handle]
             : nullptr;
}

// The header image at the top left within the margins: at its own size in points, or smaller
// (keeping its proportions) to stay within the text's width and above the first line.
void DrawHeader(PdfSlot& slot, float page_width, float page_height) {
  float image_width = static_cast<float>(HPDF_Image_GetWidth(slot.header));
  float image_height = static_cast<float>(HPDF_Image_GetHeight(slot.header));
  const float room = page_width - 2 * kLeftMargin;
  const float scale = std::min(
      {1.0f, room / std::max(image_width, 1.0f), kMostImageHeight / std::max(image_height, 1.0f)});
  image_width *= scale;
  image_height *= scale;
  HPDF_Page_DrawImage(slot.page, slot.header, kLeftMargin, page_height - kImageTop - image_height,
                      image_width, image_height);
}

// The frame drawn so far on this page, down to the last line it took.
void FrameClose(PdfSlot& slot) {
  if (slot.box_top <= slot.box_bottom) return;
  PdfDrawFrame(slot.page, kLeftMargin - kFramePad, slot.box_bottom, slot.box_width,
               slot.box_top - slot.box_bottom);
  slot.box_top = slot.box_bottom;
}

Status NewPage(PdfSlot& slot) {
  if (slot.page && slot.box_lines > 0) FrameClose(slot);
  slot.page = HPDF_AddPage(slot.doc);
  if (!slot.page) return kOutOfMemory;
  HPDF_Page_SetSize(slot.page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  const float height = HPDF_Page_GetHeight(slot.page);
  if (!slot.header && !slot.image.empty()) {
    std::string png;
    if (ReadWholeFile(CurrentFileSystem(), slot.image, kMostImageBytes, &png).ok()) {
      slot.header =
          HPDF_LoadPngImageFromMem(slot.doc, reinterpret_cast<const HPDF_BYTE*>(png.data()),
                                   static_cast<HPDF_UINT>(png.size()));
    }
  }
  if (!slot.image.empty() && !slot.header) return ReportStatus(kFileIO, StrView(slot.image));
  if (slot.header) DrawHeader(slot, HPDF_Page_GetWidth(slot.page), height);
  // The blank lines the device page began with keep its text where it stands.
  slot.y = height - kTopMargin - kLeading * slot.blank_lines;
  // A frame that went on past the last page goes on from the top of this one.
  slot.box_top = slot.box_bottom = slot.y + kLeading - kBelowBaseline;
  slot.page_wanted = false;
  slot.page_full = false;
  slot.blank_lines = 0;
  return kOk;
}

// Takes a size byte last in the line off it: the size of the lines that follow (0: none).
float TrailingSize(std::vector<PdfPiece>& pieces) {
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    const size_t last = piece->text.find_last_not_of(' ');
    if (last == std::string::npos) continue;
    const float size = SizeOf(piece->text[last]);
    if (size != 0) piece->text.erase(last, 1);
    return size;
  }
  return 0;
}

// Shows the ended line and moves down; a line that would fall below the bottom margin goes to
// a new page first. A shaded line has a band behind it; a frame asked for starts at its line.
// Blank lines start no page: at the end of a page they are left out, at the top of a device
// page they are counted and kept.
Status ShowLine(PdfSlot& slot) {
  std::vector<PdfPiece> pieces = std::move(slot.pieces);
  const bool shade = slot.line_shade;
  const uint16_t box = slot.line_box;
  slot.pieces.clear();
  slot.line_begun = false;
  slot.line_shade = false;
  slot.line_box = 0;
  const float after = TrailingSize(pieces);
  const float size = slot.line_size != 0 ? slot.line_size : slot.size;
  slot.line_size = 0;
  if (after != 0) slot.size = after;
  if (slot.y < kBottomMargin && !slot.page_wanted) {
    slot.page_wanted = true;
    slot.page_full = true;
  }
  const bool blank = PdfPiecesBlank(pieces);
  if (blank && slot.page_wanted) {
    if (!slot.page_full) ++slot.blank_lines;
    return kOk;
  }
  if (slot.page_wanted) {
    const Status status = NewPage(slot);
    if (!status.ok()) return status;
  }
  const float page_width = HPDF_Page_GetWidth(slot.page);
  const float right_limit = page_width - kRightMargin;
  const float band_width = std::min(slot.columns * PdfColumnWidth(size), right_limit - kLeftMargin);
  const float band_bottom = slot.y - kBelowBaseline;
  if (box > 0 && slot.box_lines == 0) {
    slot.box_lines = box;
    slot.box_top = band_bottom + kLeading;
    slot.box_width = band_width + 2 * kFramePad;
  }
  if (shade) PdfDrawBand(slot.page, kLeftMargin, band_bottom, band_width, kLeading);
  if (!blank) {
    PdfLineFrame frame;
    frame.left = kLeftMargin;
    frame.right_limit = right_limit;
    frame.baseline = slot.y;
    frame.size = size;
    frame.heading = shade;
    PdfDrawLine(slot.doc, slot.page, &slot.fonts, pieces, frame);
  }
  if (slot.box_lines > 0) {
    slot.box_bottom = band_bottom;
    if (--slot.box_lines == 0) FrameClose(slot);
  }
  slot.y -= kLeading;
  return kOk;
}

// The document's title, author, creator and creation date.
void SetInfo(HPDF_Doc doc, const std::string& title) {
  const std::string company = ConfigText(kCompanyVariable);
  if (!title.empty()) HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, PdfUtf8(title).c_str());
  if (!company.empty()) HPDF_SetInfoAttr(doc, HPDF_INFO_AUTHOR, PdfUtf8(company).c_str());
  HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, kCreator);
  const LocalDateTime now = CurrentClock().Now();
  HPDF_Date date{};
  date.year = now.year;
  date.month = now.month;
  date.day = now.day;
  date.hour = now.hour;
  date.minutes = now.minute;
  date.seconds = std::min<HPDF_INT>(now.second, 59);
  date.ind = ' ';
  HPDF_SetInfoDateAttr(doc, HPDF_INFO_CREATION_DATE, date);
}

}  // namespace

void PdfSetDocument(std::string_view document) { S().document = document; }

Status PdfHeaderImage(std::string_view document, std::string* path) {
  std::string database;
  {
    StrAreaScope scope;
    database =
        StrUnquote(StrTrim(ListField(SlotGet(kGroupEnvironment, kEnvDatabase), ',', 2), kTrimBoth))
            .view();
  }
  const std::string doc(document);
  std::string found;
  if (!database.empty()) found = Found("pdf_" + database + "_" + doc + ".png");
  if (found.empty()) found = Found("pdf_" + doc + ".png");
  if (found.empty()) {
    // Images whose '@' stand for any one character.
    const std::string wanted = "pdf_" + doc + ".png";
    for (const std::string& folder : SearchFolders()) {
      std::string name;
      // A folder that cannot be listed offers no image.
      (void)CurrentFileSystem().ListFolder(
          folder.empty() ? "." : folder, [&](std::string_view entry) {
            if (GlobMatch("pdf_*.png", entry) && FitsWithAt(entry, wanted)) {
              name = entry;
              return false;
            }
            return true;
          });
      if (!name.empty()) {
        StrAreaScope scope;
        found = JoinFolder(StrView(folder), StrView(name)).view();
        break;
      }
    }
  }
  if (found.empty()) found = CompanyLogo();
  if (found.empty()) found = Found(std::string(kHeaderImage));
  *path = found;
  return kOk;
}

Status PdfOpen(OutputDevice* device) {
  const auto free_slot = std::find_if(S().slots.begin(), S().slots.end(),
                                      [](const PdfSlot& slot) { return !slot.used; });
  if (free_slot == S().slots.end()) return ReportStatus(kOutOfMemory, StrView(device->name));
  PdfSlot& slot = *free_slot;
  std::string document = S().document;
  if (document.empty()) {
    document = device->name.substr(device->name.find_last_of("\\/") + 1);
    document = document.substr(0, document.find_last_of('.'));
  }
  std::string image;
  const Status found = PdfHeaderImage(document, &image);
  if (!found.ok()) return found;
  slot = PdfSlot{};
  slot.image = image;
  slot.doc = HPDF_New(nullptr, nullptr);
  if (!slot.doc) return ReportStatus(kOutOfMemory, StrView(device->name));
  slot.used = true;
  HPDF_SetCompressionMode(slot.doc, HPDF_COMP_ALL);
  PdfUseUnicode(slot.doc);
  SetInfo(slot.doc, document);
  if (device->width != 0) slot.columns = device->width;
  device->handle = static_cast<uint16_t>(free_slot - S().slots.begin());
  if (device->file.empty()) device->file = device->name;
  slot.device_page = device->page;
  const Status status = NewPage(slot);
  if (!status.ok()) {
    HPDF_Free(slot.doc);
    slot = PdfSlot{};
    device->handle = 0xFFFF;
  }
  return status;
}

Status PdfWrite(OutputDevice* device, std::string_view text) {
  PdfSlot* slot = SlotOf(*device);
  if (!slot) return ReportStatus(kDataOutBound, StrView(device->name));
  // A page of the device is a page of the PDF.
  // A new page number, or a line counter that went back (a copy printed again from the page it
  // began on), starts a page.
  const bool back = device->line < slot->device_line ||
                    (device->line == slot->device_line && device->column < slot->device_column);
  slot->device_line = device->line;
  slot->device_column = device->column;
  if (device->page != slot->device_page || back) {
    slot->device_page = device->page;
    slot->page_wanted = true;
    slot->page_full = false;
    slot->blank_lines = 0;
  }
  uint16_t column = device->column;
  if (!text.empty() && !slot->line_begun && SizeOf(text.front()) != 0) {
    // The size byte takes its column, as it does on a text device.
    slot->line_size = SizeOf(text.front());
    text.remove_prefix(1);
    ++column;
  }
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    const std::string_view piece = text.substr(0, end);
    if (!piece.empty()) {
      slot->line_begun = true;
      slot->line_shade = slot->line_shade || device->line_shade;
      if (slot->line_box == 0) slot->line_box = device->line_box;
      slot->pieces.push_back(PdfPiece{column, std::string(piece), device->write_kind});
    }
    if (end == std::string_view::npos) break;
    const Status status = ShowLine(*slot);
    if (!status.ok()) return status;
    column = 1;
    text.remove_prefix(end + 2);
  }
  return kOk;
}

Status PdfClose(OutputDevice* device) {
  PdfSlot* slot = SlotOf(*device);
  if (!slot) return kOk;
  Status status = kOk;
  if (slot->line_begun) status = ShowLine(*slot);
  if (slot->page && slot->box_lines > 0) FrameClose(*slot);
  std::string bytes;
  Status saved = DocumentBytes(slot->doc, &bytes);
  if (saved.ok()) saved = WriteWholeFile(CurrentFileSystem(), device->file, bytes);
  // Whatever kept the file from being written, the PDF was not saved: 137.
  if (!saved.ok() && status.ok()) status = ReportStatus(kDiskWriteError, StrView(device->file));
  HPDF_Free(slot->doc);
  *slot = PdfSlot{};
  // Without a viewer to show it, the user is told where the PDF is.
  if (status.ok() && device->view != 0 && OpenInViewer(kViewerPdf, StrView(device->file)) != kOk) {
    ShowMessage(StrView(device->file), StrLit("PDF"), kBoxInformation);
  }
  return status;
}

}  // namespace engine
