// The compiler of expression programs and the cache that keeps them.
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
#include "engine/lang/expression_code.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/operators.h"

namespace engine {

namespace {

// Texts longer than this are walked, never kept.
constexpr size_t kMaxProgramText = 4096;
constexpr size_t kCacheEntries = 1024;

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

  void Emit(ExprInstruction in, int pushes, int pops) {
    in.item = item_;
    depth_ += pushes - pops;
    max_depth_ = std::max(max_depth_, depth_);
    p_.code.push_back(in);
  }

  // The items of a range; *count of them. Only the top level may hold more than one.
  bool Items(uint32_t begin, uint32_t end, bool top, ValueKind* kind, uint16_t* count) {
    if (++nesting_ > kExprMaxNesting) return false;
    const Range outer = range_;
    range_ = Range{begin, end};
    const StrRef text = Text();
    uint32_t pos = 0;
    *count = 0;
    do {
      if (*count > 0) {
        if (!top) return false;
        Emit(ExprInstruction{ExprCode::kNextItem}, 0, 1);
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
    return max_depth_ <= kExprMaxStack;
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
    if (++nesting_ > kExprMaxNesting) return false;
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
    std::vector<ExprInstruction> outer;
    std::swap(outer, p_.code);
    depth_ = 0;
    max_depth_ = 0;
    ExprLazyArgument lazy;
    lazy.list = list.begin;
    lazy.length = list.end - list.begin;
    lazy.pos = pos;
    lazy.next = next;
    bool omitted = false;
    uint32_t end = 0;
    const bool compiled = Argument(list, pos, &lazy.kind, &omitted, &end) && !omitted &&
                          end == next && max_depth_ <= kExprMaxStack;
    std::swap(outer, p_.code);
    lazy.code = std::move(outer);
    if (compiled) p_.lazy.push_back(std::move(lazy));
    range_ = range;
    nesting_ = nesting;
    depth_ = depth;
    max_depth_ = max_depth;
  }

  // A call: its leading arguments evaluated onto group 35 as the walk does, then the function.
  bool Call(Piece* c, ExprInstruction* in) {
    FunctionTable& table = CurrentFunctionTable();
    ExprInstruction begin = *in;
    begin.code = ExprCode::kCallBegin;
    Emit(begin, 0, 0);
    const Range list{c->args_start, c->args_start + c->args_length};
    const uint16_t limit = std::min(table.PreEvaluated(c->function), kMaxArguments);
    const ArgList args{StrMake(p_.walk->prepared.data() + list.begin, c->args_length), 0};
    uint32_t pos = 0;
    for (uint16_t count = 0; count < limit && !ArgList{args.text, pos}.AtEnd(); ++count) {
      ExprInstruction arg = *in;
      bool omitted = false;
      if (!Argument(list, pos, &arg.kind, &omitted, &pos)) return false;
      arg.code = omitted ? ExprCode::kArgOmitted : ExprCode::kArg;
      Emit(arg, 0, 1);
    }
    for (uint32_t at = pos; !ArgList{args.text, at}.AtEnd();) {
      const uint32_t next = ExprItemEnd(args.text, at) + 1;
      Lazy(list, at, next);
      at = next;
    }
    in->code = ExprCode::kCall;
    in->var = c->function;
    in->kind = FunctionResultKind(Operand(*c));
    in->args = list.begin;
    in->args_length = c->args_length;
    in->rest = pos;
    in->assigned = c->before == kOpAssign;
    c->kind = in->kind;
    Emit(*in, 1, 0);
    return true;
  }

  bool Evaluate(Piece* c) {
    ExprInstruction in;
    in.from = c->start;
    in.to = c->end;
    switch (c->cls) {
      case OperandClass::kEmpty:
        // The 0 that a sign or an operator in front of nothing applies to.
        c->kind = ValueKind::kNumber;
        in.code = ExprCode::kNumber;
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
        in.code = ExprCode::kString;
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
          in.code = c->kind == ValueKind::kString ? ExprCode::kLoadString : ExprCode::kLoadNumber;
        } else if (NamedKind(Operand(*c)) == c->kind) {
          in.code = ExprCode::kLoadVar;
          in.kind = c->kind;
        } else {
          return false;
        }
        Emit(in, 1, 0);
        break;
      case OperandClass::kField:
        if (!FieldKind(Operand(*c), &c->kind)) return false;
        in.code = ExprCode::kField;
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
        in.code = ExprCode::kNumber;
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
    ExprInstruction in;
    in.code = ExprCode::kBinary;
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
    ExprInstruction in;
    in.from = left->start;
    in.to = right->end;
    switch (left->cls) {
      case OperandClass::kStringVariable:
        if (right->kind != ValueKind::kString) return false;
        in.code = ExprCode::kAssignString;
        break;
      case OperandClass::kNumberVariable:
      case OperandClass::kIntegerVariable:
        if (right->kind != ValueKind::kNumber) return false;
        in.code = ExprCode::kAssignNumber;
        break;
      case OperandClass::kField:
        in.code = ExprCode::kAssignField;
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
    ExprInstruction in;
    in.code = ExprCode::kBinary;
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
    if (++nesting_ > kExprMaxNesting) return false;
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

// Whether a program touches nothing but numbers, so that its run leaves the string area alone.
bool NumbersOnly(const ExprProgram& p) {
  if (p.kind != ValueKind::kNumber) return false;
  return std::all_of(p.code.begin(), p.code.end(), [](const ExprInstruction& in) {
    return in.code == ExprCode::kNumber || in.code == ExprCode::kLoadNumber ||
           in.code == ExprCode::kAssignNumber || in.code == ExprCode::kNextItem ||
           (in.code == ExprCode::kBinary && in.kind == ValueKind::kNumber);
  });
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

}  // namespace engine
