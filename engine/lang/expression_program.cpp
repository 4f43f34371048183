// The compiler of expression programs, their run, and the cache that keeps them.
#include "engine/lang/expression_program.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/operators.h"

namespace engine {

namespace {

enum class Code : uint8_t {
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

struct Instruction {
  Code code = Code::kNumber;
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
struct LazyArgument {
  uint32_t list = 0;  // the call's argument list, in the prepared text
  uint32_t length = 0;
  uint32_t pos = 0;   // where the argument starts in the list
  uint32_t next = 0;  // where the one after it starts
  ValueKind kind = ValueKind::kNumber;
  std::vector<Instruction> code;
};

// A compiled text stands up to this deep in values and in nested parentheses.
constexpr uint16_t kMaxStack = 32;
constexpr uint16_t kMaxNesting = 32;
// Texts longer than this are walked, never kept.
constexpr size_t kMaxProgramText = 4096;
constexpr size_t kCacheEntries = 1024;

}  // namespace

struct ExprProgram : std::enable_shared_from_this<ExprProgram> {
  std::string text;  // the text as given: the cache's key
  bool compiled = false;
  bool numbers_only = false;  // no string anywhere: the run leaves the string area alone
  bool calls = false;         // it calls functions, which may evaluate other texts meanwhile
  // The field access whose kinds the fields were read with, and its generation then; null when
  // no field's kind was read.
  FieldAccess* fields = nullptr;
  uint64_t fields_generation = 0;
  // Those of the _PRECIS the literals were read with: the program runs in them, since it cannot
  // change _PRECIS and is run only while it stands.
  Decimals decimals;
  ValueKind kind = ValueKind::kNumber;
  std::vector<Instruction> code;
  mutable std::vector<VarSlot> vars;
  std::vector<std::string> literals;
  std::vector<std::pair<uint32_t, uint32_t>> items;  // each item's text, for the report
  std::vector<LazyArgument> lazy;
  // The text the walk would walk, prepared; the program's spans and names point into it. Kept
  // for the walks of a text that does not compile (held by those in progress) and of the
  // arguments a compiled call leaves to its function.
  std::shared_ptr<ExprWalk> walk;
  const char* Base() const { return walk->prepared.data(); }
};

namespace {

// ---- The compiler ------------------------------------------------------------------------
// It follows the walk of expression.cpp step by step, so that every operand is read, every
// value taken and every operator applied at the same point of the text; where the walk would
// do something a program does not know, it gives up and the text is walked.

class Compiler {
 public:
  explicit Compiler(ExprProgram* program) : p_(*program) {}

  bool Compile() {
    ValueKind kind;
    uint16_t items = 0;
    if (!Items(0, static_cast<uint32_t>(p_.walk->prepared.size()), true, &kind, &items))
      return false;
    p_.kind = kind;
    return true;
  }

 private:
  // The walk's cursor: texts by their offsets in the prepared text, `pos` (where the next operand
  // starts) within the range walked.
  struct Piece {
    uint32_t start = 0;  // the operand's text
    uint32_t length = 0;
    uint32_t args_start = 0;
    uint32_t args_length = 0;
    uint32_t end = 0;
    uint32_t pos = 0;
    OperandClass cls = OperandClass::kEmpty;
    Operator before = kOpNone;
    Operator op = kOpNone;
    ValueKind kind = ValueKind::kNumber;
    bool evaluated = false;
    uint16_t function = 0;
  };

  // The text being walked: the prepared text, or the inside of parentheses.
  struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
  };

  StrRef Text() const {
    return StrMake(p_.walk->prepared.data() + range_.begin, range_.end - range_.begin);
  }
  StrRef Operand(const Piece& c) const {
    return StrMake(p_.walk->prepared.data() + c.start, c.length);
  }

  void Emit(Instruction in, int pushes, int pops) {
    in.item = item_;
    depth_ += pushes - pops;
    max_depth_ = std::max(max_depth_, depth_);
    p_.code.push_back(in);
  }

  // The items of a range; *count of them. Only the top level may hold more than one.
  bool Items(uint32_t begin, uint32_t end, bool top, ValueKind* kind, uint16_t* count) {
    if (++nesting_ > kMaxNesting) return false;
    const Range outer = range_;
    range_ = Range{begin, end};
    const StrRef text = Text();
    uint32_t pos = 0;
    *count = 0;
    do {
      if (*count > 0) {
        if (!top) return false;
        Emit(Instruction{Code::kNextItem}, 0, 1);
      }
      if (top) {
        item_ = static_cast<uint16_t>(p_.items.size());
        p_.items.emplace_back(begin + pos, begin + ExprItemEnd(text, pos));
      }
      Piece c;
      if (!ReadOperand(&c, pos, kOpNone)) return false;
      // An empty item is a null expression, which the walk answers.
      if (c.cls == OperandClass::kEmpty && c.op == kOpNone) return false;
      if (!Climb(&c, 0) || !Materialize(&c)) return false;
      *kind = c.kind;
      pos = c.pos;
      ++*count;
    } while (pos < text.len);
    range_ = outer;
    --nesting_;
    return max_depth_ <= kMaxStack;
  }

