// One pass over a print document: lines placed on the page and printed field by field through
// their pictures, the detail walk over the records, and the page-break pass that repeats the
// header lines on a new page when the details fill one.
#include <algorithm>
#include <vector>

#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/data/record_file.h"
#include "engine/data/scans.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/language.h"
#include "engine/lang/masks.h"
#include "engine/lang/number.h"
#include "engine/output/print_run.h"
#include "engine/ui/progress_window.h"

namespace engine::print_internal {

namespace {

constexpr uint16_t kSkipped = 1;          // a conditional line whose condition does not hold
constexpr int32_t kNoLimit = 0x7FFFFFFF;  // a device without page length has no last row
constexpr uint16_t kUpStatStatMove = 4;   // _UPSTAT: records are walked with StatMove
constexpr uint8_t kScanNext = 0x10;

// The names of the line settings, as the task parameters 71 to 81 call them.
constexpr std::string_view kLineSettings = kTaskParamRanges[4].names;

uint16_t Digits(std::string_view text) {
  uint16_t value = 0;
  for (const char c : text)
    value = static_cast<uint16_t>(value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0));
  return value;
}

// Calls `at(i)` for each byte of the text from `from` that stands outside quotes, until it
// answers true; the position it stopped at, or npos.
template <typename At>
size_t FindOutsideQuotes(std::string_view text, size_t from, At at) {
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (at(i)) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Where the settings begin: " /" followed by the name of a line setting and ':' or '=', outside
// quotes (a " /" in a text or an expression stays where it is).
size_t SettingsStart(std::string_view text, size_t from) {
  return FindOutsideQuotes(text, from, [text](size_t i) {
    if (text[i] != ' ' || i + 1 >= text.size() || text[i + 1] != '/') return false;
    const std::string_view rest = text.substr(i + 2);
    for (size_t start = 0; start < kLineSettings.size();) {
      size_t end = kLineSettings.find(',', start);
      if (end == std::string_view::npos) end = kLineSettings.size();
      const std::string_view name = kLineSettings.substr(start, end - start);
      if (rest.size() > name.size() && rest.starts_with(name) &&
          (rest[name.size()] == ':' || rest[name.size()] == '=')) {
        return true;
      }
      start = end + 1;
    }
    return false;
  });
}

std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) {
    const std::string trimmed = Trimmed(part);
    if (trimmed.empty()) continue;
    out += (out.empty() ? "" : "&&") + trimmed;
  }
  return out;
}

// ---- Placing lines ------------------------------------------------------------------------

// The row the device stands on, and where a conditional or relative line goes from there.
int32_t DeviceRow(const OutputDevice& device) {
  return device.line - (device.column == 1 ? device.step : 0);
}

// Places the current line: its row and column, its markers in the flags; a conditional line
// follows the line printed before it, a relative line keeps its distance to the line before it.
Status LinePlace(PrintRun& run) {
  run.flags &= kDetailMode | kBreakPending | kStopBits;
  const DocLine line = LineAt(run.current);
  run.row = line.row;
  run.column = std::max<uint16_t>(line.column, 1);
  const OutputDevice& device = *run.device;
  if (line.conditional) {
    Status status = kOk;
    const bool holds = Holds(line.condition, &status);
    if (status.IsError()) return status;
    // A condition without text to print is evaluated for its effects only.
    if (!holds || line.pictures.empty()) return kSkipped;
    run.row = static_cast<uint16_t>(std::clamp(DeviceRow(device) + device.step, 1, 0xFFFF));
    return kOk;
  }
  if (line.marker == kFooterMarker) run.flags |= kFooterStart;
  if (line.marker == kRelativeMarker) run.flags |= kRelative;
  if (line.marker == kDetailMarker) run.flags |= kDetailMode;
  if (line.doubled) run.flags |= kDoubled;
  if (line.marker == kRelativeMarker) {
    const uint16_t before = run.current > run.first ? LineAt(run.current - 1).row : 0;
    run.row = static_cast<uint16_t>(std::clamp(DeviceRow(device) + line.row - before, 1, 0xFFFF));
  }
  return kOk;
}

