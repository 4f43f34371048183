// The handle table, the opening rule, positioned reads and writes, the line reader and the
// whole-file helpers.
#include "engine/core/streams.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// The line reader asks the platform for at most this many bytes per read, so a short line costs
// one small read rather than a read the size of dest.
constexpr size_t kChunk = 512;
// In line mode, standard input stops at this byte, and a file whose last byte is this value has it
// dropped from its final line.
constexpr char kCtrlZ = 0x1A;
// Only these bits decide what "CON" opens: flags kStreamWrite|kStreamSilent (0x82) mask to 2 and
// give standard output, while kStreamWrite|kStreamReadOnly (10) masks to 10 and gives standard
// input.
constexpr uint16_t kConsoleModeMask = 0x1F;
// Compared byte for byte, so "con" in lower case is opened as an ordinary file.
constexpr StrRef kConsoleName = StrLit("CON");
// ReplaceFile writes the new content under the name plus this suffix, "data.txt" becoming
// "data.txt~", before renaming it.
constexpr StrRef kReplaceSuffix = StrLit("~");

// One handle's entry; a null `file` marks the handle free, which is what OpenEntry searches for.
struct Stream {
  std::unique_ptr<File> file;
  // Where a kPosCurrent read starts; each read and write leaves it after the bytes it handled.
  uint64_t position = 0;
  // True only for kStreamAppend without kStreamWrite; StreamWrite then writes at the file's size
  // whatever position it is given.
  bool append = false;
  // Standard input only: the last line ended with a CR, so an LF that follows belongs to it.
  bool skip_lf = false;
};

// What this file keeps between calls, a part of the current engine.
struct StreamsState {
  // Indexed by handle. Entries 0..2 never hold a File, because their File comes from the file
  // system, and only entry 0's skip_lf is used.
  std::array<Stream, kStreamHandles> streams;
};

// The table lives in the current engine, so each engine has its own handles.
StreamsState& S() { return EnginePart<StreamsState>(); }

bool IsStandard(uint16_t handle) { return handle < kStreamFirstFile; }

// Answers null for a handle out of range or a free file handle, which callers turn into 151 or
// kUnknownSize.
File* FileOf(uint16_t handle) {
  if (handle >= kStreamHandles) return nullptr;
  if (IsStandard(handle)) return CurrentFileSystem().StandardStream(handle);
  return S().streams[handle].file.get();
}

// Records the status under the Streams site and passes it on, so a caller can write `return
// Fail(x)`.
Status Fail(Status status) {
  LatchRecord(kLatchFirst, kSiteStreams, status);
  return status;
}

// Reports a failure about the named file: the name joins the detail text, the code the latch.
Status FailWith(Status status, StrRef name) {
  // A name that is itself a status value adds empty text to the detail.
  const std::string shown =
      name.IsStatus() ? std::string() : CurrentFileSystem().DisplayName(name.view());
  SetDetail(StrView(shown), true);
  return Fail(status);
}

// With neither kStreamWrite nor kStreamAppend and kStreamReadOnly set (flags 8), only kOpenRead is
// asked, so a missing file is not created and the open fails.
uint32_t FileFlags(uint16_t flags) {
  const bool read_only = flags & kStreamReadOnly;
  if (flags & kStreamWrite) {
    return kOpenWrite | kOpenCreate | kOpenTruncate | (read_only ? 0 : kOpenRead);
  }
  if (flags & kStreamAppend) return kOpenAppend | kOpenCreate | (read_only ? 0 : kOpenRead);
  return kOpenRead | (read_only ? 0 : kOpenWrite | kOpenCreate);
}

