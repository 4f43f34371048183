// Builds a printer configuration file (QNPRNP00.DAT) for tests: the 160-byte header with its
// labels, then one 96-byte block per printer from its width, lines and control sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

struct PrinterBlock {
  uint8_t width;
  uint8_t lines;
  std::vector<std::string> controls;  // entries 0 to 9, each at most 8 bytes
};

inline constexpr char kPrinterLabels[] =
    "Cond on,Cond off,Wide on,Wide off,Bold on,Bold off,Ital on,Ital off,Under on,Under off,"
    "Width,Lines";

inline std::string PrinterConfigFile(const std::vector<PrinterBlock>& blocks) {
  std::string file = std::string(kPrinterLabels) + "\r\n";
  file.resize(160, ' ');
  for (const PrinterBlock& block : blocks) {
    std::string bytes(96, ' ');
    for (size_t entry = 0; entry < block.controls.size(); ++entry) {
      bytes.replace(entry * 8, block.controls[entry].size(), block.controls[entry]);
    }
    bytes[80] = static_cast<char>(block.width);
    bytes[88] = static_cast<char>(block.lines);
    file += bytes;
  }
  return file;
}

}  // namespace engine::testing
