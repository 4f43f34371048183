// The process entry: the command line the application receives and the exit code it gives back.
#include "engine/shell/program_main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/shell/exit_status.h"

namespace engine {
namespace {

Status g_result = kOk;
std::string g_line;

Status Application(StrRef command_line) {
  g_line = std::string(command_line.view());
  return g_result;
}

constexpr ProgramIdentity kIdentity{"ledger", "Test program.", "0.0", "COLDGR01:Test", "C2MENU"};

// The exit code is the class of the run's status, never the status itself (137 or 139 would read
// as a signal to a shell).
TEST(ProgramMainTest, TheExitCodeIsTheClassOfTheRunsStatus) {
  // Never the terminal host, even when the test runs in a terminal.
  ASSERT_EQ(::setenv("ORVENDAL_HOST", "headless", 1), 0);
  const struct {
    uint16_t status;
    int exit_code;
  } cases[] = {
      {kOk, kExitOk},
      {kUserCanceled, kExitOk},  // user-level conditions are no failure
      {kBadUserData, kExitOk},
      {kBadCommandLine, kExitUsage},
      {kBadInputData, kExitBadInput},
      {kDataOutBound, kExitBadInput},
      {kSyntaxError, kExitBadInput},
      {kNetAccessError, kExitConflict},
      {kDiskWriteError, kExitInputOutput},
      {kFileNotFound, kExitInputOutput},
      {kPermissionDenied, kExitInputOutput},
      {kInternalError, kExitInternal},
      {kOutOfMemory, kExitInternal},
      {kSqlError, kExitFailed},  // an error of no class of its own
      {1001, kExitFailed},
      {kNothing, kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    g_result = Status(c.status);
    char program[] = "/opt/orvendal/ledger";
    char run[] = "/RUN:'ExpEval X=1'";
    char* argv[] = {program, run, nullptr};
    EXPECT_EQ(ProgramMain(kIdentity, 2, argv, Application), c.exit_code);
    EXPECT_EQ(g_line, "/opt/orvendal/ledger /RUN:'ExpEval X=1'");
  }
}

}  // namespace
}  // namespace engine
