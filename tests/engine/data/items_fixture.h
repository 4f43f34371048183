// A data fixture with one file, items: CODE A4 (key 1), NAME A8 (key 2), QTY N4, 16-byte records;
// with helpers to fill it and to read its files as they lie on disk.
#pragma once

#include <string>
#include <vector>

#include "data_fixture.h"

namespace engine::testing {

// Bytes as hexadecimal digits, a blank after every four bytes.
inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i && i % 4 == 0) out += ' ';
    out += kDigits[static_cast<uint8_t>(bytes[i]) >> 4];
    out += kDigits[static_cast<uint8_t>(bytes[i]) & 15];
  }
  return out;
}

class ItemsFixture : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    DefineTable("items", {{"CODE", 4, 'A'}, {"NAME", 8, 'A'}, {"QTY", 4, 'N'}}, {{0, 4}, {4, 8}});
  }
  // Opens read-write and inserts records; every insertion must succeed.
  void Fill(const std::vector<std::string>& records) {
    ASSERT_EQ(FileOpen(1, 0), kOk);
    for (const std::string& r : records) {
      const Status s = Insert(1, r);
      ASSERT_TRUE(s == kFound || s == kRepeatedKey) << r << " " << s;
    }
  }
  std::string Index() { return folder().Read("items.DIR"); }
  // The index's record numbers, without its seal.
  std::string Numbers() { return IndexNumbers(Index()); }
  std::string Data() { return folder().Read("items.FD"); }
  std::string LogText() { return folder().Read("log.txt"); }
};

}  // namespace engine::testing
