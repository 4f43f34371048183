// The file maintenance window: opening, the state display, the record commands, the index area's
// search and the Esc rules.
#include "engine/record_windows/maintenance.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/serial_port.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/navigation.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_keys.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/record_windows/maintenance_files.h"
#include "engine/record_windows/record_window_links.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/forms.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/select_window.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

using namespace forms_internal;

namespace {

constexpr uint16_t kTitleMessage = 22;
constexpr uint16_t kStatusMessage = 23;
constexpr uint16_t kKeyCanceledMessage = 24;
constexpr uint16_t kDeleteMessage = 25;
constexpr uint16_t kStateMessage = 27;
constexpr uint16_t kCaptionsMessage = 28;
constexpr uint16_t kLossMessage = 18;
constexpr uint16_t kSearchTitleMessage = 96;
constexpr StrRef kShortCaptions = StrLit("/ / /,<<,<,>,>>,?,[x],X");
constexpr int32_t kShortCaptionColumns = 30;
constexpr uint16_t kBottomEdit = kIdBottomEdit2;
constexpr uint16_t kIndexButton = kIdSecondButton;
constexpr uint8_t kActSearchTyped = 41;
constexpr uint8_t kActSave = 42;
constexpr uint8_t kActNextIndex = 27;
constexpr uint16_t kScanLimit = 20;
constexpr uint16_t kScannerTimer = 0x5343;
constexpr uint32_t kScannerPollMs = 350;
constexpr uint16_t kSerialInUse = 0x100;

// Toolbar set 1: its commands and the states each is disabled in.
constexpr uint16_t kToolbar[] = {kNavNew,    kNavTop,  kNavPrevious, kNavNext,
                                 kNavBottom, kNavFind, kNavSave,     kNavDelete};
constexpr uint16_t kDisabledIn[] = {0, 0, 0, 0, 0, 4, 4084, 0};

// The record-command code of a command: its navigation word (0 for commands that do nothing
// here).
uint16_t CodeOf(uint16_t command) {
  const uint16_t word = NavCommandWordOf(command);
  return word == kNavUnknownWord ? 0 : word;
}

// The step phase of a command alone, without its save.
uint16_t StepOf(uint16_t command) { return NavCommandWordOf(command) & 0x00FF; }

struct Mant {
  WinHandle window = kNoWindow;
  uint8_t file = 0;
  uint16_t index = 1;
  uint8_t state = kStateIndex;
  uint16_t set_depth = 0;
  bool opened_files = false;
  bool closing = false;
  uint16_t port = kNoPort;  // the barcode scanner's serial port
};
// What this file keeps between calls, a part of the current engine.
struct MaintenanceState {
  std::vector<Mant> mants;
};

MaintenanceState& S() { return EnginePart<MaintenanceState>(); }

Mant* MantOf(WinHandle window) {
  for (Mant& m : S().mants) {
    if (m.window == window) return &m;
  }
  return nullptr;
}

FormWindow& FormOf(const Mant& m) { return *FormWindowOf(m.window); }

// The screen fields bound to the fields of the current index, in key order.
std::vector<uint16_t> KeyFields(const Mant& m) {
  std::vector<uint16_t> out;
  if (!m.file) return out;
  const FormScreen& s = ScreenOf(FormOf(m));
  for (const uint16_t field : MantIndexFields(m.file, m.index)) {
    for (uint16_t n = 1; n <= s.fields.size(); ++n) {
      const FormField& f = s.fields[n - 1];
      if ((f.flags & kFieldMainFile) && f.data_field == field) out.push_back(n);
    }
  }
  return out;
}

bool IsKeyField(const Mant& m, uint16_t n) {
  const std::vector<uint16_t> keys = KeyFields(m);
  return std::find(keys.begin(), keys.end(), n) != keys.end();
}

// The state the current field stands for: the index area on a key field, else editing.
uint8_t StateOfField(const Mant& m) {
  return IsKeyField(m, FormOf(m).current) ? kStateIndex : kStateEditing;
}

void Show(const std::string& text) {
  if (!text.empty()) ShowMessage(StrView(text), StrLit(""), kBoxInformation);
}

std::string MessageEntry(uint16_t message, uint16_t entry) {
  StrAreaScope scope;
  return Trimmed(ListField(Message(message), ',', entry).view());
}

// Every field from the record (bound fields) and its computations.
void LoadFields(const Mant& m) {
  const FormScreen& s = ScreenOf(FormOf(m));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) (void)FormFieldRecompute(n);  // display only
  FormOf(m).previous = FormOf(m).values;
}

