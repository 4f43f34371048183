// The FileTrans task: preparing a transfer with the user, saving it, and running saved ones.
#include "engine/transfer/transfer_task.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/core/whole_file.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/relational_update.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/transfer/transfer_run.h"
#include "engine/transfer/transfer_summary.h"
#include "engine/ui/accept_form.h"
#include "engine/ui/file_dialog.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/select_window.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

// Pops the definition just read: its slot is there, so this cannot fail.
void DropReadDefinition() { (void)DropDefinition(); }

constexpr uint16_t kMsgNoMode = 52;
constexpr uint16_t kMsgNameForm = 56;
constexpr uint16_t kMsgBoundLabels = 80;  // items 4 and 5: "(From)", "(To)  "
constexpr uint16_t kMsgTableSelection = 85;
constexpr uint16_t kMsgLimitFields = 86;
constexpr uint16_t kMsgRelational = 87;
constexpr uint16_t kMsgTargetFile = 88;
constexpr uint16_t kMsgLayouts = 89;  // record images, fixed-width lines, CSV, list
constexpr uint16_t kMsgRelationalForm = 94;
constexpr uint16_t kMsgTargetForm = 95;
constexpr uint16_t kMsgSaveQuestion = 97;
constexpr uint16_t kMsgSelector = 98;
constexpr uint16_t kMsgUpdateExpression = 99;
constexpr uint16_t kMsgUpdateForm = 100;
constexpr uint16_t kMsgNoneSaved = 109;
constexpr uint16_t kMsgFieldsToTake = 133;
constexpr uint16_t kMsgNameNeeded = 134;
constexpr uint16_t kMsgNameTaken = 135;
constexpr uint16_t kMsgNameRefused = 136;
constexpr uint16_t kMsgKinds = 138;  // export, import, change, deletion, count, transfer
constexpr uint16_t kMsgSavedEntry = 139;
constexpr uint16_t kMsgNoSuchFile = 140;
constexpr uint16_t kMsgSaveAs = 141;
constexpr uint16_t kMsgDialectTitle = 147;
constexpr uint16_t kMsgDialectsExport = 148;  // spreadsheet, plain
constexpr uint16_t kMsgDialectsImport = 149;  // as the file shows it, spreadsheet, plain

constexpr uint16_t kLimitFieldsShown = 8;
constexpr auto kProgressDelay = std::chrono::milliseconds(150);
constexpr uint16_t kMostTransactions = 99;

// Field n of a form's values list, unquoted and trimmed.
std::string FormValue(const AcceptResult& result, uint16_t n) {
  StrAreaScope scope;
  return ToString(StrUnquote(StrTrim(ListField(StrView(result.values), ',', n), kTrimBoth)));
}

// A form of one input under a title; its first value.
Status AskOne(StrRef title, StrRef form, std::string* value) {
  const AcceptResult result = AcceptForm(title, form);
  if (!result.status.ok()) return result.status;
  *value = FormValue(result, 1);
  return kOk;
}

// Shows a refusal in the user's words (titled "Please check").
void Refuse(uint16_t message, const std::string& detail) {
  StrAreaScope scope;
  const StrRef text =
      StrFormat(Message(message).len + detail.size(), Message(message), {StrView(detail)});
  ShowStatus(ReportStatus(kBadUserData, text));
}

// Picks an entry of a comma list in the selection window: its number, 0 when the user stops.
uint16_t Pick(StrRef title, StrRef entries) {
  // A popup with no other window open (a task of a script) is no request to quit when it closes.
  const bool alone = StackCount() == 0 && !WinQuitRequested();
  const uint16_t picked = WinSelect(title, entries, kSelectPopup | kSelectListBox);
  if (picked != 0 && WinKind(WinTop()) == kKindPopup) WinDestroy(WinTop());
  if (alone) WinCancelQuit();
  return picked;
}

