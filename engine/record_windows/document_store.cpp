// Loading, saving and deleting documents: a document is read by its key into the header fields
// and the lines buffer, and written anew in one transaction.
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

void ClearFields(Doc& d, bool keys_too) {
  const FormScreen& s = ScreenOf(FormOf(d));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (!keys_too && IsKey(d, n)) continue;
    StrAreaScope scope;
    (void)FormFieldStore(n, StrLit(""), kStoreShow);                   // display only
    if (!s.fields[n - 1].assign.empty()) (void)FormFieldRecompute(n);  // display only
  }
}

// A field's value as the form holds it into the record buffer.
Status FieldToRecord(uint16_t n) {
  StrAreaScope scope;
  return FormFieldStore(n, FormFieldText(n), kStoreRecord);
}

Status HeaderToRecord(const Doc& d) {
  const FormScreen& s = ScreenOf(FormOf(d));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (InRange(d, n) || !(s.fields[n - 1].flags & kFieldMainFile)) continue;
    const Status status = FieldToRecord(n);
    if (!status.ok()) return status;
  }
  return kOk;
}

Status LineToRecord(const Doc& d, uint16_t line) {
  const LinesBuffer* b = BufferOf(d);
  for (uint16_t c = 1; b && c <= b->column_count(); ++c) {
    const LineColumn& column = b->column(c);
    if (column.screen_field == 0 || column.file != d.file) continue;
    StrAreaScope scope;
    const Status status =
        FormFieldStore(column.screen_field, StrView(Trimmed(b->Cell(line, c))), kStoreRecord);
    if (!status.ok()) return status;
  }
  return kOk;
}

// Back to an empty document in the index area.
void Reset(Doc& d) {
  (void)Evaluate("_#('CLS')");  // display only
  if (LinesBuffer* b = BufferOf(d)) b->Clear();
  GridRedraw(d.grid, true);
  RemoveLineControls(d);
  d.flags &= kFlagPrint | kFlagMaintenance;
  d.key.clear();
  d.line_image.clear();
  SysWordSet(kSysDocSt, 0);
  SysWordSetBits(kSysScrStat, kScrStatLinesReady, false);
  ClearFields(d, true);
  // What SET$ entry 2 gives the new document (a number offered, say) is a default, not a change
  // the user would lose.
  (void)Evaluate(Entry(ScreenOption("SET$"), 2));  // a default, as above
  FormOf(d).previous = FormOf(d).values;
  d.state = kStateIndex;
  if (!d.key_fields.empty()) FormOf(d).current = d.key_fields.front();
}

bool Changed(const Doc& d) {
  const LinesBuffer* b = BufferOf(d);
  return FormOf(d).values != FormOf(d).previous || (b && (b->flags() & kLinesChanged));
}

// The key typed: the document is loaded, or a new one starts.
Status Load(Doc& d) {
  for (const uint16_t n : d.key_fields) {
    const Status stored = FieldToRecord(n);
    if (!stored.ok()) return stored;
  }
  const std::string key = DocumentKey(d.file);
  if (Trimmed(key).empty()) return kOk;
  Status status = RaiseEvent(d, kLoad);
  if (!status.ok()) return status;
  status = DocumentFind(d.file, StrView(key));
  if (status.IsError()) return status;
  const bool found = status == 0;
  const FormScreen& s = ScreenOf(FormOf(d));
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (IsKey(d, n) || InRange(d, n)) continue;
    if (found) {
      (void)FormFieldRecompute(n);  // display only
    } else {
      StrAreaScope scope;
      (void)FormFieldStore(n, StrLit(""), kStoreShow);                   // display only
      if (!s.fields[n - 1].assign.empty()) (void)FormFieldRecompute(n);  // display only
    }
  }
  const std::string header = FormOf(d).values;
  d.key = key;
  LinesBuffer* b = BufferOf(d);
  b->Clear();
  std::vector<uint32_t> records;
  status = DocumentLineRecords(d.file, StrView(key), static_cast<uint16_t>(b->max_lines() + 1),
                               &records);
  if (status.IsError()) return status;
  d.flags &= static_cast<uint8_t>(~kFlagReadOnly);
  if (records.size() > b->max_lines()) {
    // More stored lines than the buffer holds: shown, never cut short by a save.
    d.flags |= kFlagReadOnly;
    records.resize(b->max_lines());
    Show(MessageEntry(kStateMessage, 14) + ": more than " + std::to_string(b->max_lines()) +
         " lines (MAXLIN%)");
  }
  uint16_t line = 0;
  for (const uint32_t record : records) {
    status = DocumentRead(d.file, record);
    if (status.IsError()) return status;
    status = FillLine(d, ++line, true);
    if (status.IsError()) return status;
  }
  // The header fields show the header, whatever the lines' records held.
  if (found) {
    status = DocumentFind(d.file, StrView(key));
    if (status.IsError()) return status;
  }
  FormOf(d).values.replace(0, std::min(header.size(), FormOf(d).values.size()), header);
  for (uint16_t n = 1; n <= s.fields.size(); ++n) {
    if (InRange(d, n)) continue;
    StrAreaScope scope;
    (void)FormFieldStore(n, FormFieldText(n), kStoreShow);  // display only
  }
  (void)Evaluate(Option(d, "FTCLC$"));  // checked again on saving
  UpdateFields(d);
  b->SetFlag(kLinesChanged, false);
  b->SetFlag(kLinesRedraw, true);
  b->SetCurrent(1);
  SysWordSet(kSysDocSt, static_cast<int16_t>((found ? 1 : 0) | (records.empty() ? 0 : 2)));
  if (found || !records.empty()) d.flags |= kFlagLoaded;
  if (StrToInt(StrView(ScreenOption("VOIDMODE%"))) & 0x400) d.flags |= kFlagReadOnly;
  FormOf(d).previous = FormOf(d).values;
  const std::vector<uint16_t> header_fields = FieldsOf(d, Part::kHeader);
  if (!header_fields.empty()) {
    d.state = kStateEditing;
    FormOf(d).current = header_fields.front();
  } else {
    EnterLines(d);
  }
  return kOk;
}