Status OpenEntry(StrRef name, uint16_t flags, uint16_t* handle) {
  // These checks come before the handle search, so a bad name answers 163 even when the table is
  // full.
  if (name.IsStatus() || name.empty() || name.len >= kStreamNameLimit) return kBadInputData;
  uint16_t free = kStreamFirstFile;
  while (free < kStreamHandles && S().streams[free].file) ++free;
  // Handles 3..39, 37 in all, are taken; this is checked before "CON", so even "CON" fails with
  // 168 then.
  if (free == kStreamHandles) return kDataOutBound;
  if (name.view() == kConsoleName.view()) {
    *handle = (flags & kConsoleModeMask) == kStreamWrite ? kStdOut : kStdIn;
    return kOk;
  }
  std::unique_ptr<File> file;
  const Status status = CurrentFileSystem().Open(name.view(), FileFlags(flags), &file);
  if (!status.ok()) return status;
  // The device is refused after it was opened; `file` still owns it and drops it on return, so no
  // handle is entered.
  if ((flags & kStreamNoDevice) && file->IsDevice()) return kFileOpening;
  // A fresh entry replaces whatever the free slot held, resetting position to 0 and skip_lf to
  // false.
  S().streams[free] =
      Stream{std::move(file), 0, (flags & kStreamWrite) == 0 && (flags & kStreamAppend) != 0};
  *handle = free;
  return kOk;
}

// Opens without reporting a missing file, which the whole-file helpers answer as 164 and
// leave to their callers; any other failure is reported as usual.
Status OpenQuietly(StrRef name, uint16_t flags, uint16_t* handle) {
  const Status status = StreamOpen(name, flags | kStreamSilent, handle);
  // StreamOpen was silent, so every error but 164 is reported here with the name.
  if (status.IsError() && status != kFileNotFound) return FailWith(status, name);
  return status;
}

// Standard input: one byte at a time, as a terminal or pipe delivers it.
Status ReadStandard(uint16_t handle, File& file, size_t count, std::span<char> dest, size_t* got) {
  // Standard output and error cannot be read: 136.
  if (handle != kStdIn) return Fail(kDiskReadError);
  Stream& stream = S().streams[handle];
  const bool line = count == kReadLine;
  // In line mode the whole of dest may fill; a line longer than dest comes back in pieces.
  const size_t limit = line ? dest.size() : std::min(count, dest.size());
  size_t filled = 0;
  while (filled < limit) {
    char c;
    size_t n = 0;
    // One byte per call, so nothing after the line end is taken from the terminal or pipe.
    const Status status = file.Read(0, {&c, 1}, &n);
    if (!status.ok()) return Fail(status);
    if (n == 0) break;
    if (line) {
      // For input "a\r\nb": the first call answers "a" and sets skip_lf, and the next call drops
      // the '\n' and goes on with 'b'.
      const bool after_cr = stream.skip_lf;
      stream.skip_lf = false;
      if (c == '\n' && after_cr) continue;
      if (c == '\n' || c == '\r') {
        stream.skip_lf = c == '\r';
        *got = filled;
        // An empty line answers kOk with *got 0, which a caller tells apart from end of input by
        // the status.
        return kOk;
      }
      // The 0x1A is not stored; bytes before it are answered as the last line.
      if (c == kCtrlZ) break;
    }
    dest[filled++] = c;
  }
  *got = filled;
  // kNothing only when the input ended before any byte arrived.
  return filled > 0 ? Status(kOk) : Status(kNothing);
}