  bool ReadOperator(Piece* c, uint32_t q) {
    const ExprOperatorAt at = ExprReadOperator(Text(), q);
    c->op = at.op;
    c->pos = at.next;
    return at.known;
  }

  bool ReadOperand(Piece* c, uint32_t from, Operator before) {
    const StrRef text = Text();
    *c = Piece{};
    c->start = range_.begin + from;
    c->before = before;
    uint32_t i = ExprOperandEnd(text, from);
    c->length = i - from;
    if (i < text.len && text[i] == '(') {
      // Parentheses of their own and calls compile; an array or a grid cell is walked.
      c->cls = OperandClass::kParenthesised;
      if (c->length != 0) {
        c->function = CurrentFunctionTable().Find(Operand(*c));
        if (c->function == 0) return false;
        c->cls = OperandClass::kFunction;
      }
      const uint32_t close = ExprMatchParen(text, i);
      if (close == kExprNoPosition) return false;
      c->args_start = range_.begin + i + 1;
      c->args_length = close - i - 1;
      i = close + 1;
      if (i < text.len && (text[i] == '(' || !IsDelimiter(text[i]))) return false;
    } else {
      c->cls = ExprClassify(Operand(*c));
    }
    c->end = range_.begin + i;
    if (!ReadOperator(c, i)) return false;
    if (c->op == kOpAssign) return true;
    return Evaluate(c);
  }

  // A plain variable's slot: no array, no constant, no name the form's fields may answer.
  bool Variable(const Piece& c, uint16_t* var) {
    const StrRef name = Operand(c);
    const VarKind kind = VarKindOf(name);
    if (kind != VarKind::kInteger && kind != VarKind::kNumber && kind != VarKind::kString) {
      return false;
    }
    if (name[0] == '_' || name[0] == '.') return false;
    for (uint16_t v = 0; v < p_.vars.size(); ++v) {
      if (p_.vars[v].name.view() == name.view()) {
        *var = v;
        return true;
      }
    }
    if (p_.vars.size() >= 0xFFFF) return false;
    *var = static_cast<uint16_t>(p_.vars.size());
    p_.vars.push_back(VarSlot{name, kind});
    return true;
  }

  // The kind the walk gives a name that no slot resolves (a name beginning with '_' or '.'), or
  // none for a name it cannot read.
  static std::optional<ValueKind> NamedKind(StrRef name) {
    switch (VarKindOf(name)) {
      case VarKind::kString:
        return ValueKind::kString;
      case VarKind::kNumber:
      case VarKind::kInteger:
        return ValueKind::kNumber;
      default:
        return std::nullopt;
    }
  }

  // A field's kind, told by the field access in advance.
  bool FieldKind(StrRef reference, ValueKind* kind) {
    FieldAccess& access = CurrentFieldAccess();
    if (p_.fields && p_.fields != &access) return false;
    if (!access.KindOf(reference, kind)) return false;
    p_.fields = &access;
    return true;
  }

  // One argument of a call, an item of the argument list from `pos`: *next is where the next
  // starts, as the walk's reading of arguments moves it.
  bool Argument(Range list, uint32_t pos, ValueKind* kind, bool* omitted, uint32_t* next) {
    if (++nesting_ > kMaxNesting) return false;
    const Range outer = range_;
    range_ = list;
    Piece c;
    if (!ReadOperand(&c, pos, kOpNone)) return false;
    *omitted = c.cls == OperandClass::kEmpty && c.op == kOpNone;
    if (!*omitted && (!Climb(&c, 0) || !Materialize(&c))) return false;
    *kind = c.kind;
    *next = c.pos;
    range_ = outer;
    --nesting_;
    return true;
  }

