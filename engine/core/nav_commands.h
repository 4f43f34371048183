// The numbers of the eighteen navigation commands: their places in the navigation table of the
// data files (engine/data/navigation.h gives their names and command words) and the arguments of
// a window's navigate action (toolbar buttons, key maps, the record windows' commands).
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint16_t kNavCommandCount = 18;

inline constexpr uint16_t kNavNew = 1;              // NEW
inline constexpr uint16_t kNavTop = 2;              // TOP
inline constexpr uint16_t kNavPrevious = 3;         // PRV
inline constexpr uint16_t kNavReload = 4;           // RLD
inline constexpr uint16_t kNavNext = 5;             // NXT
inline constexpr uint16_t kNavBottom = 6;           // BOT
inline constexpr uint16_t kNavFind = 7;             // FND
inline constexpr uint16_t kNavSave = 8;             // SVE
inline constexpr uint16_t kNavInsert = 9;           // INS
inline constexpr uint16_t kNavDelete = 10;          // DEL
inline constexpr uint16_t kNavList = 11;            // LST
inline constexpr uint16_t kNavPageUp = 12;          // NLS: a page of lines up
inline constexpr uint16_t kNavPageDown = 13;        // BLS: a page of lines down
inline constexpr uint16_t kNavImport = 14;          // IMP
inline constexpr uint16_t kNavMode = 15;            // MDE
inline constexpr uint16_t kNavDeleteDocument = 16;  // DDE
inline constexpr uint16_t kNavPrint = 17;           // PRN
inline constexpr uint16_t kNavTypeList = 18;        // TSL

}  // namespace engine
