// Definition files, the definition stack and task parameters.
#include "engine/lang/definitions.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"

namespace engine {

namespace {
const TaskWindowTexts* g_window_texts = nullptr;
}  // namespace

void SetTaskWindowTexts(const TaskWindowTexts* texts) { g_window_texts = texts; }

StrRef TaskWindowParams() {
  return g_window_texts && g_window_texts->params ? g_window_texts->params() : StrLit("");
}

StrRef WindowDefinitionText() {
  return g_window_texts && g_window_texts->definition ? g_window_texts->definition() : StrLit("");
}

// A name that is already a status passes through unchanged. The extension is field `type` of
// kDefinitionTypes, so types 4 and 5 both give "DAT". The scope keeps only the joined result on
// the area.
StrRef DefFileName(StrRef name, uint16_t type) {
  if (name.IsStatus()) return name;
  StrAreaScope scope;
  return scope.Return(StrJoin(name, '.', ListField(kDefinitionTypes, ',', type)));
}

namespace {

// Where a type keeps the record type of a line and where the line's text starts.
struct RecordLayout {
  // The column of the record type's first digit.
  uint16_t start = 0;
  // The number of record-type columns. With 0, every line has record type 0 and its text is the
  // whole line.
  uint16_t length = 0;  // 0: no record type
  // The column where the line's text begins. PDC keeps 0 here, so its text still holds the record
  // digits.
  uint16_t text = 0;
  // Drops the line's last character from its text. For PAN this is the quote that closes the line
  // opened by LinePrefix.
  bool drop_last = false;
};

// Example: the PAN line "12Hello" (with a quote before and after) has its record type in columns 1
// and 2, which gives 12. Its text starts at column 3 and loses the closing quote, which leaves
// Hello.
RecordLayout LayoutOf(uint16_t type) {
  switch (type) {
    case kDefPpn:
      return {0, 2, 3, false};
    case kDefPan:
      return {1, 2, 3, true};
    case kDefStp:
      return {0, 4, 5, false};
    case kDefDat:
      return {0, 2, 2, false};
    case kDefPdc:
      return {0, 5, 0, false};
    default:
      return {};
  }
}

}  // namespace

uint16_t LineRecordType(uint16_t type, StrRef line) {
  const RecordLayout layout = LayoutOf(type);
  uint32_t value = 0;
  // Blanks, and columns past the line's end, count as zero digits. So for PPN, " 7" gives 7, while
  // "7" on its own gives 70. The first other character ends the number with the digits read so
  // far.
  for (uint16_t i = layout.start; i < layout.start + layout.length; ++i) {
    const char c = i < line.len ? line[i] : ' ';
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint32_t>(c - '0');
    } else if (c == ' ') {
      value *= 10;
    } else {
      break;
    }
  }
  return static_cast<uint16_t>(value);
}

StrRef LineRecordText(uint16_t type, StrRef line) {
  const RecordLayout layout = LayoutOf(type);
  StrRef text = StrSub(line, layout.text, -1);
  if (layout.drop_last && text.len > 0) --text.len;
  return text;
}

namespace {

// The files the definitions on the stack were read from, by the stack depth they were pushed at.
struct DefinitionSourceEntry {
  // The stack's count right after the push. The entry for the top definition therefore has a depth
  // equal to SlotCount.
  uint16_t depth;
  std::string path;
};
// What this file keeps between calls, a part of the current engine.
struct DefinitionsState {
  std::vector<DefinitionSourceEntry> sources;
};

DefinitionsState& S() { return EnginePart<DefinitionsState>(); }

// Entries stay in increasing depth order, because each push first forgets the entries at its depth
// and deeper. Popping from the back is therefore enough.
void ForgetSourcesFrom(uint16_t depth) {
  while (!S().sources.empty() && S().sources.back().depth >= depth) S().sources.pop_back();
}

}  // namespace

