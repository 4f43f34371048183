// External viewers and child programs. A finished file is shown by a viewer program chosen by
// viewer number: the command named by ORVENDAL_VIEWER_PDF (PDF files, viewer 3) or
// ORVENDAL_VIEWER_TXT (text files: viewers 1, 4 and 5), else `xdg-open` when a display is there;
// without ORVENDAL_VIEWER_TXT a text file is shown in the program's own report window.
// A viewer command may hold arguments (words split at blanks, quotes kept together); the file
// is always one argument of its own, and no command interpreter stands in between.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr uint16_t kViewerText = 1;
inline constexpr uint16_t kViewerHelp = 2;
inline constexpr uint16_t kViewerPdf = 3;
inline constexpr uint16_t kViewerWordPad = 4;
inline constexpr uint16_t kViewerOffice = 5;

// The words of a command line: split at blanks outside quotes, the quotes removed.
std::vector<std::string> CommandWords(std::string_view line);

// The whole of a file shown to the user (146 for one past 64 MB; a read failure reported with the
// file's name).
[[nodiscard]] Status ReadShownFile(StrRef file, std::string* text);
// Shows a text file in the report window, under the title (the catalogue's "Report" when it is
// empty); a file in UTF-8 is shown in the engine's Windows-1252.
[[nodiscard]] Status ShowInReportWindow(StrRef file, std::string_view title = {});

// The program and arguments of viewer n; none when no viewer is known for it.
std::vector<std::string> ViewerCommand(uint16_t viewer);
// Starts viewer n with the file as its last argument, as a process of its own, without
// waiting; a text file without ORVENDAL_VIEWER_TXT is shown in the report window instead.
// 0xFFFF when no viewer is known or it cannot be started.
[[nodiscard]] Status OpenInViewer(uint16_t viewer, StrRef file);

// Receives a captured program's output chunk by chunk; a non-zero answer stops the run.
using CapturedSink = std::function<Status(std::string_view chunk)>;
// Runs the program named by the first word of the command line with its words as arguments
// (no command interpreter), its standard input /dev/null, and hands its output (standard
// output and error) to the sink. The window events are let through while it runs, and the
// user's cancel (122) ends it. 164 reported with the program when it cannot be started, 141
// when the pipe cannot be made, 173 (SYSTEMCMDERROR) reported with the command line and the
// exit code when it ends with one that is not 0; a sink's or the cancel's status ends it.
[[nodiscard]] Status RunCaptured(StrRef command_line, const CapturedSink& sink);
// RunCaptured with the default sink: everything appended to *output.
[[nodiscard]] Status RunCapturedText(StrRef command_line, std::string* output);

}  // namespace engine
