// Splitting device texts and classifying device names.
#include "engine/output/device_text.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/output/printer_queue.h"

namespace engine {

namespace {

constexpr const auto& kSettingKeys = kDeviceSettingKeys;
// Indexes kSettingKeys, so it must follow the order of that array: LP, WD, ST, VW, CP.
enum Setting { kSetLines, kSetWidth, kSetStep, kSetView, kSetCodePage };

// The values of /CP, written in capitals.
constexpr struct {
  // Compared with the value after ReadCodePage has put it in capitals, so "utf-8" matches.
  std::string_view name;
  DeviceCodePage code_page;
} kCodePages[] = {
    {"UTF8", DeviceCodePage::kUtf8},
    {"UTF-8", DeviceCodePage::kUtf8},
    {"1252", DeviceCodePage::kWindows1252},
};

// What this file keeps between calls, a part of the current engine.
struct DeviceTextState {
  // Null until the shell installs a query; PrintToFile is then false.
  PrintToFileQuery print_to_file = nullptr;
};

DeviceTextState& S() { return EnginePart<DeviceTextState>(); }

// The first setting at or after `from`: its position and which one (npos when none).
size_t NextSetting(std::string_view text, size_t from, int* which) {
  // Each key is searched and the earliest match is kept; no two keys can match at one position,
  // and `which` is left alone when none is found.
  size_t best = std::string_view::npos;
  for (int k = 0; k < static_cast<int>(std::size(kSettingKeys)); ++k) {
    const size_t at = text.find(kSettingKeys[k], from);
    if (at < best) {
      best = at;
      *which = k;
    }
  }
  return best;
}

bool ReadWhole(std::string_view value, uint16_t* out) {
  // At most five digits keeps n within uint32_t; a sign, a blank or an empty value fails, and
  // leading zeros are taken ("00066" gives 66).
  if (value.empty() || value.size() > 5 ||
      value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  uint32_t n = 0;
  for (const char c : value) n = n * 10 + static_cast<uint32_t>(c - '0');
  // Five digits can still exceed 65535, for instance 99999.
  if (n > 0xFFFF) return false;
  *out = static_cast<uint16_t>(n);
  return true;
}

bool ReadCodePage(std::string_view value, DeviceCodePage* out) {
  std::string upper(value);
  for (char& c : upper) c = AsciiUpper(c);
  for (const auto& entry : kCodePages) {
    if (entry.name == upper) {
      *out = entry.code_page;
      return true;
    }
  }
  return false;
}

// Case-sensitive: "LPT" only in capitals, "lp" and "usb" only in lower case.
bool IsPortWord(std::string_view stem) { return stem == "LPT" || stem == "lp" || stem == "usb"; }

}  // namespace

std::string_view CodePageName(DeviceCodePage code_page) {
  switch (code_page) {
    case DeviceCodePage::kUtf8:
      return "UTF8";
    case DeviceCodePage::kWindows1252:
      return "1252";
    case DeviceCodePage::kDefault:
      break;
  }
  // kDefault gives an empty view.
  return {};
}

Status DeviceTextSplit(StrRef text, DeviceSettings* settings) {
  if (text.IsStatus()) return StrCheck(text);
  *settings = DeviceSettings{};
  const std::string_view all = text.view();
  int which = 0;
  size_t at = NextSetting(all, 0, &which);
  settings->name = Trimmed(all.substr(0, at));
  // A text that starts with a setting also gets "CON".
  if (settings->name.empty()) settings->name = "CON";
  while (at != std::string_view::npos) {
    // Kept because the next NextSetting call overwrites `which`.
    const int key = which;
    const size_t value_start = at + kSettingKeys[key].size();
    at = NextSetting(all, value_start, &which);
    // The value runs to the next key or the end: "LPT1 /LP:66 /WD:132" gives name "LPT1", LP "66",
    // WD "132". A key given twice keeps its last value.
    const std::string_view value = TrimBlanks(all.substr(
        value_start, at == std::string_view::npos ? std::string_view::npos : at - value_start));
    bool taken = true;
    switch (key) {
      case kSetLines:
        taken = ReadWhole(value, &settings->lines);
        settings->has_lines = true;
        break;
      case kSetWidth:
        taken = ReadWhole(value, &settings->width);
        settings->has_width = true;
        break;
      case kSetStep:
        taken = ReadWhole(value, &settings->step);
        break;
      case kSetView:
        // Never fails: any value whose first letter is not the positive answer means no viewer.
        settings->view = !value.empty() && AsciiUpper(value.front()) == PositiveAnswer();
        break;
      default:
        taken = ReadCodePage(value, &settings->code_page);
        break;
    }
    if (!taken) {
      // The reported setting drops the leading blank, as in "/WD:x".
      const std::string setting = Trimmed(kSettingKeys[key]) + std::string(value);
      return ReportStatus(kBadInputData, StrView(setting));
    }
  }
  return kOk;
}

uint8_t DeviceKind(StrRef name) {
  const std::string_view text = TrimBlanks(name.view());
  // Only the first word is compared, so "CON /LP:66" is still the screen.
  if (text.empty() || text.substr(0, text.find(' ')) == "CON") return kDevScreen;
  std::string_view stem = text;
  while (!stem.empty() && static_cast<unsigned char>(stem.back()) < ':') stem.remove_suffix(1);
  uint8_t kind;
  if (IsPortWord(stem)) {
    kind = kDevPrinterPort;
  } else if (text.size() >= 5 && AsciiUpper(text[0]) == 'C' && AsciiUpper(text[1]) == 'O' &&
             AsciiUpper(text[2]) == 'M' && text[4] == ':') {
    kind = PrintToFile() ? kDevSerialFile : kDevSerial;
  } else {
    const size_t dot = text.find_last_of('.');
    // The last four characters must be a dot and "PDF" in any case, so "out.pdf" is a PDF and
    // "out.pdfx" a file.
    const bool pdf = dot != std::string_view::npos && text.size() - dot == 4 &&
                     AsciiUpper(text[dot + 1]) == 'P' && AsciiUpper(text[dot + 2]) == 'D' &&
                     AsciiUpper(text[dot + 3]) == 'F';
    kind = pdf ? kDevPdf : kDevFile;
  }
  // WINPRN is a windows printer only under this bit; otherwise it stays a plain file.
  if (SysWordTest(kSysSysCompat, kSysCompatPrinters) &&
      (kind == kDevFile || kind == kDevPrinterPort || kind == kDevSerialFile)) {
    if (text == kWindowsPrinterName.view()) return kDevWindowsPrinter;
    if (PrinterQueueKnown(StrView(text))) {
      // Clears the file bit and sets the raw printer bit: a file 0x81 becomes 0x90 and a printer
      // port 0xC5 becomes 0xD4.
      kind = static_cast<uint8_t>((kind & ~kDevWritesFile) | kDevRawPrinter);
    }
  }
  return kind;
}

uint16_t PrinterNumber(StrRef name) { return ListFind(kPrinterNames, ',', name); }

void SetPrintToFileQuery(PrintToFileQuery query) { S().print_to_file = query; }

bool PrintToFile() { return S().print_to_file && S().print_to_file(); }

}  // namespace engine