  // An argument left to the function, compiled on its own when it compiles; an empty one, or
  // one that does not compile, is walked when the function evaluates it.
  void Lazy(Range list, uint32_t pos, uint32_t next) {
    const Range range = range_;
    const uint16_t nesting = nesting_;
    const int depth = depth_;
    const int max_depth = max_depth_;
    std::vector<Instruction> outer;
    std::swap(outer, p_.code);
    depth_ = 0;
    max_depth_ = 0;
    LazyArgument lazy;
    lazy.list = list.begin;
    lazy.length = list.end - list.begin;
    lazy.pos = pos;
    lazy.next = next;
    bool omitted = false;
    uint32_t end = 0;
    const bool compiled = Argument(list, pos, &lazy.kind, &omitted, &end) && !omitted &&
                          end == next && max_depth_ <= kMaxStack;
    std::swap(outer, p_.code);
    lazy.code = std::move(outer);
    if (compiled) p_.lazy.push_back(std::move(lazy));
    range_ = range;
    nesting_ = nesting;
    depth_ = depth;
    max_depth_ = max_depth;
  }

  // A call: its leading arguments evaluated onto group 35 as the walk does, then the function.
  bool Call(Piece* c, Instruction* in) {
    FunctionTable& table = CurrentFunctionTable();
    Instruction begin = *in;
    begin.code = Code::kCallBegin;
    Emit(begin, 0, 0);
    const Range list{c->args_start, c->args_start + c->args_length};
    const uint16_t limit = std::min(table.PreEvaluated(c->function), kMaxArguments);
    const ArgList args{StrMake(p_.walk->prepared.data() + list.begin, c->args_length), 0};
    uint32_t pos = 0;
    for (uint16_t count = 0; count < limit && !ArgList{args.text, pos}.AtEnd(); ++count) {
      Instruction arg = *in;
      bool omitted = false;
      if (!Argument(list, pos, &arg.kind, &omitted, &pos)) return false;
      arg.code = omitted ? Code::kArgOmitted : Code::kArg;
      Emit(arg, 0, 1);
    }
    for (uint32_t at = pos; !ArgList{args.text, at}.AtEnd();) {
      const uint32_t next = ExprItemEnd(args.text, at) + 1;
      Lazy(list, at, next);
      at = next;
    }
    in->code = Code::kCall;
    in->var = c->function;
    in->kind = FunctionResultKind(Operand(*c));
    in->args = list.begin;
    in->args_length = c->args_length;
    in->rest = pos;
    in->assigned = c->before == kOpAssign;
    c->kind = in->kind;
    p_.calls = true;
    Emit(*in, 1, 0);
    return true;
  }

  bool Evaluate(Piece* c) {
    Instruction in;
    in.from = c->start;
    in.to = c->end;
    switch (c->cls) {
      case OperandClass::kEmpty:
        // The 0 that a sign or an operator in front of nothing applies to.
        c->kind = ValueKind::kNumber;
        in.code = Code::kNumber;
        Emit(in, 1, 0);
        break;
      case OperandClass::kParenthesised: {
        uint16_t count = 0;
        if (!Items(c->args_start, c->args_start + c->args_length, false, &c->kind, &count)) {
          return false;
        }
        break;
      }
      case OperandClass::kStringLiteral: {
        const StrRef trimmed = StrTrim(Operand(*c), kTrimBoth);
        const StrRef inner = StrUnquote(trimmed);
        std::string literal(inner.view());
        if (inner.len == trimmed.len) {
          for (char& ch : literal) ch = AsciiUpper(ch);
        }
        c->kind = ValueKind::kString;
        in.code = Code::kString;
        in.number = static_cast<int64_t>(p_.literals.size());
        p_.literals.push_back(std::move(literal));
        Emit(in, 1, 0);
        break;
      }
      case OperandClass::kStringVariable:
      case OperandClass::kNumberVariable:
      case OperandClass::kIntegerVariable:
        c->kind = c->cls == OperandClass::kStringVariable ? ValueKind::kString : ValueKind::kNumber;
        if (Variable(*c, &in.var)) {
          in.code = c->kind == ValueKind::kString ? Code::kLoadString : Code::kLoadNumber;
        } else if (NamedKind(Operand(*c)) == c->kind) {
          in.code = Code::kLoadVar;
          in.kind = c->kind;
        } else {
          return false;
        }
        Emit(in, 1, 0);
        break;
      case OperandClass::kField:
        if (!FieldKind(Operand(*c), &c->kind)) return false;
        in.code = Code::kField;
        in.kind = c->kind;
        Emit(in, 1, 0);
        break;
      case OperandClass::kFunction:
        if (!Call(c, &in)) return false;
        break;
      case OperandClass::kNumericLiteral: {
        const StrRef operand = Operand(*c);
        int16_t constant = 0;
        if (VarConstant(operand, &constant)) {
          in.number = IntegerToNumber(constant);
        } else if (!NumberFromText(operand, &in.number).ok()) {
          return false;
        }
        c->kind = ValueKind::kNumber;
        in.code = Code::kNumber;
        Emit(in, 1, 0);
        break;
      }
      default:
        return false;
    }
    c->evaluated = true;
    return true;
  }

