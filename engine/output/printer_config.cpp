// The memory copy of the printer configuration, its entries, and the LPT configuration window.
#include "engine/output/printer_config.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/ui/accept_form.h"

namespace engine {

namespace {

// The width and lines per page of built-in block 0; only the first byte of entries 10 and 11
// carries them.
constexpr uint8_t kDefaultWidth = 80;
constexpr uint8_t kDefaultLines = 72;
constexpr StrRef kConfigTitle = StrLit("   Lpt%s Config");
constexpr StrRef kSizeField = StrLit("'%s':'N3'::'%s'");
constexpr StrRef kControlField = StrLit("'%s':'N3'::'%s'/ROW=%s;/COL=%s");
// Each setting is stored in one byte, so 255 is the largest accepted; FormBytes uses kMaxSetting +
// 1 to mark text that is not a whole number.
constexpr uint16_t kMaxSetting = 255;

// What this file keeps between calls, a part of the current engine.
struct PrinterConfigState {
  // Block 0 is at bytes 0 to 95, and the file is appended from offset 160 (past its header), so
  // LPTn's block starts at n * 96. An empty image means it has not been built yet.
  std::string image;  // block 0, then the file's blocks
};

PrinterConfigState& S() { return EnginePart<PrinterConfigState>(); }

// The block is all blanks except offset 80 (entry 10) and offset 88 (entry 11). Control entries
// therefore read as empty once PrinterEntry strips the padding.
std::string BuiltInBlock() {
  std::string block(kPrinterBlockSize, ' ');
  block[kPrinterWidthEntry * kPrinterEntrySize] = static_cast<char>(kDefaultWidth);
  block[kPrinterLinesEntry * kPrinterEntrySize] = static_cast<char>(kDefaultLines);
  return block;
}

// Built lazily on first use. A missing file or a failed read leaves only block 0, so every printer
// falls back to the defaults. The file is not tried again until PrinterConfigReset or
// ConfigurePrinter clears the image.
const std::string& Image() {
  if (!S().image.empty()) return S().image;
  S().image = BuiltInBlock();
  StrAreaScope scope;
  const StrRef found = FileFindOnPath(kPrinterConfigFile);
  if (found.IsStatus()) return S().image;
  const StrRef bytes = FileReadAll(found, kPrinterHeaderSize, kReadToEnd);
  if (!bytes.IsStatus()) S().image.append(bytes.view());
  return S().image;
}

size_t EntryOffset(uint16_t entry, uint16_t printer) {
  // A printer's own block is used only when the whole block fits in the image. Example: a file of
  // 160 + 192 bytes gives an image of 288 bytes. Printer 2 needs 3 * 96 = 288, so it is used;
  // printer 3 needs 384 and gets block 0. Printer 0 always maps to block 0.
  const size_t block =
      (static_cast<size_t>(printer) + 1) * kPrinterBlockSize <= Image().size() ? printer : 0;
  return block * kPrinterBlockSize + static_cast<size_t>(entry) * kPrinterEntrySize;
}

std::string Number(uint32_t n) { return std::to_string(n); }

// The values of a confirmed form, each a whole number from 0 to 255, into `bytes`; 168 reported
// with the field's label and value for one that is not.
Status FormBytes(const AcceptResult& form, StrRef labels, std::string* bytes) {
  const StrRef values = StrView(form.values);
  const uint16_t count = ListCount(values, ',');
  bytes->clear();
  for (uint16_t n = 1; n <= count; ++n) {
    const std::string value(StrUnquote(StrTrim(ListField(values, ',', n), kTrimBoth)).view());
    // Only 1 to 5 digits reach stoul, so it cannot throw or overflow. "300" parses and then fails
    // the range check; "", "abc" and "-1" become 256 and fail too.
    const bool whole = !value.empty() && value.size() <= 5 &&
                       value.find_first_not_of("0123456789") == std::string::npos;
    const uint32_t number = whole ? static_cast<uint32_t>(std::stoul(value)) : kMaxSetting + 1;
    if (number > kMaxSetting) {
      const std::string detail = ToString(ListField(labels, ',', n)) + " " + value;
      return ReportStatus(kDataOutBound, StrView(detail));
    }
    bytes->push_back(static_cast<char>(number));
  }
  return kOk;
}

}  // namespace

std::string_view PrinterEntry(uint16_t entry, uint16_t printer) {
  // A view into S().image. Only trailing blanks are padding and are cut; blanks inside an entry
  // stay.
  std::string_view bytes(Image().data() + EntryOffset(entry, printer), kPrinterEntrySize);
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return bytes;
}

uint16_t PrinterEntryByte(uint16_t entry, uint16_t printer) {
  // Cast through unsigned char so that bytes 128 to 255 keep their values instead of going
  // negative.
  return static_cast<unsigned char>(Image()[EntryOffset(entry, printer)]);
}

void PrinterConfigReset() { S().image.clear(); }

Status ConfigurePrinter(uint16_t printer) {
  StrAreaScope scope;
  const StrRef file = FileFindOnPath(kPrinterConfigFile);
  if (file.IsStatus()) return ReportStatus(kFileNotFound, kPrinterConfigFile);
  const StrRef whole = FileReadAll(file, 0, kReadToEnd);
  if (whole.IsStatus()) return ReportStatus(StrCheck(whole), file);
  std::string content(whole.view());
  // Cleared before any check, so the next PrinterEntry rereads the file whether or not this call
  // goes on to write it.
  S().image.clear();
  // For printer 2 this gives 160 + 96 = 256. For printer 0 the unsigned subtraction wraps, and the
  // `printer < 1` test rejects it before block_at is used.
  const size_t block_at = kPrinterHeaderSize + (printer - 1u) * size_t{kPrinterBlockSize};
  if (printer < 1 || content.size() < block_at + kPrinterBlockSize) {
    return ReportStatus(kDataOutBound,
                        StrView(ToString(kPrinterConfigFile) + " LPT" + Number(printer)));
  }
  // The labels are the header's first line, up to the first CR and at most 160 bytes. When there
  // is no CR, find returns npos and min picks the header size.
  const std::string header =
      content.substr(0, std::min<size_t>(content.find('\r'), kPrinterHeaderSize));
  const StrRef labels = StrView(header);
  const StrRef title = StrFormat(64, kConfigTitle, {int64_t{printer}});
  const auto byte_at = [&](size_t offset) -> int64_t {
    return static_cast<unsigned char>(content[block_at + offset]);
  };

  // The width and the lines per page.
  std::string fields;
  std::string size_labels;
  // Entry 10's label is list field 11, because list fields count from 1. size_labels repeats the
  // labels so that FormBytes can name the field that failed.
  for (uint16_t entry : {kPrinterWidthEntry, kPrinterLinesEntry}) {
    const std::string label = ToString(ListField(labels, ',', entry + 1u)) + ":";
    if (!fields.empty()) fields += ',';
    fields += ToString(
        StrFormat(256, kSizeField, {StrView(label), byte_at(size_t{entry} * kPrinterEntrySize)}));
    size_labels += label + ",";
  }
  AcceptResult form = AcceptForm(title, StrView(fields));
  if (form.status == kUserCanceled) return kOk;
  if (!form.status.ok()) return form.status;
  std::string sizes;
  Status status = FormBytes(form, StrView(size_labels), &sizes);
  if (!status.ok()) return status;
  // Both values must come back; any other count is treated as out of bounds rather than partly
  // stored.
  if (sizes.size() != 2) return ReportStatus(kDataOutBound, title);
  // These bytes go into the file content only; the memory copy picks them up when it is rebuilt
  // from the rewritten file.
  content[block_at + kPrinterWidthEntry * kPrinterEntrySize] = sizes[0];
  content[block_at + kPrinterLinesEntry * kPrinterEntrySize] = sizes[1];

  // The control rows, 8 bytes each.
  uint16_t label_width = 0;
  // The widest row label plus one. Byte k of a row sits at column label_width + 6k; a width of 10
  // gives columns 16, 22, ..., 58.
  for (uint16_t row = 1; row <= kPrinterControlEntries; ++row) {
    label_width = std::max<uint16_t>(label_width, ListField(labels, ',', row).len + 1u);
  }
  fields.clear();
  std::string control_labels;
  for (uint16_t row = 1; row <= kPrinterControlEntries; ++row) {
    for (uint16_t k = 1; k <= kPrinterEntrySize; ++k) {
      // Only the first byte of each row shows the label. control_labels still gets the row's label
      // for every byte, so an error names the row.
      const std::string label = k == 1 ? ToString(ListField(labels, ',', row)) + ":" : "";
      if (!fields.empty()) fields += ',';
      fields += ToString(
          StrFormat(256, kControlField,
                    {StrView(label), byte_at((row - 1u) * size_t{kPrinterEntrySize} + (k - 1u)),
                     int64_t{row}, int64_t{label_width + 6 * k}}));
      control_labels += (label.empty() ? ToString(ListField(labels, ',', row)) : label) + ",";
    }
  }
  form = AcceptForm(title, StrView(fields));
  if (form.status == kUserCanceled) return kOk;
  if (!form.status.ok()) return form.status;
  std::string controls;
  status = FormBytes(form, StrView(control_labels), &controls);
  if (!status.ok()) return status;
  if (controls.size() != kPrinterControlEntries * kPrinterEntrySize) {
    return ReportStatus(kDataOutBound, title);
  }
  // Overwrites offsets 0 to 79 of the block (entries 0 to 9). The width and lines bytes at 80 and
  // 88, set above, are left as they are.
  content.replace(block_at, controls.size(), controls);
  // The whole content is written back: the header, the other printers' blocks and this block.
  return FileWriteAll(file, kPosReplace, StrView(content));
}

}  // namespace engine
