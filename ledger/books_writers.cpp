// The books' run lock for the writers that must not run twice at once.
#include "ledger/books_writers.h"

#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "ledger/ledger_catalogue.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

// The lock is always named after the journal file, so every writer taken through here waits on the
// same lock whatever `what` it gives; `what` only tells which writer holds it.
Status TakeBooksLock(engine::ExclusiveRun* lock, std::string_view what) {
  return lock->Take(kFileJournal, what);
}

Status AcExclusiveFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 1);
  if (!status.ok()) return status;
  std::string what;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(1, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    what.assign(engine::TrimBlanks(text.view()));
  }
  // A name that is empty or all blanks is refused before the lock is touched.
  if (what.empty())
    return engine::ReportStatus(engine::kBadInputData, engine::StrLit("AcExclusive"));
  bool waited = false;
  // A failure of the lock passes back unchanged, and `waited` is only turned into the result 1 or
  // 0 when the lock was taken.
  status = engine::HoldRunLock(kFileJournal, what, &waited);
  return status.ok() ? engine::ReturnWhole(waited ? 1 : 0) : status;
}

}  // namespace ledger
