// Opening, checking, reopening and closing record files; control records; record input and
// output.
#include "engine/data/record_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/diagnostics.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/core/waits.h"
#include "engine/data/busy_wait.h"
#include "engine/data/data_damage.h"
#include "engine/data/file_paths.h"
#include "engine/data/parked_opens.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/data/rollback_log.h"
#include "engine/data/sealed_index.h"

namespace engine {

namespace {

constexpr size_t kReadChunk = size_t{1} << 20;
constexpr uint8_t kStepTop = 0x24;
// The smallest mapped view of a data file.
constexpr uint64_t kMinimumView = uint64_t{4} << 20;
// How often a change waiting for a data file another user is changing looks again.
constexpr uint32_t kLockRetryMilliseconds = 20;
// An index with this many changes not yet written is written when a run of changes ends.
constexpr uint32_t kSaveAfterChanges = 4096;

// What this file keeps between calls, a part of the current engine.
struct RecordFileState {
  DataFileCtrl scratch_ctrl;  // what an invalid file number gets
  std::array<DataFileCtrl, kMaxFiles + 1> ctrl;
  std::array<std::unique_ptr<OpenRecordFile>, kMaxFiles + 1> open;
};

RecordFileState& S() { return EnginePart<RecordFileState>(); }

bool ValidNumber(uint8_t file) { return file >= 1 && file <= kMaxFiles; }

// Reads the whole data file (`size` bytes) into `bytes`.
Status ReadWhole(File* file, uint64_t size, std::vector<char>* bytes) {
  bytes->resize(size);
  uint64_t offset = 0;
  while (offset < size) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kReadChunk, size - offset));
    size_t got = 0;
    const Status status = file->Read(offset, {bytes->data() + offset, chunk}, &got);
    if (!status.ok() || got < chunk) return kDiskReadError;
    offset += chunk;
  }
  return kOk;
}

void WriteLogLine(const std::string& text) { NoteInLog(StrView(text)); }

std::string DisplayPath(const std::string& path) { return CurrentFileSystem().DisplayName(path); }

// Cuts an incomplete last record (a write that failed part-way, on a full disk or in a crash) off
// the data file, whose size is *size: its bytes are set aside, and *size becomes the size of the
// whole records. Called with the data file's exclusive lock held.
Status CutTornTail(OpenRecordFile* of, uint64_t* size) {
  const uint64_t whole = *size - *size % of->record_length;
  if (whole == *size) return kOk;
  std::string tail(static_cast<size_t>(*size - whole), '\0');
  size_t got = 0;
  (void)of->data->Read(whole, tail, &got);  // unread, the torn bytes are only not kept
  tail.resize(got);
  const std::string where = SetTornBytesAside(of->data_path, tail);
  if (!of->data->Truncate(whole).ok() || !of->data->Sync().ok()) {
    return DataReport(kFileIO, of->data_path + ": its incomplete last record cannot be cut off");
  }
  *size = whole;
  if (of->check_damage) {
    NoteDataDamage({DamageKind::kTornTail, DisplayPath(of->data_path),
                    "its last record was incomplete (" + std::to_string(tail.size()) +
                        " bytes past the last whole record).",
                    "It was cut off; its bytes: " + where + "."});
  } else {
    WriteLogLine("Incomplete last record of " + of->data_path + " cut off: " + where);
  }
  return kOk;
}

