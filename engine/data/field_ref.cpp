// Resolving and writing field references.
#include "engine/data/field_ref.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/record_buffer.h"

namespace engine {

namespace {

constexpr StrRef kFieldPrefix = StrLit("Field:");

class RecordFieldAccess final : public FieldAccess {
 public:
  Status Read(StrRef reference, FieldValue* value) override {
    FieldRef ref;
    const Status status = ParseFieldRef(reference, &ref);
    if (!status.ok()) return status;
    const StrRef text = FieldGet(ref.file, ref.field);
    if (text.IsStatus()) return StrCheck(text);
    value->text = text;
    value->type = ref.def.type;
    return kOk;
  }
  Status Write(StrRef reference, StrRef text) override { return FieldSetByRef(reference, text); }
  bool KindOf(StrRef reference, ValueKind* kind) override;
  uint64_t Generation() override;
};

// A reference resolved before: it stands while the dictionary is as it was then, file names are
// read as they were, and (for a reference to the current file) the current file is the same.
struct KeptRef {
  FieldRef ref;
  uint64_t dictionary = 0;
  bool current = false;
  bool keep_case = false;
};
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
// More references than this (built from numbers, say) start the kept ones afresh.
constexpr size_t kMaxKeptRefs = 4096;

// What this file keeps between calls, a part of the current engine.
struct FieldRefState {
  RecordFieldAccess field_access;
  std::unordered_map<std::string, KeptRef, TextHash, std::equal_to<>> kept;
};

FieldRefState& S() { return EnginePart<FieldRefState>(); }

Status BadReference(StrRef text, bool report) {
  if (!report) return kSyntaxError;
  StrAreaScope scope;
  const Status status = StrConcat(kFieldPrefix, text);
  return DataReport(kSyntaxError, status.ok() ? StrAreaTop() : text);
}

// ParseFieldRef without the references kept; *current tells a reference to the current file.
// Without `report`, a failure is answered and nothing reported.
Status ResolveFieldRef(StrRef text, FieldRef* ref, bool* current, bool report = true) {
  *current = false;
  const uint16_t open = StrFindChar(text, 0, '{', true);
  if (open == kNothing || text.empty() || text[text.len - 1] != '}' ||
      StrFindChar(text, open + 1u, '}', true) != text.len - 1) {
    return BadReference(text, report);
  }
  const StrRef file_part = StrSub(text, open + 1, text.len - open - 2);
  uint8_t file = 0;
  if (file_part.empty()) {
    file = ResolveFile(0);
    *current = true;
  } else if (file_part.byte(0) > 64) {
    file = FileByName(file_part);
  } else {
    const int64_t n = StrToInt64(file_part);
    file = static_cast<uint8_t>(n < 0 || n > kMaxFiles ? 0 : n);
  }
  if (file == 0 || file > FileCount()) return kFileOutBound;
  const StrRef field_part = StrSub(text, 0, open);
  uint16_t field = FieldByName(file, field_part);
  if (field == kNothing) {
    const int64_t n = StrToInt64(field_part);
    if (n <= 0 || n > 0xFFFF) return BadReference(text, report);
    field = static_cast<uint16_t>(n);
  }
  const Status status = CheckFileField(file, field);
  if (!status.ok()) return report ? DataReport(status, DetailText()) : status;
  ref->file = file;
  ref->field = field;
  ref->def = FieldDefOf(file, field);
  return kOk;
}

}  // namespace

Status ParseFieldRef(StrRef text, FieldRef* ref) {
  *ref = FieldRef{};
  if (text.IsStatus()) return StrCheck(text);
  auto& kept = S().kept;
  const bool keep_case = SysWordTest(kSysAuxStat, kAuxKeepNameCase);
  if (const auto found = kept.find(text.view()); found != kept.end()) {
    const KeptRef& k = found->second;
    if (k.dictionary == DictionaryGeneration() && k.keep_case == keep_case &&
        (!k.current || ResolveFile(0) == k.ref.file)) {
      *ref = k.ref;
      return kOk;
    }
  }
  KeptRef k;
  const Status status = ResolveFieldRef(text, &k.ref, &k.current);
  if (!status.ok()) return status;
  *ref = k.ref;
  k.dictionary = DictionaryGeneration();
  k.keep_case = keep_case;
  if (kept.size() >= kMaxKeptRefs) kept.clear();
  kept.insert_or_assign(std::string(text.view()), k);
  return kOk;
}

bool RecordFieldAccess::KindOf(StrRef reference, ValueKind* kind) {
  FieldRef ref;
  bool current = false;
  if (!ResolveFieldRef(reference, &ref, &current, false).ok() || current) return false;
  *kind = FieldTypeIsText(ref.def.type) ? ValueKind::kString : ValueKind::kNumber;
  return true;
}

uint64_t RecordFieldAccess::Generation() {
  // A name may stand for another field when the case of names starts or stops counting.
  return DictionaryGeneration() * 2 + (SysWordTest(kSysAuxStat, kAuxKeepNameCase) ? 1 : 0);
}

StrRef FormatFieldRef(uint8_t file, uint16_t field) {
  StrAreaScope scope;
  const StrRef number = file == 0 ? StrLit("") : IntToStr(file);
  return scope.Return(
      StrFormat(kMaxStrLen, StrLit("%s{%s}"),
                {FormatArg(FieldName(ResolveFile(file), field)), FormatArg(number)}));
}

StrRef FileFieldPair(uint8_t file, uint16_t field) {
  StrAreaScope scope;
  return scope.Return(StrFormat(kMaxStrLen, StrLit("%i;%i"),
                                {FormatArg(int64_t{file}), FormatArg(int64_t{field})}));
}

void InstallFieldAccess() { SetFieldAccess(&S().field_access); }

void RemoveFieldAccess() {
  if (&CurrentFieldAccess() == &S().field_access) SetFieldAccess(nullptr);
}

}  // namespace engine
