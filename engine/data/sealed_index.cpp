// The upkeep of an open file's index seal.
#include "engine/data/sealed_index.h"

#include <algorithm>
#include <memory>

#include "engine/data/data_damage.h"
#include "engine/data/index_seal.h"

namespace engine {

namespace {

uint16_t KeyCount(const OpenRecordFile* of) {
  return static_cast<uint16_t>(std::max<size_t>(of->keys.size(), 1));
}

// The seal on disk now; absent when there is no index file or it has none.
Status ReadSeal(const OpenRecordFile* of, IndexSeal* seal) {
  *seal = IndexSeal{};
  std::unique_ptr<File> file;
  const Status status = CurrentFileSystem().Open(of->index_path, kOpenRead, &file);
  if (status == kFileNotFound) return kOk;
  if (!status.ok()) return kDiskIO;
  return SealRead(file.get(), KeyCount(of), seal);
}

// The data file's size and time of last change, for a clean seal; false when unknown.
bool DataFacts(const OpenRecordFile* of, SealFacts* facts) {
  FileInfo info;
  if (!CurrentFileSystem().Info(of->data_path, &info).ok()) return false;
  facts->data_size = info.size;
  facts->data_modified = info.modified;
  return true;
}

}  // namespace

Status MarkIndexChanging(OpenRecordFile* of) {
  if (of->index_path.empty()) return kOk;
  std::unique_ptr<File> file;
  const Status opened = CurrentFileSystem().Open(of->index_path, kOpenRead | kOpenWrite, &file);
  IndexSeal seal;
  if (opened.ok() && !SealRead(file.get(), KeyCount(of), &seal).ok()) {
    return DataReport(kDiskIO, of->index_path);
  }
  if (!opened.ok() && opened != kFileNotFound) return DataReport(kDiskIO, of->index_path);
  if (!seal.present) {
    // An index without a seal is checked against its data by every open: nothing to mark.
    of->index_exact = false;
    of->seal_marked = true;
    return kOk;
  }
  if (seal.generation != of->seal_generation) of->index_exact = false;
  if (!seal.clean && seal.generation == of->seal_generation) {
    of->seal_marked = of->seal_open = true;
    return kOk;
  }
  const uint64_t generation = seal.generation + 1;
  // From clean to changing must reach the disk before any record does.
  if (!SealMark(file.get(), seal, false, generation, seal.clean).ok()) {
    return DataReport(kDiskIO, of->index_path);
  }
  of->seal_generation = generation;
  of->seal_marked = of->seal_open = true;
  return kOk;
}

Status SaveSealedIndex(OpenRecordFile* of, bool may_be_clean) {
  IndexSeal seal;
  if (!ReadSeal(of, &seal).ok()) return kDiskIO;
  // A generation this copy did not write: another copy changed the file since this one looked.
  if (seal.generation != of->seal_generation) of->index_exact = false;
  SealFacts facts;
  facts.record_length = of->record_length;
  facts.keys = &of->keys;
  // A data file of another size than this copy knows was written behind its back.
  facts.clean =
      may_be_clean && of->index_exact && DataFacts(of, &facts) && facts.data_size == of->known_size;
  const bool sealed_as_now = seal.present && seal.clean && seal.data_size == facts.data_size &&
                             seal.data_modified == facts.data_modified;
  if (!of->index.changed && (!facts.clean || sealed_as_now)) return kOk;
  facts.generation = std::max(seal.generation, of->seal_generation) + 1;
  if (!facts.clean) facts.data_size = facts.data_modified = 0;
  const Status saved = IndexSave(StrView(of->index_path), of->index, facts);
  if (!saved.ok()) return saved;
  of->seal_generation = facts.generation;
  of->seal_marked = of->seal_open = !facts.clean;
  of->index.changed = false;
  of->index.unsaved_changes = 0;
  return kOk;
}

bool LoadTrustedIndex(OpenRecordFile* of, File* index_file, const FlatIndex& flat, uint64_t size) {
  IndexSeal seal;
  if (!SealRead(index_file, KeyCount(of), &seal).ok() || !seal.present || !seal.clean) {
    of->seal_generation = seal.generation;
    return false;
  }
  of->seal_generation = seal.generation;
  SealFacts expected;
  expected.record_length = of->record_length;
  expected.keys = &of->keys;
  bool trusted = false;
  if (!DataFacts(of, &expected) || expected.data_size != size ||
      !SealLoad(index_file, seal, flat, expected, &of->index, &trusted).ok() || !trusted) {
    return false;
  }
  of->known_size = size;
  of->index_exact = of->trusted_seal = true;
  of->seal_marked = of->seal_open = false;
  return true;
}

bool SealStillClean(const OpenRecordFile& of, const FileInfo& data) {
  IndexSeal seal;
  return ReadSeal(&of, &seal).ok() && seal.present && seal.clean &&
         seal.generation == of.seal_generation && seal.data_size == data.size &&
         seal.data_modified == data.modified;
}

}  // namespace engine
