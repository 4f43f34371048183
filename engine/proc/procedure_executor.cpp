// The statement loop of a run: control statements, CALL and LOCALVARS, command statements, the
// trace log, the run's value, the report of a failure and the clean-up after a whole run.
#include "engine/proc/procedure_executor.h"

#include <cstring>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_seams.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/proc/command_chain.h"
#include "engine/proc/procedure_compiler.h"
#include "engine/proc/procedure_run.h"
#include "engine/proc/run_resources.h"

namespace engine {

namespace {

// Filled by ReportLine with the 1-based statement number, the keyword's name and the statement's
// text; for an expression statement the keyword name is the empty string.
constexpr StrRef kLineReport = StrLit("Line %s (blank and comment lines not counted):\r\n%s %s");
constexpr StrRef kTraceLine = StrLit("%s\t%s %s\r\n");
// Detail text of a syntax error, used both when a called function leaves some of its CALL's
// arguments unbound and when LOCALVARS names more variables than there are arguments.
constexpr StrRef kLocalVars = StrLit("LOCALVARS");
constexpr char kListSeparator = ',';

// Call ends the function head at the first blank or '(', so a blank between the head and the
// argument list is allowed.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The state of one run. Each run has its own, nested runs of the same procedure included.
struct Run {
  // A copy of the compiled record. Its pointers lead into the compiled block, which ProcedureEnter
  // keeps from being freed while the run lasts.
  CompiledProcedure procedure;
  const CallArguments* args = nullptr;
  uint16_t flags = 0;
  // Index of the next statement. Step advances it before acting, so a jump only has to overwrite
  // it.
  uint16_t current = 0;
  // Loop reads it to find the command statement Step handed back, and ReportLine reads it to name
  // a failed statement; kNothing means nothing ran yet.
  uint16_t last = kNothing;  // the statement that ran last
  // Number of open GOSUBs; returns[0..depth) hold the statement after each one, newest last.
  uint16_t depth = 0;
  uint16_t returns[kReturnStackDepth] = {};
  // The string-area level when the run started; everything above it is released when the run ends.
  uint16_t mark = 0;
  // The value of the last expression statement, kept just above `mark` when the run's value
  // is wanted.
  bool has_value = false;
  ValueKind value_kind = ValueKind::kNumber;
  StrRef value;

