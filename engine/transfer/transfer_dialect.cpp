// The dialect of a delimited transfer as its parameters give it: the named set of DIALECT$ and
// the single settings over it, each checked.
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/lang/expression.h"
#include "engine/transfer/csv_dialect.h"
#include "engine/transfer/transfer_run.h"
#include "engine/transfer/transfer_steps.h"

namespace engine::transfer_internal {

namespace {

// A setting of the dialect that is wrong: 163 with its name and value.
Status BadSetting(uint16_t n, const std::string& value) {
  StrAreaScope scope;
  const std::string name(ListField(kTransferParams, ',', n).view());
  return ReportStatus(kBadInputData, StrView(name + " " + value));
}

// The one character a setting gives ("" for none with `none_allowed`; SPACE and TAB by name).
Status SettingMark(uint16_t n, bool none_allowed, char* mark, bool* given) {
  const std::string value = Param(n);
  *given = !value.empty();
  if (!*given) return kOk;
  const std::string upper = AsciiUpperText(value);
  if (upper == "NONE" && none_allowed) {
    *mark = '\0';
  } else if (upper == "SPACE" || upper == "BLANK") {
    *mark = ' ';
  } else if (upper == "TAB") {
    *mark = '\t';
  } else if (value.size() == 1 && value[0] != '\r' && value[0] != '\n') {
    *mark = value[0];
  } else {
    return BadSetting(n, value);
  }
  return kOk;
}

}  // namespace

// The dialect of a delimited transfer: the named set of DIALECT$ (its name, or an expression that
// gives it), then the single settings over it. An export declares all of it; an import what its
// definition says.
Status SettleDialect(Run& run) {
  std::string name = Param(kDialect);
  if (!name.empty() && !CsvDialectFromName(name, &run.dialect, &run.declared)) {
    StrAreaScope scope;
    const StrRef value = EvalText(StrView(name));
    if (value.IsStatus() || TrimBlanks(value.view()).empty() ||
        !CsvDialectFromName(value.view(), &run.dialect, &run.declared)) {
      return BadSetting(kDialect, name);
    }
  }
  const std::string delimiter = Param(kFlDelim);
  if (!delimiter.empty()) {
    StrAreaScope scope;
    const StrRef value = EvalText(StrView(delimiter));
    if (!value.IsStatus() && !value.empty() && value.len != 255) {
      run.dialect.separator = value[0];
      run.declared.separator = true;
    }
  }
  bool given = false;
  Status status = SettingMark(kQuote, false, &run.dialect.quote, &given);
  if (status.ok()) status = SettingMark(kDecimal, false, &run.dialect.decimal, &given);
  if (status.ok() && given) {
    run.declared.numbers = true;
    if (run.dialect.decimal != '.' && run.dialect.decimal != ',') {
      return BadSetting(kDecimal, Param(kDecimal));
    }
    // The usual mark between thousands for the decimal mark, unless THOUSANDS$ says.
    run.dialect.thousands = run.dialect.decimal == ',' ? '.' : '\0';
  }
  if (status.ok()) status = SettingMark(kThousands, true, &run.dialect.thousands, &given);
  if (!status.ok()) return status;
  run.dialect.group_written = given;
  if (given && (run.dialect.thousands == run.dialect.decimal ||
                (run.dialect.thousands >= '0' && run.dialect.thousands <= '9'))) {
    return BadSetting(kThousands, Param(kThousands));
  }
  const std::string dates = Param(kDateFormat);
  if (!dates.empty()) {
    if (!CsvDateFormatValid(dates)) return BadSetting(kDateFormat, dates);
    run.dialect.date_format = dates;
    run.declared.dates = true;
  }
  const std::string header = Param(kHeadRow);
  if (!header.empty()) {
    if (header != "0" && header != "1") return BadSetting(kHeadRow, header);
    run.dialect.header = header == "1";
    run.declared.header = true;
  }
  if (!(run.mode & kTransImport)) {
    run.declared.separator = run.declared.numbers = run.declared.dates = run.declared.header = true;
  }
  // A number that holds the separator is quoted; the quote itself cannot be one.
  const char separator = run.dialect.separator;
  if (separator == run.dialect.quote || separator == '\r' || separator == '\n') {
    if (separator == run.dialect.quote && !Param(kQuote).empty()) {
      return BadSetting(kQuote, Param(kQuote));
    }
    return BadSetting(kFlDelim, std::string(1, separator));
  }
  return kOk;
}

}  // namespace engine::transfer_internal
