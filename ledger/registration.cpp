// The registration of a document as a journal entry (hook slots 13 and 14): when the form that
// confirms it is accepted, the entry shown in the journal window below (or, from the menu, a new
// entry) is written from the form's task parameters (the "ACC," ones into the journal, the "REGIS."
// ones into the register, file 6). Everything is checked before the first record changes, and the
// whole registration is one change through the rollback log: a failure leaves the journal and the
// register as they were.
#include <functional>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/record_windows/documents.h"
#include "engine/ui/forms.h"
#include "ledger/account_balance.h"
#include "ledger/entry_order.h"
#include "ledger/journal_accounts.h"
#include "ledger/journal_window.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/relation_lists.h"
#include "ledger/year_close.h"
#include "modules/payments/payment_schedule.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr StrRef kWindowCheck = engine::StrLit("AcRegistryOperDev");
constexpr StrRef kContexts = engine::StrLit("ACC,REGIS");
constexpr std::string_view kEntryInUse = "The journal has this entry already: ";
constexpr uint16_t kParamRelopt = engine::TaskParamNumber("RELOPT%");
constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamUntil = engine::TaskParamNumber("EOT_EXP$");
constexpr uint16_t kParamWindows = engine::TaskParamNumber("WINDOWS$");

std::string Param(uint16_t n) {
  engine::StrAreaScope scope;
  const StrRef value = engine::TaskParam(n, 0);
  return value.IsStatus() ? std::string() : std::string(value.view());
}

// The parameters of one step ("ACC." with _AUX 1, "REGIS." with _AUX 2).
struct Step {
  uint8_t file = 0;
  std::string start, step, record, until, relopt;
};

Step ReadStep(uint8_t file, int16_t aux) {
  engine::SysWordSet(engine::kSysAux, aux);
  Step s{file,
         Param(kParamSet),
         Param(engine::kParamReadCondition),
         Param(kParamWrite),
         Param(kParamUntil),
         Param(kParamRelopt)};
  return s;
}

std::string KeyPrefix(uint8_t file, uint16_t half, uint16_t length) {
  engine::StrAreaScope scope;
  const StrRef record = engine::BufferGet(file, half);
  if (record.IsStatus()) return {};
  return std::string(engine::KeyValue(file, 1, record).view()).substr(0, length);
}

uint16_t PrefixLength(uint8_t file) {
  const engine::KeySegments segments = engine::KeySegmentsOf(file, 1);
  return segments.count < 2 ? 0
                            : engine::KeyLength(file, 1, static_cast<uint16_t>(segments.count - 1));
}

// The records whose key 1 begins with the prefix, deleted (with their relational updates undone
// when `relations` is given).
Status DeleteEntry(uint8_t file, const std::string& prefix, const std::string* relations) {
  for (;;) {
    Status status = engine::KeyFind(file, 1, engine::StrView(prefix), 0);
    if (status.IsError()) return status;
    if (status != engine::kFound ||
        !KeyPrefix(file, engine::kHalfCurrent, 0xFFFF).starts_with(prefix)) {
      return engine::kOk;
    }
    if (relations) {
      std::string list;
      status = RelationList(file, *relations, &list);
      if (status.ok()) {
        status = engine::SaveWithRelations(engine::kSaveDelete, file, engine::StrView(list),
                                           engine::StrLit(""));
      }
    } else {
      status = engine::RecordDelete(file, 0);
    }
    if (status.IsError()) return status;
  }
}

// Whether the register holds records of the entry: only then was it registered before, and only
// then are the journal's lines of that entry replaced (an entry typed by hand is never taken out).
bool Registered(const std::string& prefix) {
  const Status status = engine::KeyFind(kFileRegister, 1, engine::StrView(prefix), 0);
  return status == engine::kFound &&
         KeyPrefix(kFileRegister, engine::kHalfCurrent, 0xFFFF).starts_with(prefix);
}

