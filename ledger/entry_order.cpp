// The order numbers of the lines of a journal entry: their configuration, the renumbering walks
// of the line events and the repair of a duplicated line key.
#include "ledger/entry_order.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/rollback_log.h"
#include "engine/record_windows/documents.h"
#include "engine/ui/lines_buffer.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kKey = 1;
constexpr StrRef kSaveSite = engine::StrLit("_navsOrderNumSve");
constexpr StrRef kNoDuplicate = engine::StrLit("_navsOrderUnique: No duplicate");

// The process-wide configuration set by AcFitEntry(n).
struct LineOrder {
  uint8_t file = 0;
  uint16_t order_field = 0;
  uint16_t prefix_length = 0;
  uint16_t segments = 0;  // key-1 segments less one
  uint16_t column = 0;
};
// What this file keeps between calls, a part of the current engine.
struct EntryOrderState {
  LineOrder order;
};

EntryOrderState& S() { return engine::EnginePart<EntryOrderState>(); }

// A journal line listed by the walks.
struct Listed {
  uint32_t record = 0;
  uint16_t order = 0;
  std::string key;
};

std::string KeyOf(uint8_t file, uint16_t half) {
  engine::StrAreaScope scope;
  return std::string(engine::KeyValue(file, kKey, engine::BufferGet(file, half)).view());
}

uint16_t OrderOf(uint8_t file, uint16_t field) {
  engine::StrAreaScope scope;
  const StrRef value = engine::FieldGet(file, field);
  if (value.IsStatus()) return 0;
  return static_cast<uint16_t>(std::max<int32_t>(engine::StrToInt(value), 0));
}

Status SetOrder(uint8_t file, uint16_t field, uint16_t order) {
  engine::StrAreaScope scope;
  return engine::FieldSet(file, field, engine::StrView(std::to_string(order)));
}

// The lines of the entry `prefix` in key order (those numbered `from` or more).
Status ListEntry(uint8_t file, const std::string& prefix, uint16_t from, std::vector<Listed>* out) {
  out->clear();
  Status status = engine::KeyFind(file, kKey, engine::StrView(prefix), 0);
  while (status == engine::kFound) {
    Listed line{engine::CurrentRecordNumber(file), OrderOf(file, S().order.order_field),
                KeyOf(file, engine::kHalfCurrent)};
    if (!line.key.starts_with(prefix)) break;
    if (line.order >= from) out->push_back(std::move(line));
    status = engine::KeyStep(file, engine::kStepNext);
  }
  return status.IsError() ? status : Status(engine::kOk);
}

// Gives the listed record its new number, by its record, through the running change.
Status Renumber(uint8_t file, const Listed& line, uint16_t order) {
  if (line.order == order) return engine::kOk;
  Status status = engine::KeyLocateRecord(file, line.record);
  if (status.ok()) status = engine::RecordRead(file, line.record, engine::kHalfBoth);
  if (status.ok()) status = SetOrder(file, S().order.order_field, order);
  if (status.ok()) status = engine::RecordUpdate(file);
  return status.IsError() ? status : Status(engine::kOk);
}

int64_t Within(const std::vector<Listed>& lines, const std::string& key) {
  return std::count_if(lines.begin(), lines.end(), [&](const Listed& l) { return l.key == key; });
}

// The listed lines given their numbers (+1: t + 1 + p, walked from the last; -1: t + p, walked
// from the first) inside the running change.
Status Walk(uint8_t file, const std::vector<Listed>& lines, uint16_t t, int d) {
  Status status;
  for (size_t i = 0; i < lines.size() && status.ok(); ++i) {
    const size_t p = d > 0 ? lines.size() - 1 - i : i;
    if (Within(lines, lines[p].key) > 1) {
      engine::StrAreaScope scope;
      engine::NoteInLog(engine::StrView("NavsOrderFit: Duplicate key: " + lines[p].key));
    }
    status = Renumber(file, lines[p], static_cast<uint16_t>(t + (d > 0 ? 1 : 0) + p));
  }
  return status;
}

