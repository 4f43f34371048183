// Error and site names, the built-in message catalogue, the language file, status texts and
// the LANGVARS file.
#include "engine/core/messages.h"

#include <array>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"

namespace engine {

namespace {

// ---- Names -----------------------------------------------------------------------------

// The error names of the codes that have one.
struct StatusName {
  uint16_t code;
  std::string_view name;
};
// ErrorName scans this table from the top, so a code listed twice answers its first name and an
// unlisted code answers kUndefinedName.
constexpr StatusName kStatusNames[] = {
    {kUserCanceled, "User Canceled"},
    {kNullExpression, "Null Expression"},
    {kUndefWarning, "Undef.Warning"},
    {kTypeWarning, "Type Warning"},
    {kBadUserData, "Bad user data"},
    {kOutOfData, "Out of Data"},
    {kTypeMismatch, "Type Mismatch"},
    {kLoopFailure, "Loop Failure"},
    {kDiskIO, "Disk I/O"},
    {kFileIO, "File I/O"},
    {kProcedureExecution, "Procedure Execution"},
    {kPrcStackError, "PRCSTCKERROR"},
    {kTransUpError, "TRANSUPERROR"},
    {kVarHandleError, "VARHANDLERROR"},
    {kDiskReadError, "DISKREADERROR"},
    {kDiskWriteError, "DISKWRITERROR"},
    {kDiskOpenError, "DISKOPENERROR"},
    {kNetAccessError, "NETACCESERROR"},
    {kBadExpression, "BADEXPRESION"},
    {kInternalError, "INTERNALERROR"},
    {kFarHeapInitError, "FARHEAPINIERR"},
    {kScreenEnviron, "Screen Environ"},
    {kIndexCmdError, "INDEXCMDERROR"},
    {kOutOfMemory, "OUTOFMEMORY"},
    {kStringTooLong, "STRINGTOOLONG"},
    {kSyntaxError, "SINTAXERROR"},
    {kFeatureRemoved, "FEATUREREMOVED"},
    {kDimStructError, "DIMSTRUCERROR"},
    {kBadStringType, "BADSTRINGTYPE"},
    {kBadFileNumber, "BADFILENUMBER"},
    {kFormatFailure, "FORMATFAILURE"},
    {kStrConcatError, "STRCONCATERR"},
    {kMemoryAllocError, "MEMORYALLOCERR"},
    {kExpCalcError, "EXPCALCERROR"},
    {kLoadStrError, "LOADSTRERROR"},
    {kVarNameError, "VARNAMEERROR"},
    {kBadCommandLine, "BADCOMMANDLINE"},
    {kStrOutBound, "STROUTBOUND"},
    {kMemTestError, "MEMTESTERROR"},
    {kFileOutBound, "FILEOUTBOUND"},
    {kSqlError, "SQLERROR"},
    {kBadInputData, "BADINPUTDATA"},
    {kFileNotFound, "File Not Found"},
    {kFileExist, "File Exist"},
    {kFileOpening, "File Opening"},
    {kChildExecError, "CHILDEXECERROR"},
    {kDataOutBound, "DATAOUTBOUND"},
    {kFileNotInit, "FILENOTINIT"},
    {kCommonCtlError, "COMMONCTLERROR"},
    {kDeviceTimeout, "DEVICETIMEOUT"},
    {kDeviceIOError, "DEVICEIOERROR"},
    {kSystemCmdError, "SYSTEMCMDERROR"},
    {kPermissionDenied, "Permission Denied"},
    {kStructMemError, "StructMemError"},
    {kScreenStructError, "ScreenStructErr"},
    {kMemoryLeaks, "Memory Leaks"},
    {kWindowsControlError, "Windows Control Error"},
    {kMemoryOverflow, "Memory Overflow"},
    {kVariableScreenField, "Variable ScreenField"},
    {kDataAlreadyExist, "Data Already exist"},
    {kOnlyLocalAccess, "Only Local Access"},
    {kGraphicSupportLow, "Graphic Support Low"},
    {kDataDamaged, "Data Damaged"},
};
constexpr StrRef kUndefinedName = StrLit("Undefined");

// ---- The engine's catalogue ------------------------------------------------------------
// Entries "NNNN text" separated by TABs; the TABs of 0110, 0111 and 0120 lie inside quotes.

constexpr char kEngineBlock1[] =
    "0001 Unable to initialize String area\t"
    "0002 Unable to Complete Initialization\t"
    "0003 Memory Leaks Detected\t"
    "0004 File not found:%s\t"
    "0005 Process completed successfully\t"
    "0006 Cancelled by user\t"
    "0007 No data found\t"
    "0008 Warning \t"
    "0009 Error \t"
    "0010 Not defined\t"
    "0011 Yy,Nn\t"
    "0012 Information Message\t"
    "0013 Fatal error\t"
    "0014 Information Request\t"
    "0015 Permission denied\t"
    "0016 Working...\t"
    "0017 Wrong parameters for the screen field %s\r\n (%s)\t"
    "0018 Data may be lost. Please confirm\t"
    "0019 .,'0123456789.-D',' NY','  ,NO,YES'\t"
    "0020 Cancel\t"
    "0021 The SQL connection failed\t"
    "0022 File Maintenance,Data Capture\t"
    "0023 Key not Found,End of file,,,Bad Key,Repeated Key,Changed by another user: update "
    "cancelled,Data changed: please confirm,Passwords do not match\t"
    "0024 Key update cancelled\t"
    "0025 Delete Record(s)?\t"
    "0026 View,Insert,Delete,Seek\t"
    "0027 Header Capture,Up/Down: choose one of those offered,Index search [PgDn/PgUp],Editing "
    "[PgDn/PgUp],Line "
    "editing,Summary editing,Data saved,New,Modify,Insert Mode,Maintenance Mode,Print "
    "Disabled,Print Enabled,Read Only\t"
    "0028 New,Top,Prev.,Next,Bottom,Search,Save,Delete\t"
    "0029 Cancel,Find,Save,Insert,Del.Line,Import,Del.Doc.,Print mode\t"
    "0030 Cancel,PgUp.,PgDn.,Save,Insert,Delete,Import,Mode\t"
    "0031 Process not defined\t"
    "0032 There are windows open. Screens: %i, windows: %i\t"
    "0033 Remember to make your backup copies.\n\r"
    "Close the program? Open screens: %i, windows: %i\t"
    "0034 Application Selector\t"
    "0035 The configuration settings must first be made in the default folder.\r\nPlease read "
    "the documentation\t"
    "0036 %s (Unknown Application)\t"
    "0037 Only available in the index area\t"
    "0038 Only available in maintenance mode,Insertion mode is the better one for adding data\t"
    "0039 Continue?";

// CatalogueText sends codes 40 to 89 here; a code the block leaves out, such as 0069 or 0076, gets
// the empty text.
constexpr char kEngineBlock2[] =
    "0040 View Log?\t"
    "0041 HTML page not defined\t"
    "0042 HTML parser or navigation error\t"
    "0043 The HTML environment could not be initialised\t"
    "0044 The default parameters file could not be loaded\t"
    "0045 The page could not be parsed\t"
    "0046 Control command error\t"
    "0047 The form log failed\t"
    "0048 Wrong query parameters\t"
    "0049 Choose a selection\t"
    "0050 Overwrite?\t"
    "0051 Confirm this record\t"
    "0052 This saved transfer does not say what it does: prepare it again and save it anew\t"
    "0053 No transaction table defined\t"
    "0054 External SQL table not defined\t"
    "0055 The data file to transfer\t"
    "0056 'Name:':'A40'\t"
    "0057 Records to take: the first and the last\t"
    "0058 Import Window\t"
    "0059 Deleting %s in %s,Updating %s in %s\t"
    "0060 All Files (%s),%s\t"
    "0061 FileStruct Files (%s),%s\t"
    "0062 Screen Files (%s),%s\t"
    "0063 Print Document Files (%s),%s\t"
    "0064 Script Files (%s),%s\t"
    "0065 AppSelect Files (%s),%s\t"
    "0066 Menu Files (%s),%s\t"
    "0067 PDF Files (%s),%s\t"
    "0068 Text Files (%s),%s\t"
    "0070 Help\t"
    "0071 Help Pages\t"
    "0072 Help Page not defined\t"
    "0073 Untitled Window #%s\t"
    "0074 Variables and Functions\t"
    "0075 About Box\t"
    "0077 PgUp/PgDn available\t"
    "0080 (Bigger than),(Smaller than),(Equal to),(From),(To)  ,(Not equal to)\t"
    "0081 Records to print: the first and the last\t"
    "0082 Print to\t"
    "0083 Speed:,Parity:,Lines a page:,Width:,Step:,View it when done (Y/N):,Device:\t"
    "0084 Nothing selected\t"
    "0085 Choose a data file\t"
    "0086 Choose records by (L: from-to, S: one value)\t"
    "0087 Balances and totals\t"
    "0088 The file to write or read\t"
    "0089 record images,fixed-width lines,CSV,list";

// Covers codes 90 to 999; codes from 1000 go to the application catalogue instead.
constexpr char kEngineBlock3[] =
    "0090 Database access\t"
    "0091 "
    "'Host:':'A30'::%s,'Database:':'A30'::%s,'User:':'A30'::%s,'Password:':'P30'::%s,'Remember "
    "(Y/N):':'L1'\t"
    "0092 'Host:':'A30'::%s,'Database:':'A30','User:':'A30'::'postgres','Password:':'P30'\t"
    "0093 'Host:':'A30'::%s,'User:':'A30'::'postgres','Password:':'P30'\t"
    "0094 'The balances and totals follow the records (1 yes, 0 no):':'N1'\t"
    "0095 'File:':'A255'::'%s','Add to its end (Y/N):':'L1'\t"
    "0096 Find a record by\t"
    "0097 Save what was asked, to run this transfer again later?\t"
    "0098 Saved transfers\t"
    "0099 Change the records\t"
    "0100 'What to change (as PRICE{}=PRICE{}*1.1):':'A256'\t"
    "0101 %s: %s counted\t"
    "0102 %s: %s written to %s\t"
    "0103 %s: %s read from %s\t"
    "0104 %s: %s changed\t"
    "0105 %s: %s deleted\t"
    "0106 record,records\t"
    "0107 %s refused, their keys in the file already or repeated: %s\t"
    "0108 %s refused, their keys not in the file: %s\t"
    "0109 No transfer has been saved yet: an export or import prepared from the menu offers to "
    "save itself.\t"
    "0110 'Reports','\tCreate New,[$]','\tReports,[$]%APNAME%report.ppn'\t"
    "0111 "
    "'Transactions','\tExport','\t\tRelative,[$]4','\t\tSequential,[$]20','\t\tDelimited,[$]52','"
    "\t\tList,[$]16404','\tImport','\t\tRelative,[$]5','\t\tSequential,[$]21','\t\tDelimited,[$]53'"
    ",'\tInternal','\t\tCounter,[$]128','\t\tSelf Update,[$]1','\t\tRelational "
    "Update,[$]3','\t\tRelational Update Undone,[$]11','\t\tDeletion,[$]8','\tPredefined,[$]0'\t"
    "0112 The external program ended with error code %s\t"
    "0113 'Document Title:':'A40','Multiline:':'L1','Avoid in Menu:':'L1'\t"
    "0114 Report Selection\t"
    "0115 The last session was not closed properly. Recovering data\t"
    "0116 'New Database:':'A20'\t"
    "0117 "
    "'January,February,March,April,May,June,July,August,September,October,November,December','[M] "
    "[D],[Y]'\t"
    "0118 'Server Backup Folder:':'A50'::'%s','LAN Backup Folder:':'A50'::'%s'\t"
    "0119 'Reorganization,Reorg'\t"
    "0120 'Help','\tHelp,Help','\tAbout,Help About'\t"
    "0121 Only the server-side copy was made\t"
    "0130 Exit,Print,Save\t"
    "0131 changed by another user\t"
    "0132 Please check\t"
    "0133 Fields to take (1 yes, 0 no)\t"
    "0134 Type a name for the transfer, or press Esc not to save it.\t"
    "0135 There is already a saved transfer called %s: type another name.\t"
    "0136 A name may not hold a comma or a quote: %s\t"
    "0137 Leave this window without going on?\t"
    "0138 export,import,change,deletion,count,transfer\t"
    "0139 %s: %s of %s\t"
    "0140 There is no data file called %s\t"
    "0141 Save the transfer as\t"
    "0142 The screen,Printer 1 (LPT1),Printer 2 (LPT2),Printer 3 (LPT3),Printer 4 (LPT4),Printer 5 "
    "(LPT5),Printer 6 (LPT6),A PDF file,A text file,Serial port 1 (COM1),Serial port 2 (COM2),"
    "Another device,The system printer,Printer settings\t"
    "0143 Report\t"
    "0144 %s written\t"
    "0145 %s skipped, outside the range or the condition\t"
    "0146 the file taken as: %s\t"
    "0147 How the file is written\t"
    "0148 'Spreadsheet (;, decimal comma)','Plain (,)'\t"
    "0149 'As the file shows it','Spreadsheet (;, decimal comma)','Plain (,)'";

// One catalogue block: first_code is the lowest code the block is chosen for, entries its
// TAB-separated text.
struct CatalogueBlock {
  uint16_t first_code;
  StrRef entries;
};
// Must stay in ascending first_code order, because CatalogueText keeps the last block whose first
// code is not above the code. For 45, block 1 (1) and then block 2 (40) match and block 3 (90)
// does not, so block 2 is searched.
constexpr CatalogueBlock kEngineCatalogue[] = {
    {1, StrLit(kEngineBlock1)},
    {40, StrLit(kEngineBlock2)},
    {90, StrLit(kEngineBlock3)},
};
constexpr uint16_t kFirstAppCode = 1000;

// Cumulative end offsets into one text: codes 100 "ab", 101 empty and 102 "xyz" give first 100,
// count 3 and ends {2, 2, 5}, so code 102 is bytes 2 to 5.
struct LanguageTable {
  LanguageState state = LanguageState::kNotTried;
  uint16_t first = 0;  // the code of entry 0
  uint16_t count = 0;  // entries in use: codes first .. first + count - 1
  // Entry i: where the text of code first + i ends in StringSlots item (9, 2); it starts where
  // entry i - 1 ends.
  std::array<uint16_t, kLanguageEntries> ends{};
};

// What this file keeps between calls, a part of the current engine.
struct MessagesState {
  // The application's block for codes 1000 and up, empty until SetAppCatalogue.
  StrRef app_catalogue{"", 0};
  // Each catalogue block's texts by code, made at its first look-up (the blocks are constant).
  std::unordered_map<const char*, std::unordered_map<uint16_t, StrRef>> block_texts;
  LanguageTable language;
  // Set by SetLangVarsEvaluator; while null every LANGVARS line fails with kExpCalcError.
  AssignFn lang_vars_evaluator = nullptr;
};

MessagesState& S() { return EnginePart<MessagesState>(); }

constexpr uint16_t kCodeDigits = 4;
// "0011 Yy,Nn" gives code 11 and, from offset 5, the text "Yy,Nn".
constexpr uint16_t kTextStart = kCodeDigits + 1;  // the code, one separator, then the text

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII tests, so the result does not depend on the C locale.
constexpr bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The code of a text that IsMessageCode accepts.
uint16_t CodeOf(StrRef text) {
  // Trusts IsMessageCode to have checked the four digits: "0132" runs 0, 1, 13, 132.
  uint16_t code = 0;
  for (uint16_t i = 0; i < kCodeDigits; ++i)
    code = static_cast<uint16_t>(code * 10 + (text[i] - '0'));
  return code;
}

// The text of `code` in a catalogue block, a view; empty when the block lacks it.
StrRef BlockText(StrRef block, uint16_t code) {
  // The index is built once per block pointer, at its first look-up; later calls only search the
  // map. try_emplace leaves an existing index untouched, which is why SetAppCatalogue erases the
  // entry for its pointer.
  auto [texts, added] = S().block_texts.try_emplace(block.ptr);
  if (added) {
    size_t pos = 0;
    // Walks the TAB-separated entries; the last one ends at the block's end, and an entry that
    // does not open with a code, such as the empty one between two TABs, adds nothing.
    while (pos < block.len) {
      const uint16_t tab = StrFindChar(block, pos, '\t', false);
      const size_t end = tab == kNothing ? block.len : tab;
      const StrRef entry =
          StrSub(block, static_cast<int32_t>(pos), static_cast<int32_t>(end - pos));
      // The first entry of a code is its text.
      if (IsMessageCode(entry))
        texts->second.try_emplace(CodeOf(entry), StrSub(entry, kTextStart, -1));
      pos = end + 1;
    }
  }
  const auto found = texts->second.find(code);
  // A code missing from the block answers the empty text, not a status, so Message answers empty
  // for an unknown code.
  return found == texts->second.end() ? StrLit("") : found->second;
}

// Codes from 1000 go only to the application catalogue; lower codes go to the engine block chosen
// by first_code.
StrRef CatalogueText(uint16_t code) {
  if (code >= kFirstAppCode) return BlockText(S().app_catalogue, code);
  StrRef block = StrLit("");
  for (const CatalogueBlock& b : kEngineCatalogue) {
    if (b.first_code <= code) block = b.entries;
  }
  return BlockText(block, code);
}

// ---- The loaded language file ----------------------------------------------------------

constexpr StrRef kLanguageFilePrefix = StrLit("QN_LANG_");
constexpr StrRef kLanguageFileExtension = StrLit(".MSJ");
constexpr StrRef kAnyLanguage = StrLit("*");

// The loaded text of `code` as a view into the slot, or a status value when the table does not
// cover the code (or no longer matches the slot).
StrRef LoadedText(uint16_t code) {
  // The state test comes first, so an unloaded or built-in table never reads ends; code - first >=
  // count rejects codes past the last entry read.
  if (S().language.state != LanguageState::kLoaded || code < S().language.first ||
      code - S().language.first >= S().language.count) {
    return StrError(kNothing);
  }
  const uint16_t i = static_cast<uint16_t>(code - S().language.first);
  const uint16_t begin = i == 0 ? 0 : S().language.ends[i - 1];
  const uint16_t end = S().language.ends[i];
  const StrRef texts = SlotGet(kGroupDiagnostics, kDiagLanguageTexts);
  // The slot can be set again after loading; offsets beyond its current text answer a status, and
  // Message then falls back to the catalogue.
  if (end > texts.len || begin > end) return StrError(kNothing);
  return StrSub(texts, begin, end - begin);
}

// The backslash-n pairs of a text become CR LF, in place.
void ExpandLineBreaks(char* text, size_t length) {
  // Each backslash-n pair becomes CR LF, the same two bytes long, so the offsets stored in ends
  // stay right; a final lone backslash is left as it is.
  for (size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == '\\' && text[i + 1] == 'n') {
      text[i] = '\r';
      text[++i] = '\n';
    }
  }
}

// Reads the entries of an open language file into `texts` (of `capacity` bytes) and the
// table; answers the bytes used.
size_t ReadLanguageEntries(uint16_t handle, char* texts, size_t capacity) {
  size_t used = 0;
  uint16_t previous = 0;
  // Each pass releases the previous line's temporaries back to this mark, so reading a long file
  // does not fill the string area.
  const uint16_t mark = StrAreaMark();
  for (;;) {
    StrAreaRelease(mark);
    const StrRef line = StreamReadLine(handle, kPosCurrent, kReadLine);
    if (line.IsStatus()) break;
    if (!IsMessageCode(line)) continue;
    const uint16_t code = CodeOf(line);
    // Only ascending codes are kept: a code not above the previous accepted one is skipped, so a
    // repeated code keeps its first text.
    if (S().language.count > 0 && code <= previous) continue;
    const StrRef text = StrSub(line, kTextStart, -1);
    // Counts the gap too: after 100, code 103 needs three entries, 101 and 102 with empty text and
    // then 103.
    const size_t entries = S().language.count == 0 ? 1 : code - previous;
    // Stops at the first entry that would overflow the table or the buffer; the entries before it
    // stay loaded and the rest of the file is ignored.
    if (S().language.count + entries > kLanguageEntries || used + text.len > capacity) break;
    if (S().language.count == 0) S().language.first = code;
    // Codes the file skipped get the empty text.
    for (size_t gap = 1; gap < entries; ++gap) {
      S().language.ends[S().language.count++] = static_cast<uint16_t>(used);
    }
    std::copy(text.begin(), text.end(), texts + used);
    // Expands only the copy in the buffer; the line itself is released at the next pass.
    ExpandLineBreaks(texts + used, text.len);
    used += text.len;
    S().language.ends[S().language.count++] = static_cast<uint16_t>(used);
    previous = code;
  }
  StrAreaRelease(mark);
  return used;
}

}  // namespace