// Notes the records an index lists that its data file no longer holds (the data file cut short,
// or gone and made anew), keeping the old index aside before the rebuild replaces it.
void NoteMissingRecords(OpenRecordFile* of, uint64_t listed, uint64_t count) {
  const bool read_only = of->mode & kModeReadOnly;
  std::string found = of->data_was_missing
                          ? "the data file was missing; its index lists " + std::to_string(listed) +
                                " records, none of which can be read."
                          : "its index lists " + std::to_string(listed) +
                                " records, the data file holds only " + std::to_string(count) +
                                ": " + std::to_string(listed - count) + " records are missing.";
  std::string kept;
  if (read_only) {
    kept = "Nothing was changed on disk (the file is open read-only); the " +
           std::to_string(count) + " records that remain are used.";
  } else {
    std::string bytes;
    std::unique_ptr<File> index_file;
    if (CurrentFileSystem().Open(of->index_path, kOpenRead, &index_file).ok()) {
      uint64_t size = 0;
      size_t got = 0;
      if (index_file->Size(&size).ok()) {
        bytes.resize(static_cast<size_t>(size));
        (void)index_file->Read(0, bytes, &got);  // what is not read fails the check below
        bytes.resize(got);
      }
    }
    const std::string side = SetBytesAside(of->index_path, kDamagedSuffix, bytes);
    kept = (side.empty() ? "The index as it was could not be kept (no room)"
                         : "The index as it was is kept in " + DisplayPath(side)) +
           "; the index was rebuilt from the " + std::to_string(count) + " records that remain.";
  }
  NoteDataDamage(
      {DamageKind::kMissingRecords, DisplayPath(of->data_path), std::move(found), std::move(kept)});
}

// Loads the index of an open file and checks it against the data file; when they disagree the
// index is rebuilt from the data (and saved unless the file is read-only).
Status LoadCheckedIndex(OpenRecordFile* of) {
  FileSystem& fs = CurrentFileSystem();
  const bool read_only = of->mode & kModeReadOnly;
  // Changes take the exclusive lock, so the data cannot change while it is looked at.
  (void)of->data->Lock(false, true);  // waits until granted
  struct Unlock {
    File* file;
    ~Unlock() { file->Unlock(); }
  } unlock{of->data.get()};

  uint64_t size = 0;
  if (!of->data->Size(&size).ok()) return DataReport(kFileIO, of->data_path);
  if (size % of->record_length != 0) {
    if (read_only) {
      // The incomplete last record stays on disk, unread, for a writer to cut off.
      if (of->check_damage) {
        NoteDataDamage({DamageKind::kTornTail, DisplayPath(of->data_path),
                        "its last record was incomplete (" +
                            std::to_string(size % of->record_length) +
                            " bytes past the last whole record).",
                        "It stays on disk unread (the file is open read-only)."});
      }
      size -= size % of->record_length;
    } else {
      of->data->Unlock();
      (void)of->data->Lock(true, true);  // waits until granted
      const Status cut =
          of->data->Size(&size).ok() ? CutTornTail(of, &size) : DataReport(kFileIO, of->data_path);
      if (!cut.ok()) return cut;
    }
  }
  const uint64_t count = size / of->record_length;
  if (count >= kNoRecord) return DataReport(kFileIO, of->data_path);

  std::unique_ptr<File> index_file;
  const uint32_t flags = read_only ? kOpenRead : (kOpenRead | kOpenWrite | kOpenCreate);
  Status status = fs.Open(of->index_path, flags, &index_file);
  if (!status.ok() && !(read_only && status == kFileNotFound)) {
    return DataReport(kDiskIO, of->index_path);
  }
  const uint16_t key_count = static_cast<uint16_t>(of->keys.size());
  FlatIndex flat;
  flat.keys.assign(key_count, {});
  bool well_formed = true;
  // A read-only open without an index file finds it empty.
  status =
      index_file ? IndexLoad(index_file.get(), key_count, count, &flat, &well_formed) : Status(kOk);
  if (!status.ok()) return DataReport(status, of->index_path);
  // After a clean close the index's seal vouches for it: the data file need not be read.
  of->seal_generation = 0;
  of->trusted_seal = false;
  if (index_file && well_formed && LoadTrustedIndex(of, index_file.get(), flat, size)) return kOk;
  index_file.reset();

  std::vector<char> bytes;
  if (!ReadWhole(of->data.get(), size, &bytes).ok())
    return DataReport(kDiskReadError, of->data_path);
  const IndexedData data{bytes, of->record_length, &of->keys};
  of->known_size = size;
  std::string reason = "the index file is cut short or does not fit the data file";
  if (well_formed && IndexMatchesData(flat, data, &reason)) {
    IndexBuild(flat, data, &of->index);
    of->index_exact = true;
    // Checked against the data (no writer runs meanwhile): written again with a clean seal for
    // the next open; one that cannot be written now is checked again then.
    if (!read_only) {
      of->index.changed = true;
      (void)SaveSealedIndex(of, true);
    }
    return kOk;
  }
  if (of->check_damage && flat.listed > count) NoteMissingRecords(of, flat.listed, count);
  IndexRebuild(&flat, data);
  IndexBuild(flat, data, &of->index);
  of->index.changed = true;
  of->index_exact = true;
  std::string line =
      "Index rebuilt from its data file: " + CurrentFileSystem().DisplayName(of->index_path) +
      " (" + reason + ")";
  if (!read_only) {
    if (SaveSealedIndex(of, true).ok()) {
      of->index.changed = false;
    } else {
      line += "; it could not be saved yet";
    }
  } else {
    line += "; kept in memory (read-only)";
  }
  WriteLogLine(line);
  return kOk;
}

