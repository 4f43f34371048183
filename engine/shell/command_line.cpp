// The command line and its options.
#include "engine/shell/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

// Only the program name is quoted when it holds a blank, and a null entry counts as empty. So
// {"C:\My App\p.exe", "/RUN:x"} gives "\"C:\My App\p.exe\" /RUN:x", while later arguments are
// copied untouched.
std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (i > 0) line += ' ';
    if (i == 0 && arg.find(' ') != std::string_view::npos) {
      line += '"';
      line += arg;
      line += '"';
    } else {
      line += arg;
    }
  }
  return line;
}

namespace {

// The position of a quote that is never closed; kNothing when every quote is.
uint16_t UnclosedQuote(StrRef s) {
  // Each quote is matched only by the same character, and the scan jumps past the closing one, so
  // a double quote inside single quotes is not counted. The first unmatched quote is answered.
  for (uint16_t i = 0; i < s.len; ++i) {
    if (!IsQuoteChar(s[i])) continue;
    const uint16_t close = StrFindChar(s, i + 1u, s[i], true);
    if (close == kNothing) return i;
    i = close;
  }
  return kNothing;
}

}  // namespace

StrRef NormalizeCommandLine(StrRef line) {
  if (line.IsStatus()) return line;
  StrAreaScope scope;
  // The check runs on the untrimmed line, so a quote anywhere, even in leading blanks, is caught.
  // The error comes back as a status string through the scope.
  if (UnclosedQuote(line) != kNothing) {
    return scope.Return(StrError(ReportStatus(kBadCommandLine, StrTrim(line, kTrimBoth))));
  }
  StrRef s = StrTrim(line, kTrimBoth);
  // One replace pass leaves blanks behind: four blanks become two, and three become two. The loop
  // repeats until no pair is left.
  while (StrFindText(s, StrLit("  "), true) != kNothing) {
    s = StrReplace(s, StrLit("  "), StrLit(" "), true);
  }
  // " --" must go first, or " -" would turn " --TRACE" into " /-TRACE".
  s = StrReplace(s, StrLit(" --"), StrLit(" /"), false);
  s = StrReplace(s, StrLit(" -"), StrLit(" /"), false);
  return scope.Return(s);
}

namespace {

// The option values of the command line last set, by option number (entry 0 unused).
// What this file keeps between calls, a part of the current engine.
struct CommandLineState {
  // Indexed by option number, so the array has one slot more than there are options.
  std::array<std::string, kOptionCount + 1> options;
};

CommandLineState& S() { return EnginePart<CommandLineState>(); }

// The value of option n in the command line: as written, then with the name in the other case.
StrRef ReadOption(StrRef line, uint16_t n) {
  StrAreaScope scope;
  const StrRef name = OptionName(n);
  if (ParamFind(line, name, ParamForm::kText).found()) {
    return scope.Return(ParamValue(line, name, kParamFieldValue));
  }
  // The other case is chosen from the first letter alone. "?;HELP" starts with '?', so it is
  // retried in upper case.
  const bool upper_first = name[0] >= 'A' && name[0] <= 'Z';
  const StrRef other = upper_first ? StrLower(name) : StrUpper(name);
  if (ParamFind(line, other, ParamForm::kText).found()) {
    return scope.Return(ParamValue(line, other, kParamFieldValue));
  }
  return scope.Return(StrLit(""));
}

}  // namespace

Status SetCommandLine(StrRef normalized) {
  if (normalized.IsStatus()) return StrCheck(normalized);
  // The options are read back from the stored slot copy rather than from the argument. Each option
  // gets its own scope, so its temporaries are freed before the next one is read.
  Status status = SlotSet(kGroupEnvironment, kEnvCommandLine, normalized);
  if (!status.ok()) return status;
  const StrRef line = SlotGet(kGroupEnvironment, kEnvCommandLine);
  for (uint16_t n = 1; n <= kOptionCount; ++n) {
    StrAreaScope scope;
    const StrRef value = ReadOption(line, n);
    if (value.IsStatus()) return StrCheck(value);
    S().options[n] = ToString(value);
  }
  return kOk;
}

