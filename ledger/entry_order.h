// The order of the lines within a journal entry: the last segment of key 1 numbers the lines of
// the entry that the segments before it (the key prefix) identify. AcFitEntry keeps the numbers
// consecutive as lines are stored, inserted and deleted in the journal window; NavsOrderUnique
// makes a line key that the journal holds twice unique again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

// AcFitEntry(n): the order mechanism for the current file, its number shown in grid column n.
// AcFitEntry('SVE' | 'INS' | 'DEL'): the line events (a line stored, a line inserted before the
// current one, the current line deleted). The count of renumbered lines, or after 'SVE' alone
// the number the line had before.
[[nodiscard]] engine::Status AcFitEntryFunction(engine::FunctionCall& call);

// The key repair of the current record's file: the records with the current record's key 1 get
// consecutive numbers (the current record keeps its number, the others follow it) and the later
// lines of the entry make room, all in one change through the rollback log. 163 reported with
// "_navsOrderUnique: No duplicate" when the key is not duplicated.
[[nodiscard]] engine::Status NavsOrderUnique(uint8_t file);

// The journal window's check after a line was written: 0 when its key is unique, the engine's
// "repaired" answer after NavsOrderUnique made it so, or the repair's failure.
[[nodiscard]] engine::Status RepairLineKey(uint8_t file);

// The current line (the record of the read copy) moved into the entry whose entry field is
// `entry`: order number 1 in an entry the file does not hold yet, after the last line of one it
// holds when `confirm` agrees; the lines of the entry left after it move down one. *moved is false
// when nothing changed (declined, the same entry, no line on disk); *new_prefix the new entry's
// key prefix.
[[nodiscard]] engine::Status MoveLine(uint8_t file, uint16_t entry_field, int64_t entry,
                                      bool (*confirm)(), std::string* new_prefix, bool* moved);

// The record buffers and the position of a file, kept aside while a walk moves through the file
// and put back when it ends.
class KeptRecord {
 public:
  explicit KeptRecord(uint8_t file);
  ~KeptRecord();
  KeptRecord(const KeptRecord&) = delete;
  KeptRecord& operator=(const KeptRecord&) = delete;

 private:
  uint8_t file_;
  std::string snapshot_;
};

// AcGetEntryNum(date; entry number; mode): the entry number of the journal line being entered.
[[nodiscard]] engine::Status AcGetEntryNumFunction(engine::FunctionCall& call);
// The number after the highest entry number of the fiscal year that holds `date` (YYYYMMDD): the
// number a new entry of that year takes without meeting another entry's number on any day.
[[nodiscard]] engine::Status NextEntryNumber(const std::string& date, int64_t* number);
// AcNextEntry(date = today): NextEntryNumber as a number.
[[nodiscard]] engine::Status AcNextEntryFunction(engine::FunctionCall& call);

// The renumbering of the journal's entries from the first date to the last, from the first
// number on, in every file of the task's OPEN$ (the entry fields named by STRUCT$); and hook
// slot 15, which runs it with the form's values 1 to 3 when the form is confirmed.
[[nodiscard]] engine::Status RenumberEntries(const std::string& first_date,
                                             const std::string& last_date, int64_t first_number);
uint16_t RenumberHook(uint16_t action_class);

// Forgets the order configuration (tests, module end).
void ResetLineOrder();

}  // namespace ledger