Status OpenDataFile(OpenRecordFile* of) {
  FileSystem& fs = CurrentFileSystem();
  if (of->mode & kModeReadOnly) {
    Status status = fs.Open(of->data_path, kOpenRead, &of->data);
    if (!status.ok()) {
      std::unique_ptr<File> created;
      if (fs.Open(of->data_path, kOpenRead | kOpenWrite | kOpenCreate, &created).ok()) {
        created.reset();
        status = fs.Open(of->data_path, kOpenRead, &of->data);
      }
    }
    return status;
  }
  return fs.Open(of->data_path, kOpenRead | kOpenWrite | kOpenCreate, &of->data);
}

std::vector<KeySegment> FieldPlaces(uint8_t file) {
  std::vector<KeySegment> fields;
  for (uint16_t f = 1; f <= FieldCount(file); ++f) {
    const FieldDef def = FieldDefOf(file, f);
    fields.push_back(KeySegment{def.offset, def.length});
  }
  if (fields.empty()) fields.push_back(KeySegment{0, RecordLength(file)});
  return fields;
}

std::vector<KeySegments> EffectiveKeys(uint8_t file) {
  std::vector<KeySegments> keys;
  for (uint16_t k = 1; k <= KeyCount(file); ++k) keys.push_back(KeySegmentsOf(file, k));
  if (keys.empty()) keys.push_back(DefaultKey(file));
  return keys;
}

// Makes the records written durable, then saves a changed index (never before its records):
// 137 when the data could not be synced, 130 when the index could not be saved. A closing file
// whose index still describes its data exactly is sealed clean, when no transaction may still
// undo its changes and no other copy is writing it.
Status SaveChanges(OpenRecordFile* of, bool closing) {
  Status status = of->data ? FlushHeldWrites(of) : Status(kOk);
  if (of->written && of->data) {
    if (of->data->Sync().ok()) {
      of->written = false;
    } else {
      status = DataReport(kDiskWriteError, of->data_path);
    }
  }
  if (!of->indexed || (of->mode & kModeReadOnly) || !(of->index.changed || of->seal_open)) {
    return status;
  }
  bool locked_here = false;
  bool may_be_clean = closing && status.ok() && of->data && !TransactionHolds(of->data_path);
  if (may_be_clean && !of->change_lock) {
    locked_here = of->data->Lock(true, false).ok();
    may_be_clean = locked_here;
  }
  const Status saved = SaveSealedIndex(of, may_be_clean);
  if (locked_here) of->data->Unlock();
  if (!saved.ok() && status.ok()) {
    if (Status(LatchedCode()).IsError()) {
      // Closing after a failure (a full disk refused a record): that failure's detail stays
      // first, the index's path after it.
      SetDetail(StrView(of->index_path), true);
      status = kDiskIO;
    } else {
      status = DataReport(kDiskIO, of->index_path);
    }
  }
  return status;
}

// Gives back the lock of a run of changes.
void EndChanges(OpenRecordFile* of) {
  if (!of->change_lock) return;
  // One that cannot be written now stays held: the commit writes it or fails.
  (void)FlushHeldWrites(of);
  of->data->Unlock();
  of->change_lock = false;
  of->seal_marked = false;
}

