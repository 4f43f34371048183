// AcGetEntryNum: the entry number of the journal line being entered, from the entry variables
// _LENT# (the current entry), _LDAT$ (its date), _LKEY$ (the key of the line last examined) and
// QNC1# (the entry's running difference: 0 when it balances). Works in the journal window and
// from a procedure alike.
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/dates.h"
#include "engine/lang/language.h"
#include "engine/record_windows/documents.h"
#include "ledger/account_balance.h"
#include "ledger/balance_functions.h"
#include "ledger/entry_order.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

// An unset variable, or one whose read returns a status, reads as empty text. Any other value
// comes back trimmed of blanks.
std::string Variable(const char* name) {
  engine::StrAreaScope scope;
  const StrRef value = engine::LangGetText(engine::StrView(name));
  return value.IsStatus() ? std::string() : std::string(engine::TrimBlanks(value.view()));
}

// Empty text, text that does not start with a number, and a number out of range all give 0. A
// leading number followed by other text gives that number, so "12abc" gives 12.
int64_t Whole(const std::string& text) {
  if (text.empty()) return 0;
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

Status SetEntry(int64_t entry) { return engine::LangSetWhole(engine::StrLit("_LENT#"), entry); }

Status SetText(const char* name, const std::string& value) {
  return engine::LangSetText(engine::StrView(name), engine::StrView(value));
}

// The widths say where the entry number sits in a key-1 value: after the date, which takes
// `date_width` characters. KeyLayout fills them from the dictionary.
struct JournalKey {
  uint16_t date_width = 8;
  uint16_t entry_width = 0;
  uint16_t entry_field = 0;
};

// A line moved into an entry the journal holds already: message 1003 asks first.
bool ConfirmExistingEntry() {
  engine::StrAreaScope scope;
  return engine::AskYes(engine::Message(kMsgExistingEntry));
}

// Fails when the journal's date or entry field cannot be found. Nothing in the layout changes
// until both are found.
Status KeyLayout(JournalKey* layout) {
  uint16_t date = 0;
  uint16_t entry = 0;
  Status status = AcField(kFileJournal, AcItem::kDate, &date);
  if (status.ok()) status = AcField(kFileJournal, AcItem::kEntry, &entry);
  if (!status.ok()) return status;
  layout->date_width = engine::FieldDefOf(kFileJournal, date).length;
  layout->entry_width = engine::FieldDefOf(kFileJournal, entry).length;
  layout->entry_field = entry;
  return engine::kOk;
}

// A key of 8 date characters followed by "    42" gives 42 when `entry_width` is 6. A key no
// longer than the date part gives 0.
int64_t EntryPart(const JournalKey& layout, const std::string& key) {
  if (key.size() <= layout.date_width) return 0;
  return Whole(std::string(
      engine::TrimBlanks(std::string_view(key).substr(layout.date_width, layout.entry_width))));
}

// _LENT# becomes the number of the last entry dated on or before `date`, _LDAT$ the date.
Status LookUp(const JournalKey& layout, const std::string& date) {
  int64_t entry = 0;
  {
    // The journal's record and position are kept and restored when this scope ends, so the lookup
    // leaves the line being entered untouched.
    const KeptRecord kept(kFileJournal);
    std::string text;
    {
      engine::StrAreaScope scope;
      const StrRef next = engine::DateAdd(engine::StrView(date), 1, 'D');
      // The search starts at the day after `date`, so the step back below lands on the last line
      // dated on or before it. When the date cannot be advanced, appending "~" to the date serves
      // instead.
      text = next.IsStatus() || next.empty() ? date + "~" : std::string(next.view());
    }
    // The search text is padded with blanks to the full length of key 1.
    text.resize(engine::KeyLength(kFileJournal, 1, 0), ' ');
    Status status = engine::KeyFind(kFileJournal, 1, engine::StrView(text), 0);
    if (status.IsError()) return status;
    status = engine::KeyStep(kFileJournal, engine::kStepPrevious);
    if (status.IsError()) return status;
    // When there is no earlier line, `entry` stays 0. _LENT# then becomes 0.
    if (status == engine::kFound) {
      engine::StrAreaScope scope;
      const StrRef key =
          engine::KeyValue(kFileJournal, 1, engine::BufferGet(kFileJournal, engine::kHalfCurrent));
      entry = EntryPart(layout, std::string(key.view()));
    }
  }
  Status status = SetEntry(entry);
  if (status.ok()) status = SetText("_LDAT$", date);
  return status;
}

// When the date cannot be moved back a day, it is returned unchanged.
std::string DayBefore(const std::string& date) {
  engine::StrAreaScope scope;
  const StrRef day = engine::DateAdd(engine::StrView(date), -1, 'D');
  return day.IsStatus() ? date : std::string(day.view());
}

std::string TodayText() {
  engine::StrAreaScope scope;
  return std::string(engine::DateText(engine::Today()).view());
}

}  // namespace