  bool Materialize(Piece* c) { return c->evaluated || Evaluate(c); }

  static void TakeResult(Piece* left, ValueKind kind, const Piece& right) {
    left->kind = kind;
    left->evaluated = true;
    left->cls = OperandClass::kValue;
    left->op = right.op;
    left->pos = right.pos;
    left->end = right.end;
  }

  bool Combine(Operator op, Piece* left, Piece* right) {
    if (!Materialize(right)) return false;
    ValueKind kind = ValueKind::kNumber;
    if (left->kind == ValueKind::kString && right->kind == ValueKind::kString) {
      if (op == kOpAdd) {
        kind = ValueKind::kString;
      } else if (op < kOpGreater || op > kOpNotEqual) {
        return false;
      }
    } else if (left->kind != ValueKind::kNumber || right->kind != ValueKind::kNumber) {
      return false;
    }
    Instruction in;
    in.code = Code::kBinary;
    in.op = op;
    in.kind = left->kind;
    in.from = left->start;
    in.to = right->end;
    Emit(in, 1, 2);
    TakeResult(left, kind, *right);
    return true;
  }

  bool Assign(Piece* left, Piece* right) {
    if (!Materialize(right)) return false;
    Instruction in;
    in.from = left->start;
    in.to = right->end;
    switch (left->cls) {
      case OperandClass::kStringVariable:
        if (right->kind != ValueKind::kString) return false;
        in.code = Code::kAssignString;
        break;
      case OperandClass::kNumberVariable:
      case OperandClass::kIntegerVariable:
        if (right->kind != ValueKind::kNumber) return false;
        in.code = Code::kAssignNumber;
        break;
      case OperandClass::kField:
        in.code = Code::kAssignField;
        in.kind = right->kind;
        in.args = left->start;
        in.args_length = left->length;
        Emit(in, 0, 0);
        TakeResult(left, right->kind, *right);
        return true;
      default:
        return false;
    }
    if (!Variable(*left, &in.var)) return false;
    Emit(in, 0, 0);
    TakeResult(left, right->kind, *right);
    return true;
  }

  // An empty operand followed by '-' or '+': a sign over the operand after it, which reaches over
  // the operators that bind tighter than + and - and than the operator in front of the sign. The
  // empty operand's 0 is its left side.
  bool ApplySign(Piece* sign) {
    Piece operand;
    if (!ReadOperand(&operand, sign->pos, sign->op)) return false;
    if (operand.cls == OperandClass::kEmpty) return false;
    const uint8_t reach = std::max<uint8_t>(4, OperatorPriority(sign->before) + 1);
    if (!Climb(&operand, reach) || !Materialize(&operand)) return false;
    if (operand.kind != ValueKind::kNumber) return false;
    Instruction in;
    in.code = Code::kBinary;
    in.op = sign->op;
    in.from = sign->start;
    in.to = operand.end;
    Emit(in, 1, 2);
    TakeResult(sign, ValueKind::kNumber, operand);
    return true;
  }

  bool CompleteEmpty(Piece* empty) {
    if (empty->op != kOpSubtract && empty->op != kOpAdd) return false;
    return ApplySign(empty);
  }

  bool Climb(Piece* left, uint8_t min_priority) {
    if (++nesting_ > kMaxNesting) return false;
    while (left->op != kOpNone && OperatorPriority(left->op) >= min_priority) {
      const Operator op = left->op;
      const uint8_t priority = OperatorPriority(op);
      if (op != kOpAssign && !Materialize(left)) return false;
      Piece right;
      if (!ReadOperand(&right, left->pos, op)) return false;
      if (right.cls == OperandClass::kEmpty) {
        if (right.op == kOpNone || (op != kOpAssign && left->kind == ValueKind::kString)) {
          return false;
        }
        if (!CompleteEmpty(&right)) return false;
      }
      while (right.op != kOpNone && (OperatorPriority(right.op) > priority ||
                                     (op == kOpAssign && right.op == kOpAssign))) {
        if (!Climb(&right, OperatorPriority(right.op))) return false;
      }
      if (!(op == kOpAssign ? Assign(left, &right) : Combine(op, left, &right))) return false;
    }
    --nesting_;
    return true;
  }

