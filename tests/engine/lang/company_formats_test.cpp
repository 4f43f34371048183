// The company's formats chosen by FORMATS$: with "ES" dates are shown and read day first with '/'
// and amounts with ',' decimals and '.' thousands, in any language; "US", an unset and an unknown
// value leave every form exactly as the language gives it. Stored forms never change.
#include <gtest/gtest.h>

#include <string>

#include "engine/lang/dates.h"
#include "engine/lang/field_types.h"
#include "engine/lang/format_params.h"
#include "engine/lang/masks.h"
#include "function_fixture.h"

namespace engine {
namespace {

using testing::Show;

class CompanyFormatsTest : public testing::FunctionFixture {
 protected:
  // Assigns FORMATS$ as a configuration file does; nullptr leaves it never assigned.
  void SetFormats(const char* code) {
    if (code) Run(std::string("FORMATS$='") + code + "'");
  }
};

struct Case {
  const char* formats;
  char type;
  const char* text;
  int32_t width;
  const char* result;
};

std::string Trace(const Case& c) {
  return std::string(c.formats) + " " + c.type + std::to_string(c.width) + " '" + c.text + "'";
}

TEST_F(CompanyFormatsTest, TypedValuesReachTheirStoredForms) {
  const Case cases[] = {
      {"ES", 'D', "31/12/2026", 8, "20261231"},
      {"ES", 'D', "31/12/26", 8, "20261231"},
      {"ES", 'D', "31-12-26", 8, "20261231"},
      {"ES", 'D', "31.12.2026", 8, "20261231"},
      {"ES", 'D', "311226", 8, "20261231"},
      {"ES", 'D', "1/2/2026", 8, "20260201"},  // day first
      {"ES", 'D', "29/02/2028", 8, "20280229"},
      {"ES", 'D', "31/12/79", 8, "20791231"},    // the year rule: 00..79 are 2000..2079
      {"ES", 'D', "31/12/80", 8, "19801231"},    // ... 80..99 are 1980..1999
      {"ES", 'D', "31/02/2026", 8, "        "},  // no such day: refused
      {"ES", 'D', "12/31/2026", 8, "        "},  // no month 31
      {"ES", 'D', "31/12", 8, "        "},
      {"ES", '2', "1.234,56", 10, "   1234.56"},
      {"ES", '2', "1234,56", 10, "   1234.56"},
      {"ES", '2', "-1.234,5", 10, "  -1234.50"},
      {"ES", '2', "1.234", 10, "   1234.00"},  // dots before groups of three are thousands
      {"ES", '2', "1.234.567", 12, "  1234567.00"},
      {"ES", '2', "12,5", 6, " 12.50"},
      {"ES", '2', "1.5", 6, "  1.50"},  // a dot that groups nothing is the point
      {"ES", '2', "1.2.3", 10, "<status 163>"},
      {"ES", '2', "1.234.56", 10, "<status 163>"},
      {"ES", 'N', "1.234", 6, "  1234"},
      {"US", 'D', "12/31/2026", 8, "20261231"},
      {"US", 'D', "31/12/2026", 8, "        "},
      {"US", '2', "1,234.56", 10, "   1234.56"},
      {"US", '2', "1.234", 10, "      1.23"},
      {"US", '2', "1.2.3", 10, "<status 163>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c));
    SetFormats(c.formats);
    EXPECT_EQ(Show(ParseInput(c.type, StrView(c.text), c.width)), c.result);
  }
}

TEST_F(CompanyFormatsTest, StoredValuesAreShownInTheCompanysForms) {
  const Case cases[] = {
      {"ES", 'D', "20261231", 10, "31/12/2026"},
      {"ES", 'D', "20261231", 8, "31/12/26"},
      {"ES", 'D', "20260105", 10, "05/01/2026"},
      {"ES", 'D', "20260230", 10, "          "},
      {"ES", '2', "1234.56", 10, "   1234,56"},  // a field's mask has no thousands
      {"ES", '2', "-1234567.5", 13, "  -1234567,50"},
      {"ES", '2', "0.05", 6, "  0,05"},
      {"ES", 'N', "1234", 6, "  1234"},
      {"US", 'D', "20261231", 10, "12-31-2026"},
      {"US", 'D', "20261231", 8, "12-31-26"},
      {"US", '2', "1234.56", 10, "   1234.56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c));
    SetFormats(c.formats);
    EXPECT_EQ(Show(FormatDisplay(c.type, StrView(c.text), c.width)), c.result);
  }
  SetFormats("ES");
  EXPECT_EQ(Show(ApplyMask(StrLit("###,###,###.##"), StrLit("1234.5"), kMaskDefault)),
            "      1.234,50");
  // A stored number keeps its '.' whatever the company's forms.
  EXPECT_EQ(Show(ApplyMask(StrLit("#,###.##"), StrLit("1234.5"), kMaskStoredNumber)), "1,234.50");
  EXPECT_EQ(Show(FormatNumberField('2', 123456, 10)), "   1234.56");
  EXPECT_EQ(Show(FormatDate(StrLit("20261231"), kDateAsGiven)), "20261231");
  // A number for a message or for a field filled as if typed: the company's decimal character.
  EXPECT_EQ(Show(NumberWithDecimal(StrLit("-1234.5"))), "-1234,5");
  EXPECT_EQ(Show(ParseInput('2', NumberWithDecimal(StrLit("1.234")), 8)), "    1.23");
  SetFormats("US");
  EXPECT_EQ(Show(NumberWithDecimal(StrLit("-1234.5"))), "-1234.5");
}

// A print column of ten positions shows the four-digit year where the company's formats write
// them, and the short date it always showed elsewhere.
TEST_F(CompanyFormatsTest, WideColumnsTakeTheLongYearOnlyWhereTheFormatsSaySo) {
  const struct {
    const char* formats;
    const char* language;
    uint16_t style;
    const char* shown;
  } cases[] = {
      {"ES", "EN", kDateShort | kDateWideColumn, "31/12/2026"},
      {"ES", "EN", kDateShort, "31/12/26"},
      {"ES", "EN", kDateLongYear | kDateWideColumn, "31/12/2026"},
      {"ES", "EN", kDateMonthYear | kDateWideColumn, "Dec 2026"},
      {"US", "EN", kDateShort | kDateWideColumn, "12-31-26"},
      {"", "EN", kDateShort | kDateWideColumn, "12-31-26"},
      {"", "ES", kDateShort | kDateWideColumn, "31-12-26"},
      {"ES", "EN", 5 | kDateWideColumn, "<status 147>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formats) + " " + c.language + " style " + std::to_string(c.style));
    SetLanguage(c.language);
    Run(std::string("FORMATS$='") + c.formats + "'");
    EXPECT_EQ(Show(FormatDate(StrLit("20261231"), c.style)), c.shown);
  }
  Run("FORMATS$='ES'");
  SetLanguage("EN");
  EXPECT_EQ(Eval("FN$DATE('20261231';65)"), "31/12/2026");
}

// The forms follow the variable as it is now: a procedure that assigns it changes the next value
// shown, and clearing it brings the language's forms back.
TEST_F(CompanyFormatsTest, AnAssignmentTakesEffectOnTheNextValue) {
  EXPECT_EQ(Show(FormatDate(StrLit("20261231"), kDateLongYear)), "12-31-2026");
  Run("FORMATS$='es'");
  EXPECT_EQ(Show(FormatDate(StrLit("20261231"), kDateLongYear)), "31/12/2026");
  EXPECT_EQ(Eval("FN$MASK('##,###.##';1234.5)"), " 1.234,50");
  EXPECT_EQ(Eval("FN$DATE('31/12/26';2)"), "31/12/2026");
  Run("FORMATS$=''");
  EXPECT_EQ(Show(FormatDate(StrLit("20261231"), kDateLongYear)), "12-31-2026");
  EXPECT_EQ(Eval("FN$MASK('##,###.##';1234.5)"), " 1,234.50");
}

// "US", an unknown value and no value at all give exactly what the language gives, in English and
// in Spanish (whose own forms are day first with '-', and ',' decimals).
TEST_F(CompanyFormatsTest, UsAndUnknownFormatsKeepTheLanguagesForms) {
  const struct {
    char type;
    const char* text;
    int32_t width;
    bool typed;
  } values[] = {
      {'D', "20261231", 8, false}, {'D', "20261231", 10, false}, {'2', "1234.56", 10, false},
      {'N', "-1234", 7, false},    {'L', "1", 3, false},         {'D', "12/31/26", 8, true},
      {'D', "31/12/26", 8, true},  {'D', "311226", 8, true},     {'2', "1.234,5", 10, true},
      {'2', "1,234.5", 10, true},  {'2', "1.234", 10, true},     {'2', "12,5", 10, true},
  };
  for (const char* language : {"EN", "ES"}) {
    SetLanguage(language);
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(language) + " " + v.type + " '" + v.text + "'");
      const auto result = [&] {
        return Show(v.typed ? ParseInput(v.type, StrView(v.text), v.width)
                            : FormatDisplay(v.type, StrView(v.text), v.width));
      };
      Run("FORMATS$=''");
      const std::string unset = result();
      for (const char* code : {"US", "us", "XX", "ESP"}) {
        SetFormats(code);
        EXPECT_EQ(result(), unset) << code;
      }
    }
  }
}

}  // namespace
}  // namespace engine
