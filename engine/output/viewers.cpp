// Viewer commands from the environment, viewers started without waiting, and captured runs.
#include "engine/output/viewers.h"

#include "engine/core/error_latch.h"
#include "engine/core/process_env.h"
#include "engine/core/streams.h"
#include "engine/core/text_ops.h"
#include "engine/proc/run_resources.h"
#include "engine/proc/system_services.h"
#include "engine/ui/cp1252.h"
#include "engine/ui/report_window.h"

namespace engine {

namespace {

// Each variable holds a whole viewer command line, which CommandWords splits into an argument
// vector.
constexpr char kPdfViewerVariable[] = "ORVENDAL_VIEWER_PDF";
constexpr char kTextViewerVariable[] = "ORVENDAL_VIEWER_TXT";
// The command used when no viewer variable is set but a graphical display is.
constexpr char kDesktopOpener[] = "xdg-open";
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};

// A variable that is set but empty counts as unset.
bool HasValue(const char* variable, std::string* value) {
  return CurrentProcessEnv().Variable(variable, value) && !value->empty();
}

}  // namespace

// Splits at blanks and tabs outside quotes. A quote opens a run closed only by the same character,
// and the quotes are dropped, so `view -a 'my file'` gives "view", "-a", "my file". An empty pair
// '' still yields an empty word. An unclosed quote runs to the end.
std::vector<std::string> CommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char c : line) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (IsQuoteChar(c)) {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> ViewerCommand(uint16_t viewer) {
  std::string command;
  // PDF uses its own variable; text, WordPad and Office share the text one. Other viewers skip
  // straight to the display check.
  const char* variable =
      viewer == kViewerPdf ? kPdfViewerVariable
      : viewer == kViewerText || viewer == kViewerWordPad || viewer == kViewerOffice
          ? kTextViewerVariable
          : nullptr;
  if (variable && HasValue(variable, &command)) return CommandWords(command);
  // Either display variable set gives xdg-open; neither gives an empty vector, meaning no viewer.
  for (const char* display : kDisplayVariables) {
    if (HasValue(display, &command)) return {kDesktopOpener};
  }
  return {};
}

Status ReadShownFile(StrRef file, std::string* text) {
  constexpr uint64_t kMaxShown = uint64_t{64} << 20;
  const uint64_t size = FileSizeByName(file);
  // Files larger than 64 MiB are refused instead of being loaded.
  if (size > kMaxShown) return ReportStatus(kStringTooLong, file);
  text->assign(size, '\0');
  size_t got = 0;
  const Status status = FileReadAt(file, 0, text->size(), *text, &got);
  // A read failure on an empty file is ignored. The text is shortened to the bytes actually read.
  if (!status.ok() && size != 0) return ReportStatus(status, file);
  text->resize(got);
  return kOk;
}

Status ShowInReportWindow(StrRef file, std::string_view title) {
  std::string text;
  const Status status = ReadShownFile(file, &text);
  if (!status.ok()) return status;
  // A file in UTF-8 (what a file device writes) is shown in the window's Windows-1252; one
  // with a character the code page lacks is shown as it is.
  std::string shown;
  // When the conversion fails, the original bytes are shown unchanged.
  if (Cp1252FromUtf8(text, &shown)) text = std::move(shown);
  ReportWindowShow(text, title);
  return kOk;
}

Status OpenInViewer(uint16_t viewer, StrRef file) {
  if (file.IsStatus() || file.empty()) return kNothing;
  std::string command;
  // Without the text variable, non-PDF and non-help files go to the report window even when a
  // display exists.
  if (viewer != kViewerPdf && viewer != kViewerHelp && !HasValue(kTextViewerVariable, &command)) {
    // Titled by the file's name, without its folder.
    const std::string_view path = file.view();
    const size_t slash = path.find_last_of("/\\");
    return ShowInReportWindow(file,
                              slash == std::string_view::npos ? path : path.substr(slash + 1));
  }
  std::vector<std::string> argv = ViewerCommand(viewer);
  if (argv.empty()) return kNothing;
  argv.push_back(ToString(file));
  // Started without waiting; a start failure becomes kNothing and is not reported.
  return CurrentSystemServices().StartProgram(argv).ok() ? Status(kOk) : Status(kNothing);
}

Status RunCaptured(StrRef command_line, const CapturedSink& sink) {
  if (command_line.IsStatus()) return StrCheck(command_line);
  const std::vector<std::string> argv = CommandWords(command_line.view());
  if (argv.empty()) return ReportStatus(kFileNotFound, command_line);
  Status stop = kOk;
  // Once the sink returns a failure, later chunks are dropped, and the idle check returns that
  // failure on its next call.
  const SystemServices::OutputSink take = [&](std::string_view chunk) {
    if (stop.ok() && sink) stop = sink(chunk);
  };
  const SystemServices::IdleCheck idle = [&]() -> Status {
    if (!stop.ok()) return stop;
    return PumpEvents();
  };
  int exit_status = -1;
  const Status status = CurrentSystemServices().RunProgram(argv, take, idle, &exit_status);
  // A sink failure takes precedence over the program's own result and exit code.
  if (!stop.ok()) return stop;
  if (status == kChildExecError) return ReportStatus(kFileNotFound, StrView(argv.front()));
  if (!status.ok()) return status;
  // A nonzero exit is reported with the command line, e.g. "conv x: exit code 2".
  if (exit_status != 0) {
    const std::string detail =
        ToString(command_line) + ": exit code " + std::to_string(exit_status);
    return ReportStatus(kSystemCmdError, StrView(detail));
  }
  return kOk;
}

Status RunCapturedText(StrRef command_line, std::string* output) {
  // Cleared first, so output holds only this run's text, even on failure.
  output->clear();
  return RunCaptured(command_line, [output](std::string_view chunk) -> Status {
    output->append(chunk);
    return kOk;
  });
}

}  // namespace engine
