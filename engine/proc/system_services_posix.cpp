// The platform's SystemServices on POSIX: programs started with posix_spawnp from an argument
// vector (the command interpreter /bin/sh -c for a command line), their output read from a pipe
// that is polled so that the caller's idle check runs meanwhile, words in single quotes, and
// nanosleep.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/file_system_posix.h"
#include "engine/proc/system_services.h"

extern char** environ;

namespace engine {

namespace {

constexpr char kShell[] = "/bin/sh";
constexpr size_t kChunk = 1024;
constexpr long kIdleMs = 50;

int ExitStatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// The children started without waiting: each is collected as soon as it has ended, at the next
// start, so that none stays behind as a zombie for long.
// What this file keeps between calls, a part of the current engine.
struct SystemServicesPosixState {
  std::vector<pid_t> started;
};

SystemServicesPosixState& S() { return EnginePart<SystemServicesPosixState>(); }

void CollectStarted() {
  std::erase_if(S().started, [](pid_t pid) {
    int wait_status = 0;
    return ::waitpid(pid, &wait_status, WNOHANG) != 0;
  });
}

// posix_spawnp of argv with standard input /dev/null and, when `out` is not -1, standard output
// and error on `out` (else /dev/null).
int Spawn(const std::vector<std::string>& argv, int out, short flags, pid_t* pid) {
  if (argv.empty() || argv.front().empty()) return ENOENT;
  std::vector<std::string> words(argv);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, out, 1);
    ::posix_spawn_file_actions_adddup2(&actions, out, 2);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  if (flags != 0) ::posix_spawnattr_setflags(&attributes, flags);
  const int spawned =
      ::posix_spawnp(pid, pointers.front(), &actions, &attributes, pointers.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// Waits for the child, asking `idle` between looks; a non-zero answer ends the child.
Status WaitChild(pid_t pid, const SystemServices::IdleCheck& idle, int* wait_status) {
  Status stop = kOk;
  while (true) {
    const pid_t waited = ::waitpid(pid, wait_status, idle && stop.ok() ? WNOHANG : 0);
    if (waited == pid) return stop;
    if (waited < 0 && errno != EINTR) return kChildExecError;
    if (waited == 0) {
      stop = idle();
      if (!stop.ok()) {
        ::kill(pid, SIGTERM);
        continue;
      }
      const timespec nap{0, kIdleMs * 1000000L};
      ::nanosleep(&nap, nullptr);
    }
  }
}

class PosixSystemServices final : public SystemServices {
 public:
  Status RunCommand(std::string_view command, const OutputSink& sink, const IdleCheck& idle,
                    int* exit_status) override {
    return RunProgram({kShell, "-c", std::string(command)}, sink, idle, exit_status);
  }

  Status RunProgram(const std::vector<std::string>& argv, const OutputSink& sink,
                    const IdleCheck& idle, int* exit_status) override {
    *exit_status = -1;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return kInternalError;
    pid_t pid = -1;
    const int spawned = Spawn(argv, pipe_fds[1], 0, &pid);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
      ::close(pipe_fds[0]);
      return kChildExecError;
    }
    Status stop = kOk;
    char buffer[kChunk];
    while (stop.ok()) {
      pollfd in{pipe_fds[0], POLLIN, 0};
      const int ready = ::poll(&in, 1, idle ? kIdleMs : -1);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) {
        const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (sink) sink(std::string_view(buffer, static_cast<size_t>(got)));
      }
      if (idle) stop = idle();
    }
    ::close(pipe_fds[0]);
    if (!stop.ok()) ::kill(pid, SIGTERM);
    int wait_status = 0;
    const Status waited = WaitChild(pid, stop.ok() ? idle : IdleCheck(), &wait_status);
    if (!stop.ok()) return stop;
    if (!waited.ok()) return waited;
    *exit_status = ExitStatusOf(wait_status);
    return kOk;
  }

  Status StartProgram(const std::vector<std::string>& argv) override {
    CollectStarted();
    pid_t pid = -1;
    if (Spawn(argv, -1, POSIX_SPAWN_SETSID, &pid) != 0) return kChildExecError;
    S().started.push_back(pid);
    return kOk;
  }

  // The value in single quotes, each quote inside written as '\''.
  std::string CommandWord(std::string_view value) override {
    std::string word = "'";
    for (const char c : PathNative(value)) {
      if (c == '\'') {
        word += "'\\''";
      } else {
        word += c;
      }
    }
    word += '\'';
    return word;
  }

  void Pause(uint32_t milliseconds) override {
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

SystemServices& PlatformSystemServices() {
  // Process-wide: the services hold no state (the children an engine started are its own).
  static PosixSystemServices services;
  return services;
}

}  // namespace engine
