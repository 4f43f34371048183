// The invoicing program's application module: its identity, its hooks, its module callback and
// its task entries.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace billing {

inline constexpr engine::StrRef kIdentifier = engine::StrLit("GAINVC01:Orvendal");
inline constexpr engine::StrRef kTitle = engine::StrLit("Orvendal Billing");
inline constexpr engine::StrRef kStartMenu = engine::StrLit("G2MENU");

// The hooks, the catalogue and the functions of the module (code 1 of the callback).
engine::Status RegisterModule();
// Code 1 registers the hooks, code 2 sets the module up and configures the engine, code 3
// releases the module's resources.
engine::Status ModuleCallback(uint16_t code);
// The program's run from its command line to its exit status.
engine::Status Main(engine::StrRef command_line);

}  // namespace billing
