// Menu files, their conversion, the building of the menu bar and running a chosen option.
#include "engine/shell/menus.h"

#include <vector>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/definitions.h"
#include "engine/shell/damage_report.h"
#include "engine/shell/task_line.h"
#include "engine/ui/window_layer.h"

namespace engine {

namespace {

constexpr uint16_t kCompatRecordMenus = 16;  // _COMPAT: the older parameter names count
// The string-area room checked before each next menu line is read (see BuildMenu), so that a long
// file fails cleanly rather than midway through an entry.
constexpr size_t kTemporariesPerEntry = 12;
constexpr StrRef kModulesName = StrLit("MODULOS$");
constexpr StrRef kModuleName = StrLit("MODULO$");
constexpr StrRef kOptionsName = StrLit("OPTIONS$");

// ---- Reading ---------------------------------------------------------------------------

bool ReadCurrent(MenuLineReader* r) {
  // The group's last slot is the current line; MenuLineNext pops it before reading again, so
  // `left` counts the lines not yet consumed. An empty group ends the reading and zeroes `left`.
  if (r->left == 0 || SlotCount(r->group) == 0) {
    r->left = 0;
    return false;
  }
  const uint16_t mark = StrAreaMark();
  // The line is taken into the string area above the current mark, so a caller that released back
  // to its own mark drops it again.
  const StrRef line = StrAreaReturn(mark, SlotLast(r->group));
  if (line.IsStatus()) return false;
  // Only the TABs at the start count: one left at the end of a line by an editor must not
  // move the entry down a level or cut its caption.
  uint16_t level = 0;
  while (level < line.len && line[level] == '\t') ++level;
  r->level = level;
  // For "\t\tSave,SAVE " the level is 2 and the text "Save,SAVE": leading TABs give the depth and
  // trailing blanks are cut.
  r->text = StrTrim(StrSub(line, r->level, -1), kTrimRight);
  // Going from a line at level 2 to one at level 0 gives a change of -2.
  r->change = static_cast<int16_t>(r->level - r->previous_level);
  r->previous_level = r->level;
  // Two or more comma fields make an option (caption, command); a single field is a title that
  // opens a popup.
  r->option = ListCount(r->text, ',') > 1;
  return true;
}

// Splits a file's text into lines (CR LF or LF) and queues them.
Status QueueLines(StrRef text, uint16_t group) {
  // Each line is queued without its LF or CR LF; a last line with no LF is still queued, a final
  // LF adds no empty line, and empty text queues nothing. "a\r\nb" queues "a" and "b".
  uint16_t pos = 0;
  while (pos < text.len) {
    uint16_t end = StrFindChar(text, pos, '\n', true);
    const uint16_t next = end == kNothing ? text.len : static_cast<uint16_t>(end + 1);
    if (end == kNothing) end = text.len;
    StrRef line = StrSub(text, pos, end - pos);
    if (line.len > 0 && line[line.len - 1] == '\r') --line.len;
    // The first failed push stops the split and is returned.
    if (const Status pushed = SlotPush(group, line); pushed != kOk) return pushed;
    pos = next;
  }
  return kOk;
}

// ---- Record-format conversion ----------------------------------------------------------

bool CompatNames() { return SysWordTest(kSysCompat, kCompatRecordMenus); }

// When compatibility names are on, an empty CALLER parameter falls back to the MODULOS$ value.
StrRef CallerParam() {
  StrAreaScope scope;
  StrRef callers = DefinitionParam(kParamCaller);
  if (!callers.IsStatus() && callers.empty() && CompatNames()) {
    callers = DefinitionValue(kModulesName);
  }
  return scope.Return(callers);
}

// The menu text falls back in order: the menu parameter, the submenu parameter, then MODULO$ and
// OPTIONS$ joined by a comma, the last two only with compatibility names on.
StrRef MenuParam() {
  StrAreaScope scope;
  StrRef menu = DefinitionParam(kParamMenu);
  if (!menu.IsStatus() && menu.empty() && CompatNames()) {
    menu = DefinitionParam(kParamSubmenu);
    if (!menu.IsStatus() && menu.empty()) {
      menu = StrJoin(DefinitionValue(kModuleName), ',', DefinitionValue(kOptionsName));
    }
  }
  return scope.Return(menu);
}

// A field of a list, trimmed and unquoted (a view).
StrRef CleanField(StrRef list, uint16_t n) {
  return StrUnquote(StrTrim(ListField(list, ',', n), kTrimBoth));
}

// Writes the line in the form ReadCurrent parses back: level 2 and "Save,SAVE" give
// "\t\tSave,SAVE".
Status WriteLine(uint16_t level, StrRef text) {
  StrAreaScope scope;
  return SlotPush(kMenuLinesPpn,
                  StrFormat(kMaxStrLen, StrLit("%s%s"), {StrRepeat(StrLit("\t"), level), text}));
}

// Records calling records (CALLER$) or inserting them (LOAD$) deeper than this call themselves,
// directly or round about.
constexpr uint16_t kMaxRecordNesting = 32;
// The detail of a nesting failure names the file and the record.
constexpr StrRef kRecordDetail = StrLit("%s, record %i");

// Turns a record of a definition file, and the records it calls or inserts, into indented menu
// lines in kMenuLinesPpn. depth_ counts the records open along the current chain, and inserted
// converters start from it so the limit covers both kinds of nesting.
class RecordConverter {
 public:
  explicit RecordConverter(StrRef file, uint16_t depth = 0) : file_(file), depth_(depth) {}

