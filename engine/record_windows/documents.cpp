// Document windows: opening, the state display, loading a document, line editing, saving and
// deleting, and the key and toolbar commands.
#include "engine/record_windows/documents.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/open_file_sets.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/record_windows/document_window.h"
#include "engine/record_windows/maintenance.h"
#include "engine/record_windows/record_window_links.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"
#include "engine/ui/forms.h"
#include "engine/ui/lines_buffer.h"
#include "engine/ui/lines_grid.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/select_window.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace documents_internal {

using namespace forms_internal;

namespace {

// What this file keeps between calls, a part of the current engine.
struct DocumentsState {
  std::vector<Doc> docs;
  LineKeyRepair key_repair = nullptr;
  DocumentActionFilter action_filter = nullptr;
};

DocumentsState& S() { return EnginePart<DocumentsState>(); }

}  // namespace

LineKeyRepair KeyRepair() { return S().key_repair; }
DocumentActionFilter ActionFilter() { return S().action_filter; }
void SetKeyRepair(LineKeyRepair repair) { S().key_repair = repair; }
void SetActionFilter(DocumentActionFilter filter) { S().action_filter = filter; }

std::vector<Doc>& Docs() { return S().docs; }

Doc* DocOf(WinHandle window) {
  for (Doc& d : S().docs) {
    if (d.window == window) return &d;
  }
  return nullptr;
}

std::string MessageEntry(uint16_t message, uint16_t entry) {
  StrAreaScope scope;
  return Trimmed(ListField(Message(message), ',', entry).view());
}

void Show(const std::string& text) {
  if (!text.empty()) ShowMessage(StrView(text), StrLit(""), kBoxInformation);
}

// A document option: during an event the name with the event's prefix first; a name the screen
// does not give falls back to the variable of that name.
std::string Option(const Doc& d, const std::string& name) {
  if (d.event != 0) {
    const std::string prefixed = ScreenOption(std::string(kEventNames[d.event]) + "." + name);
    if (!prefixed.empty()) return prefixed;
  }
  std::string value = ScreenOption(name);
  if (!value.empty()) return value;
  StrAreaScope scope;
  const StrRef variable = EvalText(StrView(name));
  if (!variable.IsStatus()) value = Trimmed(variable.view());
  return value;
}

Status Evaluate(const std::string& text) {
  if (Trimmed(text).empty()) return kOk;
  StrAreaScope scope;
  return EvalStatus(StrView(text));
}

// A condition that must hold: 126 when it does not (an empty condition holds).
Status Holds(const std::string& text) {
  if (Trimmed(text).empty()) return kOk;
  StrAreaScope scope;
  bool truth = false;
  const Status status = EvalCondition(StrView(text), &truth);
  if (!status.ok()) return status;
  return truth ? Status(kOk) : Status(kBadUserData);
}

// Runs the event's procedure (PRCNAME$, "function,file" or a file) when USR_COND$ holds; its
// status stops the step that raised the event.
Status RaiseEvent(Doc& d, Event event) {
  d.event = event;
  // _AUX names the event only while it runs: later parameter reads must not take its context.
  const int16_t aux = SysWord(kSysAux);
  SysWordSet(kSysAux, event);
  const std::string procedure = Option(d, "PRCNAME$");
  Status status = kOk;
  const auto runner = HookAs<ProcedureRunner>(kHookProcedure);
  if (!procedure.empty() && Holds(Option(d, "USR_COND$")).ok() && runner) {
    StrAreaScope scope;
    const StrRef text = StrView(procedure);
    const bool pair = ListCount(text, ',') > 1;
    status = runner(pair ? StrTrim(ListField(text, ',', 1), kTrimBoth) : StrLit(""),
                    StrTrim(ListField(text, ',', pair ? 2 : 1), kTrimBoth), 0);
  }
  d.event = 0;
  SysWordSet(kSysAux, aux);
  return status;
}

bool InRange(const Doc& d, uint16_t n) { return d.first != 0 && n >= d.first && n <= d.last; }

bool IsKey(const Doc& d, uint16_t n) {
  return std::find(d.key_fields.begin(), d.key_fields.end(), n) != d.key_fields.end();
}