// The screen's values into the record buffer (the fields bound to the main file).
Status CopyToRecord(const Mant& m) {
  const FormScreen& s = ScreenOf(FormOf(m));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (!(s.fields[n - 1].flags & kFieldMainFile)) continue;
    StrAreaScope scope;
    const Status status = FormFieldStore(n, FormFieldText(n), kStoreRecord);
    if (!status.ok()) return status;
  }
  return kOk;
}

void Display(Mant& m) {
  WindowHost& host = CurrentWindowHost();
  StrAreaScope scope;
  for (size_t i = 0; i < std::size(kToolbar); ++i) {
    const WinHandle button =
        host.FindControl(m.window, static_cast<uint16_t>(kIdToolbarBase + kToolbar[i]));
    if (button != kNoWindow) host.EnableWindow(button, !(kDisabledIn[i] & (1u << m.state)));
  }
  const WinHandle index = host.FindControl(m.window, kIndexButton);
  if (index != kNoWindow) {
    host.SetText(index, StrView("Index " + std::to_string(m.index)));
  }
  const uint16_t entry = static_cast<uint16_t>(std::min<uint8_t>(m.state, 8) + 1);
  std::string text = MessageEntry(kStateMessage, entry);
  if (m.file) {
    uint32_t at = 0;
    uint32_t count = 0;
    MantPosition(m.file, m.index, &at, &count);
    text += "  " + (at != 0 ? std::to_string(at) : std::string("-")) + "/" + std::to_string(count);
  }
  const std::string statmsg = ScreenOption("STATMSG$");
  if (!statmsg.empty()) text += " [" + statmsg + "]";
  const WinHandle bar = host.FindControl(m.window, kBottomEdit);
  if (bar != kNoWindow) host.SetText(bar, StrView(text));
  // A key typed in the index area finds a record; the checks of the key fields wait for a save.
  FormWindow& w = FormOf(m);
  w.flags = static_cast<uint8_t>(m.state == kStateIndex ? w.flags | kFormKeySearch
                                                        : w.flags & ~kFormKeySearch);
  const FormScreen& s = ScreenOf(w);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    const WinHandle control = host.FindControl(m.window, static_cast<uint16_t>(kIdFieldBase + n));
    if (control == kNoWindow) continue;
    const bool enabled = m.state == kStateIndex ? IsKeyField(m, n) : s.fields[n - 1].sequence != 0;
    host.EnableWindow(control, enabled);
  }
  FormSetCurrentField(w.current);
}

// Every field's check as the record is about to be saved, fields never visited included: the
// first that refuses becomes the current field, and nothing is saved.
Status CheckBeforeSave(Mant& m, uint16_t code) {
  // Codes with 0x0100 write the record (not DEL); the move codes (0x0300: NEW, the browsing
  // ones and SVE) only one the user changed (a record as it was read passes, whatever it holds).
  const FormWindow& w = FormOf(m);
  const bool writes = (code & 0x0100) != 0;
  const bool move = (code & 0x0300) == 0x0300;
  if (!writes || (move && (w.values == w.previous || !BuffersDiffer(m.file)))) return kOk;
  const FormScreen& s = ScreenOf(w);
  std::vector<uint16_t> checked;
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (s.fields[n - 1].flags & kFieldAlarm) checked.push_back(n);
  }
  uint16_t failed = 0;
  const Status status = FormFieldsCheck(checked, &failed);
  if (status.ok()) return kOk;
  FormOf(m).current = failed;
  if (m.state != kStateModify) m.state = kStateEditing;
  return status;
}

