// The report window.
#include "engine/ui/report_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/list_string.h"
#include "engine/core/messages.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/ui/keys.h"
#include "engine/ui/screen_extent.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

// Catalogue message read as the label list when the environment's button labels are blank, so the
// window still has a list to build its buttons from.
constexpr uint16_t kCancelMessage = 20;
constexpr uint16_t kTitleMessage = 143;  // "Report"
// Blank columns left between neighbouring buttons in the top row; each button is its label plus 4
// columns wide.
constexpr int32_t kButtonGap = 1;

// One shown report window: its handle, how many of its buttons were created, the button chosen and
// whether End has run for it.
struct ReportView {
  WinHandle window = kNoWindow;
  uint16_t buttons = 0;
  uint16_t chosen = kNothing;
  // Once set by End, ReportWindowProc ignores every further event for this view, so End runs at
  // most once per window.
  bool done = false;
};

// What this file keeps between calls, a part of the current engine.
struct ReportWindowState {
  // Entries are looked up by window handle; ReportWindowShow pushes one just before the modal loop
  // and erases it after.
  std::vector<ReportView> views;
};

ReportWindowState& S() { return EnginePart<ReportWindowState>(); }

// Linear search by handle; the pointer returned points into the vector and holds only until the
// vector next grows or shrinks.
ReportView* ViewOf(WinHandle window) {
  for (ReportView& view : S().views) {
    if (view.window == window) return &view;
  }
  return nullptr;
}

// The choice is stored before the window goes, because ReportWindowShow reads it back from the
// views entry after WinRunModal returns.
void End(ReportView& view, uint16_t chosen) {
  view.chosen = chosen;
  view.done = true;
  WinDestroy(view.window);
  WinEndModal();
}

bool ReportWindowProc(WinHandle window, const HostEvent& event) {
  ReportView* view = ViewOf(window);
  if (!view || view->done) return true;
  switch (event.kind) {
    case EventKind::kKeyDown:
      if (event.key == kVkEscape) {
        End(*view, kNothing);
        return true;
      }
      return false;
    case EventKind::kCommand:
      // Only ids of created buttons end the window: with 3 buttons, kIdToolbarBase to
      // kIdToolbarBase + 2 are accepted, and kIdToolbarBase + 2 gives 2; any other command is
      // still swallowed.
      if (event.id >= kIdToolbarBase && event.id < kIdToolbarBase + view->buttons) {
        End(*view, static_cast<uint16_t>(event.id - kIdToolbarBase));
      }
      return true;
    case EventKind::kClose:
      End(*view, kNothing);
      return true;
    default:
      return false;
  }
}

}  // namespace

uint16_t ReportWindowShow(std::string_view text, std::string_view title) {
  WindowHost& host = CurrentWindowHost();
  // Form feeds start no line of their own.
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines)
    line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
  std::vector<std::string> labels;
  {
    // The StrRefs read here live in a scoped string area, so each label is copied into an owned
    // std::string before the scope ends.
    StrAreaScope scope;
    StrRef list = SlotGet(kGroupEnvironment, kEnvButtonLabels);
    if (TrimBlanks(list.view()).empty()) list = Message(kCancelMessage);
    // Fields count from 1; each is trimmed, unquoted and trimmed of blanks once more.
    for (uint16_t n = 1; n <= ListCount(list, ','); ++n) {
      labels.emplace_back(
          TrimBlanks(StrUnquote(StrTrim(ListField(list, ',', n), kTrimBoth)).view()));
    }
  }
  // As wide and high as the text, within the screen.
  const ScreenExtent screen = DefaultScreen();
  int32_t widest = 20;
  for (const std::string& line : lines) widest = std::max<int32_t>(widest, line.size());
  int32_t buttons_width = 0;
  for (const std::string& label : labels) buttons_width += static_cast<int32_t>(label.size()) + 4;
  // Worked case: a widest line of 50 with labels OK and Cancel gives max(52, 16) = 52, kept on an
  // 80-column screen (range 20 to 76); on a 22-column screen the top bound is max(18, 20), so 20.
  const int32_t columns = std::clamp<int32_t>(std::max(widest + 2, buttons_width), 20,
                                              std::max(screen.columns - 4, 20));
  // 200 lines on a 25-row screen give 19 rows; the list scrolls the rest.
  const int32_t rows =
      std::clamp<int32_t>(static_cast<int32_t>(lines.size()), 1, std::max(screen.rows - 6, 1));
  // Both override columns and rows are nonzero here, so ColumnX and RowY use this extent: origin 0
  // makes ColumnX(1) = 1 and RowY(2) = one cell height plus 1. The buttons take row 1 and the list
  // starts at row 2.
  const ScreenExtent saved = ExtentOverride();
  SetExtentOverride(
      ScreenExtent{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows + 2), 0, 0, 0, 0});
  ReportView view;
  {
    StrAreaScope scope;
    view.window = WinOpen({.kind = kKindPopup,
                           .title = title.empty() ? Message(kTitleMessage) : StrView(title),
                           .proc = ReportWindowProc});
  }
  WinHandle list = kNoWindow;
  if (view.window != kNoWindow) {
    const CellSize cell = CurrentCellSize();
    int32_t column = 1;
    for (size_t k = 0; k < labels.size(); ++k) {
      ControlDesc button;
      button.kind = ControlKind::kButton;
      button.style = kCtlVisible | kCtlTabStop;
      button.parent = view.window;
      button.id = static_cast<uint16_t>(kIdToolbarBase + k);
      const int32_t width = static_cast<int32_t>(labels[k].size()) + 4;
      // With labels OK and Cancel, OK is 6 columns wide at column 1 and Cancel 10 wide at column
      // 8.
      button.rect = Rect{ColumnX(column), RowY(1), CellsWidth(width), cell.height};
      button.text = StrView(labels[k]);
      if (host.CreateControl(button, nullptr) != kNoWindow) ++view.buttons;
      column += width + kButtonGap;
    }
    ControlDesc desc;
    desc.kind = ControlKind::kListBox;
    desc.style = kCtlVisible | kCtlTabStop;
    desc.parent = view.window;
    desc.id = kReportWindowId;
    // Rows times the cell height, with the item height set to one cell below, lets the character
    // renderer show exactly rows entries, one per row.
    desc.rect = Rect{ColumnX(1), RowY(2), CellsWidth(columns), rows * cell.height};
    list = host.CreateControl(desc, nullptr);
    for (const std::string& line : lines) host.ListAdd(list, StrView(line));
    host.ListSetItemHeight(list, cell.height);
    host.ListSetCurrent(list, 0);
  }
  // Restored on every path, before the early return below.
  SetExtentOverride(saved);
  if (view.window == kNoWindow || list == kNoWindow) {
    if (view.window != kNoWindow) WinDestroy(view.window);
    return kNothing;
  }
  // The entry is pushed before the window runs; End updates that entry, not the local copy, so
  // chosen is read back through ViewOf.
  S().views.push_back(view);
  WinShow(view.window);
  host.SetFocus(list);
  (void)WinRunModal(view.window);  // a view: nothing to answer
  uint16_t chosen = kNothing;
  if (ReportView* ran = ViewOf(view.window)) {
    chosen = ran->chosen;
    S().views.erase(S().views.begin() + (ran - S().views.data()));
  }
  // Esc and a close request leave _CUREDFLD as it was.
  if (chosen != kNothing) SysWordSet(kSysCurEdFld, static_cast<int16_t>(chosen));
  return chosen;
}

}  // namespace engine
