// The command line: its normalized form (StringSlots item (0, 1)), the list of options the engine
// knows, and their values, read once when the command line is set. Options are written
// /NAME:value, -NAME:value, --NAME:value or NAME=value; a value holding ':' '/' '&' or blanks is
// enclosed in quotes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The options the engine knows, in number order: option n is entry n (from 1).
inline constexpr std::string_view kOptionNames[] = {
    "?;HELP", "APNAME", "APSTART",  "DPATH",  "SCRWID", "SCRHIG", "INPUT",
    "OUTPUT", "FILE",   "INDEX",    "DEVICE", "RUN",    "MODE",   "TRACE",
    "CONFIG", "HOST",   "DATABASE", "USER",   "PASSW"};
inline constexpr uint16_t kOptionCount = static_cast<uint16_t>(std::size(kOptionNames));
inline constexpr uint16_t kOptHelp = NameNumber(kOptionNames, "?;HELP");
inline constexpr uint16_t kOptApName = NameNumber(kOptionNames, "APNAME");
inline constexpr uint16_t kOptApStart = NameNumber(kOptionNames, "APSTART");
inline constexpr uint16_t kOptDPath = NameNumber(kOptionNames, "DPATH");
inline constexpr uint16_t kOptScrWid = NameNumber(kOptionNames, "SCRWID");
inline constexpr uint16_t kOptScrHig = NameNumber(kOptionNames, "SCRHIG");
inline constexpr uint16_t kOptInput = NameNumber(kOptionNames, "INPUT");
inline constexpr uint16_t kOptOutput = NameNumber(kOptionNames, "OUTPUT");
inline constexpr uint16_t kOptRun = NameNumber(kOptionNames, "RUN");
inline constexpr uint16_t kOptMode = NameNumber(kOptionNames, "MODE");
inline constexpr uint16_t kOptTrace = NameNumber(kOptionNames, "TRACE");

// The process's command line as a Windows program receives it: the program name as it was
// invoked (quoted when it holds a blank), then the arguments, joined with single blanks. An
// argument is taken as it stands, so a value carries its own quotes inside the argument.
std::string JoinCommandLine(int argc, const char* const* argv);

// The command line trimmed, every double blank reduced to one until none is left, then every
// " --" and after that every " -" outside quotes written " /". 158 (BADCOMMANDLINE) with the
// command line as detail text when a quote is never closed.
StrRef NormalizeCommandLine(StrRef line);

// Stores the normalized command line in item (0, 1) and reads the value of every option from it:
// trimmed and unquoted (an unquoted value in upper case), looked up as written, then once more
// with the name in lower case; the empty string for an option that is absent.
[[nodiscard]] Status SetCommandLine(StrRef normalized);
// Checks that every word after the program's name is an option the engine reads, written
// /NAME:value (or /NAME=value, NAME=value), with the name as the list has it or in small letters;
// that each has a value (the help option, "?" or HELP, has none), quoted when it holds ':' '/' or
// '&', and a whole number for TRACE, SCRWID and SCRHIG. 158 (BADCOMMANDLINE) with the word and
// what is wrong with it as detail text for the first word that is not.
[[nodiscard]] Status CheckCommandLine(StrRef normalized);
// Forgets the option values (engine end).
void ClearCommandLine();

// Entry n of kOptionNames (a view); the empty string for 0 or beyond the list.
StrRef OptionName(uint16_t n);
// The value of option n read by SetCommandLine, as a view valid until the command line is set
// again; OptionValue pushes it as a temporary.
StrRef OptionView(uint16_t n);
StrRef OptionValue(uint16_t n);
// The number of the comma field of `list` equal to the option's value; 0 when none.
uint16_t OptionIn(uint16_t n, StrRef list);

}  // namespace engine
