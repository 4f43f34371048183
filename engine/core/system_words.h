// The system words: the integer system variables (_TRACE, _PRECIS, _CURFIL ...), which are the
// first integer variables of ValueTables table 7, with their initial values; and SysWord, the
// access to them by number. Their numbers are their positions in the table below.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/value_tables.h"

namespace engine {

struct SystemWordDef {
  std::string_view name;
  int16_t initial;
};

// In number order.
inline constexpr SystemWordDef kSystemWords[] = {
    {"_AUXSTAT", 0},   {"_RELRES", 0},  {"_CURFIL", 0}, {"_CUREDFLD", 0}, {"_DEVHIG", 24},
    {"_DEVWID", 80},   {"_DEVLIN", 0},  {"_DEVPOS", 0}, {"_DEVPAG", 0},   {"_CURROW", 0},
    {"_STAT", 0},      {"_LASTKEY", 4}, {"_SGN", 0},    {"_UPSTAT", 1},   {"_IER", 0},
    {"_SYSCOMPAT", 0}, {"_SQLSTK", 0},  {"_COUNT", 0},  {"_HCOUNT", 0},   {"_ADMSTAT", 0},
    {"_COMPAT", 0},    {"_SCRSTAT", 0}, {"_LMAX", 0},   {"_LNUM", 0},     {"_LLST", 0},
    {"_HNUM", 0},      {"_SAFE", 0},    {"_LB", 128},   {"_AUX", 0},      {"_KEYMAP", 0},
    {"_SERIAL", 0},    {"_TRACE", 1},   {"_PRECIS", 2}, {"_BYEAR", 2000}, {"_BKYEAR", 80},
    {"_DX", 0},        {"_INHND", 0},   {"_OUTHND", 0}, {"_DATE", 0},     {"_DOCST", 0},
    {"_WMAXROW", 0},   {"_USER01", 0},  {"_USER02", 0}, {"_USER03", 0},   {"_DOCPAGES", 0},
};
inline constexpr uint16_t kSysIntegerCount = static_cast<uint16_t>(std::size(kSystemWords));

inline constexpr uint16_t kSysAuxStat = NameIndex(kSystemWords, "_AUXSTAT");
inline constexpr uint16_t kSysRelRes = NameIndex(kSystemWords, "_RELRES");
inline constexpr uint16_t kSysCurFil = NameIndex(kSystemWords, "_CURFIL");
inline constexpr uint16_t kSysCurEdFld = NameIndex(kSystemWords, "_CUREDFLD");
inline constexpr uint16_t kSysDevHig = NameIndex(kSystemWords, "_DEVHIG");
inline constexpr uint16_t kSysDevWid = NameIndex(kSystemWords, "_DEVWID");
inline constexpr uint16_t kSysDevLin = NameIndex(kSystemWords, "_DEVLIN");
inline constexpr uint16_t kSysDevPos = NameIndex(kSystemWords, "_DEVPOS");
inline constexpr uint16_t kSysDevPag = NameIndex(kSystemWords, "_DEVPAG");
inline constexpr uint16_t kSysCurRow = NameIndex(kSystemWords, "_CURROW");
inline constexpr uint16_t kSysStat = NameIndex(kSystemWords, "_STAT");
inline constexpr uint16_t kSysLastKey = NameIndex(kSystemWords, "_LASTKEY");
inline constexpr uint16_t kSysSgn = NameIndex(kSystemWords, "_SGN");
inline constexpr uint16_t kSysUpStat = NameIndex(kSystemWords, "_UPSTAT");
inline constexpr uint16_t kSysIer = NameIndex(kSystemWords, "_IER");
inline constexpr uint16_t kSysSysCompat = NameIndex(kSystemWords, "_SYSCOMPAT");
inline constexpr uint16_t kSysSqlStk = NameIndex(kSystemWords, "_SQLSTK");
inline constexpr uint16_t kSysCount = NameIndex(kSystemWords, "_COUNT");
inline constexpr uint16_t kSysHCount = NameIndex(kSystemWords, "_HCOUNT");
inline constexpr uint16_t kSysAdmStat = NameIndex(kSystemWords, "_ADMSTAT");
inline constexpr uint16_t kSysCompat = NameIndex(kSystemWords, "_COMPAT");
inline constexpr uint16_t kSysScrStat = NameIndex(kSystemWords, "_SCRSTAT");
inline constexpr uint16_t kSysLMax = NameIndex(kSystemWords, "_LMAX");
inline constexpr uint16_t kSysLNum = NameIndex(kSystemWords, "_LNUM");
inline constexpr uint16_t kSysLLst = NameIndex(kSystemWords, "_LLST");
inline constexpr uint16_t kSysHNum = NameIndex(kSystemWords, "_HNUM");
inline constexpr uint16_t kSysSafe = NameIndex(kSystemWords, "_SAFE");
inline constexpr uint16_t kSysLb = NameIndex(kSystemWords, "_LB");
inline constexpr uint16_t kSysAux = NameIndex(kSystemWords, "_AUX");
inline constexpr uint16_t kSysKeyMap = NameIndex(kSystemWords, "_KEYMAP");
inline constexpr uint16_t kSysSerial = NameIndex(kSystemWords, "_SERIAL");
inline constexpr uint16_t kSysTrace = NameIndex(kSystemWords, "_TRACE");
inline constexpr uint16_t kSysPrecis = NameIndex(kSystemWords, "_PRECIS");
inline constexpr uint16_t kSysBYear = NameIndex(kSystemWords, "_BYEAR");
inline constexpr uint16_t kSysBkYear = NameIndex(kSystemWords, "_BKYEAR");
inline constexpr uint16_t kSysDx = NameIndex(kSystemWords, "_DX");
inline constexpr uint16_t kSysInHnd = NameIndex(kSystemWords, "_INHND");
inline constexpr uint16_t kSysOutHnd = NameIndex(kSystemWords, "_OUTHND");
inline constexpr uint16_t kSysDate = NameIndex(kSystemWords, "_DATE");
inline constexpr uint16_t kSysDocSt = NameIndex(kSystemWords, "_DOCST");
inline constexpr uint16_t kSysWMaxRow = NameIndex(kSystemWords, "_WMAXROW");
inline constexpr uint16_t kSysUser01 = NameIndex(kSystemWords, "_USER01");
inline constexpr uint16_t kSysUser02 = NameIndex(kSystemWords, "_USER02");
inline constexpr uint16_t kSysUser03 = NameIndex(kSystemWords, "_USER03");
// The pages the print document being run prints on its device (0 while they are counted).
inline constexpr uint16_t kSysDocPages = NameIndex(kSystemWords, "_DOCPAGES");

inline constexpr uint16_t kAuxNoWildcards = 128;  // bit of _AUXSTAT: no wildcard comparison by ==

// Element n of table 7, 0 when it does not exist. The executor and the evaluator read some of
// them on every statement, hence inline.
inline int16_t SysWord(uint16_t n) {
  int16_t value = 0;
  if (const void* element = TableGet(kTableIntegers, n)) std::memcpy(&value, element, sizeof value);
  return value;
}
void SysWordSet(uint16_t n, int16_t value);
inline bool SysWordTest(uint16_t n, uint16_t bits) {
  return (static_cast<uint16_t>(SysWord(n)) & bits) != 0;
}
// Sets or clears `bits`; tells whether any of them is set afterwards.
bool SysWordSetBits(uint16_t n, uint16_t bits, bool on);

}  // namespace engine
