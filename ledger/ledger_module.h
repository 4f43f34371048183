// The accounting program's application module: its identity, its hooks, its module callback and
// its task entries.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace ledger {

inline constexpr engine::StrRef kIdentifier = engine::StrLit("COLDGR01:Orvendal");
inline constexpr engine::StrRef kTitle = engine::StrLit("Orvendal Accounts");
inline constexpr engine::StrRef kStartMenu = engine::StrLit("C2MENU");

// Code 1 registers the hooks, code 2 sets the module up and configures the engine, code 3
// releases nothing (the module holds no resources).
engine::Status ModuleCallback(uint16_t code);
// The program's run from its command line to its exit status.
engine::Status Main(engine::StrRef command_line);

}  // namespace ledger
