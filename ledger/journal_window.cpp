// The journal window's own handling in front of the navigation document's (hook slot 17): the
// lines of a predefined entry (a TYPE) are protected, F2 fills the amount that balances the
// entry, QNC1# follows the entry's running difference, and an entry whose debits and credits
// differ is never left without the user saying so.
#include "ledger/journal_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/nav_commands.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/definitions.h"
#include "engine/lang/format_params.h"
#include "engine/lang/language.h"
#include "engine/lang/number.h"
#include "engine/record_windows/documents.h"
#include "engine/record_windows/maintenance.h"
#include "engine/shell/task_line.h"
#include "engine/ui/forms.h"
#include "engine/ui/keys.h"
#include "engine/ui/lines_buffer.h"
#include "ledger/account_balance.h"
#include "ledger/journal_accounts.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kWarningTitle = 8;
constexpr uint16_t kWindowsEntry = 5;  // the entry of WINDOWS$ a changed predefined line runs
constexpr uint16_t kMaintenanceCode = 5;
constexpr uint16_t kParamWindows = engine::TaskParamNumber("WINDOWS$");

// The columns of the journal's lines: debit and credit accounts and the amount.
struct LineColumns {
  uint16_t debit = 0;
  uint16_t credit = 0;
  uint16_t amount = 0;
};

bool FindColumns(const engine::LinesBuffer& b, LineColumns* out) {
  uint16_t debit = 0;
  uint16_t credit = 0;
  uint16_t amount = 0;
  if (!AcField(kFileJournal, AcItem::kAssetAcc, &debit).ok() ||
      !AcField(kFileJournal, AcItem::kPassAcc, &credit).ok() ||
      !AcField(kFileJournal, AcItem::kAmount, &amount).ok()) {
    return false;
  }
  for (uint16_t c = 1; c <= b.column_count(); ++c) {
    const engine::LineColumn& column = b.column(c);
    if (column.file != kFileJournal) continue;
    if (column.field == debit) out->debit = c;
    if (column.field == credit) out->credit = c;
    if (column.field == amount) out->amount = c;
  }
  return out->amount != 0 && (out->debit != 0 || out->credit != 0);
}

int64_t Amount(std::string_view text) {
  std::string digits(engine::TrimBlanks(text));
  int64_t value = 0;
  engine::StrAreaScope scope;
  if (engine::NumberFromText(engine::StrView(digits), &value).ok()) return value;
  std::erase(digits, ',');
  return engine::NumberFromText(engine::StrView(digits), &value).ok() ? value : 0;
}

// One line's values: from the grid, or for the line being edited from its fields.
struct LineValues {
  bool debit = false;
  bool credit = false;
  int64_t amount = 0;
};

LineValues ValuesOf(const engine::LinesBuffer& b, const LineColumns& c, uint16_t line,
                    bool edited) {
  const auto cell = [&](uint16_t column) -> std::string {
    if (column == 0) return {};
    if (edited) {
      engine::StrAreaScope scope;
      const StrRef text = engine::FormFieldText(b.column(column).screen_field);
      return text.IsStatus() ? std::string() : std::string(engine::TrimBlanks(text.view()));
    }
    return std::string(engine::TrimBlanks(b.Cell(line, column)));
  };
  return LineValues{!cell(c.debit).empty(), !cell(c.credit).empty(), Amount(cell(c.amount))};
}

// The entry's difference C - D over its lines (a line with both accounts balances itself),
// leaving out the line being edited or taking it as its fields give it.
int64_t Difference(const engine::LinesBuffer& b, const LineColumns& c, bool with_current,
                   bool editing) {
  int64_t difference = 0;
  const uint16_t last = std::max<uint16_t>(b.last(), editing ? b.current() : 0);
  for (uint16_t line = 1; line <= last; ++line) {
    const bool current = editing && line == b.current();
    if (current && !with_current) continue;
    const LineValues v = ValuesOf(b, c, line, current);
    if (v.debit == v.credit) continue;
    difference += v.credit ? v.amount : -v.amount;
  }
  return difference;
}

void SetQnc(int64_t difference) {
  (void)engine::LangSetNumber(engine::StrLit("QNC1#"),
                              difference);  // a working variable of the window
}

std::string MoneyText(int64_t value) {
  engine::StrAreaScope scope;
  const StrRef text = engine::NumberToText(value);
  return text.IsStatus() ? std::string() : std::string(text.view());
}