// Reads chunks straight into dest, scanning only the newly read bytes each pass; bytes read past
// the line end stay unreported and are read again from the position on the next call.
Status ReadLine(Stream& stream, uint64_t start, uint64_t size, std::span<char> dest, size_t* got) {
  File& file = *stream.file;
  size_t filled = 0;
  size_t scanned = 0;
  uint64_t next = start;
  for (;;) {
    for (; scanned < filled; ++scanned) {
      const char c = dest[scanned];
      if (c != '\r' && c != '\n') continue;
      size_t end_length = 1;
      if (c == '\r') {
        if (scanned + 1 < filled) {
          end_length = dest[scanned + 1] == '\n' ? 2 : 1;
        } else if (next < size) {
          // The CR ends what was read so far; an LF at the start of the rest belongs to it.
          char peek = 0;
          size_t n = 0;
          const Status status = file.Read(next, {&peek, 1}, &n);
          if (!status.ok()) return Fail(status);
          end_length = n == 1 && peek == '\n' ? 2 : 1;
        }
      }
      *got = scanned;
      // For start 100 and dest holding "ab\r\ncd", scanned is 2 and end_length 2, so the position
      // becomes 104.
      stream.position = start + scanned + end_length;
      return kOk;
    }
    // dest is full without a line end: its bytes are answered as one piece of the line.
    if (filled == dest.size()) break;
    if (next >= size) break;
    // For a 100-byte dest, nothing filled and 1000 bytes left, the chunk is 100; the 512 cap
    // applies only to a larger dest.
    const size_t chunk =
        static_cast<size_t>(std::min<uint64_t>({kChunk, dest.size() - filled, size - next}));
    size_t n = 0;
    const Status status = file.Read(next, dest.subspan(filled, chunk), &n);
    if (!status.ok()) return Fail(status);
    if (n == 0) break;
    filled += n;
    next += n;
  }
  stream.position = next;
  // Drops a 0x1A only when it is the file's last byte, so a last line of just 0x1A answers
  // kNothing.
  if (filled > 0 && next == size && dest[filled - 1] == kCtrlZ) --filled;
  *got = filled;
  // An empty dest answers kOk with *got 0, never kNothing.
  if (filled == 0 && !dest.empty()) return kNothing;
  return kOk;
}

// A backslash, slash or colon anywhere in the name means it holds a folder.
bool HasFolder(StrRef name) { return StrFindAny(name, 0, StrLit("\\/:"), true) != kNothing; }

// `name` (which may hold '*') in `folder` (empty: the current folder); pushed, or 164.
StrRef FindInFolder(StrRef folder, StrRef name) {
  StrAreaScope scope;
  // Without '*' the joined name is only checked for existence.
  if (StrFindChar(name, 0, '*', true) == kNothing) {
    StrRef full = JoinFolder(folder, name);
    if (full.IsStatus()) return scope.Return(full);
    return scope.Return(FileExists(full) ? full : StrError(kFileNotFound));
  }
  const char* listed = folder.empty() ? "." : StrToC(folder);
  // Entries of kStreamNameLimit bytes or more can never be kept, because of the size test below.
  std::array<char, kStreamNameLimit> found{};
  size_t found_len = 0;
  // A folder that cannot be listed matches nothing: not found.
  (void)CurrentFileSystem().ListFolder(listed, [&](std::string_view entry) {
    // Keeps the match that comes first in byte order; the match itself ignores case, but the order
    // does not.
    if (entry.size() < found.size() && GlobMatch(name.view(), entry) &&
        (found_len == 0 || entry < std::string_view(found.data(), found_len))) {
      std::copy(entry.begin(), entry.end(), found.begin());
      found_len = entry.size();
    }
    return true;
  });
  if (found_len == 0) return scope.Return(StrError(kFileNotFound));
  return scope.Return(JoinFolder(folder, StrMake(found.data(), found_len)));
}

}  // namespace

StrRef JoinFolder(StrRef folder, StrRef name) {
  const uint16_t mark = StrAreaMark();
  // An empty folder yields the name alone, so the search of the current folder uses the bare name.
  if (folder.empty()) return StrAreaReturn(mark, name);
  const char last = folder[folder.len - 1];
  // "data" and "x" give "data\x", while "C:" and "x" give "C:x".
  if (last != '\\' && last != '/' && last != ':') return StrJoin(folder, '\\', name);
  const Status status = StrConcat(folder, name);
  return status.ok() ? StrAreaTop() : StrError(status);
}

// Backtracks only to the most recent '*': `star` is where it stands and `resume` is where the name
// picks up on a mismatch.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && AsciiUpper(pattern[p]) == AsciiUpper(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // "*.TXT" against "a.b.txt": the '.' first meets 'a' and fails, the star takes one more
      // byte, and the retries go on until ".TXT" lines up with ".txt" at the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status StreamOpen(StrRef name, uint16_t flags, uint16_t* handle) {
  *handle = kNoHandle;
  const Status status = OpenEntry(name, flags, handle);
  // Only errors, 128 and up, are reported; warnings and kNothing pass through unreported.
  if (status.IsError() && !(flags & kStreamSilent)) return FailWith(status, name);
  return status;
}