// A save refused because another user changed the record, or kept its file busy: the user's
// changes stay on the screen (rebased on the other user's record, so that saving again keeps both
// users' changes, this user's where both changed a field), and a warning says what happened.
Status SaveConflict(Mant& m) {
  bool changed = false;
  const Status rebased = RecordRebase(m.file, &changed);
  DetailClear();
  LatchClear();
  if (rebased.ok()) LoadFields(m);
  m.state = kStateEditing;
  const char* text =
      !rebased.ok()
          ? "Another user deleted this record, or changed its code, since you opened it: your "
            "changes are still on the screen, but cannot be saved over it."
      : changed ? "Another user changed this record since you opened it: your changes are still "
                  "here. Save again to keep them (the fields only the other user changed keep "
                  "their values), or Esc and open the record again to see theirs."
                : "Another user is changing this file: your changes are still here. Save again "
                  "in a moment.";
  ShowMessage(StrView(text), StrLit("Warning"), kBoxWarning);
  SysWordSet(kSysIer, static_cast<int16_t>(kNetAccessError));
  return kOk;
}

// Runs a navigation command as a record command.
Status RecordCommand(Mant& m, uint16_t command, bool from_page_key) {
  if (!m.file) return kOk;
  uint16_t c = command;
  if (c == kNavSave && MantLastStatus(m.file) != 0) c = kNavNew;
  uint16_t code = CodeOf(c);
  code &= static_cast<uint16_t>(~StrToInt(StrView(ScreenOption("VOIDMODE%"))));
  FormWindow& w = FormOf(m);
  const FormField& current = ScreenOf(w).fields[w.current - 1];
  if (from_page_key && !current.updates.empty()) {
    // PgUp and PgDn on a field with dependants recompute them instead.
    StrAreaScope scope;
    return FormFieldStore(w.current, FormFieldText(w.current), kStoreRecompute);
  }
  if (c == kNavDelete) {
    StrAreaScope scope;
    if (!AskYes(Message(kDeleteMessage))) return kOk;
  }
  Status status = CopyToRecord(m);
  if (status.ok() && c != kNavDelete && MantLastStatus(m.file) < 2 &&
      MantKeyChanged(m.file, m.index)) {
    // A key changed on the screen is put back: the record is never rewritten under a new key,
    // and the other edits stay on the screen and in the record, unsaved.
    Show(MessageEntry(kKeyCanceledMessage, 1));
    MantRestoreKey(m.file, m.index);
    code = 0;
  }
  if (status.ok() && code != 0) {
    // A refused field is shown (126 and its message) and stays current; nothing else happens.
    const Status checked = CheckBeforeSave(m, code);
    if (!checked.ok()) return checked;
  }
  if (status.ok() && code != 0) {
    StrAreaScope scope;
    Status save_phase = kOk;
    status = MantRun(m.file, m.index, code, StrView(ScreenOption("RELOPT%")), &save_phase);
    // A save followed by a step (New, a move) ends with the step's status: the save's decides.
    if (save_phase.ok() && (code & 0xFF00))
      (void)EvalStatus(StrView(ScreenOption("SAVED$")));  // after the save: undoes nothing saved
  }
  if (status == kNetAccessError && (code & 0x0100) && c != kNavDelete) return SaveConflict(m);
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (status.IsWarning()) Show(MessageEntry(kStatusMessage, status.code()));
  if ((code & 0x01) != 0) {
    StrAreaScope scope;
    (void)EvalStatus(
        ListField(StrView(ScreenOption("SET$")), ',', 2));  // a default for the new record
  }
  // The fields show the record now current, whatever the command did.
  if (!status.IsError()) LoadFields(m);
  if (status.ok() && (code == 0 || (code & 0x30))) {
    // A browse lands in the editing area; so does a command whose key change was put back.
    m.state = kStateEditing;
  } else if (c == kNavNew && !status.IsError()) {
    m.state = kStateModify;
    const std::vector<uint16_t> order = FormNavigationList();
    if (!order.empty()) w.current = order.front();
  } else {
    m.state = kStateIndex;
  }
  if (m.state == kStateIndex && !KeyFields(m).empty()) w.current = KeyFields(m).front();
  // A status the caller shows: an error; the small ones were shown here already.
  return status.IsError() ? status : Status(kOk);
}

