// The slots of the command-handler chain, the dispatch along them and the evaluation of a
// command's arguments.
#include "engine/proc/command_chain.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/number.h"
#include "engine/proc/procedure_compiler.h"

namespace engine {

namespace {

// What this file keeps between calls, a part of the current engine.
struct CommandChainState {
  // One handler per slot, all null at first; a null slot is skipped by the dispatch below.
  std::array<CommandHandler, kCommandSlots> handlers{};
};

CommandChainState& S() { return EnginePart<CommandChainState>(); }

constexpr char kArgumentSeparator = ',';

// The end of the argument that starts at `from`: the next comma outside quotes and parentheses
// (a comma inside a function's argument list belongs to that call), or the end of the text.
uint16_t ArgumentEnd(StrRef text, uint16_t from) {
  // The depth may go below zero after a stray ')', and a comma still separates there, so "a),b"
  // splits into "a)" and "b".
  int depth = 0;
  for (uint16_t i = from; i < text.len; ++i) {
    const char c = text[i];
    // A quote with no closing partner makes the rest of the text one argument.
    if (IsQuoteChar(c)) {
      const uint16_t close = StrFindChar(text, i + 1u, c, true);
      if (close == kNothing) return text.len;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == kArgumentSeparator && depth <= 0) {
      return i;
    }
  }
  return text.len;
}

// Slot n is first reset to integer 0, kind 0 and empty text, so a blank argument keeps exactly
// those values.
Status EvaluateOne(StrRef expression, uint16_t n, CommandArgs* args) {
  args->integers[n] = 0;
  args->kinds[n] = 0;
  args->texts[n] = StrLit("");
  if (StrTrim(expression, kTrimBoth).empty()) return kOk;
  ValueKind kind;
  const Status status = Evaluate(expression, &kind);
  if (IsEvalFailure(status)) return status;
  if (kind == ValueKind::kString) {
    args->kinds[n] = kCommandArgString;
    // A string result is the newest string-area entry, so the text is only as long-lived as that
    // area entry.
    args->texts[n] = StrAreaTop();
    return kOk;
  }
  // A number result is stored twice: as an integer and as its text, so a handler can read either.
  const int64_t number = NumberAt(StrAreaTop());
  args->integers[n] = NumberToInteger(number);
  const StrRef text = NumberToText(number);
  if (text.IsStatus()) return StrCheck(text);
  args->texts[n] = text;
  return kOk;
}

}  // namespace

// A trailing comma gives one more, empty argument: "1," traces to "1" and then "" at the end of
// the text, count 2.
Status CommandArgsEvaluate(StrRef text, CommandArgs* args) {
  *args = CommandArgs{};
  if (text.IsStatus()) return StrCheck(text);
  if (StrTrim(text, kTrimBoth).empty()) return kOk;
  uint16_t from = 0;
  while (true) {
    const uint16_t end = ArgumentEnd(text, from);
    // The check comes before evaluation, so a text with more than kMaxCommandArgs arguments is a
    // syntax error.
    if (args->count == kMaxCommandArgs) return ReportStatus(kSyntaxError, text);
    const Status status = EvaluateOne(StrMake(text.ptr + from, end - from), args->count, args);
    if (!status.ok()) return status;
    ++args->count;
    if (end >= text.len) return kOk;
    from = end + 1;
  }
}

// A slot number past the chain is ignored.
void CommandHandlerSet(uint16_t slot, CommandHandler handler) {
  if (slot < kCommandSlots) S().handlers[slot] = handler;
}

CommandHandler CommandHandlerAt(uint16_t slot) {
  return slot < kCommandSlots ? S().handlers[slot] : nullptr;
}

void CommandHandlersClear() { S().handlers.fill(nullptr); }

// Handlers from `first` on are asked in slot order; the first answer other than kCommandNotHandled
// ends the walk, whether it is success or an error.
Status CommandOffer(uint16_t first, uint16_t keyword, const CommandArgs& args) {
  for (uint16_t slot = first; slot < kCommandSlots; ++slot) {
    if (!S().handlers[slot]) continue;
    const Status status = S().handlers[slot](keyword, args);
    if (status != kCommandNotHandled) return status;
  }
  return kCommandNotHandled;
}

// With no handler installed the keyword is a removed feature; with some installed but none taking
// it, it is a syntax error reported with the keyword's name.
Status CommandDispatch(uint16_t keyword, const CommandArgs& args) {
  const bool any = std::any_of(S().handlers.begin(), S().handlers.end(),
                               [](CommandHandler handler) { return handler != nullptr; });
  const Status status = any ? CommandOffer(0, keyword, args) : Status(kCommandNotHandled);
  if (status != kCommandNotHandled) return status;
  return ReportStatus(any ? kSyntaxError : kFeatureRemoved, KeywordName(keyword));
}

}  // namespace engine
