// Numbers derived from tables of names. The engine's lists (system words, options, tasks) are
// written once, as a table; the number of an entry is its position there, looked up while
// compiling, so a number cannot drift from its name. A name missing from its table stops the
// compilation.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

namespace name_table_detail {

constexpr std::string_view NameOf(std::string_view name) { return name; }
template <typename Entry>
constexpr std::string_view NameOf(const Entry& entry) {
  return entry.name;
}

// Never defined: reaching it while compiling means the name is not in the table.
void NameIsNotInTheTable();

}  // namespace name_table_detail

// The 0-based position of `name` in `table` (entries are names, or records with a `name`).
template <typename Table>
consteval uint16_t NameIndex(const Table& table, std::string_view name) {
  uint16_t i = 0;
  for (const auto& entry : table) {
    if (name_table_detail::NameOf(entry) == name) return i;
    ++i;
  }
  name_table_detail::NameIsNotInTheTable();
  return 0;
}

// The 1-based number of `name` in `table`, for the lists whose fields are numbered from 1.
template <typename Table>
consteval uint16_t NameNumber(const Table& table, std::string_view name) {
  return static_cast<uint16_t>(NameIndex(table, name) + 1);
}

}  // namespace engine