void StreamClose(uint16_t handle) {
  // Standard and out-of-range handles are ignored; resetting the entry destroys the File and
  // zeroes position and append.
  if (handle < kStreamFirstFile || handle >= kStreamHandles) return;
  S().streams[handle] = Stream{};
}

void StreamCloseAll() {
  for (uint16_t h = kStreamFirstFile; h < kStreamHandles; ++h) StreamClose(h);
}

uint64_t StreamSize(uint16_t handle) {
  if (IsStandard(handle)) return kUnknownSize;
  File* file = FileOf(handle);
  uint64_t size = 0;
  if (!file || !file->Size(&size).ok()) return kUnknownSize;
  return size;
}

uint64_t StreamTell(uint16_t handle) {
  // A free handle answers 0, because closing reset its position.
  if (IsStandard(handle) || handle >= kStreamHandles) return 0;
  return S().streams[handle].position;
}

Status StreamSeek(uint16_t handle, uint64_t position) {
  // A position beyond the size is accepted; a read from there answers kNothing.
  if (IsStandard(handle) || !FileOf(handle) || position == kPosCurrent) return Fail(kDiskIO);
  S().streams[handle].position = position;
  return kOk;
}

bool StreamAtEnd(uint16_t handle) {
  const uint64_t size = StreamSize(handle);
  // Answers false for the standard streams, whose size is unknown.
  return size != kUnknownSize && StreamTell(handle) >= size;
}

Status StreamRead(uint16_t handle, uint64_t position, size_t count, std::span<char> dest,
                  size_t* got) {
  *got = 0;
  File* file = FileOf(handle);
  if (!file) return Fail(kBadFileNumber);
  if (IsStandard(handle)) return ReadStandard(handle, *file, count, dest, got);
  Stream& stream = S().streams[handle];
  uint64_t size = 0;
  // The size is taken on each read, so bytes written through the same handle are seen.
  if (!file->Size(&size).ok()) return Fail(kDiskReadError);
  const uint64_t start = position == kPosCurrent ? stream.position : position;
  if (count == kReadLine) return ReadLine(stream, start, size, dest, got);
  const size_t wanted = std::min(count, dest.size());
  // The position moves to start even when nothing is then read, so a read with count 0 acts as a
  // seek.
  stream.position = start;
  if (wanted == 0) return kOk;
  if (start >= size) return kNothing;
  // With size 10, start 8 and wanted 5, two bytes are asked for; a single platform read may still
  // answer fewer.
  const size_t chunk = static_cast<size_t>(std::min<uint64_t>(wanted, size - start));
  const Status status = file->Read(start, dest.first(chunk), got);
  if (!status.ok()) return Fail(status);
  stream.position = start + *got;
  return *got > 0 ? Status(kOk) : Status(kNothing);
}

StrRef StreamReadLine(uint16_t handle, uint64_t position, size_t count) {
  StrAreaScope scope;
  const StrRef scratch = StrAreaScratch();
  size_t got = 0;
  const Status status =
      StreamRead(handle, position, count, {StrWritable(scratch), scratch.len}, &got);
  if (!status.ok()) return scope.Return(StrError(status));
  return scope.Return(StrMake(scratch.ptr, got));
}

Status StreamWrite(uint16_t handle, uint64_t position, std::span<const char> data) {
  File* file = FileOf(handle);
  if (!file) return Fail(kBadFileNumber);
  // A null pointer answers kNothing before anything is written; an empty span with a pointer goes
  // on to the platform.
  if (data.data() == nullptr) return kNothing;
  if (IsStandard(handle)) {
    const Status status = file->Write(0, data);
    return status.ok() ? status : Fail(status);
  }
  Stream& stream = S().streams[handle];
  uint64_t at = position;
  // kPosEnd equals kPosCurrent numerically, so a write asked "at the current position" lands at
  // the end.
  if (position == kPosEnd || stream.append) {
    if (!file->Size(&at).ok()) return Fail(kDiskIO);
  }
  const Status status = file->Write(at, data);
  if (!status.ok()) return Fail(status);
  stream.position = at + data.size();
  return kOk;
}