// The data file of an interactive transfer: the one named, or the user's pick among the files'
// captions.
Status ChooseDataFile(StrRef named, uint8_t* file) {
  StrAreaScope scope;
  const StrRef name = StrTrim(named, kTrimBoth);
  if (!name.empty()) {
    *file = FileByName(name);
    if (*file == 0 || *file > FileCount()) {
      return ReportStatus(kBadInputData, StrFormat(Message(kMsgNoSuchFile).len + name.len,
                                                   Message(kMsgNoSuchFile), {name}));
    }
    return kOk;
  }
  const StrRef captions = FileCaptionList();
  if (captions.IsStatus()) return StrCheck(captions);
  const uint16_t picked = Pick(Message(kMsgTableSelection), captions);
  if (picked == 0) return kUserCanceled;
  *file = static_cast<uint8_t>(picked);
  return kOk;
}

// The letters of the bounds fields: the task's third item, or the user's in a form with one
// input for each of the first fields of the file.
Status BoundLetters(uint8_t file, StrRef item, std::string* letters) {
  StrAreaScope scope;
  if (!TrimBlanks(item.view()).empty()) {
    const StrRef value = EvalText(item);
    if (value.IsStatus()) return StrCheck(value);
    *letters = ToString(value);
    return kOk;
  }
  std::string form;
  const uint16_t shown = std::min<uint16_t>(FieldCount(file), kLimitFieldsShown);
  for (uint16_t f = 1; f <= shown; ++f) {
    form += (f > 1 ? ",'" : "'") + FieldCaptionLabel(file, f) + ":':'A1'";
  }
  const AcceptResult result = AcceptForm(Message(kMsgLimitFields), StrView(form));
  if (!result.status.ok()) return result.status;
  letters->clear();
  for (uint16_t f = 1; f <= shown; ++f) letters->append((f > 1 ? "," : "") + FormValue(result, f));
  return kOk;
}

// The fields an export writes or an import reads, in a form of one yes/no input per field (1
// takes it, 0 leaves it out). STRUCT$ lists the chosen fields; empty when all are.
Status ChooseFields(uint8_t file, std::string* structure) {
  std::string form;
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    form += (f > 1 ? ",'" : "'") + FieldCaptionLabel(file, f) + ":':'N1'::'1'";
  }
  const AcceptResult result = AcceptForm(Message(kMsgFieldsToTake), StrView(form));
  if (!result.status.ok()) return result.status;
  std::string chosen;
  bool all = true;
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    if (StrToInt(StrView(FormValue(result, f))) == 0) {
      all = false;
      continue;
    }
    StrAreaScope scope;
    chosen += (chosen.empty() ? "" : ",") + ToString(FieldName(file, f)) + "{" +
              std::to_string(file) + "}";
  }
  if (chosen.empty()) return kUserCanceled;
  *structure = all ? std::string() : chosen;
  return kOk;
}

// How a CSV file is written, picked by the user: SPREADSHEET or PLAIN, or for an import AUTO (as
// the file shows it).
Status ChooseDialect(bool import, std::string* dialect) {
  StrAreaScope scope;
  const uint16_t picked =
      Pick(Message(kMsgDialectTitle), Message(import ? kMsgDialectsImport : kMsgDialectsExport));
  if (picked == 0) return kUserCanceled;
  static constexpr const char* kExport[] = {"SPREADSHEET", "PLAIN"};
  static constexpr const char* kImport[] = {"AUTO", "SPREADSHEET", "PLAIN"};
  *dialect = import ? kImport[std::min<uint16_t>(picked, 3) - 1]
                    : kExport[std::min<uint16_t>(picked, 2) - 1];
  return kOk;
}

// The external file of a run that names none: chosen in the file dialog, then confirmed in the
// form of message 0095 (an export also says whether it adds to the file's end).
Status ChooseExternalFile(uint16_t* mode, std::string* target) {
  const bool import = *mode & kTransImport;
  const std::string chosen = ChooseFile(!import, 0);
  if (chosen.empty()) return kUserCanceled;
  const std::string absolute = CurrentFileSystem().AbsoluteName(chosen);
  StrAreaScope scope;
  StrRef form = StrFormat(512, Message(kMsgTargetForm), {StrView(absolute)});
  if (import) form = ListField(form, ',', 1);
  const AcceptResult result = AcceptForm(Message(kMsgTargetFile), form);
  if (!result.status.ok()) return result.status;
  *target = ToString(ListFieldValue(ListField(StrView(result.values), ',', 1)));
  if (!import && StrToInt(StrView(FormValue(result, 2))) != 0) *mode |= kTransAppend;
  return target->empty() ? Status(kUserCanceled) : Status(kOk);
}

