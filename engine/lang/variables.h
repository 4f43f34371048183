// The variable store of the expression language: value kinds, how a name decides its kind, the
// name lists and value tables, arrays, the snapshot procedures use for local variables, the
// system variables with their numbers and defaults, and the read-only dotted constants.
//
// Names are kept as one comma list per kind in StringSlots group 12 (written only by this store,
// which keeps a cache of recent look-ups) (item 0 integers, 1 numbers,
// 2 strings, 3 arrays); a variable's number is its position in its list. Integer values live in
// ValueTables table 7 (system words first), numbers in table 8, strings in StringSlots group 13
// and array descriptors in table 6, each indexed by the variable's number.
//
// Values travel on the StringArea: a string as its bytes, a number as an 8-byte temporary holding
// the raw scaled value (see number.h). An integer is never pushed as such: it is pushed as the
// number of the same value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/name_table.h"
#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/core/system_words.h"
#include "engine/core/value_tables.h"

namespace engine {

// The kind of a value on the StringArea; the evaluator knows it from the syntax.
enum class ValueKind : uint8_t { kNumber = 0, kString = 1 };

// The kind a name gives its variable (the codes also select the storage).
enum class VarKind : uint16_t {
  kInvalid = 0,
  kInteger = 2,
  kString = 3,
  kNumber = 6,
  kArray = 16,
};

// ---- System variables ------------------------------------------------------------------
// The integer system variables are the system words (engine/core/system_words.h), created first
// at start-up so that their numbers are fixed.

// The string system variables, the first string variables, in number order.
inline constexpr std::string_view kSystemStrings[] = {"_ACUM$", "_ACUMX$", "_LTEXT$"};
inline constexpr uint16_t kSysStringCount = static_cast<uint16_t>(std::size(kSystemStrings));
inline constexpr uint16_t kSysAcum = NameIndex(kSystemStrings, "_ACUM$");
// A comma list of accumulator names.
inline constexpr uint16_t kSysAcumX = NameIndex(kSystemStrings, "_ACUMX$");
inline constexpr uint16_t kSysLText = NameIndex(kSystemStrings, "_LTEXT$");

// Number of the ValueTables tracked-block owner tag of array element blocks.
inline constexpr uint16_t kTagArrays = 7;

// ---- Names -----------------------------------------------------------------------------

// The kind of a name: '@' anywhere makes it invalid, then the first of '(' (array), '$'
// (string), '#' (number) found anywhere decides; none of them is an integer. Empty: invalid.
VarKind VarKindOf(StrRef name);

struct VarRef {
  VarKind kind = VarKind::kInvalid;
  uint16_t number = kNothing;  // kNothing when the name is not in its list
  bool found() const { return number != kNothing; }
};
VarRef VarFind(StrRef name);
// Appends the name to the list of `kind` and answers its number; kNothing when the name cannot
// be stored (the slot store is full, or the name is empty or holds ',' or a quote).
uint16_t VarAdd(StrRef name, VarKind kind);

// A named integer constant (".envvar", ".dialog" ...): the name with its dot. False when the name
// is not one.
bool VarConstant(StrRef name, int16_t* value);

// ---- Reading and assigning -------------------------------------------------------------

// Pushes the value of the variable as a value of its kind (an integer as a number). A variable
// never assigned reads as 0 or the empty string and is not created. 147 for an invalid or array
// name.
[[nodiscard]] Status VarPush(StrRef name);
// Pushes a text as a value of a kind: a string as it is, for an integer kind the text read as a
// whole number, for a number kind read by NumberFromText (number.h).
[[nodiscard]] Status VarPushText(VarKind kind, StrRef text);
// Assigns `value` (a string, or an 8-byte number, as `kind` says) to the variable, creating it
// when missing. The kind must be the variable's (128 otherwise); a dotted name, an invalid or an
// array name is 147; 157 when the variable cannot be created; an integer takes the value rounded
// to a whole, 155 when that is outside -32768..32767; _PRECIS refuses a value outside
// 0..kMaxPrecis (number.h) with 168. The StringArea is left as it was found; a failed assignment
// leaves the former value.
[[nodiscard]] Status VarAssign(StrRef name, StrRef value, ValueKind kind);
[[nodiscard]] Status VarAssignInteger(StrRef name, int16_t n);
// The value of a variable, read into the caller's variables; false when it does not exist.
bool VarInteger(StrRef name, int16_t* value);
bool VarNumber(StrRef name, int64_t* value);

// Resolver of names that begin with '_' (hook slot 0 of the engine's hook table): called with
// mode kNameRead or kNameAssign (the new value is then the newest temporary). It answers a value
// with status 0 (handled), the status value kBadInputData (not handled: the variable store takes
// over) or another status (the failure).
inline constexpr int kNameRead = 1;
inline constexpr int kNameAssign = 5;
using NameResolver = StrRef (*)(StrRef name, int mode);
void SetNameResolver(NameResolver resolver);
NameResolver CurrentNameResolver();

// ---- Resolved variables ----------------------------------------------------------------

// A plain variable (an integer, number or string name that is no array, no constant and does not
// begin with '_') as a compiled expression holds it: resolved to its number once, and again when
// names were created or released since.
struct VarSlot {
  StrRef name;
  VarKind kind = VarKind::kInvalid;
  uint16_t number = kNothing;
  uint32_t generation = 0;
};
// The value as VarPush reads it: an integer as a number, a number as it is; 0 when the variable
// does not exist. A string is a view of the stored value (the empty text when none), valid until
// the variables change.
int64_t VarSlotNumber(VarSlot* slot);
StrRef VarSlotString(VarSlot* slot);
// Assigns as VarAssign does, the kinds being known to agree: the variable is created when
// missing (157 when it cannot be).
[[nodiscard]] Status VarSlotAssignNumber(VarSlot* slot, int64_t value);
[[nodiscard]] Status VarSlotAssignString(VarSlot* slot, StrRef value);

// What compiled code holds of the store while it runs, so that a number variable it resolved is
// read and written in place: the generation of the names and the number variables' values. It is
// good until a variable is created or released (which a failed or creating assignment below
// takes into account by taking it again); code that runs anything else takes it again after.
struct VarAccess {
  uint32_t generation = 0;
  TableView numbers;
};
VarAccess VarAccessTake();

// VarSlotNumber and VarSlotAssignNumber through an access.
inline int64_t VarSlotNumber(VarSlot* slot, const VarAccess& access) {
  if (slot->kind == VarKind::kNumber && slot->generation == access.generation) {
    int64_t a = 0;
    if (const void* element = access.numbers.Get(slot->number)) std::memcpy(&a, element, sizeof a);
    return a;
  }
  return VarSlotNumber(slot);
}
[[nodiscard]] inline Status VarSlotAssignNumber(VarSlot* slot, int64_t value, VarAccess* access) {
  if (slot->kind == VarKind::kNumber && slot->generation == access->generation) {
    if (void* element = access->numbers.Get(slot->number)) {
      std::memcpy(element, &value, sizeof value);
      return kOk;
    }
  }
  const Status status = VarSlotAssignNumber(slot, value);
  *access = VarAccessTake();
  return status;
}

// ---- Snapshots -------------------------------------------------------------------------

struct VarSnapshot {
  uint16_t list_length[4] = {};
  uint16_t list_count[4] = {};
  uint32_t integers = 0;
  uint32_t numbers = 0;
  uint32_t arrays = 0;
  uint16_t strings = 0;
};
VarSnapshot VarMark();
// Removes every variable created after the snapshot (freeing the blocks of removed arrays);
// older variables keep their current values. 141 when a name list is shorter than recorded.
[[nodiscard]] Status VarRelease(const VarSnapshot& snapshot);

// ---- Arrays ----------------------------------------------------------------------------

inline constexpr int kMaxDimensions = 4;

// The indices of one array reference, in the order written. Arguments that are texts count as
// index 0; `initial` is the text argument that ended the index list (null when none).
struct ArrayIndices {
  uint8_t count = 0;
  int32_t index[kMaxDimensions] = {};
  StrRef initial;
};

// Creates an array of `element` kind with dimensions index + 1 each. A string array takes its
// element width and the initial content of every element from `initial`. 149 with more than
// four dimensions, 147 for one element, an element width of 0 or a name that is no array name,
// 168 for a negative index or a dimension beyond 65,535 elements, 145 when the elements do not
// fit in memory.
[[nodiscard]] Status ArrayCreate(StrRef name, VarKind element, const ArrayIndices& indices,
                                 StrRef initial);
// The bytes of one element inside the element block (valid until the array is released), or
// the status value 168 when an index is negative or not below its dimension, 149 when the array
// does not exist.
StrRef ArrayElement(StrRef name, const ArrayIndices& indices);
// Pushes one element as a value of its kind, creating the array on its first reference.
[[nodiscard]] Status ArrayPush(StrRef name, const ArrayIndices& indices);
// Assigns a value to one element: 149 when the array does not exist, 128 when the kinds differ,
// 168 for a bad index. An integer element receives the value truncated toward zero (155 outside
// -32768..32767); a string
// element the value's bytes from its first byte, cut to the element width.
[[nodiscard]] Status ArrayAssign(StrRef name, const ArrayIndices& indices, StrRef value,
                                 ValueKind kind);
// Writes `value` into `count` elements from element number `first` (kArrayToEnd: to the end).
// 168 when the range passes the end; 149 when the array does not exist; 128 when the kinds
// differ; 155 for a value an integer element cannot hold.
inline constexpr uint32_t kArrayToEnd = 0xFFFFFFFF;
[[nodiscard]] Status ArrayFill(StrRef name, StrRef value, ValueKind kind, uint32_t first,
                               uint32_t count);
// The element count of an array, 0 when it does not exist.
uint32_t ArrayElementCount(StrRef name);

// ---- Lifetime --------------------------------------------------------------------------

// Creates the 44 integer and 3 string system variables with their defaults, in order, so that
// their numbers are fixed (when they exist already, their defaults are given back). 141 when other
// variables were created before them.
[[nodiscard]] Status SystemVariablesInit();
// Frees every array, empties the store and forgets the look-up cache. The engine's stop calls it
// before the memory stop; whoever stops the memory after using variables must do the same.
void VariablesStop();

}  // namespace engine