// Closes what an open made; the status of saving the changes. A data file a transaction changed
// stays locked with the transaction until it ends.
Status CloseOpen(uint8_t file) {
  OpenRecordFile* of = S().open[file].get();
  RecListReleaseFile(file);
  const Status status = SaveChanges(of, true);
  if (of->change_lock && TransactionHolds(of->data_path)) {
    TransactionAdopt(of->data_path, std::move(of->data));
  } else {
    EndChanges(of);
  }
  const bool park = of->data && Parkable(*of);
  if (!park) of->data.reset();
  // A marker that stays is named by the next locked open, and cleared by a reorganisation.
  if (!of->marker_path.empty()) (void)CurrentFileSystem().Remove(of->marker_path);
  BufferRelease(file);
  if (park) {
    Park(file, std::move(S().open[file]));
  } else {
    S().open[file].reset();
  }
  S().ctrl[file] = DataFileCtrl{};
  return status;
}

// Undoes a failed open: the marker it made, the buffer, the control record.
Status AbandonOpen(uint8_t file, Status status) {
  OpenRecordFile* of = S().open[file].get();
  RecListReleaseFile(file);
  if (of) {
    of->data.reset();
    // Already failing: the first failure is reported.
    if (!of->marker_path.empty()) (void)CurrentFileSystem().Remove(of->marker_path);
    S().open[file].reset();
  }
  BufferRelease(file);
  S().ctrl[file] = DataFileCtrl{};
  return status;
}

// Opens `file` with the parked open of it, as a new read-only open would: at the top of its key.
Status Unpark(uint8_t file, uint8_t mode, std::unique_ptr<OpenRecordFile> parked) {
  parked->mode = mode;
  parked->scan_record = kNoRecord;
  parked->index.cursor = 0;
  S().open[file] = std::move(parked);
  S().ctrl[file].mode = mode;
  S().ctrl[file].data_handle = file;
  const Status status = KeyStep(file, kStepTop);
  return status.IsError() ? AbandonOpen(file, status) : Status(kOk);
}

// Takes the data file's exclusive lock for a run of changes. A copy that must wait for it and is
// not in a transaction first ends its other runs, so that it holds no other lock meanwhile; only a
// transaction keeps the files it changed. The wait goes on while the busy-file waiter says so (the
// user's choice, or a bounded time): 139 when the file stays in use by another user (a transaction
// is then rolled back and lets go of its files).
Status TakeChangeLock(OpenRecordFile* of) {
  if (of->data->Lock(true, false).ok()) return kOk;
  if (!InTransaction()) {
    for (const auto& open : S().open) {
      if (open) EndChanges(open.get());
    }
  }
  const BusyFileWaiter waiter = CurrentBusyFileWaiter();
  Clock& clock = CurrentClock();
  const uint64_t start = clock.SteadyMilliseconds();
  const StrRef path = StrView(of->data_path);
  for (;;) {
    const Status wait = waiter(path, clock.SteadyMilliseconds() - start, false);
    if (!wait.ok()) {
      (void)waiter(path, clock.SteadyMilliseconds() - start, true);  // ends the wait's display
      return DataReport(kNetAccessError, of->data_path + ": in use by another user");
    }
    PauseMilliseconds(kLockRetryMilliseconds);
    if (of->data->Lock(true, false).ok()) {
      (void)waiter(path, clock.SteadyMilliseconds() - start, true);  // ends the wait's display
      return kOk;
    }
  }
}

// Paths of kind 7 are new files each time they are asked for.
Status TakePath(uint8_t file, uint16_t kind, std::string* path) {
  StrAreaScope scope;
  const StrRef p = FilePath(file, kind);
  if (p.IsStatus()) return StrCheck(p);
  *path = ToString(p);
  return kOk;
}

}  // namespace