Status Insert(const Step& s, uint32_t* count) {
  std::string list;
  if (s.file == kFileJournal) {
    const Status status = RelationList(s.file, s.relopt, &list);
    if (!status.ok()) return status;
  }
  const auto nothing = []() { return Status(engine::kOk); };
  const std::function<Status()> checked =
      s.file == kFileJournal ? std::function<Status()>(LinePostsToTheChart) : nothing;
  return engine::InsertWhile(s.file, engine::StrView(s.start), engine::StrView(s.step),
                             engine::StrView(s.record), engine::StrView(list),
                             engine::StrView(s.until), checked, nothing, count);
}

// The document's payment schedule, kept first when the condition of entry 1 of WINDOWS$ (its last
// ';' item) holds: PaymentsMaintenance with the entry's first ';' item, unquoted. An entry of one
// item has no condition. A cancelled schedule (122) stops the registration like any failure.
Status PaymentSchedule() {
  engine::StrAreaScope scope;
  const StrRef entry = engine::StrTrim(engine::TaskParam(kParamWindows, 1), engine::kTrimBoth);
  if (entry.IsStatus() || entry.empty()) return engine::kOk;
  const uint16_t items = engine::ListCount(entry, ';');
  if (items > 1) {
    bool holds = false;
    const Status status = engine::EvalCondition(
        engine::StrTrim(engine::ListField(entry, ';', items), engine::kTrimBoth), &holds);
    if (!status.ok()) return status;
    if (!holds) return engine::kOk;
  }
  return payments::PaymentsMaintenance(
      engine::StrUnquote(engine::StrTrim(engine::ListField(entry, ';', 1), engine::kTrimBoth)));
}

// The entry just written holds only the lines the registration wrote: an entry number that lines
// typed by hand (or another registration) already use is refused, and the change is taken back,
// so no journal key is written twice.
Status EntryIsItsOwn(uint16_t length, uint32_t inserted) {
  const std::string prefix = KeyPrefix(kFileJournal, engine::kHalfCurrent, length);
  uint32_t lines = 0;
  Status status = engine::KeyFind(kFileJournal, 1, engine::StrView(prefix), 0);
  while (status == engine::kFound &&
         KeyPrefix(kFileJournal, engine::kHalfCurrent, 0xFFFF).starts_with(prefix)) {
    ++lines;
    status = engine::KeyStep(kFileJournal, engine::kStepNext);
  }
  if (status.IsError()) return status;
  if (lines == inserted) return engine::kOk;
  return engine::ReportStatus(engine::kBadInputData,
                              engine::StrView(std::string(kEntryInUse) + prefix));
}

