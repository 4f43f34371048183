// Definition files and task parameters: the definition-file types and their extensions, the
// definition stack (StringSlots group 31) onto which definition files are read, and the numbered
// parameter names that tasks read from their parameter text, with the context prefix. The texts of
// the current task window come from the window layer, which installs its reader (TaskWindowTexts).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// Definition-file type n is field n of this list.
inline constexpr StrRef kDefinitionTypes =
    StrLit("PPN,PAN,STP,DAT,DAT,PDC,PRX,QNA,PMT,PDF,TXT,PDI,HLP,CFG");
inline constexpr uint16_t kDefPpn = 1;
inline constexpr uint16_t kDefPan = 2;
inline constexpr uint16_t kDefStp = 3;
inline constexpr uint16_t kDefDat = 4;
inline constexpr uint16_t kDefPdc = 6;
inline constexpr uint16_t kDefPmt = 9;

// The name with "." and the extension of the type appended. Pushes one temporary.
StrRef DefFileName(StrRef name, uint16_t type);

// The record type of a line of a definition file of `type`: the decimal number, blanks read as
// zeros, in the columns the type keeps it in; 0 for types without record types.
uint16_t LineRecordType(uint16_t type, StrRef line);
// The text of a line without its record type (a view).
StrRef LineRecordText(uint16_t type, StrRef line);

// Every record.
inline constexpr uint16_t kAllRecords = 0xFFFF;

// Reads the definition file `name` along the definition search path: all its lines, or with a
// record type the texts of the lines of that record type (read as a file of `type`), joined with
// `separator`, and pushes the result on the definition stack. 164 with the name as detail text
// when the file does not exist; 164 too when no line has that record type.
[[nodiscard]] Status ReadDefinition(StrRef name, uint16_t record, uint16_t type, char separator);
// Appends the parts of `text` cut at ':' outside quotes, each stripped of one pair of enclosing
// quotes and preceded by the prefix of the type for record type `record`, to the line queue
// (StringSlots group 37). The first failure stops it.
[[nodiscard]] Status QueueDefinitionText(uint16_t type, StrRef text, uint16_t record);
// Replaces every line of record type `record` of the definition file `name` (a path) by the
// lines waiting in the line queue, which it empties: they take the place of the first line
// dropped, or go before the first line of a greater record type, or at the end; a missing file
// is created with them alone. Lines end in CR LF. The new content is written beside the file and
// then takes its name, so a failure leaves the file as it was.
[[nodiscard]] Status ReplaceDefinitionRecord(StrRef name, uint16_t type, uint16_t record);

// ParamValue(top of the definition stack, key, 3); pushes one temporary.
StrRef DefinitionValue(StrRef key);
// Pops the definition stack.
[[nodiscard]] Status DropDefinition();
// The file that the definition on top of the stack was read from by ReadDefinition; the empty
// text when it was pushed otherwise. Pushes one temporary.
StrRef DefinitionSource();

// Task parameter names by ranges of their numbers: number n is field n - base of the comma list
// of the last range whose base is not above n (so n = base is the empty name).
struct TaskParamRange {
  uint16_t base;
  std::string_view names;
};
inline constexpr TaskParamRange kTaskParamRanges[] = {
    {0, "MODULES$,MENU$,CALLER$,SUBMENU$,LOAD$,EXEC$,COUNTER$,MAX_IDS_ATTR%,STATMSG$"},
    {10,
     "SCREENSIZE$,SET$,OPEN$,EDIT$,NOEDIT$,WRITE$,DOC$,DOCSETS$,HELP$,SAVED$,HIDDEN$,"
     "RELOPT%,UNICNDX%,AUTONDX%,KEYMAP%,SCANDEF$,SCANWIN$,SCANSET$,VOIDMODE%"},
    {30,
     "NUMCAB$,WRITECAB0$,WRITECABS$,WRITELINS$,FITCLC$,FTCLC$,READCABS$,READLINS$,"
     "LNINS$,LNDEL$,ALARMLINS$,BOUNDS$,DOCTYPETXT$,MODE$,FASTFIND$,FLDUPDATE$,"
     "BEGINFLD%,MAXLIN%"},
    {50,
     "FD$,ALARM$,ASSIGN$,LNASSIGN$,FILEDEF$,PERFORM$,UPDFIELDS$,WIDTHS$,TYPES$,"
     "WINDOWS$,CLEAR$,ON_CONFIRM$,ON_CANCEL$,USR_COND$,IK$(1),IK$(2),IK$(3)"},
    {70,
     "ATEND$,BRKEND$,BREAK$,COND$,MAXLINE%,LINESTEP%,TOTALBASE%,CONTINUE%,EXTRASTEP%,"
     "TITLE$,WD,SHADE%,BOX%"},
    {90, "DEVICE$,DOCNAME$,ACBOUND$,INDEX%,LIMITS$,AUXLOAD$,RESET$,STEPS$,PRCNAME$"},
    {100,
     "ACCEPT_PRC%,WINNAME$,PROG_MODE$,PARM_FILE$,PARM_FILE_WRITE$,SOURCEFILE%,"
     "IMP_MODE%,RD_EXP$,WR_EXP$,EOT_EXP$,RD_COND$,TARGET$,LOAD_IMPORT$,MNU_IMPORT$,"
     "AUTO_IMPORT$,STRUCT$"},
};

