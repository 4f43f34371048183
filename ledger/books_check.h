// The check of the books: every balance the relational updates keep from the journal (each
// account's period balances, month by month, and its current debit and credit totals of the open
// year) compared with the sums of the journal's lines, each difference named in a report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

// What the check found: the lines it read and, one sentence each, the balances that differ.
struct BooksCheck {
  uint32_t lines = 0;
  std::vector<std::string> differences;
};

// Reads the journal, the period balances and the accounts (opening those that are closed) and
// compares them. The first failure to read is the result.
[[nodiscard]] engine::Status CheckBooks(BooksCheck* check);

// What the check found as the user reads it: a first line that sums it up, then each difference.
std::vector<std::string> BooksCheckLines(const BooksCheck& check);

// The check of what damaged data files put out of agreement (engine::DamageCheck): the lines of
// CheckBooks.
[[nodiscard]] engine::Status BooksDamageCheck(std::vector<std::string>* lines);

// AcCheckBooks(report = "CHECKBOOKS.TXT"): CheckBooks, its findings written to the report (a
// text file in the data folder, one difference a line, or the sentence that the books are in
// order); the number of differences.
[[nodiscard]] engine::Status AcCheckBooksFunction(engine::FunctionCall& call);

}  // namespace ledger