Status StreamWriteText(uint16_t handle, uint64_t position, StrRef s) {
  if (s.IsStatus()) return StrCheck(s);
  return StreamWrite(handle, position, {s.ptr, s.len});
}

namespace {

// The handle is closed whatever the write or sync answered.
Status WriteAndClose(uint16_t handle, uint64_t position, std::span<const char> data, bool sync) {
  Status status = StreamWrite(handle, position, data);
  if (status.ok() && sync) {
    status = S().streams[handle].file->Sync();
    if (!status.ok()) status = Fail(status);
  }
  StreamClose(handle);
  return status;
}

// Writes the new content next to the file and then gives it the file's name, so that the old
// content stays whole until the new one is complete.
Status ReplaceFile(StrRef name, std::span<const char> data) {
  StrAreaScope scope;
  if (name.IsStatus()) return StrCheck(name);
  Status status = StrConcat(name, kReplaceSuffix);
  if (!status.ok()) return FailWith(status, name);
  const StrRef fresh = StrAreaTop();
  uint16_t handle = kNoHandle;
  // The temporary file is created or emptied; StreamOpen, not silent, has already reported a
  // failure.
  status = StreamOpen(fresh, kStreamWrite, &handle);
  if (!status.ok()) return status;
  // Synced before the rename, so the name never points at content not yet on disk.
  status = WriteAndClose(handle, 0, data, true);
  if (status.ok()) status = FileRename(fresh, name);
  if (!status.ok()) {
    (void)FileDelete(fresh);  // already failing: the first failure is reported
    return FailWith(status, name);
  }
  return kOk;
}

Status WriteBytesAt(StrRef name, uint64_t position, std::span<const char> data) {
  // Replacement is decided before the empty-data check below.
  if (position == kPosReplace) return ReplaceFile(name, data);
  // Empty data opens nothing, so no file is created.
  if (data.empty()) return kNothing;
  uint16_t handle = kNoHandle;
  // Flags 0: read and write, the file created when missing.
  Status status = StreamOpen(name, 0, &handle);
  if (!status.ok()) return status;
  status = WriteAndClose(handle, position, data, false);
  if (!status.ok()) SetDetail(name, true);
  return status;
}

}  // namespace

Status FileWriteAt(StrRef name, uint64_t position, StrRef data) {
  if (data.IsStatus()) return StrCheck(data);
  return WriteBytesAt(name, position, {data.ptr, data.len});
}

Status FileWriteAll(StrRef name, uint64_t position, StrRef data) {
  const Status status = FileWriteAt(name, position, data);
  // A status value given as data answers 131 even when that status is kNothing; only real empty
  // data counts as done.
  if (status.ok() || (status == kNothing && !data.IsStatus())) return kOk;
  return Fail(kFileIO);
}

Status FileWriteAllBytes(StrRef name, uint64_t position, std::span<const char> data) {
  const Status status = WriteBytesAt(name, position, data);
  if (status.ok() || status == kNothing) return kOk;
  return Fail(kFileIO);
}

Status FileReadAt(StrRef name, uint64_t position, size_t count, std::span<char> dest, size_t* got) {
  *got = 0;
  uint16_t handle = kNoHandle;
  Status status = OpenQuietly(name, kStreamReadOnly, &handle);
  if (!status.ok()) return status;
  // kReadToEnd is so large that the read is bounded by dest.size() and the file's size.
  status = StreamRead(handle, position, count, dest, got);
  StreamClose(handle);
  return status;
}