// Writes the header records: NUMCAB$ of them under WRITECAB0$ (or WRITECABS$ entries); a header
// is always written once, and the loop stops at its bound.
Status WriteHeader(Doc& d, StrRef relations) {
  Status status = DocumentSetLine(d.file, 0);
  if (status.ok()) status = HeaderToRecord(d);
  // The header holds no line's values.
  for (uint16_t n = d.first; status.ok() && n <= d.last; ++n) {
    if (ScreenOf(FormOf(d)).fields[n - 1].flags & kFieldMainFile) {
      status = FormFieldStore(n, StrLit(""), kStoreRecord);
    }
  }
  if (!status.ok()) return status;
  const std::string cab0 = Option(d, "WRITECAB0$");
  const std::string cabs = Option(d, "WRITECABS$");
  const bool by_cab0 = !cab0.empty();
  const std::string setup = by_cab0 ? cab0 : Entry(cabs, 1);
  status = Evaluate(setup);
  if (!status.ok()) return status;
  const int32_t count = std::max<int32_t>(StrToInt(StrView(Option(d, "NUMCAB$"))), 1);
  bool written = false;
  for (int32_t n = 1; n <= count; ++n) {
    SysWordSet(kSysHNum, static_cast<int16_t>(n));
    if (!by_cab0 && n > 1 && !Holds(Entry(cabs, 2)).ok()) break;
    std::string condition =
        by_cab0 ? Option(d, "WRITECAB" + std::to_string(n) + "$") : Entry(cabs, 4);
    const bool holds = Trimmed(condition).empty() ? !written : Holds(condition).ok();
    if (!holds && !(n == count && !written)) continue;
    status = DocumentSave(d.file, 0x0500, relations);
    if (status.IsError() || status.IsWarning()) return status;
    written = true;
    if (!by_cab0) {
      status = Evaluate(Entry(cabs, 3));
      if (!status.ok()) return status;
    }
  }
  return kOk;
}

Status WriteLines(Doc& d, StrRef relations) {
  const LinesBuffer* b = BufferOf(d);
  const std::string writing = Option(d, "WRITELINS$");
  for (uint16_t line = 1; line <= b->last(); ++line) {
    SysWordSet(kSysLNum, static_cast<int16_t>(line));
    Status status = DocumentSetLine(d.file, line);
    if (status.ok()) status = LineToRecord(d, line);
    if (status.ok()) status = Evaluate(writing);
    if (!status.ok()) return status;
    status = DocumentSave(d.file, 0x0500, relations);
    if (status.IsError() || status.IsWarning()) return status;
  }
  return kOk;
}

// The checks of the header and the summary fields as the document is saved, fields never
// visited included: the first that refuses becomes the current field.
Status CheckFields(Doc& d) {
  std::vector<uint16_t> fields = FieldsOf(d, Part::kHeader);
  const std::vector<uint16_t> summary = FieldsOf(d, Part::kSummary);
  fields.insert(fields.end(), summary.begin(), summary.end());
  uint16_t failed = 0;
  const Status status = FormFieldsCheck(fields, &failed);
  if (status.ok()) return kOk;
  FormOf(d).current = failed;
  d.state = failed > d.last ? kStateSummary : kStateEditing;
  return status;
}

// ALARMLINS$ entry 2, the check of the document as a whole (its lines, say): a condition that
// must hold, optionally followed by ';' and the message saying why it does not, as a field's
// check. 126 when it does not hold, reported with the message when there is one (*said).
Status LinesHold(const Doc& d, bool* said) {
  const CheckParts check = SplitCheck(Entry(Option(d, "ALARMLINS$"), 2));
  const Status status = Holds(check.condition);
  if (status != kBadUserData || Trimmed(check.message).empty()) return status;
  *said = true;
  StrAreaScope scope;
  return ReportStatus(kBadUserData, StrView(TextOf(check.message)));
}

