// The bundled applications of the programs (ledger/app, billing/app in the source tree), copied
// where a test runs them so that nothing it does reaches the sources.
#pragma once

#include <filesystem>
#include <string>

#ifndef ORVENDAL_SOURCE_DIR
#error "the bundled applications are found under ORVENDAL_SOURCE_DIR"
#endif

namespace engine::testing {

// The source folder of a program ("ledger" or "billing").
inline std::filesystem::path ProgramSources(const std::string& program) {
  return std::filesystem::path(ORVENDAL_SOURCE_DIR) / program;
}

// Copies the program's bundled application, every file and folder of it, into `to`; `extra`
// adds copy options (skip_existing to keep files already there).
inline void CopyBundledApp(const std::string& program, const std::filesystem::path& to,
                           std::filesystem::copy_options extra = {}) {
  std::filesystem::copy(ProgramSources(program) / "app", to,
                        std::filesystem::copy_options::recursive | extra);
}

// Copies the demo company's record (QNCLCUSR.DAT) and logo from the program's demo sources into
// the data folder `to`, so that its printed pages carry the demo company as the demo's do.
inline void CopyDemoCompany(const std::string& program, const std::filesystem::path& to) {
  for (const char* name : {"QNCLCUSR.DAT", "logo.png"}) {
    std::filesystem::copy(ProgramSources(program) / "demo" / name, to / name,
                          std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace engine::testing
