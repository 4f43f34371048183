// Whole-file writes, copies and reads, and folder chains, over a FileSystem.
#include "engine/core/whole_file.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

// Opens the file beside `name` empty, for writing.
Status OpenBeside(FileSystem& fs, std::string_view name, std::unique_ptr<File>* file) {
  return fs.Open(BesideName(name), kOpenWrite | kOpenCreate | kOpenTruncate, file);
}

// After a failure: the file beside `name` goes, and the failure stays the answer.
Status DropBeside(FileSystem& fs, std::string_view name, Status failure) {
  (void)fs.Remove(BesideName(name));  // already failing: the first failure is reported
  return failure;
}

}  // namespace

std::string BesideName(std::string_view name) {
  std::string beside(name);
  beside += kBesideSuffix;
  return beside;
}

Status ReadWholeFile(FileSystem& fs, std::string_view name, uint64_t most, std::string* bytes) {
  bytes->clear();
  std::unique_ptr<File> file;
  Status status = fs.Open(name, kOpenRead, &file);
  if (!status.ok()) return status;
  uint64_t size = 0;
  status = file->Size(&size);
  if (!status.ok()) return status;
  if (size > most) return kFileIO;
  bytes->resize(static_cast<size_t>(size));
  size_t got = 0;
  status = file->Read(0, *bytes, &got);
  bytes->resize(got);
  return status;
}

Status WriteWholeFile(FileSystem& fs, std::string_view name, std::string_view bytes) {
  std::unique_ptr<File> file;
  Status status = OpenBeside(fs, name, &file);
  if (!status.ok()) return status;
  if (!bytes.empty()) status = file->Write(0, bytes);
  if (status.ok()) status = file->Sync();
  file.reset();
  if (!status.ok()) return DropBeside(fs, name, status);
  return ReplaceWithBeside(fs, name);
}

Status CopyBeside(FileSystem& fs, std::string_view source, std::string_view target) {
  FileInfo info;
  Status status = fs.Info(source, &info);
  if (status.ok() && info.folder) status = kFileOpening;
  std::unique_ptr<File> from;
  if (status.ok()) status = fs.Open(source, kOpenRead, &from);
  if (!status.ok()) return status;
  std::unique_ptr<File> to;
  status = OpenBeside(fs, target, &to);
  if (!status.ok()) return status;
  std::vector<char> chunk(kCopyChunk);
  uint64_t offset = 0;
  while (status.ok()) {
    size_t got = 0;
    status = from->Read(offset, chunk, &got);
    if (!status.ok() || got == 0) break;
    status = to->Write(offset, std::span<const char>(chunk.data(), got));
    offset += got;
  }
  // The time goes on last: a copy stamped as new as its source is a whole one.
  if (status.ok()) status = fs.SetModifiedTime(BesideName(target), info.modified);
  if (status.ok()) status = to->Sync();
  to.reset();
  return status.ok() ? status : DropBeside(fs, target, status);
}

Status ReplaceWithBeside(FileSystem& fs, std::string_view target) {
  const Status status = fs.Rename(BesideName(target), target);
  if (!status.ok()) return DropBeside(fs, target, status);
  // The rename itself survives a power cut once the folder is durable.
  return fs.SyncFolderOf(target);
}

Status CopyWholeFile(FileSystem& fs, std::string_view source, std::string_view target) {
  const Status status = CopyBeside(fs, source, target);
  return status.ok() ? ReplaceWithBeside(fs, target) : status;
}

Status MakeFolderChain(FileSystem& fs, std::string_view folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
    folder.remove_suffix(1);
  }
  if (folder.empty()) return kBadInputData;
  // A drive ("C:") is a root.
  if (folder.size() == 2 && folder[1] == ':') return kOk;
  FileInfo info;
  if (fs.Info(folder, &info).ok()) return info.folder ? Status(kOk) : Status(kFileExist);
  // The parents first, up to the root; then the folder itself.
  const size_t cut = folder.find_last_of("/\\");
  if (cut != std::string_view::npos && cut > 0) {
    const Status status = MakeFolderChain(fs, folder.substr(0, cut));
    if (!status.ok()) return status;
  }
  const Status status = fs.MakeFolder(folder);
  // Made meanwhile by someone else: as good.
  if (status == kFileExist && fs.Info(folder, &info).ok() && info.folder) return kOk;
  return status;
}

}  // namespace engine