// Places line n, or the first line after it that is not skipped: kEndOfFile past the end.
Status PlaceFrom(PrintRun& run, uint16_t n) {
  for (run.current = n;; ++run.current) {
    if (run.current >= run.end) {
      run.flags |= kEndReached;
      return kEndOfFile;
    }
    const Status status = LinePlace(run);
    if (status != kSkipped) return status;
  }
}

// The next line; during a page-break pass the document wraps round to its first line.
Status LineNext(PrintRun& run) {
  uint16_t next = static_cast<uint16_t>(run.current + 1);
  if (next >= run.end && (run.flags & kBreakPending)) next = run.first;
  for (uint16_t tries = 0; tries <= run.end - run.first; ++tries) {
    if (next >= run.end) {
      run.flags |= kEndReached;
      return kEndOfFile;
    }
    run.current = next;
    const Status status = LinePlace(run);
    if (status != kSkipped) return status;
    next = static_cast<uint16_t>(run.current + 1);
    if (next >= run.end && (run.flags & kBreakPending)) next = run.first;
  }
  return kEndOfFile;
}

// ---- Printing lines -----------------------------------------------------------------------

// The picture with its decimals: ",." followed by digits takes _DX, or _PRECIS when _DX is 0.
std::string WithDecimals(std::string picture) {
  const size_t at = picture.find(",.");
  if (at == std::string::npos || at == 0) return picture;
  size_t digits = at + 2;
  while (digits < picture.size() && picture[digits] >= '0' && picture[digits] <= '9') ++digits;
  // Only a single digit is replaced, so that the picture keeps its width.
  if (digits != at + 3) return picture;
  const int16_t dx = SysWord(kSysDx);
  const int16_t decimals = dx != 0 ? dx : SysWord(kSysPrecis);
  return picture.substr(0, at + 2) + std::to_string(std::clamp<int16_t>(decimals, 0, 9)) +
         picture.substr(digits);
}

// Adds a printed amount to accumulator `number` (the _# function's).
Status Accumulate(int32_t number, int64_t amount) {
  StrAreaScope scope;
  ValueKind kind = ValueKind::kNumber;
  Status status = LangCall(kAccumulatorName, {LangValue::Whole(number)}, &kind);
  int64_t total = 0;
  if (status.ok()) status = NumberAdd(NumberAt(StrAreaTop()), amount, &total);
  return status.ok() ? LangAssignCall(kAccumulatorName, {LangValue::Whole(number)},
                                      LangValue::Number(total))
                     : status;
}

// Prints one field: the expression's value laid into the picture (a number also added to the
// accumulator when one is given); the picture itself when there is no expression or its value
// cannot be had.
Status FieldPrint(PrintRun& run, const std::string& picture, const std::string& expression,
                  int32_t accumulator, bool page_top) {
  StrAreaScope scope;
  std::string text = picture;
  uint8_t kind_written = Trimmed(expression).empty() ? kWriteLiteral : kWriteText;
  if (!Trimmed(expression).empty()) {
    ValueKind kind = ValueKind::kString;
    const Status status = Evaluate(StrView(expression), &kind);
    if (status.IsError()) return status;
    if (status < 2) {
      std::string value;
      if (kind == ValueKind::kNumber) {
        const int64_t amount = NumberAt(StrAreaTop());
        value = std::string(NumberToText(amount).view());
        if (accumulator > 0 && !value.empty()) {
          const Status added = Accumulate(accumulator, amount);
          if (added.IsError()) return added;
        }
      } else {
        value = std::string(StrAreaTop().view());
      }
      // A number laid into a '#' picture is a number on the page too.
      if (kind == ValueKind::kNumber && picture.find('#') != std::string::npos) {
        kind_written = kWriteNumber;
      }
      if (kind == ValueKind::kNumber && value.empty()) {
        text.assign(picture.size(), ' ');
      } else {
        const StrRef shown =
            ApplyMask(StrView(WithDecimals(picture)), StrView(value), kMaskDefault);
        if (shown.IsStatus()) return StrCheck(shown);
        text = shown.view();
      }
    }
  }
  // A document may change the page size at the top of a page.
  if (page_top) DeviceVarsRead(run.device);
  run.device->write_kind = kind_written;
  const Status status = DeviceWrite(run.device, StrView(text));
  run.device->write_kind = kWritePlain;
  return status;
}

