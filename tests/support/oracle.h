// Runs one of the independent checkers of tests/tools over a file of cases: its exit status and
// what it printed (the cases it disagrees with).
#pragma once

#include <cstdio>
#include <string>

namespace engine::testing {

struct OracleResult {
  int exit_code = -1;
  std::string report;
};

inline OracleResult RunOracle(const std::string& script, const std::string& cases) {
  const std::string command = "/usr/bin/python3 " + std::string(ORVENDAL_SOURCE_DIR) +
                              "/tests/tools/" + script + " " + cases + " 2>&1";
  OracleResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) result.report += buffer;
  result.exit_code = pclose(pipe);
  return result;
}

}  // namespace engine::testing
