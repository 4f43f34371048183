// The compiler of expression programs, their run, and the cache that keeps them.
#include "engine/lang/expression_program.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_text.h"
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
};

// A compiled text stands up to this deep in values and in nested parentheses.
constexpr uint16_t kMaxStack = 32;
constexpr uint16_t kMaxNesting = 32;
// Texts longer than this are walked, never kept.
constexpr size_t kMaxProgramText = 4096;
constexpr size_t kCacheEntries = 1024;

}  // namespace

struct ExprProgram {
  std::string text;      // the text as given: the cache's key
  std::string prepared;  // the text the walk would walk; spans and names point into it
  bool compiled = false;
  bool numbers_only = false;  // no string anywhere: the run leaves the string area alone
  // Those of the _PRECIS the literals were read with: the program runs in them, since it cannot
  // change _PRECIS and is run only while it stands.
  Decimals decimals;
  ValueKind kind = ValueKind::kNumber;
  std::vector<Instruction> code;
  mutable std::vector<VarSlot> vars;
  std::vector<std::string> literals;
  std::vector<std::pair<uint32_t, uint32_t>> items;  // each item's text, for the report
  // A text that does not compile: prepared, for its walks (held by those in progress).
  std::shared_ptr<ExprWalk> walk;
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
    if (!Items(0, static_cast<uint32_t>(p_.prepared.size()), true, &kind, &items)) return false;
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
  };

  // The text being walked: the prepared text, or the inside of parentheses.
  struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
  };

  StrRef Text() const {
    return StrMake(p_.prepared.data() + range_.begin, range_.end - range_.begin);
  }
  StrRef Operand(const Piece& c) const { return StrMake(p_.prepared.data() + c.start, c.length); }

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
      // A call, an array or a grid cell is walked; only parentheses of their own compile.
      if (c->length != 0) return false;
      const uint32_t close = ExprMatchParen(text, i);
      if (close == kExprNoPosition) return false;
      c->args_start = range_.begin + i + 1;
      c->args_length = close - i - 1;
      c->cls = OperandClass::kParenthesised;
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
        if (!Variable(*c, &in.var)) return false;
        c->kind = c->cls == OperandClass::kStringVariable ? ValueKind::kString : ValueKind::kNumber;
        in.code = c->kind == ValueKind::kString ? Code::kLoadString : Code::kLoadNumber;
        Emit(in, 1, 0);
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
  StrRef Text() const { return StrMake(text, length); }
};

Value NumberValue(int64_t number) {
  Value value;
  value.number = number;
  return value;
}

Value StringValue(StrRef text, uint16_t mark) {
  Value value;
  value.text = text.ptr;
  value.length = text.len;
  value.mark = mark;
  return value;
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
  if (with_own_text) {
    SetDetail(StrMake(p.prepared.data() + in.from, in.to - in.from), true);
  }
  const auto& item = p.items[in.item];
  SetDetail(StrMake(p.prepared.data() + item.first, item.second - item.first), true);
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

struct CacheEntry {
  uint64_t hash = 0;
  std::unique_ptr<ExprProgram> program;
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

// Compiles a text into a program; a program that is not `compiled` stands for a walked text.
void CompileInto(StrRef text, ExprProgram* p) {
  *p = ExprProgram{};
  p->text.assign(text.view());
  p->decimals = CurrentDecimals();
  StrAreaScope scope;
  StrRef prepared;
  // A text whose preparation fails is walked: the walk reports what is wrong with it.
  if (!ExprPrepare(text, &prepared, false).ok()) return;
  p->prepared.assign(prepared.view());
  Compiler compiler(p);
  p->compiled = compiler.Compile();
  p->numbers_only = p->compiled && NumbersOnly(*p);
  if (!p->compiled) {
    p->code.clear();
    p->vars.clear();
    p->literals.clear();
    p->items.clear();
    p->walk = std::make_shared<ExprWalk>();
    p->walk->prepared = std::move(p->prepared);
    p->prepared.clear();
  }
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
    if (!entry.program) entry.program = std::make_unique<ExprProgram>();
    if (entry.program->compiled) S().generation = NextGeneration();
    entry.hash = hash;
    CompileInto(text, entry.program.get());
  } else if (entry.program->compiled && entry.program->decimals.precis != Precis()) {
    S().generation = NextGeneration();
    CompileInto(text, entry.program.get());
  }
  return Found(*entry.program, walk);
}

const ExprProgram* ExprProgramAt(EvalSite* site, StrRef text, std::shared_ptr<ExprWalk>* walk) {
  const ExprProgram* kept = site->program;
  if (kept && site->generation == S().generation && kept->decimals.precis == Precis()) {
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
// nothing left on the string area) when that is given and the value is a number.
Status RunAny(const ExprProgram& p, uint16_t mark, int64_t* number) {
  Value stack[kMaxStack];
  int top = -1;
  Status status = kOk;
  for (const Instruction& in : p.code) {
    switch (in.code) {
      case Code::kNumber:
        stack[++top] = NumberValue(in.number);
        break;
      case Code::kString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(StrView(p.literals[static_cast<size_t>(in.number)]));
        if (!status.ok()) return Fail(p, in, status, true);
        stack[++top] = StringValue(StrAreaTop(), under);
        break;
      }
      case Code::kLoadNumber:
        stack[++top] = NumberValue(VarSlotNumber(&p.vars[in.var]));
        break;
      case Code::kLoadString: {
        const uint16_t under = StrAreaMark();
        status = StrAreaPushCopy(VarSlotString(&p.vars[in.var]));
        if (!status.ok()) return Fail(p, in, status, true);
        stack[++top] = StringValue(StrAreaTop(), under);
        break;
      }
      case Code::kBinary: {
        const Value b = stack[top--];
        Value& a = stack[top];
        if (in.kind == ValueKind::kNumber) {
          status = ApplyNumbers(p.decimals, in.op, a.number, b.number, &a.number);
          if (!status.ok()) return Fail(p, in, status, true);
          break;
        }
        ValueKind result = ValueKind::kNumber;
        status = ApplyStrings(in.op, a.Text(), b.Text(), &result);
        if (!status.ok()) return Fail(p, in, status, true);
        if (result == ValueKind::kNumber) {
          const uint16_t under = a.mark;
          a = NumberValue(NumberAt(StrAreaTop()));
          StrAreaRelease(under);
        } else {
          const StrRef joined = StrAreaReturn(a.mark, StrAreaTop());
          if (joined.IsStatus()) return Fail(p, in, StrCheck(joined), false);
          a = StringValue(joined, a.mark);
        }
        break;
      }
      case Code::kAssignNumber:
        status = VarSlotAssignNumber(&p.vars[in.var], stack[top].number);
        if (!status.ok())
          return Fail(p, in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        break;
      case Code::kAssignString:
        status = VarSlotAssignString(&p.vars[in.var], stack[top].Text());
        if (!status.ok())
          return Fail(p, in, IsEvalFailure(status) ? status : Status(kInternalError), true);
        break;
      case Code::kNextItem:
        --top;
        StrAreaRelease(mark);
        break;
    }
  }
  const Value& result = stack[top];
  if (p.kind == ValueKind::kString) return StrCheck(StrAreaReturn(mark, result.Text()));
  const int64_t value = result.number;
  StrAreaRelease(mark);
  if (number) {
    *number = value;
    return kOk;
  }
  return PushNumber(value);
}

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
    const uint16_t mark = StrAreaMark();
    status = RunAny(p, mark, number);
    if (!status.ok()) StrAreaRelease(mark);
  }
  if (!status.ok()) return status;
  *kind = p.kind;
  return kOk;
}

}  // namespace engine
