// CSV dialects: the named sets, numbers and dates read and written in a dialect, and the dialect
// of a file found from its first records.
#include "engine/transfer/csv_dialect.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/core/text_ops.h"
#include "engine/transfer/external_records.h"

namespace engine {

namespace {

// The records an import looks at to find what its definition leaves open.
constexpr size_t kRecordsLooked = 200;
// Candidates are tried in this order. A later one replaces an earlier one only when it is strictly
// better, so ties go to the earlier candidate.
constexpr std::array<char, 4> kSeparators = {',', ';', '\t', '|'};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The date format's parts in order ('D', 'M', 'Y') and its separator ('\0' for none).
struct DateParts {
  std::array<char, 3> order{};
  char separator = '\0';
};

// Reads exactly three parts from "YYYY", "DD" and "MM", with one separator between every pair of
// parts or none at all. "DD/MM/YYYY" gives D,M,Y with '/', and "YYYYMMDD" gives Y,M,D with '\0'.
// "DD/MM-YYYY" fails because the separators differ.
bool DatePartsOf(std::string_view format, DateParts* parts) {
  size_t at = 0;
  for (size_t n = 0; n < 3; ++n) {
    if (n > 0 && at < format.size() &&
        (format[at] == '/' || format[at] == '-' || format[at] == '.')) {
      // The first separator fixes the one every later separator must match.
      if (n == 1) parts->separator = format[at];
      if (format[at] != parts->separator) return false;
      ++at;
    } else if (n > 0 && parts->separator != '\0') {
      return false;
    }
    const std::string_view rest = format.substr(at);
    if (rest.starts_with("YYYY")) {
      parts->order[n] = 'Y';
      at += 4;
    } else if (rest.starts_with("DD") || rest.starts_with("MM")) {
      parts->order[n] = rest[0];
      at += 2;
    } else {
      return false;
    }
  }
  const std::string_view order(parts->order.data(), 3);
  // Each of D, M and Y must appear once and nothing may follow, so "DD/DD/YYYY" and "DD/MM/YYYYX"
  // both fail.
  return at == format.size() && order.find('D') != std::string_view::npos &&
         order.find('M') != std::string_view::npos && order.find('Y') != std::string_view::npos;
}

std::string Quoted(char c) {
  if (c == '\t') return "tab";
  return std::string("'") + c + "'";
}

// Splits the first records of `data` with `separator`; a record that cannot be read ends them.
std::vector<std::vector<std::string>> FirstRecords(std::string_view data, char separator,
                                                   char quote) {
  std::vector<std::vector<std::string>> records;
  size_t pos = 0;
  std::vector<std::string> items;
  // At most kRecordsLooked records are read, so detection does not read the whole of a large file.
  while (pos < data.size() && records.size() < kRecordsLooked) {
    uint32_t lines = 0;
    const size_t from = pos;
    if (!DelimitedRecord(data, &pos, separator, &items, &lines, quote).ok()) break;
    // A record of at most two bytes holding one empty value is a blank line. It is skipped and
    // does not count toward the limit.
    if (pos - from <= 2 && items.size() == 1 && items[0].empty()) continue;
    records.push_back(items);
  }
  return records;
}

// How many of the records have `count` values.
size_t Fitting(const std::vector<std::vector<std::string>>& records, size_t count) {
  return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                           [count](const auto& r) { return r.size() == count; }));
}

// Picks the separator that gives the most records with `expected` values; on a tie, the one whose
// first record splits into more values. With expected 3 and records "a;b;c", ',' fits 0 records
// and ';' fits all, so ';' is chosen.
char FindSeparator(std::string_view data, size_t expected, char quote) {
  // When no candidate gives any records, the result stays ','.
  char best = ',';
  size_t best_fit = 0;
  size_t best_items = 0;
  for (const char candidate : kSeparators) {
    const auto records = FirstRecords(data, candidate, quote);
    if (records.empty()) continue;
    const size_t fit = Fitting(records, expected);
    const size_t items = records.front().size();
    if (fit > best_fit || (fit == best_fit && items > best_items)) {
      best = candidate;
      best_fit = fit;
      best_items = items;
    }
  }
  return best;
}