// The key typed in the index area: an empty one switches to the next index; otherwise the record
// found (or the nearest) is loaded.
Status SearchTyped(Mant& m) {
  std::string key;
  for (const uint16_t n : KeyFields(m)) {
    StrAreaScope scope;
    const StrRef text = FormFieldText(n);
    if (!text.IsStatus()) key += std::string(text.view());
  }
  if (Trimmed(key).empty()) {
    m.index = m.index % std::max<uint16_t>(KeyCount(m.file), 1) + 1;
    m.state = kStateIndex;
    return kOk;
  }
  const FormScreen& s = ScreenOf(FormOf(m));
  // Each key field padded to its length, as the key holds it.
  key.clear();
  for (const uint16_t n : KeyFields(m)) {
    StrAreaScope scope;
    std::string text(FormFieldText(n).view());
    text.resize(s.fields[n - 1].length, ' ');
    key += text;
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  const Status status = MantFind(m.file, m.index, StrView(key));
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (status.IsError()) return status;
  if (status != 0) {
    Show(MessageEntry(kStatusMessage, status.code()));
    for (const uint16_t n : KeyFields(m)) (void)FormFieldRecompute(n);  // display only
    m.state = kStateIndex;
    return kOk;
  }
  LoadFields(m);
  m.state = kStateEditing;
  return kOk;
}

// The search form (F6): a form of the key fields' condition targets, labelled by the fields'
// captions; the first record of the condition is loaded.
Status SearchByFields(Mant& m) {
  // One field per field of the index, of its type and length; a text field is compared without
  // the blanks that pad it in the record.
  std::string fields;
  for (const uint16_t field : MantIndexFields(m.file, m.index)) {
    const std::string name = MantFieldName(m.file, field);
    if (name.empty()) continue;
    const std::string reference = name + "{" + std::to_string(m.file) + "}";
    DataFileFunctions::FieldFacts facts;
    if (!CurrentDataFileFunctions().FieldInfo(StrView(reference), &facts).ok()) continue;
    const bool text = std::string_view("ABCDF").find(facts.type) != std::string_view::npos;
    fields += (fields.empty() ? "" : ",") + std::string("'") + facts.caption + ":':'" +
              std::string(1, facts.type) + std::to_string(facts.length) +
              "':" + (text ? "FN$TRIM(" + reference + ")" : reference) + "==";
  }
  if (fields.empty()) return kOk;
  StrAreaScope scope;
  const AcceptResult result = AcceptForm(Message(kSearchTitleMessage), StrView(fields));
  if (result.status != 0 || result.condition.empty()) return kOk;
  const Status status = MantSearch(m.file, m.index, StrView(result.condition));
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (status.IsError()) return status;
  if (status != 0) {
    Show(MessageEntry(kStatusMessage, status.code()));
    return kOk;
  }
  LoadFields(m);
  m.state = kStateEditing;
  return kOk;
}

// F1: the current field's windows (WINDOWS$: a ';'-list of items, each a comma list whose 9th
// field is its title), with "Help" first when HELP$ is set; a popup menu chooses among several.
// Help shows HELP$; Calculator and Add_Applet run the calculator forms and store their total into
// the field.
Status FieldWindows(Mant& m) {
  FormWindow& w = FormOf(m);
  const FormField& f = ScreenOf(w).fields[w.current - 1];
  StrAreaScope scope;
  const std::string help = ScreenOption("HELP$");
  std::vector<std::string> titles;
  if (!help.empty()) titles.push_back(MessageEntry(70, 1));
  const StrRef items = StrView(f.windows);
  for (uint16_t i = 1; !f.windows.empty() && i <= ListCount(items, ';'); ++i) {
    std::string title = Trimmed(ListField(ListField(items, ';', i), ',', 9).view());
    if (title.empty()) {
      StrAreaScope format;
      title = std::string(StrFormat(64, Message(73), {IntToStr(static_cast<int16_t>(i))}).view());
    }
    titles.push_back(title);
  }
  if (titles.empty()) return kOk;
  uint16_t chosen = 1;
  if (titles.size() > 1) {
    std::string list;
    for (const std::string& title : titles) list += (list.empty() ? "" : ",") + title;
    chosen = WinPopupMenu(StrView(list));
    if (chosen == 0) return kOk;
  }
  const std::string& title = titles[chosen - 1];
  const auto show_help = HookAs<HelpShower>(kHookHelp);
  if (!help.empty() && chosen == 1) return show_help ? show_help(StrView(help)) : Status(kOk);
  const uint16_t field = w.current;
  const std::string calculator = CalculatorSpec(StrView(title));
  if (!calculator.empty()) {
    const AcceptResult result = AcceptForm(StrLit(""), StrView(calculator));
    if (result.status != 0) return kOk;
    return FormFieldStore(field, StrView(LastListValue(result.values)), kStoreTyped);
  }
  // Any other item is a task line, given the field's number: after a comma when the item is a
  // single field, else in two digits at its end. An Accept form's last value goes into the field.
  const uint16_t item_number = static_cast<uint16_t>(help.empty() ? chosen : chosen - 1);
  std::string line = Trimmed(ListField(items, ';', item_number).view());
  const std::string kind = line.substr(0, line.find_first_of(" ,"));
  if (kind == "Help") {
    if (!help.empty() && show_help) return show_help(StrView(help));
    ShowMessage(StrView(MessageEntry(72, 1)), Message(71), kBoxInformation);
    return kOk;
  }
  char number[8];
  std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(field));
  line += ListCount(StrView(line), ',') <= 1 ? "," + std::to_string(field) : std::string(number);
  const Status status = RecordWindowTask(StrView(line));
  if (status != 0 || kind != "Accept") return status;
  return FormFieldStore(field,
                        StrView(LastListValue(std::string(SlotGet(kGroupDiagnostics, 7).view()))),
                        kStoreTyped);
}