  ExprProgram& p_;
  Range range_;
  uint16_t item_ = 0;
  int depth_ = 0;
  int max_depth_ = 0;
  uint16_t nesting_ = 0;
};

// ---- The run -----------------------------------------------------------------------------

// A value of the stack. The stack is not initialised: a value is read only after it was pushed.
struct Value {
  int64_t number;
  const char* text;  // a string's bytes on the string area, and their length
  uint16_t length;
  uint16_t mark;  // a string's: the string area's mark under it
  Status status;  // 0, or what its operand answered without failing (a warning the value carries)
  StrRef Text() const { return StrMake(text, length); }
};

Value NumberValue(int64_t number, Status status = kOk) {
  Value value;
  value.number = number;
  value.status = status;
  return value;
}

Value StringValue(StrRef text, uint16_t mark, Status status = kOk) {
  Value value;
  value.text = text.ptr;
  value.length = text.len;
  value.mark = mark;
  value.status = status;
  return value;
}

// The status of a result that combines two values: the right one's warning, else the left one's.
Status CarriedStatus(Status left, Status right) {
  return IsEvalWarning(right) ? right : IsEvalWarning(left) ? left : Status(kOk);
}

// Whether a program touches nothing but numbers, so that its run leaves the string area alone.
bool NumbersOnly(const ExprProgram& p) {
  if (p.kind != ValueKind::kNumber) return false;
  return std::all_of(p.code.begin(), p.code.end(), [](const Instruction& in) {
    return in.code == Code::kNumber || in.code == Code::kLoadNumber ||
           in.code == Code::kAssignNumber || in.code == Code::kNextItem ||
           (in.code == Code::kBinary && in.kind == ValueKind::kNumber);
  });
}

// A failure of an instruction: reported with its text, then with its item's, as the walk does.
Status Fail(const ExprProgram& p, const Instruction& in, Status status, bool with_own_text) {
  if (with_own_text) SetDetail(StrMake(p.Base() + in.from, in.to - in.from), true);
  const auto& item = p.items[in.item];
  SetDetail(StrMake(p.Base() + item.first, item.second - item.first), true);
  return status;
}

// ---- The cache ---------------------------------------------------------------------------

// The generations of the programs come from one counter for the whole process, so that a site
// kept under one engine never matches a generation of another (0 is a zeroed site's).
uint64_t NextGeneration() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// What this file keeps between calls, a part of the current engine.
struct ExpressionProgramState {
  bool enabled = true;
  // Changes whenever a compiled program is replaced or forgotten.
  uint64_t generation = NextGeneration();
  uint64_t names = NextGeneration();
};

ExpressionProgramState& S() { return EnginePart<ExpressionProgramState>(); }

// A program is replaced, never changed, so that one that is running (a function it calls may
// evaluate texts of its own) stays whole while it runs.
struct CacheEntry {
  uint64_t hash = 0;
  std::shared_ptr<ExprProgram> program;
};

struct ProgramCache {
  std::array<CacheEntry, kCacheEntries> entries;
};

std::array<CacheEntry, kCacheEntries>& Cache() { return EnginePart<ProgramCache>().entries; }

// A hash of the text eight bytes at a time.
uint64_t HashText(StrRef text) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = text.len * kMultiplier;
  uint16_t i = 0;
  for (; i + 8 <= text.len; i += 8) {
    uint64_t word;
    std::memcpy(&word, text.ptr + i, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text.ptr + i, text.len - i);
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

// Whether a compiled program still gives what its text gives: its literals were read with the
// current _PRECIS, and the kinds of its fields are those the field access gives now.
bool Stands(const ExprProgram& p) {
  if (p.decimals.precis != Precis()) return false;
  return !p.fields ||
         (p.fields == &CurrentFieldAccess() && p.fields_generation == p.fields->Generation());
}

// Compiles a text into a program; a program that is not `compiled` stands for a walked text.
void CompileInto(StrRef text, ExprProgram* p) {
  p->text.assign(text.view());
  p->fields_generation = CurrentFieldAccess().Generation();
  p->decimals = CurrentDecimals();
  StrAreaScope scope;
  StrRef prepared;
  // A text whose preparation fails is walked: the walk reports what is wrong with it.
  if (!ExprPrepare(text, &prepared, false).ok()) return;
  p->walk = std::make_shared<ExprWalk>();
  p->walk->prepared.assign(prepared.view());
  Compiler compiler(p);
  p->compiled = compiler.Compile();
  p->numbers_only = p->compiled && NumbersOnly(*p);
  if (!p->compiled) {
    p->code.clear();
    p->vars.clear();
    p->literals.clear();
    p->items.clear();
    p->fields = nullptr;
  }
}

std::shared_ptr<ExprProgram> Compile(StrRef text) {
  auto program = std::make_shared<ExprProgram>();
  CompileInto(text, program.get());
  return program;
}

const ExprProgram* Found(const ExprProgram& program, std::shared_ptr<ExprWalk>* walk) {
  if (program.compiled) return &program;
  if (walk) *walk = program.walk;
  return nullptr;
}

}  // namespace

const ExprProgram* ExprProgramFor(StrRef text, std::shared_ptr<ExprWalk>* walk) {
  if (walk) walk->reset();
  if (!S().enabled || text.IsStatus() || text.len > kMaxProgramText) return nullptr;
  const uint64_t hash = HashText(text);
  CacheEntry& entry = Cache()[hash % kCacheEntries];
  if (!entry.program || entry.hash != hash || entry.program->text != text.view()) {
    if (entry.program && entry.program->compiled) S().generation = NextGeneration();
    entry.hash = hash;
    entry.program = Compile(text);
  } else if (entry.program->compiled && !Stands(*entry.program)) {
    S().generation = NextGeneration();
    entry.program = Compile(text);
  }
  return Found(*entry.program, walk);
}

const ExprProgram* ExprProgramAt(EvalSite* site, StrRef text, std::shared_ptr<ExprWalk>* walk) {
  const ExprProgram* kept = site->program;
  if (kept && site->generation == S().generation && Stands(*kept)) {
    if (walk) walk->reset();
    return kept;
  }
  site->program = ExprProgramFor(text, walk);
  site->generation = S().generation;
  return site->program;
}

uint64_t ExprNamesGeneration() { return S().names; }

void SetExprProgramsEnabled(bool enabled) {
  S().enabled = enabled;
  S().generation = NextGeneration();
}

void ExprProgramsClear() {
  for (CacheEntry& entry : Cache()) entry = CacheEntry{};
  S().generation = NextGeneration();
  S().names = NextGeneration();
}

namespace {

// The run of a program that touches nothing but numbers: *result is its value.
Status RunNumbers(const ExprProgram& p, int64_t* result) {
  int64_t stack[kMaxStack];
  int top = -1;
  // Nothing but the program's own assignments changes the variables while it runs.
  VarAccess access = VarAccessTake();
  for (const Instruction& in : p.code) {
    Status status = kOk;
    switch (in.code) {
      case Code::kNumber:
        stack[++top] = in.number;
        break;
      case Code::kLoadNumber:
        stack[++top] = VarSlotNumber(&p.vars[in.var], access);
        break;
      case Code::kBinary: {
        const int64_t b = stack[top--];
        status = ApplyNumbers(p.decimals, in.op, stack[top], b, &stack[top]);
        if (!status.ok()) return Fail(p, in, status, true);
        break;
      }
      case Code::kAssignNumber:
        status = VarSlotAssignNumber(&p.vars[in.var], stack[top], &access);
        if (!status.ok())
          return Fail(p, in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        break;
      case Code::kNextItem:
        --top;
        break;
      default:
        return kInternalError;  // NumbersOnly lets no other instruction through
    }
  }
  *result = stack[top];
  return kOk;
}

// The run of any program: its value as the newest temporary above `mark`, or in *number (with
// nothing left on the string area) when that is given and the value is a number. The status is
// the last item's (0 or a warning) or the failure.
class Run {
 public:
  // `item`: a failure is reported with the text of its item too (not for an argument run alone).
  Run(const ExprProgram& p, uint16_t mark, bool item = true) : p_(p), mark_(mark), item_(item) {}

  Status Go(const std::vector<Instruction>& code, ValueKind kind, int64_t* number) {
    for (const Instruction& in : code) {
      const Status status = Step(in);
      if (!status.ok()) return status;
    }
    const Value& result = stack_[top_];
    if (kind == ValueKind::kString) {
      const Status status = StrCheck(StrAreaReturn(mark_, result.Text()));
      return status.ok() ? result.status : status;
    }
    StrAreaRelease(mark_);
    if (number) {
      *number = result.number;
      return result.status;
    }
    const Status status = PushNumber(result.number);
    return status.ok() ? result.status : status;
  }

 private:
  // A call whose arguments are being evaluated.
  struct Frame {
    const Instruction* call;  // its kCallBegin, which spans the call's text
    uint16_t depth;           // group 35's count before it
    uint16_t mark;            // the string area's mark under it
    ArgKinds kinds;
  };

  // A failure of an instruction, reported as the walk reports it: with the instruction's own text,
  // then the text of each call it lies in (whose arguments are dropped), then its item's.
  Status Failed(const Instruction& in, Status status, bool with_own_text) {
    if (with_own_text) SetDetail(Span(in.from, in.to), true);
    for (; frame_ >= 0; --frame_) {
      SlotDropTo(kGroupArguments, frames_[frame_].depth);
      SetDetail(Span(frames_[frame_].call->from, frames_[frame_].call->to), true);
    }
    return item_ ? Fail(p_, in, status, false) : status;
  }

  StrRef Span(uint32_t from, uint32_t to) const { return StrMake(p_.Base() + from, to - from); }

  // A value pushed on the string area above `under` as the newest temporary, of kind `kind`.
  Value Pushed(ValueKind kind, uint16_t under, Status status) {
    if (kind == ValueKind::kString) return StringValue(StrAreaTop(), under, status);
    const Value value = NumberValue(NumberAt(StrAreaTop()), status);
    StrAreaRelease(under);
    return value;
  }

  Status Step(const Instruction& in) {
    Status status = kOk;
    switch (in.code) {
      case Code::kNumber:
        stack_[++top_] = NumberValue(in.number);
        break;
      case Code::kString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(StrView(p_.literals[static_cast<size_t>(in.number)]));
        if (!status.ok()) return Failed(in, status, true);
        stack_[++top_] = StringValue(StrAreaTop(), under);
        break;
      }
      case Code::kLoadNumber:
        stack_[++top_] = NumberValue(VarSlotNumber(&p_.vars[in.var]));
        break;
      case Code::kLoadString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(VarSlotString(&p_.vars[in.var]));
        if (!status.ok()) return Failed(in, status, true);
        stack_[++top_] = StringValue(StrAreaTop(), under);
        break;
      }
      case Code::kLoadVar: {
        const uint16_t under = StrAreaMark();
        status = VarPush(Span(in.from, in.to));
        if (IsEvalFailure(status)) return Failed(in, status, true);
        if (StrAreaMark() == under) {
          // A warning with nothing read: the empty value of the name's kind.
          const Status pushed =
              in.kind == ValueKind::kString ? StrAreaPushCopy(StrLit("")) : PushNumber(0);
          if (!pushed.ok()) return Failed(in, pushed, true);
        }
        stack_[++top_] = Pushed(in.kind, under, status);
        break;
      }
      case Code::kField:
        return ReadField(in);
      case Code::kBinary:
        return Binary(in);
      case Code::kAssignNumber:
        status = VarSlotAssignNumber(&p_.vars[in.var], stack_[top_].number);
        if (!status.ok())
          return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
        break;
      case Code::kAssignString:
        status = VarSlotAssignString(&p_.vars[in.var], stack_[top_].Text());
        if (!status.ok())
          return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
        break;
      case Code::kAssignField:
        return AssignField(in);
      case Code::kNextItem:
        --top_;
        StrAreaRelease(mark_);
        break;
      case Code::kCallBegin:
        if (frame_ + 1 >= static_cast<int>(kMaxNesting)) return Failed(in, kOutOfMemory, true);
        frames_[++frame_] = Frame{&in, SlotCount(kGroupArguments), StrAreaMark(), ArgKinds{}};
        break;
      case Code::kArg:
      case Code::kArgOmitted:
        return Argument(in);
      case Code::kCall:
        return Call(in);
    }
    return kOk;
  }

