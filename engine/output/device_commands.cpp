// DEVICE, DLOCATE, DPRINT, ENDDEVICE and the viewer form of SYSTEM, over a stack of open devices.
#include "engine/output/device_commands.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/output/output_device.h"
#include "engine/output/select_device.h"
#include "engine/output/viewers.h"
#include "engine/proc/engine_commands.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/proc/run_resources.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct DeviceCommandsState {
  // Capped at kMaxOpenDevices by DeviceCommand; CloseNewest takes from the back, so devices close
  // in the reverse of the order they were opened.
  std::vector<OutputDevice> devices;  // the newest is current
  // Whatever held the SYSTEM slot before OutputCommandsInstall took it; System hands a zero first
  // argument to it, and OutputCommandsRemove puts it back.
  CommandOperation system = nullptr;  // the command interpreter's form of SYSTEM
};

DeviceCommandsState& S() { return EnginePart<DeviceCommandsState>(); }

// Returned as the command's own status, unlike the failures of DEVICE and SYSTEM, which go to the
// command stat while the command returns kOk.
Status NoDevice(uint16_t keyword) { return ReportStatus(kDataOutBound, KeywordName(keyword)); }

// The current device, its page size taken back from _DEVHIG and _DEVWID first.
OutputDevice* Current() {
  if (S().devices.empty()) return nullptr;
  DeviceVarsRead(&S().devices.back());
  return &S().devices.back();
}

// The device leaves the stack before it is finished, so it is gone even when finishing or closing
// fails; closing still runs after a failed finish, and the finish failure is the one returned.
// Also the closer of the run resource registered by OutputCommandsInstall.
Status CloseNewest() {
  if (S().devices.empty()) return kDataOutBound;
  OutputDevice device = std::move(S().devices.back());
  S().devices.pop_back();
  Status status = DeviceFinish(&device);
  const Status closed = DeviceClose(&device);
  if (status.ok()) status = closed;
  // The system words now show the device that is current again.
  if (!S().devices.empty()) DeviceVarsUpdate(S().devices.back());
  return status;
}

Status DeviceCommand(const CommandArgs& args) {
  if (S().devices.size() >= kMaxOpenDevices) {
    SetCommandStat(ReportStatus(kDataOutBound, KeywordName(kKwDevice)));
    return kOk;
  }
  StrAreaScope scope;
  StrRef text = args.Text(1);
  // A text of blanks only, or an empty one, asks for a device through SelectDevice instead of
  // opening a device named by blanks.
  if (text.view().find_first_not_of(' ') == std::string_view::npos) {
    text = SelectDevice(text);
    if (text.IsStatus()) {
      SetCommandStat(StrCheck(text));
      return kOk;
    }
  }
  OutputDevice device = DeviceOpen(text);
  SetCommandStat(device.status);
  // A device that failed to open is dropped; its failure stays only in the command stat.
  if (device.open()) S().devices.push_back(std::move(device));
  return kOk;
}

Status DLocate(const CommandArgs& args) {
  OutputDevice* device = Current();
  if (!device) return NoDevice(kKwDLocate);
  // Negative arguments become 0, and a line of 0 makes DeviceGoto do nothing.
  return DeviceGoto(device, static_cast<uint16_t>(std::max<int16_t>(args.Integer(1), 0)),
                    static_cast<uint16_t>(std::max<int16_t>(args.Integer(2), 0)));
}

Status DPrint(const CommandArgs& args) {
  OutputDevice* device = Current();
  if (!device) return NoDevice(kKwDPrint);
  // With a non-zero second argument the first is the name of a file whose lines are written.
  if (args.Integer(2) != 0) return DeviceWriteFile(device, args.Text(1));
  return DeviceWrite(device, args.Text(1));
}

Status EndDevice(const CommandArgs&) {
  if (S().devices.empty()) return NoDevice(kKwEndDevice);
  return CloseNewest();
}

Status System(const CommandArgs& args) {
  // Without an earlier SYSTEM operation, kCommandNotHandled is returned.
  if (args.Integer(1) == 0) return S().system ? S().system(args) : Status(kCommandNotHandled);
  const Status status = OpenInViewer(static_cast<uint16_t>(args.Integer(1)), args.Text(2));
  // kNothing from the viewer becomes kChildExecError named by the file text.
  if (status == kNothing) {
    SetCommandStat(ReportStatus(kChildExecError, args.Text(2)));
  } else {
    SetCommandStat(status);
  }
  return kOk;
}

uint16_t Count() { return static_cast<uint16_t>(S().devices.size()); }

}  // namespace

void OutputCommandsInstall() {
  CommandOperationSet(kKwDevice, DeviceCommand);
  CommandOperationSet(kKwDLocate, DLocate);
  CommandOperationSet(kKwDPrint, DPrint);
  CommandOperationSet(kKwEndDevice, EndDevice);
  // The check keeps a second install from saving System as its own fallback, which would make a
  // zero first argument call System again and again.
  if (CommandOperationAt(kKwSystem) != System) S().system = CommandOperationAt(kKwSystem);
  CommandOperationSet(kKwSystem, System);
  SetRunResource(RunResourceKind::kDevices, {Count, CloseNewest});
}

void OutputCommandsRemove() {
  // At the end of the program: no one is left to tell of a failure.
  while (!S().devices.empty()) (void)CloseNewest();
  // Only slots that hold an operation are cleared.
  for (const uint16_t keyword : {kKwDevice, kKwDLocate, kKwDPrint, kKwEndDevice}) {
    if (CommandOperationAt(keyword)) CommandOperationSet(keyword, nullptr);
  }
  // Put back only while System still owns the slot, so an operation installed after it is left in
  // place.
  if (CommandOperationAt(kKwSystem) == System) CommandOperationSet(kKwSystem, S().system);
  S().system = nullptr;
  SetRunResource(RunResourceKind::kDevices, {});
}

uint16_t OpenDeviceCount() { return Count(); }

}  // namespace engine