// The lines of the entry from number t to its end renumbered by d (+1: t + 1 + p, walked from
// the last; -1: t + p, walked from the first), in one change; the grid cells of the lines shown
// follow from row `row` on. The count of listed lines.
Status RenumberFrom(uint8_t file, const std::string& prefix, uint16_t t, int d,
                    engine::LinesBuffer* grid, uint16_t row, int64_t* count) {
  std::vector<Listed> lines;
  Status status;
  {
    const KeptRecord kept(file);
    status = ListEntry(file, prefix, t, &lines);
    if (!status.ok()) return status;
    engine::TransactionBegin();
    status = Walk(file, lines, t, d);
    status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  }
  if (!status.ok()) return status;
  for (size_t p = 0; grid && p < lines.size(); ++p) {
    const size_t line = row + p;
    if (line >= 1 && line <= grid->last()) {
      // The row is in the grid.
      (void)grid->SetCell(static_cast<int32_t>(line), S().order.column,
                          std::to_string(t + (d > 0 ? 1 : 0) + p));
    }
  }
  *count = static_cast<int64_t>(lines.size());
  return engine::kOk;
}

uint16_t CellNumber(const engine::LinesBuffer* grid, int32_t line) {
  if (!grid || S().order.column == 0) return 0;
  const std::string_view cell = grid->Cell(line, S().order.column);
  return static_cast<uint16_t>(std::max<int32_t>(
      engine::StrToInt(engine::StrView(std::string(engine::TrimBlanks(cell)))), 0));
}

// The order mechanism on the file's key 1, its number shown in grid column `column` (0: none).
Status OrderOnKey(uint8_t file, uint16_t column) {
  engine::KeyFields fields;
  const Status status = engine::KeyFieldList(file, kKey, &fields);
  if (!status.ok()) return status;
  if (fields.count < 2) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("AcFitEntry: key 1"));
  }
  S().order = LineOrder{file, fields.field[fields.count - 1],
                        engine::KeyLength(file, kKey, static_cast<uint16_t>(fields.count - 1)),
                        static_cast<uint16_t>(fields.count - 1), column};
  return engine::kOk;
}

// AcFitEntry(n): the mechanism set up on the current file's key 1.
Status Configure(int32_t column) {
  engine::DocumentLines doc;
  const bool window = engine::CurrentDocumentLines(&doc);
  const uint8_t file =
      window ? doc.file : static_cast<uint8_t>(engine::SysWord(engine::kSysCurFil));
  const engine::LinesBuffer* grid = window ? engine::LinesAt(doc.buffer) : nullptr;
  if (column <= 0 || (grid && column > grid->column_count())) {
    return engine::ReportStatus(engine::kSyntaxError, engine::StrLit("AcFitEntry"));
  }
  return OrderOnKey(file, static_cast<uint16_t>(column));
}

// The line events. `word` is SVE, INS or DEL.
Status LineEvent(const std::string& word, int64_t* result) {
  if (S().order.file == 0) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("AcFitEntry"));
  }
  const uint8_t file = S().order.file;
  engine::DocumentLines doc;
  const bool window = engine::CurrentDocumentLines(&doc) && doc.file == file;
  engine::LinesBuffer* grid = window ? engine::LinesAt(doc.buffer) : nullptr;
  const std::string prefix =
      window ? doc.key : KeyOf(file, engine::kHalfCurrent).substr(0, S().order.prefix_length);
  const uint16_t current = grid ? grid->current() : 0;
  const bool inserted = window && (doc.flags & engine::kDocumentLineInserted);
  if (word == "SVE") {
    uint16_t t = grid ? CellNumber(grid, current) : OrderOf(file, S().order.order_field);
    *result = t;
    if (t == 0) {
      engine::StrAreaScope scope;
      const bool is_new =
          engine::TrimBlanks(engine::BufferGet(file, engine::kHalfRead).view()).empty() || inserted;
      if (!is_new) return engine::ReportStatus(engine::kInternalError, kSaveSite);
      const uint16_t previous = current > 1 ? CellNumber(grid, current - 1) : 0;
      t = static_cast<uint16_t>(previous + 1);
      if (grid)
        (void)grid->SetCell(current, S().order.column,
                            std::to_string(t));  // the row is in the grid
      const Status status = SetOrder(file, S().order.order_field, t);
      if (!status.ok()) return engine::ReportStatus(status, kSaveSite);
    }
    if (!inserted) return engine::kOk;
    return RenumberFrom(file, prefix, t, +1, grid, static_cast<uint16_t>(current + 1), result);
  }
  if (word == "INS") {
    // The new line stands at the current line; the line it was inserted before is the next one.
    const uint16_t t = grid ? CellNumber(grid, current + 1) : OrderOf(file, S().order.order_field);
    if (t == 0) return engine::kOk;
    const Status status =
        RenumberFrom(file, prefix, t, +1, grid, static_cast<uint16_t>(current + 1), result);
    if (status.ok() && grid)
      (void)grid->SetCell(current, S().order.column, std::to_string(t));  // the row is in the grid
    return status;
  }
  if (word == "DEL") {
    // The deleted line's own number: the lines after it close the gap. A line inserted and
    // never written had its number freed on insertion: the same walk gives it back, and leaves
    // the entry as it was before the insertion.
    if (inserted) engine::DocumentFlagsClear(doc.window, engine::kDocumentLineInserted);
    const uint16_t t = window ? doc.deleted_number : OrderOf(file, S().order.order_field);
    if (t == 0) return engine::kOk;
    const Status status = RenumberFrom(file, prefix, t, -1, grid, current, result);
    if (!status.ok() || !grid) return status;
    // The rows after the renumbered lines were never written (the new line waiting below them):
    // they take their numbers when they are, after the lines before them; and the deleted
    // line is no longer the record the window read.
    for (int32_t row = current + static_cast<int32_t>(*result); row <= grid->last(); ++row) {
      (void)grid->SetCell(row, S().order.column, "");  // the row is in the grid
    }
    engine::StrAreaScope scope;
    const StrRef read = engine::BufferGet(file, engine::kHalfRead);
    if (!read.IsStatus()) {
      // Of the record's own length: cannot fail.
      (void)engine::BufferPut(file, engine::kHalfRead, engine::StrView(std::string(read.len, ' ')));
    }
    return status;
  }
  return engine::ReportStatus(engine::kSyntaxError, engine::StrView("AcFitEntry " + word));
}

}  // namespace

