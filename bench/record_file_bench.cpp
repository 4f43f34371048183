// The record files' costs on the workload of record_workload.h: the record count is the first
// argument (100,000 by default). Prints each step's rate; bench/compare_record_files.sh sets them
// beside SQLite's on the same workload.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "bench/record_workload.h"
#include "engine/core/block_pool.h"
#include "engine/core/memory.h"
#include "engine/data/data_start.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/lang_start.h"

namespace {

using engine::Status;
using engine::StrView;

void Fail(const char* what, Status status) {
  std::fprintf(stderr, "record_file_bench: %s failed with %u\n", what, status.code());
  std::exit(1);
}

void Check(const char* what, Status status, std::initializer_list<uint16_t> allowed = {0}) {
  for (uint16_t ok : allowed) {
    if (status.code() == ok) return;
  }
  Fail(what, status);
}

}  // namespace

int main(int argc, char** argv) {
  bench::Workload work(bench::RecordCount(argc, argv));
  engine::BlockPoolConfig() = engine::BlockPoolSettings{64, 512};
  Check("memory start", engine::MemoryStart());
  Check("language start", engine::LangStart());
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("record_file_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string folder_text = folder.string();
  // What the engine logs (an index rebuilt) goes to the folder the bench runs in: its own, which it
  // removes at the end, never the caller's.
  std::filesystem::current_path(folder);

  Check("file", engine::DefineFile(1, engine::StrLit("bench"), StrView(folder_text)));
  Check("field", engine::DefineField(engine::StrLit("CODE"), bench::kCodeLength, 'A'));
  Check("field", engine::DefineField(engine::StrLit("NAME"), bench::kNameLength, 'A'));
  Check("field", engine::DefineField(engine::StrLit("FILL"), 40, 'A'));
  engine::KeySegments key;
  key.count = 1;
  key.segment[0] = engine::KeySegment{0, bench::kCodeLength};
  Check("key 1", engine::DefineKey(1, key));
  key.segment[0] = engine::KeySegment{bench::kCodeLength, bench::kNameLength};
  Check("key 2", engine::DefineKey(1, key));

  std::printf("# record files: %d records of %u bytes, two keys\n", work.count(), bench::kLength);
  Check("open", engine::FileOpen(1, 0));
  bench::Stopwatch watch;
  for (int code : work.Shuffled()) {
    const std::string record = bench::Record(code, work.NextName());
    Check("put", engine::BufferPut(1, engine::kHalfCurrent, StrView(record)));
    Check("insert", engine::RecordInsert(1), {engine::kFound, engine::kRepeatedKey});
  }
  watch.Step("insert", work.count());

  for (int code : work.Shuffled())
    Check("find", engine::KeyFind(1, 1, StrView(bench::Code(code)), 0));
  watch.Step("find", work.count());

  int walked = 0;
  for (Status s = engine::KeyStep(1, engine::kStepFirst); s == engine::kFound;
       s = engine::KeyStep(1, engine::kStepNext)) {
    ++walked;
  }
  if (walked != work.count()) Fail("walk", engine::kInternalError);
  watch.Step("walk", walked);

  const std::vector<int>& updated = work.Shuffled();
  for (int i = 0; i < work.tenth(); ++i) {
    Check("find", engine::KeyFind(1, 1, StrView(bench::Code(updated[i])), 0));
    Check("set", engine::FieldSet(1, 2, StrView(bench::Name(work.NextName()))));
    Check("update", engine::RecordUpdate(1));
  }
  watch.Step("update", work.tenth());

  const std::vector<int>& deleted = work.Shuffled();
  for (int i = 0; i < work.tenth(); ++i) {
    Check("find", engine::KeyFind(1, 1, StrView(bench::Code(deleted[i])), 0));
    Check("delete", engine::RecordDelete(1, 0));
  }
  watch.Step("delete", work.tenth());

  Check("close", engine::FileClose(1));
  watch.Step("close", 1);

  // The open checks the index against the data; after a crash it finds them apart and rebuilds
  // the index. A child that changes one record and ends without closing stands for the crash.
  Check("open", engine::FileOpen(1, 0));
  watch.Step("reopen", 1);
  Check("close", engine::FileClose(1));
  const pid_t child = ::fork();
  if (child == 0) {
    if (!engine::FileOpen(1, 0).ok() || !engine::KeyStep(1, engine::kStepFirst).ok()) _exit(1);
    if (!engine::FieldSet(1, 2, engine::StrLit("CRASHED")).ok()) _exit(1);
    if (!engine::RecordUpdate(1).ok()) _exit(1);
    _exit(0);
  }
  int child_status = 0;
  if (child < 0 || ::waitpid(child, &child_status, 0) != child || child_status != 0) {
    Fail("crashing child", engine::kInternalError);
  }
  watch.Restart();
  Check("open after the crash", engine::FileOpen(1, 0));
  watch.Step("reopen-after-crash", 1);
  Check("close", engine::FileClose(1));

  Check("data stop", engine::DataStop());
  engine::LangStop();
  if (engine::MemoryStop() != 0) Fail("memory stop", engine::kMemoryLeaks);
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
  return 0;
}