// The editable fields before the range (not the key), inside it, or after it, by edit sequence.
std::vector<uint16_t> FieldsOf(const Doc& d, Part part) {
  std::vector<std::pair<uint16_t, uint16_t>> order;
  const FormScreen& s = ScreenOf(FormOf(d));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    const FormField& f = s.fields[n - 1];
    if (f.sequence == 0 || f.hidden || IsKey(d, n)) continue;
    const Part at = InRange(d, n)                  ? Part::kLine
                    : (d.first != 0 && n > d.last) ? Part::kSummary
                                                   : Part::kHeader;
    if (at == part) order.emplace_back(f.sequence, n);
  }
  std::stable_sort(order.begin(), order.end());
  std::vector<uint16_t> out;
  for (const auto& entry : order) out.push_back(entry.second);
  return out;
}

// ---- Lines -----------------------------------------------------------------------------------

}  // namespace documents_internal

using namespace documents_internal;
using namespace forms_internal;

namespace {

// Esc: out of the lines, then out of the document (asking when it changed), then the window.
Status Cancel(Doc& d) {
  if (d.state == kStateLines) return LeaveLines(d);
  if (d.state == kStateIndex) return 24;  // the window closes
  if (!MayDiscard(d)) return kOk;
  Reset(d);
  return kOk;
}

// Enter, Tab: along the key fields (the last one loads the document), the header, into the lines,
// along a line (past its last field to the next line), the summary (past its end: Save).
Status NextField(Doc& d, bool backwards) {
  const uint16_t current = FormOf(d).current;
  const auto step = [&](const std::vector<uint16_t>& list) -> int32_t {
    const auto at = std::find(list.begin(), list.end(), current);
    if (at == list.end()) return -1;
    const int32_t i = static_cast<int32_t>(at - list.begin()) + (backwards ? -1 : 1);
    return i;
  };
  switch (d.state) {
    case kStateIndex: {
      const int32_t i = step(d.key_fields);
      if (i >= 0 && i < static_cast<int32_t>(d.key_fields.size())) {
        FormOf(d).current = d.key_fields[static_cast<size_t>(i)];
        return kOk;
      }
      return backwards ? Status(kOk) : Load(d);
    }
    case kStateEditing: {
      const std::vector<uint16_t> header = FieldsOf(d, Part::kHeader);
      const int32_t i = step(header);
      if (i >= 0 && i < static_cast<int32_t>(header.size())) {
        FormOf(d).current = header[static_cast<size_t>(i)];
        return kOk;
      }
      if (backwards) return kOk;
      EnterLines(d);
      return kOk;
    }
    case kStateLines: {
      const std::vector<uint16_t> line = FieldsOf(d, Part::kLine);
      const int32_t i = step(line);
      if (i >= 0 && i < static_cast<int32_t>(line.size())) {
        FormOf(d).current = line[static_cast<size_t>(i)];
        return kOk;
      }
      return MoveLine(d, backwards ? -1 : 1);
    }
    default: {
      const std::vector<uint16_t> summary = FieldsOf(d, Part::kSummary);
      const int32_t i = step(summary);
      if (i >= 0 && i < static_cast<int32_t>(summary.size())) {
        FormOf(d).current = summary[static_cast<size_t>(i)];
        return kOk;
      }
      if (backwards) {
        EnterLines(d);
        return kOk;
      }
      return Save(d);
    }
  }
}

void Display(Doc& d) {
  WindowHost& host = CurrentWindowHost();
  const bool lines_bar = d.kind == DocumentKind::kNavigation;
  const uint16_t* bar = lines_bar ? kLinesBar : kDocumentBar;
  const uint16_t* masks = lines_bar ? kLinesMasks : kDocumentMasks;
  for (size_t i = 0; i < std::size(kDocumentBar); ++i) {
    const WinHandle button =
        host.FindControl(d.window, static_cast<uint16_t>(kIdToolbarBase + bar[i]));
    // Find without a fast-find form, and Import without an import definition, never work.
    const bool never = (bar[i] == kNavFind && Option(d, "FASTFIND$").empty()) ||
                       (bar[i] == kNavImport && Option(d, "LOAD_IMPORT$").empty()) ||
                       (bar[i] == kNavPrint && Option(d, "DOC$").empty());
    if (button != kNoWindow) {
      host.EnableWindow(button, !never && masks[i] != 255 && !(masks[i] & (1u << d.state)));
    }
  }
  std::string text;
  ShowTypeList(d);
  if (OnTypeField(d)) {
    text = MessageEntry(kStateMessage, kStateDocumentType + 1);
  } else if (d.state == kStateIndex) {
    text = MessageEntry(kStateMessage, (d.flags & kFlagReadOnly) ? 14
                                       : (d.flags & kFlagLoaded) ? 9
                                                                 : 8) +
           "/" + MessageEntry(kStateMessage, (d.flags & kFlagPrint) ? 13 : 12);
  } else if (d.state == kStateLines) {
    text = MessageEntry(kStateMessage, 5) + " - " +
           MessageEntry(kStateMessage, (d.flags & kFlagMaintenance) ? 11 : 10);
  } else {
    text = MessageEntry(kStateMessage, static_cast<uint16_t>(std::min<uint8_t>(d.state, 8) + 1));
  }
  if (const WinHandle box = host.FindControl(d.window, kIdBottomEdit2); box != kNoWindow) {
    host.SetText(box, StrView(text));
  }
  if (const WinHandle box = host.FindControl(d.window, kIdBottomEdit1); box != kNoWindow) {
    const LinesBuffer* b = BufferOf(d);
    host.SetText(box, StrView(b ? b->CounterText(kCounterWidth) : std::string()));
  }
  const FormScreen& s = ScreenOf(FormOf(d));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    const WinHandle control = host.FindControl(d.window, static_cast<uint16_t>(kIdFieldBase + n));
    if (control == kNoWindow) continue;
    const bool editable =
        s.fields[n - 1].sequence != 0 && !(d.flags & kFlagReadOnly && !IsKey(d, n));
    host.EnableWindow(control, d.state == kStateIndex ? IsKey(d, n) : editable && !IsKey(d, n));
  }
  // The grid acts on its events while the document's lines are in place.
  SysWordSetBits(kSysScrStat, kScrStatLinesReady, d.state != kStateIndex);
  GridRedraw(d.grid);
  if (d.state == kStateLines && BufferOf(d)) {
    GridShowLine(d.grid, BufferOf(d)->current());
  }
  LinesSetCurrent(d.buffer);
  FormSetCurrentField(FormOf(d).current);
}

