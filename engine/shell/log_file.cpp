// The trace log.
#include "engine/shell/log_file.h"

#include "engine/core/diagnostics.h"
#include "engine/core/error_latch.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"

namespace engine {

// A name that carries a status is returned as that status. Otherwise the name is stored in the
// diagnostics slots first, and any file already there is deleted only after that succeeds, so the
// log starts empty. A failed store leaves the old file in place.
Status SetLogFile(StrRef name) {
  if (name.IsStatus()) return StrCheck(name);
  StrAreaScope scope;
  const Status status = SlotSet(kGroupDiagnostics, kDiagLogFile, name);
  if (!status.ok()) return status;
  if (FileExists(name)) return FileDelete(name);
  return kOk;
}

Status LogLine(StrRef text, uint16_t category) {
  // Nothing is written unless one of the category's bits is set in the trace word, so a disabled
  // category costs only this test.
  if ((static_cast<uint16_t>(SysWord(kSysTrace)) & category) == 0) return kOk;
  StrAreaScope scope;
  if (text.IsStatus()) {
    // A failed text is logged as its error number in place of the text.
    text = StrFormat(384, StrLit("Error #%i"), {static_cast<int64_t>(StrCheck(text).code())});
  }
  const Status status = StrConcat(text, StrLit("\r\n"));
  if (!status.ok()) return status;
  // A trace is written beside the work it follows, often while a failure is being reported.
  const KeptDetail kept;
  const Status written = FileWriteAll(LogFileName(), kPosEnd, StrAreaTop());
  // A write that reports kNothing counts as success; any other status is passed on.
  return written == kNothing ? Status(kOk) : written;
}

}  // namespace engine