KeptRecord::KeptRecord(uint8_t file) : file_(file) {
  engine::StrAreaScope scope;
  const StrRef snapshot = engine::FileSnapshot(file);
  if (!snapshot.IsStatus()) snapshot_.assign(snapshot.view());
}

KeptRecord::~KeptRecord() {
  if (!snapshot_.empty())
    (void)engine::FileRestore(
        file_, engine::StrView(snapshot_));  // the file stays open: the snapshot fits it
}

void ResetLineOrder() { S().order = LineOrder{}; }

Status AcFitEntryFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 1);
  if (!status.ok()) return status;
  int64_t result = 0;
  if (call.IsString(1)) {
    std::string word;
    {
      engine::StrAreaScope scope;
      StrRef text;
      status = call.ArgString(1, engine::StrLit(""), &text);
      if (!status.ok()) return status;
      word = std::string(engine::TrimBlanks(text.view()));
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    status = LineEvent(word, &result);
  } else {
    int16_t column = 0;
    status = call.ArgInteger(1, 0, &column);
    if (status.ok()) status = Configure(column);
  }
  if (!status.ok()) return status;
  return engine::ReturnWhole(result);
}

Status NavsOrderUnique(uint8_t file) {
  if (S().order.file != file || S().order.order_field == 0) {
    return engine::ReportStatus(engine::kBadInputData, kNoDuplicate);
  }
  const std::string key = KeyOf(file, engine::kHalfCurrent);
  const uint32_t stored_last = engine::CurrentRecordNumber(file);
  const uint16_t m = std::max<uint16_t>(OrderOf(file, S().order.order_field), 1);
  std::vector<Listed> lines;
  Status status = ListEntry(file, key.substr(0, S().order.prefix_length), 0, &lines);
  if (!status.ok()) return status;
  std::vector<Listed> same;
  std::vector<Listed> later;
  for (const Listed& line : lines) {
    if (line.key == key) {
      same.push_back(line);
    } else if (line.order > m) {
      later.push_back(line);
    }
  }
  if (same.size() < 2) return engine::ReportStatus(engine::kBadInputData, kNoDuplicate);
  // The line stored last keeps m; the others take the numbers after it, in index order.
  std::stable_partition(same.begin(), same.end(),
                        [&](const Listed& l) { return l.record != stored_last; });
  const uint16_t n = static_cast<uint16_t>(same.size());
  engine::TransactionBegin();
  // The later lines make room (taken from the last, each at least one above the one before).
  std::vector<uint16_t> numbers(later.size());
  uint16_t next = static_cast<uint16_t>(m + n);
  for (size_t p = 0; p < later.size(); ++p) {
    numbers[p] = std::max(later[p].order, next);
    next = static_cast<uint16_t>(numbers[p] + 1);
  }
  for (size_t i = later.size(); i-- > 0 && status.ok();) {
    status = Renumber(file, later[i], numbers[i]);
  }
  // The renumbered copies of the duplicates go in before the originals go out.
  std::vector<uint32_t> originals;
  for (size_t i = 0; i + 1 < same.size() && status.ok(); ++i) {
    const uint16_t order = static_cast<uint16_t>(m + n - 1 - i);
    status = engine::RecordRead(file, same[i].record, engine::kHalfBoth);
    if (status.ok()) status = SetOrder(file, S().order.order_field, order);
    if (status.ok()) status = engine::RecordInsert(file);
    if (status == engine::kRepeatedKey) status = engine::kOk;
    originals.push_back(same[i].record);
  }
  for (size_t i = 0; i < originals.size() && status.ok(); ++i) {
    status = engine::KeyLocateRecord(file, originals[i]);
    if (status.ok()) status = engine::RecordDelete(file, 0);
  }
  status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  if (!status.ok()) return status;
  {
    engine::StrAreaScope scope;
    engine::NoteInLog(engine::StrView("NavsOrderUnique: " + key));
  }
  // Back on the key, the line stored last.
  status = engine::KeyFind(file, kKey, engine::StrView(key), 0);
  return status.IsError() ? status : Status(engine::kOk);
}