// Prints the current line at its row and column: each picture with its expression (on a detail
// line an empty expression prints the field of that number), one blank between fields.
Status LinePrint(PrintRun& run, uint16_t progress_field) {
  const DocLine line = LineAt(run.current);
  OutputDevice& device = *run.device;
  const int32_t base = StrToInt(StrView(Setting(line, "TOTALBASE%")));
  const std::string wd = Setting(line, "WD");
  const uint16_t width = device.width;
  if (!wd.empty())
    device.width = static_cast<uint16_t>(std::clamp(StrToInt(StrView(wd)), 0, 0xFFFF));
  uint16_t row = std::max<uint16_t>(run.row, 1);
  // Without page length nothing goes back up: a line whose row is behind the device starts on
  // the next line.
  if (device.lines_per_page == 0 && row <= device.line && device.column > 1 &&
      device.line < 0xFFFF) {
    row = static_cast<uint16_t>(device.line + 1);
  }
  Status status = DeviceGoto(&device, row, run.column);
  // The line's band and frame, for a device that draws them.
  device.line_shade = NumberSetting(line, "SHADE%", 0) != 0;
  device.line_box = static_cast<uint16_t>(std::clamp(NumberSetting(line, "BOX%", 0), 0, 0xFFFF));
  const bool detail = line.marker == kDetailMarker;
  if (line.expressions.empty() && !detail) {
    // Constant text prints as it stands.
    if (status.ok()) status = FieldPrint(run, line.pictures, "", 0, false);
  } else {
    StrAreaScope scope;
    const StrRef pictures = StrView(line.pictures);
    const StrRef expressions = StrView(line.expressions);
    const uint16_t count = std::max<uint16_t>(ListCount(pictures, '|'), 1);
    for (uint16_t i = 1; status.ok() && i <= count; ++i) {
      std::string expression = Trimmed(ListField(expressions, ',', i).view());
      if (expression.empty() && detail && run.file != 0) {
        expression = std::to_string(i) + "{" + std::to_string(run.file) + "}";
      }
      status = FieldPrint(run, std::string(ListField(pictures, '|', i).view()), expression,
                          base > 0 ? base + i - 1 : 0, i == 1 && device.line == 1);
      if (status.ok() && i == progress_field) ProgressShow(run);
      if (status.ok() && i < count) status = DeviceWrite(&device, StrLit(" "));
    }
  }
  device.width = width;
  device.line_shade = false;
  device.line_box = 0;
  return status;
}

// ---- The detail walk ----------------------------------------------------------------------

// The last row detail lines may print on: MAXLINE% (negative: from the page length), else two
// rows above the footer's first line, else three above the page's end; no limit on a device
// without page length.
int32_t LastDetailRow(const PrintRun& run, uint16_t at) {
  const int32_t length = run.device->lines_per_page;
  const int32_t max_line = NumberSetting(LineAt(at), "MAXLINE%", 0);
  if (max_line > 0) return max_line;
  if (length == 0) return kNoLimit;
  if (max_line < 0) return length + max_line;
  // A footer beyond the page's end leaves the details no more room than the page has.
  for (uint16_t n = static_cast<uint16_t>(at + 1); n < run.end; ++n) {
    const DocLine line = LineAt(n);
    if (!line.conditional && line.marker == kFooterMarker)
      return std::min(line.row - 2, length - 3);
  }
  return length - 3;
}