bool NamesColumn(std::string_view value, const CsvColumn& column) {
  // The value is trimmed and compared without regard to case; an empty value never names a column.
  const std::string upper = AsciiUpperText(TrimBlanks(value));
  return !upper.empty() &&
         std::any_of(column.names.begin(), column.names.end(),
                     [&upper](const std::string& n) { return AsciiUpperText(n) == upper; });
}

// Whether any value of a number or date column holds a digit; *typed whether the record has a
// value in such a column at all.
bool TypedDigits(const std::vector<std::string>& record, const std::vector<CsvColumn>& columns,
                 bool* typed) {
  *typed = false;
  bool digits = false;
  for (size_t i = 0; i < record.size() && i < columns.size(); ++i) {
    // Only number columns and date columns ('D') are looked at.
    if (!columns[i].number && columns[i].type != 'D') continue;
    const std::string_view value = TrimBlanks(record[i]);
    if (value.empty()) continue;
    *typed = true;
    if (std::any_of(value.begin(), value.end(), Digit)) digits = true;
  }
  return digits;
}

// A first record is a header when one of its values names its column, or when it has words
// where the next record has numbers or dates: no digit in any of its number and date columns,
// each of them given, while the next record's hold digits.
bool LooksLikeHeader(const std::vector<std::vector<std::string>>& records,
                     const std::vector<CsvColumn>& columns) {
  if (records.empty()) return false;
  const std::vector<std::string>& first = records.front();
  for (size_t i = 0; i < first.size() && i < columns.size(); ++i) {
    // One value naming its column is enough, even when the record's width differs from the
    // columns.
    if (NamesColumn(first[i], columns[i])) return true;
  }
  // Without a match by name, a second record is needed and the first record must be exactly as
  // wide as the columns.
  if (records.size() < 2 || first.size() != columns.size()) return false;
  for (size_t i = 0; i < columns.size(); ++i) {
    const bool typed = columns[i].number || columns[i].type == 'D';
    // A blank value in a number or date column of the first record rules out a header.
    if (typed && TrimBlanks(first[i]).empty()) return false;
  }
  bool typed = false;
  bool next_typed = false;
  // Example with a text column and a number column: "Who,Total" followed by "Ann,12.5" is a
  // header. "Total" has no digit and is given, while 12.5 has digits.
  return !TypedDigits(first, columns, &typed) && typed &&
         TypedDigits(records[1], columns, &next_typed);
}

// The marks the number values show: the last of '.' and ',' in a value is its decimal mark when
// the digits after it are not a group of three.
void FindNumberMarks(const std::vector<std::vector<std::string>>& records,
                     const std::vector<CsvColumn>& columns, CsvDialect* dialect) {
  bool comma = false;
  bool point = false;
  char decided = '\0';
  for (const auto& record : records) {
    for (size_t i = 0; i < record.size() && i < columns.size(); ++i) {
      if (!columns[i].number) continue;
      const std::string_view value = TrimBlanks(record[i]);
      // "12.50" has two digits after its last mark and decides '.'. "1.234,5" holds both marks and
      // decides ','. "1.234" stays undecided, since its mark could separate thousands.
      const size_t last = value.find_last_of(".,");
      if (last == std::string_view::npos) continue;
      (value[last] == ',' ? comma : point) = true;
      const bool both = value.find(value[last] == ',' ? '.' : ',') != std::string_view::npos;
      // Each deciding value overwrites `decided`, so the last one in the records wins.
      if (both || value.size() - last - 1 != 3) decided = value[last];
    }
  }
  // When no value decides: if only commas were seen (as in "1,234") the decimal mark is ','. In
  // every other undecided case, a ';' separator gives a decimal comma and any other separator a
  // decimal point.
  if (decided == '\0') {
    if (comma && !point)
      decided = ',';
    else if (point && !comma)
      decided = dialect->separator == ';' ? ',' : '.';
    else
      decided = dialect->separator == ';' ? ',' : '.';
  }
  dialect->decimal = decided;
  // The thousands mark is the other mark. With a decimal point and ',' as the separator there is
  // no thousands mark, since ',' already splits the values.
  dialect->thousands = decided == ',' ? '.' : (dialect->separator == ',' ? '\0' : ',');
}

