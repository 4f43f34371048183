// The unbalanced entries of the journal: one walk in key order, each entry's lines added up as
// they pass (an entry is the run of lines with one date and entry number).
#include "ledger/unbalanced_entries.h"

#include <string>

#include "engine/core/string_area.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/lang/language.h"
#include "engine/lang/number.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;

namespace {

constexpr std::string_view kLastKey = "99999999";
constexpr engine::StrRef kLineField = engine::StrLit("N_LINE");

}  // namespace

Status AcUnbalancedFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(0, 0);
  if (!status.ok()) return status;
  BalanceFields f;
  status = ResolveBalanceFields(&f);
  if (!status.ok()) return status;
  const FileVisit journal(kFileJournal);
  if (!journal.status().ok()) return journal.status();
  const uint16_t line_field = engine::FieldByName(kFileJournal, kLineField);
  std::string lines;        // UNBAL$
  std::string differences;  // UNDIF$
  int64_t count = 0;
  std::string entry;      // date/entry of the entry being added up
  std::string last_line;  // date/entry/line of its last line so far
  int64_t difference = 0;
  const auto close_entry = [&]() {
    if (difference == 0) return;
    const std::string separator = count > 0 ? "," : "";
    lines += separator + last_line;
    engine::StrAreaScope scope;
    differences += separator + std::string(engine::NumberToText(difference).view());
    ++count;
  };
  status = WalkKey(kFileJournal, 1, "", std::string(kLastKey), [&]() {
    std::string date;
    {
      engine::StrAreaScope scope;
      const engine::StrRef raw = engine::FieldGet(kFileJournal, f.date);
      if (!raw.IsStatus()) date.assign(raw.view());
    }
    const std::string key = date + "/" + FieldText(kFileJournal, f.entry);
    if (key != entry) {
      close_entry();
      entry = key;
      difference = 0;
    }
    const int64_t amount = FieldNumber(kFileJournal, f.amount);
    if (!FieldText(kFileJournal, f.asset_acc).empty()) difference += amount;
    if (!FieldText(kFileJournal, f.pass_acc).empty()) difference -= amount;
    last_line = key + "/" + (line_field ? FieldText(kFileJournal, line_field) : std::string());
    return true;
  });
  if (!status.ok()) return status;
  close_entry();
  status = engine::LangSetText(engine::StrLit("UNBAL$"), engine::StrView(lines));
  if (status.ok())
    status = engine::LangSetText(engine::StrLit("UNDIF$"), engine::StrView(differences));
  if (status.ok()) status = engine::LangSetWhole(engine::StrLit("UNBALN"), count);
  if (!status.ok()) return status;
  return engine::ReturnWhole(count);
}

}  // namespace ledger