  Status ReadField(const Instruction& in) {
    FieldValue field;
    Status status = CurrentFieldAccess().Read(Span(in.from, in.to), &field);
    if (!status.ok()) {
      return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
    }
    if (FieldTypeIsText(field.type) != (in.kind == ValueKind::kString)) {
      return Failed(in, kInternalError, true);  // the kinds were told for this generation
    }
    const uint16_t under = StrAreaMark();
    if (in.kind == ValueKind::kString) {
      status = StrAreaPushCopy(field.text);
      if (!status.ok()) return Failed(in, status, true);
      stack_[++top_] = StringValue(StrAreaTop(), under);
      return kOk;
    }
    int64_t a = 0;
    status = NumberFromText(field.text, &a);
    if (!status.ok()) return Failed(in, status, true);
    stack_[++top_] = NumberValue(a);
    return kOk;
  }

  Status Binary(const Instruction& in) {
    const Value b = stack_[top_--];
    Value& a = stack_[top_];
    const Status carried = CarriedStatus(a.status, b.status);
    Status status = kOk;
    if (in.kind == ValueKind::kNumber) {
      status = ApplyNumbers(p_.decimals, in.op, a.number, b.number, &a.number);
      if (!status.ok()) return Failed(in, status, true);
      a.status = carried;
      return kOk;
    }
    ValueKind result = ValueKind::kNumber;
    status = ApplyStrings(in.op, a.Text(), b.Text(), &result);
    if (!status.ok()) return Failed(in, status, true);
    if (result == ValueKind::kNumber) {
      const uint16_t under = a.mark;
      a = NumberValue(NumberAt(StrAreaTop()), carried);
      StrAreaRelease(under);
    } else {
      const StrRef joined = StrAreaReturn(a.mark, StrAreaTop());
      if (joined.IsStatus()) return Failed(in, StrCheck(joined), false);
      a = StringValue(joined, a.mark, carried);
    }
    return kOk;
  }

