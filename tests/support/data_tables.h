// Data files for tests, defined in the dictionary from a table of fields and keys, and records of
// the tests' usual layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/data/dictionary.h"

namespace engine::testing {

struct FieldLayout {
  const char* name;
  uint16_t length;
  char type;
};
struct KeyLayout {
  uint16_t start;
  uint16_t length;
};

// Appends a file to the dictionary with its fields (name, length, type) and single-segment keys
// (start, length), in that order.
inline void DefineTable(const char* name, std::initializer_list<FieldLayout> fields,
                        std::initializer_list<KeyLayout> keys, uint8_t attribute = 1) {
  const uint8_t file = static_cast<uint8_t>(FileCount() + 1);
  ASSERT_EQ(DefineFile(attribute, StrFromC(name), StrLit("")), kOk);
  for (const FieldLayout& f : fields) {
    ASSERT_EQ(DefineField(StrFromC(f.name), f.length, f.type), kOk);
  }
  for (const KeyLayout& k : keys) {
    KeySegments key;
    key.count = 1;
    key.segment[0] = KeySegment{k.start, k.length};
    ASSERT_EQ(DefineKey(file, key), kOk);
  }
}

// A record of CODE A4, NAME A<name_width> and QTY N4 (right-aligned), padded with blanks.
inline std::string Rec(const std::string& code, const std::string& name, int qty = 0,
                       size_t name_width = 8) {
  std::string record = code;
  record.resize(4, ' ');
  std::string padded_name = name;
  padded_name.resize(name_width, ' ');
  char quantity[16];
  std::snprintf(quantity, sizeof quantity, "%4d", qty);
  return record + padded_name + quantity;
}

}  // namespace engine::testing
