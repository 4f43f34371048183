// The system words, read and written in ValueTables table 7.
#include "engine/core/system_words.h"

#include <cstring>

#include "engine/core/value_tables.h"

namespace engine {

int16_t SysWord(uint16_t n) {
  const void* element = TableGet(kTableIntegers, n);
  if (!element) return 0;
  int16_t value;
  std::memcpy(&value, element, sizeof value);
  return value;
}

void SysWordSet(uint16_t n, int16_t value) {
  (void)TableSet(kTableIntegers, n, &value, sizeof value);  // out of memory: the word stays
}

bool SysWordTest(uint16_t n, uint16_t bits) {
  return (static_cast<uint16_t>(SysWord(n)) & bits) != 0;
}

bool SysWordSetBits(uint16_t n, uint16_t bits, bool on) {
  uint16_t word = static_cast<uint16_t>(SysWord(n));
  word = on ? (word | bits) : (word & ~bits);
  SysWordSet(n, static_cast<int16_t>(word));
  return (word & bits) != 0;
}

}  // namespace engine