// Runs a transfer with its progress window and says what it did.
Status RunAndReport(TransferRequest& request) {
  if ((request.mode & kTransExternFile) && request.target.empty()) {
    const Status chosen = ChooseExternalFile(&request.mode, &request.target);
    if (!chosen.ok()) return chosen;
  }
  // The progress window shows up once the transfer has run for a moment: a short one finishes
  // without it (and leaves keys typed ahead to the windows that follow).
  auto last = std::chrono::steady_clock::now();
  const auto due = [&last] {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kProgressDelay) return false;
    last = now;
    return true;
  };
  request.record = [&due](StrRef key) { return due() ? ProgressText(key) : Status(kOk); };
  request.read = [&due](uint64_t, uint64_t) { return due() ? ProgressCheck() : Status(kOk); };
  TransferCounts counts;
  Status status = TransferRun(request, &counts);
  ProgressClose();
  if (status == kUserCanceled || (request.mode & kTransBatchMode)) return status;
  if (status == kDetailOnly) {
    // A count: its message is the answer.
    ShowMessage(DetailText(), StrLit(""), kBoxInformation);
    DetailClear();
    return kOk;
  }
  if (status.ok() || status == kOutOfData) {
    const std::string summary = TransferSummary(request.mode, request.target, counts);
    ShowMessage(StrView(summary), StrLit(""), kBoxInformation);
    return kOk;
  }
  ShowStatus(status);
  return status;
}

// Offers to save a prepared transfer; the name is asked until it is free or the user stops (Esc
// on the name: not saved, the transfer runs all the same).
void OfferSave(uint16_t mode, const std::string& params) {
  if (!AskYes(Message(kMsgSaveQuestion))) return;
  const std::string path = DefaultTransactionsFile();
  for (;;) {
    std::string name;
    if (!AskOne(Message(kMsgSaveAs), Message(kMsgNameForm), &name).ok()) return;
    if (TrimBlanks(name).empty()) {
      Refuse(kMsgNameNeeded, "");
      continue;
    }
    const Status status = SaveTransaction(path, name, mode, params);
    DetailClear();
    if (status == kFileExist || status == kBadInputData) {
      Refuse(status == kFileExist ? kMsgNameTaken : kMsgNameRefused, std::string(TrimBlanks(name)));
      continue;
    }
    if (!status.ok()) ShowStatus(status);
    return;
  }
}

// Prepares a transfer of mode word `mode` with the user, offers to save it and runs it.
Status PrepareAndRun(uint16_t mode, StrRef file_item, StrRef letters_item) {
  uint8_t file = 0;
  Status status = ChooseDataFile(file_item, &file);
  if (!status.ok()) return status;
  SysWordSet(kSysCurFil, file);
  std::string params;
  {
    StrAreaScope scope;
    status = AddSetting(&params, "FILE", FileBaseName(file).view());
  }
  std::string letters;
  if (status.ok()) status = BoundLetters(file, letters_item, &letters);
  if (!status.ok()) return status;
  {
    StrAreaScope scope;
    const BoundsFields bounds = BoundsForm(file, StrView(letters));
    if (!bounds.form.empty()) status = AddSetting(&params, "ACBOUND$", bounds.form);
    if (status.ok()) status = AddSetting(&params, "INDEX$", std::to_string(bounds.key));
  }
  if (status.ok() && (mode & kTransExternFile)) {
    std::string structure;
    status = ChooseFields(file, &structure);
    if (status.ok()) status = AddSetting(&params, "STRUCT$", structure);
    if (status.ok() && (mode & kTransDelimited)) {
      std::string dialect;
      status = ChooseDialect(mode & kTransImport, &dialect);
      if (status.ok()) status = AddSetting(&params, "DIALECT$", dialect);
    }
  }
  if (status.ok() &&
      !(mode & (kTransUpdate | kTransExternFile | kTransDeleting | kTransIndexChk))) {
    std::string expression;
    status = AskOne(Message(kMsgUpdateExpression), Message(kMsgUpdateForm), &expression);
    if (status.ok()) status = AddSetting(&params, "WREXP$", expression);
  }
  if (status.ok() && (mode & (kTransUpdate | kTransExternFile))) {
    std::string relational;
    status = AskOne(Message(kMsgRelational), Message(kMsgRelationalForm), &relational);
    const bool keep = StrToInt(StrView(relational)) != 0;
    if (status.ok()) status = AddSetting(&params, "TRIGGER$", keep ? "ENABLE" : "DISABLE");
  }
  if (!status.ok()) return status;
  if (!(mode & kTransBatchMode)) OfferSave(mode, params);
  TransferRequest request;
  request.params = params;
  request.mode = mode;
  return RunAndReport(request);
}

