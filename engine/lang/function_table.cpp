// The function table: the engine's functions in their fixed order, the module functions, the
// name list in the string registers, and the reading of a call's arguments.
#include "engine/lang/function_table.h"

#include <array>
#include <cstring>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/builtins.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_program.h"
#include "engine/lang/number.h"

namespace engine {

namespace {

using namespace builtins;  // NOLINT(google-build-using-namespace)

constexpr uint16_t kAll = kMaxArguments;
// Used as a pre_evaluated count, this covers every argument a call can have, so all of them are
// evaluated before the handler runs.
constexpr char kNameSeparator = '\0';

struct EngineFunction {
  StrRef name;
  FunctionHandler run;
  uint16_t pre_evaluated;  // arguments evaluated before the function runs
};

// The engine's functions; their positions are their numbers.
constexpr EngineFunction kEngineFunctions[] = {
    {kAccumulatorName, Accumulator, kAll},
    {StrLit("FN#FLEN"), FileLength, kAll},
    {StrLit("FN#SLEN"), TextLength, kAll},
    {StrLit("FN#PARM"), ListNumber, kAll},
    {StrLit("FN#VALN"), ValueOf, kAll},
    {StrLit("FN#ACUM"), Accumulate, 0},
    {StrLit("CHK#"), CheckNumber, 1},
    {StrLit("FILEFIND"), FileFind, kAll},
    {StrLit("FILEREL"), FileRel, 4},
    {StrLit("FILELOCATE"), FileLocate, kAll},
    {StrLit("FILESEL"), FileSel, kAll},
    {StrLit("FN$CHNG"), Change, kAll},
    {StrLit("FN$CHRS"), Chars, kAll},
    {StrLit("FN$DATE"), DateShown, kAll},
    {StrLit("FN$FLDS"), Fields, 0},
    {StrLit("FN$MASK"), Mask, kAll},
    {StrLit("FN$MIDS"), Mid, kAll},
    {StrLit("FN$PARM"), ListItem, kAll},
    {StrLit("FN$TRIM"), Trim, kAll},
    {StrLit("ENVELOP$"), Envelop, kAll},
    {StrLit("CHK$"), CheckText, 1},
    {StrLit("SORT$"), Sort, kAll},
    {StrLit("EXEC$"), Exec, kAll},
    {StrLit("READ$"), Read, kAll},
    {StrLit("WRITE"), Write, kAll},
    {StrLit("MACRO$"), Macro, kAll},
    {StrLit("ENVRON$"), Environ, kAll},
    {StrLit("_$"), Slots, kAll},
    {StrLit("KEY$"), Key, kAll},
    {StrLit("TIME$"), Time, kAll},
    {StrLit("IER"), Ier, kAll},
    {StrLit("EXP$"), Expand, 1},
    // Nothing is evaluated before the nesting depth is counted.
    {StrLit("SQLCHILD"), SqlChild, 0},
};
// This ties the table's length to kEngineFunctionCount, so engine numbers 1..33 and
// kFirstModuleFunction stay in step; an added entry without a new count fails to compile.
static_assert(std::size(kEngineFunctions) == kEngineFunctionCount);

// This is the number of the first table entry, kAccumulatorName, and it is the only number that
// Assign accepts.
constexpr uint16_t kAccumulatorFunction = 1;

// What this file keeps between calls, a part of the current engine.
struct FunctionTableState {
  // Indexed by function number minus kFirstModuleFunction; only the first module_count entries are
  // filled.
  std::array<FunctionHandler, kModuleFunctionMax> module_functions{};
  uint16_t module_count = 0;
};

// The state is a part of the current engine, so each engine keeps its own module functions.
FunctionTableState& S() { return EnginePart<FunctionTableState>(); }

// The engine's names joined by NULs, pushed.
StrRef EngineNames() {
  size_t length = 0;
  // Each name is counted with one separator after it, but the last needs none, hence the
  // allocation of length - 1. For example, "_#" and "FN#FLEN" give 3 + 8 = 11 and allocate 10
  // bytes for "_#\0FN#FLEN".
  for (const EngineFunction& f : kEngineFunctions) length += f.name.len + 1;
  Status status = StrAreaAlloc(length - 1);
  // An allocation failure is answered as a status value in place of the names.
  if (!status.ok()) return StrError(status);
  char* out = StrWritable(StrAreaTop());
  size_t n = 0;
  for (const EngineFunction& f : kEngineFunctions) {
    // A separator goes before every name except the first.
    if (n) out[n++] = kNameSeparator;
    std::memcpy(out + n, f.name.ptr, f.name.len);
    n += f.name.len;
  }
  return StrAreaTop();
}

// The name list, built when the item is empty (a fresh store has no module functions).
Status EnsureNames() {
  // Once built, the item is never empty, so the list is rebuilt only after it has been cleared, as
  // FunctionTableStart does.
  if (!SlotGet(kGroupEnvironment, kEnvFunctionList).empty()) return kOk;
  StrAreaScope scope;
  // A rebuilt list holds only the engine's names, so the module handlers are forgotten too;
  // numbers from 34 up would otherwise name no entry.
  S().module_count = 0;
  return SlotSet(kGroupEnvironment, kEnvFunctionList, EngineNames());
}

bool SameName(StrRef entry, StrRef name, bool capitals) {
  if (entry.len != name.len) return false;
  for (uint16_t i = 0; i < name.len; ++i) {
    // Only `name` is raised to capitals, never the stored entry, so a registered name holding
    // lower case matches only exactly.
    if (entry[i] != (capitals ? AsciiUpper(name[i]) : name[i])) return false;
  }
  return true;
}

uint16_t FindIn(StrRef list, StrRef name, bool capitals) {
  uint16_t number = 1;
  size_t start = 0;
  // The loop runs one step past the end so that the last entry, which has no separator after it,
  // is compared as well. For list "A\0BB" and name "BB": at i=1 "A" fails and number becomes 2; at
  // i=4, the end, "BB" matches and 2 is answered.
  for (size_t i = 0; i <= list.len; ++i) {
    if (i < list.len && list[i] != kNameSeparator) continue;
    // The first match wins, so with duplicate names the lowest number is found. An empty list
    // yields one empty entry, which FunctionFind never asks for.
    if (SameName(StrMake(list.ptr + start, i - start), name, capitals)) return number;
    ++number;
    start = i + 1;
  }
  return 0;
}

class EngineFunctionTable final : public FunctionTable {
 public:
  uint16_t Find(StrRef name) override { return FunctionFind(name); }

