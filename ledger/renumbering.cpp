// The renumbering of journal entries over a period (hook slot 15): from the first date to the
// last, the entries of each day are numbered in key order from a first number on, the records of
// an entry keeping one number, in every file of the task's OPEN$. Amounts and accounts are never
// touched, so no balance changes: the relational updates are off meanwhile.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/open_file_sets.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/dates.h"
#include "engine/lang/definitions.h"
#include "engine/ui/forms.h"
#include "ledger/account_balance.h"
#include "ledger/books_writers.h"
#include "ledger/entry_order.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kParamOpen = engine::TaskParamNumber("OPEN$");
constexpr uint16_t kDateWidth = 8;

std::string Param(uint16_t n) {
  engine::StrAreaScope scope;
  const StrRef value = engine::TaskParam(n, 0);
  return value.IsStatus() ? std::string() : std::string(engine::TrimBlanks(value.view()));
}

int64_t Whole(std::string_view text) {
  text = engine::TrimBlanks(text);
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One file the entry numbers are written into: its number and its entry field. Its key 1 begins
// with the date and the entry number.
struct Target {
  uint8_t file = 0;
  uint16_t field = 0;
};

std::string KeyOf(uint8_t file, uint16_t key) {
  engine::StrAreaScope scope;
  return std::string(
      engine::KeyValue(file, key, engine::BufferGet(file, engine::kHalfCurrent)).view());
}

int64_t EntryOf(const Target& t) {
  engine::StrAreaScope scope;
  return Whole(engine::FieldGet(t.file, t.field).view());
}

// The records of the target whose date is the day and whose entry number is `from` get `to`.
Status MoveEntry(const Target& t, const std::string& day, int64_t from, int64_t to) {
  engine::KeyFields fields;
  Status status = engine::KeyFieldList(t.file, 1, &fields);
  if (!status.ok()) return status;
  std::string prefix;
  {
    engine::StrAreaScope scope;
    engine::BufferClear(t.file, 0);
    status = engine::FieldSet(t.file, fields.field[0], engine::StrView(day));
    if (status.ok())
      status = engine::FieldSet(t.file, t.field, engine::StrView(std::to_string(from)));
    if (!status.ok()) return status;
    prefix = KeyOf(t.file, 1).substr(0, engine::KeyLength(t.file, 1, 2));
  }
  std::vector<uint32_t> records;
  status = engine::KeyFind(t.file, 1, engine::StrView(prefix), 0);
  while (status == engine::kFound && KeyOf(t.file, 1).starts_with(prefix)) {
    records.push_back(engine::CurrentRecordNumber(t.file));
    status = engine::KeyStep(t.file, engine::kStepNext);
  }
  if (status.IsError()) return status;
  for (const uint32_t record : records) {
    engine::StrAreaScope scope;
    status = engine::KeyLocateRecord(t.file, record);
    if (status.ok()) status = engine::RecordRead(t.file, record, engine::kHalfBoth);
    if (status.ok())
      status = engine::FieldSet(t.file, t.field, engine::StrView(std::to_string(to)));
    if (status.ok()) status = engine::RecordUpdate(t.file);
    if (status.IsError()) return status;
  }
  return engine::kOk;
}

Status MoveEverywhere(const std::vector<Target>& targets, const std::string& day, int64_t from,
                      int64_t to) {
  for (const Target& t : targets) {
    const Status status = MoveEntry(t, day, from, to);
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

// Numbers the entries of one day (in key order) from `first`; *next is the number after the
// day's last. An entry whose number changes moves first above every number of the day, so that
// two entries never share a number on the way.
Status NumberDay(const std::vector<Target>& targets, uint16_t key, const std::string& day,
                 int64_t first, int64_t* next) {
  const Target& walked = targets.back();
  std::vector<int64_t> entries;
  Status status = engine::KeyFind(walked.file, key, engine::StrView(day), 0);
  while (status == engine::kFound && KeyOf(walked.file, key).starts_with(day)) {
    const int64_t number = EntryOf(walked);
    if (std::find(entries.begin(), entries.end(), number) == entries.end()) {
      entries.push_back(number);
    }
    status = engine::KeyStep(walked.file, engine::kStepNext);
  }
  if (status.IsError()) return status;
  int64_t highest = first + static_cast<int64_t>(entries.size());
  for (const int64_t number : entries) highest = std::max(highest, number);
  for (size_t i = 0; i < entries.size() && status.ok(); ++i) {
    if (entries[i] != first + static_cast<int64_t>(i)) {
      status = MoveEverywhere(targets, day, entries[i], highest + 1 + static_cast<int64_t>(i));
    }
  }
  for (size_t i = 0; i < entries.size() && status.ok(); ++i) {
    if (entries[i] != first + static_cast<int64_t>(i)) {
      status = MoveEverywhere(targets, day, highest + 1 + static_cast<int64_t>(i),
                              first + static_cast<int64_t>(i));
    }
  }
  *next = first + static_cast<int64_t>(entries.size());
  return status;
}

Status Walk(const std::vector<Target>& targets, uint16_t key, const std::string& first_date,
            const std::string& last_date, int64_t number) {
  const Target& walked = targets.back();
  std::string from = first_date;
  for (;;) {
    Status status = engine::KeyFind(walked.file, key, engine::StrView(from), engine::kFindGreater);
    if (status.IsError()) return status;
    if (status != engine::kFound && status != engine::kKeyNotFound) return engine::kOk;
    const std::string day = KeyOf(walked.file, key).substr(0, kDateWidth);
    if (day > last_date || day.size() < kDateWidth) return engine::kOk;
    status = NumberDay(targets, key, day, number, &number);
    if (!status.ok()) return status;
    engine::StrAreaScope scope;
    const StrRef after = engine::DateAdd(engine::StrView(day), 1, 'D');
    if (after.IsStatus() || after.empty()) return engine::kOk;
    from.assign(after.view());
  }
}

}  // namespace

Status RenumberEntries(const std::string& first_date, const std::string& last_date,
                       int64_t first_number) {
  const std::string open = Param(kParamOpen);
  const std::string structure = Param(engine::kParamStruct);
  const uint16_t key = static_cast<uint16_t>(
      std::max<int32_t>(engine::StrToInt(engine::StrView(Param(engine::kParamIndex))), 1));
  if (open.empty() || structure.empty()) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("OPEN$, STRUCT$"));
  }
  // Another renumbering at once would move the entries this one reads.
  engine::ExclusiveRun one_at_a_time;
  Status status = TakeBooksLock(&one_at_a_time, kRenumberingRun);
  if (!status.ok()) return status;
  const uint16_t depth = engine::OpenSetDepth();
  {
    engine::StrAreaScope scope;
    status = engine::OpenFileSet(engine::StrView(open));
  }
  std::vector<Target> targets;
  {
    engine::StrAreaScope scope;
    const StrRef files = engine::StrView(open);
    const StrRef fields = engine::StrView(structure);
    const uint16_t count = engine::ListCount(files, ',');
    const uint16_t names = engine::ListCount(fields, ',');
    for (uint16_t i = 1; status.ok() && i <= count; ++i) {
      Target t;
      t.file = engine::FileByName(engine::StrTrim(
          engine::ListField(engine::ListField(files, ',', i), ';', 1), engine::kTrimBoth));
      const StrRef name = engine::StrTrim(
          engine::ListField(engine::ListField(fields, ',', std::min(i, names)), ';', 1),
          engine::kTrimBoth);
      t.field = t.file == 0 ? engine::kNothing : engine::FieldByName(t.file, name);
      if (t.file == 0 || t.field == engine::kNothing || t.field == 0) {
        status = engine::ReportStatus(engine::kBadInputData, engine::ListField(fields, ',', i));
      }
      targets.push_back(t);
    }
  }
  if (status.ok()) {
    // Only numbers change: the totals the relational updates keep stay as they are.
    const bool updates = engine::SysWordTest(engine::kSysUpStat, 1);
    engine::SysWordSetBits(engine::kSysUpStat, 1, false);
    engine::TransactionBegin();
    status = Walk(targets, key, first_date, last_date, first_number);
    status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
    engine::SysWordSetBits(engine::kSysUpStat, 1, updates);
  }
  const Status restored = engine::OpenSetRestoreTo(depth);
  return status.ok() ? restored : status;
}

uint16_t RenumberHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  const std::string first = FormDate(1);
  const std::string last = FormDate(2);
  const int64_t number = Whole(FormDate(3));
  const Status status = RenumberEntries(first, last.empty() ? "99991231" : last, number);
  // Statuses below 128 are no failure of the walk.
  return status.IsError() ? status.code() : engine::kOk;
}

}  // namespace ledger
