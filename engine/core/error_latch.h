// ErrorLatch: the process-wide record of the first error (status 128 or more) reported since
// it was last cleared, with the number of the engine site that raised it; and the detail text
// that accompanies the most recent report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/str_ref.h"

namespace engine {

// Engine sites, as recorded in the latch next to the status code: site n is entry n (from 1).
inline constexpr std::string_view kSiteNames[] = {
    "STRINGINIT",    "STRINGASSIGN",    "STRCONCAT",   "VARNMASSIGN",   "SQLCONNECT", "SQLEXEC",
    "EXEC_COMPILER", "Malloc-MemAcums", "ExecRunTime", "VarStruct",     "ExpExec",    "Sort",
    "BufferFld",     "DynStrings",      "StructFuncs", "FormatStrings", "Streams",    "DataFile",
    "LocalLists",    "Screens",         "Devices",     "HtmlScan"};
inline constexpr uint16_t kSiteStringInit = NameNumber(kSiteNames, "STRINGINIT");
inline constexpr uint16_t kSiteStringAssign = NameNumber(kSiteNames, "STRINGASSIGN");
inline constexpr uint16_t kSiteStrConcat = NameNumber(kSiteNames, "STRCONCAT");
inline constexpr uint16_t kSiteVarNameAssign = NameNumber(kSiteNames, "VARNMASSIGN");
inline constexpr uint16_t kSiteSqlConnect = NameNumber(kSiteNames, "SQLCONNECT");
inline constexpr uint16_t kSiteSqlExec = NameNumber(kSiteNames, "SQLEXEC");
inline constexpr uint16_t kSiteExecCompiler = NameNumber(kSiteNames, "EXEC_COMPILER");
inline constexpr uint16_t kSiteMallocAcums = NameNumber(kSiteNames, "Malloc-MemAcums");
inline constexpr uint16_t kSiteExecRunTime = NameNumber(kSiteNames, "ExecRunTime");
inline constexpr uint16_t kSiteVarStruct = NameNumber(kSiteNames, "VarStruct");
inline constexpr uint16_t kSiteExpExec = NameNumber(kSiteNames, "ExpExec");
inline constexpr uint16_t kSiteSort = NameNumber(kSiteNames, "Sort");
inline constexpr uint16_t kSiteBufferFld = NameNumber(kSiteNames, "BufferFld");
inline constexpr uint16_t kSiteDynStrings = NameNumber(kSiteNames, "DynStrings");
inline constexpr uint16_t kSiteStructFuncs = NameNumber(kSiteNames, "StructFuncs");
inline constexpr uint16_t kSiteFormatStrings = NameNumber(kSiteNames, "FormatStrings");
inline constexpr uint16_t kSiteStreams = NameNumber(kSiteNames, "Streams");
inline constexpr uint16_t kSiteDataFile = NameNumber(kSiteNames, "DataFile");
inline constexpr uint16_t kSiteLocalLists = NameNumber(kSiteNames, "LocalLists");
inline constexpr uint16_t kSiteScreens = NameNumber(kSiteNames, "Screens");
inline constexpr uint16_t kSiteDevices = NameNumber(kSiteNames, "Devices");
inline constexpr uint16_t kSiteHtmlScan = NameNumber(kSiteNames, "HtmlScan");

// Latch conditions.
inline constexpr int kLatchNever = 0;
inline constexpr int kLatchFirst = 1;   // take the code when the latch is clear and code >= 128
inline constexpr int kLatchAlways = 2;  // take it unconditionally (code 0, site 0 clears)

// Records (code, site) according to `condition`. Returns `value` unchanged so that it can
// wrap a return statement.
void LatchRecord(int condition, uint16_t site, uint16_t code);
template <typename T>
T LatchError(int condition, uint16_t site, uint16_t code, T value) {
  LatchRecord(condition, site, code);
  return value;
}

// The latch as one 32-bit value: code in the low half, site in the high half.
uint32_t LatchedError();
inline uint16_t LatchedCode() { return static_cast<uint16_t>(LatchedError() & 0xFFFF); }
inline uint16_t LatchedSite() { return static_cast<uint16_t>(LatchedError() >> 16); }
void LatchClear();

// The first error (128 or more) shown to the user since the run began, 0 when none: a run that
// went on after an error still ends with a failing exit status.
void SessionFailureRecord(uint16_t code);
uint16_t SessionFailure();
void SessionFailureClear();

// Latches (condition, site, code) and answers StrError(code) when code is non-zero, else s.
StrRef ErrorResult(int condition, uint16_t site, uint16_t code, StrRef s);

// Detail text: the text that accompanies the most recent report (a file name, the failing
// expression), kept in StringSlots item (9, 9) until the error has been shown.
StrRef DetailText();
void DetailClear();

// Stores `text` as the detail text. With `append` and a detail text already present, the new
// detail is the old one, CR LF, and `text`; the old text is first cut back at its last CR until
// it is at most 1,024 bytes (an old text with no CR keeps its first 1,024). Never fails visibly:
// a detail that cannot be kept leaves the latched error as it was.
void SetDetail(StrRef text, bool append = false);
// Keeps the detail text as it was for as long as it lives: for work done beside a failure being
// reported (a trace line, a report to the log) whose own failures must not take its detail.
class KeptDetail {
 public:
  KeptDetail();
  ~KeptDetail();
  KeptDetail(const KeptDetail&) = delete;
  KeptDetail& operator=(const KeptDetail&) = delete;

 private:
  std::string text_;
};
// SetDetail(text, append), then `code`: the form for returning a failure with its detail.
Status ReportStatus(Status code, StrRef text, bool append = false);

// The detail text that names a line of a file: "<file>, line <number>", with ": " and `text`
// after it when one is given. Pushes one temporary.
StrRef LineOfFile(StrRef file, int64_t number, StrRef text = StrRef{"", 0});

}  // namespace engine