// The number of a task parameter name, found while compiling.
consteval uint16_t TaskParamNumber(std::string_view name) {
  for (const TaskParamRange& range : kTaskParamRanges) {
    uint16_t field = 1;
    size_t start = 0;
    for (size_t i = 0; i <= range.names.size(); ++i) {
      if (i < range.names.size() && range.names[i] != ',') continue;
      if (range.names.substr(start, i - start) == name) {
        return static_cast<uint16_t>(range.base + field);
      }
      ++field;
      start = i + 1;
    }
  }
  name_table_detail::NameIsNotInTheTable();
  return 0;
}

// Parameter numbers the engine reads.
inline constexpr uint16_t kParamMenu = TaskParamNumber("MENU$");
inline constexpr uint16_t kParamCaller = TaskParamNumber("CALLER$");
inline constexpr uint16_t kParamSubmenu = TaskParamNumber("SUBMENU$");
inline constexpr uint16_t kParamLoad = TaskParamNumber("LOAD$");
inline constexpr uint16_t kParamExec = TaskParamNumber("EXEC$");
inline constexpr uint16_t kParamCond = TaskParamNumber("COND$");
inline constexpr uint16_t kParamTitle = TaskParamNumber("TITLE$");
inline constexpr uint16_t kParamIndex = TaskParamNumber("INDEX%");
inline constexpr uint16_t kParamLimits = TaskParamNumber("LIMITS$");
inline constexpr uint16_t kParamReset = TaskParamNumber("RESET$");
inline constexpr uint16_t kParamSteps = TaskParamNumber("STEPS$");
inline constexpr uint16_t kParamParmFile = TaskParamNumber("PARM_FILE$");
inline constexpr uint16_t kParamParmFileWrite = TaskParamNumber("PARM_FILE_WRITE$");
inline constexpr uint16_t kParamReadCondition = TaskParamNumber("RD_COND$");
inline constexpr uint16_t kParamStruct = TaskParamNumber("STRUCT$");

// The name of task parameter n, with the context prefix ("LINE.DOCNAME$") when _AUX is not 0;
// the empty string for a number without a name. Pushes one temporary.
StrRef TaskParamName(uint16_t n);
// The value of task parameter n for the current task window: looked up in the window's
// parameter text (TaskWindowParams), then without the context prefix, then as the variable of that
// name with every
// '%' removed. A field other than 0 or 0xFFFF selects that comma field of the value. Pushes one
// temporary.
StrRef TaskParam(uint16_t n, uint16_t field);
// DefinitionValue(TaskParamName(n)); when the context defines no such name, the name without
// the context prefix.
StrRef DefinitionParam(uint16_t n);

// What the window layer tells of the current task window: its parameter text and its definition
// text. Without a reader installed (or with a null member), both are empty: no window is open.
struct TaskWindowTexts {
  StrRef (*params)() = nullptr;
  StrRef (*definition)() = nullptr;
};
// Null restores the default. The caller keeps the record alive while it is installed.
void SetTaskWindowTexts(const TaskWindowTexts* texts);
// The parameter text of the current task window; the definition text of the current window.
StrRef TaskWindowParams();
StrRef WindowDefinitionText();

}  // namespace engine