  uint16_t PreEvaluated(uint16_t number) override {
    if (number >= 1 && number <= kEngineFunctionCount) {
      return kEngineFunctions[number - 1].pre_evaluated;
    }
    // Module function numbers, like any other number outside the engine's range, have every
    // argument evaluated first.
    return kAll;
  }

  Status Run(uint16_t number, const ArgKinds& kinds, ArgList* rest) override {
    FunctionCall call(kinds, rest);
    // Engine numbers index the constant table; module numbers index module_functions by their
    // offset from kFirstModuleFunction. Any other number is a syntax error.
    if (number >= 1 && number <= kEngineFunctionCount) {
      return kEngineFunctions[number - 1].run(call);
    }
    if (number >= kFirstModuleFunction && number < kFirstModuleFunction + S().module_count) {
      return S().module_functions[number - kFirstModuleFunction](call);
    }
    return kSyntaxError;
  }

  Status Assign(uint16_t number, const ArgKinds& kinds, ArgList* rest, StrRef value,
                ValueKind kind) override {
    // Of all the functions, only the accumulator function can be an assignment target.
    if (number != kAccumulatorFunction) return kSyntaxError;
    FunctionCall call(kinds, rest);
    return AccumulatorAssign(call, value, kind);
  }
};

}  // namespace

// ---- Calls -------------------------------------------------------------------------------

FunctionCall::FunctionCall(const ArgKinds& kinds, ArgList* rest)
    : kinds_(kinds),
      rest_(rest),
      base_(static_cast<uint16_t>(SlotCount(kGroupArguments) - kinds.count)) {}

uint16_t FunctionCall::Total() const {
  // The ArgList is copied, so counting the text arguments does not advance the call's own list,
  // which the handler still has to read.
  ArgList left = *rest_;
  uint16_t total = kinds_.count;
  while (!left.AtEnd()) {
    NextArgumentText(&left);
    ++total;
  }
  return total;
}

Status FunctionCall::ArgCount(uint16_t min, uint16_t max) const {
  const uint16_t total = Total();
  return total < min || total > max ? Status(kSyntaxError) : Status(kOk);
}

bool FunctionCall::Given(uint16_t n) const {
  // Arguments are numbered from 1. One beyond the evaluated count, or one flagged as omitted, is
  // not given.
  return n >= 1 && n <= kinds_.count && !(kinds_.kind[n - 1] & kArgOmitted);
}

bool FunctionCall::IsString(uint16_t n) const {
  return Given(n) && (kinds_.kind[n - 1] & kArgString);
}

StrRef FunctionCall::Stored(uint16_t n) const {
  // The evaluated arguments are the top kinds.count items of group 35. With 10 items and 3
  // arguments, base_ is 7, and arguments 1..3 are items 7, 8 and 9.
  return SlotGet(kGroupArguments, static_cast<uint16_t>(base_ + n - 1));
}

Status FunctionCall::ArgInteger(uint16_t n, int16_t fallback, int16_t* out) const {
  *out = fallback;
  // *out already holds the fallback, so a missing argument reads as the default and a mismatch
  // leaves the default in place.
  if (!Given(n)) return kOk;
  if (IsString(n)) return kTypeMismatch;
  *out = NumberToInteger(NumberAt(Stored(n)));
  return kOk;
}

Status FunctionCall::ArgNumber(uint16_t n, int64_t fallback, int64_t* out) const {
  *out = fallback;
  if (!Given(n)) return kOk;
  if (IsString(n)) return kTypeMismatch;
  *out = NumberAt(Stored(n));
  return kOk;
}

Status FunctionCall::ArgString(uint16_t n, StrRef fallback, StrRef* out) const {
  *out = fallback;
  if (!Given(n)) return kOk;
  if (!IsString(n)) return kTypeMismatch;
  // If the push fails, *out keeps the fallback and the failure is answered.
  Status status = StrAreaPushCopy(Stored(n));
  if (status.ok()) *out = StrAreaTop();
  return status;
}

Status FunctionCall::ArgValue(uint16_t n, ValueKind* kind, StrRef* out) const {
  *kind = IsString(n) ? ValueKind::kString : ValueKind::kNumber;
  Status status = Given(n) ? StrAreaPushCopy(Stored(n)) : PushNumber(0);
  if (status.ok()) *out = StrAreaTop();
  return status;
}

Status FunctionCall::ArgText(uint16_t n, StrRef fallback, StrRef* out) const {
  *out = fallback;
  if (!Given(n)) return kOk;
  const StrRef text =
      IsString(n) ? StrAreaReturn(StrAreaMark(), Stored(n)) : NumberToText(NumberAt(Stored(n)));
  // A failure to make the text arrives as a status value and is turned into its status before *out
  // is touched.
  if (text.IsStatus()) return StrCheck(text);
  *out = text;
  return kOk;
}

Status FunctionCall::ArgAll(uint16_t max, Lists* lists) const {
  *lists = Lists{};
  // Total() includes the arguments still left as text, so `max` bounds every argument, although
  // only the evaluated ones fill the lists.
  if (Total() > max) return kSyntaxError;
  for (uint16_t n = 1; n <= kinds_.count; ++n) {
    // Omitted arguments are not strings, so they land in the integers as the fallback 0.
    if (IsString(n)) {
      Status status = ArgString(n, StrLit(""), &lists->strings[lists->string_count]);
      if (!status.ok()) return status;
      ++lists->string_count;
    } else {
      (void)ArgInteger(n, 0, &lists->integers[lists->integer_count++]);  // a number: cannot fail
    }
  }
  return kOk;
}

// ---- The table ---------------------------------------------------------------------------

Status FunctionTableStart() {
  // The list is cleared first so that EnsureNames rebuilds it and resets module_count, dropping
  // any module functions from an earlier start.
  Status status = SlotSet(kGroupEnvironment, kEnvFunctionList, StrLit(""));
  if (status.ok()) status = EnsureNames();
  if (status.ok()) status = AccumulatorsCreate();
  // The table is installed last, and only when every earlier step succeeded.
  if (status.ok()) SetFunctionTable(&EnginePart<EngineFunctionTable>());
  return status;
}

void FunctionTableStop() {
  // The table is detached before what the functions hold is freed.
  SetFunctionTable(nullptr);
  SortedListsFree();
  FileSelCloseAll();
  S().module_count = 0;
}

Status FunctionRegister(StrRef name, FunctionHandler handler) {
  if (name.IsStatus()) return StrCheck(name);
  // A NUL would split the name into two entries and shift every later number.
  if (name.empty() || !handler || std::memchr(name.ptr, kNameSeparator, name.len) ||
      std::memchr(name.ptr, '(', name.len)) {
    return kBadInputData;
  }
  // The list is built before the new name is appended, so the name follows the engine's 33 names.
  // The first registration, for example, becomes number 34 with handler slot 0.
  Status status = EnsureNames();
  if (!status.ok()) return status;
  if (S().module_count == kModuleFunctionMax) return kDataOutBound;
  StrAreaScope scope;
  status = SlotSet(kGroupEnvironment, kEnvFunctionList,
                   StrJoin(SlotGet(kGroupEnvironment, kEnvFunctionList), kNameSeparator, name));
  if (status.ok()) {
    // The handler is kept only once the name is stored, which keeps the names and handlers in
    // step.
    S().module_functions[S().module_count++] = handler;
    // A name followed by '(' may now be this function.
    ExprProgramsClear();
  }
  return status;
}

uint16_t FunctionFind(StrRef name) {
  // A status value, an empty name, or a failure to build the list all answer 0.
  if (name.IsStatus() || name.empty() || !EnsureNames().ok()) return 0;
  const StrRef list = SlotGet(kGroupEnvironment, kEnvFunctionList);
  const uint16_t exact = FindIn(list, name, false);
  // The exact search covers the whole list before the capitals search, so an exact match anywhere
  // beats a match in capitals. For example, "fn$trim" has no exact match and is found as FN$TRIM,
  // number 19.
  return exact ? exact : FindIn(list, name, true);
}

// ---- Results -----------------------------------------------------------------------------

ValueKind FunctionResultKind(StrRef name) {
  // A '$' anywhere in the name makes the result a string: "FN$TRIM" answers a string, "FILEFIND" a
  // number.
  return name.view().find('$') != std::string_view::npos ? ValueKind::kString : ValueKind::kNumber;
}

Status FunctionRunPushed(uint16_t number, const ArgKinds& kinds, ArgList* rest, uint16_t depth,
                         uint16_t mark, ValueKind kind) {
  Status status = CurrentFunctionTable().Run(number, kinds, rest);
  // Group 35 is cut back even when the run failed. A truncation failure replaces the status only
  // when the run itself did not fail.
  const Status truncated = SlotTruncate(kGroupArguments, depth);
  if (!IsEvalFailure(status) && !truncated.ok()) status = truncated;
  if (IsEvalFailure(status)) return status;
  // Nothing pushed above the mark, or a 125 answer, means the function gave no usable result.
  // Everything above the mark is released and the empty value of `kind` is pushed, and the run's
  // status is kept unless that push fails.
  if (StrAreaMark() == mark || status == kTypeWarning) {
    StrAreaRelease(mark);
    const Status pushed = kind == ValueKind::kString ? StrAreaPushCopy(StrLit("")) : PushNumber(0);
    return pushed.ok() ? status : pushed;
  }
  const StrRef result = StrAreaTop();
  // A number result must be exactly the kNumberSize bytes of a scaled number.
  if (kind == ValueKind::kNumber && result.len != kNumberSize) return kInternalError;
  const Status kept = StrCheck(StrAreaReturn(mark, result));
  return kept.ok() ? status : kept;
}

Status FunctionAssignPushed(uint16_t number, const ArgKinds& kinds, ArgList* rest, uint16_t depth,
                            StrRef value, ValueKind kind) {
  // The assignment's own status takes precedence; the truncation status is answered only when the
  // assignment succeeded.
  const Status status = CurrentFunctionTable().Assign(number, kinds, rest, value, kind);
  const Status truncated = SlotTruncate(kGroupArguments, depth);
  return status.ok() ? truncated : status;
}

Status ReturnNumber(int64_t scaled) { return PushNumber(scaled); }

Status ReturnWhole(int64_t whole) {
  int64_t scaled = 0;
  // If the whole number cannot be scaled, nothing is pushed and the conversion's failure is
  // answered.
  Status status = NumberFromWhole(whole, &scaled);
  return status.ok() ? PushNumber(scaled) : status;
}

Status ReturnText(StrRef s) {
  if (s.IsStatus()) return StrCheck(s);
  const StrRef top = StrAreaTop();
  // When s is already the newest temporary (the same pointer and length), it is not copied a
  // second time.
  if (s.ptr == top.ptr && s.len == top.len) return kOk;
  return StrAreaPushCopy(s);
}

}  // namespace engine