// Whether a next record exists: ATEND$ says so, or the scan finds one within the end key.
Status DetailNextRecord(PrintRun& run, const DocLine& line, const std::string& condition,
                        bool* next) {
  std::string at_end = Setting(line, "ATEND$");
  if (at_end.empty() && SysWordTest(kSysUpStat, kUpStatStatMove)) at_end = "StatMove('NEXT')==0";
  Status status = kOk;
  if (!at_end.empty()) {
    *next = Holds(at_end, &status);
    return status;
  }
  *next = false;
  if (run.file == 0) return kOk;
  StrAreaScope scope;
  const StrRef end_key = StrView(run.end_key);
  if (RangeCheck(run.file, kScanNext, end_key) != kOk) return kOk;
  status = ScanStep(run.file, kScanNext | kScanMoveFirst, StrView(condition), end_key, {});
  if (status == kOk) *next = true;
  return status.Stops() ? status : Status(kOk);
}

// Whether the group ends at the current record: BRKEND$ with "[$]" the end key, or else the
// record's key, cut to the end key's length, past the end key.
bool GroupEnds(PrintRun& run, const DocLine& line, Status* status) {
  std::string condition = Setting(line, "BRKEND$");
  if (condition.empty()) {
    if (run.file == 0) return false;
    StrAreaScope scope;
    return RangeCheck(run.file, kScanNext, StrView(run.end_key)) == kEndOfFile;
  }
  for (size_t at = condition.find("[$]"); at != std::string::npos;
       at = condition.find("[$]", at + run.end_key.size())) {
    condition.replace(at, 3, run.end_key);
  }
  return Holds(condition, status);
}

// The detail section at the current line: the line (with the detail lines right after it) is
// printed for each record that meets the conditions, until the group ends or the page is full.
// A record's lines are kept together on one page.
Status DetailSection(PrintRun& run) {
  const uint16_t at = run.current;
  const DocLine line = LineAt(at);
  std::vector<uint16_t> following;
  for (uint16_t n = static_cast<uint16_t>(at + 1); n < run.end; ++n) {
    const DocLine next = LineAt(n);
    if (next.conditional || next.marker != kDetailMarker) break;
    following.push_back(n);
  }
  std::string section_condition;
  {
    StrAreaScope scope;
    section_condition = Joined({SlotGet(kGroupDiagnostics, kDiagCondition).view(),
                                run.record_condition, Setting(line, "COND$")});
  }
  if (run.no_records) {
    // Nothing to walk: the document goes on after its detail lines.
    run.flags &= static_cast<uint16_t>(~kDetailMode);
    if (!following.empty()) run.current = following.back();
    return kOk;
  }
  const int32_t last = LastDetailRow(run, at);
  const int32_t step = NumberSetting(line, "LINESTEP%", run.device->step);
  int32_t taken = 0;  // the step of the record printed before
  Status status = kOk;
  do {
    bool printed = false;
    bool full = false;
    if (Holds(section_condition, &status)) {
      int32_t row = run.row + taken + NumberSetting(line, "EXTRASTEP%", 0);
      int32_t bottom = row;
      for (const uint16_t n : following) bottom += NumberSetting(LineAt(n), "LINESTEP%", step);
      // A record that does not fit waits for the next page, unless the page is new: it is
      // printed there all the same rather than waiting for ever.
      full = bottom > last && !run.page_fresh;
      if (!full) {
        run.row = static_cast<uint16_t>(std::clamp(row, 1, 0xFFFF));
        status = LinePrint(run, 1);
        for (size_t i = 0; status.ok() && i < following.size(); ++i) {
          run.current = following[i];
          const DocLine next = LineAt(run.current);
          run.row = static_cast<uint16_t>(
              std::clamp(run.row + NumberSetting(next, "LINESTEP%", step), 1, 0xFFFF));
          run.column = std::max<uint16_t>(next.column, 1);
          if (Holds(Setting(next, "COND$"), &status)) status = LinePrint(run, 0);
        }
        run.current = at;
        run.column = std::max<uint16_t>(line.column, 1);
        taken = step;
        printed = true;
        run.page_fresh = false;
      }
    }
    if (status.IsError() || status == kUserCanceled) break;
    if (!(run.flags & kBreakPending)) {
      bool next = true;
      if (!full) status = DetailNextRecord(run, line, section_condition, &next);
      if (status.IsError() || status == kUserCanceled) break;
      const bool ends = !next || GroupEnds(run, line, &status);
      if (status.IsError()) break;
      if (ends) {
        run.flags &= static_cast<uint16_t>(~kDetailMode);
      } else if (full || run.row >= last ||
                 (printed && Holds(Setting(line, "BREAK$", "0"), &status))) {
        run.flags |= kBreakPending;
      }
    }
    if (run.flags & kCancelled) status = kUserCanceled;
  } while (status.ok() && (run.flags & kDetailMode) && !(run.flags & kBreakPending));
  // The walk goes on after the detail lines that printed with this one.
  if (!(run.flags & kBreakPending) && !following.empty()) run.current = following.back();
  return status;
}

