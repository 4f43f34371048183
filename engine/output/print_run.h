// The running state of a print document and the steps of a pass over it, shared by the files of
// the print-document interpreter. For engine/output's print files only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/core/text_ops.h"
#include "engine/output/output_device.h"

namespace engine::print_internal {

// Run flags.
inline constexpr uint16_t kFooterStart = 0x1;
inline constexpr uint16_t kDoubled = 0x2;
inline constexpr uint16_t kRelative = 0x4;
inline constexpr uint16_t kDetailMode = 0x10;
inline constexpr uint16_t kBreakPending = 0x20;
inline constexpr uint16_t kEndReached = 0x100;
inline constexpr uint16_t kCancelled = 0x800;
inline constexpr uint16_t kStopBits = 0x7F00;

// Markers of layout lines.
inline constexpr char kFooterMarker = 0x17;
inline constexpr char kRelativeMarker = 0x18;
inline constexpr char kDetailMarker = 0x19;

// A document line taken apart.
struct DocLine {
  uint16_t row = 0;
  uint16_t column = 0;
  bool conditional = false;  // row 0: `condition` and the text printed when it holds
  std::string condition;
  char marker = 0;  // kFooterMarker, kRelativeMarker, kDetailMarker or 0
  bool doubled = false;
  std::string pictures;     // '|' between them
  std::string expressions;  // a comma list, one per picture
  std::string settings;     // " /KEY:value ..."
};
DocLine ParseDocLine(std::string_view line);

struct PrintRun {
  Status status = kOk;
  uint16_t flags = 0;
  uint16_t first = 0;  // the document's lines are group-8 items first .. end - 1
  uint16_t end = 0;
  uint16_t current = 0;
  uint16_t row = 0;
  uint16_t column = 0;
  OutputDevice* device = nullptr;
  uint8_t file = 0;  // the current data file of the detail walk (0: none)
  std::string end_key;
  std::string record_condition;
  std::string progress_mode;
  bool page_fresh = false;  // a page-break pass ran and no detail printed since
  bool no_records = false;  // the detail walk has no record: its lines are left out
};

// Document line n (an item of StringSlots group 8) taken apart, and its settings.
DocLine LineAt(uint16_t n);
// A line setting: its text (unquoted unless the key ends in '%'), or `fallback` when unset.
std::string Setting(const DocLine& line, std::string_view key, std::string_view fallback = "");
// A numeric line setting (an expression) or `fallback` when unset.
int32_t NumberSetting(const DocLine& line, std::string_view key, int32_t fallback);

// Whether a condition holds (an empty one does); a failure of 128 or more goes to *status.
bool Holds(const std::string& condition, Status* status);

// ---- A pass (print_pass.cpp)
// The body of one printed document.
[[nodiscard]] Status DocumentPass(PrintRun& run);
// Shows the progress of the run: the key of the current record, a bar step, or an expression.
void ProgressShow(PrintRun& run);

}  // namespace engine::print_internal