Status OpenRecordFile::WriteData(uint64_t offset, std::span<const char> bytes) {
  if (DataReadOnly()) return RefuseReadOnlyChange(DisplayPath(data_path));
  const Status noted = TransactionBeforeWrite(this, offset, bytes.size());
  if (!noted.ok()) return noted;
  // Outside a run of changes another copy may write between two writes: marked each time.
  if (!seal_marked || !change_lock) {
    const Status marked = MarkIndexChanging(this);
    if (!marked.ok()) return marked;
  }
  written = true;
  if (WritesHeldFor(this) && !held.Full() && held.Take(offset, bytes, record_length, known_size)) {
    return kOk;
  }
  // A write made now follows what is held, and the notes of its transaction.
  Status status = FlushHeldWrites(this);
  if (status.ok()) status = TransactionNotesDurable();
  if (!status.ok()) return status;
  status = data->Write(offset, bytes);
  if (!status.ok()) index_exact = false;
  return status;
}

const char* OpenRecordFile::RecordBytes(uint32_t r) {
  if (const char* bytes = held.Find(r)) return bytes;
  const uint64_t end = (uint64_t{r} + 1) * record_length;
  if (end <= known_size) {
    if (end > view_length && mappable) {
      // Room beyond the size for the records still to come; nothing past it is touched.
      const uint64_t length = std::max<uint64_t>(known_size * 2, kMinimumView);
      view = data->Map(length);
      view_length = view ? length : 0;
      mappable = view != nullptr;
    }
    if (view && end <= view_length) return view + (end - record_length);
  }
  size_t got = 0;
  const Status status =
      data->Read(uint64_t{r} * record_length, {scratch.data(), record_length}, &got);
  return status.ok() && got == record_length ? scratch.data() : nullptr;
}

Status BeginChanges(OpenRecordFile* of) {
  if (of->change_lock) return kOk;
  if (DataReadOnly()) return RefuseReadOnlyChange(DisplayPath(of->data_path));
  // Another file number of this process on the same data file gives its run up first: the
  // platform's locks of two opens of one file exclude each other, also within one process.
  EndRunsOn(of->data_path);
  Status status = TakeChangeLock(of);
  if (!status.ok()) return status;
  if (!of->temporary && AbandonedChangesOn(of->data_path)) {
    // A writer that is gone left the file half changed: undone before anything else is.
    of->data->Unlock();
    status = RollBackAbandoned(FolderOf(of->data_path), of->data_path);
    if (status.ok()) status = TakeChangeLock(of);
    if (!status.ok()) return status;
  }
  uint64_t size = 0;
  status = of->data->Size(&size).ok() ? CutTornTail(of, &size) : DataReport(kFileIO, of->data_path);
  if (!status.ok()) {
    of->data->Unlock();
    return status;
  }
  const uint64_t known = of->known_size;
  of->known_size = size;
  of->change_lock = true;
  AddWaitHandler(&DataEndChanges);
  if (of->indexed && size > known) {
    IndexAppendedRecords(of, static_cast<uint32_t>(known / of->record_length),
                         static_cast<uint32_t>(size / of->record_length));
  }
  return kOk;
}

void DataEndChanges() {
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    OpenRecordFile* of = S().open[f].get();
    // A transaction keeps its files until it ends, across the waits in it.
    if (!of || TransactionHolds(of->data_path)) continue;
    // What cannot be saved now stays marked unsaved: the close saves it and reports.
    if (of->index.unsaved_changes >= kSaveAfterChanges) (void)SaveChanges(of, false);
    EndChanges(of);
  }
}

Status FileHoldForChanges(uint8_t file) {
  OpenRecordFile* of = OpenRecord(ResolveFile(file));
  if (!of || (of->mode & kModeReadOnly)) return kOk;
  return BeginChanges(of);
}

void EndRunsOn(const std::string& data_path) {
  for (const auto& open : S().open) {
    if (!open || open->data_path != data_path) continue;
    EndChanges(open.get());
    (void)FlushHeldWrites(open.get());  // one that cannot be written now stays held for the commit
  }
}

bool DataFileSharedHere(const OpenRecordFile* of) {
  for (const auto& open : S().open) {
    if (open && open.get() != of && open->data_path == of->data_path) return true;
  }
  return false;
}

