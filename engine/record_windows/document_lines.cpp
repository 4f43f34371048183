// Line editing in a document window: a line shown in the range's controls over its grid row,
// stored back into the lines buffer (and, in navigation mode, written as its own record), moved
// between, inserted and deleted.
#include <algorithm>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/record_file.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/expression.h"
#include "engine/record_windows/document_window.h"
#include "engine/ui/controls.h"
#include "engine/ui/form_tables.h"

namespace engine::documents_internal {

using namespace forms_internal;

void RemoveLineControls(const Doc& d) {
  WindowHost& host = CurrentWindowHost();
  for (uint16_t n = d.first; n != 0 && n <= d.last; ++n) {
    const WinHandle control = host.FindControl(d.window, static_cast<uint16_t>(kIdFieldBase + n));
    if (control != kNoWindow) host.DestroyWindow(control);
  }
}

std::string LineText(const LinesBuffer& b, uint16_t line) {
  std::string text;
  for (uint16_t c = 1; c <= b.column_count(); ++c) text += b.Cell(line, c);
  return text;
}

// The number of a line on disk: its number column in navigation mode, else its place.
uint16_t StoredNumber(const Doc& d, uint16_t line) {
  if (d.number_column == 0) return line;
  return static_cast<uint16_t>(
      StrToInt(StrView(Trimmed(BufferOf(d)->Cell(line, d.number_column)))));
}

uint16_t NextLineNumber(const Doc& d) {
  const LinesBuffer* b = BufferOf(d);
  uint16_t highest = 0;
  for (uint16_t line = 1; line <= b->last(); ++line) {
    highest = std::max(highest, StoredNumber(d, line));
  }
  return static_cast<uint16_t>(highest + 1);
}

// Fills line n of the buffer from the range's fields as they stand (recomputed from the record
// buffer when `recompute`), with READLINS$ around it.
Status FillLine(Doc& d, uint16_t line, bool recompute) {
  LinesBuffer* b = BufferOf(d);
  SysWordSet(kSysLNum, static_cast<int16_t>(line));
  const std::string around = Option(d, "READLINS$");
  Status status = recompute ? Evaluate(Entry(around, 1)) : Status(kOk);
  for (uint16_t c = 1; status.ok() && c <= b->column_count(); ++c) {
    const uint16_t n = b->column(c).screen_field;
    StrAreaScope scope;
    if (c == d.number_column) {
      // The line's own number on disk (navigation mode): read with the record, or the next free
      // one for a new line.
      if (recompute) {
        status = b->SetCell(line, c, std::to_string(DocumentCurrentLine(d.file)));
      } else if (Trimmed(b->Cell(line, c)).empty()) {
        status = b->SetCell(line, c, std::to_string(NextLineNumber(d)));
      }
      continue;
    }
    if (n == 0) {
      const StrRef value =
          EvalText(StrView(Entry(Option(d, "LNASSIGN$"), c - (d.last - d.first + 1))));
      status = b->SetCell(line, c, value.IsStatus() ? "" : value.view());
      continue;
    }
    if (recompute) (void)FormFieldRecompute(n);  // a failed computation is shown by it
    const StrRef text = FormFieldText(n);
    status = b->SetCell(line, c, text.IsStatus() ? "" : text.view());
  }
  if (status.ok() && recompute) status = Evaluate(Entry(around, 2));
  return status;
}

void ShowLine(Doc& d, uint16_t line, bool opened) {
  LinesBuffer* b = BufferOf(d);
  if (!b) return;
  line = std::clamp<uint16_t>(line, 1, b->max_lines());
  const bool fresh = opened || line > b->last();
  const FormScreen& s = ScreenOf(FormOf(d));
  if (fresh) {
    // A new line: the fields get their defaults, and the line is in the buffer from now on.
    for (uint16_t n = d.first; n <= d.last; ++n) {
      StrAreaScope scope;
      (void)FormFieldStore(n, StrLit(""), kStoreShow);                   // display only
      if (!s.fields[n - 1].assign.empty()) (void)FormFieldRecompute(n);  // display only
    }
    (void)FillLine(d, line, false);  // within the buffer: line is clamped
  } else {
    for (uint16_t c = 1; c <= b->column_count(); ++c) {
      const uint16_t n = b->column(c).screen_field;
      if (n == 0) continue;
      StrAreaScope scope;
      (void)FormFieldStore(n, StrView(Trimmed(b->Cell(line, c))), kStoreShow);  // display only
    }
  }
  b->SetCurrent(line);
  SysWordSet(kSysLNum, static_cast<int16_t>(line));
  // The line as the fields give it back: what is left unchanged is not written again.
  (void)FillLine(d, line, false);  // within the buffer: line is clamped
  d.line_read = LineText(*b, line);
  d.line_image.clear();
  if (Navigation(d) && !fresh &&
      DocumentFindLine(d.file, StrView(d.key), StoredNumber(d, line)) == 0) {
    d.line_image = DocumentRecordImage(d.file);
  }
  SysWordSetBits(kSysScrStat, kScrStatLinesReady, true);
  RemoveLineControls(d);
  const int32_t row = GridShowLine(d.grid, line);
  SetExtentOverride(d.extent);
  for (uint16_t n = d.first; row > 0 && n <= d.last; ++n) {
    const FormField& f = s.fields[n - 1];
    if (f.hidden) continue;
    FieldControlDesc desc;
    desc.field = n;
    desc.row = row;
    desc.column = f.column;
    desc.width = f.width;
    desc.length = f.length;
    desc.type = f.password ? 'P' : f.type;
    desc.editable = f.sequence != 0 && !(d.flags & kFlagReadOnly);
    desc.grid = true;
    WinFieldControl(desc);
  }
  ResetExtentOverride();
  for (uint16_t n = d.first; n <= d.last; ++n) {
    StrAreaScope scope;
    (void)FormFieldStore(n, FormFieldText(n), kStoreShow);  // display only
  }
  const std::vector<uint16_t> fields = FieldsOf(d, Part::kLine);
  if (!fields.empty()) FormOf(d).current = fields.front();
  d.state = kStateLines;
}

// Writes line n of a navigation document as its own record: updated when the record is there,
// inserted when not.
Status WriteNavigationLine(Doc& d, uint16_t line) {
  const std::string writing = Option(d, "WRITELINS$");
  Status status = Evaluate(Entry(writing, 1));
  if (status.ok()) status = Holds(Entry(writing, 2));
  if (!status.ok()) return status;
  TransactionBegin();
  const uint16_t number = StoredNumber(d, line);
  const Status found = DocumentFindLine(d.file, StrView(d.key), number);
  status = found.IsError() ? found : HeaderToRecord(d);
  if (status.ok()) status = DocumentSetLine(d.file, number);
  if (status.ok()) status = LineToRecord(d, line);
  StrAreaScope scope;
  const StrRef relations = StrView(ScreenOption("RELOPT%"));
  // A new line never goes over a record it was not read from (one another program wrote with
  // the same number): it is inserted beside it.
  const bool over = found == 0 && !d.line_image.empty();
  if (status.ok()) status = DocumentSave(d.file, over ? 0x0700 : 0x0500, relations);
  if (!status.IsError()) DocumentLogLine(d.file, over);
  // A key the file now holds twice is repaired (the line's record is current) in the same change.
  bool repaired = false;
  if (!status.IsError() && status != kUserCanceled && KeyRepair()) {
    const Status repair = KeyRepair()(d.file);
    repaired = repair == kLineKeyRepaired;
    if (repair.IsError()) status = repair;
  }
  if (status.IsError() || status == kUserCanceled) {
    status = TransactionRollBack(status);
  } else {
    const Status committed = TransactionCommit();
    if (!committed.ok()) status = committed;
  }
  status = FileReopenData(d.file, status);
  if (repaired && status.ok()) status = ReloadLines(d);
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  return status;
}

Status ReloadLines(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  const uint16_t current = b->current();
  std::vector<uint32_t> records;
  Status status = DocumentLineRecords(d.file, StrView(d.key), b->max_lines(), &records);
  if (status.IsError()) return status;
  b->Clear();
  uint16_t line = 0;
  for (const uint32_t record : records) {
    status = DocumentRead(d.file, record);
    if (!status.IsError()) status = FillLine(d, ++line, true);
    if (status.IsError()) return status;
  }
  b->SetCurrent(std::clamp<uint16_t>(current, 1, std::max<uint16_t>(b->last(), 1)));
  b->SetFlag(kLinesRedraw, true);
  return kOk;
}

// Takes what was typed into the current line into the buffer; in navigation mode a changed line
// is written at once.
// A navigation line about to be written: its record must be on disk as it was read (else the
// line is read again and shown, the change canceled), and a move away from it asks first.
Status MayWriteLine(Doc& d, uint16_t line, bool confirm) {
  if (!d.line_image.empty()) {
    const Status found = DocumentFindLine(d.file, StrView(d.key), StoredNumber(d, line));
    if (found.IsError()) return found;
    if (found != 0 || DocumentRecordImage(d.file) != d.line_image) {
      Show(MessageEntry(kStatusMessage, 7));
      if (found == 0) {
        (void)FillLine(d, line, true);  // the stored line shown; the conflict is reported
        ShowLine(d, line);
      } else {
        d.line_image.clear();  // gone from the disk: written again as a new line if confirmed
      }
      return kStopped;
    }
  }
  if (confirm) {
    StrAreaScope scope;
    if (!AskYes(StrView(MessageEntry(kStatusMessage, 8)))) return kStopped;
  }
  return kOk;
}

Status StoreLine(Doc& d, bool confirm) {
  LinesBuffer* b = BufferOf(d);
  if (!b || d.state != kStateLines) return kOk;
  const uint16_t line = b->current();
  Status status = FillLine(d, line, false);
  if (!status.ok()) return status;
  const bool changed = LineText(*b, line) != d.line_read;
  if (Navigation(d) && changed && !b->IsBlank(line)) {
    status = MayWriteLine(d, line, confirm);
    if (!status.ok()) return status;
    status = WriteNavigationLine(d, line);
    if (status.IsError() || status.IsWarning()) {
      if (!status.IsError()) Show(MessageEntry(kStatusMessage, status.code()));
      return status.IsError() ? status : Status(kStopped);
    }
  }
  d.line_read = LineText(*b, line);
  if (Navigation(d) && changed &&
      DocumentFindLine(d.file, StrView(d.key), StoredNumber(d, line)) == 0) {
    d.line_image = DocumentRecordImage(d.file);
  }
  b->SetFlag(kLinesRedraw, true);
  UpdateFields(d);
  return kOk;
}

void UpdateFields(Doc& d) {
  for (const std::string& entry : NameList(Option(d, "FLDUPDATE$"))) {
    const uint16_t field = FormFieldByName(ScreenOf(FormOf(d)), entry);
    if (field == 0) {
      (void)Evaluate(entry);  // display only
      continue;
    }
    StrAreaScope scope;
    (void)FormFieldRecompute(field);                                // display only
    (void)FormFieldStore(field, FormFieldText(field), kStoreShow);  // display only
  }
}

// Up or Down between lines: the line is stored first; Down past the last line starts a new one
// (not after a line left blank), never past the maximum.
Status MoveLine(Doc& d, int delta) {
  LinesBuffer* b = BufferOf(d);
  if (!b) return kOk;
  if (delta < 0 && b->current() == 1 && !(d.flags & kFlagMaintenance)) {
    // Insertion mode appends: there is nothing above the first line.
    Show(MessageEntry(kModeMessage, 1));
    return kOk;
  }
  const Status status = StoreLine(d, true);
  if (!status.ok()) return status;
  const uint16_t line = b->current();
  int32_t next = line + delta;
  const bool blank_end = line >= b->last() && b->IsBlank(line);
  if (next < 1) next = 1;
  if (delta > 0 && (next > b->max_lines() || (blank_end && next > b->last()))) next = line;
  if (next > b->last() + 1) next = b->last() + 1;
  d.flags &= static_cast<uint8_t>(~kFlagInserted);
  ShowLine(d, static_cast<uint16_t>(next));
  return kOk;
}

void EnterLines(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  if (!b) return;
  ShowLine(d, std::max<uint16_t>(std::min<uint16_t>(b->current(), b->last()), 1));
}

// Leaves line editing for the summary (or the header when there is none).
Status LeaveLines(Doc& d) {
  const Status status = StoreLine(d);
  if (!status.ok()) return status;
  if (LinesBuffer* b = BufferOf(d)) {
    // A new line left blank is no line.
    if (b->current() == b->last() && b->IsBlank(b->current()) && b->last() > 0) {
      (void)b->Shift(-1);  // the last line is there to drop
      b->SetCurrent(std::max<uint16_t>(b->last(), 1));
    }
  }
  RemoveLineControls(d);
  std::vector<uint16_t> next = FieldsOf(d, Part::kSummary);
  d.state = next.empty() ? kStateEditing : kStateSummary;
  if (next.empty()) next = FieldsOf(d, Part::kHeader);
  if (next.empty()) next = d.key_fields;
  if (!next.empty()) FormOf(d).current = next.front();
  if (next.empty() || IsKey(d, FormOf(d).current)) d.state = kStateIndex;
  return kOk;
}

Status InsertLine(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  if (!b || d.state != kStateLines) return kOk;
  if (!(d.flags & kFlagMaintenance) && b->full()) {
    Show(MessageEntry(kModeMessage, 1));
    return kOk;
  }
  Status status = StoreLine(d, true);
  if (!status.ok()) return status;
  if (b->full()) return ReportStatus(kDataOutBound, StrLit("MAXLIN%"));
  StrAreaScope scope;
  status = LinesShiftIf(*b, 1, StrView(Option(d, "LNINS$")));
  if (!status.ok()) return status;
  d.flags |= kFlagInserted;
  ShowLine(d, b->current(), true);  // a new line: its fields take their defaults
  return kOk;
}

Status DeleteLine(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  if (!b || d.state != kStateLines) return kOk;
  const uint16_t line = b->current();
  const bool stored = !(d.flags & kFlagInserted) && line <= b->last() && !b->IsBlank(line);
  if (stored) {
    StrAreaScope scope;
    if (!AskYes(Message(kDeleteMessage))) return kOk;
  }
  d.deleted_number = StoredNumber(d, line);
  if (Navigation(d) && stored) {
    // The record is located by the document key and its line number before it goes.
    Status status = DocumentFindLine(d.file, StrView(d.key), StoredNumber(d, line));
    if (status == 0) {
      TransactionBegin();
      StrAreaScope scope;
      status = DocumentSave(d.file, 0x0600, StrView(ScreenOption("RELOPT%")));
      status = status.IsError() ? TransactionRollBack(status) : TransactionCommit();
      status = FileReopenData(d.file, status);
    }
    // Only a status below 128 is a line deleted.
    if (status.IsError()) return status;
  }
  const std::string deleting = Option(d, "LNDEL$");
  Status status = kOk;
  {
    StrAreaScope scope;
    status = LinesShiftIf(*b, -1, StrView(deleting));
  }
  if (!status.ok()) return status;
  (void)Evaluate(Entry(deleting, 3));  // after the line went: undoes nothing
  UpdateFields(d);
  d.flags &= static_cast<uint8_t>(~kFlagInserted);
  d.state = kStateEditing;  // nothing typed to store: the line is gone
  ShowLine(d, std::max<uint16_t>(std::min(line, b->last()), 1));
  return kOk;
}

// ---- Documents -------------------------------------------------------------------------------

}  // namespace engine::documents_internal
