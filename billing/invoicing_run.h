// The invoicing run: turns the waiting delivery notes into numbered invoices, grouped by
// customer, stage by stage as the task parameters of the invoicing window say (see
// invoicing_stages.h for the stages). Each invoice is written whole or not at all: its lines,
// footer, VAT registry records, payments and the marks on its notes are one transaction, and its
// number is taken under the invoice file's lock, held until the invoice is written; its notes are
// selected under the notes file's lock, so that a note another writer marked is not taken again.
// One run at a time on an invoice file: a second one waits for the first (saying so in the log
// and its progress window), then finds the notes the first invoiced done, and its summary says
// that it waited.
#pragma once

#include "engine/core/status.h"

namespace billing {

// Runs the invoicing on the current invoicing window (its fields, its task parameters, the
// current file as the invoice file). 0 when it ran to its end (also when nothing was waiting);
// 122 when the user cancelled; 163 for a missing source, registry or payments file or an invoice
// number that cannot grow; 141 for a group that yields no invoice condition; the failure of a
// stage otherwise. Invoices written before a failure stay written.
[[nodiscard]] engine::Status InvoicingRun();

}  // namespace billing
