// PDF devices through libharu: the slots of the open documents, the header image, and the lines
// laid down the page in Courier.
#include "engine/output/pdf_pages.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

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
#include "engine/output/viewers.h"

namespace engine {

namespace {

constexpr std::string_view kHeaderImage = "pdf_header.png";
// The configuration variable naming the company's logo file (relative to the data folder).
constexpr StrRef kLogoVariable = StrLit("LOGO$");
constexpr float kMargin = 80;        // the text starts this far from the left and the top
constexpr float kBottomMargin = 40;  // no line goes below this
constexpr float kLeading = 10;
constexpr float kDefaultSize = 10;
constexpr float kMostImageHeight = kMargin - kLeading;  // an image never reaches the text
constexpr uint64_t kMostImageBytes = uint64_t{64} << 20;
constexpr HPDF_UINT32 kStreamChunk = 1 << 16;

struct PdfSlot {
  bool used = false;
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  HPDF_Font font = nullptr;
  std::string image;
  HPDF_Image header = nullptr;  // loaded once, drawn on every page
  std::string line;             // the text of the line not yet ended
  float line_size = 0;          // a size chosen for this line by its first byte (0: none)
  float size = kDefaultSize;    // the size of the lines that follow
  float y = 0;
  bool page_wanted = false;  // the next text starts a new page
  bool page_full = false;    // ... because the last one is full, not because the device's ended
  uint16_t blank_lines = 0;  // blank lines at the top of a page not yet started
  uint16_t device_page = 1;
  uint16_t device_line = 1;  // where the device stood at the last write
  uint16_t device_column = 1;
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

// The company's logo: the file LOGO$ names, when it is there.
std::string CompanyLogo() {
  StrAreaScope scope;
  if (!VarPush(kLogoVariable).ok()) return std::string();
  const StrRef name = StrTrim(StrAreaTop(), kTrimBoth);
  if (name.empty() || !CurrentFileSystem().Exists(name.view())) return std::string();
  return std::string(name.view());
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

Status NewPage(PdfSlot& slot) {
  if (slot.page) HPDF_Page_EndText(slot.page);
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
  if (slot.header) {
    // At its own size in points, or smaller to keep within the page's width and above the text.
    float image_width = static_cast<float>(HPDF_Image_GetWidth(slot.header));
    float image_height = static_cast<float>(HPDF_Image_GetHeight(slot.header));
    const float page_width = HPDF_Page_GetWidth(slot.page);
    const float scale = std::min({1.0f, page_width / std::max(image_width, 1.0f),
                                  kMostImageHeight / std::max(image_height, 1.0f)});
    image_width *= scale;
    image_height *= scale;
    HPDF_Page_DrawImage(slot.page, slot.header, 0, height - image_height, image_width,
                        image_height);
  }
  HPDF_Page_BeginText(slot.page);
  HPDF_Page_MoveTextPos(slot.page, kMargin, height - kMargin);
  slot.y = height - kMargin;
  HPDF_Page_SetFontAndSize(slot.page, slot.font, slot.size);
  // The blank lines the device page began with keep its text where it stands.
  HPDF_Page_MoveTextPos(slot.page, 0, -kLeading * slot.blank_lines);
  slot.y -= kLeading * slot.blank_lines;
  slot.page_wanted = false;
  slot.page_full = false;
  slot.blank_lines = 0;
  return kOk;
}

// Shows one ended line and moves down; a line that would fall below the bottom margin goes to
// a new page first.
// Blank lines start no page: at the end of a page they are left out, at the top of a device
// page they are counted and kept.
Status ShowLine(PdfSlot& slot, std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  // A ruler of '=' is not drawn under a header image; its line stays.
  if (!slot.image.empty() && text.find('=') != std::string::npos &&
      text.find_first_not_of("= ") == std::string::npos) {
    text.clear();
  }
  float after = 0;
  if (!text.empty() && SizeOf(text.back()) != 0) {
    after = SizeOf(text.back());
    text.pop_back();
  }
  const float size = slot.line_size != 0 ? slot.line_size : slot.size;
  slot.line_size = 0;
  if (after != 0) slot.size = after;
  if (slot.y < kBottomMargin && !slot.page_wanted) {
    slot.page_wanted = true;
    slot.page_full = true;
  }
  if (text.empty() && slot.page_wanted) {
    if (!slot.page_full) ++slot.blank_lines;
    return kOk;
  }
  if (slot.page_wanted) {
    const Status status = NewPage(slot);
    if (!status.ok()) return status;
  }
  if (!text.empty()) {
    HPDF_Page_SetFontAndSize(slot.page, slot.font, size);
    HPDF_Page_ShowText(slot.page, text.c_str());
  }
  HPDF_Page_MoveTextPos(slot.page, 0, -kLeading);
  slot.y -= kLeading;
  return kOk;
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
  slot.font = HPDF_GetFont(slot.doc, "Courier", "CP1252");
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
  if (!text.empty() && slot->line.empty() && SizeOf(text.front()) != 0) {
    slot->line_size = SizeOf(text.front());
    text.remove_prefix(1);
  }
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      slot->line += text;
      break;
    }
    const Status status = ShowLine(*slot, slot->line + std::string(text.substr(0, end)));
    slot->line.clear();
    if (!status.ok()) return status;
    text.remove_prefix(end + 2);
  }
  return kOk;
}

Status PdfClose(OutputDevice* device) {
  PdfSlot* slot = SlotOf(*device);
  if (!slot) return kOk;
  Status status = kOk;
  if (!slot->line.empty()) status = ShowLine(*slot, slot->line);
  if (slot->page) HPDF_Page_EndText(slot->page);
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
