// The accounting module's messages (catalogue codes 1000 and above) and the names by which it
// finds its fields: the items of message 1020, looked up in the fixed files of the module (the
// account pictures, the registration files, the accounts, the journal and the period balances).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace ledger {

// The module's fixed files, by their entry in the module's table.
inline constexpr uint8_t kFilePictures = 3;
inline constexpr uint8_t kFileRegister = 6;
inline constexpr uint8_t kFilePayments = 7;
inline constexpr uint8_t kFileAccounts = 8;
inline constexpr uint8_t kFileJournal = 9;
inline constexpr uint8_t kFilePeriods = 10;

inline constexpr uint16_t kMsgDeleteEntry = 1001;    // a line of a predefined entry deleted
inline constexpr uint16_t kMsgNoInsert = 1002;       // a line inserted into a predefined entry
inline constexpr uint16_t kMsgExistingEntry = 1003;  // a line moved to an entry that exists
inline constexpr uint16_t kMsgUnbalanced = 1004;     // an entry left while it does not balance
inline constexpr uint16_t kMsgAccountLine = 1011;    // an account line of a report
inline constexpr uint16_t kMsgLineTotal = 1012;      // an addition to a report line
inline constexpr uint16_t kMsgFieldNames = 1020;
inline constexpr uint16_t kMsgCloseDates = 1030;      // the close's dates out of order
inline constexpr uint16_t kMsgYearClosed = 1031;      // the saved open year shows the close made
inline constexpr uint16_t kMsgEntryPosted = 1032;     // the journal holds the close's entry
inline constexpr uint16_t kMsgBackupFolder = 1033;    // the close's backup, in its log
inline constexpr uint16_t kMsgCloseUndone = 1034;     // a failed close rolled back
inline constexpr uint16_t kMsgBackupRestored = 1035;  // the rollback failed: the backup restored
inline constexpr uint16_t kMsgNoLineKey = 1036;       // a journal line template without a key
inline constexpr uint16_t kMsgLineTaken = 1037;       // a journal line's key on the journal already
inline constexpr uint16_t kMsgNoResultAccount = 1038;  // _CTAP$ empty
inline constexpr uint16_t kMsgNotLastClose = 1039;     // a reopen of a year that is not the last
inline constexpr uint16_t kMsgCreateAccount = 1040;  // a journal line's account is not in the chart
inline constexpr uint16_t kMsgGroupAccount = 1041;   // a journal line posted to a group account
inline constexpr uint16_t kMsgUnknownAccount = 1042;      // ... and was not created
inline constexpr uint16_t kMsgRegistered = 1043;          // a registration from the menu is written
inline constexpr uint16_t kMsgNothingToReopen = 1044;     // a reopen of a year never closed
inline constexpr uint16_t kMsgAccountNotInChart = 1045;   // an imported line's account
inline constexpr uint16_t kMsgBackupNotRestored = 1046;   // ... nor could the backup
inline constexpr uint16_t kMsgOpenYearNotPutBack = 1047;  // the parameter file after a failure

// The items of message 1020.
enum class AcItem : uint16_t {
  kCode = 1,
  kCurPassive,
  kCurAssets,
  kDate,
  kEntry,
  kType,
  kPassAcc,
  kAssetAcc,
  kAmount,
  kPeriodAccount,
  kPeriodDate,
  kPeriodPassive,
  kPeriodAssets,
  kAccountId,
  kSignedAmount,
  kPictureRef,
  kPictureFill,
};

// Registers the module's catalogue with the engine.
void RegisterLedgerCatalogue();

// Item n of message 1020 as written (quotes kept).
std::string AcItemText(AcItem item);

// The number of the field named by the item in the file; 163 reported with "NAME{file}" when
// the file has no such field.
[[nodiscard]] engine::Status AcField(uint8_t file, AcItem item, uint16_t* field);

// The fields of the module's balance files, found by name.
struct BalanceFields {
  uint16_t code = 0;  // accounts
  uint16_t cur_passive = 0;
  uint16_t cur_assets = 0;
  uint16_t date = 0;  // journal
  uint16_t entry = 0;
  uint16_t pass_acc = 0;
  uint16_t asset_acc = 0;
  uint16_t amount = 0;
  uint16_t period_account = 0;  // period balances
  uint16_t period_date = 0;
  uint16_t period_passive = 0;
  uint16_t period_assets = 0;
};
[[nodiscard]] engine::Status ResolveBalanceFields(BalanceFields* fields);

// The width of the accounts' code field: the code length of the chart.
uint16_t CodeLength();

// A message of the module's catalogue with its %s places filled with the values in order.
std::string CatalogueMessage(uint16_t code, std::initializer_list<std::string> values = {});

}  // namespace ledger