// Runs transaction k of the transactions file `path`.
Status RunSaved(StrRef path, uint16_t k) {
  TransferRequest request;
  {
    StrAreaScope scope;
    const Status status = ReadDefinition(path, k, kDefPpn, ':');
    if (!status.ok()) return status;
    request.params = ToString(SlotLast(kGroupDefinitionStack));
    DropReadDefinition();
  }
  StrAreaScope scope;
  const StrRef params = StrView(request.params);
  request.name = std::string(path.view().substr(path.view().find_last_of('/') + 1));
  request.mode = static_cast<uint16_t>(
      StrToInt(ParamValue(params, StrLit("TRANSPARMSMODE%"), kParamUnquoted)));
  if (request.mode == 0) return ReportStatus(kBadUserData, Message(kMsgNoMode));
  request.target =
      std::string(TrimBlanks(ParamValue(params, StrLit("TARGET$"), kParamUnquoted).view()));
  const std::string open(TrimBlanks(ParamValue(params, StrLit("OPEN$"), kParamUnquoted).view()));
  const std::string relations(
      TrimBlanks(ParamValue(params, StrLit("RELOPT%"), kParamUnquoted).view()));
  Status status = open.empty() ? Status(kOk) : OpenFileSet(StrView(open));
  if (!status.ok()) return status;
  const uint8_t file = static_cast<uint8_t>(SysWord(kSysCurFil));
  const uint16_t level = SlotCount(kGroupRelUpdates);
  const bool load = !relations.empty() && file != 0 && !RelupLoaded(file);
  if (!relations.empty()) {
    // The transaction's relational updates stay active for its run.
    request.params = "TRIGGER$=\"ENABLE\":" + request.params;
    if (load) status = RelupLoad(file, StrView(relations));
  }
  if (status.ok()) status = RunAndReport(request);
  if (load) RelupUnload(file, level);
  if (!open.empty()) {
    const Status restored = OpenFileSet(StrLit("RESTORE"));
    if (status.ok()) status = restored;
  }
  return status;
}

// What the selector shows of saved transaction k: its name, what it does and to which data file
// ("prices: export of Items (CSV)").
std::string SavedEntry(StrRef path, uint16_t k, const std::string& name) {
  StrAreaScope scope;
  std::string params;
  if (ReadDefinition(path, k, kDefPpn, ':').ok()) {
    params = ToString(SlotLast(kGroupDefinitionStack));
    DropReadDefinition();
  }
  DetailClear();
  const StrRef text = StrView(params);
  const uint16_t mode =
      static_cast<uint16_t>(StrToInt(ParamValue(text, StrLit("TRANSPARMSMODE%"), kParamUnquoted)));
  const StrRef file_name = StrTrim(ParamValue(text, StrLit("FILE"), kParamUnquoted), kTrimBoth);
  const uint8_t file = file_name.empty() ? 0 : FileByName(file_name);
  const uint16_t kind = (mode & kTransExternFile) ? ((mode & kTransImport) ? 2 : 1)
                        : (mode & kTransIndexChk) ? 5
                        : (mode & kTransDeleting) ? 4
                        : mode != 0               ? 3
                                                  : 6;
  const std::string what = ToString(StrTrim(ListField(Message(kMsgKinds), ',', kind), kTrimBoth));
  const std::string caption =
      file != 0 && file <= FileCount() ? ToString(FileCaption(file)) : ToString(file_name);
  std::string entry =
      ToString(StrFormat(256 + name.size() + caption.size(), Message(kMsgSavedEntry),
                         {StrView(name), StrView(what), StrView(caption)}));
  if (mode & kTransExternFile) {
    const uint16_t layout = (mode & kTransHumanRead)   ? 4
                            : (mode & kTransDelimited) ? 3
                            : (mode & kTransStream)    ? 2
                                                       : 1;
    entry +=
        " (" + ToString(StrTrim(ListField(Message(kMsgLayouts), ',', layout), kTrimBoth)) + ")";
  }
  std::erase(entry, ',');
  return entry;
}