// Every field of the form passes its check.
Status FormChecked() {
  const engine::FormScreen* screen = engine::CurrentFormScreen();
  for (uint16_t n = 1; screen && n <= screen->fields.size(); ++n) {
    const Status status = engine::FormFieldCheck(n);
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

// An entry's key prefix (its date and number) as the user reads it.
std::string ShownEntry(const std::string& prefix) {
  if (prefix.size() < 8) return prefix;
  return std::string(engine::TrimBlanks(std::string_view(prefix).substr(8))) + " of " +
         ShownDate(prefix.substr(0, 8));
}

// The registration's change: the old entry out, the journal's and the register's records in, one
// change through the rollback log. *written names the entry written.
Status RegisterEntry(bool window, std::string* written) {
  Status status = engine::kOk;
  // A registration made before (the journal's read copy, in the window) is replaced.
  const uint16_t length = PrefixLength(kFileJournal);
  const std::string old_prefix =
      window ? KeyPrefix(kFileJournal, engine::kHalfRead, length) : std::string();
  if (length == 0) return engine::ReportStatus(engine::kBadInputData, kWindowCheck);
  // The steps' parameters under the "ACC,REGIS" contexts, read before anything changes.
  const int16_t aux = engine::SysWord(engine::kSysAux);
  std::string contexts;
  {
    engine::StrAreaScope scope;
    const StrRef saved = engine::SlotGet(engine::kGroupDiagnostics, engine::kDiagContextNames);
    if (!saved.IsStatus()) contexts.assign(saved.view());
    status = engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames, kContexts);
  }
  const Step journal = ReadStep(kFileJournal, 1);
  const Step regis = ReadStep(kFileRegister, 2);
  engine::SysWordSet(engine::kSysAux, aux);
  if (status.ok() && engine::TrimBlanks(journal.record).empty()) {
    status = engine::ReportStatus(engine::kBadInputData, engine::StrLit("ACC.WR_EXP$"));
  }
  uint32_t inserted = 0;
  // The payments file stays open until the change ends: closed inside it, its index would be
  // written with lines that a rollback takes out of the data file again.
  const bool payments_opened = status.ok() && !engine::FileIsOpen(kFilePayments);
  if (payments_opened) status = engine::FileOpen(kFilePayments, 0);
  if (status.ok()) {
    engine::TransactionBegin();
    // The schedule is part of the change: a later failure takes it back with the entry.
    status = PaymentSchedule();
    // A registration made before is taken out first: the register's records and the entry's lines.
    const std::string relations = Param(kParamRelopt);
    if (status.ok() && !engine::TrimBlanks(old_prefix).empty() && Registered(old_prefix)) {
      status = DeleteEntry(kFileRegister, old_prefix, nullptr);
      if (status.ok()) status = DeleteEntry(kFileJournal, old_prefix, &relations);
    }
    if (status.ok()) {
      engine::SysWordSet(engine::kSysAux, 1);
      status = Insert(journal, &inserted);
      if (status.ok()) *written = ShownEntry(KeyPrefix(kFileJournal, engine::kHalfCurrent, length));
    }
    if (status.ok() && inserted > 0) status = EntryIsItsOwn(length, inserted);
    if (status.ok()) {
      uint32_t registered = 0;
      engine::SysWordSet(engine::kSysAux, 2);
      status = Insert(regis, &registered);
    }
    engine::SysWordSet(engine::kSysAux, aux);
    status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  }
  if (payments_opened && engine::FileIsOpen(kFilePayments)) {
    const Status closed = engine::FileClose(kFilePayments);
    if (status.ok()) status = closed;
  }
  {
    engine::StrAreaScope scope;
    // Diagnostics only.
    (void)engine::SlotSet(engine::kGroupDiagnostics, engine::kDiagContextNames,
                          engine::StrView(contexts));
  }
  if (status == engine::kUserCanceled) engine::ShowStatus(status);  // nothing registered
  return status;
}

Status Register() {
  // From the journal window the entry it shows is written anew; from the menu, with no journal
  // window, a new entry is written and the books are opened for it.
  engine::DocumentLines doc;
  const bool window = engine::CurrentDocumentLines(&doc) && doc.file == kFileJournal;
  Status status = FormChecked();
  if (!status.ok()) return status;
  WritableBooks books;
  if (!books.status().ok()) return books.status();
  const bool register_opened = !engine::FileIsOpen(kFileRegister);
  if (register_opened) {
    status = engine::FileOpen(kFileRegister, 0);
    if (!status.ok()) return status;
  }
  std::string written;
  status = RegisterEntry(window, &written);
  if (register_opened && engine::FileIsOpen(kFileRegister)) {
    const Status closed = engine::FileClose(kFileRegister);
    if (status.ok()) status = closed;
  }
  const Status closed = books.Close();
  if (status.ok()) status = closed;
  if (!status.ok()) return status;
  if (window) return engine::DocumentReload(doc.window);
  engine::StrAreaScope scope;
  engine::ShowMessage(engine::StrView(CatalogueMessage(kMsgRegistered, {written})),
                      engine::StrLit(""), engine::kBoxInformation);
  return engine::kOk;
}

}  // namespace

uint16_t RegistrationHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const Status status = Register();
  // A refused value leaves the form open for the user to mend it.
  return status.IsError() || status == engine::kBadUserData ? status.code() : engine::kOk;
}

}  // namespace ledger