Status MantAction(Mant& m, ActionCode action);

// Scanned text (the keyboard scanner: Ctrl+] and the code): up to 20 characters go to _SCAN$;
// then the current field's SCANSET$ entry, when it has one, gives the field's value (unless its
// SCANWIN$ entry holds, which opens the field's windows on an empty field instead) and the cursor
// moves on.
Status Scanned(Mant& m) {
  StrAreaScope scope;
  const StrRef text = ScannerInputTake();
  if (text.IsStatus() || text.len > kScanLimit) return kOk;
  Status status = VarAssign(StrLit("_SCAN$"), text, ValueKind::kString);
  if (!status.ok()) return status;
  FormWindow& w = FormOf(m);
  const std::string set = Entry(ScreenOption("SCANSET$"), w.current);
  if (set.empty()) return kOk;
  const std::string window = Entry(ScreenOption("SCANWIN$"), w.current);
  bool open = false;
  if (!window.empty() && EvalCondition(StrView(window), &open).ok() && open) {
    status = FormFieldStore(w.current, StrLit(""), kStoreTyped);
    return status.ok() ? FieldWindows(m) : status;
  }
  const StrRef value = EvalText(StrView(set));
  if (value.IsStatus()) return StrCheck(value);
  status = FormFieldStore(w.current, value, kStoreTyped);
  return status.ok() ? MantAction(m, MakeAction(kActNextField)) : status;
}

// The serial scanner: with CHKSCAN true and SCANDEF$ naming a port, the port is opened and polled
// by a timer on the window; what arrives is scanned text. A port that does not open is said once
// and the window works without it.
void ScannerTick(WinHandle window, uint16_t /*id*/) {
  const Mant* m = MantOf(window);
  if (!m || !SerialIsOpen(m->port) || SerialWaiting(m->port) == 0) return;
  const std::string text = SerialReadAll(m->port);
  StrAreaScope scope;
  if (text.empty() || ScannerInputPush(StrView(text)) != kOk) return;
  (void)WinDispatch(window, MakeAction(kActScannerText));  // nothing waits on the answer
}

