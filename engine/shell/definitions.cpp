// Definition files, the definition stack and task parameters.
#include "engine/shell/definitions.h"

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
#include "engine/shell/task_entries.h"

namespace engine {

// A name that already carries a status is passed back unchanged; otherwise the result is the name,
// a dot and the type's entry from the comma list kDefinitionTypes.
StrRef DefFileName(StrRef name, uint16_t type) {
  if (name.IsStatus()) return name;
  StrAreaScope scope;
  return scope.Return(StrJoin(name, '.', ListField(kDefinitionTypes, ',', type)));
}

namespace {

// Where a type keeps the record type of a line and where the line's text starts.
struct RecordLayout {
  // Column where the record type's digits start.
  uint16_t start = 0;
  uint16_t length = 0;  // 0: no record type
  // Column where the line's text starts.
  uint16_t text = 0;
  // When set, the text's last character is dropped.
  bool drop_last = false;
};

// For example, a kDefPan line keeps its record type in columns 1 and 2 and its text from column 3
// without the last character. Any other type has no record type, so LineRecordType answers 0 for
// it.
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

// The record type is read over the layout's columns. A space counts as the digit 0, a column past
// the end of the line counts as a space, and any other character stops the reading with the digits
// read so far. For kDefPpn, "7" gives 70 and " 7" gives 7.
uint16_t LineRecordType(uint16_t type, StrRef line) {
  const RecordLayout layout = LayoutOf(type);
  uint32_t value = 0;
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

// The text from the layout's text column to the end of the line.
StrRef LineRecordText(uint16_t type, StrRef line) {
  const RecordLayout layout = LayoutOf(type);
  StrRef text = StrSub(line, layout.text, -1);
  if (layout.drop_last && text.len > 0) --text.len;
  return text;
}

// Joins the file's lines with `separator` and pushes the result on the definition stack. With a
// record filter, only lines of that record type are kept, and only their text part; when none
// match, the file counts as not found.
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
  char* out = StrWritable(StrAreaTop());
  uint16_t used = 0;
  bool any = false;
  uint16_t pos = 0;
  while (pos < content.len) {
    // When no newline is left, the last line runs to the end of the content.
    uint16_t end = StrFindChar(content, pos, '\n', true);
    const uint16_t next = end == kNothing ? content.len : end + 1;
    if (end == kNothing) end = content.len;
    StrRef line = StrSub(content, pos, end - pos);
    // Removes the carriage return of a CRLF line ending.
    if (line.len > 0 && line[line.len - 1] == '\r') --line.len;
    pos = next;
    if (record != kAllRecords) {
      if (LineRecordType(type, line) != record) continue;
      line = LineRecordText(type, line);
    }
    if (any) out[used++] = separator;
    for (const char c : line.view()) out[used++] = c;
    any = true;
  }
  if (record != kAllRecords && !any) return ReportStatus(kFileNotFound, found);
  return SlotPush(kGroupDefinitionStack, StrMake(out, used));
}

// Only the definition pushed last is searched, until DropDefinition pops it.
StrRef DefinitionValue(StrRef key) {
  StrAreaScope scope;
  return scope.Return(ParamValue(SlotLast(kGroupDefinitionStack), key, kParamFieldValue));
}

Status DropDefinition() { return SlotPop(kGroupDefinitionStack); }

namespace {

// `base` is the number given to the range's list; names are picked by the offset from it.
struct ParamNames {
  uint16_t base;
  StrRef names;
};

// By ascending base: number n takes the last range whose base is not above it.
constexpr ParamNames kParamNames[] = {
    {0, StrLit("MODULES$,MENU$,CALLER$,SUBMENU$,LOAD$,EXEC$,COUNTER$,MAX_IDS_ATTR%,STATMSG$")},
    {10, StrLit("SCREENSIZE$,SET$,OPEN$,EDIT$,NOEDIT$,WRITE$,DOC$,DOCSETS$,HELP$,SAVED$,HIDDEN$,"
                "RELOPT%,UNICNDX%,AUTONDX%,KEYMAP%,SCANDEF$,SCANWIN$,SCANSET$,VOIDMODE%")},
    {30, StrLit("NUMCAB$,WRITECAB0$,WRITECABS$,WRITELINS$,FITCLC$,FTCLC$,READCABS$,READLINS$,"
                "LNINS$,LNDEL$,ALARMLINS$,BOUNDS$,DOCTYPETXT$,MODE$,FASTFIND$,FLDUPDATE$,"
                "BEGINFLD%,MAXLIN%")},
    {50, StrLit("FD$,ALARM$,ASSIGN$,LNASSIGN$,FILEDEF$,PERFORM$,UPDFIELDS$,WIDTHS$,TYPES$,"
                "WINDOWS$,CLEAR$,ON_CONFIRM$,ON_CANCEL$,USR_COND$,IK$(1),IK$(2),IK$(3)")},
    {70, StrLit("ATEND$,BRKEND$,BREAK$,COND$,MAXLINE%,LINESTEP%,TOTALBASE%,CONTINUE%,EXTRASTEP%,"
                "TITLE$,WD")},
    {90, StrLit("DEVICE$,DOCNAME$,ACBOUND$,INDEX%,LIMITS$,AUXLOAD$,RESET$,STEPS$,PRCNAME$")},
    {100, StrLit("ACCEPT_PRC%,WINNAME$,PROG_MODE$,PARM_FILE$,PARM_FILE_WRITE$,SOURCEFILE%,"
                 "IMP_MODE%,RD_EXP$,WR_EXP$,EOT_EXP$,RD_COND$,TARGET$,LOAD_IMPORT$,MNU_IMPORT$,"
                 "AUTO_IMPORT$,STRUCT$")},
};

// The name without a context prefix (a view of constant text).
StrRef BareParamName(uint16_t n) {
  // The table is in ascending order, so the last range whose base is not above n wins. For n = 12,
  // the base is 10 and field 2 of that list is "SET$".
  const ParamNames* range = &kParamNames[0];
  for (const ParamNames& r : kParamNames) {
    if (r.base <= n) range = &r;
  }
  return ListField(range->names, ',', static_cast<uint16_t>(n - range->base));
}

// The value of the variable of that name with every '%' removed; the empty string when there
// is none.
StrRef VariableParam(StrRef name) {
  StrAreaScope scope;
  // For example, "MAXLIN%" is looked up as "MAXLIN".
  const StrRef var = StrReplace(name, StrLit("%"), StrLit(""), true);
  if (var.IsStatus() || !VarFind(var).found()) return scope.Return(StrLit(""));
  if (!VarPush(var).ok()) return scope.Return(StrLit(""));
  if (VarKindOf(var) == VarKind::kString) return scope.Return(StrAreaTop());
  // A numeric variable is answered as its number in text.
  return scope.Return(NumberToText(NumberAt(StrAreaTop())));
}

}  // namespace

// When _AUX (kSysAux) is not 0, the name gets the context named at that position in the
// diagnostics context list, as "context.name".
StrRef TaskParamName(uint16_t n) {
  StrAreaScope scope;
  const StrRef name = BareParamName(n);
  const int16_t aux = SysWord(kSysAux);
  if (name.empty() || aux == 0) return scope.Return(name);
  const StrRef context =
      ListField(SlotGet(kGroupDiagnostics, kDiagContextNames), ',', static_cast<uint16_t>(aux));
  return scope.Return(StrFormat(384, StrLit("%s.%s"), {context, name}));
}

// The lookup order is the prefixed name in the task window's parameters, then the bare name, then
// the variable of that name. A name with "(" (such as IK$(1)) never falls back to a variable. A
// field other than 0 or kNothing picks that comma field of the value.
StrRef TaskParam(uint16_t n, uint16_t field) {
  StrAreaScope scope;
  const StrRef bare = BareParamName(n);
  if (bare.empty()) return scope.Return(StrLit(""));
  StrRef value = ParamCopy(TaskWindowParams(), TaskParamName(n));
  if (StrCheck(value) == kNothing && SysWord(kSysAux) != 0) {
    value = ParamCopy(TaskWindowParams(), bare);
  }
  if (StrCheck(value) == kNothing) {
    value = StrFindChar(bare, 0, '(', true) == kNothing ? VariableParam(bare) : StrLit("");
  }
  if (field != 0 && field != kNothing) value = ListField(value, ',', field);
  return scope.Return(value);
}

// The same name, prefixed or not, looked up in the top definition.
StrRef DefinitionParam(uint16_t n) {
  StrAreaScope scope;
  return scope.Return(DefinitionValue(TaskParamName(n)));
}

}  // namespace engine