Status ReadDefinition(StrRef name, uint16_t record, uint16_t type, char separator) {
  if (name.IsStatus()) return StrCheck(name);
  StrAreaScope scope;
  const StrRef found = FileFindOnPath(name);
  if (found.IsStatus()) return ReportStatus(kFileNotFound, name);
  const StrRef content = FileReadAll(found, 0, kReadToEnd);
  if (content.IsStatus()) return ReportStatus(StrCheck(content), found);
  // The joined text is never longer than the file.
  Status status = StrAreaAlloc(content.len);
  if (!status.ok()) return status;
  // The lines are written straight into the block just allocated on top of the area.
  char* out = StrWritable(StrAreaTop());
  uint16_t used = 0;
  bool any = false;
  uint16_t pos = 0;
  // Lines end at LF, and a trailing CR is stripped. A last line without LF still counts. A file
  // that ends in LF adds no empty line, because pos reaches the end.
  while (pos < content.len) {
    uint16_t end = StrFindChar(content, pos, '\n', true);
    const uint16_t next = end == kNothing ? content.len : end + 1;
    if (end == kNothing) end = content.len;
    StrRef line = StrSub(content, pos, end - pos);
    if (line.len > 0 && line[line.len - 1] == '\r') --line.len;
    pos = next;
    // With kAllRecords every line is joined, empty lines included, and keeps its record columns.
    if (record != kAllRecords) {
      if (LineRecordType(type, line) != record) continue;
      line = LineRecordText(type, line);
    }
    if (any) out[used++] = separator;
    for (const char c : line.view()) out[used++] = c;
    any = true;
  }
  // A file that exists but holds no line of that record type is reported like a missing one, with
  // the found path.
  if (record != kAllRecords && !any) return ReportStatus(kFileNotFound, found);
  status = SlotPush(kGroupDefinitionStack, StrMake(out, used));
  if (status.ok()) {
    // A stale entry at the new depth, left by a definition pushed otherwise, is replaced. When the
    // push fails, the list stays unchanged.
    ForgetSourcesFrom(SlotCount(kGroupDefinitionStack));
    S().sources.push_back({SlotCount(kGroupDefinitionStack), std::string(found.view())});
  }
  return status;
}

namespace {

// The text written in front of a queued line of record type `record`.
std::string LinePrefix(uint16_t type, uint16_t record) {
  // Example for record 7: PPN gives " 7 ", PAN gives a quote and " 7", and STP gives "   7 ". A
  // wider number is neither padded nor cut, so 123 gives "123 " for PPN.
  const std::string number = std::to_string(record);
  const auto right = [&number](size_t width) {
    return std::string(width > number.size() ? width - number.size() : 0, ' ') + number;
  };
  switch (type) {
    case kDefPpn:
      return right(2) + " ";
    case kDefPan:
      return "\"" + right(2);
    case kDefStp:
      return right(4) + " ";
    default:
      return number;
  }
}

}  // namespace

Status QueueDefinitionText(uint16_t type, StrRef text, uint16_t record) {
  if (text.IsStatus()) return StrCheck(text);
  const std::string prefix = LinePrefix(type, record);
  const uint16_t parts = ListCount(text, ':');
  for (uint16_t n = 1; n <= parts; ++n) {
    // One scope per part releases that part's temporaries. The line is built in a std::string
    // before it is pushed.
    StrAreaScope scope;
    const std::string line = prefix + std::string(StrUnquote(ListField(text, ':', n)).view());
    const Status status = SlotPush(kGroupQueueA, StrView(line));
    if (!status.ok()) return status;
  }
  return kOk;
}

