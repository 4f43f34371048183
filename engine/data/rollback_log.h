// Changes that span several records, made whole or not at all.
//
// A writer that changes several records (a document and the totals its relational updates keep,
// a year close, an import) brackets them with TransactionBegin and TransactionCommit. Before the
// first write over a record in between, the record as it was (its before-image) goes to a
// rollback file, "rollback-<token>.rbk" in the folder of the first data file changed, and that
// file is made durable before the write itself; records added at the end of a data file need no
// image, the file's size at its first change is noted instead. Every write of a record file goes
// through TransactionBeforeWrite, so no writer has to note anything itself; one that knows the
// records it will change may note them ahead (TransactionNote) so that their images are made
// durable in one step.
//
// TransactionCommit makes the changed data files durable and removes the rollback file.
// TransactionRollBack writes the images back, cuts the data files to their noted sizes and reloads
// the indexes of the files open here. While a transaction runs, the data files it changed stay
// locked, across waits and closes, and the writer holds its rollback file locked: a rollback file
// that nobody holds belongs to a writer that is gone (a kill, a power cut), and the next run of
// changes on one of its files, the next open of one, or the next start of the program with no
// other copy running rolls it back.
//
// Transactions nest: only the outermost commit commits. A rollback undoes the whole transaction
// at once; the commits of the enclosing levels then answer the failure that caused it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/status.h"

namespace engine {

struct OpenRecordFile;

void TransactionBegin();
// Notes record `record` of the open file `file` before it is changed.
[[nodiscard]] Status TransactionNote(uint8_t file, uint32_t record);
// Ends a level; the outermost makes the changes durable and final. After a rollback, the failure
// that caused it (and nothing is committed).
[[nodiscard]] Status TransactionCommit();
// Undoes every change of the transaction and ends its level; `cause` is the failure that made the
// writer give up, answered by the commits of the enclosing levels. The result is `cause`, or 137
// when the images could not be written back (the rollback file is kept for the next start).
[[nodiscard]] Status TransactionRollBack(Status cause);
// Whether the transaction begun last ended in a rollback (its own, or the one a failed commit
// does) that could not write the images back: its changes stay on disk, and its rollback file
// waits for the next start. A result of 137 alone cannot say so when the cause was 137 too.
bool TransactionLeftForNextStart();
bool InTransaction();

// ---- For the record files ------------------------------------------------------------------

// Before `length` bytes at `offset` of the open file's data file are written (or held in memory,
// held_writes.h): notes the file and the records the write covers that existed before.
[[nodiscard]] Status TransactionBeforeWrite(OpenRecordFile* of, uint64_t offset, size_t length);
// Makes the notes taken so far durable (nothing when they are): before any byte they cover
// reaches a data file.
[[nodiscard]] Status TransactionNotesDurable();
// Whether the running transaction changed this data file.
bool TransactionHolds(const std::string& data_path);
// Keeps the data file of a file closed while the transaction holds it (and its lock) until the
// transaction ends.
void TransactionAdopt(const std::string& data_path, std::unique_ptr<File> file);
// Whether a writer that is gone left an unfinished change of `data_path` in its folder.
bool AbandonedChangesOn(const std::string& data_path);
// Rolls back the unfinished changes of writers that are gone found in `folder` (the folder part
// of a data path, empty for the current folder): those that touched `only`, or all when `only` is
// empty. Each is named in the log. The first failure is the result; a rollback file that could
// not be applied stays for another try.
[[nodiscard]] Status RollBackAbandoned(const std::string& folder, const std::string& only);
// The folder part of a path as the engine writes it ("C:\DATA\" of "C:\DATA\X.FD"), with its
// separator; empty for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace engine
