// The distinct-value list of StGetList.
#include "engine/data/distinct_values.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/field_ref.h"
#include "engine/data/pass_progress.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/data/record_lists.h"
#include "engine/data/scans.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/sorted_list.h"

namespace engine {

namespace {

// The values are the 1-based positions of the words in kStGetListWords, as ListFind returns them.
// Any other result, an unknown command included, reaches the default case and is reported as a
// syntax error.
enum StGetListWord : uint16_t { kNew = 1, kGet, kKill };

// This is the one failing status of SortedListAdd that AddGroup does not pass on: the pass simply
// goes on to the next value.
constexpr uint16_t kDuplicateRefused = 5;

// `list` is a handle that means something only while `exists` is true, that is, after
// SortedListCreate has set it. DistinctValuesKill resets both fields together.
struct DistinctList {
  bool exists = false;
  uint32_t list = 0;
};
// What this file keeps between calls, a part of the current engine.
struct DistinctValuesState {
  // The engine keeps one list. DistinctValuesNew adds to it, DistinctValueCount and DistinctValue
  // read it, and DistinctValuesKill releases it.
  DistinctList distinct;
};

DistinctValuesState& S() { return EnginePart<DistinctValuesState>(); }

// Each listed field is resolved once from the query's field list, so the loop over records does no
// parsing.
struct ListedField {
  uint8_t file = 0;
  uint16_t field = 0;
};

// Whether a value passes the bound(s).
bool WithinBound(StrRef value, const DistinctQuery& query) {
  // An empty bound lets every value through.
  if (query.bound.empty()) return true;
  int order = 0;
  if (query.bound_is_number) {
    int64_t number = 0;
    int64_t bound = 0;
    // If either the value or the bound is not a number, the value is left out, and this is not an
    // error.
    if (!NumberFromText(value, &number).ok() || !NumberFromText(query.bound, &bound).ok()) {
      return false;
    }
    // For example, value 12 against bound 10 gives order 1, and value 7 gives -1.
    order = number < bound ? -1 : (number > bound ? 1 : 0);
  } else {
    // Texts, never statuses: the comparison cannot fail.
    (void)StrCompare(StrTrim(value, kTrimBoth), StrTrim(query.bound, kTrimBoth), &order);
  }
  // Without bound_is_upper, a value passes when it is at or above the bound: with bound 10, the
  // value 12 passes and 7 does not.
  return order >= 0 && (!query.bound_is_upper || order <= 0);
}

// The records of the current list: each listed field's value added to the sorted list.
Status AddGroup(uint8_t file, const ListedField* fields, uint16_t count,
                const DistinctQuery& query) {
  // The caller builds the record list for one key group before this runs. A record that cannot be
  // read is skipped.
  for (uint32_t i = 0; i < RecListCount(file); ++i) {
    if (RecListRead(file, kHalfBoth, i) != kOk) continue;
    for (uint16_t n = 0; n < count; ++n) {
      // Each value gets its own scope, so the string area does not grow with the number of
      // records.
      StrAreaScope scope;
      const StrRef value = FieldGet(fields[n].file, fields[n].field);
      // A field that cannot be read ends the whole pass with its status.
      if (value.IsStatus()) return StrCheck(value);
      if (!WithinBound(value, query)) continue;
      const Status status = SortedListAdd(S().distinct.list, value);
      // Any other failure from the add ends the pass.
      if (!status.ok() && status != kDuplicateRefused) return status;
    }
  }
  return kOk;
}

// The first argument is the command word, compared in upper case. For the new list, arguments 2 to
// 8 and 10 are read, and argument 9 is not read.
Status DistinctFunction(FunctionCall& call) {
  Status status = call.ArgCount(1, 10);
  StrRef command;
  // The status is chained, so each Arg call runs only if every earlier one succeeded.
  if (status.ok()) status = call.ArgString(1, StrLit(""), &command);
  if (!status.ok()) return status;
  switch (ListFind(kStGetListWords, ',', StrUpper(command))) {
    case kNew: {
      DistinctQuery query;
      int16_t key = 1;
      int16_t compare = 0;
      int16_t flags = 0;
      int16_t upper = 0;
      if (status.ok()) status = call.ArgInteger(2, 1, &key);
      if (status.ok()) status = call.ArgText(3, StrLit(""), &query.from);
      if (status.ok()) status = call.ArgText(4, StrLit(""), &query.to);
      if (status.ok()) status = call.ArgInteger(5, 0, &compare);
      if (status.ok()) status = call.ArgInteger(6, 0, &flags);
      if (status.ok()) status = call.ArgString(7, StrLit(""), &query.fields);
      if (status.ok()) status = call.ArgText(8, StrLit(""), &query.bound);
      if (status.ok()) status = call.ArgInteger(10, 0, &upper);
      if (!status.ok()) return status;
      query.key = static_cast<uint16_t>(key);
      // A negative compare length is clamped to 0. DistinctValuesNew later takes 0 to mean the
      // whole item width.
      query.compare = static_cast<uint16_t>(std::max<int16_t>(compare, 0));
      query.flags = static_cast<uint8_t>(flags);
      // A bound given as a number compares numerically. A bound given as a string compares as
      // trimmed text.
      query.bound_is_number = call.Given(8) && !call.IsString(8);
      query.bound_is_upper = upper != 0;
      status = DistinctValuesNew(query);
      break;
    }
    // The get command changes nothing and returns 0. The values are read through
    // DistinctValueCount and DistinctValue.
    case kGet:
      status = kOk;
      break;
    case kKill:
      DistinctValuesKill();
      status = kOk;
      break;
    default:
      return ReportStatus(kSyntaxError, command);
  }
  // Errors and the user's cancel are passed on. Any other status, including a non-error code from
  // the pass, becomes the function's whole-number result.
  if (status.IsError() || status == kUserCanceled) return status;
  return ReturnWhole(status.code());
}

// Closes the progress window however the pass ends.
struct ClosingProgress {
  // The destructor runs on every path out of DistinctValuesNew, including the early returns inside
  // the key loop.
  ~ClosingProgress() { CurrentPassProgress().Close(); }
};

}  // namespace

Status DistinctValuesNew(const DistinctQuery& query) {
  uint8_t file = 0;
  Status status = ResolveOpenFile(&file);
  if (!status.ok()) return status;
  // The file is resolved first, and then it must also be open.
  if (!FileIsOpen(file)) return DataReport(kFileNotInit, FileBaseName(file));
  status = CheckFileKey(file, query.key);
  if (!status.ok()) return DataReport(status, FileBaseName(file));
  KeyFields key_fields;
  status = KeyFieldList(file, query.key, &key_fields);
  // A key with no fields is treated as an internal error.
  if (!status.ok() || key_fields.count == 0) return DataReport(kInternalError, FileBaseName(file));
  // The group is the first group_length characters of a key value. Records that share the key's
  // first field therefore fall into one group.
  const uint16_t group_length = FieldDefOf(file, key_fields.field[0]).length;

  StrAreaScope scope;
  // The four query texts are copied into this function's scope, so that pushes and releases made
  // during the pass cannot overwrite what they point at.
  StrRef texts[] = {query.from, query.to, query.fields, query.bound};
  for (StrRef& text : texts) {
    status = StrAreaPushCopy(text);
    if (!status.ok()) return status;
    text = StrAreaTop();
  }
  DistinctQuery kept = query;
  kept.from = texts[0];
  kept.to = texts[1];
  kept.fields = texts[2];
  kept.bound = texts[3];

  const uint16_t count = ListCount(kept.fields, ',');
  // A field list must hold between 1 and kStGetListMaxFields references.
  if (count == 0 || count > kStGetListMaxFields) return ReportStatus(kSyntaxError, kept.fields);
  ListedField fields[kStGetListMaxFields];
  uint16_t width = 0;
  for (uint16_t n = 1; n <= count; ++n) {
    FieldRef ref;
    status = ParseFieldRef(StrTrim(ListField(kept.fields, ',', n), kTrimBoth), &ref);
    if (!status.ok())
      return status == kFileOutBound ? ReportStatus(kSyntaxError, kept.fields) : status;
    fields[n - 1u] = ListedField{ref.file, ref.field};
    // Each item of the sorted list is as wide as the longest listed field.
    width = std::max(width, ref.def.length);
  }
  // The list is created only by the first call to New. A later New without a Kill adds to the same
  // list, keeping its first width and compare length.
  if (!S().distinct.exists) {
    // For example, fields 10 and 25 characters long with compare 0 give width 25 and compare
    // length 25.
    status = SortedListCreate(width, kept.compare ? kept.compare : width, kept.flags,
                              &S().distinct.list);
    if (!status.ok()) return status;
    S().distinct.exists = true;
  }

  ClosingProgress closing;
  // Without `from`, the pass starts at the first record in key order. With it, the pass starts at
  // the first key greater than `from`.
  if (kept.from.empty()) {
    FileCtrl(file).key = kept.key;
    status = KeyStep(file, kStepFirst);
  } else {
    status = KeyFind(file, kept.key, kept.from, kFindGreater);
  }
  // kKeyNotFound still leaves the file positioned on a following key, so the loop runs for kFound
  // and kKeyNotFound alike. It stops once the key passes `to`.
  while ((status == kFound || status == kKeyNotFound) &&
         RangeCheck(file, kStepNext, kept.to) == kOk) {
    StrAreaScope group_scope;
    const StrRef value = KeyValue(file, kept.key, BufferHalf(file, kHalfCurrent));
    if (value.IsStatus()) return StrCheck(value);
    const StrRef group = StrSub(value, 0, group_length);
    status = CurrentPassProgress().Text(group);
    if (status.ok())
      status = RecListBuild(file, kept.key, group, group, kListNoLimit, 0, StrLit(""));
    if (status.ok()) {
      status = AddGroup(file, fields, count, kept);
      RecListFree(file);
    } else if (status == kEndOfFile) {
      RecListFree(file);
    }
    if (IsEvalFailure(status)) return status;
    std::string next;
    // KeySuccessor gives the first key after every key that begins with the group, so each group
    // is visited once. When there is no successor, the last group has been reached.
    if (!KeySuccessor(group, &next)) break;
    status = KeyFind(file, kept.key, StrView(next), kFindGreater);
  }
  // A status that is not an evaluation failure, such as running out of keys, ends the pass as a
  // success.
  return IsEvalFailure(status) ? status : Status(kOk);
}

uint32_t DistinctValueCount() {
  return S().distinct.exists ? SortedListCount(S().distinct.list) : 0;
}

StrRef DistinctValue(uint32_t i) {
  return S().distinct.exists ? SortedListItem(S().distinct.list, i) : StrLit("");
}

// Releasing the list and resetting its state lets a later New create a fresh list with a new
// width.
void DistinctValuesKill() {
  if (S().distinct.exists) SortedListRelease(S().distinct.list);
  S().distinct = DistinctList{};
}

Status RegisterStGetList() { return FunctionRegister(kStGetListName, DistinctFunction); }

}  // namespace engine
