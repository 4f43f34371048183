// The windows of procedures: WINOPEN opens a text window of a given size, LOCATE and PRINT place
// text at its cursor, ACCEPT queues a field at the cursor and READ runs the fields queued since
// the window opened as an accept form inside it; WINSELECT, WINCLOSE, COLOR and BOUNDS act on the
// current window. Record 0 stands for the screen itself; up to 7 windows are open at once, each
// with its record (an eighth is refused with 168).
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/proc/command_chain.h"
#include "engine/ui/window_host.h"

namespace engine {

// The current window's cursor (row, column); 0, 0 on the screen before any LOCATE.
struct ProcWindowCursor {
  int16_t row = 0;
  int16_t column = 0;
};
ProcWindowCursor ProcWindowCurrentCursor();
uint16_t ProcWindowCurrent();
uint16_t ProcWindowCount();
// The native window of the newest procedure window; kNoWindow when none is open.
WinHandle ProcWindowNewest();

[[nodiscard]] Status ProcWindowOpen(const CommandArgs& args);
[[nodiscard]] Status ProcWindowClose();
[[nodiscard]] Status ProcWindowSelect(const CommandArgs& args);
[[nodiscard]] Status ProcWindowLocate(const CommandArgs& args);
[[nodiscard]] Status ProcWindowPrint(const CommandArgs& args);
[[nodiscard]] Status ProcWindowColor(const CommandArgs& args);
[[nodiscard]] Status ProcWindowAccept(const CommandArgs& args);
[[nodiscard]] Status ProcWindowBounds(const CommandArgs& args);
[[nodiscard]] Status ProcWindowRead(const CommandArgs& args);

// Closes every procedure window and forgets the records and the field queue (end, tests).
void ProcWindowsReset();

}  // namespace engine
