// The screen hooks of the invoicing module and its catalogue.
#include "billing/invoice_hooks.h"

#include <algorithm>
#include <string>

#include "billing/invoicing_run.h"
#include "engine/core/error_latch.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_lists.h"
#include "engine/data/relational_update.h"
#include "engine/data/relations.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/ui/forms.h"
#include "modules/payments/payment_schedule.h"

namespace billing {

using engine::Status;
using engine::StrRef;

const StrRef kCatalogue = engine::StrLit(
    "1001 This invoice number exists already. Please change it\t"
    "1002 No VAT register data found\t"
    "1003 Repeated data: %s identical VAT register records. Delete them?\t"
    "1010 Unfiltered invoicing,Weekend invoicing,Fortnightly invoicing,Monthly invoicing,"
    "Quarterly invoicing\t"
    "1011 N.INVOICE,SERIES,CUSTOMER\t"
    "1012 SELL_DNOTES,REGISTRY,EXPIRATIONS");

namespace {

constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamWrite = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamHeader = engine::TaskParamNumber("WRITECAB0$");
constexpr uint16_t kParamLines = engine::TaskParamNumber("WRITELINS$");
constexpr uint16_t kParamReadCondition = engine::TaskParamNumber("RD_COND$");
constexpr uint16_t kParamIndex = engine::TaskParamNumber("INDEX%");
constexpr uint16_t kParamItems = engine::TaskParamNumber("EXEC$");

// The action codes of the document payments pass.
enum PaymentAction : int64_t { kNoAction = 0, kInsertOne = 1, kDeleteMatching = 2, kEndPass = 6 };
constexpr uint16_t kWriteInsertItem = 1;
constexpr uint16_t kWriteMatchItem = 4;
constexpr uint16_t kPassDone = 1;

constexpr uint16_t kHookInvoicingRun = 10;
constexpr uint16_t kHookList = 12;
constexpr StrRef kItemWords = engine::StrLit("Registry,Invoice,Payments");
enum Item : uint16_t { kRegistry = 1, kInvoice = 2, kPayments = 3 };
enum Event : int16_t { kCheck = 2, kPaymentsEvent = 3, kSave = 4, kDelete = 5 };
constexpr uint16_t kFastFindCondition = 6;

StrRef Param(uint16_t n) {
  const StrRef value = engine::TaskParam(n, 0);
  return value.IsStatus() ? engine::StrLit("") : value;
}

Status EvalParam(uint16_t n) {
  engine::StrAreaScope scope;
  const StrRef text = Param(n);
  return text.empty() ? Status(engine::kOk) : engine::EvalStatus(text);
}

// SET$ as a condition (an empty one is false).
Status SetHolds(bool* holds) {
  engine::StrAreaScope scope;
  *holds = false;
  const StrRef text = Param(kParamSet);
  if (engine::StrTrim(text, engine::kTrimBoth).empty()) return engine::kOk;
  return engine::EvalCondition(text, holds);
}

Status NumberTaken() {
  engine::StrAreaScope scope;
  engine::ShowMessage(engine::Message(kMsgNumberTaken), engine::StrLit(""), engine::kBoxWarning);
  return engine::kBadInputData;
}

// Deletes the records listed for `file`; a record gone meanwhile is passed over.
Status DeleteListed(uint8_t file) {
  Status status = engine::kOk;
  const uint32_t count = engine::RecListCount(file);
  for (uint32_t i = 0; i < count && status.ok(); ++i) {
    status = engine::RecListRead(file, engine::kHalfBoth, i);
    if (status == engine::kKeyNotFound) {
      status = engine::kOk;
      continue;
    }
    if (status.ok()) {
      status = engine::SaveWithRelations(engine::kSaveDelete, file, engine::StrLit(""),
                                         engine::StrLit(""));
    }
  }
  return status;
}

// Deletes the records of `target` related to the current record of the current file by their
// relation (target, 1); `missing` is the status when there are none.
Status DeleteRelated(uint8_t target, Status missing) {
  engine::StrAreaScope scope;
  const uint8_t current = engine::ResolveFile(0);
  const uint16_t key = engine::RelationKey(current, target, 1);
  const StrRef expression = engine::RelationExpression(current, target, 1);
  if (key == 0 || expression.IsStatus() || expression.empty()) {
    return engine::ReportStatus(engine::kBadInputData, engine::FileBaseName(target));
  }
  const StrRef value = engine::EvalText(expression);
  if (value.IsStatus()) return engine::StrCheck(value);
  const bool opened_here = !engine::FileIsOpen(target);
  Status status = opened_here ? engine::FileOpen(target, 0) : Status(engine::kOk);
  if (status.ok()) {
    status = engine::RecListBuild(target, key, value, value, engine::kListNoLimit, 0,
                                  engine::StrLit(""));
  }
  if (status == engine::kEndOfFile) {
    engine::RecListFree(target);
    status = missing;
  } else if (status.ok()) {
    status = DeleteListed(target);
    engine::RecListFree(target);
  }
  if (opened_here) {
    const Status closed = engine::FileClose(target);
    if (status.ok()) status = closed;
  }
  return status;
}

// Only "no VAT registry records" is the quiet 121 with message 1002; any other failure stays one.
Status DeleteRegistry() {
  const Status status = DeleteRelated(kVatRegistryFile, engine::kEndOfFile);
  if (status != engine::kEndOfFile) return status;
  engine::StrAreaScope scope;
  return engine::ReportStatus(engine::kDetailOnly, engine::Message(kMsgNoRegistry));
}

Status SaveRegistry() {
  Status status = EvalParam(kParamWrite);
  bool insert = false;
  if (status.ok()) status = SetHolds(&insert);
  if (!status.ok()) return status;
  return engine::SaveWithRelations(insert ? engine::kSaveInsert : engine::kSaveUpdate,
                                   kVatRegistryFile, engine::StrLit(""), engine::StrLit(""));
}

Status SaveInvoice() {
  bool free = false;
  Status status = SetHolds(&free);
  if (!status.ok()) return status;
  // A taken number stops the list, so that nothing after it is written for the invoice.
  if (!free) return NumberTaken();
  for (const uint16_t param : {kParamHeader, kParamLines}) {
    status = EvalParam(param);
    if (status.ok()) {
      status = engine::SaveWithRelations(engine::kSaveApplyNew, kInvoiceFile, engine::StrLit(""),
                                         engine::StrLit(""));
    }
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

// The document key of the current record of `file`: its key 1 without the line number (N_LINE)
// that ends it. A pushed temporary.
StrRef DocumentKey(uint8_t file) {
  const StrRef key = engine::KeyValue(file, 1, engine::BufferGet(file, engine::kHalfCurrent));
  if (key.IsStatus()) return key;
  const uint16_t line_field = engine::FieldByName(file, engine::kLineFieldName);
  const uint16_t line_width = line_field == 0 ? 0 : engine::FieldDefOf(file, line_field).length;
  return engine::StrSub(key, 0, key.len > line_width ? key.len - line_width : 0);
}

Status DeleteInvoice() {
  engine::StrAreaScope scope;
  const uint8_t current = engine::ResolveFile(0);
  const StrRef document = DocumentKey(current);
  if (document.IsStatus()) return engine::StrCheck(document);
  // The current record is kept aside: its registry records are found from it afterwards.
  const std::string kept(engine::BufferGet(current, engine::kHalfCurrent).view());
  uint32_t deleted = 0;
  Status status = engine::RecListDeleteAll(kInvoiceFile, 1, document, engine::StrLit(""), &deleted);
  const Status put = engine::BufferPut(current, engine::kHalfCurrent, engine::StrView(kept));
  if (!status.ok()) return status;
  if (!put.ok()) return put;
  return DeleteRegistry();
}

// An item of a comma list, unquoted when it is quoted (so that it may hold commas).
StrRef ParamItem(uint16_t param, uint16_t n) {
  return engine::StrUnquote(
      engine::StrTrim(engine::ListField(Param(param), ',', n), engine::kTrimBoth));
}

// Action 2 of the payments pass: the records of the document of the current record (its key 1
// without the line number) that satisfy item 4 of WR_EXP$ are deleted; one goes at once, several
// after message 1003 with their count is confirmed; none is said with the message of status 127.
Status DeleteMatching(uint8_t file) {
  engine::StrAreaScope scope;
  const StrRef key = DocumentKey(file);
  if (key.IsStatus()) return engine::StrCheck(key);
  Status status = engine::RecListBuild(file, 1, key, key, engine::kListNoLimit, 0,
                                       ParamItem(kParamWrite, kWriteMatchItem));
  const uint32_t count = status.ok() ? engine::RecListCount(file) : 0;
  if (status == engine::kEndOfFile || (status.ok() && count == 0)) {
    engine::RecListFree(file);
    engine::ShowStatus(engine::kOutOfData);
    return engine::kOk;
  }
  if (status.ok() && count > 1) {
    const StrRef question =
        engine::StrFormat(256, engine::Message(kMsgRedundant), {static_cast<int64_t>(count)});
    if (!engine::AskYes(question)) {
      engine::RecListFree(file);
      return engine::kOk;
    }
  }
  if (status.ok()) status = DeleteListed(file);
  engine::RecListFree(file);
  return status;
}

// The highest line number (N_LINE) of the records of `file` whose key `index` is `value`.
Status HighestLine(uint8_t file, uint16_t index, StrRef value, int32_t* highest) {
  *highest = 0;
  const uint16_t line_field = engine::FieldByName(file, engine::kLineFieldName);
  if (line_field == 0) return engine::ReportStatus(engine::kBadInputData, engine::kLineFieldName);
  Status status =
      engine::RecListBuild(file, index, value, value, engine::kListNoLimit, 0, engine::StrLit(""));
  for (uint32_t i = 0; status.ok() && i < engine::RecListCount(file); ++i) {
    engine::StrAreaScope scope;
    const StrRef number = engine::RecListField(file, i, line_field);
    *highest =
        std::max<int32_t>(*highest, engine::StrToInt(engine::StrTrim(number, engine::kTrimBoth)));
  }
  engine::RecListFree(file);
  return status == engine::kEndOfFile ? Status(engine::kOk) : status;
}

// Document payments (the CHECK event): for each line of the window's document, with _LNUM the
// highest line number kept under the key SET$ (by the key INDEX%) plus the line's number,
// RD_COND$ gives the action on the payments file (the item's argument, else the current file):
// 0 none, 1 insert a record made by item 1 of WR_EXP$, 2 delete the matching ones (DeleteMatching),
// 3 to 5 not available (148), 6 or more ends the pass with that code. The first failure ends
// the pass; a pass that ends without one answers 1.
Status DocumentPayments(StrRef argument) {
  engine::StrAreaScope scope;
  const uint8_t file = argument.empty() ? engine::ResolveFile(0) : engine::FileByName(argument);
  if (file == 0 || !engine::FileIsOpen(file)) {
    return engine::ReportStatus(engine::kBadInputData,
                                argument.empty() ? engine::StrLit("Payments") : argument);
  }
  const int32_t index_param = engine::StrToInt(Param(kParamIndex));
  const uint16_t index = static_cast<uint16_t>(index_param > 0 ? index_param : 1);
  const StrRef value = engine::EvalText(Param(kParamSet));
  if (value.IsStatus()) return engine::StrCheck(value);
  int32_t highest = 0;
  Status status = HighestLine(file, index, value, &highest);
  if (!status.ok()) return status;
  const std::string condition(Param(kParamReadCondition).view());
  const std::string insert(ParamItem(kParamWrite, kWriteInsertItem).view());
  const int16_t lines = engine::SysWord(engine::kSysLLst);
  for (int32_t line = 1; line <= lines; ++line) {
    engine::SysWordSet(engine::kSysLNum, static_cast<int16_t>(highest + line));
    const int64_t scaled = engine::EvalNumber(engine::StrView(condition), &status);
    if (!status.ok()) return status;
    const int64_t code = engine::NumberTruncate(scaled);
    if (code == kNoAction) continue;
    if (code >= kEndPass) return static_cast<uint16_t>(std::min<int64_t>(code, 0xFFFE));
    if (code == kInsertOne) {
      status = engine::EvalStatus(engine::StrView(insert));
      if (status.ok()) {
        status = engine::SaveWithRelations(engine::kSaveInsert, file, engine::StrLit(""),
                                           engine::StrLit(""));
      }
    } else if (code == kDeleteMatching) {
      status = DeleteMatching(file);
    } else {
      status = engine::ReportStatus(engine::kFeatureRemoved, engine::StrLit("RD_COND$"));
    }
    if (!status.ok()) return status;
  }
  return kPassDone;
}

Status RunItem(uint16_t word, StrRef argument, int16_t event) {
  switch (event * 4 + word) {
    case kCheck * 4 + kInvoice: {
      bool taken = false;
      const Status status = SetHolds(&taken);
      if (!status.ok()) return status;
      return taken ? NumberTaken() : Status(engine::kOk);
    }
    case kSave * 4 + kRegistry:
      return SaveRegistry();
    case kSave * 4 + kInvoice:
      return SaveInvoice();
    case kPaymentsEvent * 4 + kPayments:
      return DocumentPayments(argument);
    case kDelete * 4 + kRegistry:
      return DeleteRegistry();
    case kDelete * 4 + kInvoice:
      return DeleteInvoice();
    case kDelete * 4 + kPayments: {
      engine::StrAreaScope scope;
      const uint8_t target = engine::FileByName(engine::StrTrim(argument, engine::kTrimBoth));
      if (target == 0) return engine::ReportStatus(engine::kBadInputData, argument);
      const Status status = DeleteRelated(target, engine::kOk);
      return status;
    }
    default:
      return engine::ReportStatus(engine::kBadInputData,
                                  engine::StrLit("Registry,Invoice,Payments"));
  }
}

}  // namespace

Status InvoiceListHook(StrRef items) {
  engine::StrAreaScope scope;
  const int16_t event = engine::SysWord(engine::kSysAux);
  const uint16_t count = engine::ListCount(items, ',');
  for (uint16_t n = 1; n <= count; ++n) {
    const uint16_t mark = engine::StrAreaMark();
    const StrRef item = engine::StrTrim(engine::ListField(items, ',', n), engine::kTrimBoth);
    const uint16_t blank = engine::StrFindChar(item, 0, ' ', false);
    const StrRef word = blank == engine::kNothing ? item : engine::StrSub(item, 0, blank);
    const StrRef argument =
        blank == engine::kNothing
            ? engine::StrLit("")
            : engine::StrTrim(engine::StrSub(item, blank + 1, item.len - blank - 1),
                              engine::kTrimBoth);
    const uint16_t which = engine::ListFind(kItemWords, ',', word);
    const Status status = which == 0 ? engine::ReportStatus(engine::kBadInputData, item)
                                     : RunItem(which, argument, event);
    engine::StrAreaRelease(mark);
    if (!status.ok()) return status;
    if (which == kPayments) break;
  }
  return engine::kOk;
}

uint16_t DocumentSearchHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  engine::StrAreaScope scope;
  const uint8_t file = engine::ResolveFile(0);
  if (file == 0 || !engine::FileIsOpen(file)) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("RD_COND$"));
  }
  const int32_t index_param = engine::StrToInt(Param(kParamIndex));
  const uint16_t index = static_cast<uint16_t>(index_param > 0 ? index_param : 1);
  const StrRef from = engine::StrTrim(engine::FormFieldText(1), engine::kTrimBoth);
  StrRef to = engine::StrTrim(engine::FormFieldText(2), engine::kTrimBoth);
  if (to.empty()) to = from;
  const StrRef condition = Param(kParamReadCondition);
  Status status = engine::RecListBuild(file, index, from, to, 1, 0, condition);
  if (status.ok()) status = engine::RecListRead(file, engine::kHalfBoth, 0);
  std::string key;
  if (status.ok()) {
    const StrRef found =
        engine::KeyValue(file, index, engine::BufferGet(file, engine::kHalfCurrent));
    if (found.IsStatus()) status = engine::StrCheck(found);
    if (status.ok()) key = std::string(found.view());
  }
  engine::RecListFree(file);
  if (!status.ok()) return status == engine::kEndOfFile ? engine::kOutOfData : status.code();
  // The form's values become the index and the key found, which the fast find then shows.
  const std::string number = std::to_string(index);
  status = engine::FormFieldStore(1, engine::StrView(number), engine::kStoreShow);
  if (status.ok()) status = engine::FormFieldStore(2, engine::StrView(key), engine::kStoreShow);
  if (status.ok())
    status = engine::SlotSet(engine::kGroupDiagnostics, kFastFindCondition, condition);
  return status.code();
}

uint16_t InvoiceListTaskHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  engine::StrAreaScope scope;
  return InvoiceListHook(Param(kParamItems)).code();
}

uint16_t InvoicingRunHook(uint16_t action_class) {
  if (action_class != engine::kFormConfirmed) return engine::kNothing;
  return InvoicingRun().code();
}

void RegisterInvoiceHooks() {
  engine::RegisterHookAs<engine::TaskWindowHook>(&DocumentSearchHook, engine::kHookDocSearch);
  engine::RegisterHookAs<engine::TaskWindowHook>(&InvoicingRunHook, kHookInvoicingRun);
  engine::RegisterHookAs<engine::TaskWindowHook>(&payments::PaymentsHook,
                                                 payments::kPaymentsHookSlot);
  engine::RegisterHookAs<engine::TaskWindowHook>(&InvoiceListTaskHook, kHookList);
}

}  // namespace billing
