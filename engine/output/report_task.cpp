// The Report task.
#include "engine/output/report_task.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/bracket_expansion.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "engine/lang/variables.h"
#include "engine/output/print_commands.h"

namespace engine {

namespace {

// Flag bits passed on to PrintDocument. 1 marks a device and document named directly; 2 marks that
// the bounds form was already asked.
constexpr uint16_t kReportDirect = 1;
constexpr uint16_t kBoundsAsked = 2;

// What this file keeps between calls, a part of the current engine.
struct ReportTaskState {
  // Set by SetBoundsFormRunner. While it is null, no bounds form is shown even when ACBOUND$ is
  // set.
  BoundsFormRunner bounds = nullptr;
};

ReportTaskState& S() { return EnginePart<ReportTaskState>(); }

// A key of the definition read last, with blanks trimmed. A failed lookup reads as empty, the same
// as an unset key.
std::string Value(std::string_view key) {
  StrAreaScope scope;
  const StrRef value = DefinitionValue(StrView(std::string(key)));
  return value.IsStatus() ? std::string() : std::string(TrimBlanks(value.view()));
}

// A field of a direct argument: the value of the string variable it names, else itself.
std::string FieldOrVariable(StrRef field) {
  const std::string text(TrimBlanks(field.view()));
  StrAreaScope scope;
  // Only a field ending in '$' is evaluated; when the evaluation fails, the field's own text is
  // used.
  if (!text.empty() && text.back() == '$') {
    const StrRef value = EvalText(StrView(text));
    if (!value.IsStatus()) return std::string(value.view());
  }
  return text;
}

Status FromDefinition(StrRef file, int32_t record, uint16_t flags) {
  Status status = ReadDefinition(file, static_cast<uint16_t>(record), kDefPpn, ':');
  if (!status.ok()) return status;
  {
    StrAreaScope scope;
    const StrRef set = BracketExpand(StrView(Value("SET$")), 0, StrLit(""));
    // SET$ is expanded and evaluated before printing. A failure here skips the print loop, but the
    // definition is still dropped below.
    status = set.IsStatus() ? StrCheck(set) : EvalStatus(set);
  }
  const bool bounds = !Value("ACBOUND$").empty() && !(flags & kBoundsAsked) && S().bounds;
  // Without bounds the loop prints once. With bounds it repeats form then print until the form
  // returns nonzero or a print fails.
  while (status.ok()) {
    if (bounds) {
      // The bounds form, titled by the record's WINNAME$ or "Report Limits Capture".
      std::string name(TrimBlanks(file.view()));
      // Removes the ".PPN" that ReportTask checked for, so "SALES.PPN" becomes "SALES".
      name = name.substr(0, name.size() - 4);
      const Status asked = S().bounds(StrView(name), static_cast<uint16_t>(record));
      if (asked != kOk) {
        // A cancel ends the loop and keeps the status ok; only an error status is passed back.
        if (asked.IsError()) status = asked;
        break;
      }
    }
    status = PrintDocument(StrView(Value("DEVICE$")), StrView(Value("DOCNAME$")),
                           StrView(Value("DOCSETS$")), StrView(Value("OPEN$")),
                           bounds ? static_cast<uint16_t>(flags | kBoundsAsked) : flags);
    if (!bounds) break;
  }
  // The definition is always dropped. Its own failure is returned only when everything before it
  // succeeded.
  const Status dropped = DropDefinition();
  return status.ok() ? dropped : status;
}

}  // namespace

void SetBoundsFormRunner(BoundsFormRunner runner) { S().bounds = runner; }

Status ReportTask(StrRef argument, uint16_t flags) {
  StrAreaScope scope;
  const uint16_t fields = ListCount(argument, ',');
  const StrRef first = StrTrim(ListField(argument, ',', 1), kTrimBoth);
  std::string upper(first.view());
  for (char& c : upper) c = AsciiUpper(c);
  // The extension is compared in upper case, so "sales.ppn,3" with exactly two fields takes the
  // definition path.
  if (fields == 2 && upper.ends_with(".PPN")) {
    return FromDefinition(first, StrToInt(ListField(argument, ',', 2)), flags);
  }
  if (fields >= 5) return ReportStatus(kFeatureRemoved, argument);
  if (StrToInt(ListField(argument, ',', 2)) != 0) return ReportStatus(kSyntaxError, argument);
  std::string direct(argument.view());
  // After this, ':' and ',' both separate fields, so "LPT1:DOC1" splits into the device "LPT1" and
  // the document "DOC1".
  for (char& c : direct) c = c == ':' ? ',' : c;
  // FILE:files names the data files to open; the rest is the device and the document.
  std::string files;
  std::string rest;
  const StrRef list = StrView(direct);
  for (uint16_t n = 1; n <= ListCount(list, ','); ++n) {
    const std::string field(TrimBlanks(ListField(list, ',', n).view()));
    // FILE takes the next field and consumes it (++n). A FILE with nothing after it is kept as an
    // ordinary field.
    if (field == "FILE" && n < ListCount(list, ',')) {
      files = TrimBlanks(ListField(list, ',', ++n).view());
      continue;
    }
    rest += (rest.empty() ? "" : ",") + field;
  }
  const StrRef parts = StrView(rest);
  // With two or more remaining fields the first is the device and the second the document. With
  // one field the device is empty and that field is the document.
  const bool both = ListCount(parts, ',') >= 2;
  const std::string device = both ? FieldOrVariable(ListField(parts, ',', 1)) : std::string();
  const std::string document = FieldOrVariable(ListField(parts, ',', both ? 2 : 1));
  return PrintDocument(StrView(device), StrView(document), StrLit(""), StrView(files),
                       flags | kReportDirect);
}

}  // namespace engine
