// Running a print document: its lines read into StringSlots group 8 (includes and dynamic lines
// in place), the print condition, the copies and the repetition of the document for the records
// that follow, and the device opened and closed around it.
#include "engine/output/print_document.h"

#include <algorithm>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/data/scans.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/output/pdf_pages.h"
#include "engine/output/print_run.h"
#include "engine/ui/progress_window.h"

namespace engine {

using namespace print_internal;

namespace {

// Includes deeper than this are a document that includes itself.
constexpr int kMaxIncludeDepth = 8;
constexpr uint16_t kAuxStatRunBits = 1 | 2 | 4;  // _AUXSTAT: kept accumulators and the like
constexpr uint16_t kAuxStatKeepTotals = 1;
constexpr uint8_t kScanTestFirst = 0x10;
constexpr uint8_t kScanStepFirst = 0x90;
constexpr size_t kCopyTemporaries = 36;
constexpr std::string_view kDocPagesName = "_DOCPAGES";

// The name a directive gives: its text expression's value, or the name as written when it is no
// expression.
std::string DirectiveName(std::string_view written) {
  StrAreaScope scope;
  const StrRef value = EvalText(StrView(std::string(Trimmed(written))));
  if (value.IsStatus() || Trimmed(value.view()).empty()) return Trimmed(written);
  return Trimmed(value.view());
}

// Appends the document's lines to group 8; an include puts the lines of its document in its
// place, a dynamic line every line of its text file as a conditional line.
Status ReadDocument(const std::string& name, int depth, bool must_exist) {
  if (depth > kMaxIncludeDepth) return ReportStatus(kLoopFailure, StrView(name));
  std::string content;
  {
    StrAreaScope scope;
    const StrRef found = FileFindOnPath(DefFileName(StrView(name), kDefPdc));
    if (found.IsStatus())
      return must_exist ? ReportStatus(kFileNotFound, StrView(name)) : Status(kOk);
    const StrRef text = FileReadAll(found, 0, kReadToEnd);
    if (text.IsStatus()) return ReportStatus(StrCheck(text), found);
    content = text.view();
  }
  for (const std::string& line : SplitLines(content)) {
    if (line.size() > 5 && line[5] == ':') {
      const std::string_view rest = std::string_view(line).substr(6);
      const size_t blank = rest.find(' ');
      const std::string_view word = rest.substr(0, blank);
      const std::string_view argument =
          blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
      if (word == "INCLUDE") {
        const Status status = ReadDocument(DirectiveName(argument), depth + 1, false);
        if (!status.ok()) return status;
        continue;
      }
      if (word == "DYNAMIC_LINE") {
        StrAreaScope scope;
        const std::string file = DirectiveName(argument);
        const StrRef text = FileReadAll(StrView(file), 0, kReadToEnd);
        if (text.IsStatus()) return ReportStatus(kNothing, StrView(file));
        for (const std::string& dynamic : SplitLines(text.view())) {
          const Status status = SlotPush(kGroupPrintLines, StrView("    1" + dynamic));
          if (!status.ok()) return status;
        }
        continue;
      }
    }
    const Status status = SlotPush(kGroupPrintLines, StrView(line));
    if (!status.ok()) return status;
  }
  return kOk;
}

uint8_t CurrentDataFile() {
  const int16_t file = SysWord(kSysCurFil);
  return file > 0 && file <= FileCount() && FileIsOpen(static_cast<uint8_t>(file))
             ? static_cast<uint8_t>(file)
             : 0;
}

std::string CurrentKey(uint8_t file) {
  StrAreaScope scope;
  return std::string(KeyValue(file, FileCtrl(file).key, BufferGet(file, kHalfCurrent)).view());
}

std::string Field(StrRef list, uint16_t n) { return Trimmed(ListField(list, ',', n).view()); }

struct Outer {
  std::string document_condition;  // settings field 2
  std::string repeat_condition;    // settings field 3, or the default for a data file
  bool default_repeat = false;
  std::string copies;
};

ScanProgress RunProgress(PrintRun& run) {
  return [&run](StrRef) {
    ProgressShow(run);
    return (run.flags & kCancelled) ? Status(kUserCanceled) : Status(kOk);
  };
}

// The copies of one document: each pass prints the same records again.
Status PrintCopies(PrintRun& run, const Outer& outer, uint8_t scan_flags, const std::string& key) {
  Status status = kOk;
  const int32_t copies =
      Trimmed(outer.copies).empty() ? 0 : std::max<int32_t>(EvalInteger(StrView(outer.copies)), 0);
  const uint16_t page = run.device->page;
  for (int32_t copy = 0; copy <= copies; ++copy) {
    run.device->page = page;
    // A copy needs room for its temporaries: a full string area stops the document, reported.
    if (!StrAreaCanPush(kCopyTemporaries).ok()) return ReportStatus(kOutOfMemory, StrLit("print"));
    if (!SysWordTest(kSysAuxStat, kAuxStatKeepTotals)) {
      status = EvalStatus(StrLit("_#('CLS')"));
      if (!status.ok()) return status;
    }
    status = DocumentPass(run);
    if (!status.ok() || copy == copies || run.file == 0 || run.no_records) break;
    // The next copy walks the same records: back to the first record of this document.
    RecListFree(run.file);
    StrAreaScope scope;
    if (KeyFind(run.file, FileCtrl(run.file).key, StrView(key), 0) != kFound) {
      return ReportStatus(kInternalError, StrView(key));
    }
    status = ScanStep(run.file, scan_flags & static_cast<uint8_t>(~kScanMoveFirst),
                      StrView(run.record_condition), StrView(run.end_key), {});
    if (status != kOk) return status.IsError() ? status : Status(kOk);
  }
  return status;
}

// Documents one after the other: each is printed (in its copies) while the per-document
// condition holds, and the next follows while the repeat condition holds. With a data file each
// document begins on a record of its own: one that would begin where the last one did ends the
// repetition, and so does the end of the records.
Status OuterLoop(PrintRun& run, const Outer& outer) {
  uint8_t scan_flags = kScanTestFirst;
  Status status = kOk;
  std::string previous;
  bool first = true;
  for (;;) {
    std::string key;
    status = kOk;
    if (run.no_records) {
      // One document, its detail walk empty.
      if (Holds(outer.document_condition, &status)) {
        status = PrintCopies(run, outer, scan_flags, key);
      }
      break;
    }
    if (run.file != 0) {
      if (outer.document_condition.empty() || scan_flags == kScanStepFirst) {
        StrAreaScope scope;
        status = ScanStep(run.file, scan_flags, StrView(run.record_condition), StrView(run.end_key),
                          RunProgress(run));
        if (status.IsError() || status == kUserCanceled) break;
        if (status != kOk) {
          status = kOk;
          break;
        }
      }
      key = CurrentKey(run.file);
      if (!first && key == previous) break;
    }
    first = false;
    previous = key;
    if (Holds(outer.document_condition, &status)) status = PrintCopies(run, outer, scan_flags, key);
    if (status.Stops() || (run.flags & kCancelled)) break;
    if (outer.repeat_condition.empty()) break;
    if (outer.default_repeat && run.file != 0) {
      // The next document begins after the record this one began with.
      Status ignored = kOk;
      if (CurrentKey(run.file) == key || !Holds(run.record_condition, &ignored)) {
        scan_flags = kScanStepFirst;
      }
    }
    Status repeat = kOk;
    if (!Holds(outer.repeat_condition, &repeat)) {
      if (repeat.IsError()) status = repeat;
      break;
    }
  }
  return status;
}

// Whether a line of the document names _DOCPAGES: the document needs its pages counted first.
bool MentionsDocPages(const PrintRun& run) {
  for (uint16_t n = run.first; n < run.end; ++n) {
    StrAreaScope scope;
    std::string line(SlotGet(kGroupPrintLines, n).view());
    for (char& c : line) c = AsciiUpper(c);
    if (line.find(kDocPagesName) != std::string::npos) return true;
  }
  return false;
}

// The counting pass: the document printed once, in one copy, on a device that keeps the real
// one's page length, width and place but writes nothing; _DOCPAGES is 0 meanwhile, then the
// pages it took (1 on a device without page length). The current record is taken back to where
// it was, so that the real pass walks the same records.
Status CountPages(PrintRun& run, const Outer& outer) {
  OutputDevice* device = run.device;
  OutputDevice counter = *device;
  counter.counting = true;
  SysWordSet(kSysDocPages, 0);
  // Where the file stands, with its buffers: the real pass starts from there. A key alone cannot
  // say it when the file stands on no record (an empty walk, the end of the file).
  std::string kept;
  if (run.file != 0) {
    StrAreaScope scope;
    const StrRef snapshot = FileSnapshot(run.file);
    if (snapshot.IsStatus()) return StrCheck(snapshot);
    kept = snapshot.view();
  }
  Outer once = outer;
  once.copies.clear();
  run.device = &counter;
  Status status = OuterLoop(run, once);
  run.device = device;
  DeviceVarsUpdate(*device);
  run.flags = 0;
  if (status.IsWarning() || status == kDetailOnly) status = kOk;
  if (!status.ok()) return status;
  int32_t pages = 1;
  if (device->lines_per_page != 0) {
    // The pass ends on the first line of the page after its last one.
    pages = counter.page - device->page + (counter.line == 1 && counter.column == 1 ? 0 : 1);
    pages = std::max(pages, 1);
  }
  SysWordSet(kSysDocPages, static_cast<int16_t>(std::min<int32_t>(pages, 0x7FFF)));
  if (run.file != 0) {
    RecListFree(run.file);
    StrAreaScope scope;
    return FileRestore(run.file, StrView(kept));
  }
  return kOk;
}

}  // namespace

Status DocumentRun(const DocumentRunArgs& args) {
  const int16_t aux = SysWord(kSysAux);
  SysWordSet(kSysAux, 0);
  PrintRun run;
  run.file = CurrentDataFile();
  StrAreaScope scope;
  const StrRef settings = StrView(args.settings);
  run.end_key = args.end_key;
  if (run.end_key.empty() && run.file != 0) {
    run.end_key = FieldGet(run.file, 1).view();
    run.end_key.erase(run.end_key.find_last_not_of(' ') + 1);
  }
  const std::string extra = Field(settings, 4);
  run.record_condition = Trimmed(args.condition);
  if (!extra.empty()) run.record_condition += (run.record_condition.empty() ? "" : "&&") + extra;
  run.progress_mode = Trimmed(args.progress_mode);
  run.no_records = args.no_records;
  Outer outer;
  outer.document_condition = Field(settings, 2);
  outer.repeat_condition = Field(settings, 3);
  outer.copies = args.copies;
  if (outer.repeat_condition.empty() && run.file != 0) {
    outer.repeat_condition = "(IER()<2&&KEY$()<='" + run.end_key + "'+'z')";
    outer.default_repeat = true;
  }
  Status status = kOk;
  const bool print = Holds(Field(settings, 1), &status);
  if (status.ok() && !print) status = kOutOfData;
  // The document is read before the device opens: a file device is never emptied for a
  // document that cannot be printed.
  run.first = SlotCount(kGroupPrintLines);
  if (status.ok()) status = ReadDocument(Trimmed(args.document), 0, true);
  run.end = SlotCount(kGroupPrintLines);
  OutputDevice opened;
  if (status.ok()) {
    if (args.device) {
      run.device = args.device;
    } else {
      PdfSetDocument(Trimmed(args.document));
      opened = DeviceOpen(StrView(args.device_text));
      PdfSetDocument("");
      run.device = &opened;
      if (!opened.open()) {
        status = opened.status != 0 ? Status(opened.status) : Status(kDeviceIOError);
      }
    }
  }
  if (status.ok() && MentionsDocPages(run)) status = CountPages(run, outer);
  if (status.ok()) status = OuterLoop(run, outer);
  if (status.IsWarning() || status == kDetailOnly || status == kUserCanceled) status = kOk;
  SlotDropTo(kGroupPrintLines, run.first);
  if (run.progress_mode != "NONE") ProgressClose();
  if (!args.device && run.device) {
    Status closed = kOk;
    if (status.ok()) closed = DeviceFinish(&opened);
    const Status close = DeviceClose(&opened);
    if (closed.ok()) closed = close;
    if (status.ok()) status = closed;
  }
  SysWordSetBits(kSysAuxStat, kAuxStatRunBits, false);
  SysWordSet(kSysAux, aux);
  return status;
}

}  // namespace engine
