// Raw jobs for the printing system, through `lp` and `lpstat` started from argument vectors.
#include "engine/output/printer_queue.h"

#include <string_view>
#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/process_env.h"
#include "engine/core/streams.h"
#include "engine/proc/system_services.h"

namespace engine {

namespace {

constexpr char kPrintCommand[] = "lp";
constexpr char kQueueCommand[] = "lpstat";
constexpr char kQueueVariablePrefix[] = "ORVENDAL_";
constexpr size_t kSaidLimit = 200;
constexpr std::string_view kNotInQueueNames = " \t/#";

// What a program said, on one line, cut to a readable length.
std::string OneLine(std::string said) {
  for (char& c : said) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  while (!said.empty() && said.back() == ' ') said.pop_back();
  if (said.size() > kSaidLimit) said = said.substr(0, kSaidLimit) + "...";
  return said;
}

}  // namespace

std::string PrinterQueueOf(StrRef port_name) {
  std::string queue;
  if (!CurrentProcessEnv().Variable(kQueueVariablePrefix + ToString(port_name), &queue)) {
    return "";
  }
  return queue;
}

bool PrinterQueueKnown(StrRef name) {
  // Queue names hold no blanks, '/' or '#': a path is never asked about.
  if (name.empty() || name.IsStatus() ||
      name.view().find_first_of(kNotInQueueNames) != std::string_view::npos) {
    return false;
  }
  int exit_status = -1;
  const Status status = CurrentSystemServices().RunProgram({kQueueCommand, "-p", ToString(name)},
                                                           nullptr, nullptr, &exit_status);
  return status.ok() && exit_status == 0;
}

Status PrinterQueueSend(StrRef device_name, const std::string& queue, const std::string& file,
                        bool raw) {
  std::vector<std::string> argv = {kPrintCommand};
  if (!queue.empty()) argv.insert(argv.end(), {"-d", queue});
  if (raw) argv.insert(argv.end(), {"-o", "raw"});
  // A file name that begins with '-' would read as an option.
  argv.push_back(file.empty() || file.front() == '/' ? file : "./" + file);
  std::string said;
  int exit_status = -1;
  const Status status = CurrentSystemServices().RunProgram(
      argv, [&said](std::string_view chunk) { said.append(chunk); }, nullptr, &exit_status);
  std::string problem;
  if (!status.ok()) {
    problem = "the printing system (lp) cannot be started";
  } else if (exit_status != 0) {
    const std::string reason = OneLine(said);
    problem = "the printing system refused the job (" +
              (reason.empty() ? "exit code " + std::to_string(exit_status) : reason) + ")";
  } else {
    (void)FileDelete(StrView(file));  // the job is queued; a spool file left harms nothing
    return kOk;
  }
  const std::string detail =
      ToString(device_name) + ": " + problem + "; the output is kept in " + file;
  return ReportStatus(kDeviceIOError, StrView(detail));
}

}  // namespace engine
