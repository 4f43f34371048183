// The accounting module's catalogue and the lookup of its fields by the names of message 1020.
#include "ledger/ledger_catalogue.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

// Entries "NNNN text" separated by TABs.
constexpr StrRef kCatalogue = engine::StrLit(
    "1001 Delete the whole entry?\t"
    "1002 A predefined entry: no line can be inserted\t"
    "1003 The entry exists already. Continue?\t"
    "1004 The entry does not balance (difference %s). Leave it unbalanced?\t"
    "1011 ;%-15s   %10s   %10s   %10s\t"
    "1012 '(%s)';_#(%s)=%s\t"
    "1020 CODE,CUR_PASSIVE,CUR_ASSETS,DATE,ENTRY,TYPE,PASS_ACC,ASSET_ACC,AMOUNT,ACC.,DATE,"
    "P_EXPIRED,A_EXPIRED,ACC_ID{%s},CHK#(PASS_ACC{}>'0';-QNC1#;QNC1#),ACCOUNT.%s{3},"
    "'.,CODE{6}, ,SUBACC{6},_,SUBACC{6}'\t"
    "1030 The dates of the close are out of order: the open year from %s, closed up to %s, the "
    "new year from %s\t"
    "1031 The year up to %s is closed already: the open year begins %s\t"
    "1032 The journal holds entry %s %s already: the year was closed before\t"
    "1033 Backup copy of the data files: %s\t"
    "1034 The close was undone: the books are as they were before it\t"
    "1035 The rollback log could not put the books back: they were restored from the backup copy "
    "%s\t"
    "1036 The journal line has no key: %s\t"
    "1037 The journal holds %s already\t"
    "1038 %s is empty: no account receives the result\t"
    "1039 The year up to %s is not the last one closed: the open year begins %s\t"
    "1040 Account %s is not in the chart of accounts. Create it?\t"
    "1041 %s is a group of the chart of accounts: post to one of its accounts (%s digits)\t"
    "1042 Account %s is not in the chart of accounts: create it (Files, Chart of accounts) "
    "or type another\t"
    "1043 Entry %s written.\t"
    "1044 The year up to %s was not closed: there is no close to undo\t"
    "1045 %s is not in the chart of accounts\t"
    "1046 Neither the rollback log nor the backup copy %s could put the books back: the next "
    "start applies the rollback log again; should that fail too, restore the backup copy\t"
    "1047 The open year could not be written back to %s: the books are as they were, but the "
    "year shows as closed until it is reopened");

}  // namespace

// The whole TAB-separated table goes to the engine in one call; the codes that AcItemText and
// CatalogueMessage pass to engine::Message are codes of this table.
void RegisterLedgerCatalogue() { engine::SetAppCatalogue(kCatalogue); }

namespace {

// The items of message 1020, split once and again only when the message's text changes.
struct ItemNames {
  // The text of message 1020 that the items were split from, compared with the current text on
  // each call.
  std::string list;
  // Item n is held at index n - 1.
  std::vector<std::string> items;
};

// The cache is held with the engine through EnginePart, not as a static of this file.
ItemNames& KeptItems() { return engine::EnginePart<ItemNames>(); }

}  // namespace

std::string AcItemText(AcItem item) {
  // The scope must outlive every use of names, since its text lives in the string area.
  engine::StrAreaScope scope;
  const StrRef names = engine::Message(kMsgFieldNames);
  if (names.IsStatus()) return {};
  ItemNames& kept = KeptItems();
  // On the first call list is empty, so any non-empty message text is split; an unchanged text
  // skips the split.
  if (kept.list != names.view()) {
    kept.list.assign(names.view());
    kept.items.clear();
    const uint16_t count = engine::ListCount(names, ',');
    for (uint16_t n = 1; n <= count; ++n) {
      kept.items.emplace_back(engine::ListField(names, ',', n).view());
    }
  }
  const auto n = static_cast<uint16_t>(item);
  // AcItem::kCode is 1 and reads items[0]; a number beyond the split items is asked of ListField
  // directly.
  if (n >= 1 && n <= kept.items.size()) return kept.items[n - 1];
  return std::string(engine::ListField(names, ',', n).view());
}

Status AcField(uint8_t file, AcItem item, uint16_t* field) {
  const std::string name = AcItemText(item);
  *field = engine::FieldByName(file, engine::StrView(name));
  // Both kNothing and 0 mean the file has no such field: *field is set to 0 and the report names
  // the item with its file, such as "CODE{8}" for file 8.
  if (*field == engine::kNothing || *field == 0) {
    const std::string reference = name + "{" + std::to_string(file) + "}";
    *field = 0;
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(reference));
  }
  return engine::kOk;
}

Status ResolveBalanceFields(BalanceFields* f) {
  struct Wanted {
    uint8_t file;
    AcItem item;
    uint16_t* field;
  };
  // Looked up in this order; the first failure returns at once, its field set to 0 and the fields
  // after it left as they were.
  const Wanted wanted[] = {
      {kFileAccounts, AcItem::kCode, &f->code},
      {kFileAccounts, AcItem::kCurPassive, &f->cur_passive},
      {kFileAccounts, AcItem::kCurAssets, &f->cur_assets},
      {kFileJournal, AcItem::kDate, &f->date},
      {kFileJournal, AcItem::kEntry, &f->entry},
      {kFileJournal, AcItem::kPassAcc, &f->pass_acc},
      {kFileJournal, AcItem::kAssetAcc, &f->asset_acc},
      {kFileJournal, AcItem::kAmount, &f->amount},
      {kFilePeriods, AcItem::kPeriodAccount, &f->period_account},
      {kFilePeriods, AcItem::kPeriodDate, &f->period_date},
      {kFilePeriods, AcItem::kPeriodPassive, &f->period_passive},
      {kFilePeriods, AcItem::kPeriodAssets, &f->period_assets},
  };
  for (const Wanted& w : wanted) {
    const Status status = AcField(w.file, w.item, w.field);
    if (!status.ok()) return status;
  }
  return engine::kOk;
}

uint16_t CodeLength() {
  uint16_t field = 0;
  // No code field gives 0, after AcField has reported it.
  if (!AcField(kFileAccounts, AcItem::kCode, &field).ok()) return 0;
  return engine::FieldDefOf(kFileAccounts, field).length;
}

std::string CatalogueMessage(uint16_t code, std::initializer_list<std::string> values) {
  std::string text;
  {
    // The format is copied out before the scope ends, so the replacements work on a std::string of
    // their own.
    engine::StrAreaScope scope;
    const StrRef format = engine::Message(code);
    // A missing message gives an empty text, returned as is.
    if (!format.IsStatus()) text.assign(format.view());
  }
  size_t at = 0;
  for (const std::string& value : values) {
    at = text.find("%s", at);
    // Values beyond the %s places are ignored; places beyond the values stay as "%s".
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    // Skipping past the inserted value keeps a value that itself holds "%s" from being filled in
    // turn; for 1043 with {"7 of ..."}, the result is "Entry 7 of ... written.".
    at += value.size();
  }
  return text;
}

}  // namespace ledger