  Status AssignField(const Instruction& in) {
    const Value& value = stack_[top_];
    const uint16_t under = StrAreaMark();
    const StrRef text = in.kind == ValueKind::kString ? value.Text() : NumberToText(value.number);
    Status status = StrCheck(text);
    if (status.ok())
      status = CurrentFieldAccess().Write(Span(in.args, in.args + in.args_length), text);
    StrAreaRelease(under);
    if (!status.ok()) {
      return Failed(in, IsEvalFailure(status) ? status : Status(kInternalError), true);
    }
    stack_[top_].status = CarriedStatus(kOk, stack_[top_].status);
    return kOk;
  }

  Status Argument(const Instruction& in) {
    Frame& frame = frames_[frame_];
    const Value value = stack_[top_--];
    const bool omitted = in.code == Code::kArgOmitted;
    StrRef stored = StrRef{&kOmittedArgument, 1};
    if (!omitted) {
      stored = in.kind == ValueKind::kString
                   ? value.Text()
                   : StrMake(reinterpret_cast<const char*>(&value.number), kNumberSize);
    }
    const Status status = SlotPush(kGroupArguments, stored);
    StrAreaRelease(frame.mark);
    if (!status.ok()) return Failed(in, status, false);
    frame.kinds.kind[frame.kinds.count++] = omitted                         ? kArgOmitted
                                            : in.kind == ValueKind::kString ? kArgString
                                                                            : 0;
    return kOk;
  }

