// The report window: a finished report shown on the screen, read-only, one line per row of a
// list that scrolls with Up, Down, PgUp and PgDn, under a row of buttons (the application's
// button labels, or "Cancel"). Choosing a button puts its number, from 0, into _CUREDFLD.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr uint16_t kReportWindowId = 3300;  // the list of lines

// Shows the text (lines ended by CR LF or LF; form feeds start no line of their own) under the
// title (the catalogue's "Report" when it is empty) until a button, Esc or a close request ends
// it. The button chosen (from 0), or kNothing for Esc and a close request.
uint16_t ReportWindowShow(std::string_view text, std::string_view title = {});

}  // namespace engine