// Offers the transactions of a file until the user stops.
Status ChooseAndRun(StrRef named) {
  std::string path;
  {
    StrAreaScope scope;
    const StrRef name = StrTrim(named, kTrimBoth);
    path = name.empty() ? DefaultTransactionsFile()
                        : ToString(HasExtension(name) ? name : DefFileName(name, kDefPpn));
  }
  for (;;) {
    std::string names;
    {
      StrAreaScope scope;
      if (ReadDefinition(StrView(path), 0, kDefPpn, ':').ok()) {
        names =
            ToString(ParamValue(SlotLast(kGroupDefinitionStack), StrLit("FD$"), kParamUnquoted));
        DropReadDefinition();
      }
      DetailClear();
    }
    if (TrimBlanks(names).empty()) {
      ShowMessage(Message(kMsgNoneSaved), Message(kMsgSelector), kBoxInformation);
      return kOutOfData;
    }
    const uint16_t count = ListCount(StrView(names), ',');
    std::string entries;
    for (uint16_t k = 1; k <= count; ++k) {
      StrAreaScope scope;
      const std::string name = ToString(StrTrim(ListField(StrView(names), ',', k), kTrimBoth));
      entries += (k > 1 ? "," : "") + SavedEntry(StrView(path), k, name);
    }
    StrAreaScope scope;
    const uint16_t picked = Pick(Message(kMsgSelector), StrView(entries));
    if (picked == 0) return kOk;
    if (picked > count) return kBadInputData;
    const Status status = RunSaved(StrView(path), picked);
    if (status.IsError() && status != kUserCanceled) ShowStatus(status);
  }
}

}  // namespace

std::string DefaultTransactionsFile() {
  StrAreaScope scope;
  const std::string name = ToString(AppPrefix()) + "trans.ppn";
  return ToString(JoinFolder(ExpandPath(StrLit("%APPPATH_DATA%")), StrView(name)));
}

BoundsFields BoundsForm(uint8_t file, StrRef letters) {
  BoundsFields bounds;
  uint16_t first = 0;
  bool first_ranges = false;
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    StrAreaScope scope;
    const StrRef letter = StrTrim(ListField(letters, ',', f), kTrimBoth);
    const char c = letter.empty() ? ' ' : static_cast<char>(std::toupper(letter.byte(0)));
    if (c != 'L' && c != 'S') continue;
    const FieldDef def = FieldDefOf(file, f);
    const StrRef name = FieldName(file, f);
    const StrRef type = StrView(std::string_view(&def.type, 1));
    const std::string width_text = std::to_string(def.length);
    const StrRef width = StrView(width_text);
    // A text field's value keeps its trailing blanks: it is compared without them, so that a
    // To bound or a selection takes the record that holds just what was typed.
    const std::string field =
        def.type == 'A' ? "FN$TRIM(" + ToString(name) + "{})" : ToString(name) + "{}";
    const std::string caption = FieldCaptionLabel(file, f);
    const auto input = [&](StrRef label, StrRef comparison) {
      const StrRef text =
          StrFormat(512, StrLit("'%s%s:':'%s%s':%s%s"),
                    {StrView(caption), label, type, width, StrView(field), comparison});
      bounds.form += (bounds.form.empty() ? "" : ",") + ToString(text);
    };
    if (c == 'L') {
      const std::string from = " " + ToString(ListField(Message(kMsgBoundLabels), ',', 4));
      const std::string to = " " + ToString(ListField(Message(kMsgBoundLabels), ',', 5));
      input(StrView(from), StrLit(">="));
      input(StrView(to), StrLit("<="));
    } else {
      input(StrLit(""), StrLit("=="));
    }
    if (first == 0) {
      first = f;
      // Typed bounds are compared with the key's text only for text fields; others are selected
      // by the form's condition alone.
      first_ranges = c == 'L' && def.type == 'A';
    }
  }
  if (first_ranges) bounds.key = KeyByFirstField(file, first);
  return bounds;
}

