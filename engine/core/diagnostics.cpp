// Dated reports and the invariant check.
#include "engine/core/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

constexpr size_t kHeaderMax = 384;
constexpr StrRef kReportHeader =
    StrLit("*****************************\r\n Date:%s - Time:%s - User:%s\r\n");
constexpr StrRef kReportFooter = StrLit("\r\n**********************\r\n\r\n");
constexpr StrRef kReportUser = StrLit("0");
constexpr StrRef kLogSuffix = StrLit("log.txt");

StrRef TwoDigits(int n) { return IntToStrPadded(static_cast<int16_t>(n), 2, '0'); }

StrRef MonthFirstDate(int16_t year, uint8_t month, uint8_t day) {
  StrAreaScope scope;
  return scope.Return(StrFormat(kHeaderMax, StrLit("%s-%s-%s"),
                                {TwoDigits(month), TwoDigits(day), IntToStrPadded(year, 4, '0')}));
}

// What this file keeps between calls, a part of the current engine.
struct DiagnosticsState {
  ReportDateFormat date_format = &MonthFirstDate;
};

DiagnosticsState& S() { return EnginePart<DiagnosticsState>(); }

}  // namespace

StrRef ReportDateText(const LocalDateTime& now) {
  return S().date_format(now.year, now.month, now.day);
}

void SetReportDateFormat(ReportDateFormat format) {
  S().date_format = format ? format : &MonthFirstDate;
}

StrRef ReportTimeText(const LocalDateTime& now) {
  StrAreaScope scope;
  return scope.Return(
      StrFormat(kHeaderMax, StrLit("%s:%s:%s"),
                {TwoDigits(now.hour), TwoDigits(now.minute), TwoDigits(now.second)}));
}

StrRef LogFileName() {
  StrAreaScope scope;
  const StrRef set = SlotGet(kGroupDiagnostics, kDiagLogFile);
  if (!set.empty()) return scope.Return(set);
  const StrRef prefix = AppPrefix();
  if (!StrConcat(prefix, kLogSuffix).ok()) return scope.Return(kLogSuffix);
  return scope.Return(StrAreaTop());
}

Status WriteReport(StrRef text, StrRef file) {
  StrAreaScope scope;
  if (text.IsStatus()) text = StrLit("");
  if (file.IsStatus() || file.empty()) file = LogFileName();
  const LocalDateTime now = CurrentClock().Now();
  const StrRef header =
      StrFormat(kHeaderMax, kReportHeader, {ReportDateText(now), ReportTimeText(now), kReportUser});
  uint16_t handle = kNoHandle;
  Status status = StreamOpen(file, kStreamAppend | kStreamSilent, &handle);
  if (!status.ok()) {
    LatchRecord(kLatchFirst, kSiteStreams, kFileNotFound);
    return ReportStatus(kFileNotFound, file);
  }
  // One write, so that a report from another process never lands inside this one.
  status = StrConcat(header, text);
  if (status.ok()) status = StrConcat(StrAreaTop(), kReportFooter);
  if (status.ok()) status = StreamWriteText(handle, kPosEnd, StrAreaTop());
  StreamClose(handle);
  if (!status.ok()) return ReportStatus(status, file, true);
  return kOk;
}

void NoteInLog(StrRef text) {
  // A log that cannot be written names itself in the detail text; the detail of whatever the
  // caller is reporting is what the user must see.
  const KeptDetail kept;
  (void)WriteReport(text, StrLit(""));  // nowhere further to report it
}

StrRef InvariantCheck(bool condition, StrRef name) {
  if (condition) return name;
  MessageDisplay& display = CurrentMessageDisplay();
  // The program ends here: the answer to the box and a log that cannot be written change nothing.
  (void)display.MessageBox(name, kAssertionTitle, kBoxError);
  (void)WriteReport(name, kAssertionsLog);
  display.ReleaseDisplay();
  std::fflush(nullptr);
  std::_Exit(kInvariantExitStatus);
}

}  // namespace engine
