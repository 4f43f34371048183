// The value tables.
#include "engine/core/value_tables.h"

#include <cstring>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

// One table's block: slots between count and capacity are zero, since blocks are allocated
// zero-filled and TableRemove clears the slot it vacates.
struct Table {
  unsigned char* elements = nullptr;
  uint16_t element_size = 0;
  uint32_t count = 0;
  uint32_t capacity = 0;  // elements the block can hold; grows by doubling
};

// What this file keeps between calls, a part of the current engine.
struct ValueTablesState {
  Table* tables = nullptr;  // kValueTableCount records in one tracked block
};

ValueTablesState& S() { return EnginePart<ValueTablesState>(); }

// Answers null for a table never written (no block) as for one out of range, so readers treat both
// as absent.
Table* Find(uint16_t table) {
  Table* const tables = S().tables;
  if (!tables || table >= kValueTableCount || !tables[table].elements) return nullptr;
  return &tables[table];
}

}  // namespace

Status ValueTablesStart() {
  // A second start keeps the existing records; the zeroed records make every table start absent.
  if (S().tables) return kOk;
  S().tables =
      static_cast<Table*>(BlockAllocZero(kTagValueTables, sizeof(Table) * kValueTableCount));
  return S().tables ? kOk : kStructMemError;
}

void ValueTablesStop() {
  if (!S().tables) return;
  for (uint16_t t = 0; t < kValueTableCount; ++t) TableFree(t);
  BlockRelease(kTagValueTables, S().tables);
  S().tables = nullptr;
}

void* TableSet(uint16_t table, uint32_t index, const void* value, uint16_t element_size) {
  if (!S().tables || table >= kValueTableCount || element_size == 0) return nullptr;
  Table& t = S().tables[table];
  if (t.elements && t.element_size != element_size) return nullptr;
  // Capacity doubles from the current one (or 1) until it exceeds index: index 5 on a new table
  // goes 1, 2, 4, 8. The first count elements are copied and the rest stay zero.
  if (!t.elements || index >= t.capacity) {
    uint32_t capacity = t.capacity ? t.capacity : 1;
    while (capacity <= index) capacity *= 2;
    const uint64_t bytes = uint64_t{capacity} * element_size;
    // Checked in 64 bits so the product cannot wrap before it is held to the 32-bit size the block
    // call takes.
    if (bytes > UINT32_MAX) return nullptr;
    auto* grown =
        static_cast<unsigned char*>(BlockAllocZero(kTagValueTables, static_cast<uint32_t>(bytes)));
    if (!grown) return nullptr;
    if (t.elements) {
      std::memcpy(grown, t.elements, size_t{t.count} * element_size);
      BlockRelease(kTagValueTables, t.elements);
    }
    t.elements = grown;
    t.capacity = capacity;
    t.element_size = element_size;
  }
  // Writing past count extends it, so skipped elements become visible as zeros.
  if (index >= t.count) t.count = index + 1;
  unsigned char* element = t.elements + size_t{index} * element_size;
  // A null value only answers the element's address; memmove tolerates a value overlapping the
  // element.
  if (value) std::memmove(element, value, element_size);
  return element;
}

void* TableGet(uint16_t table, uint32_t index) { return TableViewOf(table).Get(index); }

TableView TableViewOf(uint16_t table) {
  const Table* t = Find(table);
  return t ? TableView{t->elements, t->element_size, t->count} : TableView{};
}

Status TableRemove(uint16_t table, uint32_t index) {
  Table* t = Find(table);
  if (!t || index >= t->count) return kStructMemError;
  unsigned char* element = t->elements + size_t{index} * t->element_size;
  const size_t tail = size_t{t->count - index - 1} * t->element_size;
  std::memmove(element, element + t->element_size, tail);
  --t->count;
  std::memset(t->elements + size_t{t->count} * t->element_size, 0, t->element_size);
  // Freeing an emptied table lets the next TableSet pick a new element size.
  if (t->count == 0) TableFree(table);
  return kOk;
}

uint32_t TableInfo(uint16_t table, int what) {
  Table* t = Find(table);
  if (!t) return 0;
  // Any `what` other than kTableInfoCount answers the element size.
  return what == kTableInfoCount ? t->count : t->element_size;
}

void TableFree(uint16_t table) {
  Table* t = Find(table);
  if (!t) return;
  BlockRelease(kTagValueTables, t->elements);
  *t = Table{};
}

}  // namespace engine
