// The input side of the window model: keys and clicks from the driver, what the platform does
// with a key that the engine leaves to it (typing into edit boxes, moving in lists, the menu bar's
// keys), and the keys and clicks of a message box.
#include <algorithm>

#include "engine/core/message_box.h"
#include "engine/core/text_ops.h"
#include "engine/ui/window_model.h"

namespace engine {

// ---- Input -----------------------------------------------------------------------------

void WindowModel::Input(const KeyInput& key) {
  // While a menu is being tracked, every key goes to the menus and never reaches a window.
  if (menus_.track().active) {
    menus_.Key(key);
    return;
  }
  // If KeyTarget finds no window, the key is dropped.
  const WinHandle target = KeyTarget();
  if (target == kNoWindow) return;
  // HostEvent's fields run kind, target, key, id, code, param. So the lambda's `code` fills the
  // key field and `mods` fills the code field, which is where kKeyDown keeps its modifier bits.
  auto push = [&](EventKind kind, uint16_t code, uint16_t mods) {
    events_.push_back(HostEvent{kind, target, code, 0, mods, 0});
  };
  // The modifier key-downs come before the key and their key-ups after it. Ctrl+Shift+X thus
  // yields Shift down, Ctrl down, X down, the character, Ctrl up, Shift up. A modifier pressed on
  // its own is not doubled, and the main key gets no key-up.
  const bool shift = (key.mods & kModShift) && key.vk != kVkShift;
  const bool ctrl = (key.mods & kModCtrl) && key.vk != kVkControl;
  if (shift) push(EventKind::kKeyDown, kVkShift, key.mods);
  if (ctrl) push(EventKind::kKeyDown, kVkControl, key.mods);
  push(EventKind::kKeyDown, key.vk, key.mods);
  // The character goes through unsigned char so that Windows-1252 bytes above 127 do not turn
  // negative.
  if (key.ch != 0) push(EventKind::kChar, static_cast<unsigned char>(key.ch), key.mods);
  if (ctrl) push(EventKind::kKeyUp, kVkControl, 0);
  if (shift) push(EventKind::kKeyUp, kVkShift, 0);
}

void WindowModel::CancelMenu() { menus_.Cancel(); }

void WindowModel::ClickMenuBar(WinHandle window, int32_t item) {
  // A window with no menu bar ignores bar clicks.
  const ModelWindow* w = Get(window);
  if (!w || w->menu == kNoMenu) return;
  // Opening the bar needs a window that takes input; an open bar takes clicks as they come.
  if (!menus_.track().active && !TakesInput(*w)) return;
  menus_.ClickBar(window, w->menu, item);
}

void WindowModel::ClickMenuItem(size_t level, int32_t item) { menus_.ClickItem(level, item); }

// The control and its parent must both take input, and the focus moves to the control before any
// selection changes.
void WindowModel::ClickListEntry(WinHandle control, int32_t index, bool twice) {
  ModelWindow* w = Get(control);
  if (!w || w->top_level || !TakesInput(*w)) return;
  const ModelWindow* parent = Get(w->parent);
  if (!parent || !TakesInput(*parent)) return;
  SetFocus(control);
  // A list view posts its command on every click, even on the row already selected. The index is
  // left to ListViewSelect.
  if (w->kind == ControlKind::kListView) {
    ListViewSelect(control, index);
    events_.push_back(HostEvent{EventKind::kCommand, w->parent, 0, w->id,
                                twice ? kNotifyDoubleClick : kNotifyClicked,
                                static_cast<int32_t>(control)});
    return;
  }
  // For list boxes and drop-down lists, an index outside the entries is ignored.
  if (!IsListKind(w->kind) || index < 0 || static_cast<size_t>(index) >= w->items.size()) return;
  // A notification goes out only when the entry changes. A drop-down list reports a finished
  // choice, a list box a selection change.
  if (w->current != index) {
    w->current = index;
    const uint16_t code = w->kind == ControlKind::kComboBox ? kNotifySelEndOk : kNotifySelChange;
    events_.push_back(
        HostEvent{EventKind::kCommand, w->parent, 0, w->id, code, static_cast<int32_t>(control)});
  }
  // A double click on a list box posts the selection change, if any, and then, through Click, the
  // double-click notice. Click posts that notice here because the index was checked above, which
  // makes current valid.
  if (twice && w->kind == ControlKind::kListBox) Click(control);
}

void WindowModel::RightClickListEntry(WinHandle control, int32_t index) {
  ModelWindow* w = Get(control);
  if (!w || w->kind != ControlKind::kListView || !TakesInput(*w)) return;
  SetFocus(control);
  ListViewSelect(control, index);
  events_.push_back(HostEvent{EventKind::kCommand, w->parent, 0, w->id, kNotifyRightClick,
                              static_cast<int32_t>(control)});
}

void WindowModel::Click(WinHandle control) {
  ModelWindow* w = Get(control);
  if (!w || w->top_level || !TakesInput(*w)) return;
  const ModelWindow* parent = Get(w->parent);
  if (!parent || !TakesInput(*parent)) return;
  switch (w->kind) {
    case ControlKind::kCheckBox:
      // A check box flips its state and then posts the same clicked command as a button.
      w->checked = !w->checked;
      [[fallthrough]];
    case ControlKind::kButton:
      events_.push_back(HostEvent{EventKind::kCommand, w->parent, 0, w->id, kNotifyClicked,
                                  static_cast<int32_t>(control)});
      break;
    // Clicking a list box sends the double-click notice, and only while it has a current entry.
    case ControlKind::kListBox:
      if (w->current >= 0) {
        events_.push_back(HostEvent{EventKind::kCommand, w->parent, 0, w->id, kNotifyDoubleClick,
                                    static_cast<int32_t>(control)});
      }
      break;
    default:
      SetFocus(control);
      break;
  }
}

void WindowModel::FocusNextTabStop(WinHandle from, bool backwards) {
  const WinHandle window = TopLevelOf(from);
  std::vector<WinHandle> stops;
  for (WinHandle control : ControlsOf(window)) {
    const ModelWindow* c = Get(control);
    if ((c->style & kCtlTabStop) && TakesInput(*c)) stops.push_back(control);
  }
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), from);
  size_t next = 0;
  if (it != stops.end()) {
    const size_t at = static_cast<size_t>(it - stops.begin());
    // Adding the count before subtracting keeps the size_t from wrapping. With 3 stops, going back
    // from stop 0 gives (0 + 2) % 3 = 2, and going forward from stop 2 gives 0.
    next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  } else if (backwards) {
    next = stops.size() - 1;
  }
  SetFocus(stops[next]);
}