StrRef FileReadAll(StrRef name, uint64_t position, size_t count) {
  StrAreaScope scope;
  uint16_t handle = kNoHandle;
  Status status = OpenQuietly(name, kStreamReadOnly, &handle);
  if (!status.ok()) return scope.Return(StrError(status));
  const uint64_t size = StreamSize(handle);
  // Size 1000 and position 200 leave 800 available; a count of 50 then takes 50. A position at or
  // past the end leaves 0.
  const uint64_t available = size != kUnknownSize && position < size ? size - position : 0;
  const uint64_t wanted = count == kReadToEnd ? available : std::min<uint64_t>(count, available);
  const StrRef scratch = StrAreaScratch();
  if (size == kUnknownSize) {
    status = FailWith(kDiskReadError, name);
  } else if (wanted > kMaxStrLen) {
    status = FailWith(kStringTooLong, name);
  } else if (wanted > scratch.len) {
    status = FailWith(kOutOfMemory, name);
  } else if (wanted > 0) {
    size_t got = 0;
    status = StreamRead(handle, position, wanted, {StrWritable(scratch), scratch.len}, &got);
    // A read shorter than wanted is treated as a read failure, 136.
    if (status.ok() && got != wanted) status = FailWith(kDiskReadError, name);
  }
  StreamClose(handle);
  if (!status.ok()) return scope.Return(StrError(status));
  return scope.Return(StrMake(scratch.ptr, static_cast<size_t>(wanted)));
}

StrRef FileReadJoined(StrRef name, StrRef separator) {
  StrAreaScope scope;
  const StrRef all = FileReadAll(name, 0, kReadToEnd);
  // CR LF is replaced before LF; the other order would leave each CR before the separator.
  // "a\r\nb\nc" with ", " gives "a, b, c"; a lone CR is kept.
  const StrRef joined = StrReplace(all, StrLit("\r\n"), separator, true);
  return scope.Return(StrReplace(joined, StrLit("\n"), separator, true));
}

uint64_t FileSizeByName(StrRef name) {
  uint16_t handle = kNoHandle;
  // Silent and read-only, so a missing file is neither created nor reported; an empty file also
  // answers 0.
  if (!StreamOpen(name, kStreamReadOnly | kStreamSilent, &handle).ok()) return 0;
  const uint64_t size = StreamSize(handle);
  StreamClose(handle);
  return size == kUnknownSize ? 0 : size;
}

Status FileRename(StrRef from, StrRef to) {
  if (from.IsStatus()) return StrCheck(from);
  if (to.IsStatus()) return StrCheck(to);
  return CurrentFileSystem().Rename(from.view(), to.view());
}

Status FileDelete(StrRef name) {
  if (name.IsStatus()) return StrCheck(name);
  return CurrentFileSystem().Remove(name.view());
}

bool FileExists(StrRef name) {
  return !name.IsStatus() && !name.empty() && CurrentFileSystem().Exists(name.view());
}

StrRef FileFindOnPath(StrRef name) {
  if (name.IsStatus()) return name;
  StrAreaScope scope;
  if (HasFolder(name)) {
    // "lib\*.def" splits into folder "lib\" and name "*.def", and only that folder is searched.
    const uint16_t cut = StrFindLast(name, StrLit("\\/:"), FindKind::kAnyOf);
    return scope.Return(FindInFolder(StrSub(name, 0, cut + 1), StrSub(name, cut + 1, -1)));
  }
  StrRef found = FindInFolder(StrLit(""), name);
  if (!found.IsStatus()) return scope.Return(found);
  const StrRef path = SlotGet(kGroupEnvironment, kEnvSearchPath);
  const uint16_t folders = ListCount(path, ',');
  for (uint16_t n = 1; n <= folders; ++n) {
    // Fields are numbered from 1; each is trimmed and unquoted, and empty ones are skipped.
    const StrRef folder = StrUnquote(StrTrim(ListField(path, ',', n), kTrimBoth));
    if (folder.empty()) continue;
    found = FindInFolder(folder, name);
    if (!found.IsStatus()) return scope.Return(found);
  }
  return scope.Return(StrError(kFileNotFound));
}

bool HasExtension(StrRef path) {
  const std::string_view v = path.view();
  const size_t slash = v.find_last_of("\\/");
  const size_t dot = v.find_last_of('.');
  // The dot must follow the last slash or backslash: "a.b\c" has no extension, "c.txt" has one,
  // and so does ".profile".
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace engine
