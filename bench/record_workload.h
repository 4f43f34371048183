// The record-file workload that the project's record files and SQLite both run, so that their
// rates can be set side by side: `count` records of 60 bytes (CODE A10, NAME A10, a 40-byte
// filler) with two keys, inserted in random code order, each found by its code, walked in code
// order, 10% updated with a new name (a key that moves), 10% deleted. The same seed gives both
// programs the same records in the same order. Each step prints one line:
//   step-name  operations  seconds  operations-per-second
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kDefaultRecords = 100000;
inline constexpr unsigned kLength = 60;
inline constexpr unsigned kCodeLength = 10;
inline constexpr unsigned kNameLength = 10;

inline std::string Code(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "C%09d", n);
  return text;
}

inline std::string Name(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "N%09u", n % 1000000000u);
  return text;
}

inline std::string Filler() { return std::string(kLength - kCodeLength - kNameLength, '.'); }

inline std::string Record(int code, uint32_t name) { return Code(code) + Name(name) + Filler(); }

// The record count from the first argument; the default without one.
inline int RecordCount(int argc, char** argv) {
  if (argc < 2) return kDefaultRecords;
  const long n = std::strtol(argv[1], nullptr, 10);
  if (n < 10 || n > 50000000) {
    std::fprintf(stderr, "%s: the record count must be between 10 and 50000000\n", argv[0]);
    std::exit(2);
  }
  return static_cast<int>(n);
}

// The order of the codes and the names of each step, drawn from one seeded generator.
class Workload {
 public:
  explicit Workload(int count) : count_(count), codes_(static_cast<size_t>(count)) {
    std::iota(codes_.begin(), codes_.end(), 0);
  }
  int count() const { return count_; }
  int tenth() const { return count_ / 10; }
  // Shuffles the codes for the next step and answers them.
  const std::vector<int>& Shuffled() {
    std::shuffle(codes_.begin(), codes_.end(), random_);
    return codes_;
  }
  uint32_t NextName() { return static_cast<uint32_t>(random_()); }

 private:
  int count_;
  std::vector<int> codes_;
  std::mt19937 random_{42};
};

class Stopwatch {
 public:
  void Step(const char* name, int operations) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    std::printf("%-28s %9d %10.3f %14.0f\n", name, operations, seconds, operations / seconds);
    std::fflush(stdout);
    last_ = now;
  }
  void Restart() { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace bench