// The caret stays within 0..length. A key handled here clears the whole-text selection; any other
// key returns before that and keeps it.
void WindowModel::EditKey(ModelWindow& edit, uint16_t vk) {
  const uint16_t length = static_cast<uint16_t>(edit.text.size());
  switch (vk) {
    case kVkLeft:
      if (edit.caret > 0) --edit.caret;
      break;
    case kVkRight:
      if (edit.caret < length) ++edit.caret;
      break;
    case kVkHome:
      edit.caret = 0;
      break;
    case kVkEnd:
      edit.caret = length;
      break;
    case kVkDelete:
      // In a read-only box Delete changes no text, but it still clears the selection.
      if (edit.style & kCtlReadOnly) break;
      if (edit.all_selected) {
        edit.text.clear();
        edit.caret = 0;
      } else if (edit.caret < length) {
        edit.text.erase(edit.caret, 1);
      }
      break;
    default:
      return;
  }
  edit.all_selected = false;
}

void WindowModel::EditChar(ModelWindow& edit, char ch) {
  if (edit.style & kCtlReadOnly) return;
  const unsigned char byte = static_cast<unsigned char>(ch);
  if (byte == 8) {
    if (edit.all_selected) {
      edit.text.clear();
      edit.caret = 0;
    } else if (edit.caret > 0) {
      edit.text.erase(--edit.caret, 1);
    }
    edit.all_selected = false;
    return;
  }
  // Other control bytes are ignored and leave the selection as it is.
  if (byte < 32) return;
  // Typing replaces a whole selected text. Because this clearing comes before the limit check, a
  // full box can still be overwritten.
  if (edit.all_selected) {
    edit.text.clear();
    edit.caret = 0;
    edit.all_selected = false;
  }
  // A text_limit of 0 means no limit of the box's own, but kMaxStrLen still applies.
  if (edit.text_limit != 0 && edit.text.size() >= edit.text_limit) return;
  if (edit.text.size() >= kMaxStrLen) return;
  edit.text.insert(edit.caret, 1, ch);
  ++edit.caret;
}