// Whether the current journal record (or, with `as_read`, the record as it was read) has a TYPE.
bool Predefined(bool as_read = false) {
  uint16_t type = 0;
  if (!AcField(kFileJournal, AcItem::kType, &type).ok()) return false;
  engine::StrAreaScope scope;
  const StrRef value = as_read ? engine::FieldGetRaw(kFileJournal, type, engine::kHalfRead)
                               : engine::FieldGet(kFileJournal, type);
  return !value.IsStatus() && !engine::TrimBlanks(value.view()).empty();
}

// The line being edited changes a key field or the TYPE of what was read: its typed text differs
// from the line as the grid holds it.
bool KeyOrTypeChanged(const engine::LinesBuffer& b) {
  uint16_t type = 0;
  if (!AcField(kFileJournal, AcItem::kType, &type).ok()) return false;
  engine::KeyFields key;
  if (!engine::KeyFieldList(kFileJournal, 1, &key).ok()) return false;
  for (uint16_t c = 1; c <= b.column_count(); ++c) {
    const engine::LineColumn& column = b.column(c);
    if (column.file != kFileJournal) continue;
    const bool watched = column.field == type || std::find(key.field, key.field + key.count,
                                                           column.field) != key.field + key.count;
    if (!watched) continue;
    engine::StrAreaScope scope;
    const StrRef typed = engine::FormFieldText(column.screen_field);
    if (typed.IsStatus()) continue;
    if (engine::TrimBlanks(typed.view()) != engine::TrimBlanks(b.Cell(b.current(), c))) return true;
  }
  return false;
}

// A changed line of a predefined entry goes to the maintenance that the first ';' item of entry 5
// of the task's WINDOWS$ names (quoted when it holds a ';' of its own).
Status RunPredefinedMaintenance() {
  engine::StrAreaScope scope;
  const StrRef entry =
      engine::StrTrim(engine::TaskParam(kParamWindows, kWindowsEntry), engine::kTrimBoth);
  if (entry.IsStatus() || entry.empty()) return engine::kOk;
  return engine::WindowTaskLine(
      engine::StrUnquote(engine::StrTrim(engine::ListField(entry, ';', 1), engine::kTrimBoth)),
      kMaintenanceCode);
}

// F2 on the amount: the amount that balances the entry (negated for a line with a credit
// account, item 15 of message 1020).
bool FillBalance(const engine::LinesBuffer& b, const LineColumns& c) {
  engine::FormWindow* form = engine::CurrentFormWindow();
  if (!form || form->current != b.column(c.amount).screen_field) return false;
  const int64_t qnc = Difference(b, c, false, true);
  const LineValues v = ValuesOf(b, c, b.current(), true);
  const int64_t fill = v.credit ? -qnc : qnc;
  if (fill == 0) return false;
  engine::StrAreaScope scope;
  // Stored as typed: with the decimal character the company types.
  const StrRef text =
      engine::NumberWithDecimal(engine::StrView(MoneyText(fill < 0 ? -fill : fill)));
  (void)engine::FormFieldStore(form->current, text,
                               engine::kStoreTyped);  // a refusal is met again on leaving the field
  return true;
}

// An entry left while it does not balance: the user says whether to leave it so.
bool MayLeave(const engine::LinesBuffer& b, const LineColumns& c, bool editing) {
  const int64_t difference = Difference(b, c, true, editing);
  SetQnc(difference);
  if (difference == 0 || b.last() == 0) return true;
  std::string shown;
  {
    engine::StrAreaScope scope;
    shown = engine::ToString(engine::NumberWithDecimal(engine::StrView(MoneyText(difference))));
  }
  const std::string question = CatalogueMessage(kMsgUnbalanced, {shown});
  // Leaving it so is the answer that must be chosen: Enter and Esc keep the entry open.
  engine::StrAreaScope scope;
  return engine::AskYesDefaultNo(engine::StrView(question));
}

