// A forked child that reports on a pipe what it does, for the tests that run a writer in another
// process (killed at an unknown point, or left to finish) and then check that what it reported
// done is on disk: the parent kills it or waits for it, reaps it and reads every line it reported.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine::testing {

// Writes one line on the report pipe; a child that cannot report ends with status 4.
inline void ChildReport(int fd, std::string_view line) {
  const std::string text = std::string(line) + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
}

class ReportingChild {
 public:
  // Forks a child that runs `work` with the write end of the report pipe and then ends with
  // status 0 (work may end it sooner with _exit). started() is false when the pipe or the fork
  // failed, which fails the test.
  explicit ReportingChild(const std::function<void(int report)>& work) {
    if (::pipe(fds_) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds_[0]);
      work(fds_[1]);
      _exit(0);
    }
    ::close(fds_[1]);
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }
  ~ReportingChild() {
    if (started() && !reaped_) (void)Kill();
    if (fds_[0] >= 0) ::close(fds_[0]);
  }
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads the reports until the line `line` has come; false when the child ended first.
  bool WaitFor(std::string_view line) {
    const std::string wanted = std::string(line) + "\n";
    while (log_.find(wanted) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  // Kills the child with SIGKILL and reaps it; its wait status.
  int Kill() {
    if (!started() || reaped_) return -1;
    ::kill(pid_, SIGKILL);
    return Wait();
  }
  // Waits for the child to end (by itself unless it was killed); its wait status.
  int Wait() {
    if (!started() || reaped_) return -1;
    int status = 0;
    EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
    reaped_ = true;
    return status;
  }
  // Every line the child reported; all of them once it was reaped.
  const std::string& Log() {
    if (reaped_) {
      while (ReadSome()) {
      }
    }
    return log_;
  }

 private:
  bool ReadSome() {
    if (fds_[0] < 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
    if (n <= 0) return false;
    log_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int fds_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string log_;
};

}  // namespace engine::testing
