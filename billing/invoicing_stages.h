// The stages of the invoicing run and what they share: entering a stage (_AUX and its SET$), its
// parameters, the run settings, the conditions built from the invoicing window's fields, the
// window's fields themselves, and the steps that complete an invoice once its lines are written
// (footer, VAT registry, payments, preparing the next one, refreshing the window).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing::invoicing {

// The stages, by their positions in kStageNames (the value of _AUX while one is active).
enum Stage : int16_t {
  kBegin = 1,
  kDelNotes = 2,
  kCustomer = 3,
  kInvoice = 4,
  kFoot = 5,
  kReg = 6,
  kPay = 7,
  kPrepNext = 8,
  kScreenUp = 9,
  kEnd = 10,
};
inline constexpr engine::StrRef kStageNames =
    engine::StrLit("BEGIN,DELNOTES,CUSTOMER,INVOICE,FOOT,REG,PAY,PREPNEXT,SCREENUP,END");

// Items of the run settings (FD$ of BEGIN).
enum SettingItem : uint16_t {
  kNumberWindowField = 3,
  kRangeStart = 4,
  kRangeEnd = 5,
  kConfirmWindowField = 6,
  kFirstStoredField = 7,
  kNumberField = 8,
  kSeriesField = 9,
  kGroupField = 10,
  // Beyond the stages' own settings: the invoice file's total field, which the run's closing
  // summary adds up (optional).
  kTotalField = 11,
};

// A payment loop that has not ended after this many payments is a runaway condition.
inline constexpr uint32_t kMostPayments = 999;

// Whether the run shows its progress window (PROG_MODE$ of BEGIN not "NONE"); set at its start.
void SetProgressShown(bool shown);
// The user's cancel request through the progress window (122), when it is shown; else 0.
[[nodiscard]] engine::Status PollProgress();

// Makes `stage` the active one and evaluates its SET$ (bracket-expanded); the evaluation's
// failure is the result. Stage 0 only clears _AUX.
[[nodiscard]] engine::Status EnterStage(int16_t stage);

// A parameter of the active stage as written (the empty text when it is not set).
std::string Param(uint16_t n);
// The same, bracket-expanded; the expansion's failure is the result.
[[nodiscard]] engine::Status ExpandedParam(uint16_t n, std::string* text);
// Bracket expansion of a text.
[[nodiscard]] engine::Status Expand(std::string_view text, std::string* expanded);

// The file named by a stage's TARGET$ as written (without brackets to expand), whatever stage is
// active; 0 when it names no open file.
uint8_t StageTargetFile(int16_t stage);

// Item n of the run settings on top of their stack, trimmed.
std::string Setting(uint16_t item);

// The effective condition of a per-field list: the items whose invoicing-window field is not
// empty, each bracket-expanded, joined with "&&" (the empty text when there is none).
[[nodiscard]] engine::Status FieldCondition(std::string_view list, std::string* condition);
// Both conditions joined by "&&", each in parentheses, a leading "1&&" of either dropped and an
// empty one left out.
std::string JoinConditions(std::string_view a, std::string_view b);

// The invoicing window's field of that variable name, 0 when there is none.
uint16_t WindowField(std::string_view name);
// Stores a value into the named window field as typing does (formatted, shown, written into its
// bound record field and the dependent fields recomputed); nothing for a name of no field.
[[nodiscard]] engine::Status StoreWindowField(std::string_view name, engine::StrRef value);

// The invoice key: the number field's value followed by the series field's value, as stored.
std::string InvoiceKey(uint8_t invoice_file);

// Inserts the invoice file's current record with the invoicing window's save settings.
[[nodiscard]] engine::Status InsertInvoiceRecord(uint8_t invoice_file);

// FOOT, REG, PAY, PREPNEXT and SCREENUP for an invoice that received lines; the first failure.
[[nodiscard]] engine::Status CompleteInvoice(uint8_t invoice_file);

}  // namespace billing::invoicing