Status Command(Doc& d, uint16_t command) {
  switch (command) {
    case kNavNew: {
      // Cancel as Esc does, except that in the index area the window is reset, not closed.
      if (d.state == kStateIndex) {
        Reset(d);
        return kOk;
      }
      const Status status = Cancel(d);
      return status == 24 ? Status(kOk) : status;
    }
    case kNavSave:
      return Save(d);
    case kNavInsert:
      return InsertLine(d);
    case kNavDelete:
      return DeleteLine(d);
    case kNavImport:
      return ImportLines(d);
    case kNavDeleteDocument:
      return DeleteDocument(d);
    case kNavPrint:
      if (!Option(d, "DOC$").empty()) d.flags ^= kFlagPrint;  // only with a print document
      return kOk;
    case kNavMode:
      if (d.state >= kStateEditing) {
        Show(MessageEntry(kIndexOnlyMessage, 1));
        return kOk;
      }
      d.flags ^= kFlagMaintenance;
      return kOk;
    case kNavFind:
      return FastFind(d);
    case kNavPageUp:
    case kNavPageDown:
      return d.state == kStateLines ? MoveLine(d, command == kNavPageUp ? -10 : 10) : Status(kOk);
    case kNavTop:
    case kNavPrevious:
    case kNavNext:
    case kNavBottom:
      if (OnTypeField(d)) {
        // TOP and BOT go to the first and the last type.
        const int steps = command == kNavTop || command == kNavBottom ? 0x7FFF : 1;
        return StepType(d, command == kNavPrevious || command == kNavTop ? -steps : steps);
      }
      return Browse(d, command);
    default:
      return kOk;
  }
}

