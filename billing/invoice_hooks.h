// The invoicing module's screen hooks: the document search (slot 8), the start of the invoicing
// run (slot 10) and the list hook that saves and deletes invoices with their VAT registry records
// and payments (slot 12); and the module's message catalogue (1001..1012).
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

// The fixed files of the module: the VAT registry and the invoices.
inline constexpr uint8_t kVatRegistryFile = 6;
inline constexpr uint8_t kInvoiceFile = 14;

inline constexpr uint16_t kMsgNumberTaken = 1001;
inline constexpr uint16_t kMsgNoRegistry = 1002;
inline constexpr uint16_t kMsgRedundant = 1003;

// The module's catalogue, registered at start.
extern const engine::StrRef kCatalogue;

// The list hook: each item of the comma list ("Registry", "Invoice" or "Payments", optionally
// followed by a blank and an argument) runs its action for the current document event (_AUX);
// the first failure, or an item without an action (163), stops the list.
[[nodiscard]] engine::Status InvoiceListHook(engine::StrRef items);
// Slot 12, called as every task-window hook is: on a confirmed form, the list hook with the
// items of the task parameter EXEC$.
uint16_t InvoiceListTaskHook(uint16_t action_class);

// Slot 8: on a confirmed search form, selects a record of the current document window's file by
// the key INDEX% (1 when not set) from the form's first value to its second (the first when it is
// empty) that satisfies RD_COND$; the form's values then become that index and the record's key,
// which the fast find (FASTFIND$) reads to show the document. 127 when none is found.
uint16_t DocumentSearchHook(uint16_t action_class);
// Slot 10: on a confirmed form, the invoicing run.
uint16_t InvoicingRunHook(uint16_t action_class);

// Fills slots 8, 10, 11 (payment schedules) and 12.
void RegisterInvoiceHooks();

}  // namespace billing