// The account typed in the debit or credit field being left must be an account of the chart: a
// group is refused; a code the chart lacks is offered to be created (the task line of the
// journal screen's option NEWACC$, with the code in the variable NEWACC$). Whether the field may
// be left.
bool AccountAccepted(const engine::LinesBuffer& b, const LineColumns& c) {
  engine::FormWindow* form = engine::CurrentFormWindow();
  if (!form) return true;
  uint16_t column = 0;
  for (const uint16_t candidate : {c.debit, c.credit}) {
    if (candidate != 0 && b.column(candidate).screen_field == form->current) column = candidate;
  }
  if (column == 0) return true;
  std::string code;
  {
    engine::StrAreaScope scope;
    const StrRef text = engine::FormFieldText(form->current);
    if (!text.IsStatus()) code.assign(engine::TrimBlanks(text.view()));
  }
  if (code.empty()) return true;
  ChartAccount state = AccountInChart(code);
  if (state == ChartAccount::kPostable) return true;
  // A refused code stays selected: what is typed next replaces it.
  engine::FormSelectCurrentText(*form);
  if (state == ChartAccount::kGroup) {
    engine::StrAreaScope scope;
    engine::ShowMessage(engine::StrView(AccountRefusal(code, kMsgUnknownAccount)),
                        engine::Message(kWarningTitle), engine::kBoxWarning);
    return false;
  }
  const std::string task(engine::TrimBlanks(engine::ScreenOption("NEWACC$")));
  if (!task.empty() && code.size() == CodeLength()) {
    engine::StrAreaScope scope;
    if (engine::AskYesDefaultNo(engine::StrView(CatalogueMessage(kMsgCreateAccount, {code})))) {
      Status status = engine::LangSetText(engine::StrLit("NEWACC$"), engine::StrView(code));
      if (status.ok()) status = engine::RunTaskLine(engine::StrView(task));
      if (status.IsError()) engine::ShowStatus(status);
      if (AccountInChart(code) == ChartAccount::kPostable) return true;
    }
  }
  engine::StrAreaScope scope;
  engine::ShowMessage(engine::StrView(AccountRefusal(code, kMsgUnknownAccount)),
                      engine::Message(kWarningTitle), engine::kBoxWarning);
  return false;
}

bool JournalAction(engine::WinHandle window, engine::ActionCode* action, Status* result) {
  engine::DocumentLines doc;
  if (!engine::CurrentDocumentLines(&doc) || doc.window != window || doc.file != kFileJournal) {
    return false;
  }
  const engine::LinesBuffer* b = engine::LinesAt(doc.buffer);
  LineColumns columns;
  if (!b || !FindColumns(*b, &columns)) return false;
  const uint8_t state = engine::DocumentState(window);
  const bool editing = state == engine::kStateLines;
  SetQnc(Difference(*b, columns, true, editing));
  const uint8_t action_class = engine::ActionClass(*action);
  const uint8_t argument = engine::ActionArgument(*action);
  *result = engine::kOk;
  if (action_class == engine::kActNavigate && argument == engine::kNavInsert && editing &&
      Predefined() && b->current() >= 2) {
    engine::StrAreaScope scope;
    engine::ShowMessage(engine::Message(kMsgNoInsert), engine::Message(kWarningTitle),
                        engine::kBoxWarning);
    return true;
  }
  if (action_class == engine::kActNavigate && argument == engine::kNavDelete && editing &&
      Predefined()) {
    engine::StrAreaScope scope;
    if (!engine::AskYes(engine::Message(kMsgDeleteEntry))) return true;
    *action = engine::MakeAction(engine::kActNavigate, engine::kNavDeleteDocument);
    return false;
  }
  // Esc on a line inserted and not written takes it out as F8 would: the numbers its insertion
  // moved up move back, and the entry keeps no gap.
  if (action_class == engine::kActCancel && editing &&
      (doc.flags & engine::kDocumentLineInserted)) {
    *action = engine::MakeAction(engine::kActNavigate, engine::kNavDelete);
    return false;
  }
  // A predefined line whose key or TYPE was changed is not left as it stands: its maintenance
  // runs instead.
  if ((action_class == engine::kActEndForm || action_class == engine::kActRowDown ||
       action_class == engine::kActRowUp) &&
      editing && engine::SysWord(engine::kSysIer) == 0 && Predefined(true) &&
      KeyOrTypeChanged(*b)) {
    *result = RunPredefinedMaintenance();
    return true;
  }
  // A field is left: an account typed there must be one of the chart.
  if (editing &&
      (action_class == engine::kActNextField || action_class == engine::kActRowDown ||
       action_class == engine::kActRowUp || action_class == engine::kActEndForm) &&
      !AccountAccepted(*b, columns)) {
    return true;
  }
  if (action_class == engine::kActRestoreField && editing) {
    if (FillBalance(*b, columns)) return true;
    return false;
  }
  // Every way out of an entry: Ctrl+End, a new document, Esc from its lines or its header, the
  // window closed.
  const bool leaving =
      action_class == engine::kActEndForm ||
      (action_class == engine::kActNavigate && argument == engine::kNavNew) ||
      (action_class == engine::kActCancel && (state == engine::kStateEditing || editing)) ||
      action_class == engine::kActCloseForm;
  if (leaving && state >= engine::kStateEditing && !MayLeave(*b, columns, editing)) return true;
  return false;
}

}  // namespace

uint16_t JournalWindowHook(uint16_t) {
  if (engine::SysWord(engine::kSysAux) == 1) InstallJournalWindow();
  return engine::kOk;
}

void InstallJournalWindow() { engine::SetDocumentActionFilter(&JournalAction); }

}  // namespace ledger