  Status Convert(uint16_t record, uint16_t level, StrRef caption, StrRef base);

 private:
  Status Options(uint16_t level, StrRef base_command, int32_t number_base, StrRef menu, StrRef exec,
                 StrRef load);

  StrRef file_;
  uint16_t depth_;
};

// A record with callers writes its title and converts each listed record one level deeper, with
// menu field i+1 as the caption of caller i. A record with a menu but no callers writes its title
// and its options. A record with neither writes one "title,command" line.
Status RecordConverter::Convert(uint16_t record, uint16_t level, StrRef caption, StrRef base) {
  StrAreaScope scope;
  // At kMaxRecordNesting open records the chain stops with bad input data, before the record is
  // read.
  if (depth_ >= kMaxRecordNesting) {
    return ReportStatus(kBadInputData, StrFormat(kMaxStrLen, kRecordDetail, {file_, record}));
  }
  ++depth_;
  // Leave lowers the depth on every return after the increment, the early error returns included.
  struct Leave {
    uint16_t* depth;
    ~Leave() { --*depth; }
  } leave{&depth_};
  // Each successful read is paired with a DropDefinition on every path below; a missing file also
  // names the file as the detail.
  Status status = ReadDefinition(file_, record, kDefPpn, ':');
  if (status != kOk) {
    if (status == kFileNotFound) SetDetail(file_, true);
    return status;
  }
  const StrRef menu = MenuParam();
  const StrRef callers = CallerParam();
  const StrRef exec = DefinitionParam(kParamExec);
  const StrRef load = DefinitionParam(kParamLoad);
  for (StrRef s : {menu, callers, exec, load}) {
    if (s.IsStatus()) {
      (void)DropDefinition();  // already failing: the first failure is reported
      return StrCheck(s);
    }
  }
  // Without a caption from the caller, the title is the menu's first field.
  const StrRef title = caption.empty() ? CleanField(menu, 1) : caption;
  if (!menu.empty() || !callers.empty()) {
    status = WriteLine(level, title);
    if (status == kOk && callers.empty()) {
      // The base's first two fields joined by a space form the command stem and its third field is
      // the number base: "ORDERS, EDIT, 100" gives stem "ORDERS EDIT" and base 100.
      const StrRef base_command = StrJoin(StrTrim(ListField(base, ',', 1), kTrimBoth), ' ',
                                          StrTrim(ListField(base, ',', 2), kTrimBoth));
      status = Options(static_cast<uint16_t>(level + 1), base_command,
                       StrToInt(ListField(base, ',', 3)), menu, exec, load);
    } else {
      const uint16_t count = ListCount(callers, ',');
      for (uint16_t i = 1; status == kOk && i <= count; ++i) {
        const int32_t sub = StrToInt(ListField(callers, ',', i));
        // A caller field that reads as zero (empty or not a number) is skipped.
        if (sub == 0) continue;
        status = Convert(static_cast<uint16_t>(sub), static_cast<uint16_t>(level + 1),
                         CleanField(menu, static_cast<uint16_t>(i + 1)), StrLit(""));
      }
    }
  } else {
    // A record inserted through LOAD$ runs the command its inserter chose; otherwise the exec
    // list's first field is used.
    const StrRef command = base.empty() ? CleanField(exec, 1) : base;
    status = WriteLine(level, StrFormat(kMaxStrLen, StrLit("%s,%s"), {title, command}));
  }
  // The first failure wins; the drop's status is returned only when the work succeeded.
  const Status dropped = DropDefinition();
  return status != kOk ? status : dropped;
}

// With an empty stem, the menu's first field is the title and captions start at field 2. A missing
// exec field i gives "stem,number_base+i": stem "ORDERS EDIT" with base 100 and i = 3 give "ORDERS
// EDIT,103". A LOAD$ field i converts that record in place of the option, at the same level.
Status RecordConverter::Options(uint16_t level, StrRef base_command, int32_t number_base,
                                StrRef menu, StrRef exec, StrRef load) {
  const uint16_t title_fields = base_command.empty() ? 1 : 0;
  const uint16_t count = ListCount(menu, ',');
  for (uint16_t i = 1; i + title_fields <= count; ++i) {
    StrAreaScope scope;
    const StrRef caption = CleanField(menu, static_cast<uint16_t>(i + title_fields));
    StrRef command = CleanField(exec, i);
    if (command.empty()) {
      command = StrJoin(base_command, ',', IntToStr(static_cast<int16_t>(number_base + i)));
    }
    const StrRef inserted = CleanField(load, i);
    Status status = kOk;
    if (!inserted.empty()) {
      // The inserted reference is split on a comma if it has one, else on a semicolon: "STOCK;4"
      // gives file STOCK and record 4.
      const char sep = StrFindChar(inserted, 0, ',', false) != kNothing ? ',' : ';';
      StrRef other = StrTrim(ListField(inserted, sep, 1), kTrimBoth);
      // A name without a '.' is given the definition file extension.
      if (StrFindChar(other, 0, '.', true) == kNothing) other = DefFileName(other, kDefPpn);
      const int32_t record = StrToInt(ListField(inserted, sep, 2));
      status = RecordConverter(other, depth_)
                   .Convert(static_cast<uint16_t>(record), level, caption, command);
    } else {
      status = WriteLine(level, StrFormat(kMaxStrLen, StrLit("%s,%s"), {caption, command}));
    }
    // The first failing option stops the rest.
    if (status != kOk) return status;
  }
  return kOk;
}

// ---- Building --------------------------------------------------------------------------

struct OpenPopup {
  // The popup is appended to its parent only when it is closed, so its items are already in it.
  MenuHandle popup;
  StrRef caption;
  uint16_t mark;  // the string area as it was before this popup's caption
};

}  // namespace

// Clears the reader, then reads the first line; false when the group is empty.
bool MenuLineFirst(MenuLineReader* reader, uint16_t group) {
  *reader = MenuLineReader{};
  reader->group = group;
  reader->left = SlotCount(group);
  return ReadCurrent(reader);
}

// Pops the line just read and reads the next; false once the group is exhausted.
bool MenuLineNext(MenuLineReader* reader) {
  if (reader->left == 0) return false;
  (void)SlotPop(reader->group);  // the previous line's slot, if any
  --reader->left;
  return ReadCurrent(reader);
}

// The group is cleared first. A file not on the path is reported as not found, and a read failure
// is reported with the found path.
Status ReadMenuLines(StrRef file) {
  StrAreaScope scope;
  if (const Status cleared = SlotClearGroup(kMenuLinesPmt); cleared != kOk) return cleared;
  const StrRef found = FileFindOnPath(file);
  if (found.IsStatus()) return ReportStatus(kFileNotFound, file);
  const StrRef text = FileReadAll(found, 0, kReadToEnd);
  if (text.IsStatus()) return ReportStatus(StrCheck(text), found);
  return QueueLines(text, kMenuLinesPmt);
}

// Sets the compatibility bit for the conversion and restores the whole word afterwards, whatever
// the outcome. Record 1 lists the top-level records; each nonzero entry is converted at level 0.
Status ConvertRecordMenu(StrRef file) {
  StrAreaScope scope;
  if (const Status cleared = SlotClearGroup(kMenuLinesPpn); cleared != kOk) return cleared;
  const int16_t compat = SysWord(kSysCompat);
  SysWordSetBits(kSysCompat, kCompatRecordMenus, true);
  Status status = ReadDefinition(file, 1, kDefPpn, ':');
  if (status == kOk) {
    const StrRef callers = CallerParam();
    status = StrCheck(callers);
    const uint16_t count = callers.IsStatus() ? 0 : ListCount(callers, ',');
    RecordConverter converter(file);
    for (uint16_t i = 1; status == kOk && i <= count; ++i) {
      const int32_t record = StrToInt(ListField(callers, ',', i));
      if (record == 0) continue;
      status = converter.Convert(static_cast<uint16_t>(record), 0, StrLit(""), StrLit(""));
    }
    const Status dropped = DropDefinition();
    if (status == kOk) status = dropped;
  }
  SysWordSet(kSysCompat, compat);
  return status;
}

// Lines deeper than the open popups nest under the last title; a shallower line first closes the
// deeper popups and attaches each to its parent. Options get command ids from kMenuFirstCommand
// up. Only the first kMenuOptionLimit ids store a task line (slot id - kMenuFirstCommand); later
// ones still appear but do nothing when chosen. On success the bar is returned and the string area
// goes back to `start`.
Status BuildMenu(uint16_t group, StrRef file, MenuHandle* menu) {
  *menu = kNoMenu;
  WindowHost& host = CurrentWindowHost();
  const uint16_t start = StrAreaMark();
  Status status = SlotClearGroup(kGroupMenuTasks);
  const MenuHandle bar = host.CreateMenuBar();
  std::vector<OpenPopup> open;
  bool any_popup = false;
  uint16_t next = kMenuFirstCommand;
  // Closes the popups deeper than `depth`; the current entry's text survives the release of
  // their captions, and *mark follows it down.
  auto close_deeper = [&](size_t depth, StrRef* text, uint16_t* mark) {
    while (open.size() > depth) {
      const OpenPopup top = open.back();
      open.pop_back();
      const MenuHandle parent = open.empty() ? bar : open.back().popup;
      host.AppendSubMenu(parent, top.popup, top.caption);
      if (text) {
        (void)StrAreaKeep(top.mark, {text});  // display only: the caption is kept if it can be
        *mark = top.mark;
      } else {
        StrAreaRelease(top.mark);
      }
    }
  };
  MenuLineReader reader;
  // Each line is read above the mark of its entry, so that an option leaves nothing behind
  // and a title keeps its text and caption until its popup is closed.
  uint16_t entry_mark = StrAreaMark();
  bool more = status == kOk && MenuLineFirst(&reader, group);
  while (more) {
    // A line with no text and no comma adds nothing and leaves no temporaries.
    if (reader.text.empty() && !reader.option) {
      StrAreaRelease(entry_mark);  // a blank line is no entry
    } else {
      close_deeper(reader.level, &reader.text, &entry_mark);
      if (reader.option) {
        const StrRef caption = WinText(StrTrim(ListField(reader.text, ',', 1), kTrimBoth));
        const MenuHandle target = open.empty() ? bar : open.back().popup;
        host.AppendMenuItem(target, next, caption);
        if (next < kMenuFirstCommand + kMenuOptionLimit) {
          const uint16_t comma = StrFindChar(reader.text, 0, ',', false);
          // The slot holds everything after the first comma: "Save,SAVE FILE" stores "SAVE FILE".
          status = SlotSet(kGroupMenuTasks, static_cast<uint16_t>(next - kMenuFirstCommand),
                           StrSub(reader.text, comma + 1, -1));
        }
        ++next;
        StrAreaRelease(entry_mark);
      } else {
        open.push_back(OpenPopup{host.CreatePopupMenu(), WinText(reader.text), entry_mark});
        any_popup = true;
      }
    }
    // Checked after each entry so the next line, and the temporaries it needs, has room.
    if (status == kOk) status = StrAreaCanPush(kTemporariesPerEntry);
    if (status != kOk) break;
    entry_mark = StrAreaMark();
    more = MenuLineNext(&reader);
  }
  // A menu with no title line has no popup for the bar and is rejected as bad input.
  if (status == kOk && !any_popup) status = ReportStatus(kBadInputData, file);
  // On failure every popup still open and the bar are destroyed, and nothing is returned.
  if (status != kOk) {
    while (!open.empty()) {
      host.DestroyMenu(open.back().popup);
      open.pop_back();
    }
    host.DestroyMenu(bar);
    StrAreaRelease(start);
    if (status == kOutOfMemory) SetDetail(file, true);
    return status;
  }
  close_deeper(0, nullptr, nullptr);
  StrAreaRelease(start);
  *menu = bar;
  return kOk;
}

// Only the name's first field is used. A text menu file is preferred; otherwise a record file is
// converted. When neither exists, kNoMenu is returned with status kOk and nothing shown. Any other
// failure is shown and reported through `status`.
MenuHandle LoadMenu(StrRef name, Status* status) {
  if (status) *status = kOk;
  StrAreaScope scope;
  const StrRef base = StrTrim(ListField(name, ',', 1), kTrimBoth);
  StrRef file = DefFileName(base, kDefPmt);
  Status result = kOk;
  uint16_t group = kMenuLinesPmt;
  if (!FileFindOnPath(file).IsStatus()) {
    result = ReadMenuLines(file);
  } else {
    file = DefFileName(base, kDefPpn);
    if (FileFindOnPath(file).IsStatus()) return kNoMenu;
    group = kMenuLinesPpn;
    result = ConvertRecordMenu(file);
  }
  MenuHandle menu = kNoMenu;
  if (result == kOk) result = BuildMenu(group, file, &menu);
  (void)SlotClearGroup(group);  // scratch slots of the build
  if (result != kOk) {
    ShowStatus(result);
    if (status) *status = result;
  }
  return menu;
}

Status RunMenuOption(uint16_t k) {
  // A k beyond the limit or the stored task lines is ignored and succeeds.
  if (k >= kMenuOptionLimit || k >= SlotCount(kGroupMenuTasks)) return kOk;
  StrAreaScope scope;
  const uint16_t mark = StrAreaMark();
  // The stored line is copied into the string area, so the task may change the slots while it
  // runs.
  const StrRef line = StrAreaReturn(mark, SlotGet(kGroupMenuTasks, k));
  if (line.IsStatus()) return StrCheck(line);
  const Status status = RunTaskLine(line);
  // What the task's opens found damaged is told once it is over, with its files where it left
  // them.
  (void)ReportDataDamage();  // told on the screen; the task's status stands
  return status;
}

}  // namespace engine
