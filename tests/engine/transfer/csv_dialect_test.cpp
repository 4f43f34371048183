// CSV dialects: numbers and dates read and written in each dialect, the named sets, and what the
// detection finds in the first lines of files as spreadsheets, python and old peers write them.
#include "engine/transfer/csv_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// An unknown name records a test failure, yet the dialect is returned in whatever state the lookup
// left it. The declared parts are thrown away.
CsvDialect Named(const char* name) {
  CsvDialect dialect;
  CsvDeclared declared;
  EXPECT_TRUE(CsvDialectFromName(name, &dialect, &declared)) << name;
  return dialect;
}

TEST(CsvDialectTest, NumbersAreReadInTheirDialect) {
  const CsvDialect plain = Named("PLAIN");
  const CsvDialect sheet = Named("SPREADSHEET");
  // A copy of SPREADSHEET that takes a blank as its thousands mark.
  CsvDialect blanks = sheet;
  blanks.thousands = ' ';
  struct Case {
    const CsvDialect* dialect;
    const char* value;
    // The value as plain text: no grouping, '.' as the decimal mark, the surrounding blanks and
    // any '+' dropped, a leading zero added, and a bare trailing point removed.
    const char* plain;  // nullptr: refused
  };
  // In SPREADSHEET each group after the first needs exactly three digits, so "1.234" reads as 1234
  // rather than a decimal, "12.5" fails as a group of one, and ".123" fails because no digit comes
  // before the mark. PLAIN accepts neither grouping nor exponents.
  const Case cases[] = {
      {&plain, "1234.56", "1234.56"},
      {&plain, " -3.25 ", "-3.25"},
      {&plain, "+7", "7"},
      {&plain, ".5", "0.5"},
      {&plain, "-.5", "-0.5"},
      {&plain, "12.", "12"},
      {&plain, "", ""},
      {&plain, "1,234.56", nullptr},  // PLAIN groups nothing
      {&plain, "12,5", nullptr},
      {&plain, "twelve", nullptr},
      {&plain, "-", nullptr},
      {&plain, "1e5", nullptr},
      {&sheet, "1.234,56", "1234.56"},
      {&sheet, "-1.234.567,8", "-1234567.8"},
      {&sheet, "1234,56", "1234.56"},
      {&sheet, "0,07", "0.07"},
      {&sheet, "1.234", "1234"},
      {&sheet, "12.5", nullptr},      // a group of one digit
      {&sheet, "1.2345,6", nullptr},  // a group of four
      {&sheet, ".123", nullptr},
      {&sheet, "1,2,3", nullptr},
      {&blanks, "1 234,5", "1234.5"},
      {&blanks,
       "1\xA0"
       "234,5",
       "1234.5"},  // the no-break blank of Windows-1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string plain_text;
    std::string problem;
    // On success only plain_text is compared; on refusal only problem is checked.
    const bool read = CsvNumberRead(c.value, *c.dialect, &plain_text, &problem);
    EXPECT_EQ(read, c.plain != nullptr) << problem;
    if (c.plain) {
      EXPECT_EQ(plain_text, c.plain);
    } else {
      // A refusal's message begins with the value itself; only its first three characters are
      // compared, so short values such as "-" still match.
      EXPECT_EQ(problem.rfind(std::string(c.value).substr(0, 3), 0), 0u) << problem;
    }
  }
  std::string ignored;
  std::string problem;
  // The full message: the value, then the dialect's decimal and thousands marks in words.
  EXPECT_FALSE(CsvNumberRead("12.5", sheet, &ignored, &problem));
  EXPECT_EQ(problem, "12.5 is not a number written with a decimal comma and '.' between thousands");
}

