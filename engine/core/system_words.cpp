// The system words, read and written in ValueTables table 7.
#include "engine/core/system_words.h"

#include <cstring>

#include "engine/core/value_tables.h"

namespace engine {

void SysWordSet(uint16_t n, int16_t value) {
  (void)TableSet(kTableIntegers, n, &value, sizeof value);  // out of memory: the word stays
}

bool SysWordSetBits(uint16_t n, uint16_t bits, bool on) {
  uint16_t word = static_cast<uint16_t>(SysWord(n));
  word = on ? (word | bits) : (word & ~bits);
  SysWordSet(n, static_cast<int16_t>(word));
  return (word & bits) != 0;
}

}  // namespace engine
