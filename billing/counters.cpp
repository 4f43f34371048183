// The counters file of AUTONUM.
#include "billing/counters.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"

namespace billing {

using engine::Status;
using engine::StrRef;

namespace {

// Both names are expanded by ExpandPath before use; the shared one sits in the data folder, the
// local one is relative to the working folder.
constexpr StrRef kSharedName = engine::StrLit("%APPPATH_DATA%\\%APNAME%COUNT.DAT");
constexpr StrRef kLocalName = engine::StrLit("%APNAME%COUNT.DAT");
// Evaluated as a number; any nonzero value picks the shared file, and a failed evaluation falls
// back to the local name.
constexpr StrRef kSharedSwitch = engine::StrLit("CCO");
constexpr char kBlockEnd[] = "\r\n";

// 4,094 blanks plus CR LF make exactly kCounterHeader bytes, so a blank header and every later
// growth block are the same size.
std::string BlankBlock() { return std::string(kCounterNamesRoom, ' ') + kBlockEnd; }

// The buffer is pre-filled with blanks and then cut to the bytes actually read, so a read near the
// end of the file gives a shorter string rather than stale bytes.
Status ReadBytes(engine::File& file, uint64_t offset, size_t length, std::string* out) {
  out->assign(length, ' ');
  size_t got = 0;
  const Status status = file.Read(offset, {out->data(), length}, &got);
  out->resize(got);
  return status;
}

// The names of the header, and the position (from 1) of `name` among them (0 when absent).
struct Header {
  std::string names;
  uint16_t position = 0;
};
// Items are trimmed and compared case-sensitively; for names "INV_A,INV_B" and name "INV_B" the
// position is 2. An all-blank area leaves names empty and position 0.
Status ReadHeader(engine::File& file, const std::string& name, Header* header) {
  std::string bytes;
  const Status status = ReadBytes(file, 0, kCounterNamesRoom, &bytes);
  if (!status.ok()) return status;
  const size_t end = bytes.find_last_not_of(' ');
  header->names = end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
  header->position = 0;
  uint16_t n = 1;
  for (size_t start = 0; !header->names.empty(); ++n) {
    const size_t comma = header->names.find(',', start);
    std::string item = header->names.substr(start, comma - start);
    if (std::string(engine::StrTrim(engine::StrView(item), engine::kTrimBoth).view()) == name) {
      header->position = n;
      break;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return engine::kOk;
}

// Position must be at least 1: position 1 is at 4096 and position 3 at 4112.
uint64_t CounterOffset(uint16_t position) {
  return kCounterHeader + kCounterWidth * (uint64_t{position} - 1);
}

// The counter file's name as the application sees it: in the data folder when CCO holds.
std::string CountersPath() {
  engine::StrAreaScope scope;
  Status status = engine::kOk;
  const int64_t shared = engine::EvalNumber(kSharedSwitch, &status);
  const StrRef name = engine::ExpandPath(shared != 0 && status.ok() ? kSharedName : kLocalName);
  // A path that fails to expand becomes the empty text, and opening it then fails.
  return name.IsStatus() ? std::string() : std::string(name.view());
}

// The counter's full name: the current file's base name, "_" and the caller's name.
std::string CounterName(StrRef given) {
  engine::StrAreaScope scope;
  // When ResolveFile gives 0 there is no base name, so the counter is named "_" plus the trimmed
  // given name.
  const uint8_t file = engine::ResolveFile(0);
  const StrRef base = file == 0 ? engine::StrLit("") : engine::FileBaseName(file);
  return std::string(base.IsStatus() ? "" : base.view()) + "_" +
         std::string(engine::StrTrim(given, engine::kTrimBoth).view());
}

// Reads counter `name` and stores the value `choose` gives for it (0 when the name is new), all
// under the file's exclusive lock, so that no other program reads or writes in between. A value
// that does not fit its 8 characters, a name that does not fit the header, or one that is empty
// or holds a comma is refused before anything is written.
Status CounterUpdate(const std::string& path, const std::string& name,
                     const std::function<int64_t(int64_t)>& choose, int64_t* stored) {
  if (name.empty() || name.find(',') != std::string::npos) {
    return engine::ReportStatus(engine::kBadInputData, engine::StrView(name));
  }
  std::unique_ptr<engine::File> file;
  Status status = engine::CurrentFileSystem().Open(
      path, engine::kOpenRead | engine::kOpenWrite | engine::kOpenCreate, &file);
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(path));
  status = file->Lock(true, true);
  uint64_t size = 0;
  if (status.ok()) status = file->Size(&size);
  Header header;
  // A file shorter than the header is read as having no names, so the header is written fresh
  // below.
  if (status.ok() && size >= kCounterHeader) status = ReadHeader(*file, name, &header);
  int64_t now = 0;
  if (status.ok() && header.position != 0) {
    std::string bytes;
    status = ReadBytes(*file, CounterOffset(header.position), kCounterWidth, &bytes);
    now = engine::StrToInt64(engine::StrTrim(engine::StrView(bytes), engine::kTrimBoth));
  }
  // The new value is chosen from the current one while the lock is held; that single lock is what
  // stops two programs from storing the same number.
  const int64_t value = choose(now);
  std::string text = std::to_string(value);
  // The extended list is used only when the name is new (position 0).
  const std::string names = header.names.empty() ? name : header.names + "," + name;
  // Eight characters include a minus sign, so 99999999 and -9999999 fit but 100000000 does not.
  if (status.ok() && text.size() > kCounterWidth) {
    status = engine::ReportStatus(engine::kDataOutBound, engine::StrView(text));
  } else if (status.ok() && header.position == 0 && names.size() > kCounterNamesRoom) {
    status = engine::ReportStatus(engine::kDataOutBound, engine::StrView(name));
  }
  // Right-aligns the value in its field, so "42" becomes six blanks and "42".
  text.insert(0, kCounterWidth - std::min(text.size(), kCounterWidth), ' ');
  if (status.ok() && size < kCounterHeader) {
    // A new (or cut) file starts with an empty header.
    status = file->Write(0, BlankBlock());
    size = kCounterHeader;
  }
  // The whole name area is rewritten blank-padded, and the new name's position is the count of
  // listed items, i.e. the last one.
  if (status.ok() && header.position == 0) {
    const std::string padded = names + std::string(kCounterNamesRoom - names.size(), ' ');
    status = file->Write(0, padded);
    header.position = static_cast<uint16_t>(engine::ListCount(engine::StrView(names), ','));
  }
  const uint64_t offset = CounterOffset(header.position);
  // Grows the file one 4,096-byte block at a time until the field lies inside it; with size 4096
  // and position 1, one block is added and size becomes 8192.
  while (status.ok() && offset >= size) {
    status = file->Write(size, BlankBlock());
    size += kCounterHeader;
  }
  if (status.ok()) status = file->Write(offset, text);
  // The value is flushed before the lock is released, so the next program to lock the file reads
  // it.
  if (status.ok()) status = file->Sync();
  // Unlock runs on every path once the file is open, including failed reads and refused values.
  file->Unlock();
  if (status.ok() && stored) *stored = value;
  // Out-of-bound values were already reported with the value or name, so they are not reported
  // again with the path.
  if (status.IsError() && status != engine::kDataOutBound) {
    return engine::ReportStatus(status, engine::StrView(path));
  }
  return status;
}

// Arguments 2 and 3 must be numbers. A value whose whole part is 0 reads the next number instead
// of storing, so AUTONUM cannot store 0.
Status AutonumFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(1, 3);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  StrRef name;
  status = call.ArgText(1, engine::StrLit(""), &name);
  int64_t value = 0;
  int64_t take = 0;
  for (uint16_t n = 2; n <= call.Total() && status.ok(); ++n) {
    if (call.IsString(n)) return engine::kSyntaxError;
    status = call.ArgNumber(n, 0, n == 2 ? &value : &take);
  }
  if (!status.ok()) return status;
  const std::string full = CounterName(name);
  const std::string path = CountersPath();
  const int64_t whole = engine::NumberTruncate(value);
  if (take != 0) {
    int64_t taken = 0;
    status = CounterTake(path, full, whole, &taken);
    if (!status.ok()) return status;
    scope.Keep();
    return engine::ReturnWhole(taken);
  }
  if (whole == 0) {
    int64_t next = 0;
    status = CounterNext(path, full, &next);
    if (!status.ok()) return status;
    scope.Keep();
    return engine::ReturnWhole(next);
  }
  status = CounterStore(path, full, whole);
  if (status.IsError()) return status;
  scope.Keep();
  // A stored value returns the non-error status code itself as the result.
  return engine::ReturnWhole(status.code());
}

}  // namespace

// The file is opened read-only, so a missing file gives 1 without being created; a field holding "
// 41" gives 42.
Status CounterNext(const std::string& path, const std::string& name, int64_t* next) {
  *next = 1;
  std::unique_ptr<engine::File> file;
  Status status = engine::CurrentFileSystem().Open(path, engine::kOpenRead, &file);
  if (status == engine::kFileNotFound) return engine::kOk;
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(path));
  // The exclusive lock is taken even for reading, so the header and the field come from the same
  // moment.
  status = file->Lock(true, true);
  Header header;
  if (status.ok()) status = ReadHeader(*file, name, &header);
  std::string bytes;
  if (status.ok() && header.position != 0) {
    status = ReadBytes(*file, CounterOffset(header.position), kCounterWidth, &bytes);
  }
  file->Unlock();
  if (!status.ok()) return engine::ReportStatus(status, engine::StrView(path));
  if (header.position != 0) {
    *next = engine::StrToInt64(engine::StrTrim(engine::StrView(bytes), engine::kTrimBoth)) + 1;
  }
  return engine::kOk;
}

Status CounterStore(const std::string& path, const std::string& name, int64_t value) {
  // Checked before opening, so an oversized value such as 100000000 neither creates the file nor
  // adds its name.
  if (std::to_string(value).size() > kCounterWidth) {
    return engine::ReportStatus(engine::kDataOutBound, engine::StrView(std::to_string(value)));
  }
  return CounterUpdate(
      path, name, [value](int64_t) { return value; }, nullptr);
}

Status CounterTake(const std::string& path, const std::string& name, int64_t floor,
                   int64_t* taken) {
  // With value 41, floor 100 gives 100 and floor 0 gives 42; a new name with floor 0 gives 1.
  return CounterUpdate(
      path, name, [floor](int64_t now) { return std::max(now + 1, floor); }, taken);
}

Status RegisterCounters() {
  return engine::FunctionRegister(engine::StrLit("AUTONUM"), &AutonumFunction);
}

}  // namespace billing