void StartScanner(Mant& m) {
  StrAreaScope scope;
  const std::string option = ScreenOption("SCANDEF$");
  const StrRef device = StrTrim(StrView(option), kTrimBoth);
  bool wanted = false;
  if (device.empty() || !EvalCondition(StrLit("CHKSCAN"), &wanted).ok() || !wanted) return;
  const uint16_t port = SerialOpen(device);
  if (port >= kSerialPortCount) {
    ShowStatus(ReportStatus(kDeviceIOError, device));
    return;
  }
  m.port = port;
  SysWordSet(kSysSerial, static_cast<int16_t>(port + kSerialInUse));
  WinSetTimer(m.window, kScannerTimer, kScannerPollMs, &ScannerTick);
}

void StopScanner(Mant& m) {
  if (m.port == kNoPort) return;
  WinKillTimer(m.window, kScannerTimer);
  SerialClose(m.port);
  if (SysWord(kSysSerial) == m.port + kSerialInUse) SysWordSet(kSysSerial, 0);
  m.port = kNoPort;
}

Status CloseWindow(Mant& m) {
  StopScanner(m);
  if (m.opened_files) {
    (void)OpenSetGiveBack(m.set_depth);  // each save was synced as it was made
    // The sets of windows opened later moved down by one.
    for (Mant& other : S().mants) {
      if (&other != &m && other.opened_files && other.set_depth > m.set_depth) --other.set_depth;
    }
  }
  m.closing = true;
  return 4;
}

// Esc: leaves the editing area (asking first when there are unsaved changes), then the window.
// Takes the text the user typed into the current field's control (Esc reads nothing back) into
// the field and the record.
void TakePendingText(const Mant& m) {
  FormWindow& w = FormOf(m);
  const WinHandle control =
      CurrentWindowHost().FindControl(m.window, static_cast<uint16_t>(kIdFieldBase + w.current));
  if (control == kNoWindow || ScreenOf(w).fields[w.current - 1].sequence == 0) return;
  StrAreaScope scope;
  (void)FormFieldStore(w.current, WinControlText(control, 0),
                       kStoreTyped);  // a refusal is met again on saving
}

Status Cancel(Mant& m) {
  if (m.state >= kStateEditing && m.file) TakePendingText(m);
  if (m.state >= kStateEditing && m.file && BuffersDiffer(m.file)) {
    StrAreaScope scope;
    if (!AskYes(Message(kLossMessage))) return kOk;
    (void)MantRun(m.file, m.index, StepOf(kNavNew),
                  StrLit(""));  // changes given up: nothing is written
    LoadFields(m);
  }
  const bool starts_first = StrToInt(StrView(ScreenOption("BEGINFLD%"))) <= 1;
  if (!m.file || m.state <= kStateDocumentType || (m.state == kStateIndex && starts_first)) {
    return 24;  // the window closes
  }
  m.state = m.state == kStateIndex ? kStateHeader : kStateIndex;
  if (!KeyFields(m).empty()) FormOf(m).current = KeyFields(m).front();
  return kOk;
}

