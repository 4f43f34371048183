// The procedure commands carried out through the window layer: message boxes (MESSAGE), waiting
// (WAIT), the selection window (WINMENU), the progress window (WINOPEN, WINPROG and WINCLOSE
// given "PROGRESS") and the procedure windows (procedure_windows.h: WINOPEN with a size, WINCLOSE,
// WINSELECT, LOCATE, PRINT, COLOR, ACCEPT, BOUNDS, READ).
#pragma once

namespace engine {

// Registers the operations above with the engine's command slots (engine_commands.h).
void WindowCommandsInstall();

}  // namespace engine
