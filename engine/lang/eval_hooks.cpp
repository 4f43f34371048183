// The current implementations of the evaluator's extension points, and their defaults.
#include "engine/lang/eval_hooks.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/lang/expression_program.h"

namespace engine {

namespace {

constexpr StrRef kTextFieldTypes = StrLit("ABCDF");

// This is the default field access until SetFieldAccess installs another one. Every read and write
// fails with kFileOutBound.
class NoDataFiles final : public FieldAccess {
 public:
  Status Read(StrRef, FieldValue*) override { return kFileOutBound; }
  Status Write(StrRef, StrRef) override { return kFileOutBound; }
};

// This is the default function table. No name is found, since Find answers 0, and running fails
// with kSyntaxError.
class NoFunctions final : public FunctionTable {
 public:
  uint16_t Find(StrRef) override { return 0; }
  uint16_t PreEvaluated(uint16_t) override { return kMaxArguments; }
  Status Run(uint16_t, const ArgKinds&, ArgList*) override { return kSyntaxError; }
};

// What this file keeps between calls, a part of the current engine.
struct EvalHooksState {
  NoDataFiles no_data_files;
  NoFunctions no_functions;
  // These default pointers refer to members of the same state, so the defaults live as long as the
  // engine part.
  FieldAccess* field_access = &no_data_files;
  FunctionTable* function_table = &no_functions;
  CellResolver cell_resolver = nullptr;
};

EvalHooksState& S() { return EnginePart<EvalHooksState>(); }

}  // namespace

bool FieldTypeIsText(char type) {
  return kTextFieldTypes.view().find(type) != std::string_view::npos;
}

bool FieldAccess::KindOf(StrRef /*reference*/, ValueKind* /*kind*/) { return false; }

uint64_t FieldAccess::Generation() { return 0; }

void SetFieldAccess(FieldAccess* access) {
  // Null restores the default instead of being stored, so CurrentFieldAccess can always
  // dereference.
  S().field_access = access ? access : &S().no_data_files;
}

FieldAccess& CurrentFieldAccess() { return *S().field_access; }

// Position len is not yet at the end; the list is exhausted only past it, or when the text is
// empty.
bool ArgList::AtEnd() const { return text.len == 0 || pos > text.len; }

Status FunctionTable::Assign(uint16_t, const ArgKinds&, ArgList*, StrRef, ValueKind) {
  return kSyntaxError;
}

void SetFunctionTable(FunctionTable* table) {
  S().function_table = table ? table : &S().no_functions;
  // What a name followed by '(' means may have changed.
  ExprProgramsClear();
}

FunctionTable& CurrentFunctionTable() { return *S().function_table; }

// The resolver is stored as given, null included, unlike the two setters above. Callers of
// CurrentCellResolver must therefore check it.
void SetCellResolver(CellResolver resolver) { S().cell_resolver = resolver; }

CellResolver CurrentCellResolver() { return S().cell_resolver; }

}  // namespace engine
