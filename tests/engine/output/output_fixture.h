// A fixture for the output devices: the procedure fixture (memory, language, commands, headless
// window host, a fresh current folder) with the output commands installed, a process environment
// of its own (TEMP is the test's folder; ORVENDAL_* from a table), and services that record the
// programs started (the printing system, viewers) and answer as a test tells them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/process_env.h"
#include "engine/core/system_words.h"
#include "engine/output/device_commands.h"
#include "engine/output/device_text.h"
#include "engine/output/printer_config.h"
#include "engine/proc/proc_fixture.h"
#include "engine/proc/system_services.h"
#include "engine/ui/forms.h"
#include "engine/ui/window_layer.h"

namespace engine::testing {

class TableEnv final : public ProcessEnv {
 public:
  bool Variable(std::string_view name, std::string* value) override {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return false;
    *value = found->second;
    return true;
  }
  std::string CurrentFolder() override { return std::filesystem::current_path().string(); }
  std::string ProgramFolder() override { return "/"; }
  bool OnTerminal() override { return false; }
  std::map<std::string, std::string> vars;
};

// Records every program run or started, joined by blanks; a run's exit code and output, and
// whether programs start at all, are the test's to set. Command lines of the interpreter go to
// the platform.
class RecordingServices final : public SystemServices {
 public:
  std::vector<std::string> runs;
  std::vector<std::string> starts;
  bool startable = true;
  int exit_code = 0;
  std::string said;

  static std::string Joined(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) line += (line.empty() ? "" : " ") + ("[" + word + "]");
    return line;
  }
  Status RunCommand(std::string_view command, const OutputSink& sink, const IdleCheck& idle,
                    int* exit_status) override {
    return PlatformSystemServices().RunCommand(command, sink, idle, exit_status);
  }
  Status RunProgram(const std::vector<std::string>& argv, const OutputSink& sink, const IdleCheck&,
                    int* exit_status) override {
    runs.push_back(Joined(argv));
    if (!startable) return kChildExecError;
    if (sink && !said.empty()) sink(said);
    *exit_status = exit_code;
    return kOk;
  }
  Status StartProgram(const std::vector<std::string>& argv) override {
    starts.push_back(Joined(argv));
    return startable ? Status(kOk) : Status(kChildExecError);
  }
  std::string CommandWord(std::string_view value) override {
    return PlatformSystemServices().CommandWord(value);
  }
  void Pause(uint32_t) override {}
};

class OutputFixture : public ProcFixture {
 protected:
  void SetUp() override {
    ProcFixture::SetUp();
    env_.vars["TEMP"] = dir_.path().string();
    SetProcessEnv(&env_);
    SetPrintToFileQuery(&PrintToFileMode);
    print_to_file_ = false;
    PrinterConfigReset();
    OutputCommandsInstall();
    FormsInstall();
  }
  void TearDown() override {
    FormsReset();
    OutputCommandsRemove();
    PrinterConfigReset();
    SetPrintToFileQuery(nullptr);
    SysWordSet(kSysSysCompat, 0);
    SetProcessEnv(nullptr);
    ProcFixture::TearDown();
  }
  // A main window under the forms and selections, as a program has one.
  void OpenMain() {
    SetExtentOverride(ScreenExtent{80, 22, 0, 0, 0, 0});
    const WinHandle window = WinOpen({.kind = kKindMain, .title = StrLit("Main")});
    ResetExtentOverride();
    ASSERT_NE(window, kNoWindow);
    WinShow(window);
  }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  bool Has(const std::string& name) const { return dir_.Has(name); }

  static bool PrintToFileMode() { return print_to_file_; }
  static inline bool print_to_file_ = false;
  TableEnv env_;
};

}  // namespace engine::testing
