// The two passes of the procedure compiler (lines, then targets and blocks), the keyword table
// and the compiled records of table 10.
#include "engine/proc/procedure_compiler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/core/value_tables.h"

namespace engine {

namespace {

// The keywords in the order of their numbers (1 first), NUL-separated.
constexpr char kKeywordTable[] =
    "GOTO\0GOSUB\0CALL\0RETURN\0ENDIF\0LOOP\0LOOP_WHILE\0LOOP_UNTIL\0ELSE\0IF\0IF_TRUE\0DO_WHILE\0"
    "IF_FALSE\0DO_UNTIL\0DO\0DEF_FN\0LOCALVARS\0END\0ACCEPT\0BOUNDS\0COLOR\0CONNECT\0DEVICE\0"
    "DLOCATE\0DPRINT\0ENDDEVICE\0EXPORT\0FILESELECT\0IMPORT\0KILL\0LOADSTRUCT\0LOCATE\0MESSAGE\0"
    "PRINT\0SHELL\0READ\0REMOTE\0REPORT\0DOCPRINT\0WAIT\0WINMENU\0WINOPEN\0WINCLOSE\0WINSELECT\0"
    "WINPROG\0RC_DELETE\0RC_INSERT\0RC_UPDATE\0RC_WRITE\0FILESTRUCT\0FILESCAN\0STATSTEPS\0SYSTEM";
// The length leaves out the literal's final NUL, and field n of this NUL-separated list is keyword
// n.
constexpr StrRef kKeywords{kKeywordTable, sizeof kKeywordTable - 1};

// The %s slots take the label and the 1-based statement number; the statement number counts only
// lines that made a statement.
constexpr StrRef kLabelMissing =
    StrLit("\r\nLabel '%s' not found, in line %s (blank and comment lines not counted)");
constexpr StrRef kCloserAlone = StrLit(
    "\r\nThe end of a condition or loop (ENDIF, LOOP...) \r\nwithout its beginning, in line %s "
    "(blank and comment lines not counted)");
constexpr StrRef kOpenerAlone = StrLit(
    "\r\nA condition or loop without \r\nits end (ENDIF, LOOP...), in line %s (blank and comment "
    "lines not counted)");
constexpr StrRef kTooDeep =
    StrLit("\r\nMore than 16 nested blocks in line %s (blank and comment lines not counted)");
constexpr StrRef kTooManyLabels =
    StrLit("\r\nMore than 128 labels before line %s (blank and comment lines not counted)");
constexpr StrRef kTooManyFunctions =
    StrLit("\r\nMore than 128 functions before line %s (blank and comment lines not counted)");
constexpr StrRef kTooManyStatements = StrLit("\r\nMore than 65534 statements");
// A line whose first character is one of these is a comment.
constexpr StrRef kCommentStarts = StrLit(";#/");
constexpr char kLabelMark = ':';
constexpr char kNameSeparator = ',';
constexpr char kTextSeparator = '\0';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// By keyword number, ELSE lies in both ranges, so it closes the block before it and opens its own.
bool IsCloser(uint16_t keyword) { return keyword >= kKwEndIf && keyword <= kKwElse; }
bool IsOpener(uint16_t keyword) { return keyword >= kKwElse && keyword <= kKwDo; }

// A statement, label or function entry found by the first pass; texts are views into the source.
struct Pending {
  uint16_t keyword = 0;
  // Set only by the second pass.
  uint16_t target = 0;
  StrRef text;
};
struct NamedEntry {
  StrRef name;
  // The index the next statement will take; a label on the last line points one past the last
  // statement.
  uint16_t statement = 0;
};

struct Source {
  StrRef path;
  std::vector<Pending> statements;
  std::vector<NamedEntry> labels;
  std::vector<NamedEntry> functions;
};

// A compile failure: latched, and reported with the path followed by the message.
Status Failure(Status code, StrRef path, StrRef message) {
  // The latch records the compiler as the site; the detail is the path followed by the message, or
  // the path alone when they cannot be joined.
  LatchRecord(kLatchFirst, kSiteExecCompiler, code);
  StrAreaScope scope;
  const StrRef detail = StrConcat(path, message).ok() ? StrAreaTop() : path;
  return ReportStatus(code, detail);
}

// A failure of a statement: the message names it by its 1-based statement number.
Status FailureAt(Status code, StrRef path, StrRef format, size_t statement) {
  StrAreaScope scope;
  const StrRef message = StrFormat(kMaxStrLen, format, {static_cast<int64_t>(statement + 1)});
  return Failure(code, path, message.IsStatus() ? StrLit("") : message);
}

Status LabelMissing(StrRef path, StrRef label, size_t statement) {
  StrAreaScope scope;
  const StrRef message =
      StrFormat(kMaxStrLen, kLabelMissing, {label, static_cast<int64_t>(statement + 1)});
  return Failure(kSyntaxError, path, message.IsStatus() ? StrLit("") : message);
}

// Pass 1 on one trimmed line.
Status ReadLine(StrRef line, Source* source) {
  // Blank and comment lines make no statement, which is why the messages say they are not counted.
  if (line.empty() || StrFindChar(kCommentStarts, 0, line[0], true) != kNothing) return kOk;
  uint16_t word_end = 0;
  while (word_end < line.len && !IsBlank(line[word_end])) ++word_end;
  const StrRef word = StrMake(line.ptr, word_end);
  const StrRef rest = StrTrim(StrSub(line, word_end, -1), kTrimBoth);
  const auto next = static_cast<uint16_t>(source->statements.size());
  // The trimmed line is not empty, so the first word holds at least one character; ":start"
  // records the label "start".
  if (word[0] == kLabelMark) {
    if (source->labels.size() == kMaxLabels) {
      return FailureAt(kOutOfMemory, source->path, kTooManyLabels, next);
    }
    source->labels.push_back({StrSub(word, 1, -1), next});
    return kOk;
  }
  const uint16_t keyword = KeywordNumber(word);
  // DEF_FN makes no statement itself; it records the text after the keyword as the function's
  // name, starting at the next statement.
  if (keyword == kKwDefFn) {
    if (source->functions.size() == kMaxFunctions) {
      return FailureAt(kOutOfMemory, source->path, kTooManyFunctions, next);
    }
    source->functions.push_back({rest, next});
    return kOk;
  }
  // The count stops before an index could equal kNothing, the value used elsewhere to mean "no
  // statement".
  if (next == kNothing) return Failure(kOutOfMemory, source->path, kTooManyStatements);
  // An expression line keeps the whole line, as its first word belongs to the expression; others
  // keep the text after the keyword.
  source->statements.push_back({keyword, 0, keyword == kKwExpression ? line : rest});
  return kOk;
}

Status ReadLines(StrRef text, Source* source) {
  size_t pos = 0;
  while (pos < text.len) {
    size_t end = pos;
    while (end < text.len && text[end] != '\r' && text[end] != '\n') ++end;
    Status status = ReadLine(StrTrim(StrMake(text.ptr + pos, end - pos), kTrimBoth), source);
    if (!status.ok()) return status;
    // CR, LF and CRLF each end one line; "\n\r" gives an empty line between, which is then
    // skipped.
    if (end < text.len && text[end] == '\r') ++end;
    if (end < text.len && text[end] == '\n') ++end;
    pos = end;
  }
  return kOk;
}

// Pass 2: jump targets and blocks.
Status ResolveTargets(Source* source) {
  std::vector<uint16_t> open;
  for (size_t i = 0; i < source->statements.size(); ++i) {
    Pending& s = source->statements[i];
    const auto index = static_cast<uint16_t>(i);
    // Label names are compared exactly, case included, and the first label with the name wins.
    if (s.keyword == kKwGoto || s.keyword == kKwGosub) {
      const auto label =
          std::find_if(source->labels.begin(), source->labels.end(),
                       [&](const NamedEntry& entry) { return entry.name.view() == s.text.view(); });
      if (label == source->labels.end()) {
        return LabelMissing(source->path, s.text, i);
      }
      s.target = label->statement;
    }
    // A closer points back to its opener, and the opener jumps past the closer. With IF at 2, ELSE
    // at 4, ENDIF at 5: IF gets 5, ELSE gets 2 and then 6, ENDIF gets 4.
    if (IsCloser(s.keyword)) {
      if (open.empty()) return FailureAt(kSyntaxError, source->path, kCloserAlone, i);
      source->statements[open.back()].target = index + 1;
      s.target = open.back();
      open.pop_back();
    }
    if (IsOpener(s.keyword)) {
      // Opens beyond kMaxBlockDepth nested blocks are refused.
      if (open.size() == kMaxBlockDepth) {
        return FailureAt(kOutOfMemory, source->path, kTooDeep, i);
      }
      open.push_back(index);
    }
  }
  // An opener without a closer would have nowhere to jump.
  if (!open.empty()) return FailureAt(kSyntaxError, source->path, kOpenerAlone, open.back());
  return kOk;
}

// Copies what the passes found into one block and appends the record to table 10; *size
// receives the block's size.
Status Store(const Source& source, uint16_t* number, size_t* stored_size) {
  // Each text takes its length plus one NUL; function names are comma-joined with no trailing
  // comma. For example, "f" and "gg" give 5, less 1, for "f,gg".
  size_t texts_length = 0;
  for (const Pending& s : source.statements) texts_length += s.text.len + 1u;
  size_t names_length = 0;
  for (const NamedEntry& f : source.functions) names_length += f.name.len + 1u;
  if (names_length > 0) --names_length;
  // The text offsets are held in 16 bits, so the texts are limited to kMaxStrLen.
  if (texts_length > kMaxStrLen) return Failure(kStringTooLong, source.path, StrLit(""));

  // The sites come first, where the block's alignment suits them; zeroed, they keep nothing.
  const size_t sites_size = source.statements.size() * sizeof(EvalSite);
  const size_t statements_size = source.statements.size() * sizeof(Statement);
  const size_t starts_size = source.functions.size() * sizeof(uint16_t);
  // The block holds sites, statements, function starts, names, texts and one extra byte; because
  // the block is zeroed, that byte ends the texts with a NUL.
  const size_t size = sites_size + statements_size + starts_size + names_length + texts_length + 1;
  auto* block = static_cast<char*>(BlockAllocZero(kTagProcedures, static_cast<uint32_t>(size)));
  if (!block) return Failure(kOutOfMemory, source.path, StrLit(""));

  CompiledProcedure record;
  record.block = block;
  record.sites = reinterpret_cast<EvalSite*>(block);
  block += sites_size;
  auto* statements = reinterpret_cast<Statement*>(block);
  auto* starts = reinterpret_cast<uint16_t*>(block + statements_size);
  char* names = block + statements_size + starts_size;
  char* texts = names + names_length;
  size_t at = 0;
  for (size_t i = 0; i < source.statements.size(); ++i) {
    const Pending& s = source.statements[i];
    // Each entry holds its keyword, its jump target, and the offset and length of its text in the
    // texts area.
    statements[i] = {s.keyword, s.target, static_cast<uint16_t>(at), s.text.len};
    std::memcpy(texts + at, s.text.ptr, s.text.len);
    at += s.text.len;
    texts[at++] = kTextSeparator;
  }
  at = 0;
  for (size_t i = 0; i < source.functions.size(); ++i) {
    const NamedEntry& f = source.functions[i];
    starts[i] = f.statement;
    if (i > 0) names[at++] = kNameSeparator;
    std::memcpy(names + at, f.name.ptr, f.name.len);
    at += f.name.len;
  }
  record.statements = statements;
  record.function_starts = starts;
  record.function_names = names;
  record.texts = texts;
  record.statement_count = static_cast<uint16_t>(source.statements.size());
  record.function_count = static_cast<uint16_t>(source.functions.size());
  record.function_names_length = static_cast<uint16_t>(names_length);
  record.texts_length = static_cast<uint16_t>(texts_length);

  // The record is appended as the next procedure number; if that fails, the block is released so
  // nothing is left behind.
  const uint16_t next = ProcedureCount();
  if (!TableSet(kTableProcedures, next, &record, sizeof record)) {
    BlockRelease(kTagProcedures, record.block);
    return Failure(kInternalError, source.path, StrLit(""));
  }
  *number = next;
  *stored_size = size;
  return kOk;
}

// Blocks of the procedures that runs are executing, once per active run.
// What this file keeps between calls, a part of the current engine.
// A compiled procedure kept while ProcedureFilesKept scopes live: its file as found, a copy of
// its block and its record, whose parts are given by their offsets in the block.
struct KeptProcedure {
  // The offsets let StoreKept rebuild the record's pointers inside a fresh copy of the block.
  std::string found;
  std::string bytes;
  CompiledProcedure record;
  size_t sites_at = 0;
  size_t statements_at = 0;
  size_t starts_at = 0;
  size_t names_at = 0;
  size_t texts_at = 0;
};

struct ProcedureCompilerState {
  // Blocks of procedures being run; a block appears once per entry, so a recursive run lists it
  // more than once.
  std::vector<const void*> active;
  // While ProcedureFilesKept scopes live: the procedures compiled, by their paths as given.
  int keep_files = 0;
  std::map<std::string, KeptProcedure> kept;
};

ProcedureCompilerState& S() { return EnginePart<ProcedureCompilerState>(); }

size_t OffsetIn(const void* block, const void* part) {
  return static_cast<size_t>(static_cast<const char*>(part) - static_cast<const char*>(block));
}

// Keeps a copy of procedure `number`, compiled from `found`, whose block is `size` bytes.
void Keep(const std::string& path, StrRef found, uint16_t number, size_t size) {
  // The map key is the path as given, so only a later compile with the same spelling is served
  // from the copy. The copy is taken right after Store, while the sites are still zeroed.
  CompiledProcedure record;
  if (!ProcedureGet(number, &record)) return;
  KeptProcedure kept;
  kept.found = std::string(found.view());
  kept.bytes.assign(static_cast<const char*>(record.block), size);
  kept.record = record;
  kept.sites_at = OffsetIn(record.block, record.sites);
  kept.statements_at = OffsetIn(record.block, record.statements);
  kept.starts_at = OffsetIn(record.block, record.function_starts);
  kept.names_at = OffsetIn(record.block, record.function_names);
  kept.texts_at = OffsetIn(record.block, record.texts);
  S().kept[path] = std::move(kept);
}

// Appends to table 10 a procedure made from a kept copy, as its compile would have made it.
Status StoreKept(const KeptProcedure& kept, uint16_t* number) {
  auto* block =
      static_cast<char*>(BlockAllocZero(kTagProcedures, static_cast<uint32_t>(kept.bytes.size())));
  if (!block) return Failure(kOutOfMemory, StrView(kept.found), StrLit(""));
  // Each use gets its own block, so freeing one compiled copy leaves the kept bytes and other
  // copies untouched.
  std::memcpy(block, kept.bytes.data(), kept.bytes.size());
  CompiledProcedure record = kept.record;
  record.block = block;
  record.sites = reinterpret_cast<EvalSite*>(block + kept.sites_at);
  record.statements = reinterpret_cast<const Statement*>(block + kept.statements_at);
  record.function_starts = reinterpret_cast<const uint16_t*>(block + kept.starts_at);
  record.function_names = block + kept.names_at;
  record.texts = block + kept.texts_at;
  const uint16_t next = ProcedureCount();
  if (!TableSet(kTableProcedures, next, &record, sizeof record)) {
    BlockRelease(kTagProcedures, block);
    return Failure(kInternalError, StrView(kept.found), StrLit(""));
  }
  *number = next;
  return kOk;
}

}  // namespace

// ---- Keywords ----------------------------------------------------------------------------

StrRef KeywordName(uint16_t keyword) {
  // The expression pseudo-keyword and numbers past the table have no name.
  if (keyword == kKwExpression || keyword > kKeywordCount) return StrLit("");
  return ListField(kKeywords, kTextSeparator, keyword);
}

uint16_t KeywordNumber(StrRef word) {
  if (word.IsStatus() || word.empty()) return kKwExpression;
  // Every line compiled looks its first word up: the table's words by their numbers, made once.
  static const std::unordered_map<std::string_view, uint16_t> numbers = [] {
    std::unordered_map<std::string_view, uint16_t> made;
    for (uint16_t n = 1; n <= kKeywordCount; ++n) made.emplace(KeywordName(n).view(), n);
    return made;
  }();
  const auto exact = numbers.find(word.view());
  if (exact != numbers.end()) return exact->second;
  StrAreaScope scope;
  // The exact match is tried first; otherwise "goto" matches GOTO via its uppercase form. Any
  // other word is an expression.
  const auto upper = numbers.find(StrUpper(word).view());
  return upper != numbers.end() ? upper->second : uint16_t{kKwExpression};
}

StrRef ProcedureKeywords() { return kKeywords; }

// ---- Compiled procedures -----------------------------------------------------------------

uint16_t CompiledProcedure::FunctionStart(StrRef name) const {
  // ListFind gives a 1-based position, with 0 meaning the name is not in the list.
  const uint16_t position = ListFind(FunctionNames(), kNameSeparator, name);
  return position == 0 ? kNothing : function_starts[position - 1];
}

Status ProcedureCompile(StrRef path, uint16_t* number) {
  *number = kNothing;
  if (path.IsStatus()) return StrCheck(path);
  StrAreaScope scope;
  const std::string given(path.view());
  if (S().keep_files > 0) {
    const auto kept = S().kept.find(given);
    if (kept != S().kept.end()) return StoreKept(kept->second, number);
  }
  const StrRef found = FileFindOnPath(path);
  if (found.IsStatus()) return Failure(kFileNotFound, path, StrLit(""));
  const StrRef text = FileReadAll(found, 0, kReadToEnd);
  // A read error other than "file not found" is reported with its own code; a missing or empty
  // file counts as not found.
  if (text.IsStatus() && StrCheck(text) != kFileNotFound) {
    return Failure(StrCheck(text), found, StrLit(""));
  }
  if (text.IsStatus() || text.empty()) return Failure(kFileNotFound, found, StrLit(""));
  Source source;
  source.path = found;
  Status status = ReadLines(text, &source);
  if (status.ok()) status = ResolveTargets(&source);
  size_t size = 0;
  if (status.ok()) status = Store(source, number, &size);
  // A copy is kept only while some ProcedureFilesKept scope is alive.
  if (status.ok() && S().keep_files > 0) Keep(given, found, *number, size);
  return status;
}

ProcedureFilesKept::ProcedureFilesKept() { ++S().keep_files; }

ProcedureFilesKept::~ProcedureFilesKept() {
  // Scopes may nest; the copies are dropped only when the outermost one ends.
  if (--S().keep_files == 0) S().kept.clear();
}

Status ProcedureFree(uint16_t number) {
  CompiledProcedure record;
  if (!ProcedureGet(number, &record)) return kInternalError;
  // A procedure whose block is being run is refused, so a run never executes a released block.
  if (std::find(S().active.begin(), S().active.end(), record.block) != S().active.end()) {
    return kInternalError;
  }
  const Status freed = BlockFree(kTagProcedures, record.block);
  const Status removed = TableRemove(kTableProcedures, number);
  // If both steps fail, the status of freeing the block is the one returned.
  return freed.ok() ? removed : freed;
}

void ProceduresFreeAll() {
  // The active list is emptied first, so no procedure is refused; freeing runs from the newest and
  // stops at the first failure.
  S().active.clear();
  while (ProcedureCount() > 0) {
    if (!ProcedureFree(ProcedureCount() - 1).ok()) break;
  }
}

uint16_t ProcedureCount() {
  return static_cast<uint16_t>(TableInfo(kTableProcedures, kTableInfoCount));
}

bool ProcedureGet(uint16_t number, CompiledProcedure* procedure) {
  const void* element = TableGet(kTableProcedures, number);
  if (!element) return false;
  std::memcpy(procedure, element, sizeof *procedure);
  return true;
}

bool ProcedureFindFunction(StrRef name, uint16_t* number, uint16_t* start) {
  CompiledProcedure record;
  // The search runs from the newest procedure, so a later definition of a name hides an earlier
  // one.
  for (uint16_t n = ProcedureCount(); n-- > 0;) {
    if (!ProcedureGet(n, &record)) continue;
    const uint16_t at = record.FunctionStart(name);
    if (at != kNothing) {
      *number = n;
      *start = at;
      return true;
    }
  }
  return false;
}

void ProcedureEnter(const void* block) { S().active.push_back(block); }

void ProcedureLeave(const void* block) {
  // The newest matching entry is removed, so nested entries of one block unwind in order; an
  // unknown block is ignored.
  const auto it = std::find(S().active.rbegin(), S().active.rend(), block);
  if (it != S().active.rend()) S().active.erase(std::next(it).base());
}

}  // namespace engine
