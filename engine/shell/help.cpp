// Help pages, help text files and the About box.
#include "engine/shell/help.h"

#include <array>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/file_system.h"
#include "engine/core/hooks.h"
#include "engine/core/list_string.h"
#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/core/text_ops.h"
#include "engine/lang/definitions.h"
#include "engine/output/viewers.h"
#include "engine/shell/paths.h"
#include "engine/shell/program_main.h"
#include "engine/ui/forms.h"
#include "engine/ui/report_window.h"

namespace engine {

namespace {

constexpr uint16_t kHelpTitleMessage = 71;   // "Help Pages"
constexpr uint16_t kNoHelpPageMessage = 72;  // "Help Page not defined"
constexpr uint16_t kLongRecords = 100;       // from here on the four-digit layout
constexpr size_t kAboutLimit = 1024;
constexpr std::string_view kIndexPage = "index.html";
constexpr size_t kTextWidth = 74;  // a help page's lines in the report window

// The folders of the help search list: the definition search path, then the help folder.
StrRef HelpSearchList() {
  return StrJoin(SlotGet(kGroupEnvironment, kEnvSearchPath), ',',
                 SlotGet(kGroupEnvironment, kEnvHelpFolder));
}

// The file of that name in one of the list's folders (as written when it holds a folder).
StrRef FindInList(StrRef name) {
  if (FileExists(name)) return StrAreaReturn(StrAreaMark(), name);
  const StrRef list = HelpSearchList();
  for (uint16_t n = 1; n <= ListCount(list, ','); ++n) {
    const StrRef folder = StrUnquote(StrTrim(ListField(list, ',', n), kTrimBoth));
    if (folder.empty()) continue;
    const StrRef path = JoinFolder(folder, name);
    if (FileExists(path)) return path;
  }
  return StrError(kFileNotFound);
}

// HTML entities of the help pages, as CP1252 bytes.
struct Entity {
  std::string_view name;
  char byte;
};
constexpr std::array<Entity, 18> kEntities = {{{"amp", '&'},
                                               {"lt", '<'},
                                               {"gt", '>'},
                                               {"quot", '"'},
                                               {"nbsp", ' '},
                                               {"aacute", '\xE1'},
                                               {"eacute", '\xE9'},
                                               {"iacute", '\xED'},
                                               {"oacute", '\xF3'},
                                               {"uacute", '\xFA'},
                                               {"ntilde", '\xF1'},
                                               {"Ntilde", '\xD1'},
                                               {"Aacute", '\xC1'},
                                               {"Eacute", '\xC9'},
                                               {"uuml", '\xFC'},
                                               {"iquest", '\xBF'},
                                               {"iexcl", '\xA1'},
                                               {"middot", '\xB7'}}};

// Tags after which the text goes on on a line of its own.
bool EndsALine(std::string_view tag) {
  for (const std::string_view block : {"br", "p", "/p", "li", "/h1", "/h2", "/h3", "/li", "tr",
                                       "/ul", "/ol", "/table", "/title", "/dt", "/dd"}) {
    if (tag == block) return true;
  }
  return false;
}

}  // namespace

std::string HtmlAsText(std::string_view html) {
  std::string text;
  bool skipping = false;  // inside <head> ... </head> only the title is kept
  for (size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      std::string tag(html.substr(i + 1, end - i - 1));
      tag = tag.substr(0, tag.find_first_of(" \t\r\n/", 1));
      for (char& t : tag) t = static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
      if (tag == "style" || tag == "script" || tag == "head") skipping = true;
      if (tag == "/style" || tag == "/script" || tag == "/head") skipping = false;
      if (EndsALine(tag) && !text.empty() && text.back() != '\n') text += '\n';
      // A heading stands after a blank line.
      if ((tag == "h1" || tag == "h2" || tag == "h3") && !text.empty()) {
        if (text.back() != '\n') text += '\n';
        text += '\n';
      }
      if (tag == "li") text += "  - ";
      i = end + 1;
      continue;
    }
    if (skipping) {
      ++i;
      continue;
    }
    if (c == '&') {
      const size_t end = html.find(';', i);
      if (end != std::string_view::npos && end - i <= 8) {
        const std::string_view name = html.substr(i + 1, end - i - 1);
        for (const Entity& entity : kEntities) {
          if (entity.name == name) {
            text += entity.byte;
            i = end + 1;
            break;
          }
        }
        if (i == end + 1) continue;
      }
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    // Runs of blanks and line ends in the source read as one blank.
    if (c == '\n' || c == ' ' || c == '\t') {
      if (!text.empty() && text.back() != ' ' && text.back() != '\n') text += ' ';
      ++i;
      continue;
    }
    text += c;
    ++i;
  }
  // Blank lines of more than one in a row, and blanks at the ends of lines, go.
  std::string tidy;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : 0);
    // Long paragraphs are wrapped at a blank, list items go on indented.
    const std::string indent = line.rfind("  - ", 0) == 0 ? "    " : "";
    while (line.size() > kTextWidth) {
      size_t cut = line.rfind(' ', kTextWidth);
      if (cut == std::string::npos || cut <= indent.size()) cut = kTextWidth;
      tidy += line.substr(0, cut) + "\r\n";
      line = indent + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    tidy += line + "\r\n";
    start = end + 1;
  }
  return tidy;
}