namespace {

// kNone takes no value, kWhole takes a signed whole number, and kText takes any non-empty text.
enum class ValueForm : uint8_t { kNone, kText, kWhole };

ValueForm FormOf(uint16_t option) {
  if (option == kOptHelp) return ValueForm::kNone;
  if (option == kOptTrace || option == kOptScrWid || option == kOptScrHig) return ValueForm::kWhole;
  return ValueForm::kText;
}

// The words of a command line: split at blanks outside quotes.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  char quote = 0;
  // The loop runs one step past the end with a virtual blank, so the last word is flushed. Only
  // non-empty words are pushed, which lets WordProblem read word[0].
  for (size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuoteChar(c) && i < line.size()) {
      quote = c;
    } else if (c == ' ') {
      if (i > start) words.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// The option a name written on the command line designates (as the list has it, or in small
// letters); 0 for none.
uint16_t OptionNamed(std::string_view name) {
  // The help option is matched here because its list entry "?;HELP" would never equal a written
  // name.
  if (name == "?" || name == "HELP" || name == "help") return kOptHelp;
  for (uint16_t n = 1; n <= kOptionCount; ++n) {
    const std::string_view option = kOptionNames[n - 1];
    if (name == option) return n;
    // Each list character is lowered before comparing, so "trace" matches TRACE but "Trace"
    // matches nothing.
    if (name.size() == option.size() &&
        std::equal(name.begin(), name.end(), option.begin(),
                   [](char a, char b) { return a == AsciiLower(b); })) {
      return n;
    }
  }
  return 0;
}

bool IsWhole(std::string_view text) {
  // At most one sign is allowed before the digits: "-12" passes, while "+" alone or "1.5" fails.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What is wrong with a word of the command line as an option; empty when nothing is.
std::string WordProblem(std::string_view word) {
  const bool slash = word[0] == '/';
  if (slash) word.remove_prefix(1);
  const size_t separator = word.find_first_of(":=");
  const std::string_view name = word.substr(0, separator);
  // Without a slash the word must be NAME=value or NAME:value. A bare "/RUN" gets past here and is
  // judged by its value form.
  if (!slash && separator == std::string_view::npos) {
    return "is no option; options are written /NAME:value";
  }
  const uint16_t option = OptionNamed(name);
  if (option == 0) return "there is no option " + std::string(name);
  const std::string shown = option == kOptHelp ? "HELP" : std::string(OptionName(option).view());
  const ValueForm form = FormOf(option);
  if (separator == std::string_view::npos) {
    return form == ValueForm::kNone ? std::string() : shown + " needs a value";
  }
  if (form == ValueForm::kNone) return shown + " takes no value";
  std::string_view value = word.substr(separator + 1);
  // The value is read up to a ':' '/' or '&' outside quotes; one there would cut it short.
  char quote = 0;
  // "/OUTPUT:c:\x" stops at the second ':', and the message suggests /OUTPUT:'c:\x'. Characters
  // inside quotes are skipped.
  for (const char c : value) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuoteChar(c)) {
      quote = c;
    } else if (c == ':' || c == '/' || c == '&') {
      return "a value holding ':' '/' or '&' is quoted, as in /" + shown + ":'" +
             std::string(value) + "'";
    }
  }
  // Outer matching quotes are removed and blanks trimmed before the emptiness and number checks.
  // So "/TRACE:' 3 '" is accepted as 3, while "/TRACE:''" needs a value.
  if (value.size() >= 2 && IsQuoteChar(value[0]) && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return shown + " needs a value";
  if (form == ValueForm::kWhole && !IsWhole(value)) {
    return shown + " takes a whole number";
  }
  return {};
}

}  // namespace

Status CheckCommandLine(StrRef normalized) {
  if (normalized.IsStatus()) return StrCheck(normalized);
  const std::vector<std::string_view> words = Words(normalized.view());
  // Word 0 is the program name and is never checked. Only the first faulty word is reported.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string problem = WordProblem(words[i]);
    if (problem.empty()) continue;
    StrAreaScope scope;
    return ReportStatus(kBadCommandLine, StrFormat(kMaxStrLen, StrLit("%s: %s"),
                                                   {StrView(words[i]), StrView(problem)}));
  }
  return kOk;
}

void ClearCommandLine() {
  // The values are emptied but the array keeps its size, so OptionView still answers "" for every
  // number.
  for (std::string& value : S().options) value.clear();
}

StrRef OptionName(uint16_t n) {
  return n >= 1 && n <= kOptionCount ? StrView(kOptionNames[n - 1]) : StrLit("");
}

StrRef OptionView(uint16_t n) {
  return n >= 1 && n <= kOptionCount ? StrView(S().options[n]) : StrLit("");
}

StrRef OptionValue(uint16_t n) {
  StrAreaScope scope;
  return scope.Return(OptionView(n));
}

// ListFind answers the comma field number, so OptionIn(kOptMode, "A,B") is 2 when MODE is B.
uint16_t OptionIn(uint16_t n, StrRef list) { return ListFind(list, ',', OptionView(n)); }

}  // namespace engine
