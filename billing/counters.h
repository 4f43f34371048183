// AUTONUM: named counters kept in the counters file "%APNAME%COUNT.DAT" (in the data folder when
// the application variable CCO is true, else in the working folder).
//
// Layout: a 4,096-byte header (the comma list of the names, blank-padded to 4,094 bytes, then
// CR LF), then one 8-byte field per name in the header's order, the value right-aligned. The file
// grows in blocks of 4,094 blanks and CR LF. Every reading and writing holds an exclusive lock
// on the file, so that programs sharing the folder lose no name and no value.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

inline constexpr size_t kCounterHeader = 4096;
inline constexpr size_t kCounterNamesRoom = 4094;
inline constexpr size_t kCounterWidth = 8;

// The value of counter `name` in the file at `path` plus 1 (1 when the file or the name is not
// there); nothing is written.
[[nodiscard]] engine::Status CounterNext(const std::string& path, const std::string& name,
                                         int64_t* next);
// Stores `value` in counter `name`, creating the file and the name when needed. 168 when the
// names would pass the header or the value does not fit 8 characters; 163 for a name that is
// empty or holds a comma.
[[nodiscard]] engine::Status CounterStore(const std::string& path, const std::string& name,
                                          int64_t value);

// Takes the next number of counter `name`: the larger of its value + 1 and `floor` (1 for a new
// name and no floor) is stored and given in `taken`, read and written under one lock, so that
// programs taking numbers at once never get the same one. 168 when it does not fit 8 characters.
[[nodiscard]] engine::Status CounterTake(const std::string& path, const std::string& name,
                                         int64_t floor, int64_t* taken);

// AUTONUM(name) reads, AUTONUM(name; value) stores; AUTONUM(name; floor; 1) takes the next number
// (CounterTake) and gives it.
[[nodiscard]] engine::Status RegisterCounters();

}  // namespace billing
