// The rollback file of a transaction: its entries, written before the changes they undo, and the
// rollback of a running or abandoned transaction.
//
// A rollback file holds a header and entries, integers little-endian:
//   "ORVRBK1\n"
//   'F' path length (2) path, record length (2), size at the first change (8), checksum (4)
//   'R' file entry number (2), record number (4), the record's bytes, checksum (4)
// The checksum (FNV-1a of the entry without it) ends the reading at an entry that a crash cut
// short: the write it would have undone never happened.
#include "engine/data/rollback_log.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/str_ref.h"
#include "engine/data/dictionary.h"
#include "engine/data/file_paths.h"
#include "engine/data/held_writes.h"
#include "engine/data/record_file.h"

namespace engine {

namespace {

constexpr std::string_view kHeader = "ORVRBK1\n";
constexpr std::string_view kPrefix = "rollback-";
constexpr std::string_view kSuffix = ".rbk";
constexpr char kFileEntry = 'F';
constexpr char kRecordEntry = 'R';

struct Image {
  uint32_t record = 0;
  std::string bytes;
};

// A data file the transaction changed.
struct Touched {
  std::string path;
  uint16_t record_length = 0;
  uint64_t size = 0;  // at its first change
  std::unordered_set<uint32_t> noted;
  std::vector<Image> images;
  std::unique_ptr<File> adopted;  // its data file, when closed before the transaction ended
};

struct Transaction {
  int depth = 0;
  Status aborted;  // the failure that rolled it back, answered by the enclosing commits
  std::unique_ptr<File> log;
  std::string log_path;
  uint64_t log_size = 0;
  bool unsynced = false;
  bool left_for_next_start = false;  // the last rollback could not write the images back
  std::vector<Touched> files;
};

Transaction& Current() { return EnginePart<Transaction>(); }

void LogLine(const std::string& text) { NoteInLog(StrView(text)); }

uint32_t Checksum(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

template <typename T>
void Put(std::string* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) {
    out->push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
  }
}

template <typename T>
bool Take(std::string_view* in, T* value) {
  if (in->size() < sizeof(T)) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{static_cast<uint8_t>((*in)[i])} << (8 * i);
  *value = static_cast<T>(v);
  in->remove_prefix(sizeof(T));
  return true;
}

// Appends an entry with its checksum to the running transaction's rollback file, which is
// created (and locked) with the first entry.
Status AppendEntry(std::string entry, const std::string& first_path) {
  Transaction& t = Current();
  FileSystem& fs = CurrentFileSystem();
  if (!t.log) {
    Status status = kFileExist;
    for (int attempt = 0; attempt < 16 && status == kFileExist; ++attempt) {
      t.log_path =
          FolderOf(first_path) + std::string(kPrefix) + UniqueToken() + std::string(kSuffix);
      status = fs.Open(t.log_path, kOpenRead | kOpenWrite | kOpenCreate | kOpenExclusive, &t.log);
    }
    // Another copy may be looking at the new file for a moment (it is not locked yet): wait.
    if (status.ok()) status = t.log->Lock(true, true);
    if (status.ok()) status = t.log->Write(0, kHeader);
    if (status.ok()) status = fs.SyncFolderOf(t.log_path);
    if (!status.ok()) {
      t.log.reset();
      (void)fs.Remove(t.log_path);  // already failing: the first failure is reported
      return DataReport(kDiskWriteError, t.log_path + ": the rollback file cannot be written");
    }
    t.log_size = kHeader.size();
  }
  Put<uint32_t>(&entry, Checksum(entry));
  if (!t.log->Write(t.log_size, entry).ok()) {
    return DataReport(kDiskWriteError, t.log_path + ": the rollback file cannot be written");
  }
  t.log_size += entry.size();
  t.unsynced = true;
  return kOk;
}

Touched* FindTouched(const std::string& path) {
  for (Touched& touched : Current().files) {
    if (touched.path == path) return &touched;
  }
  return nullptr;
}

// The touched file of an open one, noted (with its size) at its first change.
Status Touch(OpenRecordFile* of, Touched** touched) {
  *touched = FindTouched(of->data_path);
  if (*touched) return kOk;
  Status status = BeginChanges(of);
  if (!status.ok()) return status;
  std::string entry(1, kFileEntry);
  Put<uint16_t>(&entry, static_cast<uint16_t>(of->data_path.size()));
  entry += of->data_path;
  Put<uint16_t>(&entry, of->record_length);
  Put<uint64_t>(&entry, of->known_size);
  status = AppendEntry(std::move(entry), of->data_path);
  if (!status.ok()) return status;
  Transaction& t = Current();
  t.files.push_back(Touched{of->data_path, of->record_length, of->known_size, {}, {}, nullptr});
  *touched = &t.files.back();
  return kOk;
}

// Notes record r of an open file that was there before the transaction changed it.
Status NoteRecord(OpenRecordFile* of, Touched* touched, uint32_t r) {
  if ((uint64_t{r} + 1) * touched->record_length > touched->size || touched->noted.count(r)) {
    return kOk;
  }
  const char* bytes = of->RecordBytes(r);
  if (!bytes) return DataReport(kDiskReadError, of->data_path + " #" + std::to_string(r));
  Image image{r, std::string(bytes, touched->record_length)};
  std::string entry(1, kRecordEntry);
  const auto number = static_cast<uint16_t>(touched - Current().files.data());
  Put<uint16_t>(&entry, number);
  Put<uint32_t>(&entry, r);
  entry += image.bytes;
  const Status status = AppendEntry(std::move(entry), of->data_path);
  if (!status.ok()) return status;
  touched->noted.insert(r);
  touched->images.push_back(std::move(image));
  return kOk;
}

// Puts back the records of one file and cuts it to its size before the changes.
Status Restore(File* file, uint16_t record_length, uint64_t size,
               const std::vector<Image>& images) {
  Status status = kOk;
  for (auto it = images.rbegin(); it != images.rend() && status.ok(); ++it) {
    status = file->Write(uint64_t{it->record} * record_length, it->bytes);
  }
  if (status.ok()) status = file->Truncate(size);
  if (status.ok()) status = file->Sync();
  return status;
}

// Takes the rollback file of a committed transaction out of the way. Left whole, it would undo
// the committed changes when it is next applied, so one that cannot be removed is emptied: a
// rollback file without its header undoes nothing.
Status DiscardCommitted(File* log, const std::string& path) {
  FileSystem& fs = CurrentFileSystem();
  Status status = fs.Remove(path);
  if (status.ok()) status = fs.SyncFolderOf(path);
  if (status.ok()) return kOk;
  status = log->Truncate(0);
  if (status.ok()) status = log->Sync();
  if (status.ok()) return kOk;
  return DataReport(kDiskWriteError, path + ": the rollback file cannot be removed");
}

// Forgets the finished transaction, removing its rollback file when asked. A rolled-back one's
// file left behind is applied before the next change to its files, where it puts back what is
// already there.
void Finish(bool remove_log) {
  Transaction& t = Current();
  FileSystem& fs = CurrentFileSystem();
  if (t.log && remove_log) {
    (void)fs.Remove(t.log_path);        // left behind, it undoes nothing
    (void)fs.SyncFolderOf(t.log_path);  // likewise
  }
  t.log.reset();
  std::vector<Touched> files = std::move(t.files);
  t.files.clear();
  t.log_path.clear();
  t.log_size = 0;
  t.unsynced = false;
  // The locks go back now that the changes are final or undone.
  for (Touched& touched : files) {
    touched.adopted.reset();
    EndRunsOn(touched.path);
  }
}

// ---- Abandoned rollback files --------------------------------------------------------------

struct ParsedLog {
  struct File {
    std::string path;
    uint16_t record_length = 0;
    uint64_t size = 0;
    std::vector<Image> images;
  };
  std::vector<File> files;
  bool headed = false;  // the file begins with its header: its writer held it from then on
};

// Reads the entries of a rollback file up to the first one that is not whole.
void Parse(std::string_view bytes, ParsedLog* log) {
  if (bytes.substr(0, kHeader.size()) != kHeader) return;
  log->headed = true;
  bytes.remove_prefix(kHeader.size());
  while (!bytes.empty()) {
    std::string_view in = bytes;
    const char kind = in[0];
    in.remove_prefix(1);
    if (kind == kFileEntry) {
      ParsedLog::File file;
      uint16_t length = 0;
      if (!Take(&in, &length) || in.size() < length) return;
      file.path = std::string(in.substr(0, length));
      in.remove_prefix(length);
      if (!Take(&in, &file.record_length) || !Take(&in, &file.size)) return;
      if (file.record_length == 0) return;
      const std::string_view body = bytes.substr(0, bytes.size() - in.size());
      uint32_t sum = 0;
      if (!Take(&in, &sum) || sum != Checksum(body)) return;
      log->files.push_back(std::move(file));
    } else if (kind == kRecordEntry) {
      uint16_t number = 0;
      Image image;
      if (!Take(&in, &number) || !Take(&in, &image.record) || number >= log->files.size()) return;
      const uint16_t length = log->files[number].record_length;
      if (in.size() < length) return;
      image.bytes = std::string(in.substr(0, length));
      in.remove_prefix(length);
      const std::string_view body = bytes.substr(0, bytes.size() - in.size());
      uint32_t sum = 0;
      if (!Take(&in, &sum) || sum != Checksum(body)) return;
      log->files[number].images.push_back(std::move(image));
    } else {
      return;
    }
    bytes = in;
  }
}

bool IsRollbackName(std::string_view name) {
  return name.size() > kPrefix.size() + kSuffix.size() &&
         name.substr(0, kPrefix.size()) == kPrefix &&
         name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// Opens a rollback file that nobody holds and reads it; false when a writer holds it or it cannot
// be read.
bool OpenAbandoned(const std::string& path, std::unique_ptr<File>* file, ParsedLog* log) {
  if (!CurrentFileSystem().Open(path, kOpenRead | kOpenWrite, file).ok()) return false;
  if (!(*file)->Lock(true, false).ok()) return false;
  uint64_t size = 0;
  if (!(*file)->Size(&size).ok()) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (!(*file)->Read(0, bytes, &got).ok()) return false;
  bytes.resize(got);
  Parse(bytes, log);
  return true;
}

// Undoes what an abandoned rollback file records, every file under its lock, and removes it.
Status ApplyAbandoned(const std::string& path, const ParsedLog& log) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<std::unique_ptr<File>> data(log.files.size());
  Status status = kOk;
  for (size_t i = 0; i < log.files.size() && status.ok(); ++i) {
    // This copy's own runs on the file give way, so that its lock can be taken here.
    EndRunsOn(log.files[i].path);
    status = fs.Open(log.files[i].path, kOpenRead | kOpenWrite, &data[i]);
    if (status == kFileNotFound) {
      status = kOk;  // nothing left to undo there
      continue;
    }
    if (status.ok()) status = data[i]->Lock(true, true);
  }
  for (size_t i = 0; i < log.files.size() && status.ok(); ++i) {
    const ParsedLog::File& file = log.files[i];
    if (!data[i]) continue;
    status = Restore(data[i].get(), file.record_length, file.size, file.images);
    IndexesBehind(file.path);
  }
  if (!status.ok()) {
    return DataReport(kDiskWriteError,
                      path + ": an unfinished change could not be rolled back yet; it is kept");
  }
  // Left behind, it is applied again before the next change and puts back what is there now.
  (void)fs.Remove(path);
  (void)fs.SyncFolderOf(path);
  data.clear();
  std::string files;
  for (const ParsedLog::File& file : log.files) {
    files += (files.empty() ? "" : ", ") + file.path;
    ReloadOpenFilesOn(file.path);
  }
  LogLine("Rolled back an unfinished change left by a copy that ended (" + path + "): " + files);
  return kOk;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

void TransactionBegin() {
  Transaction& t = Current();
  if (t.depth++ == 0) {
    t.aborted = kOk;
    t.left_for_next_start = false;
  }
}

bool TransactionLeftForNextStart() { return Current().left_for_next_start; }

bool InTransaction() { return Current().depth > 0; }

Status TransactionNote(uint8_t file, uint32_t record) {
  if (!InTransaction()) return kOk;
  OpenRecordFile* of = OpenRecord(ResolveFile(file));
  if (!of) return DataReport(kFileNotInit, ToString(FileBaseName(file)));
  Touched* touched = nullptr;
  Status status = Touch(of, &touched);
  if (status.ok()) status = NoteRecord(of, touched, record);
  return status;
}

Status TransactionBeforeWrite(OpenRecordFile* of, uint64_t offset, size_t length) {
  Transaction& t = Current();
  if (t.depth == 0 || length == 0) return kOk;
  // After a rollback nothing more is changed until the writer's outermost level ends.
  if (t.aborted != kOk) return t.aborted;
  Touched* touched = nullptr;
  Status status = Touch(of, &touched);
  const uint64_t first = offset / of->record_length;
  const uint64_t last = (offset + length - 1) / of->record_length;
  for (uint64_t r = first; r <= last && status.ok(); ++r) {
    status = NoteRecord(of, touched, static_cast<uint32_t>(r));
  }
  return status;
}

Status TransactionNotesDurable() {
  Transaction& t = Current();
  if (!t.unsynced || !t.log) return kOk;
  t.unsynced = false;
  if (t.log->Sync().ok()) return kOk;
  t.unsynced = true;
  return DataReport(kDiskWriteError, t.log_path);
}

Status TransactionCommit() {
  Transaction& t = Current();
  if (t.depth == 0) return kOk;
  if (--t.depth > 0) return t.aborted;
  if (t.aborted != kOk) return t.aborted;
  // The changes are made durable before the rollback file that could undo them goes.
  Status status = kOk;
  for (const Touched& touched : t.files) {
    if (status.ok()) status = FlushHeldWritesOn(touched.path);
  }
  for (const Touched& touched : t.files) {
    File* file = touched.adopted ? touched.adopted.get() : LockedDataFile(touched.path);
    if (file && !file->Sync().ok() && status.ok()) {
      status = DataReport(kDiskWriteError, touched.path);
    }
  }
  if (status.ok() && t.log) status = DiscardCommitted(t.log.get(), t.log_path);
  if (!status.ok()) {
    t.depth = 1;
    return TransactionRollBack(status);
  }
  Finish(false);
  return kOk;
}

Status TransactionRollBack(Status cause) {
  Transaction& t = Current();
  if (t.depth == 0) return cause;
  --t.depth;
  if (t.aborted != kOk) return cause;
  t.aborted = cause.ok() ? Status(kUserCanceled) : cause;
  Status status = kOk;
  for (auto it = t.files.rbegin(); it != t.files.rend(); ++it) {
    DropHeldWritesOn(it->path);
    File* file = it->adopted ? it->adopted.get() : LockedDataFile(it->path);
    const Status restored =
        file ? Restore(file, it->record_length, it->size, it->images) : Status(kDiskWriteError);
    IndexesBehind(it->path);
    if (!restored.ok() && status.ok()) status = DataReport(kDiskWriteError, it->path);
  }
  std::vector<std::string> paths;
  for (const Touched& touched : t.files) paths.push_back(touched.path);
  const std::string log_path = t.log_path;
  // A rollback that could not be written keeps its file for the next start to apply.
  Finish(status.ok());
  for (const std::string& path : paths) ReloadOpenFilesOn(path);
  if (!status.ok()) {
    t.left_for_next_start = true;
    LogLine("A change could not be rolled back; the next start does it from " + log_path);
    return status;
  }
  return cause;
}

bool TransactionHolds(const std::string& data_path) {
  return InTransaction() && FindTouched(data_path) != nullptr;
}

void TransactionAdopt(const std::string& data_path, std::unique_ptr<File> file) {
  if (Touched* touched = FindTouched(data_path)) {
    if (!touched->adopted) touched->adopted = std::move(file);
  }
}

bool AbandonedChangesOn(const std::string& data_path) {
  const std::string folder = FolderOf(data_path);
  bool found = false;
  // A folder that cannot be listed shows no rollback file; the data file's open names it.
  const std::string& own = Current().log_path;
  (void)CurrentFileSystem().ListFolder(folder, [&](std::string_view name) {
    if (!IsRollbackName(name)) return true;
    // The running transaction's own file is held here: not abandoned, and not opened to see so.
    if (own.size() == folder.size() + name.size() && own.compare(0, folder.size(), folder) == 0 &&
        own.compare(folder.size(), name.size(), name) == 0) {
      return true;
    }
    std::unique_ptr<File> file;
    ParsedLog log;
    if (!OpenAbandoned(folder + std::string(name), &file, &log)) return true;
    found = std::any_of(log.files.begin(), log.files.end(),
                        [&](const ParsedLog::File& f) { return f.path == data_path; });
    return !found;
  });
  return found;
}

Status RollBackAbandoned(const std::string& folder, const std::string& only) {
  std::vector<std::string> names;
  // A folder that cannot be listed shows no rollback file; the data file's open names it.
  (void)CurrentFileSystem().ListFolder(folder, [&](std::string_view name) {
    if (IsRollbackName(name)) names.emplace_back(name);
    return true;
  });
  std::sort(names.begin(), names.end());
  Status first = kOk;
  for (const std::string& name : names) {
    const std::string path = folder + name;
    std::unique_ptr<File> file;
    ParsedLog log;
    if (!OpenAbandoned(path, &file, &log)) continue;
    // One without its header is being made by a writer that has not locked it yet (or was
    // killed at that point): only a start with no other copy running removes it.
    if (!only.empty() && !log.headed) continue;
    // One that names no file was cut short before its writer changed anything: it just goes.
    if (!only.empty() && !log.files.empty() &&
        std::none_of(log.files.begin(), log.files.end(),
                     [&](const ParsedLog::File& f) { return f.path == only; })) {
      continue;
    }
    // Held while it is applied, so that no other copy applies it too.
    const Status status = ApplyAbandoned(path, log);
    if (first.ok()) first = status;
  }
  return first;
}

}  // namespace engine