Status MoveLine(uint8_t file, uint16_t entry_field, int64_t entry, bool (*confirm)(),
                std::string* new_prefix, bool* moved) {
  *moved = false;
  const std::string old_key = KeyOf(file, engine::kHalfRead);
  const uint32_t record = engine::CurrentRecordNumber(file);
  if (engine::TrimBlanks(old_key).empty() || record == 0) return engine::kOk;
  if (S().order.file != file) {
    const Status status = OrderOnKey(file, 0);
    if (!status.ok()) return status;
  }
  const std::string old_prefix = old_key.substr(0, S().order.prefix_length);
  const std::string number = std::to_string(entry);
  std::vector<Listed> target;
  Status status;
  {
    const KeptRecord kept(file);
    status = engine::RecordRead(file, record, engine::kHalfCurrent);
    if (status.ok()) {
      engine::StrAreaScope scope;
      status = engine::FieldSet(file, entry_field, engine::StrView(number));
    }
    if (!status.ok()) return status;
    *new_prefix = KeyOf(file, engine::kHalfCurrent).substr(0, S().order.prefix_length);
    if (*new_prefix == old_prefix) return engine::kOk;
    status = ListEntry(file, *new_prefix, 0, &target);
    if (!status.ok()) return status;
  }
  if (!target.empty() && !confirm()) return engine::kOk;
  const uint16_t order = target.empty() ? 1 : static_cast<uint16_t>(target.back().order + 1);
  engine::TransactionBegin();
  status = engine::KeyLocateRecord(file, record);
  if (status.ok()) status = engine::RecordRead(file, record, engine::kHalfBoth);
  const uint16_t t = OrderOf(file, S().order.order_field);
  if (status.ok()) {
    engine::StrAreaScope scope;
    status = engine::FieldSet(file, entry_field, engine::StrView(number));
  }
  if (status.ok()) status = SetOrder(file, S().order.order_field, order);
  if (status.ok()) status = engine::RecordUpdate(file);
  if (status.IsError()) return engine::TransactionRollBack(status);
  status = engine::kOk;
  // The entry left closes the gap the line leaves.
  std::vector<Listed> left;
  if (t > 0) {
    const KeptRecord kept(file);
    status = ListEntry(file, old_prefix, t, &left);
    if (status.ok()) status = Walk(file, left, t, -1);
  }
  status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  if (!status.ok()) return status;
  // The moved line current again, as it now stands on disk.
  status = engine::KeyLocateRecord(file, record);
  if (status.ok()) status = engine::RecordRead(file, record, engine::kHalfBoth);
  if (!status.ok()) return status;
  *moved = true;
  return engine::kOk;
}

Status RepairLineKey(uint8_t file) {
  if (S().order.file != file || S().order.order_field == 0) return engine::kOk;
  const std::string key = KeyOf(file, engine::kHalfCurrent);
  const uint32_t record = engine::CurrentRecordNumber(file);
  std::vector<Listed> lines;
  Status status = ListEntry(file, key.substr(0, S().order.prefix_length), 0, &lines);
  if (!status.ok()) return status;
  const int64_t count = Within(lines, key);
  // The written line current again.
  status = engine::KeyLocateRecord(file, record);
  if (status.ok()) status = engine::RecordRead(file, record, engine::kHalfBoth);
  if (!status.ok()) return status;
  if (count < 2) return engine::kOk;
  status = NavsOrderUnique(file);
  return status.ok() ? Status(engine::kLineKeyRepaired) : status;
}

}  // namespace ledger
