// The journal's accounts: a line posts only to accounts of the chart.
#include "ledger/journal_accounts.h"

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

namespace {

// The first of the line's debit and credit accounts refused, its field and why; 0 when both post.
uint16_t RefusedAccount(uint16_t missing_message, std::string* why) {
  // When either account field cannot be resolved, the line counts as accepted.
  uint16_t fields[2] = {};
  if (!AcField(kFileJournal, AcItem::kAssetAcc, &fields[0]).ok() ||
      !AcField(kFileJournal, AcItem::kPassAcc, &fields[1]).ok()) {
    return 0;
  }
  // The debit account is checked first, so when both are refused the debit field is the one
  // reported. Empty accounts are skipped.
  for (const uint16_t field : fields) {
    const std::string code = FieldText(kFileJournal, field);
    if (code.empty()) continue;
    *why = AccountRefusal(code, missing_message);
    if (!why->empty()) return field;
  }
  return 0;
}

}  // namespace

std::string AccountRefusal(const std::string& code, uint16_t missing_message) {
  switch (AccountInChart(code)) {
    case ChartAccount::kPostable:
      return {};
    case ChartAccount::kGroup:
      // The group message carries the code and the full code length.
      return CatalogueMessage(kMsgGroupAccount, {code, std::to_string(CodeLength())});
    case ChartAccount::kMissing:
      break;
  }
  return CatalogueMessage(missing_message, {code});
}

engine::Status LinePostsToTheChart() {
  std::string why;
  // The reason found becomes the detail of the 126 status.
  if (RefusedAccount(kMsgUnknownAccount, &why) == 0) return engine::kOk;
  engine::StrAreaScope scope;
  return engine::ReportStatus(engine::kBadUserData, engine::StrView(why));
}

engine::Status JournalImportCheck(uint8_t file, uint16_t* field, std::string* problem) {
  // Records of other files leave *field and *problem as they were.
  if (file != kFileJournal) return engine::kOk;
  *field = RefusedAccount(kMsgAccountNotInChart, problem);
  // A field of 0 means both accounts post; any other value names the refused field.
  return *field == 0 ? engine::Status(engine::kOk) : engine::Status(engine::kBadInputData);
}

}  // namespace ledger