Status MantAction(Mant& m, ActionCode action) {
  const uint8_t action_class = ActionClass(action);
  const uint8_t argument = ActionArgument(action);
  switch (action_class) {
    case kActCancel:
      return Cancel(m);
    case kActCloseForm:
      return CloseWindow(m);
    case kActCheckRejected:
      return kBadUserData;
    case kActHelp:
      return FieldWindows(m);
    case kActScannerText:
      return Scanned(m);
    case kActNavigate:
      if (argument == kNavFind) return SearchByFields(m);
      if (argument == kNavSecondButton) {
        if (m.state == kStateIndex) {
          m.index = m.index % std::max<uint16_t>(KeyCount(m.file), 1) + 1;
        }
        m.state = kStateIndex;
        if (!KeyFields(m).empty()) FormOf(m).current = KeyFields(m).front();
        return kOk;
      }
      return RecordCommand(m, argument,
                           (SysWord(kSysLastKey) == kKeyPgUp || SysWord(kSysLastKey) == kKeyPgDn));
    case kActEndForm:
    case kActSave:
      return RecordCommand(m, kNavSave, false);
    case kActSearchTyped:
      return SearchTyped(m);
    case kActNextIndex:
      m.index = m.index % std::max<uint16_t>(KeyCount(m.file), 1) + 1;
      return kOk;
    case kActNextField:
    case kActRowDown: {
      // Past the last field the record is saved (the secondary rule of state 6).
      const std::vector<uint16_t> order = FormNavigationList();
      if (!order.empty() && FormOf(m).current == order.back() && m.state >= kStateEditing) {
        return RecordCommand(m, kNavSave, false);
      }
      break;
    }
    default:
      break;
  }
  const Status status = AcceptDefaultAction(m.window, action);
  if (status.ok() && m.state != kStateModify) m.state = StateOfField(m);
  return status;
}

// The actions that move the cursor from field to field.
bool IsFieldMove(uint8_t action_class) {
  return action_class == kActNextField || action_class == kActPreviousField ||
         action_class == kActRowDown || action_class == kActRowUp ||
         action_class == kActFieldEntered;
}

Status MantActionWin(WinHandle window, ActionCode action) {
  Mant* m = MantOf(window);
  if (!m) return kOk;
  if (ActionClass(action) == kActFirstFocus) {
    if (!KeyFields(*m).empty() && m->state == kStateIndex)
      FormOf(*m).current = KeyFields(*m).front();
    Display(*m);
    return kOk;
  }
  const uint8_t before = m->state;
  Status status = MantAction(*m, action);
  if (m->closing) {
    // The native window goes with this answer; the engine window and the record go now.
    FormWindowClose(window);
    S().mants.erase(S().mants.begin() + (m - S().mants.data()));
    return status;
  }
  // 24: the window is to close (126, a value refused, is no such answer).
  if ((status & 8) && status.IsWarning()) return status;
  // The secondary rules: Shift+Tab in the index area switches the index; leaving the index area
  // for the editing area searches by the key typed.
  if (status.ok() && before == kStateIndex && m->state == kStateIndex &&
      ActionClass(action) == kActPreviousField) {
    status = MantAction(*m, MakeAction(kActNextIndex));
  } else if (status.ok() && before == kStateIndex && m->state == kStateEditing &&
             IsFieldMove(ActionClass(action))) {
    status = SearchTyped(*m);
  }
  if (MantOf(window)) Display(*m);
  return status;
}

}  // namespace

uint8_t MantState(WinHandle window) {
  const Mant* m = MantOf(window);
  return m ? m->state : 0;
}

uint16_t MantIndex(WinHandle window) {
  const Mant* m = MantOf(window);
  return m ? m->index : 0;
}