// Save: the document written anew in one transaction (the old records out, the header and the
// lines in); a failure leaves the old document on disk and the window unsaved.
Status Save(Doc& d) {
  LinesBuffer* b = BufferOf(d);
  if (!b) return kOk;
  if (d.state == kStateLines) {
    const Status stored = LeaveLines(d);
    if (!stored.ok()) return stored;
  }
  if (Navigation(d)) {
    Reset(d);
    return kOk;
  }
  b->Trim();
  if (b->last() == 0 || (b->last() == 1 && b->IsBlank(1))) {
    StrAreaScope scope;
    Show(std::string(StatusText(kOutOfData).view()));
    return kOk;
  }
  if ((d.flags & kFlagReadOnly) && Changed(d)) {
    Show(MessageEntry(kStatusMessage, 7));
    return kOk;
  }
  if (!Changed(d) && (d.flags & kFlagLoaded)) {
    Reset(d);
    return kOk;
  }
  Status status = CheckFields(d);
  if (!status.ok()) return status;
  status = Evaluate(Option(d, "FTCLC$"));
  bool said = false;
  if (status.ok()) status = LinesHold(d, &said);
  if (status.ok()) status = RaiseEvent(d, kCheck);
  // A check that says why is shown; one that does not, or an event that refused, stops quietly.
  if (!status.ok()) return status == kBadUserData && !said ? Status(kOk) : status;
  // A new document is written under the key its fields hold now: its CHECK event may have given
  // it a number (one taken from a counter as it is saved).
  if (!(d.flags & kFlagLoaded)) {
    for (const uint16_t n : d.key_fields) {
      status = FieldToRecord(n);
      if (!status.ok()) return status;
    }
    d.key = DocumentKey(d.file);
  }
  // The key captured at loading: never an empty prefix, which would take every document.
  if (Trimmed(d.key).empty()) return ReportStatus(kBadInputData, StrLit("document key"));
  StrAreaScope scope;
  const StrRef relations = StrView(ScreenOption("RELOPT%"));
  TransactionBegin();
  // A new document must not take the key of one that another user saved meanwhile: its records
  // would be deleted and replaced. The key is checked under the file's lock, held until the end.
  if (!(d.flags & kFlagLoaded)) {
    status = DocumentKeyFree(d.file, StrView(d.key));
    if (!status.ok()) {
      (void)TransactionRollBack(status);  // already failing: the first failure is reported
      return status;
    }
  }
  status = DocumentDeleteAll(d.file, StrView(d.key), relations);
  if (!status.IsError()) status = WriteHeader(d, relations);
  if (status.ok()) status = WriteLines(d, relations);
  if (!status.ok()) {
    const Status cause = status;
    (void)TransactionRollBack(
        cause.IsError() ? cause
                        : Status(kDiskWriteError));  // already failing: the cause is reported
    status = FileReopenData(d.file, cause);
    SysWordSet(kSysIer, static_cast<int16_t>(cause.code()));
    if (!cause.IsError()) Show(MessageEntry(kStatusMessage, cause.code()));
    return cause.IsError() ? cause : Status(kOk);
  }
  status = TransactionCommit();
  status = FileReopenData(d.file, status);
  SysWordSet(kSysIer, static_cast<int16_t>(status.code()));
  if (!status.ok()) return status;
  b->SetFlag(kLinesChanged, false);
  (void)Evaluate(Option(d, "SAVED$"));  // after the commit: undoes nothing saved
  status = RaiseEvent(d, kSaveEvent);
  // In print mode the document just saved is printed; a failed print loses nothing saved.
  const std::string document = Option(d, "DOC$");
  if (status.ok() && (d.flags & kFlagPrint) && !document.empty()) {
    StrAreaScope print_scope;
    const Status printed = DocumentPrint(d.file, StrView(d.key), StrView(Option(d, "DEVICE$")),
                                         StrView(document), StrView(Option(d, "DOCSETS$")));
    if (printed.IsError()) ShowStatus(printed);
  }
  Reset(d);
  return status;
}

Status DeleteDocument(Doc& d) {
  if (d.state < kStateEditing || !(d.flags & kFlagLoaded)) {
    StrAreaScope scope;
    Show(std::string(StatusText(kOutOfData).view()));
    return kOk;
  }
  {
    StrAreaScope scope;
    if (!AskYes(Message(kDeleteMessage))) return kOk;
  }
  Status status = RaiseEvent(d, kDeleteEvent);
  if (!status.ok()) return status;
  if (Trimmed(d.key).empty()) return ReportStatus(kBadInputData, StrLit("document key"));
  StrAreaScope scope;
  TransactionBegin();
  status = DocumentDeleteAll(d.file, StrView(d.key), StrView(ScreenOption("RELOPT%")));
  status = status.IsError() ? TransactionRollBack(status) : TransactionCommit();
  status = FileReopenData(d.file, status);
  if (status.IsError()) return status;
  Reset(d);
  return kOk;
}

}  // namespace engine::documents_internal
