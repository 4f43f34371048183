// The platform's FileSystem on POSIX: files as descriptors with positioned reads and writes,
// and the path rules of the boundary (PathNative, PathMatchCase).
#include "engine/core/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/core/file_system.h"
#include "engine/core/process_env.h"
#include "engine/core/text_ops.h"

namespace engine {

// A leading drive letter and colon are dropped and each backslash becomes a slash, so
// "C:\data\a.db" becomes "/data/a.db"; a name with neither comes back unchanged.
std::string PathNative(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  std::string native(name);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

namespace {

// lstat does not follow links, so a symbolic link counts as existing even when its target is
// missing.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes must agree first, so the byte loop never reads past either name.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string JoinPath(const std::string& base, std::string_view part) {
  // An empty base stands for a relative start, so the part is returned without a leading slash.
  if (base.empty()) return std::string(part);
  std::string joined = base;
  if (joined.back() != '/') joined += '/';
  joined += part;
  return joined;
}

// The entry of `folder` whose name equals `part` without regard to case; empty when none.
std::string FindIgnoringCase(const std::string& folder, std::string_view part) {
  // An empty folder means the current working folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    // When several entries match, such as "Data" and "data", the smallest byte-wise wins, so the
    // result does not depend on readdir order.
    if (SameIgnoringCase(name, part) && (best.empty() || name < best)) best = name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

// Matches a path that does not exist as written to existing entries, part by part from the left,
// ignoring case. With "data/sub" on disk and no x.txt, "Data/Sub/x.txt" becomes "data/sub/x.txt":
// two parts are found ignoring case and the missing last part is kept as written. A path that
// exists costs one lstat.
std::string PathMatchCase(std::string native) {
  if (native.empty() || PathExists(native)) return native;
  // A leading slash is kept by starting at the root; empty parts from doubled slashes are skipped
  // below, so the result has single separators.
  std::string resolved = native.front() == '/' ? "/" : "";
  size_t pos = 0;
  while (pos < native.size()) {
    size_t end = native.find('/', pos);
    if (end == std::string::npos) end = native.size();
    std::string_view part = std::string_view(native).substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    std::string exact = JoinPath(resolved, part);
    // Dot parts are kept as written, since they never need case matching.
    if (PathExists(exact) || part == "." || part == "..") {
      resolved = std::move(exact);
      continue;
    }
    std::string match = FindIgnoringCase(resolved, part);
    if (match.empty()) {
      // Nothing further can exist: keep the rest as written.
      resolved = std::move(exact);
      if (pos < native.size()) resolved = JoinPath(resolved, std::string_view(native).substr(pos));
      return resolved;
    }
    resolved = JoinPath(resolved, match);
  }
  return resolved;
}

namespace {

// Open errors keep "already exists" and a generic kFileOpening apart from the kFileIO that other
// calls report.
Status OpenErrorStatus(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EEXIST:
      return kFileExist;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    default:
      return kFileOpening;
  }
}

Status FileErrorStatus(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    default:
      return kFileIO;
  }
}

// Positioned reads loop until the buffer is full or end of file, so a short count means end of
// file; sequential reads stop after the first read that returns data. On an error `got` still
// holds the bytes read before it.
Status ReadLoop(int fd, bool positioned, uint64_t offset, std::span<char> buffer, size_t* got) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = positioned ? ::pread(fd, buffer.data() + done, buffer.size() - done,
                                           static_cast<off_t>(offset + done))
                                 : ::read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      // An interrupted call is retried without counting anything.
      if (errno == EINTR) continue;
      *got = done;
      return kDiskReadError;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    // A terminal or pipe answers what it has; do not wait for more.
    if (!positioned) break;
  }
  *got = done;
  return kOk;
}

Status WriteLoop(int fd, bool positioned, uint64_t offset, std::span<const char> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = positioned ? ::pwrite(fd, data.data() + done, data.size() - done,
                                            static_cast<off_t>(offset + done))
                                 : ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kDiskWriteError;
    }
    // A write that takes no bytes would loop forever, so it is reported as a failed write.
    if (n == 0) return kDiskWriteError;
    done += static_cast<size_t>(n);
  }
  return kOk;
}

