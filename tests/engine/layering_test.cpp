// The shape of the source tree: every include inside the engine points down the chain
// core < lang < {data, ui} < proc < {output, transfer} < record_windows < shell (folders of one
// rank do not include each other), no source file passes 800 lines, and files are reached only
// through the engine's file system (the platform's calls stay in the *_posix.cpp files).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The limit counts '\n' bytes and is checked with EXPECT_LE, so a file of exactly 800 line ends
// passes, and a last line without a line end is not counted.
constexpr size_t kMaxLines = 800;

// One top-level folder of the engine and its rank: an include may only go to a folder of lower
// rank or stay in its own folder.
struct Layer {
  const char* folder;
  int rank;
};

// data and ui share rank 2, and output and transfer share rank 4, so each pair may not include the
// other. A folder missing here makes FindLayer return null.
constexpr Layer kLayers[] = {
    {"core", 0},   {"lang", 1},     {"data", 2},           {"ui", 2},    {"proc", 3},
    {"output", 4}, {"transfer", 4}, {"record_windows", 5}, {"shell", 6},
};

// Exact, case-sensitive match on the folder name; nullptr for any folder not in kLayers.
const Layer* FindLayer(const std::string& folder) {
  for (const Layer& layer : kLayers) {
    if (folder == layer.folder) return &layer;
  }
  return nullptr;
}

// Only .cpp and .h count; files with any other extension are skipped by every scan below.
bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h";
}

// Regular files only, found recursively; sorted because directory iteration order is unspecified,
// so failures come out in the same order on every run.
std::vector<fs::path> SourcesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The file a line includes in quotes ("#include \"x.h\""); false for any other line.
bool QuotedInclude(const std::string& line, std::string* name) {
  // Blanks and tabs are allowed before '#', after it, and before the quote, so "  #  include
  // \"engine/core/a.h\"" yields engine/core/a.h; an angle-bracket include fails at the quote
  // check.
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return false;
  const size_t end = line.find('"', i + 1);
  if (end == std::string::npos) return false;
  *name = line.substr(i + 1, end - i - 1);
  return true;
}

// The folder of an engine header named by its path from the repository root
// ("engine/<folder>/<name>.h"); false for any other name.
bool EngineHeaderFolder(const std::string& include, std::string* folder) {
  // Accepts "engine/", a non-empty folder, then a name of lower-case letters, digits, '_' and '.'
  // ending in ".h". A further '/' is not in that set, so subfolder paths are refused. For example,
  // "engine/ui/window_host.h" gives folder "ui", while "engine/core/Str.h" is refused for its
  // capital.
  const std::string prefix = "engine/";
  if (include.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t slash = include.find('/', prefix.size());
  if (slash == std::string::npos || slash == prefix.size()) return false;
  const std::string file = include.substr(slash + 1);
  // At least one character must come before ".h".
  if (file.size() < 3 || file.compare(file.size() - 2, 2, ".h") != 0) return false;
  if (file.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") != std::string::npos) {
    return false;
  }
  *folder = include.substr(prefix.size(), slash - prefix.size());
  return true;
}

// What is wrong with `include` (a quoted include of a file in folder `from` of the engine); the
// empty text when it points down the chain or stays in its folder.
std::string IncludeFault(const std::string& from, const std::string& include) {
  // The checks run in this order: the name's shape, then the target folder, then the same folder,
  // then the ranks. `from` must be a folder in kLayers, because source is dereferenced without a
  // check. For example, output (4) including transfer (4) is the same rank, and ui (2) including
  // record_windows (5) points up.
  std::string to;
  if (!EngineHeaderFolder(include, &to)) {
    return "is not an engine header named by its path from the repository root";
  }
  const Layer* source = FindLayer(from);
  const Layer* target = FindLayer(to);
  if (!target) return "names a folder outside the chain";
  if (to == from) return "";
  if (target->rank < source->rank) return "";
  return target->rank == source->rank ? "reaches across to a folder of the same rank"
                                      : "points up the chain";
}

// Only whether the fault text is empty is compared, not which fault is returned.
TEST(LayeringTest, TheRulesTellDownwardIncludesFromTheOthers) {
  const struct {
    const char* from;
    const char* include;
    bool allowed;
  } cases[] = {
      {"lang", "engine/core/str_ref.h", true},
      {"shell", "engine/ui/window_host.h", true},
      {"ui", "engine/ui/window_model.h", true},
      {"core", "engine/lang/dates.h", false},
      {"data", "engine/ui/progress_window.h", false},
      {"ui", "engine/data/dictionary.h", false},
      {"proc", "engine/shell/hooks.h", false},
      {"output", "engine/transfer/x.h", false},
      {"record_windows", "engine/data/record_keys.h", true},
      {"record_windows", "engine/output/print_commands.h", true},
      {"record_windows", "engine/ui/forms.h", true},
      {"shell", "engine/record_windows/documents.h", true},
      {"ui", "engine/record_windows/documents.h", false},
      {"transfer", "engine/record_windows/maintenance.h", false},
      {"record_windows", "engine/shell/task_line.h", false},
      {"core", "window_model.h", false},
      {"data", "ledger/ledger_module.h", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.include);
    EXPECT_EQ(IncludeFault(c.from, c.include).empty(), c.allowed);
  }
}

TEST(LayeringTest, EveryIncludeInTheEnginePointsDownTheChain) {
  // ORVENDAL_SOURCE_DIR has to be supplied by the build as the repository root path.
  const fs::path engine = fs::path(ORVENDAL_SOURCE_DIR) / "engine";
  size_t includes = 0;
  for (const fs::path& file : SourcesUnder(engine)) {
    // The folder is the first path component under engine, so engine/ui/a/b.h belongs to ui. A
    // file lying directly in engine yields its own name and fails the assert.
    const std::string folder = fs::relative(file, engine).begin()->string();
    // ASSERT ends the whole test at the first file outside the chain.
    ASSERT_NE(FindLayer(folder), nullptr) << file << " lies in a folder outside the chain";
    std::ifstream in(file);
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
      std::string include;
      if (!QuotedInclude(line, &include)) continue;
      ++includes;
      const std::string fault = IncludeFault(folder, include);
      EXPECT_TRUE(fault.empty()) << fs::relative(file, engine.parent_path()).string() << ":"
                                 << number << ": " << include << " " << fault;
    }
  }
  // Guards against a wrong root, where no include would be read and the test would pass with
  // nothing checked.
  EXPECT_GT(includes, 0u) << "no include was read under " << engine;
}