File* LockedDataFile(const std::string& data_path) {
  for (const auto& open : S().open) {
    if (open && open->change_lock && open->data_path == data_path) return open->data.get();
  }
  return nullptr;
}

void IndexesBehind(const std::string& data_path) {
  for (const auto& open : S().open) {
    if (open && open->data_path == data_path) open->index_exact = false;
  }
}

void ReloadOpenFilesOn(const std::string& data_path) {
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    OpenRecordFile* of = S().open[f].get();
    // A file still being opened has no data file yet and loads its index itself.
    if (!of || !of->data || of->data_path != data_path) continue;
    of->held.Drop();  // the data file was put back: what was held belongs to what was undone
    EndChanges(of);
    of->view = nullptr;
    of->view_length = 0;
    of->mappable = true;
    if (!of->indexed) continue;
    // An index that cannot be loaded now is checked again by the next open.
    const uint32_t cursor = of->index.cursor;
    if (LoadCheckedIndex(of).ok()) of->index.cursor = std::min(cursor, of->index.live_count());
  }
}

DataFileCtrl& FileCtrl(uint8_t file) {
  if (!ValidNumber(file)) {
    DataFileCtrl& scratch = S().scratch_ctrl;
    scratch = DataFileCtrl{};
    return scratch;
  }
  return S().ctrl[file];
}

OpenRecordFile* OpenRecord(uint8_t file) {
  return ValidNumber(file) ? S().open[file].get() : nullptr;
}

Status ResolveOpenFile(uint8_t* file) {
  *file = ResolveFile(*file);
  const Status status = CheckFileField(*file, kAnyField);
  if (status.IsError()) LatchRecord(kLatchFirst, kSiteDataFile, status);
  return status;
}

bool FileIsOpen(uint8_t file) { return OpenRecord(ResolveFile(file)) != nullptr; }

uint8_t FileMode(uint8_t file) {
  file = ResolveFile(file);
  return ValidNumber(file) ? S().ctrl[file].mode : 0;
}

StrRef OpenDataPath(uint8_t file) {
  const OpenRecordFile* of = OpenRecord(ResolveFile(file));
  return StrAreaReturn(StrAreaMark(), of ? StrView(of->data_path) : StrLit(""));
}

StrRef OpenIndexPath(uint8_t file) {
  const OpenRecordFile* of = OpenRecord(ResolveFile(file));
  return StrAreaReturn(StrAreaMark(), of ? StrView(of->index_path) : StrLit(""));
}