void CloseDocument(Doc& d) {
  GridClose(d.grid);
  LinesRelease(d.buffer);
  if (d.opened_files) {
    (void)OpenSetGiveBack(d.set_depth);  // each save was synced as it was made
    for (Doc& other : Docs()) {
      if (&other != &d && other.opened_files && other.set_depth > d.set_depth) --other.set_depth;
    }
  }
  d.closing = true;
}

// Ok in a grid pad: the line being typed is taken, ON_CONFIRM$ and the completion handler run
// while the lines can be read, and the pad closes.
Status ConfirmPad(Doc& d) {
  // A click on Ok reads nothing back: the text typed into the current field is taken here.
  const uint16_t field = FormOf(d).current;
  const WinHandle control =
      CurrentWindowHost().FindControl(d.window, static_cast<uint16_t>(kIdFieldBase + field));
  if (control != kNoWindow) {
    StrAreaScope scope;
    (void)FormFieldStore(field, WinControlText(control, 0),
                         kStoreTyped);  // a refusal is met again on saving
  }
  const Status stored = StoreLine(d);
  if (!stored.ok()) return stored;
  if (LinesBuffer* b = BufferOf(d)) b->Trim();
  (void)Evaluate(ScreenOption("ON_CONFIRM$"));  // the window closes whatever it says
  if (FormOf(d).completion) FormOf(d).completion(kFormConfirmed);
  return 8;  // the window closes
}

Status DocAction(Doc& d, ActionCode action) {
  const uint8_t action_class = ActionClass(action);
  // A field is left forward only when its check passes; the keys, typed to find, have none.
  if ((action_class == kActNextField || action_class == kActRowDown) && d.state != kStateIndex) {
    const Status checked = FormFieldCheck(FormOf(d).current);
    if (!checked.ok()) {
      // The refused value is selected: what is typed next replaces it.
      WindowHost& host = CurrentWindowHost();
      const WinHandle control =
          host.FindControl(d.window, static_cast<uint16_t>(kIdFieldBase + FormOf(d).current));
      if (control != kNoWindow) host.SelectAllText(control);
      return checked;
    }
  }
  switch (action_class) {
    case kActFirstFocus:
      if (!d.key_fields.empty() && d.state == kStateIndex) FormOf(d).current = d.key_fields.front();
      return kOk;
    case kActNextField:
      return NextField(d, false);
    case kActPreviousField:
      return NextField(d, true);
    case kActRowDown:
    case kActRowUp:
      if (d.state == kStateLines) return MoveLine(d, action_class == kActRowDown ? 1 : -1);
      if (OnTypeField(d)) return StepType(d, action_class == kActRowDown ? 1 : -1);
      return NextField(d, action_class == kActRowUp);
    case kActCancel:
      return d.kind == DocumentKind::kPad ? Status(8) : Cancel(d);
    case kActEndForm:
      if (d.kind == DocumentKind::kPad) return ConfirmPad(d);
      return d.state >= kStateEditing ? Save(d) : Status(kOk);
    case kActCloseForm:
      CloseDocument(d);
      return 4;
    case kActNavigate:
      if (d.kind == DocumentKind::kPad && ActionArgument(action) == kNavConfirm) {
        return ConfirmPad(d);
      }
      return Command(d, ActionArgument(action));
    case kActFieldEntered: {
      // A click on a field: the state follows it (the lines only through the grid).
      const uint16_t field = ActionArgument(action);
      const bool leaves = field != 0 && !InRange(d, field) && d.state == kStateLines;
      const Status left = leaves ? LeaveLines(d) : Status(kOk);
      if (!left.ok()) return left;
      return AcceptDefaultAction(d.window, action);
    }
    default:
      return AcceptDefaultAction(d.window, action);
  }
}

// The line of the grid's selected row made the one edited (a document must be loaded or started
// first); the line being left is stored first.
Status SelectGridLine(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  uint16_t line = GridSelectedLine(d.grid);
  if (line == 0) line = std::max<uint16_t>(b->last(), 1);
  line = std::min<uint16_t>(
      line, static_cast<uint16_t>(std::min<int32_t>(b->last() + 1, b->max_lines())));
  if (d.state == kStateLines && line != b->current()) {
    const Status stored = StoreLine(d, true);
    if (!stored.ok()) return stored;
  }
  ShowLine(d, line);
  return kOk;
}

