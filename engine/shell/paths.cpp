// Paths and %NAME% variables.
#include "engine/shell/paths.h"

#include <string>

#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// Both slash kinds separate folders.
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies the text into the string area as one temporary.
StrRef PushText(const std::string& text) {
  StrAreaScope scope;
  return scope.Return(StrView(text));
}

StrRef EnvItem(uint16_t item) { return SlotGet(kGroupEnvironment, item); }

}  // namespace

// A failed folder or name is passed on, the folder's first. A name that begins with a separator is
// appended to the folder as written; other joins go to JoinFolder.
StrRef PathJoin(StrRef folder, StrRef name) {
  if (folder.IsStatus()) return folder;
  if (name.IsStatus()) return name;
  StrAreaScope scope;
  if (name.empty()) return scope.Return(folder);
  if (!folder.empty() && IsSeparator(name[0])) {
    const Status status = StrConcat(folder, name);
    return scope.Return(status.ok() ? StrAreaTop() : StrError(status));
  }
  return scope.Return(JoinFolder(folder, name));
}

// Base "A" with "..\..\X": the first ".." empties the base, the second finds no folder and is
// kept, giving "..\X". Base "\A" with "..\X": the cut at position 0 keeps the root, giving "\X".
StrRef PathResolve(StrRef base, StrRef relative) {
  if (base.IsStatus()) return base;
  if (relative.IsStatus()) return relative;
  StrAreaScope scope;
  StrRef up = StrLit("");  // the ".." components that found no folder to remove
  while (relative.len >= 2 && relative[0] == '.' && relative[1] == '.' &&
         (relative.len == 2 || IsSeparator(relative[2]))) {
    relative = StrSub(relative, relative.len == 2 ? 2 : 3, -1);
    const uint16_t cut = StrFindLast(base, StrLit("\\/"), FindKind::kAnyOf);
    if (cut == kNothing && base.empty()) {
      up = PathJoin(up, StrLit(".."));
    } else if (cut == kNothing) {
      base = StrLit("");
    } else {
      // A root folder keeps its separator.
      base = StrSub(base, 0, cut == 0 ? 1 : cut);
    }
  }
  StrRef joined = PathJoin(PathJoin(up, base), relative);
  // Repeated because one replacement pass can leave a new "\.\": "\.\.\" becomes "\.\" first. Only
  // backslash forms are folded.
  while (StrFindText(joined, StrLit("\\.\\"), true) != kNothing) {
    joined = StrReplace(joined, StrLit("\\.\\"), StrLit("\\"), true);
  }
  return scope.Return(joined);
}

StrRef AppPath(uint16_t n) {
  StrAreaScope scope;
  ProcessEnv& env = CurrentProcessEnv();
  switch (n) {
    case kPathRun:
      return scope.Return(PushText(env.ProgramFolder()));
    case kPathDefault:
      return scope.Return(EnvItem(kEnvSearchPath));
    case kPathDataFolder:
      // The data folder is the folder the program runs in, whatever its name: the one that holds
      // the data files, the run state file and the log. (A fixed "data" folder beside the
      // documents would send the parameter file, the counters and the year close's copy of the
      // parameters out of a company's folder named otherwise.)
      return scope.Return(PushText(env.CurrentFolder()));
    case kPathDocs: {
      const StrRef docs = EnvItem(kEnvDocsFolder);
      if (!docs.empty()) return scope.Return(docs);
      return scope.Return(PushText(env.CurrentFolder()));
    }
    case kPathHelp: {
      const StrRef help = EnvItem(kEnvHelpFolder);
      if (!help.empty()) return scope.Return(help);
      return scope.Return(PathJoin(EnvItem(kEnvSearchPath), StrLit("Help")));
    }
    case kPathBackup:
      return scope.Return(PathJoin(EnvItem(kEnvDocsFolder), StrLit("Backups")));
    // The backup folder under the current folder, then subfolders named by the connection list's
    // first two fields (host, then database name).
    case kPathBackRel: {
      const StrRef backups = PathJoin(PushText(env.CurrentFolder()), StrLit("Backups"));
      const StrRef host = ListFieldValue(ListField(EnvItem(kEnvDatabase), ',', 1));
      const StrRef name = ListFieldValue(ListField(EnvItem(kEnvDatabase), ',', 2));
      return scope.Return(PathJoin(PathJoin(backups, host), name));
    }
    default:
      return scope.Return(StrLit(""));
  }
}