Status FileOpen(uint8_t file, uint8_t mode) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (mode & kModeCurrent) SysWordSet(kSysCurFil, file);
  // A data folder that may not be written is read: no lock marker, no change.
  if (DataReadOnly()) mode = static_cast<uint8_t>((mode | kModeReadOnly) & ~kModeLocked);
  if (S().open[file] && S().ctrl[file].mode == mode) return kOk;

  const bool temporary = SysWordTest(kSysUpStat, kUpStatTemporary);
  const bool locked = (mode & kModeLocked) && !temporary;
  FileSystem& fs = CurrentFileSystem();
  std::string marker;
  if (locked) {
    StrAreaScope scope;
    marker = ToString(LockMarkerPath(file));
    if (fs.Exists(marker)) return DataReport(kPermissionDenied, marker);
  }
  if (S().open[file]) {
    // Open in another mode: what it saves on closing must reach the disk before the reopening.
    status = FileClose(file);
    if (!status.ok()) return status;
  }
  S().ctrl[file] = DataFileCtrl{};

  const uint16_t record_length = RecordLength(file);
  if (record_length == 0) return DataReport(kBadInputData, ToString(FileBaseName(file)));
  status = BufferAllocate(file, record_length);
  if (!status.ok()) return AbandonOpen(file, status);
  if (std::unique_ptr<OpenRecordFile> parked = TakeParked(file)) {
    std::string data_path;
    if ((mode & ~kModeCurrent) == kModeReadOnly && !temporary &&
        TakePath(file, kPathData, &data_path).ok() && ParkedStillTrue(*parked, data_path)) {
      return Unpark(file, mode, std::move(parked));
    }
  }

  auto of = std::make_unique<OpenRecordFile>();
  of->record_length = record_length;
  of->number = file;
  of->mode = mode;
  of->indexed = !(mode & kModeNoIndex);
  of->temporary = temporary;
  of->keys = EffectiveKeys(file);
  of->fields = FieldPlaces(file);
  IndexReset(&of->index, of->keys, record_length);
  of->scratch.assign(record_length, ' ');
  OpenRecordFile* open = of.get();
  S().open[file] = std::move(of);

  if (locked) {
    std::unique_ptr<File> created;
    status = fs.Open(marker, kOpenWrite | kOpenCreate | kOpenExclusive, &created);
    if (status == kFileExist) return AbandonOpen(file, DataReport(kPermissionDenied, marker));
    if (!status.ok()) return AbandonOpen(file, DataReport(status, marker));
    open->marker_path = marker;
    status = created->Write(0, {" ", 1});
    created.reset();
    if (!status.ok()) return AbandonOpen(file, DataReport(status, marker));
  }

  status = TakePath(file, temporary ? kPathTemporary : kPathData, &open->data_path);
  if (status.ok() && !temporary) {
    // A writer that is gone left the file half changed: undone before the file is used. What the
    // rollback cut off was never saved, so only an open without one looks for damage.
    open->check_damage = !AbandonedChangesOn(open->data_path);
    status = RollBackAbandoned(FolderOf(open->data_path), open->data_path);
    if (!status.ok()) return AbandonOpen(file, status);
  }
  if (status.ok()) {
    EndRunsOn(open->data_path);
    open->data_was_missing = !fs.Exists(open->data_path);
    status = OpenDataFile(open);
  }
  if (!status.ok()) {
    SetDetail(StrView(open->data_path));
    return AbandonOpen(file, kDiskOpenError);
  }
  // A file opened without its index still marks the index's seal before it writes records.
  if (open->indexed || !(mode & kModeReadOnly)) {
    status = TakePath(file, temporary ? kPathTemporary : kPathIndex, &open->index_path);
    if (!status.ok()) return AbandonOpen(file, DataReport(kDiskIO, open->index_path));
  }
  if (open->indexed) {
    status = LoadCheckedIndex(open);
    open->check_damage = false;
    if (!status.ok()) return AbandonOpen(file, status);
  }
  open->check_damage = false;
  S().ctrl[file].mode = mode;
  S().ctrl[file].data_handle = file;
  if (!open->indexed) return kOk;
  status = KeyStep(file, kStepTop);
  return status.IsError() ? AbandonOpen(file, status) : Status(kOk);
}

Status FileClose(uint8_t file) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  if (!S().open[file]) {
    S().ctrl[file] = DataFileCtrl{};
    return kOk;
  }
  return CloseOpen(file);
}

Status FileCloseAll() {
  DropParked(1);
  Status first = kOk;
  for (uint8_t f = 1; f <= kMaxFiles; ++f) {
    if (!S().open[f]) continue;
    const Status status = CloseOpen(f);
    if (first.ok()) first = status;
  }
  return first;
}

Status CloseFilesAbove(uint8_t count) {
  DropParked(static_cast<uint8_t>(count + 1));
  Status first = kOk;
  for (uint8_t f = static_cast<uint8_t>(count + 1); f <= kMaxFiles; ++f) {
    if (!S().open[f]) continue;
    const Status status = CloseOpen(f);
    if (first.ok()) first = status;
  }
  return first;
}

