// The file maintenance window: one record of a data file in a screen from a screen file, looked up
// by the file's indexes, browsed, created, changed and deleted from a toolbar and keys. The window
// is in one of the states below; the state decides which fields take input, what the bottom bar
// says and which toolbar buttons work. It stays open after its task returns and lives in the
// program's event loop until Esc from the index area or a close request.
//
// The bottom bar says which index is in use ("Index 2", a button that switches it), the state,
// and the current record's place in the index ("3/10").
//
// Keys (key map 0): PgUp and PgDn browse (Prev., Next), Ctrl+PgUp and Ctrl+PgDn go to the first
// and the last record, Ctrl+N starts a new one, F6 searches by the key fields (Fields
// Selection), F8 deletes, F9 inserts, Ctrl+End saves, Shift+Tab in the index area and the index
// button switch the index, Esc leaves the editing area (asking when there are unsaved changes) and
// then the window.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/ui/window_host.h"

namespace engine {

// Window states (message 0027 gives their texts).
inline constexpr uint8_t kStateHeader = 0;
inline constexpr uint8_t kStateDocumentType = 1;
inline constexpr uint8_t kStateIndex = 2;
inline constexpr uint8_t kStateEditing = 3;
inline constexpr uint8_t kStateLines = 4;
inline constexpr uint8_t kStateSummary = 5;
inline constexpr uint8_t kStateSaved = 6;
inline constexpr uint8_t kStateNew = 7;
inline constexpr uint8_t kStateModify = 8;

// Mode flags (task line field 7).
inline constexpr uint16_t kMantPlace = 0x02;
inline constexpr uint16_t kMantFileTitle = 0x04;
inline constexpr uint16_t kMantDeleteScreen = 0x08;
inline constexpr uint16_t kMantOpenFiles = 0x10;
inline constexpr uint16_t kMantEditing = 0x20;
inline constexpr uint16_t kMantBeside = 0x40;

// Opens a maintenance window for a task line "file;screen,section,column,row,main file,,mode,
// open text" with `default_mode` when field 7 is 0 or missing.
[[nodiscard]] Status MantWindow(StrRef task_line, uint16_t default_mode);

// The state and current index of the maintenance window `window` (tests, the state display).
uint8_t MantState(WinHandle window);
uint16_t MantIndex(WinHandle window);

}  // namespace engine