// The platform call on a line of code in `file` (a path from the repository root) that should go
// through the engine's file system; the empty text when there is none. Comments are not code.
std::string PlatformFileCall(const std::string& file, const std::string& line) {
  // Whole-line comments are skipped. Otherwise only the text before the first "//" is checked,
  // which also cuts a line at a "//" inside a string literal.
  const size_t code = line.find_first_not_of(" \t");
  if (code == std::string::npos || line.compare(code, 2, "//") == 0) return "";
  const std::string text = line.substr(0, line.find("//"));
  // Ten is the length of "_posix.cpp"; the size must exceed it, so a bare "_posix.cpp" is not
  // exempt.
  const bool platform = file.size() > 10 && file.compare(file.size() - 10, 10, "_posix.cpp") == 0;
  if (platform) return "";
  // Naming the POSIX header is reported anywhere outside engine/core/, including files in ledger
  // or billing.
  if (text.find("engine/core/file_system_posix.h") != std::string::npos &&
      file.compare(0, 12, "engine/core/") != 0) {
    return "file_system_posix.h";
  }
  // These are plain substring matches, and the first one found in list order is returned;
  // "std::filesystem::rename" reports "std::filesystem".
  for (const char* call : {"std::filesystem", "<filesystem>", "<fstream>", "::stat(", "::lstat(",
                           "fopen(", "::open(", "::rename(", "::unlink(", "::mkdir(", "opendir(",
                           "HPDF_SaveToFile", "HPDF_LoadPngImageFromFile"}) {
    if (text.find(call) != std::string::npos) return call;
  }
  return "";
}

// In the last case, the "::rename(" after "//" is cut off and never seen.
TEST(LayeringTest, TheFileRuleTellsPlatformCallsFromTheEngines) {
  const struct {
    const char* file;
    const char* line;
    const char* call;
  } cases[] = {
      {"engine/shell/copy_task.cpp", "  fs::copy_file(a, b); std::filesystem::rename(a, b);",
       "std::filesystem"},
      {"engine/shell/copy_task.cpp", "  if (::stat(path.c_str(), &st) != 0) return {};", "::stat("},
      {"ledger/year_close.cpp", "#include \"engine/core/file_system_posix.h\"",
       "file_system_posix.h"},
      {"engine/output/pdf_pages.cpp", "  HPDF_SaveToFile(doc, name);", "HPDF_SaveToFile"},
      {"billing/counters.cpp", "  FILE* f = fopen(name, \"rb\");", "fopen("},
      {"engine/core/streams.cpp", "#include \"engine/core/file_system_posix.h\"", ""},
      {"engine/core/file_system_posix.cpp", "  fd = ::open(path.c_str(), flags, 0666);", ""},
      {"engine/shell/copy_task.cpp", "  // ::rename(a, b) is not called here", ""},
      {"engine/shell/copy_task.cpp", "  status = fs.Rename(from, to);  // not ::rename(", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.line);
    EXPECT_EQ(PlatformFileCall(c.file, c.line), c.call);
  }
}

TEST(LayeringTest, FilesAreReachedOnlyThroughTheEnginesFileSystem) {
  const fs::path root(ORVENDAL_SOURCE_DIR);
  size_t lines = 0;
  // tests and bench are not scanned, so this file's own std::filesystem and <fstream> use is not
  // checked. A missing folder is skipped.
  for (const char* folder : {"engine", "modules", "ledger", "billing"}) {
    if (!fs::exists(root / folder)) continue;
    for (const fs::path& file : SourcesUnder(root / folder)) {
      const std::string name = fs::relative(file, root).string();
      std::ifstream in(file);
      std::string line;
      // lines counts every line read in every file, for the check at the end.
      for (size_t number = 1; std::getline(in, line); ++number, ++lines) {
        const std::string call = PlatformFileCall(name, line);
        EXPECT_TRUE(call.empty()) << name << ":" << number << ": " << call
                                  << " outside a *_posix.cpp file: use the engine's FileSystem";
      }
    }
  }
  // Fails when no folder existed or every file was empty.
  EXPECT_GT(lines, 0u);
}

TEST(LayeringTest, NoSourceFilePassesTheSizeLimit) {
  const fs::path root(ORVENDAL_SOURCE_DIR);
  // Unlike the file-call rule, the size limit also covers tests and bench.
  for (const char* folder : {"engine", "modules", "ledger", "billing", "tests", "bench"}) {
    if (!fs::exists(root / folder)) continue;
    for (const fs::path& file : SourcesUnder(root / folder)) {
      std::ifstream in(file);
      // Counting '\n' bytes means a file of 801 lines whose last line has no line end reads as 800
      // and passes.
      const size_t lines = static_cast<size_t>(
          std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
      EXPECT_LE(lines, kMaxLines) << fs::relative(file, root).string() << " has " << lines
                                  << " lines: split it by concern";
    }
  }
}

}  // namespace