Status FileReopenData(uint8_t file, Status status) {
  Status result = ResolveOpenFile(&file);
  OpenRecordFile* of = result.ok() ? S().open[file].get() : nullptr;
  if (!of) {
    if (result.ok()) result = DataReport(kFileIO, ToString(FileBaseName(file)));
    return status.ok() ? result : status;
  }
  IndexState& index = of->index;
  const uint32_t record = of->indexed ? CurrentRecordNumber(file) : kNoRecord;
  // Sealed clean when it can be, so that the reopening trusts the index instead of checking it.
  const Status saved = SaveChanges(of, true);
  if (result.ok()) result = saved;
  EndRunsOn(of->data_path);
  std::unique_ptr<File> previous = std::move(of->data);
  if (!OpenDataFile(of).ok()) {
    of->data = std::move(previous);
    return status.ok() ? DataReport(kFileIO, of->data_path) : status;
  }
  previous.reset();
  of->view = nullptr;
  of->view_length = 0;
  of->mappable = true;
  if (of->indexed) {
    const uint32_t cursor = index.cursor;
    const Status loaded = LoadCheckedIndex(of);
    if (!loaded.ok()) {
      // Without an index the file cannot be used; it is closed so that nothing acts on it.
      (void)AbandonOpen(file, loaded);  // answers `loaded`
      return status.ok() ? loaded : status;
    }
    index.cursor = std::min(cursor, index.live_count());
    // A record no longer there leaves the position where the index put it.
    if (record != kNoRecord) (void)KeyLocateRecord(file, record);
  }
  return status.ok() ? result : status;
}

Status RecordRead(uint8_t file, uint32_t record, uint16_t half) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  OpenRecordFile* of = S().open[file].get();
  const StrRef current = BufferHalf(file, kHalfCurrent);
  if (!of || current.IsStatus()) return DataReport(kFileNotInit, ToString(FileBaseName(file)));
  const char* bytes = of->RecordBytes(record);
  if (!bytes) return DataReport(kDiskReadError, of->data_path + " #" + std::to_string(record));
  std::memcpy(StrWritable(current), bytes, of->record_length);
  if (half == kHalfBoth) BufferCopy(file, 1);
  return kOk;
}

Status RecordWrite(uint8_t file, uint32_t record) {
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  OpenRecordFile* of = S().open[file].get();
  const StrRef current = BufferHalf(file, kHalfCurrent);
  if (!of || current.IsStatus()) return DataReport(kFileNotInit, ToString(FileBaseName(file)));
  status = of->WriteData(uint64_t{record} * of->record_length, {current.ptr, current.len});
  if (!status.ok())
    return DataReport(kDiskWriteError, of->data_path + " #" + std::to_string(record));
  return kOk;
}

uint32_t FileRecordCount(uint8_t file) {
  file = ResolveFile(file);
  if (OpenRecordFile* of = OpenRecord(file)) {
    if (of->indexed) return of->index.live_count();
    uint64_t size = 0;
    if (!FlushHeldWrites(of).ok() || !of->data->Size(&size).ok()) return 0;
    return static_cast<uint32_t>(size / of->record_length);
  }
  const uint16_t length = RecordLength(file);
  if (length == 0) return 0;
  StrAreaScope scope;
  std::unique_ptr<File> data;
  const StrRef path = FilePath(file, kPathData);
  if (path.IsStatus() || !CurrentFileSystem().Open(path.view(), kOpenRead, &data).ok()) return 0;
  uint64_t size = 0;
  if (!data->Size(&size).ok()) return 0;
  const uint64_t records = size / length;
  const uint64_t chunk_records = std::max<uint64_t>(1, kReadChunk / length);
  std::vector<char> chunk(chunk_records * length);
  uint32_t live = 0;
  for (uint64_t first = 0; first < records; first += chunk_records) {
    const uint64_t count = std::min(chunk_records, records - first);
    size_t got = 0;
    if (!data->Read(first * length, {chunk.data(), count * length}, &got).ok()) break;
    for (uint64_t i = 0; i < count && (i + 1) * length <= got; ++i) {
      if (static_cast<uint8_t>(chunk[i * length]) != kDeletedMark) ++live;
    }
  }
  return live;
}

bool DataFileLength(StrRef name, int64_t* count) {
  if (name.IsStatus() || name.empty() || name.byte(0) <= 64) return false;
  const uint8_t file = FileByName(name);
  if (file == 0) return false;
  *count = FileRecordCount(file);
  return true;
}

}  // namespace engine