void WindowModel::ListKey(ModelWindow& list, uint16_t vk) {
  const int32_t count = static_cast<int32_t>(list.items.size());
  // An empty list ignores every key, Enter included.
  if (count == 0) return;
  int32_t current = list.current;
  switch (vk) {
    case kVkUp:
      current = std::max(0, current - 1);
      break;
    case kVkDown:
      current = std::min(count - 1, current + 1);
      break;
    case kVkPrior:
      current = std::max(0, current - 10);
      break;
    case kVkNext:
      // With no current entry (-1), Down gives 0, and PgDn gives max(0, -1) + 10 = 10, cut to the
      // last entry.
      current = std::min(count - 1, std::max(0, current) + 10);
      break;
    case kVkHome:
      current = 0;
      break;
    case kVkEnd:
      current = count - 1;
      break;
    case kVkReturn:
      // Enter stands in for the double click that picks an entry.
      if (list.kind == ControlKind::kListBox && list.current >= 0) {
        events_.push_back(HostEvent{EventKind::kCommand, list.parent, 0, list.id,
                                    kNotifyDoubleClick, static_cast<int32_t>(list.handle)});
      }
      return;
    default:
      return;
  }
  // Moving onto the entry already current posts nothing.
  if (current == list.current) return;
  list.current = current;
  const uint16_t code = list.kind == ControlKind::kComboBox ? kNotifySelEndOk : kNotifySelChange;
  events_.push_back(HostEvent{EventKind::kCommand, list.parent, 0, list.id, code,
                              static_cast<int32_t>(list.handle)});
}

void WindowModel::DefaultEvent(const HostEvent& event) {
  ModelWindow* w = Get(event.target);
  if (!w) return;
  if (event.kind == EventKind::kChar) {
    // Characters go only to edit controls; everywhere else they are dropped.
    if (!w->top_level && w->kind == ControlKind::kEdit) EditChar(*w, static_cast<char>(event.key));
    return;
  }
  if (event.kind != EventKind::kKeyDown) return;
  const uint16_t vk = event.key;
  const uint16_t mods = event.code;
  const WinHandle top = TopLevelOf(event.target);
  // F10 on its own, or Alt with a letter or digit, opens the menu bar of the target's top-level
  // window. F10 passes 0, Alt passes the letter.
  if ((vk == kVkF10 && mods == 0) ||
      ((mods & kModAlt) && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))) {
    MenuOpen(top, vk == kVkF10 ? 0 : static_cast<char>(vk));
    return;
  }
  // Tab is handled before the control's kind is looked at, so an edit box never sees it. Shift
  // reverses the direction and Ctrl+Tab is left alone.
  if (vk == kVkTab && !(mods & kModCtrl)) {
    FocusNextTabStop(event.target, (mods & kModShift) != 0);
    return;
  }
  if (w->top_level) return;
  switch (w->kind) {
    case ControlKind::kEdit:
      EditKey(*w, vk);
      break;
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
      if (vk == kVkSpace || vk == kVkReturn) Click(event.target);
      break;
    case ControlKind::kListBox:
    case ControlKind::kComboBox:
      ListKey(*w, vk);
      break;
    case ControlKind::kListView:
      ListViewKey(*w, vk);
      break;
    default:
      break;
  }
}

