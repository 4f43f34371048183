// The dialect of a delimited (CSV) file: the separator, the quote, how numbers and dates are
// written and whether a header row names the columns. A transfer declares it with DIALECT$ (a
// named set: PLAIN, SPREADSHEET or AUTO) and the single settings FLDELIM$, QUOTE$, DECIMAL$,
// THOUSANDS$, DATEFORMAT$ and HEADROW$, which override the set's. What an import's definition
// leaves open is found from the file's first lines (CsvDialectDetect) and said in its summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct CsvDialect {
  char separator = ',';
  char quote = '"';
  char decimal = '.';
  char thousands = '\0';                   // read between thousands; none
  bool group_written = false;              // thousands grouped on export too
  std::string date_format = "YYYY-MM-DD";  // DD, MM and YYYY with the separators between them
  bool header = true;                      // a first row naming the columns
  bool byte_order_mark = false;            // written at the start of an export
};

// Which parts of a dialect a definition declared; the others an import finds in the file.
struct CsvDeclared {
  bool separator = false;
  bool quote = false;
  bool numbers = false;  // the decimal and the thousands mark
  bool dates = false;
  bool header = false;
  bool All() const { return separator && numbers && dates && header; }
};

// The named dialects: PLAIN (',' decimal point, dates YYYY-MM-DD, a header row), SPREADSHEET (';'
// decimal comma, '.' between thousands read on import, dates DD/MM/YYYY, a header row, a
// byte-order mark on export) and AUTO (nothing declared: an import finds everything). False for
// another name.
bool CsvDialectFromName(std::string_view name, CsvDialect* dialect, CsvDeclared* declared);

// Whether `format` is a date format this module reads and writes: DD, MM and YYYY once each, in
// any order, with nothing or the same one of / - . between them ("DD/MM/YYYY", "YYYYMMDD").
bool CsvDateFormatValid(std::string_view format);

// A number as the dialect writes it ("-1.234,56" with a decimal comma and '.' thousands) taken to
// the plain form the engine stores ("-1234.56"); blanks around it are dropped, an empty value
// stays empty. False, with *problem beginning with the value, when it is not a number written
// that way.
bool CsvNumberRead(std::string_view value, const CsvDialect& dialect, std::string* plain,
                   std::string* problem);
// A plain number ("-1234.5") as the dialect writes it: the decimal mark, the thousands grouped
// only when the dialect says so (a spreadsheet of another country would read "60.000" as 60). An
// empty number is written 0.
std::string CsvNumberWritten(std::string_view plain, const CsvDialect& dialect);

// A date as the dialect writes it, taken to YYYYMMDD (an empty value stays empty; the day and the
// month may have one digit when separators stand between the parts). False, with *problem, when
// the value does not have the dialect's form; whether it is a real date is the field's check.
bool CsvDateRead(std::string_view value, const CsvDialect& dialect, std::string* compact,
                 std::string* problem);
// A stored date (YYYYMMDD) as the dialect writes it; a value that is no such date as it is.
std::string CsvDateWritten(std::string_view compact, const CsvDialect& dialect);

// What an import knows of a column: the type of the field it goes to ('A' text, a number type,
// 'D' a date; '\0' unknown) and the names a header may give it (the field's name and caption).
struct CsvColumn {
  char type = '\0';
  bool number = false;
  std::vector<std::string> names;
};

// Fills the parts of *dialect that `declared` leaves open from the first records of `data` (the
// file's bytes after any byte-order mark), expecting `columns`; *assumed receives what was
// found, in words ("separator ';', decimal comma, dates DD/MM/YYYY, a header row").
void CsvDialectDetect(std::string_view data, const std::vector<CsvColumn>& columns,
                      const CsvDeclared& declared, CsvDialect* dialect, std::string* assumed);

// The dialect in words, as a summary says it.
std::string CsvDialectWords(const CsvDialect& dialect);

}  // namespace engine
