// Paths by kind, the lock marker name, and the engine's temporary copies.
#include "engine/data/file_paths.h"

#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"

namespace engine {

namespace {

// When the short-names compatibility bit is set, base names are cut to this many characters.
constexpr uint16_t kShortNameLength = 8;
// If every one of these names already exists, kind 7 fails with kFileExist.
constexpr int kUniqueAttempts = 64;
constexpr StrRef kTemporaryPrefix = StrLit("orv");
constexpr StrRef kTemporarySuffix = StrLit(".tmp");

// `files` holds the kind 7 paths that have been created and not yet deleted or forgotten.
struct Temporaries {
  std::string folder;  // empty: the platform's
  std::vector<std::string> files;
};
// What this file keeps between calls, a part of the current engine.
struct FilePathsState {
  Temporaries temp;
};

FilePathsState& S() { return EnginePart<FilePathsState>(); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// The token uses the low 40 bits of one 64-bit draw, four bits per digit, lowest first. For
// example, bits ending in 0x1f give a token that begins "f1".
std::string UniqueToken() {
  // Process-wide: one source of unique names serves every engine of the process.
  static std::mt19937_64 generator{std::random_device{}()};
  static const char kHex[] = "0123456789abcdef";
  uint64_t bits = generator();
  std::string token(10, '0');
  for (char& c : token) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return token;
}

StrRef DataPathJoin(StrRef folder, StrRef name) {
  if (folder.IsStatus()) return folder;
  if (name.IsStatus()) return name;
  const uint16_t mark = StrAreaMark();
  // With folder "C:\data" and name "x.FD", a separator is added. With folder "data/", none is
  // added, and the later replacement gives "data\x.FD".
  const bool separate = !folder.empty() && !IsSeparator(folder[folder.len - 1]) &&
                        !(!name.empty() && IsSeparator(name[0]));
  Status status = separate ? StrConcat(folder, StrLit("\\")) : StrAreaPushCopy(folder);
  if (status.ok()) status = StrConcat(StrAreaTop(), name);
  // On failure, the area is released back to the mark and the status comes back as a status text.
  if (!status.ok()) return StrAreaReturn(mark, StrError(status));
  return StrAreaReturn(mark, StrReplace(StrAreaTop(), StrLit("/"), StrLit("\\"), true));
}

StrRef FilePath(uint8_t file, uint16_t kind) {
  // An undefined file or kind gives the empty text, not a status.
  if (file < 1 || file > FileCount() || kind < kPathBaseName || kind > kPathTemporary) {
    return StrLit("");
  }
  const uint16_t mark = StrAreaMark();
  StrRef name = FileBaseName(file);
  if (kind == kPathBaseName) return StrAreaReturn(mark, name);
  if (kind == kPathTemporary) {
    const std::string folder = TemporaryFolder();
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
      // Each attempt first releases what the previous attempt pushed.
      StrAreaRelease(mark);
      const std::string token = UniqueToken();
      Status status = StrConcat(kTemporaryPrefix, StrView(token));
      if (status.ok()) status = StrConcat(StrAreaTop(), kTemporarySuffix);
      if (!status.ok()) return StrAreaReturn(mark, StrError(status));
      const StrRef path = DataPathJoin(StrView(folder), StrAreaTop());
      if (path.IsStatus()) return StrAreaReturn(mark, path);
      std::unique_ptr<File> created;
      // The exclusive open fails with kFileExist when the name is taken, and the loop then draws a
      // new token. On success, an empty file of that name is left in place.
      status = CurrentFileSystem().Open(path.view(), kOpenWrite | kOpenCreate | kOpenExclusive,
                                        &created);
      if (status == kFileExist) continue;
      if (!status.ok()) return StrAreaReturn(mark, StrError(ReportStatus(status, path)));
      // The path is recorded so that DeleteTemporaryFiles can remove it at engine end.
      S().temp.files.emplace_back(path.view());
      return StrAreaReturn(mark, path);
    }
    return StrAreaReturn(mark, StrError(kFileExist));
  }
  // The alternative-extension kind replaces the index kind under the compatibility bit, so kind 3
  // gives ".NDX".
  if (kind == kPathIndex && SysWordTest(kSysCompat, kCompatNdx)) kind = kPathIndexAlt;
  if (SysWordTest(kSysCompat, kCompatShortNames)) name = StrSub(name, 0, kShortNameLength);
  Status status = StrConcat(name, StrLit("."));
  // Field `kind` of the extension list is taken. For example, kind 2 gives "FD", so the base name
  // "CUST" becomes "CUST.FD", which is then joined to the file's folder.
  if (status.ok()) status = StrConcat(StrAreaTop(), ListField(kPathExtensions, ',', kind));
  if (!status.ok()) return StrAreaReturn(mark, StrError(status));
  return StrAreaReturn(mark, DataPathJoin(FileFolder(file), StrAreaTop()));
}

StrRef FileNameList(uint16_t kind) {
  const uint16_t mark = StrAreaMark();
  StrRef list = StrLit("");
  for (uint8_t f = 1; f <= FileCount(); ++f) {
    const StrRef path = FilePath(f, kind);
    if (path.IsStatus()) return StrAreaReturn(mark, path);
    // The first path is copied as it stands. Each later path is appended after a comma.
    Status status = f == 1 ? StrAreaPushCopy(path) : StrConcat(list, StrLit(","));
    if (status.ok() && f > 1) status = StrConcat(StrAreaTop(), path);
    if (!status.ok()) return StrAreaReturn(mark, StrError(status));
    list = StrAreaTop();
  }
  return StrAreaReturn(mark, list);
}

StrRef LockMarkerPath(uint8_t file) {
  const uint16_t mark = StrAreaMark();
  Status status = StrConcat(FileBaseName(file), StrLit("."));
  if (status.ok()) status = StrConcat(StrAreaTop(), kLockExtension);
  return StrAreaReturn(mark, status.ok() ? StrAreaTop() : StrError(status));
}

void SetTemporaryFolder(StrRef folder) { S().temp.folder = ToString(folder); }

std::string TemporaryFolder() {
  if (!S().temp.folder.empty()) return S().temp.folder;
  std::string folder;
  // Without a folder set here, the TEMP variable is used, and "/tmp" when that variable is
  // missing.
  return CurrentProcessEnv().Variable("TEMP", &folder) ? folder : "/tmp";
}

uint16_t TemporaryFileCount() { return static_cast<uint16_t>(S().temp.files.size()); }

void DeleteTemporaryFiles() {
  FileSystem& fs = CurrentFileSystem();
  std::vector<std::string> kept;
  for (const std::string& path : S().temp.files) {
    // A path is kept only when its file still exists and removing it fails. A file that is already
    // gone is dropped from the list.
    if (fs.Exists(path) && !fs.Remove(path).ok()) kept.push_back(path);
  }
  S().temp.files = std::move(kept);
}

void ForgetTemporaryFile(StrRef path) {
  // Every entry equal to the path is removed, and nothing happens if there is none.
  std::erase_if(S().temp.files, [&](const std::string& p) { return p == path.view(); });
}

}  // namespace engine