TEST(CsvDialectTest, NumbersAreWrittenInTheirDialectAndReadBack) {
  const CsvDialect plain = Named("PLAIN");
  CsvDialect sheet = Named("SPREADSHEET");
  // A spreadsheet's export groups no thousands unless told.
  EXPECT_EQ(CsvNumberWritten("-1234567.8", sheet), "-1234567,8");
  sheet.group_written = true;
  struct Case {
    const char* stored;
    const char* as_plain;
    const char* as_sheet;
  };
  // With grouping on, "100000" becomes "100.000" and "999" stays ungrouped; an empty stored value
  // is written as "0" in both dialects.
  const Case cases[] = {
      {"1234.56", "1234.56", "1.234,56"},
      {"-1234567.8", "-1234567.8", "-1.234.567,8"},
      {"0", "0", "0"},
      {"", "0", "0"},
      {"12", "12", "12"},
      {"-0.5", "-0.5", "-0,5"},
      {"999", "999", "999"},
      {"100000", "100000", "100.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(CsvNumberWritten(c.stored, plain), c.as_plain);
    EXPECT_EQ(CsvNumberWritten(c.stored, sheet), c.as_sheet);
    for (const CsvDialect* d : {&plain, static_cast<const CsvDialect*>(&sheet)}) {
      std::string back;
      std::string problem;
      // Every written form must read back in its own dialect, so "100.000" returns "100000". An
      // empty stored value comes back as "0", the form it was written in.
      ASSERT_TRUE(CsvNumberRead(CsvNumberWritten(c.stored, *d), *d, &back, &problem)) << problem;
      EXPECT_EQ(back, *c.stored ? c.stored : "0");
    }
  }
}

TEST(CsvDialectTest, DatesAreReadAndWrittenInTheirFormat) {
  struct Case {
    const char* format;
    const char* written;
    const char* compact;  // nullptr: refused
  };
  // The compact form is YYYYMMDD. Under DD/MM/YYYY, one-digit day and month are taken ("5/1/2026"
  // gives 20260105), but a two-digit year, trailing text or another separator is refused. YYYYMMDD
  // needs all eight digits. An empty value reads as empty.
  const Case cases[] = {
      {"DD/MM/YYYY", "31/01/2026", "20260131"}, {"DD/MM/YYYY", "5/1/2026", "20260105"},
      {"DD/MM/YYYY", "2026-01-31", nullptr},    {"DD/MM/YYYY", "31/01/26", nullptr},
      {"DD/MM/YYYY", "31/01/2026x", nullptr},   {"YYYY-MM-DD", "2026-12-31", "20261231"},
      {"YYYY-MM-DD", "2026/12/31", nullptr},    {"YYYYMMDD", "20260229", "20260229"},
      {"YYYYMMDD", "2026229", nullptr},         {"MM/DD/YYYY", "12/31/2026", "20261231"},
      {"DD.MM.YYYY", "01.02.2026", "20260201"}, {"DD-MM-YYYY", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.written);
    ASSERT_TRUE(CsvDateFormatValid(c.format));
    CsvDialect dialect;
    dialect.date_format = c.format;
    std::string compact;
    std::string problem;
    EXPECT_EQ(CsvDateRead(c.written, dialect, &compact, &problem), c.compact != nullptr);
    if (c.compact) {
      EXPECT_EQ(compact, c.compact);
      // An empty compact date is left out of the round trip.
      if (*c.compact) {
        std::string again;
        ASSERT_TRUE(CsvDateRead(CsvDateWritten(c.compact, dialect), dialect, &again, &problem));
        EXPECT_EQ(again, c.compact);
      }
    } else {
      // A refusal names the value and the format it failed.
      EXPECT_EQ(problem, std::string(c.written) + " is not a date written " + c.format);
    }
  }
  CsvDialect dialect;
  dialect.date_format = "DD/MM/YYYY";
  EXPECT_EQ(CsvDateWritten("20260131", dialect), "31/01/2026");
  // These are refused: an empty format, a missing year, a two-digit year, mixed separators, a
  // missing separator, a repeated part, and lower-case letters.
  for (const char* bad : {"", "DD/MM", "DD/MM/YY", "DD/MM-YYYY", "DDMM/YYYY", "YYYY-MM-DD-DD",
                          "DD/DD/YYYY", "dd/mm/yyyy"}) {
    EXPECT_FALSE(CsvDateFormatValid(bad)) << bad;
  }
}

TEST(CsvDialectTest, NamedDialects) {
  CsvDialect dialect;
  CsvDeclared declared;
  // Names are matched without regard to case or the blanks around them. SPREADSHEET declares every
  // part and writes a byte order mark; PLAIN writes none.
  ASSERT_TRUE(CsvDialectFromName(" spreadsheet ", &dialect, &declared));
  EXPECT_EQ(dialect.separator, ';');
  EXPECT_EQ(dialect.decimal, ',');
  EXPECT_EQ(dialect.date_format, "DD/MM/YYYY");
  EXPECT_TRUE(dialect.header && dialect.byte_order_mark && declared.All());
  ASSERT_TRUE(CsvDialectFromName("Plain", &dialect, &declared));
  // CsvDialectWords gives the same wording that detection uses for what it assumed.
  EXPECT_EQ(CsvDialectWords(dialect),
            "separator ',', decimal point, dates YYYY-MM-DD, a header row");
  EXPECT_FALSE(dialect.byte_order_mark);
  ASSERT_TRUE(CsvDialectFromName("AUTO", &dialect, &declared));
  // AUTO declares no part, so detection decides every one; EXCEL is no dialect name.
  EXPECT_FALSE(declared.separator || declared.numbers || declared.dates || declared.header);
  EXPECT_FALSE(CsvDialectFromName("EXCEL", &dialect, &declared));
}

// The columns of an items file (code, description, price) and of journal lines (date, account,
// amount).
std::vector<CsvColumn> Items() {
  // Each column is given a type ('A', '2' or 'D'), a flag set only for the number column, and two
  // spellings of its name.
  return {{'A', false, {"CODE", "Code"}},
          {'A', false, {"DESCRIPTION", "Description"}},
          {'2', true, {"PRICE", "Price"}}};
}
std::vector<CsvColumn> Lines() {
  return {{'D', false, {"DATE", "Date"}},
          {'A', false, {"ACCOUNT", "Account"}},
          {'2', true, {"AMOUNT", "Amount"}}};
}

TEST(CsvDialectTest, WhatADefinitionLeavesOpenIsFoundInTheFile) {
  struct Case {
    const char* what;
    std::vector<CsvColumn> columns;
    const char* data;
    const char* assumed;
    char thousands;  // the mark taken between thousands with the decimal mark found
  };
  // Across these cases, a comma is taken between thousands only when the separator is not a comma
  // and the decimal mark is a point. A point followed by a group of three is read as thousands, so
  // "1.234" implies a decimal comma. "01/31/2026" is months first because 31 cannot be a month.
  // Quoted separators such as "Hose; green" do not count.
  const Case cases[] = {
      {"a Spanish spreadsheet's", Items(),
       "C\xC3\xB3"
       "digo;Descripci\xC3\xB3n;Precio\r\nA1;\"Hose; green\";1.234,5\r\nB2;Tap;3\r\n",
       "separator ';', a header row, decimal comma", '.'},
      {"python's csv module's", Items(), "CODE,DESCRIPTION,PRICE\r\nA1,\"Tap, best\",12.5\r\n",
       "separator ',', a header row, decimal point", '\0'},
      {"headed by captions", Items(), "Code\tDescription\tPrice\nA1\tTap\t12.5\n",
       "separator tab, a header row, decimal point", ','},
      {"an old peer's", Items(), "\"A1\",\"Tap\",12.5\r\n\"B2\",\"Hose\",\r\n",
       "separator ',', no header row, decimal point", '\0'},
      {"journal lines, compact dates", Lines(), "20260131,5720000,100.5\r\n",
       "separator ',', no header row, decimal point, dates YYYYMMDD", '\0'},
      {"journal lines, days first", Lines(), "fecha;cuenta;importe\r\n31/01/2026;5720000;100,5\r\n",
       "separator ';', a header row, decimal comma, dates DD/MM/YYYY", '.'},
      {"journal lines, months first", Lines(), "01/31/2026|5720000|100.50\r\n",
       "separator '|', no header row, decimal point, dates MM/DD/YYYY", ','},
      {"ISO dates and a group of three", Lines(), "2026-01-31;5720000;1.234\r\n",
       "separator ';', no header row, decimal comma, dates YYYY-MM-DD", '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CsvDialect dialect;
    std::string assumed;
    // An empty CsvDeclared declares nothing, so every part is looked for, and each part found is
    // listed in assumed.
    CsvDialectDetect(c.data, c.columns, CsvDeclared{}, &dialect, &assumed);
    EXPECT_EQ(assumed, c.assumed);
    EXPECT_EQ(dialect.thousands, c.thousands);
  }
}

TEST(CsvDialectTest, ADeclaredPartIsNotLookedFor) {
  CsvDialect dialect = Named("SPREADSHEET");
  CsvDeclared declared;
  declared.separator = true;
  std::string assumed;
  // The declared ';' is kept and left out of assumed. "12.5" still makes the decimal mark a point,
  // overriding SPREADSHEET's comma, and its header setting becomes no header row.
  CsvDialectDetect("A1;Tap;12.5\r\n", Items(), declared, &dialect, &assumed);
  EXPECT_EQ(dialect.separator, ';');
  EXPECT_EQ(assumed, "no header row, decimal point");
  EXPECT_EQ(dialect.decimal, '.');
}

}  // namespace
}  // namespace engine
