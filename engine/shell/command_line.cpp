// The command line and its options.
#include "engine/shell/command_line.h"

#include <array>
#include <string_view>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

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
  if (UnclosedQuote(line) != kNothing) {
    return scope.Return(StrError(ReportStatus(kBadCommandLine, StrTrim(line, kTrimBoth))));
  }
  StrRef s = StrTrim(line, kTrimBoth);
  while (StrFindText(s, StrLit("  "), true) != kNothing) {
    s = StrReplace(s, StrLit("  "), StrLit(" "), true);
  }
  s = StrReplace(s, StrLit(" --"), StrLit(" /"), false);
  s = StrReplace(s, StrLit(" -"), StrLit(" /"), false);
  return scope.Return(s);
}

namespace {

// The option values of the command line last set, by option number (entry 0 unused).
std::array<std::string, kOptionCount + 1> g_options;

// The value of option n in the command line: as written, then with the name in the other case.
StrRef ReadOption(StrRef line, uint16_t n) {
  StrAreaScope scope;
  const StrRef name = OptionName(n);
  if (ParamFind(line, name, ParamForm::kText).found()) {
    return scope.Return(ParamValue(line, name, kParamFieldValue));
  }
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
  Status status = SlotSet(kGroupEnvironment, kEnvCommandLine, normalized);
  if (!status.ok()) return status;
  const StrRef line = SlotGet(kGroupEnvironment, kEnvCommandLine);
  for (uint16_t n = 1; n <= kOptionCount; ++n) {
    StrAreaScope scope;
    const StrRef value = ReadOption(line, n);
    if (value.IsStatus()) return StrCheck(value);
    g_options[n] = ToString(value);
  }
  return kOk;
}

void ClearCommandLine() {
  for (std::string& value : g_options) value.clear();
}

StrRef OptionName(uint16_t n) {
  return n >= 1 && n <= kOptionCount ? StrView(kOptionNames[n - 1]) : StrLit("");
}

StrRef OptionView(uint16_t n) {
  return n >= 1 && n <= kOptionCount ? StrView(g_options[n]) : StrLit("");
}

StrRef OptionValue(uint16_t n) {
  StrAreaScope scope;
  return scope.Return(OptionView(n));
}

uint16_t OptionIn(uint16_t n, StrRef list) { return ListFind(list, ',', OptionView(n)); }

}  // namespace engine