class PosixFile : public File {
 public:
  // `append` makes writes sequential and ignores their offset; `device` is only reported back by
  // IsDevice.
  PosixFile(int fd, bool append, bool device) : fd_(fd), append_(append), device_(device) {}
  ~PosixFile() override {
    Unmap();
    ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Status Read(uint64_t offset, std::span<char> buffer, size_t* got) override {
    return ReadLoop(fd_, true, offset, buffer, got);
  }
  Status Write(uint64_t offset, std::span<const char> data) override {
    // pwrite on an O_APPEND descriptor appends anyway; write says so plainly.
    return WriteLoop(fd_, !append_, offset, data);
  }
  Status Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return kFileIO;
    *size = static_cast<uint64_t>(st.st_size);
    return kOk;
  }
  Status Sync() override { return ::fsync(fd_) == 0 ? kOk : kDiskWriteError; }
  // Retried while interrupted, like the reads and writes, so an EINTR never reaches the caller as
  // a failure.
  Status Truncate(uint64_t size) override {
    int rc;
    do {
      rc = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? kOk : kDiskWriteError;
  }
  Status Lock(bool exclusive, bool wait) override {
    // Without `wait`, a lock held elsewhere fails at once with EWOULDBLOCK, reported as
    // kFileOpening so callers can tell a busy file from an I/O error.
    const int op = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int rc;
    do {
      rc = ::flock(fd_, op);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return kOk;
    return errno == EWOULDBLOCK ? kFileOpening : kFileIO;
  }
  void Unlock() override { ::flock(fd_, LOCK_UN); }  // closing releases it anyway
  bool IsDevice() override { return device_; }
  // Maps the first `length` bytes read-only. One view exists per file: a new Map or the destructor
  // unmaps the last one, so earlier pointers become invalid. A length of 0, or one too large for
  // size_t, gives nullptr.
  const char* Map(uint64_t length) override {
    Unmap();
    if (length == 0 || length > SIZE_MAX) return nullptr;
    void* view = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return nullptr;
    map_ = view;
    map_length_ = static_cast<size_t>(length);
    return static_cast<const char*>(map_);
  }

 private:
  void Unmap() {
    if (map_) ::munmap(map_, map_length_);
    map_ = nullptr;
    map_length_ = 0;
  }

  int fd_;
  bool append_;
  bool device_;
  void* map_ = nullptr;
  size_t map_length_ = 0;
};

// One of the process's standard streams; never closed, sequential only.
class StandardFile : public File {
 public:
  explicit StandardFile(int fd) : fd_(fd) {}

  // The offset is ignored: standard streams are read and written in order.
  Status Read(uint64_t, std::span<char> buffer, size_t* got) override {
    return ReadLoop(fd_, false, 0, buffer, got);
  }
  Status Write(uint64_t, std::span<const char> data) override {
    return WriteLoop(fd_, false, 0, data);
  }
  // A stream has no size to report, and Sync has nothing to flush here.
  Status Size(uint64_t*) override { return kFileIO; }
  Status Sync() override { return kOk; }

 private:
  int fd_;
};

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t NanosecondsOf(const timespec& time) {
  // Whole seconds times 10^9 plus the nanosecond part: 2 s and 500 ns give 2000000500.
  return static_cast<int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// An absolute path with its "." steps, its ".." steps (with the step before them) and its doubled
// separators taken out; ".." at the root stays at the root.
std::string LexicallyNormal(const std::string& absolute) {
  // Each kept part is appended with its own leading slash: "/a/./b/../c//d" becomes "/a/c/d". The
  // loop runs up to pos == size so a last part without a trailing slash is still seen.
  std::string normal;
  size_t pos = 0;
  while (pos <= absolute.size()) {
    size_t end = absolute.find('/', pos);
    if (end == std::string::npos) end = absolute.size();
    const std::string_view part = std::string_view(absolute).substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Drops the last "/part". With nothing left, rfind gives npos, min makes it 0 and nothing is
      // erased, so ".." at the root stays there; "/a/.." leaves an empty string, returned as "/".
      normal.erase(std::min(normal.size(), normal.rfind('/')));
      continue;
    }
    normal += '/';
    normal += part;
  }
  return normal.empty() ? "/" : normal;
}

// The native path of an engine name; false for a name the platform cannot take (one holding a
// NUL byte would name a different file).
// A relative name is taken from the engine's current folder (its process environment's), so
// that engines of one process with different folders each reach their own files.
bool Resolve(std::string_view name, std::string* path) {
  if (name.find('\0') != std::string_view::npos) return false;
  std::string native = PathNative(name);
  // The platform's environment's folder is the process's own, which the OS applies anyway.
  ProcessEnv& env = CurrentProcessEnv();
  // With the current environment's folder at "/work", "x.db" becomes "/work/x.db"; absolute names
  // and an empty or "." folder are left alone.
  if (!native.empty() && native.front() != '/' && &env != &PlatformProcessEnv()) {
    const std::string folder = env.CurrentFolder();
    if (!folder.empty() && folder != ".") native = JoinPath(folder, native);
  }
  *path = PathMatchCase(std::move(native));
  return true;
}

class PosixFileSystem : public FileSystem {
 public:
  Status Open(std::string_view name, uint32_t flags, std::unique_ptr<File>* file) override {
    file->reset();
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    int oflags = O_CLOEXEC;
    const bool read = flags & kOpenRead;
    const bool write = flags & (kOpenWrite | kOpenAppend);
    // Read with write or append gives O_RDWR, write or append alone O_WRONLY, and anything else
    // O_RDONLY.
    oflags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (flags & kOpenCreate) oflags |= O_CREAT;
    if (flags & kOpenExclusive) oflags |= O_EXCL;
    if (flags & kOpenTruncate) oflags |= O_TRUNC;
    if (flags & kOpenAppend) oflags |= O_APPEND;
    int fd;
    do {
      // New files get mode 0666, narrowed by the process umask.
      fd = ::open(path.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return OpenErrorStatus(errno);
    struct stat st;
    // open(2) can succeed on a folder opened for reading; the descriptor is closed and the open
    // refused so that every File is a non-folder.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return kFileOpening;
    }
    // Character and block devices and sockets count as devices; regular files and anything else do
    // not.
    const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode);
    *file = std::make_unique<PosixFile>(fd, (flags & kOpenAppend) != 0, device);
    return kOk;
  }

  // Display names are only mapped, not resolved, so they need no file system access.
  std::string DisplayName(std::string_view name) override { return PathNative(name); }

  bool Exists(std::string_view name) override {
    std::string path;
    struct stat st;
    // A name Resolve refuses does not exist. stat follows links, so a link whose target is missing
    // counts as absent here.
    return Resolve(name, &path) && ::stat(path.c_str(), &st) == 0;
  }

  Status Remove(std::string_view name) override {
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    return ::unlink(path.c_str()) == 0 ? Status(kOk) : FileErrorStatus(errno);
  }

  Status Rename(std::string_view from, std::string_view to) override {
    std::string source;
    std::string target;
    if (!Resolve(from, &source) || !Resolve(to, &target)) return kBadInputData;
    return ::rename(source.c_str(), target.c_str()) == 0 ? Status(kOk) : FileErrorStatus(errno);
  }

  Status SyncFolderOf(std::string_view name) override {
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    // The folder is everything before the last slash: "a.db" gives ".", "/a.db" gives "/", and
    // "/d/a.db" gives "/d".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileErrorStatus(errno);
    // Syncing the folder's descriptor makes its entries durable, such as a file just created in it
    // or renamed into it.
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0 ? kOk : kDiskWriteError;
  }

  Status ListFolder(std::string_view folder,
                    const std::function<bool(std::string_view name)>& each) override {
    std::string path;
    if (!Resolve(folder, &path)) return kBadInputData;
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return FileErrorStatus(errno);
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name(entry->d_name);
      // The callback sees only real entries; returning false stops the listing early, still with
      // kOk.
      if (name == "." || name == "..") continue;
      if (!each(name)) break;
    }
    ::closedir(dir);
    return kOk;
  }

  File* StandardStream(int n) override {
    // Only 0, 1 and 2 exist; the objects live as long as this file system and are never closed.
    if (n < 0 || n > 2) return nullptr;
    return &standard_[n];
  }

  Status ModifiedTime(std::string_view name, int64_t* nanoseconds) override {
    *nanoseconds = 0;
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FileErrorStatus(errno);
    *nanoseconds = NanosecondsOf(st.st_mtim);
    return kOk;
  }

  Status Info(std::string_view name, FileInfo* info) override {
    *info = FileInfo{};
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FileErrorStatus(errno);
    info->folder = S_ISDIR(st.st_mode);
    // A folder's size is reported as 0 whatever stat says.
    info->size = info->folder ? 0 : static_cast<uint64_t>(st.st_size);
    info->modified = NanosecondsOf(st.st_mtim);
    return kOk;
  }

  Status SetModifiedTime(std::string_view name, int64_t nanoseconds) override {
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays
    times[1].tv_sec = static_cast<time_t>(nanoseconds / kNanosecondsPerSecond);
    times[1].tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
    // C++ division truncates toward zero, so a negative time leaves a negative remainder, moved
    // back into range here: -1 ns gives -1 s and 999999999 ns.
    if (times[1].tv_nsec < 0) {
      times[1].tv_nsec += kNanosecondsPerSecond;
      --times[1].tv_sec;
    }
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? Status(kOk)
                                                              : FileErrorStatus(errno);
  }

  Status MakeFolder(std::string_view name) override {
    std::string path;
    if (!Resolve(name, &path)) return kBadInputData;
    if (::mkdir(path.c_str(), 0777) == 0) return kOk;
    // An existing name, folder or not, is reported as kFileExist.
    return errno == EEXIST ? Status(kFileExist) : FileErrorStatus(errno);
  }

  std::string AbsoluteName(std::string_view name) override {
    std::string native = PathNative(name);
    // This call neither goes through Resolve nor matches case: a relative name is joined with the
    // process's working folder, not the current environment's.
    if (native.empty() || native.front() != '/') {
      char here[4096];
      if (::getcwd(here, sizeof here) != nullptr) native = JoinPath(here, native);
    }
    return LexicallyNormal(native);
  }

 private:
  // Built once per file system and handed out by address from StandardStream.
  StandardFile standard_[3] = {StandardFile(0), StandardFile(1), StandardFile(2)};
};

}  // namespace

FileSystem& PlatformFileSystem() {
  // Process-wide: the OS's file system holds no state of any engine (a relative name is
  // resolved against the current engine's folder on each call).
  static PosixFileSystem fs = [] {
    // A write past the process's file size limit fails like one on a full disk instead of ending
    // the program.
    ::signal(SIGXFSZ, SIG_IGN);
    return PosixFileSystem();
  }();
  // The static is built on the first call, thread-safely under C++ rules, so SIGXFSZ is ignored
  // from then on; an oversized write then fails with EFBIG, which WriteLoop turns into
  // kDiskWriteError.
  return fs;
}

}  // namespace engine
