// The run state file.
#include "engine/shell/run_state.h"

#include <memory>
#include <span>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/data/data_damage.h"
#include "engine/data/reorganize.h"
#include "engine/shell/paths.h"
#include "engine/shell/start_dictionary.h"

namespace engine {

namespace {

constexpr uint16_t kRecoveryMessage = 115;

struct RunStateFile {
  std::unique_ptr<File> file;
  std::string name;
  int64_t written = 0;  // modification time after our own last write
  // The start gate, held shared from RunStateAnnounce to the end of the start.
  std::unique_ptr<File> gate;
};

RunStateFile& State() { return EnginePart<RunStateFile>(); }

Status Fail(Status status, std::string name) {
  RunStateRelease();
  return ReportStatus(status, StrView(name));
}

// The name of a run-state file, its variables expanded.
Status ExpandedName(StrRef name, std::string* out) {
  StrAreaScope scope;
  const StrRef expanded = ExpandPathVars(name);
  if (expanded.IsStatus()) return StrCheck(expanded);
  *out = ToString(expanded);
  return kOk;
}

// Takes the start gate shared, unless this copy holds it already. Without the gate (a folder
// where it cannot be made) the copy starts without waiting for others.
void Announce() {
  RunStateFile& rs = State();
  if (rs.gate) return;
  std::string name;
  Status status = ExpandedName(kRunStartGate, &name);
  if (status.ok()) {
    status = CurrentFileSystem().Open(name, kOpenRead | kOpenWrite | kOpenCreate, &rs.gate);
  }
  if (status.ok()) status = rs.gate->Lock(false, true);
  if (!status.ok()) rs.gate.reset();
}

// The end of this copy's start: waits until no other copy is in the middle of its own (the gate
// taken exclusive), and takes what those starts wrote as written before this copy's run began.
Status PassGate() {
  RunStateFile& rs = State();
  if (!rs.gate) return kOk;
  rs.gate->Unlock();
  Status status = rs.gate->Lock(true, true);
  if (status.ok()) status = CurrentFileSystem().ModifiedTime(rs.name, &rs.written);
  rs.gate.reset();
  return status;
}

// Writes the state digit at offset 0 and remembers the new modification time.
Status WriteDigit(char digit) {
  RunStateFile& rs = State();
  const char byte[1] = {digit};
  Status status = rs.file->Write(0, byte);
  if (status.ok()) status = CurrentFileSystem().ModifiedTime(rs.name, &rs.written);
  return status;
}

Status Start() {
  RunStateFile& rs = State();
  rs.file.reset();
  // A read-only data folder keeps no run state: nothing there can be left half changed.
  if (DataReadOnly()) return kOk;
  Announce();
  Status status = ExpandedName(kRunStateFile, &rs.name);
  if (!status.ok()) {
    RunStateRelease();
    return status;
  }
  status = CurrentFileSystem().Open(rs.name, kOpenRead | kOpenWrite | kOpenCreate, &rs.file);
  if (!status.ok()) return Fail(status, rs.name);
  // Alone when the exclusive lock is free; otherwise another copy holds its lock for its run.
  const bool alone = rs.file->Lock(true, false).ok();
  if (alone) {
    // No other copy runs: what copies that ended abnormally left unfinished is cleared, whatever
    // the file says (a copy that ended while another ran leaves no "1" behind).
    const Status cleared = RecoverUnfinishedChanges();
    if (!cleared.ok()) ShowStatus(cleared);
  }
  char digit = '0';
  size_t got = 0;
  status = rs.file->Read(0, std::span<char>(&digit, 1), &got);
  if (!status.ok()) return Fail(status, rs.name);
  if (alone && got == 1 && digit == '1') {
    StrAreaScope scope;
    if (!AskYes(Message(kRecoveryMessage))) {
      RunStateRelease();
      return kUserCanceled;
    }
    // A file that cannot be recovered is shown, and fails again when it is opened; the others are
    // recovered and the program starts.
    status = RecoverAfterAbnormalEnd();
    if (!status.ok()) ShowStatus(status);
  }
  // Shared from here on: later copies see a running copy, and ours sees them at its end. A
  // copy that found another running waits here while that one finishes its own start, and
  // holds its share before it writes, so that the other copy's end cannot clear the "1" after
  // it was written.
  if (!alone) {
    status = rs.file->Lock(false, true);
    if (!status.ok()) return Fail(status, rs.name);
  }
  status = WriteDigit('1');
  if (!status.ok()) return Fail(status, rs.name);
  if (alone) {
    // The change to shared lets go of the exclusive lock for an instant; a copy that takes it
    // then is waited for, so that whatever it does with the files (even a recovery, seeing our
    // "1") is done before this copy opens any.
    status = rs.file->Lock(false, true);
    if (!status.ok()) return Fail(status, rs.name);
  }
  status = PassGate();
  return status.ok() ? status : Fail(status, rs.name);
}

Status Check() {
  RunStateFile& rs = State();
  if (!rs.file) return kOk;
  int64_t now = 0;
  const Status status = CurrentFileSystem().ModifiedTime(rs.name, &now);
  if (!status.ok() || now != rs.written) return ReportStatus(kNetAccessError, StrView(rs.name));
  return kOk;
}

Status End() {
  RunStateFile& rs = State();
  if (DataReadOnly()) {
    RunStateRelease();
    return kOk;
  }
  if (!rs.file) {
    const Status expanded = ExpandedName(kRunStateFile, &rs.name);
    if (!expanded.ok()) return expanded;
    const Status status =
        CurrentFileSystem().Open(rs.name, kOpenRead | kOpenWrite | kOpenCreate, &rs.file);
    if (!status.ok()) return Fail(status, rs.name);
  }
  Status status = kOk;
  // Another copy still running keeps the "1" its own end will clear.
  if (rs.file->Lock(true, false).ok()) status = WriteDigit('0');
  const std::string name = rs.name;
  RunStateRelease();
  return status.ok() ? status : ReportStatus(status, StrView(name));
}

}  // namespace

void RunStateAnnounce() { Announce(); }

Status RunState(uint16_t state) {
  switch (state) {
    case kRunStarting:
      return Start();
    case kRunCheck:
      return Check();
    case kRunEnded:
      return End();
    default:
      return kBadInputData;
  }
}

void RunStateRelease() {
  RunStateFile& rs = State();
  rs.file.reset();
  rs.gate.reset();
  rs.name.clear();
  rs.written = 0;
}

}  // namespace engine