  Status Call(const Instruction& in) {
    const Frame frame = frames_[frame_--];
    ArgList rest{Span(in.args, in.args + in.args_length), in.rest, &p_};
    Status status = ExprProgramCall(p_.walk.get(), in.var, frame.kinds, &rest, frame.depth,
                                    frame.mark, in.kind);
    // The operand right of '=' must have the kind its function promised.
    if (status == kTypeWarning && in.assigned) status = kTypeMismatch;
    if (IsEvalFailure(status)) {
      StrAreaRelease(frame.mark);
      return Failed(in, status, true);
    }
    stack_[++top_] = Pushed(in.kind, frame.mark, status);
    return kOk;
  }

  const ExprProgram& p_;
  const uint16_t mark_;
  const bool item_;
  Value stack_[kMaxStack];
  int top_ = -1;
  Frame frames_[kMaxNesting];
  int frame_ = -1;
};

}  // namespace

Status ExprProgramRun(const ExprProgram& p, ValueKind* kind, int64_t* number) {
  Status status;
  if (p.numbers_only) {
    int64_t value = 0;
    status = RunNumbers(p, &value);
    if (status.ok()) {
      if (number) {
        *number = value;
      } else {
        status = PushNumber(value);
      }
    }
  } else {
    // A function it calls may evaluate other texts, which may replace it in the cache.
    const std::shared_ptr<const ExprProgram> hold = p.calls ? p.shared_from_this() : nullptr;
    const uint16_t mark = StrAreaMark();
    status = Run(p, mark).Go(p.code, p.kind, number);
    if (IsEvalFailure(status)) StrAreaRelease(mark);
  }
  if (IsEvalFailure(status)) return status;
  *kind = p.kind;
  return status;
}

bool ExprProgramArgument(ArgList* args, ValueKind* kind, Status* status) {
  const ExprProgram& p = *args->program;
  for (const LazyArgument& lazy : p.lazy) {
    if (lazy.pos != args->pos || p.Base() + lazy.list != args->text.ptr ||
        lazy.length != args->text.len) {
      continue;
    }
    const uint16_t mark = StrAreaMark();
    *status = Run(p, mark, false).Go(lazy.code, lazy.kind, nullptr);
    if (IsEvalFailure(*status)) {
      StrAreaRelease(mark);
      return true;
    }
    args->pos = lazy.next;
    *kind = lazy.kind;
    return true;
  }
  return false;
}

}  // namespace engine