Status ReplaceDefinitionRecord(StrRef name, uint16_t type, uint16_t record) {
  if (name.IsStatus()) return StrCheck(name);
  std::vector<std::string> queued;
  // The queue is emptied before the file is read, so it ends empty even when reading fails below.
  while (SlotCount(kGroupQueueA) > 0) {
    queued.emplace_back(SlotLast(kGroupQueueA).view());
    const Status popped = SlotPop(kGroupQueueA);
    if (!popped.ok()) return popped;
  }
  std::string old;
  {
    StrAreaScope scope;
    const StrRef content = FileReadAll(name, 0, kReadToEnd);
    // A missing file counts as empty. Any other read failure is reported with the path.
    if (content.IsStatus() && StrCheck(content) != kFileNotFound) {
      return ReportStatus(StrCheck(content), name);
    }
    if (!content.IsStatus()) old = content.view();
  }
  std::string out;
  bool written = false;
  bool dropped = false;
  const auto write_queued = [&] {
    for (const std::string& line : queued) out += line + "\r\n";
    written = true;
  };
  size_t pos = 0;
  while (pos < old.size()) {
    size_t end = old.find('\n', pos);
    if (end == std::string::npos) end = old.size();
    std::string_view line(old.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty last line is not copied.
    if (line.empty() && pos >= old.size()) break;
    const uint16_t line_record = LineRecordType(type, StrView(line));
    // Example for record 5 with lines of records 3, 5, 5 and 8: the 3 is copied and both 5s are
    // dropped. The queued lines go in before the 8. Without any 5, they would still go before the
    // 8, since 8 is greater than 5.
    if (line_record == record) {
      dropped = true;
      continue;
    }
    if (!written && (dropped || line_record > record)) write_queued();
    out.append(line);
    out += "\r\n";
  }
  if (!written) write_queued();
  // With nothing to write, a file that was absent or empty stays as it was; otherwise the file is
  // deleted.
  if (out.empty()) return old.empty() ? Status(kOk) : FileDelete(name);
  StrAreaScope scope;
  return FileWriteAll(name, kPosReplace, StrView(out));
}

StrRef DefinitionValue(StrRef key) {
  StrAreaScope scope;
  return scope.Return(ParamValue(SlotLast(kGroupDefinitionStack), key, kParamFieldValue));
}

// Forgetting entries at the current depth removes the source of the definition being popped.
Status DropDefinition() {
  ForgetSourcesFrom(SlotCount(kGroupDefinitionStack));
  return SlotPop(kGroupDefinitionStack);
}

StrRef DefinitionSource() {
  const uint16_t depth = SlotCount(kGroupDefinitionStack);
  // Entries deeper than the current depth belong to definitions popped by other means. The top
  // entry names the source only when its depth equals the current depth.
  ForgetSourcesFrom(depth + 1);
  const bool known = !S().sources.empty() && S().sources.back().depth == depth;
  return StrAreaPushCopy(StrView(known ? S().sources.back().path : std::string())).ok()
             ? StrAreaTop()
             : StrError(kOutOfMemory);
}

namespace {

// The name without a context prefix (a view of constant text).
StrRef BareParamName(uint16_t n) {
  // The ranges are in increasing base order, so the loop ends on the last range whose base is not
  // above n. For example, n = 12 gives field 2 of base 10, which is "SET$", and n = 1 gives
  // "MODULES$".
  const TaskParamRange* range = &kTaskParamRanges[0];
  for (const TaskParamRange& r : kTaskParamRanges) {
    if (r.base <= n) range = &r;
  }
  return ListField(StrView(range->names), ',', static_cast<uint16_t>(n - range->base));
}

// The value of the variable of that name with every '%' removed; the empty string when there
// is none.
StrRef VariableParam(StrRef name) {
  StrAreaScope scope;
  // For example, "INDEX%" is looked up as INDEX, while "MENU$" keeps its name.
  const StrRef var = StrReplace(name, StrLit("%"), StrLit(""), true);
  if (var.IsStatus() || !VarFind(var).found()) return scope.Return(StrLit(""));
  if (!VarPush(var).ok()) return scope.Return(StrLit(""));
  // VarPush leaves the value on top of the area. A number is turned into text.
  if (VarKindOf(var) == VarKind::kString) return scope.Return(StrAreaTop());
  return scope.Return(NumberToText(NumberAt(StrAreaTop())));
}

}  // namespace

StrRef TaskParamName(uint16_t n) {
  StrAreaScope scope;
  const StrRef name = BareParamName(n);
  const int16_t aux = SysWord(kSysAux);
  if (name.empty() || aux == 0) return scope.Return(name);
  const StrRef context =
      ListField(SlotGet(kGroupDiagnostics, kDiagContextNames), ',', static_cast<uint16_t>(aux));
  return scope.Return(StrFormat(384, StrLit("%s.%s"), {context, name}));
}

StrRef TaskParam(uint16_t n, uint16_t field) {
  StrAreaScope scope;
  const StrRef bare = BareParamName(n);
  if (bare.empty()) return scope.Return(StrLit(""));
  StrRef value = ParamCopy(TaskWindowParams(), TaskParamName(n));
  // kNothing means the name is absent from the parameter text. The bare name is tried only when a
  // prefix was added.
  if (StrCheck(value) == kNothing && SysWord(kSysAux) != 0) {
    value = ParamCopy(TaskWindowParams(), bare);
  }
  if (StrCheck(value) == kNothing) {
    // Names holding '(' such as IK$(1) never fall back to a variable, so they give the empty text.
    value = StrFindChar(bare, 0, '(', true) == kNothing ? VariableParam(bare) : StrLit("");
  }
  // Both 0 and kNothing keep the whole value.
  if (field != 0 && field != kNothing) value = ListField(value, ',', field);
  return scope.Return(value);
}

StrRef DefinitionParam(uint16_t n) {
  StrAreaScope scope;
  const StrRef name = TaskParamName(n);
  // As for a task's parameters: a name the context does not define is read without its prefix.
  if (SysWord(kSysAux) != 0 &&
      StrCheck(ParamCopy(SlotLast(kGroupDefinitionStack), name)) == kNothing) {
    return scope.Return(DefinitionValue(BareParamName(n)));
  }
  return scope.Return(DefinitionValue(name));
}

}  // namespace engine