StrRef FindHelpFile(StrRef name) {
  StrAreaScope scope;
  // Without a name, the application's own help file.
  const std::string own = std::string(AppPrefix().view()) + "HELP.HLP";
  const StrRef wanted = TrimBlanks(name.view()).empty() ? StrView(own) : name;
  // The page in the user's language first, then the one the name gives.
  StrRef found = FindInList(LanguageFileName(wanted, -1));
  if (found.IsStatus()) found = FindInList(wanted);
  if (found.IsStatus()) return StrError(kFileNotFound);
  return scope.Return(found);
}

Status ShowHelpText(StrRef file, uint16_t record) {
  StrAreaScope scope;
  const StrRef found = FindHelpFile(file);
  if (found.IsStatus()) return ReportStatus(kFileNotFound, file);
  // Record numbers up to 99 are written with two digits, from 100 on with four.
  Status status = ReadDefinition(found, record, record < kLongRecords ? kDefPpn : kDefStp, '\n');
  if (!status.ok()) return status;
  const std::string text(SlotLast(kGroupDefinitionStack).view());
  status = DropDefinition();
  const size_t first_end = text.find('\n');
  const std::string title = text.substr(0, first_end);
  std::string body;
  for (size_t at = first_end; at != std::string::npos && at < text.size();) {
    const size_t next = text.find('\n', at + 1);
    body += (body.empty() ? "" : "\r\n") + text.substr(at + 1, next - at - 1);
    at = next;
  }
  ShowMessage(StrView(body), StrView(title), kBoxInformation);
  return status;
}

Status ShowAbout(StrRef text) {
  StrAreaScope scope;
  std::string about(SlotGet(kGroupEnvironment, kEnvAppDescription).view());
  if (const ProgramIdentity* program = RunningProgram()) {
    about += std::string(about.empty() ? "" : "\r\n") + program->name + " " + program->version +
             " (Orvendal)\r\n" + program->description;
  }
  about += "\r\nApplication: " + std::string(SlotGet(kGroupEnvironment, kEnvAppName).view());
  FileSystem& fs = CurrentFileSystem();
  about += "\r\nData folder: " + fs.DisplayName(AppPath(kPathDataFolder).view());
  about += "\r\nDefinitions: " + fs.DisplayName(SlotGet(kGroupEnvironment, kEnvSearchPath).view());
  about += "\r\nDecimals: " + std::string(text.view());
  if (about.size() > kAboutLimit) about.resize(kAboutLimit);
  ShowMessage(StrView(about), StrLit("About"), kBoxInformation);
  return kOk;
}

Status ShowContextHelp(StrRef help) {
  StrAreaScope scope;
  const StrRef file = StrTrim(ListField(help, ',', 1), kTrimBoth);
  const int32_t record = StrToInt(StrTrim(ListField(help, ',', 2), kTrimBoth));
  const Status status = record > 0 && record <= 0xFFFF
                            ? ShowHelpText(file, static_cast<uint16_t>(record))
                            : ReportStatus(kFileNotFound, help);
  if (status.IsError()) {
    DetailClear();
    const std::string said =
        std::string(Message(kNoHelpPageMessage).view()) + "\r\n" + std::string(help.view());
    ShowMessage(StrView(said), Message(kHelpTitleMessage), kBoxInformation);
  }
  return kOk;
}

void HelpInstall() { RegisterHookAs<HelpShower>(&ShowContextHelp, kHookHelp); }

Status HelpTask(StrRef argument) {
  StrAreaScope scope;
  const std::string_view given = TrimBlanks(argument.view());
  if (!given.empty()) {
    const StrRef record = StrTrim(ListField(argument, ',', 2), kTrimBoth);
    if (ListCount(argument, ',') == 2 && StrToInt(record) > 0 && StrToInt(record) <= 0xFFFF) {
      return ShowHelpText(StrTrim(ListField(argument, ',', 1), kTrimBoth),
                          static_cast<uint16_t>(StrToInt(record)));
    }
    return ShowAbout(IntToStr(SysWord(kSysPrecis)));
  }
  // The application's own index page, else the shared one.
  StrRef page = FindHelpFile(StrView(std::string(AppPrefix().view()) + std::string(kIndexPage)));
  if (page.IsStatus()) page = FindHelpFile(StrView(std::string(kIndexPage)));
  if (page.IsStatus()) {
    const std::string said = std::string(Message(kNoHelpPageMessage).view()) + "\r\n" +
                             std::string(AppPrefix().view()) + std::string(kIndexPage);
    ShowMessage(StrView(said), Message(kHelpTitleMessage), kBoxInformation);
    return kOk;
  }
  if (OpenInViewer(kViewerHelp, page) == kOk) return kOk;
  // No browser to show it: the page's text in the report window.
  std::string html;
  const Status status = ReadShownFile(page, &html);
  if (status.ok()) {
    StrAreaScope scope;
    ReportWindowShow(HtmlAsText(html), Message(kHelpTitleMessage).view());
  }
  return status;
}

}  // namespace engine