Status MantWindow(StrRef task_line, uint16_t default_mode) {
  if (!RecordWindowLinksInstalled()) return ReportStatus(kFeatureRemoved, StrLit("MantMain"));
  StrAreaScope scope;
  ScreenDefinition definition;
  Status status = ReadScreenDefinition(task_line, true, &definition);
  if (!status.ok()) return status;
  const uint16_t mode = ListFieldInt(task_line, ',', 7) != 0
                            ? static_cast<uint16_t>(ListFieldInt(task_line, ',', 7))
                            : default_mode;
  const uint8_t main_file =
      static_cast<uint8_t>(std::clamp(ListFieldInt(task_line, ',', 5), 0, 255));
  std::string open = FormOption(definition.params, "OPEN$");
  if (main_file != 0) {
    const std::string last =
        Trimmed(ListField(StrView(open), ',', ListCount(StrView(open), ',')).view());
    if (last != std::to_string(main_file))
      open += (open.empty() ? "" : ",") + std::to_string(main_file);
  }
  // The screen's size: its fields and labels, at least the toolbar's width.
  const ScreenExtent extent = ScreenDefinitionExtent(definition, 70);
  const int32_t columns = extent.columns;
  const int32_t rows = extent.rows;
  SetExtentOverride(extent);
  const std::string title =
      ScreenTitle(definition, MessageEntry(kTitleMessage, (mode & kMantFileTitle) ? 1 : 2));
  WinOpenParams params{.kind = kKindMantDlg, .title = StrView(title)};
  TaskLinePlace(task_line, &params);
  const WinHandle window = WinOpen(params, &status);
  if (window == kNoWindow) {
    ResetExtentOverride();
    return status.ok() ? Status(kWindowsControlError) : status;
  }
  Mant m;
  m.window = window;
  m.file = main_file;
  status = ScreenFromLines(definition.lines, definition.params, definition.name, main_file);
  // A maintenance screen without a field has nothing to show or edit.
  if (status.ok() && ScreenOf(*CurrentFormWindow()).fields.empty()) {
    status = ReportStatus(kBadInputData, StrTrim(ListField(task_line, ',', 1), kTrimBoth));
  }
  if (status.ok() && (mode & kMantOpenFiles) && !open.empty()) {
    m.set_depth = OpenSetDepth();
    m.opened_files = true;
    StrAreaScope open_scope;
    const Status opened = CurrentDataFileFunctions().OpenFileSet(StrView(open));
    SysWordSet(kSysIer, static_cast<int16_t>(opened.code()));
    if (opened.IsError()) status = opened;
  }
  if (status.ok()) status = ScreenSetWin(2);
  if (status.ok()) {
    (void)EvalStatus(
        ListField(StrView(ScreenOption("SET$")), ',', 1));  // the screen's setup; defaults stay
    const uint16_t captions_column = 1;
    const StrRef captions =
        columns <= kShortCaptionColumns ? kShortCaptions : Message(kCaptionsMessage);
    status = WinToolbar(window, kToolbar, std::size(kToolbar), captions, 0, captions_column, false);
  }
  if (status.ok()) {
    WindowHost& host = CurrentWindowHost();
    const CellSize cell = CurrentCellSize();
    ControlDesc index;
    index.kind = ControlKind::kButton;
    index.style = kCtlVisible;
    index.parent = window;
    index.id = kIndexButton;
    index.rect = Rect{ColumnX(1), RowY(rows), CellsWidth(9), cell.height};
    index.text = StrLit("Index 1");
    host.CreateControl(index, nullptr);
    ControlDesc bar;
    bar.kind = ControlKind::kEdit;
    bar.style = kCtlVisible | kCtlReadOnly;
    bar.parent = window;
    bar.id = kBottomEdit;
    bar.rect = Rect{ColumnX(1) + CellsWidth(10), RowY(rows), CellsWidth(columns - 11), cell.height};
    host.CreateControl(bar, nullptr);
  }
  ResetExtentOverride();
  if (!status.ok() || status.IsError()) {
    if (m.opened_files)
      (void)OpenSetGiveBack(m.set_depth);  // already failing: the first failure is reported
    if (FormWindowOf(window)) FormWindowClose(window);
    WinDestroy(window);
    return status;
  }
  if (m.file) {
    m.state = (mode & kMantEditing)        ? kStateEditing
              : MantLastStatus(m.file) > 1 ? kStateModify
                                           : kStateIndex;
    if ((mode & kMantFileTitle) && !(mode & kMantEditing)) {
      (void)MantRun(m.file, m.index, StepOf(kNavTop),
                    StrLit(""));  // the first record shown, when there is one
    }
    LoadFields(m);
  } else {
    m.state = kStateEditing;
  }
  S().mants.push_back(m);
  (void)ScreenActionSet(&MantActionWin, nullptr);  // cannot fail: the window is current
  WinShow(window);
  Display(S().mants.back());
  StartScanner(S().mants.back());
  return kOk;
}

}  // namespace engine
