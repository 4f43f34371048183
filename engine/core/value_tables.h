// ValueTables: 24 growable tables of fixed-size elements in tracked blocks (table 7 holds the
// integer variables, the system words first: system_words.h). Element addresses stay valid only
// until the table grows or shrinks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/status.h"

namespace engine {

inline constexpr uint16_t kValueTableCount = 24;
inline constexpr uint16_t kTableArrays = 6;    // array descriptors
inline constexpr uint16_t kTableIntegers = 7;  // 16-bit integer variables, system words first
inline constexpr uint16_t kTableNumbers = 8;   // 64-bit number variables

[[nodiscard]] Status ValueTablesStart();
void ValueTablesStop();

// Creates the table on its first write with elements of `element_size` bytes; null when the
// size differs from the table's or memory runs out. Grows the table to index + 1 elements
// (new elements zero-filled) and copies the value into element `index`.
void* TableSet(uint16_t table, uint32_t index, const void* value, uint16_t element_size);
// Null when the table does not exist or index is not below its count.
void* TableGet(uint16_t table, uint32_t index);

// A table's elements as they stand, for reading and writing many of them without a call each. It
// is good until the table next changes shape: a TableSet that grows it (past its count or its
// block), a TableRemove or a TableFree. A table that does not exist views as empty.
struct TableView {
  unsigned char* elements = nullptr;
  uint16_t element_size = 0;
  uint32_t count = 0;

  // As TableGet.
  void* Get(uint32_t index) const {
    return index < count ? elements + size_t{index} * element_size : nullptr;
  }
};
TableView TableViewOf(uint16_t table);
// Moves the later elements down; a table whose count reaches 0 is freed. 176 when the tables
// are not started, the table does not exist, or index is not below the count.
[[nodiscard]] Status TableRemove(uint16_t table, uint32_t index);
inline constexpr int kTableInfoCount = 0;
inline constexpr int kTableInfoElementSize = 1;
uint32_t TableInfo(uint16_t table, int what);
void TableFree(uint16_t table);

}  // namespace engine
