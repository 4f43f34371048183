// The process entry.
#include "engine/shell/program_main.h"

#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/file_system.h"
#include "engine/core/file_system_faults.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/streams.h"
#include "engine/data/busy_wait.h"
#include "engine/shell/command_line.h"
#include "engine/shell/engine_start.h"
#include "engine/shell/exit_status.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/progress_window.h"
#include "engine/ui/terminal_host.h"
#include "engine/ui/window_host.h"

namespace engine {

namespace {

// The identity handed to the latest ProgramMain call, returned by RunningProgram. It points at the
// caller's object, so that object must stay alive for the whole run. It is null until ProgramMain
// is entered.
const ProgramIdentity* g_running = nullptr;

// Writes program output (the usage text, notices) through the engine's standard streams.
void Say(uint16_t stream, const std::string& text) {
  (void)StreamWrite(
      stream, kPosEnd,
      std::span<const char>(text.data(), text.size()));  // nowhere left to tell a failure
}

// The command the user typed: the launcher's name (orvendal-ledger), which the launcher passes in
// ORVENDAL_COMMAND, else the program's own.
std::string CommandName(const ProgramIdentity& id) {
  // The launcher's variable wins only when it is set and not empty. An empty value counts as
  // unset, so the identity's own name is used.
  std::string command;
  if (CurrentProcessEnv().Variable("ORVENDAL_COMMAND", &command) && !command.empty()) {
    return command;
  }
  return id.name;
}

// The options of the installed launcher and the data folder it chooses.
std::string LauncherUsage(const ProgramIdentity& id) {
  // Each program gets its own data variable, built from its file name. For a program named ledger,
  // the launcher is the prefix plus "-ledger" and the variable ends in "_LEDGER_DATA".
  const std::string program = id.name;
  const std::string launcher = "orvendal-" + program;
  std::string variable = "ORVENDAL_" + program + "_DATA";
  // The cast to unsigned char keeps a byte above 127 from reaching std::toupper as a negative
  // value. Letters change by the current C locale.
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "Installed, the program is run by its launcher " + launcher +
         ", which also takes:\n"
         "  --demo          run on a fresh copy of the demonstration company, in a private\n"
         "                  folder of its own that it names on standard error\n"
         "  --data DIR      run in the data folder DIR (made when missing)\n"
         "  --new-company [--name N --tax-id T --address A --postcode P --city C --country CC\n"
         "                --year YYYY] [--data DIR]\n"
         "                  make a new company's data folder (by default\n"
         "                  ${XDG_DATA_HOME:-~/.local/share}/orvendal/<company>) and open that\n"
         "                  company from then on when no data folder is named\n"
         "The launcher's data folder is the first of: --data DIR; $" +
         variable +
         ";\n"
         "the folder named in ${XDG_CONFIG_HOME:-~/.config}/orvendal/company (the company opened\n"
         "by default); ${XDG_DATA_HOME:-~/.local/share}/orvendal/" +
         program +
         ". Run directly, the program\n"
         "keeps its data in the current folder.\n"
         "\n";
}

// The whole text is written in one call to standard output. Its parts come from four places: the
// identity, the typed command name, the first two characters of the identifier (the file-name
// prefix) and the program folder the process environment reports.
void PrintUsage(const ProgramIdentity& id) {
  const std::string name = CommandName(id);
  // substr keeps at most two characters, so a shorter identifier is used whole. An identifier
  // starting "CO" makes the dictionary "CODICC.DAT" and the run state "COFSTAT.DAT".
  const std::string prefix = std::string(id.identifier).substr(0, 2);
  const std::string folder = CurrentProcessEnv().ProgramFolder();
  Say(kStdOut,
      "Usage: " + name + " [/NAME:value ...]\n" + id.description +
          "\n"
          "\n"
          "Options (also written -NAME:value, --NAME:value or NAME=value; a value holding ':' '/' "
          "'&'\n"
          "or blanks is quoted inside its argument, as in \"/DPATH:'/srv/apps'\"):\n"
          "  /APNAME:code    run as application `code` instead of " +
          id.identifier +
          "; its first two letters\n"
          "                  prefix the file names\n"
          "  /APSTART:menu   start menu when the program names none (" +
          name + " names " + id.start_menu +
          ")\n"
          "  /DPATH:folder   definition folder used when the program's folder has no dictionary\n"
          "  /INPUT:file     run the task lines of a file, one a line, before the start menu\n"
          "  /OUTPUT:file    append the values of completed forms to a file\n"
          "  /RUN:task       run one task line instead of the start menu: \"/RUN:'ExpEval X=1'\";\n"
          "                  quote texts inside it with double quotes\n"
          "  /TRACE:n        trace bits; 272 writes the language to log.txt and ends\n"
          "  /SCRWID /SCRHIG /FILE /INDEX /DEVICE /MODE /CONFIG /HOST /DATABASE /USER /PASSW\n"
          "                  read by name from definitions and procedures\n"
          "  --help          show this text and exit\n"
          "  --version       show the version and exit\n"
          "\n" +
          LauncherUsage(id) +
          "Environment:\n"
          "  ORVENDAL_HOST=headless  run without a screen (also when standard input or output is\n"
          "                  not a terminal); messages then go to standard error\n"
          "  ORVENDAL_KEYS=file  the keys of a run without a screen, one a line: Enter, Esc, Tab,\n"
          "                  Shift+Tab, F1..F12, Up, Down, Left, Right, PgUp, PgDn, Home, End,\n"
          "                  Ctrl+End, Alt+<letter>, text:<characters>, click:<control number>;\n"
          "                  when they run out, the window is closed and the closing confirmed;\n"
          "                  the file is UTF-8\n"
          "  ORVENDAL_SCREENS=file  append the 80x24 screen (UTF-8) to this file whenever the\n"
          "                  program waits\n"
          "  ORVENDAL_FAULTS=write:N[-M], sync:N[-M] or crash:N  (for tests) the Nth write of\n"
          "                  the run fails (or the Nth to the Mth), the Nth sync, or every write\n"
          "                  after the Nth fails as if the program had been killed\n"
          "  ORVENDAL_LOCK_WAIT=seconds  how long a run without a screen waits for a data file\n"
          "                  another user is changing (120); on a terminal, until you cancel\n"
          "  ORVENDAL_COMn=device  the device of serial port COMn: (else /dev/ttyS(n-1))\n"
          "  ORVENDAL_LPTn=queue  the printing system's queue of printer port LPTn\n"
          "  ORVENDAL_VIEWER_TXT, ORVENDAL_VIEWER_PDF=command  the viewers of finished text\n"
          "                  and PDF files (else xdg-open when there is a display)\n"
          "  HOME, TMPDIR, XDG_CONFIG_HOME  give %USERPROFILE%, %HOMEPATH%, %TEMP% and\n"
          "                  %APPDATA% in file names when those are not set\n"
          "\n"
          "On a terminal (at least 80 x 24) F10, or Alt with a menu's initial letter, opens the "
          "menu;\n"
          "the arrows move, Enter chooses, Esc goes back; Esc in the main window asks to close "
          "the\n"
          "program. Mouse clicks work where the terminal reports them.\n"
          "\n"
          "Files:\n"
          "  The dictionary " +
          prefix +
          "DICC.DAT is looked for in the program's folder\n"
          "    " +
          folder +
          "\n"
          "  else in the DPATH folder, else in ../APPS; that folder is then the definition "
          "folder.\n"
          "  The menu, " +
          prefix +
          "CLCFIX.DAT and the other definition files are looked for in the current\n"
          "  folder first, then in the definition folder.\n"
          "  Data files, the run state file " +
          prefix + "FSTAT.DAT and the log " + prefix +
          "log.txt are kept in the\n"
          "  current folder.\n"
          "\n"
          "Exit status: 0 done; 1 failed; 2 wrong command line; 3 input refused; 4 another user\n"
          "holds or changed what was needed; 5 a file or device could not be read or written;\n"
          "6 damage found in the data files; 7 internal error.\n");
}

// --help, and the help option as the other options are written: -help, /HELP, /?, -?.
bool IsHelpOption(std::string_view arg) {
  // "--" is tested before "-" so that "--help" loses both dashes rather than one. Only "?", "help"
  // and "HELP" match: "/?", "-help" and "--HELP" are help, while "/Help" and a bare "help" are
  // not.
  if (arg.starts_with("--")) {
    arg.remove_prefix(2);
  } else if (arg.starts_with("-") || arg.starts_with("/")) {
    arg.remove_prefix(1);
  } else {
    return false;
  }
  return arg == "?" || arg == "help" || arg == "HELP";
}

}  // namespace

// Null until ProgramMain runs, then the identity of the latest call.
const ProgramIdentity* RunningProgram() { return g_running; }

// Every argument after argv[0] is scanned for help and version before any host starts. So "--help"
// anywhere prints the usage and exits 0 without running the application, and whichever of the two
// comes first decides.
int ProgramMain(const ProgramIdentity& identity, int argc, char** argv, ApplicationMain run) {
  g_running = &identity;
  for (int i = 1; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      PrintUsage(identity);
      return 0;
    }
    // Unlike help, the version option is matched exactly and case-sensitively. "-version" and
    // "/VERSION" fall through to the application's command line.
    if (std::strcmp(argv[i], "--version") == 0) {
      Say(kStdOut, CommandName(identity) + " (Orvendal) " + identity.version + "\n");
      return 0;
    }
  }
  // A batch run (standard input or output not a terminal, or ORVENDAL_HOST=headless) runs on the
  // headless host, and what the program says in message boxes goes to standard error as well.
  // A person at a terminal gets the terminal host.
  std::string host_choice;
  // The host variable is read only when the process is on a terminal. It must be exactly
  // "headless"; any other value keeps the terminal host.
  const bool batch =
      !CurrentProcessEnv().OnTerminal() ||
      (CurrentProcessEnv().Variable("ORVENDAL_HOST", &host_choice) && host_choice == "headless");
  // Both hosts live on this stack frame until ProgramMain returns. The headless host is the
  // default, so a terminal that fails to start falls back to it.
  TerminalHost terminal;
  HeadlessHost headless;
  HostDriver* driver = &headless;
  if (!batch) {
    std::string reason;
    // On failure Start fills in the reason. The notice goes to standard error and the run carries
    // on headless instead of stopping.
    if (terminal.Start(&reason)) {
      driver = &terminal;
    } else {
      Say(kStdErr, std::string(identity.name) + ": " + reason + "; running without a screen\n");
    }
  }
  // Comparing the driver pointer covers both ways of running headless: a batch run and a terminal
  // that could not start.
  if (driver == &headless) {
    // Message boxes are also written to standard error, so a batch run leaves a readable trace.
    headless.EchoTo(CurrentFileSystem().StandardStream(kStdErr));
    std::string keys;
    // An empty key-file variable is ignored, as if unset.
    if (CurrentProcessEnv().Variable("ORVENDAL_KEYS", &keys) && !keys.empty()) {
      ScriptError error;
      const Status loaded = headless.LoadScriptFile(keys, &error);
      // A parse error names the line and the reason. Any other failure is reported as an
      // unreadable file. Either way the program exits with the class of that status, before the
      // application starts.
      if (loaded == kBadInputData) {
        Say(kStdErr, std::string(identity.name) + ": ORVENDAL_KEYS: line " +
                         std::to_string(error.line) + " of " + keys + " " +
                         std::string(error.reason) + "\n");
        return ExitStatusOf(loaded);
      }
      if (!loaded.ok()) {
        Say(kStdErr, std::string(identity.name) + ": ORVENDAL_KEYS: " + keys + " cannot be read\n");
        return ExitStatusOf(loaded);
      }
    }
    std::string screens;
    // Unlike the key file, a set but empty screen variable is still handed to SetScreenLog.
    if (CurrentProcessEnv().Variable("ORVENDAL_SCREENS", &screens)) {
      const Status opened = headless.SetScreenLog(screens);
      if (!opened.ok()) {
        Say(kStdErr, std::string(identity.name) + ": ORVENDAL_SCREENS: " + screens +
                         " cannot be written (" + std::string(ErrorName(opened).view()) + ")\n");
        return ExitStatusOf(opened);
      }
    }
  }
  // Faults on purpose: what a failing disk or a killed program leaves behind, tested from outside.
  FaultFileSystem faults(PlatformFileSystem());
  std::string fault;
  if (CurrentProcessEnv().Variable("ORVENDAL_FAULTS", &fault)) {
    // Parsing traces: "write:3-5" gives kind "write", count "3", last "5". "sync:7" gives count
    // and last both "7". For crash no dash is looked for, so "crash:4-6" keeps count "4-6", fails
    // the digit test and is refused. A value without ':' leaves counts empty and is refused.
    const size_t colon = fault.find(':');
    const std::string kind = fault.substr(0, colon);
    const std::string counts = colon == std::string::npos ? "" : fault.substr(colon + 1);
    const size_t dash = kind == "crash" ? std::string::npos : counts.find('-');
    const std::string count = counts.substr(0, dash);
    const std::string last = dash == std::string::npos ? count : counts.substr(dash + 1);
    // The check allows one to eight decimal digits, so std::stoul cannot throw and the value fits
    // in uint32_t (at most 99999999). Leading zeros are accepted.
    const auto number = [](const std::string& digits) {
      return !digits.empty() && digits.size() < 9 &&
             digits.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!number(count) || !number(last) || (kind != "write" && kind != "sync" && kind != "crash")) {
      Say(kStdErr, std::string(identity.name) + ": ORVENDAL_FAULTS: " + fault +
                       " is not write:N[-M], sync:N[-M] or crash:N\n");
      // A malformed value ends the run with the usage exit code before the application runs.
      return kExitUsage;
    }
    const uint32_t n = static_cast<uint32_t>(std::stoul(count));
    if (kind == "write") {
      faults.FailWrites(n, static_cast<uint32_t>(std::stoul(last)));
    } else if (kind == "sync") {
      faults.FailSyncs(n, static_cast<uint32_t>(std::stoul(last)));
    } else {
      faults.CrashAfterWrites(n);
    }
    // The installed file system is a stack object. It is uninstalled after the run, before this
    // frame ends.
    SetFileSystem(&faults);
  }
  // The window model draws through whichever driver was chosen and is installed as the global
  // window host.
  WindowModel model(*driver);
  SetWindowHost(&model);
  // A person waits for a busy data file as long as they choose; a batch run a bounded time.
  if (driver == &terminal) SetBusyFileWaiter(&ProgressBusyWait);
  // The arguments are joined into one line because the application module takes its command line
  // as a single string.
  const std::string line = JoinCommandLine(argc, argv);
  // Teardown order: the engine is released first, while its file system, waiter and window host
  // are still installed. Then each global is cleared, so none keeps pointing at this frame's
  // objects. Stop is called whether or not the terminal was started.
  const Status status = run(StrView(line));
  EngineRelease();
  SetFileSystem(nullptr);
  SetBusyFileWaiter(nullptr);
  SetWindowHost(nullptr);
  terminal.Stop();
  return ExitStatusOf(status);
}

}  // namespace engine
