// What the parts of a transfer share: the state of one run, the steps that the walk over a range
// and the import both take, and the import itself (transfer_import.cpp). Inside engine/transfer
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/transfer/csv_dialect.h"
#include "engine/transfer/external_text.h"
#include "engine/transfer/transfer_run.h"

namespace engine::transfer_internal {

enum ParamNumber : uint16_t {
  kFile = 1,
  kBuffSize = 2,
  kSet = 3,
  kMerge = 4,
  kCond = 5,
  kUnicKey = 6,
  kUnicCri = 7,
  kStruct = 8,
  kFlDelim = 13,
  kWrExp = 15,
  kTrigger = 16,
  kAcBound = 17,
  kHeader = 19,
  kTarPath = 21,
  kLimits = 22,
  kIndex = 23,
  kEncoding = 24,
  kDialect = 25,
  kQuote = 26,
  kDecimal = 27,
  kThousands = 28,
  kDateFormat = 29,
  kHeadRow = 30,
};

// Bytes read or written at once.
inline constexpr size_t kChunk = 1 << 20;

// The state of one run.
struct Run {
  Run(const TransferRequest& given, uint16_t word) : request(given), mode(word) {}

  const TransferRequest& request;
  uint16_t mode;
  uint8_t file = 0;
  uint16_t key = 1;
  std::string from;
  std::string to;
  std::string condition;
  std::string write_expression;
  CsvDialect dialect;    // of the delimited layout: DIALECT$ and the single settings
  CsvDeclared declared;  // what the definition declared of it (an import finds the rest)
  TextEncoding encoding = TextEncoding::kUtf8;  // ENCODING$
  std::vector<std::string> entries;             // STRUCT$
  std::string external_path;
  TransferCounts counts;
};

// The value of parameter n, without surrounding blanks.
std::string Param(uint16_t n);
bool Blank(std::string_view text);
// Entry i of STRUCT$ (or field i of the file when there is no STRUCT$): a field, or an expression
// (field kNothing), with the width written in front of it (0 when none).
struct StructEntry {
  uint16_t width = 0;
  uint8_t file = 0;
  uint16_t field = 0;
  std::string expression;
};
[[nodiscard]] Status EntryOf(const Run& run, uint16_t i, StructEntry* entry);
// Half 1 of the file's buffer.
std::string CurrentRecord(uint8_t file);
std::string KeyText(uint8_t file, uint16_t key, const std::string& record);
// Whether the current record lies within the bounds and meets the condition.
[[nodiscard]] Status Selected(const Run& run, bool* selected);
// Evaluates an expression (nothing for the empty one); failures of 122 and above only.
[[nodiscard]] Status Evaluated(const std::string& expression);
// Hands the current record's key text to the record callback.
[[nodiscard]] Status ReportRecord(const Run& run);
// 0, 1, 2 for "stdin", "stdout", "stderr"; -1 for a file.
int StandardStreamNumber(const std::string& name);
// The record numbers of the range that meet the condition, in key order.
[[nodiscard]] Status CollectRange(const Run& run, std::vector<uint32_t>* records);
// Makes record `record` current, read into both halves.
[[nodiscard]] Status Stand(uint8_t file, uint32_t record);
// One more record written: the run's count and _COUNT (_HCOUNT when it wraps).
void Counted(TransferCounts* counts);
// Inserts (kSaveInsert) or updates the current record, with its relational updates when they
// are on.
[[nodiscard]] Status SaveRecord(uint8_t file, uint16_t word);

// The dialect of a delimited transfer from DIALECT$ and the single settings (transfer_dialect.cpp):
// 163 with the setting's name and value for one that cannot be.
[[nodiscard]] Status SettleDialect(Run& run);

// Reads, checks and stages the whole external file, then writes the staged records in one
// transaction (emptying the data file first with DELETING): a failure or a cancel keeps nothing.
[[nodiscard]] Status ImportExternal(Run& run);

}  // namespace engine::transfer_internal