  // The level that statements release down to. It leaves the kept value alone, e.g. mark 5 with a
  // value kept gives 6.
  uint16_t Floor() const { return has_value ? mark + 1 : mark; }
};

// kStatement lets Loop go on, kCommand makes Loop run statement `last` through the command chain,
// and kEnd stops the loop.
enum class Next : uint8_t { kStatement, kCommand, kEnd };

void Trace(uint16_t index, uint16_t keyword, StrRef text) {
  StrAreaScope scope;
  // Taken before the write, so that a latch the failing write set is cleared but a failure latched
  // earlier is kept.
  const bool latched = LatchedError() != 0;
  const StrRef line = StrFormat(kMaxStrLen, kTraceLine,
                                {static_cast<int64_t>(index) + 1, KeywordName(keyword), text});
  // A trace log that cannot be written costs the trace, never the run.
  if (!FileWriteAt(kProcedureTraceFile, kPosEnd, line).ok() && !latched) LatchClear();
}

Status Expression(Run& run, EvalSite* site, StrRef text) {
  ValueKind kind;
  if (!(run.flags & kRunWantsResult)) {
    // A number result stays off the string area; a string is dropped.
    int64_t number;
    const Status status = EvaluateNumberAt(site, text, &kind, &number);
    if (IsEvalFailure(status)) return status;
    // A string result was pushed, so it is released down to the floor, which still holds any value
    // kept for the run.
    if (kind == ValueKind::kString) StrAreaRelease(run.Floor());
    return kOk;
  }
  const Status status = EvaluateAt(site, text, &kind);
  if (IsEvalFailure(status)) return status;
  // Moves the new result to just above mark, where Floor expects it, in place of the previous kept
  // value.
  run.value = StrAreaReturn(run.mark, StrAreaTop());
  // A status instead of text means the move failed; no value is kept then, and StrCheck passes
  // that status on.
  run.has_value = !run.value.IsStatus();
  run.value_kind = kind;
  return StrCheck(run.value);
}

// END: the run's value, as text, on the return values when it is wanted.
Status End(Run& run) {
  if (!(run.flags & kRunWantsResult) || !run.has_value) return kOk;
  StrAreaScope scope;
  // A number is kept in stored form and is turned into its canonical text only here, at the end.
  const StrRef text =
      run.value_kind == ValueKind::kString ? run.value : NumberToText(NumberAt(run.value));
  return SlotPush(kGroupReturnValues, text);
}

Status Condition(EvalSite* site, StrRef text, bool* truth) {
  const Status status = EvalConditionAt(site, text, truth);
  // Only evaluation failures are passed on; any lower status becomes kOk, so a condition alone
  // never ends the run with it.
  return IsEvalFailure(status) ? status : Status(kOk);
}

// Evaluates the arguments of a CALL and pushes them on StringSlots group 35.
Status PushArguments(StrRef list, ArgKinds* kinds) {
  ArgList args{list, 0};
  while (!args.AtEnd()) {
    // More than kMaxArguments arguments is a syntax error reported with the whole list.
    if (kinds->count == kMaxArguments) return ReportStatus(kSyntaxError, list);
    StrAreaScope scope;
    const StrRef text = NextArgumentText(&args);
    // A blank argument, e.g. the second of "(1,,3)", is pushed as the one-character omitted
    // marker. LOCALVARS turns it into 0 or "".
    if (StrTrim(text, kTrimBoth).empty()) {
      Status status = SlotPush(kGroupArguments, StrMake(&kOmittedArgument, 1));
      if (!status.ok()) return status;
      kinds->kind[kinds->count++] = kArgOmitted;
      continue;
    }
    ValueKind kind;
    Status status = Evaluate(text, &kind);
    if (IsEvalFailure(status)) return status;
    status = SlotPush(kGroupArguments, StrAreaTop());
    if (!status.ok()) return status;
    kinds->kind[kinds->count++] = kind == ValueKind::kString ? kArgString : 0;
  }
  return kOk;
}

// CALL name,file,local (arguments)
Status Call(StrRef text) {
  StrAreaScope scope;
  text = StrTrim(text, kTrimBoth);
  uint16_t end = 0;
  while (end < text.len && !IsBlank(text[end]) && text[end] != '(') ++end;
  const StrRef head = StrMake(text.ptr, end);
  const StrRef rest = StrTrim(StrSub(text, end, -1), kTrimBoth);
  const StrRef name = StrTrim(ListField(head, kListSeparator, 1), kTrimBoth);
  const StrRef file = StrUnquote(StrTrim(ListField(head, kListSeparator, 2), kTrimBoth));
  const StrRef local_text = StrTrim(ListField(head, kListSeparator, 3), kTrimBoth);
  // Without a third field the called function's variables are local; any non-zero integer keeps
  // them local.
  bool local = true;
  if (!local_text.empty()) {
    Status status;
    const int16_t flag = EvalInteger(local_text, &status);
    if (IsEvalFailure(status)) return status;
    local = flag != 0;
  }
  // Whatever follows the head must be a bracketed argument list.
  if (!rest.empty() && rest[0] != '(') return ReportStatus(kSyntaxError, text);

  CallArguments call;
  // Taken before pushing, so that LOCALVARS in the called function reaches only this call's
  // arguments.
  call.base = SlotCount(kGroupArguments);
  Status status =
      rest.empty() ? Status(kOk) : PushArguments(StrBracketed(rest, '(', false), &call.kinds);
  if (status.ok()) status = ProcedureRunWith(name, file, local ? kRunLocal : 0, call);
  // Whatever happened, the arguments go: none may outlive the call.
  const bool unbound = SlotCount(kGroupArguments) != call.base;
  const Status truncated = SlotTruncate(kGroupArguments, call.base);
  if (status.ok() && unbound) status = ReportStatus(kSyntaxError, kLocalVars);
  return status.ok() ? truncated : status;
}

// LOCALVARS names: from the last name to the first, each takes the newest argument of the call.
Status LocalVars(const Run& run, StrRef text) {
  StrAreaScope scope;
  StrArray names;
  Status status = ListSplit(text, kListSeparator, &names);
  if (!status.ok()) return status;
  const CallArguments& args = *run.args;
  // From the last name down, because the last argument is the newest on the group. With CALL F
  // (1,2) and LOCALVARS a%,b%, b% takes 2 and a% takes 1.
  for (uint16_t n = names.count; n >= 1; --n) {
    const StrRef name = StrTrim(ArrayItem(names, n), kTrimBoth);
    const VarKind var_kind = VarKindOf(name);
    if (var_kind != VarKind::kInteger && var_kind != VarKind::kString &&
        var_kind != VarKind::kNumber) {
      return ReportStatus(kTypeMismatch, name);
    }
    const uint16_t count = SlotCount(kGroupArguments);
    if (count <= args.base) return ReportStatus(kSyntaxError, kLocalVars);
    // The argument's position within this call. With base 4 and count 6 it is 1, the second
    // argument, whose kind is kinds.kind[1].
    const uint16_t index = count - 1 - args.base;
    const uint16_t kind_bits = index < args.kinds.count ? args.kinds.kind[index] : 0;
    ValueKind kind = (kind_bits & kArgString) ? ValueKind::kString : ValueKind::kNumber;
    if (kind_bits & kArgOmitted) {
      // An omitted argument takes the variable's kind: a string variable gets "", the others get
      // 0.
      kind = var_kind == VarKind::kString ? ValueKind::kString : ValueKind::kNumber;
      status = kind == ValueKind::kString ? StrAreaPushCopy(StrLit("")) : PushNumber(0);
    } else {
      // Copied to the string area so that the value is still there after the pop below.
      status = StrAreaPushCopy(SlotLast(kGroupArguments));
    }
    if (!status.ok()) return status;
    const StrRef value = StrAreaTop();
    status = SlotPop(kGroupArguments);
    if (status.ok()) status = VarAssign(name, value, kind);
    if (!status.ok()) return ReportStatus(status, name, true);
  }
  return kOk;
}

// Runs one statement. *next says whether it was a command (left to the caller) or ended the run.
Status Step(Run& run, Next* next) {
  *next = Next::kStatement;
  // Running past the last statement ends the run as END does, run value included.
  if (run.current >= run.procedure.statement_count) {
    *next = Next::kEnd;
    return End(run);
  }
  const uint16_t index = run.current;
  const Statement& s = run.procedure.statements[index];
  const StrRef text = run.procedure.Text(index);
  // Set before anything can fail, so that a failure is reported against this statement.
  run.last = index;
  if (SysWordTest(kSysTrace, kTraceProcedures)) Trace(index, s.keyword, text);
  // Window events get through before each statement; a failure status from them ends the run.
  Status status = PumpEvents();
  if (IsEvalFailure(status)) return status;
  // Advanced first, so that GOSUB returns to index + 1 and the jumps below only overwrite it.
  run.current = index + 1;
  bool truth = false;
  switch (s.keyword) {
    case kKwExpression:
      return Expression(run, &run.procedure.sites[index], text);
    case kKwGoto:
      run.current = s.target;
      return kOk;
    case kKwGosub:
      // The GOSUB that would go past kReturnStackDepth open subroutines fails instead.
      if (run.depth == kReturnStackDepth) return ReportStatus(kOutOfMemory, text);
      run.returns[run.depth++] = index + 1;
      run.current = s.target;
      return kOk;
    case kKwCall:
      return Call(text);
    case kKwReturn:
      // A RETURN with no GOSUB open ends the run without calling End, so no run value is pushed.
      if (run.depth == 0) {
        *next = Next::kEnd;
        return kOk;
      }
      run.current = run.returns[--run.depth];
      return kOk;
    case kKwEndIf:
    case kKwDo:
      return kOk;
    // These jump unconditionally to the target that was resolved at compile time.
    case kKwLoop:
    case kKwElse:
      run.current = s.target;
      return kOk;
    // These jump to their target when the condition holds; the next group jumps when it does not.
    case kKwLoopWhile:
    case kKwIfFalse:
    case kKwDoUntil:
      status = Condition(&run.procedure.sites[index], text, &truth);
      if (status.ok() && truth) run.current = s.target;
      return status;
    case kKwIf:
    case kKwIfTrue:
    case kKwDoWhile:
    case kKwLoopUntil:
      status = Condition(&run.procedure.sites[index], text, &truth);
      if (status.ok() && !truth) run.current = s.target;
      return status;
    case kKwLocalVars:
      return LocalVars(run, text);
    case kKwEnd:
      *next = Next::kEnd;
      return End(run);
    // Every keyword not handled above goes to Loop, which runs it through the command chain.
    default:
      *next = Next::kCommand;
      return kOk;
  }
}

// A command statement: bracket expansion (inside quotes too), the arguments, the chain.
Status Command(uint16_t keyword, StrRef text) {
  StrRef expanded = text;
  // Bracket expansion is done only when the text holds a '['.
  if (std::memchr(text.ptr, '[', text.len)) {
    expanded = BracketExpand(text, kBracketInQuotes, StrLit(""));
    if (expanded.IsStatus()) return StrCheck(expanded);
  }
  CommandArgs args;
  const Status status = CommandArgsEvaluate(expanded, &args);
  if (!status.ok()) return status;
  return CommandDispatch(keyword, args);
}

Status Loop(Run& run) {
  // Cleared here and after each successful command, so that a latched failure belongs to the
  // statement that made it.
  LatchClear();
  while (true) {
    Next next;
    Status status = Step(run, &next);
    // A status from a statement that is not an evaluation failure is dropped, and the run goes on.
    if (next == Next::kEnd || IsEvalFailure(status)) return status;
    if (next != Next::kCommand) continue;
    status = Command(run.procedure.statements[run.last].keyword, run.procedure.Text(run.last));
    // Releases the command's temporaries but keeps the run value above mark.
    StrAreaRelease(run.Floor());
    // A command ends the run on any status other than kOk.
    if (!status.ok()) return status;
    LatchClear();
  }
}

// Adds the statement that failed to the detail text of a latched failure.
void ReportLine(const Run& run) {
  if (run.last == kNothing) return;
  StrAreaScope scope;
  const uint16_t keyword = run.procedure.statements[run.last].keyword;
  const StrRef line = StrFormat(
      kMaxStrLen, kLineReport,
      {static_cast<int64_t>(run.last) + 1, KeywordName(keyword), run.procedure.Text(run.last)});
  SetDetail(line, true);
}

}  // namespace

Status ProcedureExecute(uint16_t procedure, uint16_t start, uint16_t flags, bool whole_run,
                        const CallArguments& args) {
  Run run;
  // An unknown procedure number gives kInternalError.
  if (!ProcedureGet(procedure, &run.procedure)) return kInternalError;
  run.args = &args;
  run.flags = flags;
  run.current = start;
  // Counted before the run, so that a whole run closes only what it opened itself.
  const OpenCounts open = CountOpen();
  run.mark = StrAreaMark();
  // Enter and Leave bracket the loop; ProcedureFree refuses this block while the count is held.
  ProcedureEnter(run.procedure.block);
  Status status = Loop(run);
  ProcedureLeave(run.procedure.block);
  // Releases all the run pushed, the kept value too; End has already pushed that value on group
  // 30.
  StrAreaRelease(run.mark);
  // A cancel by the user is neither latched nor reported with a line.
  if (IsEvalFailure(status) && status != kUserCanceled) {
    LatchRecord(kLatchFirst, kSiteExecRunTime, status);
    if (LatchedCode() != 0) ReportLine(run);
  }
  if (whole_run) {
    const Status closed = CloseDownTo(open);
    // A failure to close is reported only when the run itself succeeded.
    if (status.ok() && closed.IsError()) status = closed;
  }
  return status;
}

}  // namespace engine
