// The device selection: a list of the device names, then a form of the chosen device's settings.
#include "engine/output/select_device.h"

#include <unistd.h>

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/output/device_text.h"
#include "engine/output/output_device.h"
#include "engine/output/printer_config.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/file_dialog.h"
#include "engine/ui/select_window.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

constexpr uint16_t kTitleMessage = 82;
constexpr uint16_t kLabelsMessage = 83;
// The captions the list shows: the device names' in their order, then the printers' settings.
constexpr uint16_t kCaptionsMessage = 142;
constexpr uint16_t kSelectedTextItem = 5;
constexpr StrRef kSpeeds = StrLit("9600,4800,2400,1200");
constexpr char kDefaultLine[] = "N,8,1";
// The file dialog's kinds of PDF and text files (its filter "PDF Files (*.PDF)", "Text Files").
constexpr uint16_t kPdfFileKind = 7;
constexpr uint16_t kTextFileKind = 8;
constexpr StrRef kLptNames = StrLit("LPT1,LPT2,LPT3,LPT4,LPT5,LPT6");
// Message 0083's labels, by position.
enum Label {
  kSpeedLabel = 1,
  kParityLabel,
  kLinesLabel,
  kWidthLabel,
  kStepLabel,
  kViewLabel,
  kDeviceLabel
};

std::string Quoted(const std::string& text) { return ToString(StrQuote(StrView(text), '\'')); }

// One field of a form: "'label':'type'::'default'".
std::string Field(uint16_t label, const char* type, const std::string& value) {
  return Quoted(ToString(ListField(Message(kLabelsMessage), ',', label))) + ":'" + type +
         "'::" + Quoted(value);
}

std::string FormValue(const AcceptResult& form, uint16_t n) {
  return std::string(
      StrTrim(StrUnquote(ListField(StrView(form.values), ',', n)), kTrimBoth).view());
}

std::string Number(bool given, uint16_t n) { return given ? std::to_string(n) : ""; }

// The device text of a chosen name, from the settings form; 122 when it is cancelled.
Status DeviceTextOf(const std::string& name, const DeviceSettings& initial, std::string* text) {
  const bool serial = name.size() == 5 && name.compare(0, 3, "COM") == 0;
  const bool file = name == "PDF" || name == "TXT";
  std::string fields;
  if (serial) {
    fields = Field(kSpeedLabel, "A6", ToString(ListField(kSpeeds, ',', 1))) + "," +
             Field(kParityLabel, "A5", kDefaultLine) + ",";
  }
  fields += Field(kLinesLabel, "A4", Number(initial.has_lines, initial.lines)) + "," +
            Field(kWidthLabel, "A4", Number(initial.has_width, initial.width)) + "," +
            Field(kStepLabel, "A4", std::to_string(initial.step));
  if (file) fields += "," + Field(kViewLabel, "A1", std::string(1, PositiveAnswer()));
  // The numbers are plain edit fields: one left empty keeps the device's own default, which a
  // number field (reading 0) would turn into "no page breaks" or "no wrapping".
  const AcceptResult form = AcceptForm(Message(kTitleMessage), StrView(fields));
  if (!form.status.ok()) return form.status;
  uint16_t n = 1;
  *text = name;
  if (serial) {
    *text += FormValue(form, n) + "," + FormValue(form, n + 1);
    n += 2;
  }
  std::string settings;
  for (uint16_t k = 0; k < (file ? 4 : 3); ++k, ++n) {
    const std::string value = FormValue(form, n);
    if (!value.empty()) settings += std::string(kDeviceSettingKeys[k]) + value;
  }
  // The code page the device text began with stays (a peer that reads Windows-1252).
  if (!CodePageName(initial.code_page).empty()) {
    settings += std::string(kDeviceSettingKeys[4]) + std::string(CodePageName(initial.code_page));
  }
  if (file) {
    const std::string view = FormValue(form, n - 1);
    const bool yes = !view.empty() && AsciiUpper(view.front()) == PositiveAnswer();
    std::string temp;
    if (!CurrentProcessEnv().Variable("TEMP", &temp) || temp.empty()) temp = "/tmp";
    *text = yes ? temp + "/" + name + "-" + std::to_string(::getpid()) + "." + name
                : ChooseFile(true, name == "PDF" ? kPdfFileKind : kTextFileKind);
    if (text->empty()) return kUserCanceled;
  }
  *text += settings;
  return kOk;
}

}  // namespace

StrRef SelectDevice(StrRef initial) {
  SysWordSetBits(kSysSysCompat, kSysCompatPrinters, true);
  DeviceSettings settings;
  if (!DeviceTextSplit(initial, &settings).ok()) settings = DeviceSettings{};
  std::string text;
  // The devices by their captions, then the printers' configuration.
  const std::string entries = ToString(Message(kCaptionsMessage));
  const uint16_t config_entry = static_cast<uint16_t>(ListCount(kDeviceNames, ',') + 1);
  std::string printers;
  for (uint16_t n = 2; n <= ListCount(kLptNames, ',') + 1; ++n) {
    printers += (n > 2 ? "," : "") + ToString(ListField(StrView(entries), ',', n));
  }
  while (text.empty()) {
    const uint16_t picked =
        WinSelect(Message(kTitleMessage), StrView(entries), kSelectPopup | kSelectListBox);
    if (picked != 0 && WinKind(WinTop()) == kKindPopup) WinDestroy(WinTop());
    if (picked == 0) return StrError(kUserCanceled);
    if (picked == config_entry) {
      const uint16_t printer = WinSelect(ListField(StrView(entries), ',', config_entry),
                                         StrView(printers), kSelectPopup | kSelectListBox);
      if (printer != 0 && WinKind(WinTop()) == kKindPopup) WinDestroy(WinTop());
      if (printer != 0) {
        const Status configured = ConfigurePrinter(printer);
        if (configured.IsError()) ShowStatus(configured);
      }
      continue;
    }
    const std::string name = ToString(ListField(kDeviceNames, ',', picked));
    if (name == "DEV") {
      const AcceptResult form =
          AcceptForm(Message(kTitleMessage), StrView(Field(kDeviceLabel, "A50", "")));
      if (form.status == kUserCanceled) continue;
      if (!form.status.ok()) return StrError(form.status);
      text = FormValue(form, 1);
      continue;
    }
    if (name == ToString(kWindowsPrinterName)) {
      text = name;
      continue;
    }
    const Status status = DeviceTextOf(name, settings, &text);
    if (status == kUserCanceled) {
      text.clear();
      continue;
    }
    if (!status.ok()) return StrError(status);
  }
  const Status stored = SlotSet(kGroupDiagnostics, kSelectedTextItem, StrView(text));
  if (!stored.ok()) return StrError(stored);
  return StrAreaReturn(StrAreaMark(), SlotGet(kGroupDiagnostics, kSelectedTextItem));
}

}  // namespace engine