// ---- Page breaks --------------------------------------------------------------------------

// CONTINUE%: after a line of the page-break pass printed above its row (negative: from the
// bottom), the detail goes on at once on this page, at the line that many lines back from the
// nearest detail line before it (0: that detail line).
bool ContinueCheck(PrintRun& run, Status* status) {
  const DocLine line = LineAt(run.current);
  const std::string setting = Setting(line, "CONTINUE%");
  if (setting.empty()) return false;
  std::string row_part = setting;
  std::string count_part;
  if (const size_t colon = setting.find(':'); colon != std::string::npos) {
    row_part = setting.substr(0, colon);
    count_part = setting.substr(colon + 1);
  }
  StrAreaScope scope;
  int32_t row = EvalInteger(StrView(row_part));
  if (row < 0) row += run.device->lines_per_page;
  if (run.device->line >= row) return false;
  const int32_t count = Trimmed(count_part).empty() ? 0 : EvalInteger(StrView(count_part));
  run.flags &= static_cast<uint16_t>(~kDetailMode);
  int32_t met = -1;
  uint16_t n = run.current;
  for (;;) {
    if (n <= run.first) {
      *status = kProcedureExecution;
      return true;
    }
    --n;
    const DocLine back = LineAt(n);
    if (met >= 0 || (!back.conditional && back.marker == kDetailMarker)) ++met;
    if (met >= count && met >= 0) break;
  }
  run.row = static_cast<uint16_t>(
      std::clamp(run.row + NumberSetting(line, "LINESTEP%", run.device->step), 1, 0xFFFF));
  run.current = n;
  run.column = std::max<uint16_t>(LineAt(n).column, 1);
  run.flags |= kDetailMode;
  return true;
}

// The page-break pass from the detail line at which it became pending: the lines after it that
// are marked twice (footers) print while there is room for them, then the document wraps round
// and the lines before it (the headers) print on the new page; the detail goes on at its own
// row there.
Status PageBreakPass(PrintRun& run) {
  const uint16_t detail = run.current;
  Status status = kOk;
  for (;;) {
    status = LineNext(run);
    if (!status.ok() || run.current == detail) break;
    if (run.current > detail) {
      const int32_t length = run.device->lines_per_page;
      int32_t limit = NumberSetting(LineAt(run.current), "MAXLINE%", 0);
      if (limit < 0) limit += length;
      if (limit == 0) limit = length;
      const bool room = length == 0 || run.device->line < limit;
      if (!(run.flags & kDoubled) || !room) continue;
    }
    status = LinePrint(run, 0);
    if (!status.ok()) break;
    if (ContinueCheck(run, &status)) {
      run.flags &= static_cast<uint16_t>(~kBreakPending);
      run.page_fresh = true;
      return status;
    }
  }
  run.flags &= static_cast<uint16_t>(~kBreakPending);
  run.page_fresh = true;
  if (status.ok()) status = LinePlace(run);
  return status;
}

}  // namespace

// ---- Document lines -----------------------------------------------------------------------