Status DocActionWin(WinHandle window, ActionCode action);

// The events of a document's lines grid (a pad's too): clicks, Enter and the arrows select a
// line; the right-click menu (message 0026) and the function keys give the line commands.
Status DocGridEvent(WinHandle window, uint16_t grid, uint16_t event) {
  Doc* d = DocOf(window);
  if (!d || !BufferOf(*d) || d->grid != grid || d->state == kStateIndex) return kOk;
  const bool pad = d->kind == DocumentKind::kPad;
  if (pad && d->pad_events) {
    // The caller's own handling; what it reports as failed counts as handled.
    Status status = d->pad_events(window, d->buffer, event);
    if (status.IsError()) {
      ShowStatus(status);
      status = kOk;
    }
    // The handler may have opened windows of its own: the document is looked up again.
    if (Doc* again = DocOf(window)) Display(*again);
    return status;
  }
  if (event == 100) {
    StrAreaScope scope;
    static constexpr uint16_t kMenuEvents[] = {101, 107, 106, 109};
    const uint16_t chosen = WinPopupMenu(Message(26));
    if (chosen == 0 || chosen > std::size(kMenuEvents)) return kOk;
    event = kMenuEvents[chosen - 1];
  }
  Status status = kOk;
  switch (event) {
    case 114:
      return DocActionWin(window, MakeAction(kActCancel));
    case 105:
    case 108:
    case 109:
      // Print mode, Del.Doc. and Seek belong to documents; a pad has none of them.
      if (!pad) {
        status = event == 109 ? FastFind(*d)
                              : Command(*d, event == 105 ? kNavPrint : kNavDeleteDocument);
      }
      break;
    case 110:
    case 111:
      status = d->state == kStateLines ? MoveLine(*d, event == 110 ? -10 : 10) : Status(kOk);
      break;
    case 106:
    case 107:
      // The commands act on the line of the selected row.
      status = SelectGridLine(*d);
      if (status.ok()) status = Command(*d, event == 106 ? kNavDelete : kNavInsert);
      break;
    default:  // 101, 112, 113, 115
      status = SelectGridLine(*d);
      break;
  }
  if (Doc* again = DocOf(window)) Display(*again);
  return status;
}

Status DocActionWin(WinHandle window, ActionCode action) {
  Doc* d = DocOf(window);
  if (!d) return kOk;
  Status status = kOk;
  if (d->kind == DocumentKind::kNavigation && ActionFilter() &&
      ActionFilter()(window, &action, &status)) {
    d = DocOf(window);
    if (!d) return status;
  } else {
    status = DocAction(*d, action);
  }
  if (d->closing) {
    // The native window goes with this answer; the engine window, the lines and the grid now.
    FormWindowClose(window);
    Docs().erase(Docs().begin() + (d - Docs().data()));
    return status;
  }
  // 24: the window is to close and its close request follows (126, a refused value, does not).
  if ((status & 8) && status.IsWarning()) return status;
  if (Doc* again = DocOf(window)) Display(*again);
  return status;
}

}  // namespace

void SetLineKeyRepair(LineKeyRepair repair) { documents_internal::SetKeyRepair(repair); }
void SetDocumentActionFilter(DocumentActionFilter filter) {
  documents_internal::SetActionFilter(filter);
}

bool CurrentDocumentLines(DocumentLines* lines) {
  const LinesBuffer* current = LinesCurrent();
  for (const Doc& d : Docs()) {
    if (d.kind == DocumentKind::kPad || !current || BufferOf(d) != current) continue;
    lines->window = d.window;
    lines->file = d.file;
    lines->buffer = d.buffer;
    lines->flags = d.flags;
    lines->key = d.key;
    lines->number_column = d.number_column;
    lines->deleted_number = d.deleted_number;
    return true;
  }
  return false;
}

Status DocumentReload(WinHandle window) {
  Doc* d = DocOf(window);
  if (!d || !BufferOf(*d) || d->key.empty()) return kOk;
  const Status status = ReloadLines(*d);
  if (status.ok()) Display(*d);
  return status;
}

