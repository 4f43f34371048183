// The file dialogs: a Dialogx window with the path field, the filter, the folder and the list.
#include "engine/ui/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/text_ops.h"
#include "engine/ui/controls.h"
#include "engine/ui/keys.h"
#include "engine/ui/native_fonts.h"
#include "engine/ui/screen_geometry.h"
#include "engine/ui/window_layer.h"
#include "engine/ui/window_stack.h"

namespace engine {

namespace {

struct FileType {
  uint16_t message;
  std::string_view extension;
};
// By kind 1 to 10 (0: no type of its own).
constexpr FileType kFileTypes[] = {{61, "DAT"}, {62, "PAN"}, {63, "PDC"}, {64, "PRX"}, {65, "QNA"},
                                   {66, "PPN"}, {67, "PDF"}, {68, "TXT"}, {0, ""},     {61, "DAT"}};
constexpr uint16_t kAllFilesMessage = 60;
constexpr int32_t kColumns = 56;
constexpr int32_t kListRows = 12;
constexpr uint16_t kPathId = kIdFieldFirst;
constexpr uint16_t kListId = kIdPickListFirst;
constexpr std::string_view kUp = "../";
constexpr uint16_t kPathLimit = 384;

// Kinds 1 to 10 index kFileTypes at kind - 1. Kind 0, any kind above 10 and kind 9 (message 0)
// give null. Kind 10 shares kind 1's entry.
const FileType* TypeOf(uint16_t kind) {
  if (kind < 1 || kind > std::size(kFileTypes) || kFileTypes[kind - 1].message == 0) {
    return nullptr;
  }
  return &kFileTypes[kind - 1];
}

// Formats the message with the pattern passed as both arguments, in a scratch area sized for the
// pattern twice plus 64. The result is copied out before the scope frees the area, and a
// formatting status gives the empty text.
std::string FilterEntry(uint16_t message, const std::string& pattern) {
  StrAreaScope scope;
  const StrRef text =
      StrFormat(pattern.size() * 2 + 64, Message(message), {StrView(pattern), StrView(pattern)});
  return text.IsStatus() ? std::string() : std::string(text.view());
}

// A file-name pattern with '*' and '?', letters compared without regard to case.
bool Matches(std::string_view name, std::string_view pattern) {
  // An empty pattern matches only an empty name.
  if (pattern.empty()) return name.empty();
  // '*' tries every tail of the name, the empty one included. For "a.dat" against "*.DAT", skip 0
  // fails at 'a' against '.', and skip 1 matches ".dat" against ".DAT" without regard to case.
  if (pattern[0] == '*') {
    for (size_t skip = 0; skip <= name.size(); ++skip) {
      if (Matches(name.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  const bool same = pattern[0] == '?' || std::toupper(static_cast<unsigned char>(pattern[0])) ==
                                             std::toupper(static_cast<unsigned char>(name[0]));
  return same && Matches(name.substr(1), pattern.substr(1));
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string::npos; }

// A name starting with '/' is already absolute. At the root, the join gives "/x" rather than
// "//x".
std::string Joined(const std::string& folder, std::string_view name) {
  if (!name.empty() && name[0] == '/') return std::string(name);
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// The folder above; "/" stays.
std::string Parent(const std::string& folder) {
  // For "/a/b" the result is "/a". For "/a" the slash is at 0, so it gives "/", as does a text
  // with no slash at all.
  const size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// Only the status of the listing is used, since the callback answers false to every entry.
bool IsFolder(const std::string& path) {
  return CurrentFileSystem().ListFolder(path, [](std::string_view) { return false; }).ok();
}

// The state of one running dialog. It lives in ChooseFile's or ChooseFolder's frame, and
// DialogProc reaches it through S().dialog.
struct Dialog {
  WinHandle window = kNoWindow;
  WinHandle path = kNoWindow;
  WinHandle list = kNoWindow;
  WinHandle folder_label = kNoWindow;
  // A save dialog accepts names that do not exist yet. An open dialog reports them.
  bool save = false;
  bool folders = false;  // a folder chooser: only folders are listed, the path field answers
  std::string start;     // the working folder
  std::string folder;    // the folder the list shows
  // The pattern files are matched against. The folder chooser lists no files, so it does not use
  // it.
  std::string pattern;
  // Parallel to the list box: row i shows entries[i]. Folder entries and kUp end with '/', which
  // DialogProc uses to tell them from files.
  std::vector<std::string> entries;
  // The answer: the empty text on cancel.
  std::string chosen;
  // Set by Finish. DialogProc swallows every later event.
  bool done = false;
};
// What this file keeps between calls, a part of the current engine.
struct FileDialogState {
  // The dialog whose window DialogProc serves. RunDialog saves the previous one and puts it back,
  // so dialogs can nest.
  Dialog* dialog = nullptr;
};

FileDialogState& S() { return EnginePart<FileDialogState>(); }

// The list box at row 5, made afresh for each listing (a list box has no way to drop entries).
void MakeList(Dialog& d) {
  WindowHost& host = CurrentWindowHost();
  const bool focused = d.list != kNoWindow && host.GetFocus() == d.list;
  if (d.list != kNoWindow) host.DestroyWindow(d.list);
  const CellSize cell = CurrentCellSize();
  ControlDesc desc;
  desc.kind = ControlKind::kListBox;
  desc.style = kCtlVisible | kCtlTabStop;
  desc.parent = d.window;
  desc.id = kListId;
  desc.rect = Rect{ColumnX(1), RowY(5), CellsWidth(kColumns - 2), kListRows * (cell.height - 3)};
  d.list = host.CreateControl(desc, nullptr);
  if (d.list == kNoWindow) return;
  (void)FontApply(d.list, kFontUser);  // the default font stays
  host.ListSetItemHeight(d.list, cell.height - 3);
  if (focused) host.SetFocus(d.list);
}

// Lists the folder: ".." (but at the root), its sub-folders, then its files that match.
void Fill(Dialog& d) {
  WindowHost& host = CurrentWindowHost();
  std::vector<std::string> folders;
  std::vector<std::string> files;
  // An unreadable folder lists nothing.
  (void)CurrentFileSystem().ListFolder(d.folder, [&](std::string_view name) {
    // Dot names are skipped: ".", "..", and any name starting with a dot.
    if (!name.empty() && name[0] == '.') return true;
    // Each name costs one extra listing, to tell folders from files.
    if (IsFolder(Joined(d.folder, name))) {
      folders.push_back(std::string(name) + "/");
    } else if (!d.folders && Matches(name, d.pattern)) {
      files.emplace_back(name);
    }
    return true;
  });
  // Both sorts compare bytes, so upper-case names come before lower-case ones.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  d.entries.clear();
  if (d.folder != "/") d.entries.emplace_back(kUp);
  d.entries.insert(d.entries.end(), folders.begin(), folders.end());
  d.entries.insert(d.entries.end(), files.begin(), files.end());
  // The list box is rebuilt before adding the rows, since the old rows cannot be dropped.
  MakeList(d);
  if (d.list == kNoWindow) return;
  for (const std::string& entry : d.entries) host.ListAdd(d.list, StrView(entry));
  if (!d.entries.empty()) host.ListSetCurrent(d.list, 0);
  std::string shown = "Folder: " + d.folder;
  // The label holds kColumns - 2 = 54 characters. A longer one becomes "Folder: ..." plus the last
  // 43 characters of the folder, which is 8 + 3 + 43 = 54.
  if (shown.size() > static_cast<size_t>(kColumns - 2)) {
    shown = "Folder: ..." + d.folder.substr(d.folder.size() - (kColumns - 13));
  }
  host.SetText(d.folder_label, StrView(shown));
}

// Ends the modal loop run by RunDialog, which then reads d.chosen.
void Finish(Dialog& d, std::string chosen) {
  d.chosen = std::move(chosen);
  d.done = true;
  WinEndModal();
}

// The path as the dialog answers it: relative when it lies in the working folder.
std::string Answer(const Dialog& d, const std::string& path) {
  // With start "/home/u", the prefix is "/home/u/". "/home/u/a.dat" answers "a.dat", but
  // "/home/u/x/a.dat" stays absolute because a '/' follows the prefix.
  const std::string prefix = d.start == "/" ? "/" : d.start + "/";
  if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos) {
    return path.substr(prefix.size());
  }
  return path;
}

// A name typed or chosen: a pattern filters, a folder is entered, a file ends the dialog.
void Take(Dialog& d, const std::string& typed) {
  WindowHost& host = CurrentWindowHost();
  std::string text = typed;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return;
  if (HasWildcard(text)) {
    const size_t slash = text.find_last_of('/');
    if (slash != std::string::npos) {
      const std::string where = Joined(d.folder, text.substr(0, slash));
      if (IsFolder(where)) d.folder = where == "/" ? "/" : where;
      text = text.substr(slash + 1);
    }
    d.pattern = text;
    host.SelectAllText(d.path);
    Fill(d);
    return;
  }
  // Both the typed ".." and the list's "../" entry go up one folder.
  if (text == ".." || text == kUp) {
    d.folder = Parent(d.folder);
    if (d.folders) host.SetText(d.path, StrView(d.folder));
    Fill(d);
    return;
  }
  // A trailing '/' is dropped, so that "sub/" or a folder entry of the list names the folder
  // itself.
  if (text.back() == '/') text.pop_back();
  const std::string path = Joined(d.folder, text);
  if (IsFolder(path)) {
    d.folder = path;
    // After entering a folder, a folder chooser shows its path, and a file dialog shows its
    // pattern again, selected so that typing replaces it.
    host.SetText(d.path, StrView(d.folders ? d.folder : d.pattern));
    host.SelectAllText(d.path);
    Fill(d);
    return;
  }
  // Only an open dialog insists that the file exists. It reports it and puts the focus back in the
  // path field with the name selected.
  if (!d.save && !CurrentFileSystem().Exists(path)) {
    ShowStatus(ReportStatus(kFileNotFound, StrView(text)));
    host.SetFocus(d.path);
    host.SelectAllText(d.path);
    return;
  }
  Finish(d, Answer(d, path));
}

// With the list focused, its current row's entry is taken, and a row outside the entries does
// nothing. Otherwise the path field's text is taken.
void TakeFocused(Dialog& d) {
  WindowHost& host = CurrentWindowHost();
  if (host.GetFocus() == d.list) {
    const int32_t current = host.ListCurrent(d.list);
    if (current >= 0 && static_cast<size_t>(current) < d.entries.size()) {
      Take(d, d.entries[static_cast<size_t>(current)]);
    }
    return;
  }
  StrAreaScope scope;
  std::string typed(WinControlText(d.path, 0).view());
  if (d.folders) {
    // A folder chooser answers what its path field holds, a folder that does not exist too.
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    // A relative text is joined to the listed folder. An empty field does not end the dialog.
    if (!typed.empty()) Finish(d, typed.front() == '/' ? typed : Joined(d.folder, typed));
    return;
  }
  Take(d, typed);
}

// True means the event was handled. Events for other windows, or any event after Finish, are
// swallowed.
bool DialogProc(WinHandle window, const HostEvent& event) {
  Dialog* d = S().dialog;
  if (!d || d->window != window || d->done) return true;
  WindowHost& host = CurrentWindowHost();
  switch (event.kind) {
    case EventKind::kKeyDown:
      switch (event.key) {
        case kVkReturn:
          TakeFocused(*d);
          return true;
        case kVkEscape:
          Finish(*d, "");
          return true;
        case kVkTab:
          // Tab toggles the focus between the list and the path field. From any other control it
          // goes to the list.
          host.SetFocus(host.GetFocus() == d->list ? d->path : d->list);
          return true;
        case kVkDown:
          // Down leaves the path field for the list. Elsewhere it gets its default handling.
          if (host.GetFocus() != d->path) return false;
          host.SetFocus(d->list);
          return true;
        default:
          return false;
      }
    case EventKind::kCommand:
      if (event.id == kIdOk) {
        TakeFocused(*d);
      } else if (event.id == kListId && event.code == kNotifyDoubleClick) {
        TakeFocused(*d);
      } else if (event.id == kListId && event.code == kNotifySelChange) {
        const int32_t current = host.ListCurrent(d->list);
        // Choosing a file copies its name into the path field. Folders and "../" end with '/' and
        // leave the field as typed.
        if (current >= 0 && static_cast<size_t>(current) < d->entries.size() &&
            d->entries[static_cast<size_t>(current)].back() != '/') {
          host.SetText(d->path, StrView(d->entries[static_cast<size_t>(current)]));
        }
      }
      return true;
    case EventKind::kClose:
      Finish(*d, "");
      return true;
    default:
      return false;
  }
}

}  // namespace

// For kind 2, the result is the entry formatted for "*.PAN", then ",", then the all-files entry
// for "*.*". Kinds without a type give only the all-files entry.
std::string FileTypeFilter(uint16_t kind) {
  std::string filter;
  if (const FileType* type = TypeOf(kind)) {
    filter = FilterEntry(type->message, "*." + std::string(type->extension)) + ",";
  }
  return filter + FilterEntry(kAllFilesMessage, "*.*");
}

std::string DefaultFileName(uint16_t flags) {
  const uint16_t kind = flags & kChooseKindMask;
  std::string prefix = "??";
  if (flags & kChooseAppPrefix) {
    StrAreaScope scope;
    // The first two characters of the application name slot. A shorter name gives fewer.
    prefix = std::string(SlotGet(kGroupEnvironment, kEnvAppName).view()).substr(0, 2);
  }
  if (kind == 1) return prefix + "DICC.DAT";
  if (kind == 6) return prefix + "MENU.PPN";
  const FileType* type = TypeOf(kind);
  // A kind without a type gives "*.*", with the prefix in front when kChooseAppPrefix is set.
  if (!type) return (flags & kChooseAppPrefix) ? prefix + "*.*" : "*.*";
  return ((flags & kChooseAppPrefix) ? prefix : std::string()) + "*." +
         std::string(type->extension);
}

namespace {

// The dialog, for a file (a name and a filter) or for a folder.
std::string RunDialog(Dialog& d, StrRef title, const std::string& initial, uint16_t flags) {
  WindowHost& host = CurrentWindowHost();
  // A dialog with no other window open (a task of a script) is no request to quit when it closes.
  const bool alone = StackCount() == 0 && !WinQuitRequested();
  const ScreenExtent saved = ExtentOverride();
  // Cell geometry is measured against the dialog's own kColumns by kListRows + 5 extent while its
  // controls are made. The saved extent comes back on both paths below.
  SetExtentOverride(ScreenExtent{kColumns, kListRows + 5, 0, 0, 0, 0});
  d.window = WinOpen({.kind = kKindDialog, .title = title, .proc = &DialogProc});
  if (d.window == kNoWindow) {
    SetExtentOverride(saved);
    return {};
  }
  (void)WinLabel(1, 1, d.folders ? StrLit("Folder:") : StrLit("File name:"));  // display only
  ControlDesc path;
  path.kind = ControlKind::kEdit;
  path.style = kCtlVisible | kCtlTabStop | kCtlSunken | kCtlAutoHScroll;
  path.parent = d.window;
  path.id = kPathId;
  path.rect = Rect{ColumnX(12), RowY(1), CellsWidth(kColumns - 14), CurrentCellSize().height};
  path.text = StrView(initial);
  d.path = host.CreateControl(path, nullptr);
  (void)FontApply(d.path, kFontUser);  // the default font stays
  host.SetTextLimit(d.path, kPathLimit);
  if (!d.folders) {
    StrAreaScope scope;
    const std::string filter = FileTypeFilter(flags & kChooseKindMask);
    // The label shows field 1 of the filter: the display text of the type's entry, or of all
    // files.
    const StrRef shown = ListField(StrView(filter), ',', 1);
    (void)WinLabel(2, 1, StrView("Type: " + std::string(shown.view())));  // display only
  }
  ControlDesc folder;
  folder.kind = ControlKind::kStatic;
  folder.style = kCtlVisible;
  folder.parent = d.window;
  folder.rect = Rect{ColumnX(1), RowY(3), CellsWidth(kColumns - 2), CurrentCellSize().height};
  d.folder_label = host.CreateControl(folder, nullptr);
  (void)WinFitForm(d.window);  // display only
  SetExtentOverride(saved);
  Dialog* outer = S().dialog;
  // Set before Fill and before the window shows, so that DialogProc can find the dialog from its
  // first event.
  S().dialog = &d;
  Fill(d);
  WinShow(d.window);
  host.SetFocus(d.path);
  host.SelectAllText(d.path);
  (void)WinRunModal(d.window);  // the choice is read from the dialog
  // The outer dialog becomes current again before this window goes. The window may already be
  // gone, hence the IsWindow check.
  S().dialog = outer;
  if (host.IsWindow(d.window)) WinDestroy(d.window);
  // Cancels a quit request raised while the dialog ran, when no other window was open and no quit
  // had been requested before it.
  if (alone) WinCancelQuit();
  return d.chosen;
}

}  // namespace

std::string ChooseFile(bool save, uint16_t flags) {
  Dialog d;
  d.save = save;
  d.start = CurrentProcessEnv().CurrentFolder();
  // An empty working folder lists from the root.
  d.folder = d.start.empty() ? "/" : d.start;
  const std::string initial = DefaultFileName(flags);
  d.pattern = HasWildcard(initial) ? initial : "*";
  return RunDialog(d, save ? StrLit("Save As") : StrLit("Open"), initial, flags);
}

std::string ChooseFolder(StrRef title, const std::string& initial) {
  Dialog d;
  d.folders = true;
  d.start = CurrentProcessEnv().CurrentFolder();
  // Listing starts at `initial` when it is a folder. Otherwise it starts at the working folder, or
  // at the root when that is empty.
  d.folder = IsFolder(initial) ? initial : (d.start.empty() ? "/" : d.start);
  return RunDialog(d, title, initial, 0);
}

}  // namespace engine
