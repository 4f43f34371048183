// The code of a compiled expression: the instructions of its program and the program that holds
// them, shared by the compiler and cache (expression_program.cpp) and the run
// (expression_run.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/lang/eval_hooks.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/number.h"
#include "engine/lang/operators.h"
#include "engine/lang/variables.h"

namespace engine {

enum class ExprCode : uint8_t {
  kNumber,        // push `number`
  kString,        // push a copy of the literal `number` of the pool
  kLoadNumber,    // push the value of the numeric variable `var`
  kLoadString,    // push a copy of the string variable `var`
  kBinary,        // pop b and a, push a `op` b (a sign is 0 - b or 0 + b)
  kAssignNumber,  // the top value to the numeric variable `var`; it stays
  kAssignString,  // the same for a string variable
  kNextItem,      // drop the top value and release the string area: the next item begins
  kLoadVar,       // push the variable named by the text, read as the walk reads any name
  kField,         // push the field named by the text, of kind `kind`
  kAssignField,   // the top value (of kind `kind`) to the field named at `args`; it stays
  kCallBegin,     // a call starts: its arguments go on group 35 from here
  kArg,           // the top value (of kind `kind`) becomes the call's next evaluated argument
  kArgOmitted,    // the top value (a 0) stands for an argument left empty
  kCall,          // runs function `var`, of result kind `kind`; its other arguments are text
};

struct ExprInstruction {
  ExprCode code = ExprCode::kNumber;
  Operator op = kOpNone;
  ValueKind kind = ValueKind::kNumber;  // of kBinary's operands
  uint16_t var = 0;
  uint16_t item = 0;  // the item it belongs to
  uint32_t from = 0;  // the text reported when it fails, in the prepared text
  uint32_t to = 0;
  int64_t number = 0;
  // kCall: its argument list and where the arguments left as text start in it; kAssignField:
  // the target's name.
  uint32_t args = 0;
  uint32_t args_length = 0;
  uint32_t rest = 0;
  bool assigned = false;  // kCall: the operand right of '=', whose kind must be the promised one
};

// An argument that a compiled call leaves to its function, compiled: run when the function
// evaluates it (EvalNextArgument).
struct ExprLazyArgument {
  uint32_t list = 0;  // the call's argument list, in the prepared text
  uint32_t length = 0;
  uint32_t pos = 0;   // where the argument starts in the list
  uint32_t next = 0;  // where the one after it starts
  ValueKind kind = ValueKind::kNumber;
  std::vector<ExprInstruction> code;
};

// A compiled text stands up to this deep in values and in nested parentheses.
constexpr uint16_t kExprMaxStack = 32;
constexpr uint16_t kExprMaxNesting = 32;

struct ExprProgram : std::enable_shared_from_this<ExprProgram> {
  std::string text;  // the text as given: the cache's key
  bool compiled = false;
  bool numbers_only = false;  // no string anywhere: the run leaves the string area alone
  // The field access whose kinds the fields were read with, and its generation then; null when
  // no field's kind was read.
  FieldAccess* fields = nullptr;
  uint64_t fields_generation = 0;
  // Those of the _PRECIS the literals were read with: the program runs in them, since it cannot
  // change _PRECIS and is run only while it stands.
  Decimals decimals;
  ValueKind kind = ValueKind::kNumber;
  std::vector<ExprInstruction> code;
  mutable std::vector<VarSlot> vars;
  std::vector<std::string> literals;
  std::vector<std::pair<uint32_t, uint32_t>> items;  // each item's text, for the report
  std::vector<ExprLazyArgument> lazy;
  // The text the walk would walk, prepared; the program's spans and names point into it. Kept
  // for the walks of a text that does not compile (held by those in progress) and of the
  // arguments a compiled call leaves to its function.
  std::shared_ptr<ExprWalk> walk;
  const char* Base() const { return walk->prepared.data(); }
};

}  // namespace engine