void DocumentFlagsClear(WinHandle window, uint8_t flags) {
  if (Doc* d = DocOf(window)) d->flags &= static_cast<uint8_t>(~flags);
}

uint8_t DocumentState(WinHandle window) {
  const Doc* d = DocOf(window);
  return d ? d->state : 0;
}

Status DocumentWindow(StrRef task_line, DocumentKind kind) {
  const std::string_view task = kind == DocumentKind::kNavigation ? "LnNavMain" : "LnManMain";
  if (!RecordWindowLinksInstalled()) return ReportStatus(kFeatureRemoved, StrView(task));
  StrAreaScope scope;
  ScreenDefinition definition;
  Status status = ReadScreenDefinition(task_line, true, &definition);
  if (!status.ok()) return status;
  const uint8_t main_file =
      static_cast<uint8_t>(std::clamp(ListFieldInt(task_line, ',', 5), 0, 255));
  const uint16_t mode = ListFieldInt(task_line, ',', 7) != 0
                            ? static_cast<uint16_t>(ListFieldInt(task_line, ',', 7))
                            : kDocumentDefaultMode;
  if (main_file == 0) return ReportStatus(kBadInputData, task_line);
  // The documents toolbar fits.
  const ScreenExtent extent = ScreenDefinitionExtent(definition, 76);
  const int32_t columns = extent.columns;
  const int32_t rows = extent.rows;
  SetExtentOverride(extent);
  const std::string title = ScreenTitle(definition, MessageEntry(kTitleMessage, 1));
  WinOpenParams params{.kind = kind == DocumentKind::kNavigation ? kKindMant : kKindMantDlg,
                       .title = StrView(title)};
  TaskLinePlace(task_line, &params);
  const WinHandle window = WinOpen(params, &status);
  if (window == kNoWindow) {
    ResetExtentOverride();
    return status.ok() ? Status(kWindowsControlError) : status;
  }
  Doc d;
  d.window = window;
  d.kind = kind;
  d.extent = extent;
  d.file = main_file;
  status = ScreenFromLines(definition.lines, definition.params, definition.name, main_file);
  FormScreen* screen = status.ok() ? CurrentFormScreen() : nullptr;
  if (screen && (screen->first == 0 || screen->last < screen->first)) {
    // A document screen names its lines range.
    status = ReportStatus(kBadInputData, StrView("BOUNDS$ " + definition.name));
  }
  std::vector<LineColumn> columns_of_line;
  GridLayout layout;
  if (status.ok() && (mode & kMantOpenFiles)) {
    // The screen's files (OPEN$) with the document's file last: open for the window's life.
    std::string open = FormOption(definition.params, "OPEN$");
    const std::string last =
        Trimmed(ListField(StrView(open), ',', ListCount(StrView(open), ',')).view());
    if (Trimmed(ListField(StrView(last), ';', 1).view()) != std::to_string(main_file)) {
      open += (open.empty() ? "" : ",") + std::to_string(main_file);
    }
    d.set_depth = OpenSetDepth();
    d.opened_files = true;
    StrAreaScope open_scope;
    const Status opened = CurrentDataFileFunctions().OpenFileSet(StrView(open));
    SysWordSet(kSysIer, static_cast<int16_t>(opened.code()));
    if (opened.IsError()) status = opened;
  }
  if (status.ok()) {
    // MODE$: "ALONE", "DOCUMENT" or "NAVIGATION" (or 1, 2, 4); any other text is a document.
    const std::string mode = Upper(Trimmed(FormOption(screen->options, "MODE$")));
    d.mode = (mode == "NAVIGATION" || mode == "4") ? kModeNavigation
             : (mode == "ALONE" || mode == "1")    ? kModeAlone
                                                   : kModeDocument;
    d.first = screen->first;
    d.last = screen->last;
    FormWindow& w = *CurrentFormWindow();
    w.first = d.first;
    w.last = d.last;
    status = ScreenSetWin(0);
  }
  if (status.ok()) {
    const FormScreen& s = *screen;
    for (const uint16_t field : DocumentKeyFields(main_file)) {
      for (uint16_t n = 1; n <= s.fields.size(); ++n) {
        const FormField& f = s.fields[n - 1];
        if ((f.flags & kFieldMainFile) && f.data_field == field && !InRange(d, n))
          d.key_fields.push_back(n);
      }
    }
    for (uint16_t n = d.first; n <= d.last; ++n) {
      const FormField& f = s.fields[n - 1];
      columns_of_line.push_back(LineColumn{f.length, f.type, n, f.name,
                                           (f.flags & kFieldMainFile) ? main_file : f.data_file,
                                           f.data_field});
      layout.fields.push_back(GridField{f.column, f.width, f.type, f.name});
    }
    const uint16_t extra =
        static_cast<uint16_t>(NameList(FormOption(s.options, "LNASSIGN$")).size());
    for (uint16_t i = 0; i < extra; ++i) {
      columns_of_line.push_back(LineColumn{20, 'A', 0, "", 0, 0});
    }
    if (d.mode == kModeNavigation) {
      columns_of_line.push_back(LineColumn{6, 'N', 0, "", 0, 0});
      d.number_column = static_cast<uint16_t>(columns_of_line.size());
    }
    const FormField& first_line = s.fields[d.first - 1];
    int32_t below = rows;
    for (uint16_t n = static_cast<uint16_t>(d.last + 1); n <= s.fields.size(); ++n) {
      below = std::min(below, s.fields[n - 1].row);
    }
    layout.top_row = std::max(first_line.row - 2, 1);
    layout.left_column = std::max(first_line.column - 1, 1);
    layout.visible_rows = std::max(below - first_line.row, 1);
    layout.headings = GridHeadings(definition.lines, first_line.row - 2, layout.fields);
    layout.flags = kGridHeadingWidths;
    const int32_t max_lines = StrToInt(StrView(FormOption(s.options, "MAXLIN%")));
    status = LinesCreate(columns_of_line, static_cast<uint16_t>(std::clamp(max_lines, 0, 9999)),
                         d.mode, &d.buffer);
    if (status.ok()) {
      SysWordSet(kSysLMax, static_cast<int16_t>(LinesAt(d.buffer)->max_lines()));
      if (!GridCreate(window, layout, d.buffer, &d.grid).ok()) d.grid = kGrids;
    }
  }
  if (status.ok()) {
    const bool nav = kind == DocumentKind::kNavigation;
    status = WinToolbar(window, nav ? kLinesBar : kDocumentBar, std::size(kDocumentBar),
                        Message(nav ? kLinesCaptions : kDocumentCaptions), 0, 1, false);
  }
  if (status.ok()) {
    WindowHost& host = CurrentWindowHost();
    const CellSize cell = CurrentCellSize();
    ControlDesc bar;
    bar.kind = ControlKind::kEdit;
    bar.style = kCtlVisible | kCtlReadOnly;
    bar.parent = window;
    bar.id = kIdBottomEdit2;
    bar.rect = Rect{ColumnX(1), RowY(rows), CellsWidth(columns - kCounterWidth - 2), cell.height};
    host.CreateControl(bar, nullptr);
    bar.id = kIdBottomEdit1;
    bar.rect =
        Rect{ColumnX(columns - kCounterWidth), RowY(rows), CellsWidth(kCounterWidth), cell.height};
    host.CreateControl(bar, nullptr);
  }
  ResetExtentOverride();
  if (!status.ok()) {
    GridClose(d.grid);
    LinesRelease(d.buffer);
    if (d.opened_files)
      (void)OpenSetGiveBack(d.set_depth);  // already failing: the first failure is reported
    if (FormWindowOf(window)) FormWindowClose(window);
    WinDestroy(window);
    return status;
  }
  SetCellResolver(&LinesCellResolver);
  LinesSetCurrent(d.buffer);
  Docs().push_back(d);
  Doc& doc = Docs().back();
  (void)ScreenActionSet(&DocActionWin, nullptr);  // cannot fail: the window is current
  WinSetGridHandler(&DocGridEvent);
  status = RaiseEvent(doc, kInit);
  (void)Evaluate(Entry(ScreenOption("SET$"), 1));  // the screen's setup; defaults stay
  Reset(doc);
  WinShow(window);
  Display(doc);
  return status.ok() ? Status(kOk) : status;
}

