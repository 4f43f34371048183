// Help and About: the application's help pages (its index page, in the current language first,
// found along the help search list: the definition search path and the help folder), the records
// of a help text file, and the About box.
//
// Help pages open in the help viewer when there is one (a browser on a display); otherwise, as on
// a terminal, their text is shown in the report window. A help text file (HLP) holds numbered
// records: a line begins with the record's number (two digits up to 99, four digits from 100),
// then one separator and the text; a record's first line is its title.
#pragma once

#include <cstdint>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

// The Help task: no argument opens the help pages; "file,record" shows that record of the help
// file (164 when either is missing); any other argument ("About") shows the About box.
[[nodiscard]] Status HelpTask(StrRef argument);
// The About box: the program, its version and application identifier, the data and definition
// folders, and `text` (the decimals in use), within 1,024 bytes.
[[nodiscard]] Status ShowAbout(StrRef text);
// Shows a record of a help text file under its title.
[[nodiscard]] Status ShowHelpText(StrRef file, uint16_t record);
// A window's help (F1; hook slot 22): its HELP$, "help file,record", shown as a help record; a
// failure says "Help Page not defined" and what was asked, titled "Help Pages".
[[nodiscard]] Status ShowContextHelp(StrRef help);
// Registers ShowContextHelp at hook slot 22 (the shell's start).
void HelpInstall();
// The help file of that name in the current language along the help search list, else of the
// name as given; an empty name is the application's "<prefix>HELP.HLP". Pushed; 164 when there
// is none.
StrRef FindHelpFile(StrRef name);
// The text of an HTML page as it reads: tags out, blocks on lines of their own, entities as the
// CP1252 letters they name.
std::string HtmlAsText(std::string_view html);

}  // namespace engine