Status AcGetEntryNumFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  if (!status.ok()) return status;
  std::string date;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(1, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    date.assign(engine::TrimBlanks(text.view()));
  }
  // The second argument is taken through its text and Whole, so a value that does not read as a
  // whole number counts as 0.
  const bool number_given = call.Given(2);
  int64_t number = 0;
  if (number_given) {
    int64_t scaled = 0;
    status = call.ArgNumber(2, 0, &scaled);
    if (!status.ok()) return status;
    std::string text;
    {
      engine::StrAreaScope scope;
      StrRef value;
      status = call.ArgText(2, engine::StrLit("0"), &value);
      if (!status.ok()) return status;
      text.assign(engine::TrimBlanks(value.view()));
    }
    number = Whole(text);
  }
  int16_t mode = 0;
  status = call.ArgInteger(3, 0, &mode);
  if (!status.ok()) return status;
  JournalKey layout;
  status = KeyLayout(&layout);
  if (!status.ok()) return status;

  bool looked_up = false;
  // With no date argument, the date comes from _LDAT$ or, when that is empty, from today. The
  // lookup done here is flagged so that it is not repeated below.
  if (date.empty()) {
    date = Variable("_LDAT$");
    if (date.empty()) date = TodayText();
    status = LookUp(layout, date);
    if (status.IsError()) return status;
    looked_up = true;
  }
  // The line last examined: its key gives the current entry unless the window reports an error.
  std::string read_key;
  {
    engine::StrAreaScope scope;
    const StrRef half = engine::BufferGet(kFileJournal, engine::kHalfRead);
    if (!half.IsStatus()) {
      read_key.assign(engine::KeyValue(kFileJournal, 1, half).view());
    }
  }
  // A nonzero value means the window reported an error on the line. In that case only _LKEY$ is
  // updated from the line's key.
  const int16_t ier = engine::SysWord(engine::kSysIer);
  // Only a line other than the one last examined resets the variables. Repeated calls on the same
  // line therefore keep the _LENT# that an earlier call set, such as a new entry's number.
  if (!engine::TrimBlanks(read_key).empty() && read_key != Variable("_LKEY$")) {
    status = SetText("_LKEY$", read_key);
    if (status.ok() && ier == 0) {
      status = SetText("_LDAT$", read_key.substr(0, layout.date_width));
      if (status.ok()) {
        status = SetEntry(EntryPart(layout, read_key));
      }
    }
    if (status.IsError()) return status;
  }
  // A date other than _LDAT$, or an explicit number 0, asks for a fresh lookup of the entry on or
  // before that date.
  if (!looked_up && (date != Variable("_LDAT$") || (number_given && number == 0))) {
    status = LookUp(layout, date);
    if (status.IsError()) return status;
    looked_up = true;
  }
  engine::DocumentLines doc;
  // The window counts only when the current document is the journal's.
  const bool window = engine::CurrentDocumentLines(&doc) && doc.file == kFileJournal;
  const bool inserting = window && (doc.flags & engine::kDocumentLineInserted);
  // Another entry number given for a line on disk: the line moves to that entry. Not from the
  // journal window yet: its grid would go on showing the line in the entry it left.
  if (number_given && number != 0 && number != Whole(Variable("_LENT#")) && !window) {
    std::string prefix;
    bool moved = false;
    // MoveLine leaves `moved` false when it declines, for instance when the user refuses to join
    // an entry the journal already holds. In that case the variables stay as they were.
    status =
        MoveLine(kFileJournal, layout.entry_field, number, &ConfirmExistingEntry, &prefix, &moved);
    if (status.IsError()) return status;
    if (moved) {
      status = SetEntry(number);
      if (status.ok()) status = SetText("_LKEY$", prefix);
      if (status.IsError()) return status;
    }
  }
  // A nonzero number given is returned as it stands, unless a new entry is chosen below.
  int64_t result = number_given && number != 0 ? number : Whole(Variable("_LENT#"));
  // A new-entry decision is made when a mode is given, when a lookup was done, or when no number
  // was given and the window reports an error. A line being inserted keeps its entry.
  if (mode != 0 || looked_up || (!number_given && ier != 0)) {
    if (!inserting) {
      const int64_t current = Whole(Variable("_LENT#"));
      // The previous entry balances: a new one; otherwise the unbalanced entry goes on.
      int64_t difference = 0;
      (void)engine::LangGetNumber(engine::StrLit("QNC1#"), &difference);  // unset: balanced
      const bool balanced = difference == 0;
      // With _LENT# at 41, a QNC1# of 0 gives 42. A QNC1# of 250 keeps 41.
      result = balanced ? current + 1 : current;
      status = SetEntry(result);
      if (status.IsError()) return status;
    }
  }
  return engine::ReturnWhole(result);
}

Status AcNextEntryFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(0, 1);
  if (!status.ok()) return status;
  std::string date;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(1, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    date.assign(engine::TrimBlanks(text.view()));
  }
  if (date.empty()) date = TodayText();
  // The date is checked after it defaults to today, so only a given date can be refused.
  if (!IsDateText(date)) return engine::ReportStatus(engine::kBadInputData, engine::StrView(date));
  int64_t number = 0;
  status = NextEntryNumber(date, &number);
  return status.ok() ? engine::ReturnWhole(number) : status;
}

Status NextEntryNumber(const std::string& date, int64_t* number) {
  JournalKey layout;
  Status status = KeyLayout(&layout);
  if (!status.ok()) return status;
  // The fiscal year runs from its start up to the day before the start one year on. Only entries
  // dated within that span are counted.
  const std::string first = FiscalYearStart(date);
  const std::string last = ShiftYears(first, 1);
  // A year with entries 1 to 17 gives 18, and a year with no lines gives 1. The number is set even
  // when the walk fails, and its status is returned.
  int64_t highest = 0;
  {
    const FileVisit visit(kFileJournal);
    if (!visit.status().ok()) return visit.status();
    status = WalkKey(kFileJournal, 1, first, DayBefore(last), [&]() {
      const int64_t entry = Whole(FieldText(kFileJournal, layout.entry_field));
      if (entry > highest) highest = entry;
      return true;
    });
  }
  *number = highest + 1;
  return status;
}

}  // namespace ledger