DocLine ParseDocLine(std::string_view line) {
  DocLine d;
  std::string position(line.substr(0, std::min<size_t>(line.size(), 5)));
  position.resize(5, ' ');
  d.row = Digits(std::string_view(position).substr(0, 2));
  d.column = Digits(std::string_view(position).substr(2, 3));
  const std::string_view text = line.size() > 5 ? line.substr(5) : std::string_view();
  if (d.row == 0) {
    d.conditional = true;
    const size_t tab = text.find('\t');
    d.condition = Trimmed(text.substr(0, tab));
    if (tab != std::string_view::npos) d.pictures = text.substr(tab + 1);
    return d;
  }
  const size_t at = FindOutsideQuotes(text, 0, [text](size_t i) {
    return text[i] == kFooterMarker || text[i] == kRelativeMarker || text[i] == kDetailMarker;
  });
  const size_t settings = SettingsStart(text, at == std::string_view::npos ? 0 : at + 1);
  if (settings != std::string_view::npos) d.settings = text.substr(settings);
  if (at == std::string_view::npos) {
    d.pictures = text.substr(0, settings);
    return d;
  }
  d.marker = text[at];
  d.doubled = at + 1 < text.size() && text[at + 1] == d.marker;
  d.pictures = text.substr(0, at);
  const size_t from = at + (d.doubled ? 2 : 1);
  d.expressions = Trimmed(text.substr(
      from, settings == std::string_view::npos ? std::string_view::npos : settings - from));
  return d;
}

DocLine LineAt(uint16_t n) { return ParseDocLine(SlotGet(kGroupPrintLines, n).view()); }

std::string Setting(const DocLine& line, std::string_view key, std::string_view fallback) {
  if (line.settings.empty()) return std::string(fallback);
  StrAreaScope scope;
  const StrRef value = ParamCopy(StrView(line.settings), StrView(key));
  if (value.IsStatus()) return std::string(fallback);
  return std::string(value.view());
}

int32_t NumberSetting(const DocLine& line, std::string_view key, int32_t fallback) {
  const std::string text = Setting(line, key);
  if (Trimmed(text).empty()) return fallback;
  StrAreaScope scope;
  Status status = kOk;
  const int16_t value = EvalInteger(StrView(text), &status);
  return status.IsError() ? fallback : value;
}

bool Holds(const std::string& condition, Status* status) {
  bool truth = false;
  StrAreaScope scope;
  const Status evaluated = EvalCondition(StrView(condition), &truth);
  if (evaluated.IsError()) *status = evaluated;
  return truth;
}

void ProgressShow(PrintRun& run) {
  const std::string& mode = run.progress_mode;
  if (mode == "NONE") return;
  StrAreaScope scope;
  Status status = kOk;
  if (mode.empty()) {
    if (run.file != 0) status = ProgressText(EvalText(StrLit("KEY$()")));
  } else if (mode == "PROGRESS") {
    status = ProgressStep(1);
  } else {
    const StrRef text = EvalText(StrView(mode));
    status = ProgressText(text.IsStatus() ? StrLit("") : text);
  }
  if (status == kUserCanceled || ProgressCancelled()) run.flags |= kCancelled;
}

Status DocumentPass(PrintRun& run) {
  run.flags = 0;
  run.page_fresh = false;
  DeviceVarsUpdate(*run.device);
  Status status = PlaceFrom(run, run.first);
  while (status.ok() && !(run.flags & kStopBits)) {
    const bool pending = run.flags & kBreakPending;
    if (pending) {
      status = PageBreakPass(run);
    } else if (run.flags & kDetailMode) {
      status = DetailSection(run);
    } else {
      status = LinePrint(run, 0);
    }
    if (status.IsError() || status == kUserCanceled) break;
    status = kOk;
    if (pending || (run.flags & kBreakPending)) continue;
    status = LineNext(run);
  }
  if (status == kEndOfFile) status = kOk;
  if (status.IsError()) return status;
  if (status == kUserCanceled || (run.flags & kCancelled)) return kUserCanceled;
  // The page ends: a page that holds text only on its first line ends too.
  OutputDevice& device = *run.device;
  if (device.lines_per_page != 0 && device.line == 1 && device.column > 1) {
    status = DeviceWrite(&device, StrLit("\r\n"));
    if (!status.ok()) return status;
  }
  return DeviceGoto(&device, 1, 1);
}

}  // namespace engine::print_internal
