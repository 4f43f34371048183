// Print documents: a document definition (a PDC file) laid out line by line on an output device.
// Fixed lines print at their row and column, detail lines once for each record of the current
// data file, footer lines under the details; relative and conditional lines follow the line
// printed before them. When a page fills, the header lines are printed again on the next page
// (the page-break pass) and the details go on. Field values are printed through pictures (masks)
// and may be added into the accumulators; a document may be printed in several copies, and
// repeated for successive groups of records.
//
// Document lines: "RRCCC" (row and column, blanks read as 0), then the text. Row 0 is a
// conditional line ("condition<TAB>text"); ":INCLUDE name" and ":DYNAMIC_LINE name" after the
// position insert another document or the lines of a text file. In a layout line the byte 0x19
// marks a detail line, 0x18 a relative line and 0x17 the start of the footer; the marker twice
// also prints the line in the page-break pass. Before the marker stand the pictures ('|'
// between them), after it the expressions (a comma list), then " /" and the line settings
// (ATEND$, BRKEND$, BREAK$, COND$, MAXLINE%, LINESTEP%, TOTALBASE%, CONTINUE%, EXTRASTEP%,
// TITLE$, WD, and SHADE% and BOX%, which only a PDF draws: see pdf_pages.h). A field printed
// from a '#' picture with a number is written as a number (OutputDevice::write_kind), the rest
// as text.
//
// _DOCPAGES: a document whose lines name it is first run as a counting pass (one copy, on a copy
// of the device that writes nothing, _DOCPAGES 0, the current record taken back afterwards),
// then printed with _DOCPAGES the pages that pass took (1 on a device without page length):
// "13001Page|##|of|##<0x17><0x17>,_DEVPAG,,_DOCPAGES" prints "Page 1 of 2" on every page.
// Expressions with effects of their own run in both passes.
#pragma once

#include <string>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/output/output_device.h"

namespace engine {

struct DocumentRunArgs {
  std::string device_text;  // opened (and closed) by the run unless `device` is given
  std::string document;     // the name, found as <name>.PDC along the definition search path
  // Four expressions: the print condition, the per-document condition, the repeat condition and
  // a further record condition.
  std::string settings;
  std::string condition;      // the record condition of the detail walk
  std::string end_key;        // the end of the walk (empty: field 1 of the current record)
  std::string progress_mode;  // "", "PROGRESS", "NONE" or an expression shown
  std::string copies;         // an expression: the number of further copies
  OutputDevice* device = nullptr;
  // No record is within the walk: the document prints once, its detail lines left out.
  bool no_records = false;
};

// Runs a document. A false print condition is 127; a missing document 164 (with its name); a
// user's cancel and other statuses up to 122 count as 0.
[[nodiscard]] Status DocumentRun(const DocumentRunArgs& args);

}  // namespace engine