// The date format most of the date values have; day before month unless the values show
// otherwise.
std::string FindDateFormat(const std::vector<std::vector<std::string>>& records,
                           const std::vector<CsvColumn>& columns, const std::string& fallback) {
  // Counts each form; `order` keeps the first appearance of each form, which breaks ties.
  std::map<std::string, size_t> seen;
  std::vector<std::string> order;  // the forms as the file shows them first
  const auto count = [&seen, &order](const std::string& form) {
    if (seen[form]++ == 0) order.push_back(form);
  };
  bool month_first = false;
  bool day_first = false;
  for (const auto& record : records) {
    for (size_t i = 0; i < record.size() && i < columns.size(); ++i) {
      if (columns[i].type != 'D') continue;
      const std::string_view value = TrimBlanks(record[i]);
      // Eight digits are read as YYYYMMDD.
      if (value.size() == 8 && std::all_of(value.begin(), value.end(), Digit)) {
        count("YYYYMMDD");
        continue;
      }
      // Ten characters shaped as four digits, a mark, two digits and the same mark again are year
      // first, with that mark.
      if (value.size() == 10 && Digit(value[0]) && Digit(value[3]) &&
          (value[4] == '-' || value[4] == '/' || value[4] == '.') && value[7] == value[4]) {
        count(std::string("YYYY") + value[4] + "MM" + value[4] + "DD");
        continue;
      }
      const size_t first = value.find_first_of("/-.");
      // The first mark must follow one or two characters.
      if (first == std::string_view::npos || first == 0 || first > 2) continue;
      const size_t second = value.find(value[first], first + 1);
      // The middle part must be one or two characters, and exactly four characters must follow the
      // second mark.
      if (second == std::string_view::npos || second - first - 1 == 0 || second - first - 1 > 2 ||
          value.size() - second - 1 != 4) {
        continue;
      }
      const int a = std::atoi(std::string(value.substr(0, first)).c_str());
      const int b = std::atoi(std::string(value.substr(first + 1, second - first - 1)).c_str());
      // A part above 12 cannot be a month: a first part above 12 proves day first, a second part
      // above 12 proves month first.
      if (a > 12) day_first = true;
      if (b > 12) month_first = true;
      const std::string separator(1, value[first]);
      // Every such value counts as day first here; the order is swapped only after all records are
      // seen.
      count("DD" + separator + "MM" + separator + "YYYY");
    }
  }
  if (seen.empty()) return fallback;
  // The most frequent form; of forms as frequent, the one the file shows first.
  std::string format;
  size_t most = 0;
  for (const std::string& form : order) {
    if (seen[form] > most) {
      most = seen[form];
      format = form;
    }
  }
  // Swaps only when some value proves month first and none proves day first. "DD/MM/YYYY" becomes
  // "MM" + "/" + "DD" + "/YYYY".
  if (format.starts_with("DD") && month_first && !day_first) {
    format = "MM" + format.substr(2, 1) + "DD" + format.substr(5);
  }
  return format;
}

}  // namespace

bool CsvDialectFromName(std::string_view name, CsvDialect* dialect, CsvDeclared* declared) {
  const std::string upper = AsciiUpperText(TrimBlanks(name));
  // AUTO or a blank name gives the default dialect with nothing declared, so detection decides
  // everything.
  if (upper == "AUTO" || upper.empty()) {
    *dialect = CsvDialect{};
    *declared = CsvDeclared{};
    return true;
  }
  // PLAIN keeps the default dialect but declares every part, so detection changes nothing.
  if (upper == "PLAIN") {
    *dialect = CsvDialect{};
  } else if (upper == "SPREADSHEET") {
    *dialect = CsvDialect{.separator = ';',
                          .decimal = ',',
                          .thousands = '.',
                          .date_format = "DD/MM/YYYY",
                          .byte_order_mark = true};
  } else {
    // For an unknown name, the function answers false and leaves both outputs untouched.
    return false;
  }
  *declared =
      CsvDeclared{.separator = true, .quote = true, .numbers = true, .dates = true, .header = true};
  return true;
}

bool CsvDateFormatValid(std::string_view format) {
  DateParts parts;
  return DatePartsOf(format, &parts);
}