// The page size comes from ListViewPageRows at the current cell height. Unlike ListKey, this sets
// the row even when it is unchanged and posts no command, ending with ListViewShow for the new
// row.
void WindowModel::ListViewKey(ModelWindow& view, uint16_t vk) {
  const int32_t count = static_cast<int32_t>(view.rows.size());
  if (count == 0) return;
  const int32_t page = ListViewPageRows(view, cell_height_);
  int32_t row = view.current;
  switch (vk) {
    case kVkUp:
      row = std::max(0, row - 1);
      break;
    case kVkDown:
      row = std::min(count - 1, row + 1);
      break;
    case kVkPrior:
      row = std::max(0, row - page);
      break;
    case kVkNext:
      row = std::min(count - 1, std::max(0, row) + page);
      break;
    case kVkHome:
      row = 0;
      break;
    case kVkEnd:
      row = count - 1;
      break;
    default:
      return;
  }
  view.current = row;
  ListViewShow(view, row);
}

// ---- Message boxes ---------------------------------------------------------------------

void WindowModel::BoxShow(StrRef text, StrRef title, int kind) {
  // A status passed as title or text is shown as empty. The focus starts on the style's default
  // button.
  box_ = ModelBox{true, ToString(title.IsStatus() ? StrLit("") : title),
                  ToString(text.IsStatus() ? StrLit("") : text), kind,
                  MessageBoxStyle(kind).default_index};
}

bool WindowModel::BoxClick(int index, BoxButton* answer) {
  const BoxStyle style = MessageBoxStyle(box_.kind);
  // An index outside the style's buttons, or a box that is not shown, gives no answer.
  if (!box_.shown || index < 0 || index >= style.button_count) return false;
  box_.focused = index;
  *answer = style.buttons[static_cast<size_t>(index)];
  return true;
}

bool WindowModel::BoxKey(const KeyInput& key, BoxButton* answer) {
  if (!box_.shown) return false;
  const BoxStyle style = MessageBoxStyle(box_.kind);
  auto has = [&](BoxButton b) { return style.Has(b); };
  switch (key.vk) {
    case kVkReturn:
    case kVkSpace:
      *answer = style.buttons[static_cast<size_t>(box_.focused)];
      return true;
    case kVkEscape:
      *answer = has(BoxButton::kCancel) ? BoxButton::kCancel
                : has(BoxButton::kNo)   ? BoxButton::kNo
                                        : style.default_button();
      return true;
    case kVkTab:
    case kVkRight:
    case kVkDown:
    case kVkLeft:
    case kVkUp: {
      const bool back =
          key.vk == kVkLeft || key.vk == kVkUp || (key.vk == kVkTab && (key.mods & kModShift));
      // Going back adds count - 1 so the sum never turns negative. With 3 buttons and the focus on
      // 0, Left gives (0 + 2) % 3 = 2. Moving the focus gives no answer.
      box_.focused = (box_.focused + (back ? style.button_count - 1 : 1)) % style.button_count;
      return false;
    }
    default:
      break;
  }
  const char letter = key.ch;
  // Space, control bytes and any key held with Ctrl or Alt are never taken as answer letters.
  if (static_cast<unsigned char>(letter) <= ' ' || (key.mods & (kModCtrl | kModAlt))) return false;
  // The first button whose caption starts with the letter, compared without case, answers.
  // BoxClick also moves the focus to it.
  for (uint8_t i = 0; i < style.button_count; ++i) {
    const StrRef caption = BoxButtonCaption(style.buttons[i]);
    if (!caption.empty() && AsciiUpper(caption[0]) == AsciiUpper(letter)) {
      return BoxClick(i, answer);
    }
  }
  // The language's answer letters, where they differ from the captions' own.
  if (AsciiUpper(letter) == AsciiUpper(PositiveAnswer())) {
    // The positive letter answers the first of Yes, Ok and Retry that the box has.
    for (BoxButton b : {BoxButton::kYes, BoxButton::kOk, BoxButton::kRetry}) {
      if (has(b)) {
        *answer = b;
        return true;
      }
    }
  }
  // The negative letter answers only No; a box without No ignores it.
  if (AsciiUpper(letter) == AsciiUpper(NegativeAnswer()) && has(BoxButton::kNo)) {
    *answer = BoxButton::kNo;
    return true;
  }
  return false;
}

}  // namespace engine