namespace {

// Every variable has one index: path variables first, then environment, then configuration.
constexpr int kEnvFirst = 7;
// The indices are 0-6 for path variables, 7-16 for environment variables and 17-27 for
// configuration variables, so each fits one bit of Expand's 32-bit mask.
constexpr int kConfigFirst = 17;
constexpr int kNoVariable = -1;

bool SameIgnoringCase(StrRef a, StrRef b) {
  if (a.len != b.len) return false;
  for (uint16_t i = 0; i < a.len; ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Environment names are tried as listed first, then field by field without regard to case.
int VariableIndex(StrRef name) {
  if (name.empty()) return kNoVariable;
  if (const uint16_t n = ListFind(kPathVariables, ',', name)) return n - 1;
  if (const uint16_t n = ListFind(kEnvironmentVariables, ',', name)) return kEnvFirst + n - 1;
  const uint16_t env_count = ListCount(kEnvironmentVariables, ',');
  for (uint16_t n = 1; n <= env_count; ++n) {
    if (SameIgnoringCase(ListField(kEnvironmentVariables, ',', n), name)) {
      return kEnvFirst + n - 1;
    }
  }
  if (const uint16_t n = ListFind(kConfigVariables, ',', name)) return kConfigFirst + n - 1;
  return kNoVariable;
}

// n counts from 1 in kConfigVariables. APNAME (n = 2) comes from AppPrefix, so its entry in kItems
// is never read. Fields 8-11 are fields 1-4 of the database connection list.
StrRef ConfigValue(int n) {
  StrAreaScope scope;
  constexpr uint16_t kItems[] = {
      kEnvCommandLine, 0, kEnvAppDescription, kEnvLanguage, kEnvSearchPath, kEnvDocsFolder,
      kEnvHelpFolder};
  if (n == 2) return scope.Return(AppPrefix());
  if (n <= 7) return scope.Return(EnvItem(kItems[n - 1]));
  // DATABASE_HOST .. DATABASE_PASSW: the fields of the connection list.
  return scope.Return(ListFieldValue(ListField(EnvItem(kEnvDatabase), ',', n - 7)));
}

// Turns an index from VariableIndex back into its value: AppPath counts from 1, the other lists
// from their first index.
StrRef VariableValue(int index) {
  StrAreaScope scope;
  if (index < kEnvFirst) return scope.Return(AppPath(static_cast<uint16_t>(index + 1)));
  if (index < kConfigFirst) {
    return scope.Return(EnvironmentVariable(
        ListField(kEnvironmentVariables, ',', static_cast<uint16_t>(index - kEnvFirst + 1))));
  }
  return scope.Return(ConfigValue(index - kConfigFirst + 1));
}

// One left-to-right pass over `text`; `blocked` holds the variables whose value is being
// expanded, which stay as written.
StrRef Expand(StrRef text, uint32_t blocked) {
  StrAreaScope scope;
  StrRef out = StrLit("");
  uint16_t pos = 0;
  while (true) {
    const uint16_t open = StrFindChar(text, pos, '%', true);
    if (open == kNothing) break;
    const uint16_t close = StrFindChar(text, open + 1u, '%', true);
    if (close == kNothing) break;
    const int index = VariableIndex(StrSub(text, open + 1, close - open - 1));
    StrRef value = StrLit("");
    if (index != kNoVariable && (blocked & (1u << index))) {
      value = StrSub(text, open, close - open + 1);
    } else if (index != kNoVariable) {
      value = Expand(VariableValue(index), blocked | (1u << index));
    }
    if (value.IsStatus()) return scope.Return(value);
    Status status = StrConcat(out, StrSub(text, pos, open - pos));
    if (status.ok()) status = StrConcat(StrAreaTop(), value);
    if (!status.ok()) return scope.Return(StrError(status));
    // The output so far is moved down to the scope's mark, so each round's temporaries are dropped
    // and the area holds only the result.
    out = StrAreaReturn(scope.mark(), StrAreaTop());
    if (out.IsStatus()) return scope.Return(out);
    pos = close + 1;
  }
  const Status status = StrConcat(out, StrSub(text, pos, -1));
  if (!status.ok()) return scope.Return(StrError(status));
  return scope.Return(StrAreaTop());
}

}  // namespace

// A variable the process environment lacks gives the empty string.
StrRef EnvironmentVariable(StrRef name) {
  if (name.IsStatus()) return name;
  std::string value;
  if (!CurrentProcessEnv().Variable(name.view(), &value)) value.clear();
  return PushText(value);
}

StrRef ExpandPathVars(StrRef text) {
  if (text.IsStatus()) return text;
  return Expand(text, 0);
}

}  // namespace engine
