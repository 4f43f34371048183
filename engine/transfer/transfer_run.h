// Transfers between a data file and an external file, or over one data file alone: the mode word,
// the transfer parameters and TransferRun, the one loop that exports, imports, updates, deletes
// and counts the records of a range.
//
// An import never changes the data file before all its input has been read and checked: the
// records are staged first, then written in one transaction (rollback_log.h), so that a failure,
// a refusal or a cancel half-way leaves the data file as it was. Relational updates switched off
// for a transfer are switched back on however it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// Bits of the mode word.
inline constexpr uint16_t kTransImport = 1;
inline constexpr uint16_t kTransUpdate = 2;
inline constexpr uint16_t kTransExternFile = 4;
inline constexpr uint16_t kTransDeleting = 8;
inline constexpr uint16_t kTransStream = 16;
inline constexpr uint16_t kTransDelimited = 32;
inline constexpr uint16_t kTransAppend = 64;
inline constexpr uint16_t kTransIndexChk = 128;
inline constexpr uint16_t kTransBatchMode = 256;
inline constexpr uint16_t kTransOverwrite = 512;
inline constexpr uint16_t kTransRelationalReset = 1024;
inline constexpr uint16_t kTransExternIndexed = 2048;
inline constexpr uint16_t kTransIsSql = 4096;
inline constexpr uint16_t kTransUsrUpdate = 8192;
inline constexpr uint16_t kTransHumanRead = 16384;
inline constexpr uint16_t kTransCp850 = 32768;  // imported bytes translated from code page 850

// The layouts of the mode word (the number of the EXPORT and IMPORT commands).
inline constexpr uint16_t kLayoutRelative = 0;
inline constexpr uint16_t kLayoutSequential = kTransStream;
inline constexpr uint16_t kLayoutDelimited = kTransStream | kTransDelimited;
inline constexpr uint16_t kLayoutList = kTransStream | kTransHumanRead;

// Bit of _UPSTAT set while a transfer runs.
inline constexpr uint16_t kUpStatTransfer = 16;

// The transfer parameters; ENCODING$ names the external file's encoding (external_text.h: UTF-8
// unless it says Windows-1252), in which text layouts are read and written. The delimited layout
// is written and read in the dialect (csv_dialect.h) of DIALECT$ (PLAIN, SPREADSHEET or AUTO, or an
// expression giving one of them), changed by FLDELIM$ (an expression giving the separator), QUOTE$,
// DECIMAL$, THOUSANDS$ ("" none, or the mark), DATEFORMAT$ ("DD/MM/YYYY") and HEADROW$ (1 or 0).
// An export without DIALECT$ writes PLAIN; an import finds in the file what its definition leaves
// open. HEADER$ is a line written whole in place of the header row. Item n of StringSlots group 10
// holds the value of name n while a transfer runs (item 0 the whole parameter text).
inline constexpr StrRef kTransferParams = StrLit(
    "FILE,BUFFSIZE,SET$,MERGE$,COND$,UNICKEY$,UNICCRI$,STRUCT$,RESETS$,INICS$,FINS$,RSTCRIS$,"
    "FLDELIM$,RCDELIM$,WREXP$,TRIGGER$,ACBOUND$,ACCONFIRM$,HEADER$,SQLTABLE$,TARPATH$,LIMITS$,"
    "INDEX$,ENCODING$,DIALECT$,QUOTE$,DECIMAL$,THOUSANDS$,DATEFORMAT$,HEADROW$");
inline constexpr uint16_t kParamCount = 30;

// What a transfer is given. `name` (the transaction's file name and extension) prefixes the
// parameter names in the first look-up: "CUST.PPN.FILE", then "FILE". `target` is the external
// file: a path (relative to the data file's folder unless absolute, behind TARPATH$) or "stdin",
// "stdout", "stderr".
struct TransferRequest {
  std::string name;
  std::string params;
  uint16_t mode = 0;
  std::string target;
  // Called with the key text of each record transferred; a status other than 0 (122 for a
  // cancel) ends the transfer with it.
  std::function<Status(StrRef key_text)> record;
  // Called while an import reads its input with the bytes read and the input's size.
  std::function<Status(uint64_t done, uint64_t total)> read;
};

// What a transfer did: the records written (inserted, exported, updated, deleted or counted),
// and the records an import refused (a key already in the data file or repeated in the input);
// with what its summary names (transfer_summary.h): the data file, the external file as the run
// opened it, the keys of the first records refused and why (the status the log names them by).
struct TransferCounts {
  uint32_t written = 0;
  uint32_t refused = 0;
  uint32_t skipped = 0;  // records of an import outside its range or condition
  std::string assumed;   // what an import found of the file's dialect, in words
  uint8_t file = 0;
  std::string external;
  std::vector<std::string> refused_keys;
  uint16_t refused_reason = 0;
};

// Hook slot 18 (kHookImportCheck): when filled, an import asks it about each record it read (the
// record current in half 1 of `file`) before it stores any, as it checks the values' types: 0 to
// take the record, or a failure with *field the field refused (0: the record as a whole) and
// *problem what is wrong, beginning with the value ("9999999999 is not in the chart of
// accounts"). The import then names the line and the column the field came from.
using ImportCheckHook = Status (*)(uint8_t file, uint16_t* field, std::string* problem);

// Hook slot 21 (kHookTransfer): when filled, it writes each record an import staged, in place of
// the insert (or, with OVERWRITE, the update): called with the data file and the record image,
// inside the import's transaction, so that a failure undoes the whole import.
using TransferWriteHook = Status (*)(uint8_t file, StrRef image);

// Runs the transfer. 0 when records were written, 127 when nothing was to do, 121 with message
// 0101 as the detail for a count (INDEXCHK), 122 when cancelled; failures as reported: 163 with
// "FILE" for no data file, 163 "ENCODING$" for an encoding it does not know, 163 with the lines
// refused ("<file> line <n>, column <c>: <value> is not a date", one a line, each also in the
// log) for input that cannot be stored as it is, 148 for the variants not available. _COUNT holds
// the records written.
[[nodiscard]] Status TransferRun(const TransferRequest& request, TransferCounts* counts = nullptr);

// The value of parameter n (1..kParamCount) of the running transfer (a view, valid until the next
// slot write); empty outside a transfer.
StrRef TransferParam(uint16_t n);

}  // namespace engine