bool CsvNumberRead(std::string_view value, const CsvDialect& dialect, std::string* plain,
                   std::string* problem) {
  const std::string_view text = TrimBlanks(value);
  plain->clear();
  // An empty value is accepted as an empty plain number.
  if (text.empty()) return true;
  const auto refuse = [&] {
    *problem = std::string(text) + " is not a number written with a decimal " +
               (dialect.decimal == ',' ? "comma" : "point");
    if (dialect.thousands != '\0') {
      *problem += " and " +
                  (dialect.thousands == ' ' ? std::string("blanks") : Quoted(dialect.thousands)) +
                  " between thousands";
    }
    return false;
  };
  size_t at = 0;
  // A '-' is kept and a '+' is dropped.
  if (text[0] == '-' || text[0] == '+') {
    if (text[0] == '-') plain->push_back('-');
    ++at;
  }
  size_t group = 0;      // digits since the last thousands mark
  bool grouped = false;  // a thousands mark was seen
  bool whole = false;    // a digit before the decimal mark
  for (; at < text.size() && text[at] != dialect.decimal; ++at) {
    const char c = text[at];
    const bool mark = dialect.thousands != '\0' &&
                      (c == dialect.thousands ||
                       (dialect.thousands == ' ' && static_cast<unsigned char>(c) == 0xA0));
    if (mark) {
      // A thousands mark needs a digit before it. The first group has one to three digits and each
      // later group exactly three: with '.' marks, "1.234.567" gives "1234567", while "1234.567"
      // is refused.
      if (!whole || (grouped ? group != 3 : group > 3)) return refuse();
      grouped = true;
      group = 0;
      continue;
    }
    if (!Digit(c)) return refuse();
    plain->push_back(c);
    whole = true;
    ++group;
  }
  // The last group must have three digits too, so "1.23" is refused when '.' marks thousands.
  if (grouped && group != 3) return refuse();
  if (at < text.size()) {
    ++at;
    // A decimal mark with no digit before it and none after it is refused. "5," is accepted and
    // gives "5".
    if (at == text.size() && !whole) return refuse();
    plain->push_back('.');
    for (; at < text.size(); ++at) {
      if (!Digit(text[at])) return refuse();
      plain->push_back(text[at]);
    }
    // A trailing decimal point is dropped.
    if (plain->back() == '.') plain->pop_back();
  } else if (!whole) {
    return refuse();
  }
  // A zero is added before a leading point: ",5" gives "0.5", and "-,5" gives "-0.5".
  if (plain->size() > 1 && (*plain)[0] == '-' && (*plain)[1] == '.') plain->insert(1, "0");
  if (!plain->empty() && (*plain)[0] == '.') plain->insert(0, "0");
  return true;
}