Status LinsGridPadCreate(StrRef title, StrRef fields, uint16_t rows, uint16_t max_lines,
                         GridEventHandler events, uint16_t (*completion)(uint16_t action_class),
                         uint16_t* buffer, const std::vector<std::vector<std::string>>& initial) {
  StrAreaScope scope;
  const uint16_t visible = std::max<uint16_t>(rows, 4);
  const ScreenExtent extent{78, static_cast<uint16_t>(visible + 3), 0, 1, 1, 0};
  SetExtentOverride(extent);
  Status status = kOk;
  const WinHandle window = WinOpen({.kind = kKindGrid, .title = title}, &status);
  if (window == kNoWindow) {
    ResetExtentOverride();
    return status.ok() ? Status(kWindowsControlError) : status;
  }
  Doc d;
  d.window = window;
  d.kind = DocumentKind::kPad;
  d.pad_events = events;
  d.extent = extent;
  d.state = kStateLines;
  status = AcceptWinSelect(fields, kLayoutOneLine);
  FormScreen* screen = status.ok() ? CurrentFormScreen() : nullptr;
  std::vector<LineColumn> columns;
  GridLayout layout;
  if (screen && !screen->fields.empty()) {
    d.first = 1;
    d.last = static_cast<uint16_t>(screen->fields.size());
    CurrentFormWindow()->first = d.first;
    CurrentFormWindow()->last = d.last;
    // Side by side from the second column, each as wide as its type code says.
    int32_t column = 2;
    for (uint16_t n = 1; n <= d.last; ++n) {
      FormField& f = screen->fields[n - 1];
      f.column = column;
      f.width = f.length;
      std::string heading = Trimmed(f.label);
      if (!heading.empty() && heading.back() == ':') heading.pop_back();
      columns.push_back(LineColumn{f.length, f.type, n, f.name, 0, 0});
      layout.fields.push_back(GridField{column, f.length, f.type, f.name});
      layout.headings.push_back(heading);
      column += std::max<int32_t>(f.length, static_cast<int32_t>(heading.size())) + 1;
    }
    layout.top_row = 1;
    layout.left_column = 1;
    layout.visible_rows = visible;
    layout.flags = kGridHeadingWidths;
    status = LinesCreate(columns, max_lines, kModeAlone, &d.buffer);
  } else if (status.ok()) {
    status = ReportStatus(kBadInputData, fields);
  }
  if (status.ok()) status = GridCreate(window, layout, d.buffer, &d.grid);
  if (status.ok()) {
    ControlDesc ok;
    ok.kind = ControlKind::kButton;
    ok.style = kCtlVisible | kCtlTabStop;
    ok.parent = window;
    ok.id = kIdOk;
    ok.rect = Rect{ColumnX(2), RowY(visible + 2), CellsWidth(6), CurrentCellSize().height};
    ok.text = StrLit("OK");
    CurrentWindowHost().CreateControl(ok, &status);
  }
  ResetExtentOverride();
  if (!status.ok()) {
    GridClose(d.grid);
    LinesRelease(d.buffer);
    if (FormWindowOf(window)) FormWindowClose(window);
    WinDestroy(window);
    return status;
  }
  LinesBuffer& b = *LinesAt(d.buffer);
  if (rows > 0)
    (void)b.SetCell(std::min(rows, b.max_lines()), 1, "");  // within the buffer's bounds
  for (size_t n = 0; n < initial.size() && n < b.max_lines(); ++n) {
    for (size_t c = 0; c < initial[n].size() && c < b.column_count(); ++c) {
      (void)b.SetCell(static_cast<int32_t>(n + 1), static_cast<uint16_t>(c + 1),
                      initial[n][c]);  // within the buffer's bounds
    }
  }
  b.SetFlag(kLinesChanged, false);
  SetCellResolver(&LinesCellResolver);
  LinesSetCurrent(d.buffer);
  Docs().push_back(d);
  Doc& pad = Docs().back();
  (void)ScreenActionSet(&DocActionWin, completion);  // cannot fail: the window is current
  WinSetGridHandler(&DocGridEvent);
  WinShow(window);
  ShowLine(pad, 1);
  Display(pad);
  *buffer = pad.buffer;
  return kOk;
}

}  // namespace engine