// ---- Names -----------------------------------------------------------------------------

StrRef ErrorName(uint16_t code) {
  for (const StatusName& entry : kStatusNames) {
    if (entry.code == code) return StrView(entry.name);
  }
  return kUndefinedName;
}

StrRef SiteName(uint16_t site) {
  // Site numbers start at 1; 0 and numbers past the table give the empty name, and ErrorReportText
  // then adds no parentheses.
  return site >= 1 && site <= std::size(kSiteNames) ? StrView(kSiteNames[site - 1]) : StrLit("");
}

// ---- Catalogue -------------------------------------------------------------------------

void SetAppCatalogue(StrRef block) {
  S().app_catalogue = block.IsStatus() ? StrLit("") : block;
  // Dropping the cached index for this pointer makes BlockText index the block again, since a new
  // block can reuse the address of an old one.
  S().block_texts.erase(S().app_catalogue.ptr);
}

bool IsMessageCode(StrRef text) {
  if (text.IsStatus() || text.len < kCodeDigits) return false;
  for (uint16_t i = 0; i < kCodeDigits; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  // A fifth character that is a letter or digit makes the text a word, not a code: "0011 Yes" and
  // "0011" pass, while "00112", "0011A", "0000" and "12" fail.
  if (text.len > kCodeDigits && IsAlnum(text[kCodeDigits])) return false;
  return CodeOf(text) != 0;
}

StrRef Message(StrRef code_text) {
  if (code_text.IsStatus()) return code_text;
  StrAreaScope scope;
  // A text that is not a code comes back as it is.
  if (!IsMessageCode(code_text)) return scope.Return(code_text);
  const uint16_t code = CodeOf(code_text);
  // The language file is tried once: LanguageLoad leaves the state kBuiltIn or kLoaded, never
  // kNotTried.
  if (S().language.state == LanguageState::kNotTried) LanguageLoad();
  const StrRef loaded = LoadedText(code);
  if (!loaded.IsStatus()) return scope.Return(loaded);
  // Text written after the code is the fallback before the catalogue: "0500 Hello" answers "Hello"
  // when the language file lacks 0500.
  if (code_text.len > kCodeDigits) return scope.Return(StrSub(code_text, kTextStart, -1));
  return scope.Return(CatalogueText(code));
}

StrRef Message(uint16_t code) {
  char digits[kCodeDigits];
  uint16_t rest = code;
  // Writes the code as four zero-padded digits, so 11 becomes "0011".
  for (int i = kCodeDigits - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  // Codes above 9999 leave digits over: 12345 fills "2345" with 1 left, and answers the empty text
  // instead of message 2345.
  if (rest != 0) return StrAreaReturn(StrAreaMark(), StrLit(""));
  return Message(StrMake(digits, kCodeDigits));
}

namespace {

// The code that a report is about: 0xFFFF stands for the latched one, when there is one.
uint16_t ReportedCode(Status code) {
  // With nothing latched, 0xFFFF stays 0xFFFF.
  if (code == kNothing && LatchedCode() != 0) return LatchedCode();
  return code;
}

// Pushes a followed by b and answers it; statuses pass through.
StrRef Append(StrRef a, StrRef b) {
  const uint16_t mark = StrAreaMark();
  const Status status = StrConcat(a, b);
  // On failure the area returns to the mark and the failure travels on as a status value.
  if (!status.ok()) return StrAreaReturn(mark, StrError(status));
  return StrAreaReturn(mark, StrAreaTop());
}

}  // namespace

StrRef StatusText(Status status) {
  StrAreaScope scope;
  const uint16_t code = ReportedCode(status);
  // Success shows 0005 and warnings 0008; kDetailOnly and kBadUserData show the detail when there
  // is one; everything else shows its error name.
  if (code == kOk) return scope.Return(Message(5));
  if (Status(code).IsWarning()) return scope.Return(Message(8));
  if (code == kDetailOnly || code == kBadUserData) {
    const StrRef detail = DetailText();
    if (!detail.empty()) return scope.Return(detail);
  }
  return scope.Return(ErrorName(code));
}

StrRef ErrorReportText(Status status) {
  StrAreaScope scope;
  const uint16_t code = ReportedCode(status);
  StrRef text = StatusText(code);
  // Only errors get more than the status text. An error whose status text is N, latched at a site
  // named S with detail D, reads "Error N(S): D", "Error " being message 0009.
  if (!Status(code).IsError()) return scope.Return(text);
  text = Append(Message(9), text);
  const StrRef site = SiteName(LatchedSite());
  if (!site.empty()) {
    text = Append(text, StrLit("("));
    text = Append(text, site);
    text = Append(text, StrLit(")"));
  }
  const StrRef detail = DetailText();
  if (!detail.empty()) {
    text = Append(text, StrLit(": "));
    text = Append(text, detail);
  }
  return scope.Return(text);
}

// ---- Languages -------------------------------------------------------------------------

uint16_t LanguageIndex() {
  // The position of the environment's language code in kLanguageCodes, 0 when it is not listed.
  return ListFind(kLanguageCodes, ',', SlotGet(kGroupEnvironment, kEnvLanguage));
}

StrRef LanguageFileName(StrRef name, int index) {
  if (name.IsStatus()) return name;
  StrAreaScope scope;
  // -1 stands for the current language; 0, a position with no suffix or one past the list leaves
  // the name unchanged.
  if (index == -1) index = LanguageIndex();
  const StrRef suffix = index > 0 && index <= 0xFFFF
                            ? ListField(kLanguageSuffixes, ',', static_cast<uint16_t>(index))
                            : StrLit("");
  if (suffix.empty()) return scope.Return(name);
  const uint16_t dot = StrFindLast(name, StrLit("."), FindKind::kAnyOf);
  const uint16_t folder = StrFindLast(name, StrLit("\\/"), FindKind::kAnyOf);
  // A dot counts as an extension only after the last folder separator: with suffix S, FORM.SCR
  // becomes FORMS.SCR, while OLD.DIR\FORM becomes OLD.DIR\FORMS.
  const bool has_extension = dot != kNothing && (folder == kNothing || dot > folder);
  const int32_t cut = has_extension ? dot : name.len;
  const StrRef head = Append(StrSub(name, 0, cut), suffix);
  return scope.Return(Append(head, StrSub(name, cut, -1)));
}

LanguageState LanguageTableState() { return S().language.state; }

void LanguageReset() { S().language = LanguageTable{}; }

LanguageState LanguageLoad() {
  S().language = LanguageTable{};
  // The table is emptied and marked kBuiltIn first, so every early return leaves the catalogue in
  // use and stops Message from trying again.
  S().language.state = LanguageState::kBuiltIn;
  StrAreaScope scope;
  StrRef code = SlotGet(kGroupEnvironment, kEnvLanguage);
  // With no language set, the file name carries kAnyLanguage where the code would go.
  if (code.empty()) code = kAnyLanguage;
  const StrRef name = Append(Append(kLanguageFilePrefix, code), kLanguageFileExtension);
  const StrRef found = FileFindOnPath(name);
  uint16_t handle = kNoHandle;
  if (found.IsStatus() || !StreamOpen(found, kStreamReadOnly | kStreamSilent, &handle).ok()) {
    return S().language.state;
  }
  // The texts may take what the slot store has left, and no more than one string.
  const StrRef old = SlotGet(kGroupDiagnostics, kDiagLanguageTexts);
  // The new texts replace the old ones in the slot, so their length counts as free: the free bytes
  // of the store plus the old length, at most kMaxStrLen.
  size_t capacity = kSlotDataSize - SlotGetStats().bytes_used + old.len;
  if (capacity > kMaxStrLen) capacity = kMaxStrLen;
  if (!StrAreaAlloc(capacity).ok()) {
    StreamClose(handle);
    return S().language.state;
  }
  char* texts = StrWritable(StrAreaTop());
  // The offsets in ends count from the start of this buffer, which is also the start of the text
  // LoadedText reads from the slot.
  const size_t used = ReadLanguageEntries(handle, texts, capacity);
  StreamClose(handle);
  if (!SlotSet(kGroupDiagnostics, kDiagLanguageTexts, StrMake(texts, used)).ok()) {
    // If the slot refuses the texts, the half-built table is dropped so no offset can point into a
    // slot without them.
    S().language = LanguageTable{};
    S().language.state = LanguageState::kBuiltIn;
    return S().language.state;
  }
  S().language.state = LanguageState::kLoaded;
  return S().language.state;
}

StrRef AppPrefix() {
  StrAreaScope scope;
  const StrRef code = ListField(SlotGet(kGroupEnvironment, kEnvAppName), ':', 1);
  // The first two characters of the application name's first ':' field.
  return scope.Return(StrSub(code, 0, 2));
}

// ---- LANGVARS --------------------------------------------------------------------------

void SetLangVarsEvaluator(AssignFn fn) { S().lang_vars_evaluator = fn; }

namespace {

constexpr StrRef kLangVarsFile = StrLit("LANGVARS.DAT");

Status LangVarsFailure(Status code, StrRef detail) {
  LatchRecord(kLatchFirst, kSiteExpExec, code);
  // Latches the code with site kSiteExpExec, then reports it with the detail.
  return ReportStatus(code, detail, true);
}

// Evaluates one line NAME=NNNN.
Status AssignLine(StrRef line) {
  StrAreaScope scope;
  const uint16_t equals = StrFindChar(line, 0, '=', true);
  if (equals == kNothing) return LangVarsFailure(kBadInputData, line);
  const StrRef name = StrTrim(StrSub(line, 0, equals), kTrimBoth);
  const StrRef code = StrTrim(StrSub(line, equals + 1, -1), kTrimBoth);
  // Accepts only NAME=NNNN: a name left after trimming and exactly four digits forming a valid
  // code; anything else is kBadInputData with the line as detail.
  if (name.empty() || code.len != kCodeDigits || !IsMessageCode(code)) {
    return LangVarsFailure(kBadInputData, line);
  }
  StrRef value = Message(code);
  // A name ending in '$' takes its text quoted: TITLE$=0012 builds TITLE$= followed by the quoted
  // text of message 0012, while N=0005 puts the text in unquoted.
  if (name[name.len - 1] == '$') value = StrQuote(value, '"');
  const StrRef statement = Append(Append(name, StrLit("=")), value);
  // An over-long statement surfaces here as a status and is reported with the line.
  if (statement.IsStatus()) return LangVarsFailure(StrCheck(statement), line);
  if (!S().lang_vars_evaluator) return LangVarsFailure(kExpCalcError, statement);
  const Status status = S().lang_vars_evaluator(statement);
  // The evaluator's detail says what failed; the line says where.
  if (status.IsError()) SetDetail(line, true);
  return status;
}

}  // namespace

Status LoadLangVars() {
  StrAreaScope scope;
  const StrRef name = Append(AppPrefix(), kLangVarsFile);
  uint16_t handle = kNoHandle;
  Status status = StreamOpen(name, kStreamReadOnly | kStreamSilent, &handle);
  // A missing LANGVARS file is no failure: the application simply has none.
  if (status == kFileNotFound) return kOk;
  if (!status.ok()) {
    LatchRecord(kLatchFirst, kSiteStreams, status);
    return ReportStatus(status, name, true);
  }
  Status first_failure = kOk;
  StrRef first_detail;
  uint16_t mark = StrAreaMark();
  for (;;) {
    StrAreaRelease(mark);
    StrRef line = StreamReadLine(handle, kPosCurrent, kReadLine);
    // kNothing from the read ends the file; any other status is a read failure, recorded below
    // before the loop stops.
    if (StrCheck(line) == kNothing) break;
    if (line.IsStatus()) {
      status = StrCheck(line);
    } else {
      line = StrTrim(line, kTrimBoth);
      if (line.empty()) continue;
      status = AssignLine(line);
    }
    if (status.IsError() && first_failure.ok()) {
      // Later lines may report too; the first failure and its detail are what is answered.
      first_failure = status;
      // The detail is kept above the mark and the mark raised past it, so the releases at later
      // lines do not drop it.
      first_detail = StrAreaReturn(mark, DetailText());
      mark = StrAreaMark();
    }
    if (line.IsStatus()) break;
  }
  StreamClose(handle);
  if (first_failure.ok()) return kOk;
  // Every line is still evaluated; only the first failure and its detail are reported.
  return ReportStatus(first_failure, first_detail);
}

}  // namespace engine