std::string CsvNumberWritten(std::string_view plain, const CsvDialect& dialect) {
  std::string_view text = TrimBlanks(plain);
  // A blank value is written as "0".
  if (text.empty()) return "0";
  std::string written;
  if (text[0] == '-' || text[0] == '+') {
    if (text[0] == '-') written.push_back('-');
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  for (size_t i = 0; i < whole.size(); ++i) {
    // With grouping on, a mark goes before each digit that has a multiple of three digits after
    // it: "1234567" is written as "1.234.567" when the thousands mark is '.'.
    if (dialect.group_written && dialect.thousands != '\0' && i > 0 &&
        (whole.size() - i) % 3 == 0) {
      written.push_back(dialect.thousands);
    }
    written.push_back(whole[i]);
  }
  // A number without a whole part gets a "0", so ".5" is written as "0,5" with a decimal comma.
  if (whole.empty()) written.push_back('0');
  // A point with no digits after it is left out, so "5." is written as "5".
  if (point != std::string_view::npos && point + 1 < text.size()) {
    written.push_back(dialect.decimal);
    written.append(text.substr(point + 1));
  }
  return written;
}

bool CsvDateRead(std::string_view value, const CsvDialect& dialect, std::string* compact,
                 std::string* problem) {
  const std::string_view text = TrimBlanks(value);
  compact->clear();
  if (text.empty()) return true;
  DateParts parts;
  // An invalid date format is read as YYYY-MM-DD.
  if (!DatePartsOf(dialect.date_format, &parts)) parts = DateParts{{'Y', 'M', 'D'}, '-'};
  std::string day;
  std::string month;
  std::string year;
  size_t at = 0;
  bool fits = true;
  for (size_t n = 0; n < 3 && fits; ++n) {
    if (n > 0 && parts.separator != '\0') {
      // A missing separator ends the loop, because `fits` becomes false.
      fits = at < text.size() && text[at] == parts.separator;
      ++at;
    }
    const size_t wanted = parts.order[n] == 'Y' ? 4 : 2;
    size_t end = at;
    while (end < text.size() && Digit(text[end]) && end - at < wanted) ++end;
    // With separators, the day and the month may have one digit.
    const bool short_part = parts.separator != '\0' && parts.order[n] != 'Y' && end - at == 1;
    fits = fits && (end - at == wanted || short_part);
    std::string part(text.substr(at, end - at));
    // A one-digit day or month is padded: "5" becomes "05".
    if (part.size() == 1) part.insert(0, "0");
    (parts.order[n] == 'D' ? day : parts.order[n] == 'M' ? month : year) = part;
    at = end;
  }
  // Text left after the third part also fails.
  if (!fits || at != text.size()) {
    *problem = std::string(text) + " is not a date written " + dialect.date_format;
    return false;
  }
  *compact = year + month + day;
  return true;
}

std::string CsvDateWritten(std::string_view compact, const CsvDialect& dialect) {
  const std::string_view text = TrimBlanks(compact);
  DateParts parts;
  // A value that is not eight digits, or a dialect with an invalid format, is returned trimmed and
  // otherwise unchanged.
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), Digit) ||
      !DatePartsOf(dialect.date_format, &parts)) {
    return std::string(text);
  }
  std::string written;
  for (size_t n = 0; n < 3; ++n) {
    if (n > 0 && parts.separator != '\0') written.push_back(parts.separator);
    written.append(parts.order[n] == 'Y'   ? text.substr(0, 4)
                   : parts.order[n] == 'M' ? text.substr(4, 2)
                                           : text.substr(6, 2));
  }
  return written;
}

void CsvDialectDetect(std::string_view data, const std::vector<CsvColumn>& columns,
                      const CsvDeclared& declared, CsvDialect* dialect, std::string* assumed) {
  std::vector<std::string> said;
  // Only the parts the definition leaves open are detected, and each guess is noted in `said`.
  if (!declared.separator) {
    dialect->separator = FindSeparator(data, columns.size(), dialect->quote);
    said.push_back("separator " + Quoted(dialect->separator));
  }
  // The records are split with the separator just chosen, so the header check sees the final
  // split.
  auto records = FirstRecords(data, dialect->separator, dialect->quote);
  if (!declared.header) {
    dialect->header = LooksLikeHeader(records, columns);
    said.push_back(dialect->header ? "a header row" : "no header row");
  }
  // The header record is dropped before numbers and dates are examined, so column names do not
  // count as values.
  if (dialect->header && !records.empty()) records.erase(records.begin());
  const bool numbers =
      std::any_of(columns.begin(), columns.end(), [](const CsvColumn& c) { return c.number; });
  if (!declared.numbers && numbers) {
    FindNumberMarks(records, columns, dialect);
    said.push_back(dialect->decimal == ',' ? "decimal comma" : "decimal point");
  }
  const bool dates =
      std::any_of(columns.begin(), columns.end(), [](const CsvColumn& c) { return c.type == 'D'; });
  if (!declared.dates && dates) {
    // The current format is the fallback used when no date value matches any known shape.
    dialect->date_format = FindDateFormat(records, columns, dialect->date_format);
    said.push_back("dates " + dialect->date_format);
  }
  assumed->clear();
  // The guesses are joined with ", ", for example "separator ';', a header row, decimal comma".
  for (const std::string& part : said) *assumed += (assumed->empty() ? "" : ", ") + part;
}

std::string CsvDialectWords(const CsvDialect& dialect) {
  std::string words = "separator " + Quoted(dialect.separator) + ", decimal " +
                      (dialect.decimal == ',' ? "comma" : "point");
  // The thousands mark appears only when one is set; every other part is always described.
  if (dialect.thousands != '\0') words += ", thousands " + Quoted(dialect.thousands);
  words += ", dates " + dialect.date_format;
  words += dialect.header ? ", a header row" : ", no header row";
  return words;
}

}  // namespace engine