Status AddSetting(std::string* text, std::string_view name, std::string_view value) {
  if (TrimBlanks(value).empty()) return kOk;
  const bool double_quote = value.find('"') != std::string_view::npos;
  if (double_quote && value.find('\'') != std::string_view::npos) {
    return ReportStatus(kBadInputData, StrView(name));
  }
  const char quote = double_quote ? '\'' : '"';
  if (!text->empty()) text->push_back(':');
  text->append(name).append("=").append(1, quote).append(value).append(1, quote);
  return kOk;
}

Status SaveTransaction(const std::string& path, const std::string& name, uint16_t mode,
                       const std::string& params) {
  const std::string_view trimmed = TrimBlanks(name);
  if (trimmed.empty() || trimmed.find_first_of(",'\"") != std::string_view::npos) {
    return ReportStatus(kBadInputData, StrView(name));
  }
  std::string names;
  {
    StrAreaScope scope;
    if (ReadDefinition(StrView(path), 0, kDefPpn, ':').ok()) {
      names = ToString(ParamValue(SlotLast(kGroupDefinitionStack), StrLit("FD$"), kParamUnquoted));
      DropReadDefinition();
    }
    DetailClear();
    names = std::string(TrimBlanks(names));
    if (ListFind(StrView(names), ',', StrView(trimmed)) != 0) {
      return ReportStatus(kFileExist, StrView(trimmed));
    }
  }
  StrAreaScope scope;
  const size_t folder = path.find_last_of("/\\");
  if (folder != std::string::npos && folder > 0) {
    // A folder that cannot be made fails the write below, which names the file.
    (void)MakeFolderChain(CurrentFileSystem(), std::string_view(path).substr(0, folder));
  }
  const uint16_t k = static_cast<uint16_t>(ListCount(StrView(names), ',') + 1);
  if (k > kMostTransactions) return ReportStatus(kDataOutBound, StrView(path));
  const std::string list =
      names.empty() ? std::string(trimmed) : names + "," + std::string(trimmed);
  std::string record = "TRANSPARMSMODE%=" + std::to_string(mode);
  if (!params.empty()) record += ":" + params;
  // The record first, then the list that names it: a failure in between leaves a record no list
  // names, never a name without its record.
  Status status = QueueDefinitionText(kDefPpn, StrView(record), k);
  if (status.ok()) status = ReplaceDefinitionRecord(StrView(path), kDefPpn, k);
  if (status.ok()) status = QueueDefinitionText(kDefPpn, StrView("FD$=\"" + list + "\""), 0);
  if (status.ok()) status = ReplaceDefinitionRecord(StrView(path), kDefPpn, 0);
  SlotDropAll(kGroupQueueA);
  return status;
}

namespace {

Status Task(StrRef text) {
  StrAreaScope scope;
  const StrRef word = StrTrim(ListField(text, ',', 1), kTrimBoth);
  Status status = kOk;
  const uint16_t mode = word.empty() ? 0 : static_cast<uint16_t>(EvalInteger(word, &status));
  if (!status.ok()) return status;
  if (mode != 0) {
    return PrepareAndRun(mode, ListField(text, ',', 2), ListField(text, ',', 3));
  }
  return ChooseAndRun(ListField(text, ',', 2));
}

}  // namespace

// A cancel, or a selector with nothing to offer, is no failure of the task.
Status FileTransTask(StrRef text) {
  const Status status = Task(text);
  return status == kUserCanceled || status == kOutOfData ? Status(kOk) : status;
}

}  // namespace engine
