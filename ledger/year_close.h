// The year close and what stands beside it: the close itself (hook slot 10), the reopen of a
// closed year (hook slot 11) and the regeneration of the balances (hook slot 16), each run when
// its accept-run form is confirmed. The close and the reopen are whole or nothing: their changes
// go through one transaction of the rollback log, and the close takes a backup copy of every data
// file first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace ledger {

inline constexpr engine::StrRef kCloseLogName = engine::StrLit("CLOSEYEAR.LOG");
// The variable holding the first day of the open year.
inline constexpr engine::StrRef kOpenYear = engine::StrLit("FAPE$");

// Installs a list of step names as the task-parameter contexts (the comma list _AUX indexes) and
// puts the previous list and _AUX back when it goes.
class StepContexts {
 public:
  explicit StepContexts(engine::StrRef names);
  ~StepContexts();
  StepContexts(const StepContexts&) = delete;
  StepContexts& operator=(const StepContexts&) = delete;
  engine::Status status() const { return status_; }

 private:
  std::string previous_;
  int16_t aux_ = 0;
  engine::Status status_ = engine::kOk;
};

// The text of a task parameter under the current step's context (then plainly); empty when unset.
std::string StepParam(uint16_t number);

// Opens the module's accounts, journal and period balances for writing where they are closed,
// and closes those again: by Close, whose status says whether what was written reached the
// disk, or at the end, where a failure to close is not heard (a path already failing, or one
// committed, whose unsaved index is rebuilt at the next open). Closing saves the indexes, so
// books changed in a transaction are closed after its commit, never inside it.
class WritableBooks {
 public:
  WritableBooks();
  ~WritableBooks();
  WritableBooks(const WritableBooks&) = delete;
  WritableBooks& operator=(const WritableBooks&) = delete;
  engine::Status status() const { return status_; }
  // Closes the files it opened; the first failure.
  [[nodiscard]] engine::Status Close();

 private:
  uint8_t opened_[3] = {};
  engine::Status status_ = engine::kOk;
};

// Rebuilds the period balances of the months from `from` to `to` (whole months: the first of
// from's month to the end of to's) by replaying every journal line of those months through the
// relational updates, after deleting the period balances of exactly those months (those that
// also satisfy RESETBAL.COND$), then sets each detail account's current balances with
// FITACC.SET$. Runs under the contexts "RESETBAL,REGENBAL,FITACC". Statuses below 128 count as
// success.
[[nodiscard]] engine::Status BalancesRegenerate(const std::string& from, const std::string& to);

// The value saved for FAPE$ in the user parameter file (the third of the configuration files);
// empty when none is saved.
std::string SavedOpenYear();
// Saves FAPE$ (its current value, as the assignment FAPE$='YYYYMMDD') into the user parameter
// file, in place of a value saved before; an empty FAPE$ takes the saved value out.
[[nodiscard]] engine::Status SaveOpenYear();
// The user parameter file's text (empty when there is none), and the file written back whole.
std::string ParameterFileText();
[[nodiscard]] engine::Status WriteParameterFile(const std::string& text);
// After a close or a reopen that failed: FAPE$ and the user parameter file go back to what they
// held before it. A parameter file that cannot be written back is said in the detail text (with
// message 1047) after what is there, and in the trace log; `failure`, the failure that undid
// the work, is what is returned.
[[nodiscard]] engine::Status PutBackOpenYear(engine::Status failure, const std::string& open_year,
                                             const std::string& parameters);

// The hooks (TaskWindowHook): they act when the form is confirmed.
uint16_t YearCloseHook(uint16_t action_class);
uint16_t YearReopenHook(uint16_t action_class);
uint16_t BalancesRegenerateHook(uint16_t action_class);

}  // namespace ledger
