// The FileTrans task: a transfer prepared with the user (the data file, the fields that bound
// it, the external file's fields, the update expression, relational updates), optionally saved
// as a transaction, and run; or a saved transaction chosen in the transaction selector and run,
// again and again until the user stops.
//
// A transactions file is a PPN file: record 0 holds FD$, the comma list of the transactions'
// names; transaction k (its position in that list) is record k, TRANSPARMSMODE% (the mode word)
// followed by the transfer parameters that had a value, each NAME="value". Saving always writes
// the application's own file, "<prefix>trans.ppn" in the data folder.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The task. The comma items of `text`: 1 the mode word (an expression; 0 or empty: choose a
// saved transaction), 2 the data file (or, for a saved one, the transactions file), 3 the
// letters of the bounds fields (an expression: one of L, S or nothing per field, comma
// separated).
[[nodiscard]] Status FileTransTask(StrRef text);

// The application's own transactions file.
std::string DefaultTransactionsFile();

// The bounds form of a transfer from the letters of the fields of `file` (L: a From and a To
// input, S: one input for an exact value): its field list for ACBOUND$, and the key the range
// walks (the first key that begins with the first field with a letter when that field is an L
// field, else 0: no key range, the form's condition selects).
struct BoundsFields {
  std::string form;
  uint16_t key = 0;
};
BoundsFields BoundsForm(uint8_t file, StrRef letters);

// A transfer setting NAME="value" (NAME='value' when the value holds a double quote) added to a
// parameter text with ':'; 163 when the value holds both quotes.
[[nodiscard]] Status AddSetting(std::string* text, std::string_view name, std::string_view value);

// Saves a transaction under `name` in the transactions file `path`: record 0's list extended by
// the name, record k with the mode word and the parameter text. 165 when the name is taken, 163
// when it holds a comma or a quote, 168 when the file holds 99 transactions.
[[nodiscard]] Status SaveTransaction(const std::string& path, const std::string& name,
                                     uint16_t mode, const std::string& params);

}  // namespace engine
