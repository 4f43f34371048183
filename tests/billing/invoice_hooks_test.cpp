// The list hook of invoices, VAT registry records and payments, by document event (_AUX): a taken
// number, an invoice whose number is not free stopping the list, registry records saved and
// deleted, and only a registry with no records being the quiet 121 of message 1002.
#include "billing/invoice_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/message_box.h"
#include "engine/core/messages.h"
#include "engine/core/string_slots.h"
#include "engine/core/system_words.h"
#include "engine/data/data_fixture.h"
#include "engine/data/data_functions.h"
#include "engine/data/field_ref.h"
#include "engine/data/record_keys.h"
#include "engine/lang/expression.h"

namespace billing {
namespace {

using engine::testing::DefineTable;

// What the user was shown.
class RecordingDisplay : public engine::MessageDisplay {
 public:
  engine::BoxButton MessageBox(engine::StrRef text, engine::StrRef, int) override {
    shown.push_back(engine::ToString(text));
    return answer;
  }
  std::vector<std::string> shown;
  engine::BoxButton answer = engine::BoxButton::kYes;
};

// Files 1 to 14, of which 6 (the VAT registry: NUMBER N8, SERIES A1, N_LINE N4, BASE) and 14
// (the invoices: NUMBER N8, SERIES A1, N_LINE N4, AMOUNT) matter; the invoice's registry records
// are those of its number and series.
class InvoiceHooksTest : public engine::testing::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    for (int f = 1; f <= kInvoiceFile; ++f) {
      const std::string name = "file" + std::to_string(f);
      if (f == kVatRegistryFile || f == kInvoiceFile) {
        DefineTable(name.c_str(),
                    {{"NUMBER", 8, 'N'}, {"SERIES", 1, 'A'}, {"N_LINE", 4, 'N'}, {"BASE", 12, '2'}},
                    {{0, 13}});
      } else {
        DefineTable(name.c_str(), {{"CODE", 2, 'A'}}, {{0, 2}});
      }
    }
    ASSERT_EQ(engine::AddFileOptions(kInvoiceFile,
                                     engine::StrLit("6R1K1=FN$FLDS(NUMBER{14})+SERIES{14}")),
              engine::kOk);
    for (uint8_t f : {kVatRegistryFile, kInvoiceFile})
      ASSERT_EQ(engine::FileOpen(f, 0), engine::kOk);
    ASSERT_EQ(engine::SlotSet(engine::kGroupEnvironment, engine::kEnvAppName, engine::StrLit("TS")),
              engine::kOk);
    ASSERT_EQ(engine::SlotSet(engine::kGroupEnvironment, engine::kEnvSearchPath,
                              engine::StrView(folder().path().string())),
              engine::kOk);
    engine::InstallFieldAccess();
    engine::InstallDataFunctions();
    engine::SetAppCatalogue(kCatalogue);
    engine::SetMessageDisplay(&display_);
    engine::SysWordSet(engine::kSysCurFil, kInvoiceFile);
  }
  void TearDown() override {
    engine::SetMessageDisplay(nullptr);
    engine::RemoveDataFunctions();
    engine::RemoveFieldAccess();
    engine::SetAppCatalogue(engine::StrLit(""));
    engine::SysWordSet(engine::kSysAux, 0);
    engine::SysWordSet(engine::kSysLLst, 0);
    DataFixture::TearDown();
  }
  engine::Status List(int16_t event, const char* items) {
    engine::SysWordSet(engine::kSysAux, event);
    return InvoiceListHook(engine::StrFromC(items));
  }
  void Eval(const std::string& statements) {
    ASSERT_EQ(engine::EvalStatus(engine::StrView(statements)), engine::kOk) << statements;
  }
  static std::string Record(int number, char series, int line, const char* base) {
    char text[64];
    std::snprintf(text, sizeof text, "%8d%c%4d%12s", number, series, line, base);
    return text;
  }
  // The live records of a file, in key order.
  std::vector<std::string> Records(uint8_t file) {
    if (engine::IndexEntryCount(file) == 0) return {};
    return Walk(file, 1, 25);
  }
  std::vector<std::string> Registry() { return Records(kVatRegistryFile); }

  RecordingDisplay display_;
};

TEST_F(InvoiceHooksTest, ATakenNumberIsRefusedWithItsMessage) {
  Eval("SET$='1==1'");
  EXPECT_EQ(List(2, "Invoice"), engine::kBadInputData);
  ASSERT_EQ(display_.shown.size(), 1u);
  EXPECT_EQ(display_.shown[0], "This invoice number exists already. Please change it");
  Eval("SET$='1==0'");
  EXPECT_EQ(List(2, "Invoice"), engine::kOk);
  EXPECT_EQ(display_.shown.size(), 1u);
}

// On save, an invoice whose number is not free stops the list before its registry record.
TEST_F(InvoiceHooksTest, AnInvoiceNotSavedSavesNoRegistryRecord) {
  Put(kVatRegistryFile, Record(41, 'A', 1, "100.00"));
  Eval("SET$='1==0'");
  EXPECT_EQ(List(4, "Invoice,Registry"), engine::kBadInputData);
  EXPECT_EQ(display_.shown.size(), 1u);
  EXPECT_TRUE(Registry().empty());
  // With the number free the registry record is inserted (SET$ not 0).
  Eval("SET$='1'");
  Put(kVatRegistryFile, Record(41, 'A', 1, "100.00"));
  Eval("WR_EXP$='BASE{6}=121'");
  EXPECT_EQ(List(4, "Registry"), engine::kOk);
  ASSERT_EQ(Registry().size(), 1u);
  EXPECT_EQ(Registry()[0].substr(13), "         121") << Registry()[0];
}

TEST_F(InvoiceHooksTest, DeletingTheRegistryOfAnInvoice) {
  ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 1, "100.00")), engine::kOk);
  ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 2, "50.00")), engine::kOk);
  ASSERT_EQ(Insert(kVatRegistryFile, Record(42, 'A', 1, "70.00")), engine::kOk);
  Put(kInvoiceFile, Record(41, 'A', 0, ""));
  EXPECT_EQ(List(5, "Registry"), engine::kOk) << engine::testing::Show(engine::DetailText());
  ASSERT_EQ(Registry().size(), 1u);
  EXPECT_EQ(Registry()[0].substr(0, 9), "      42A");
  // None left for 41: the quiet 121 that says so.
  EXPECT_EQ(List(5, "Registry"), engine::kDetailOnly);
  {
    engine::StrAreaScope scope;
    EXPECT_EQ(engine::ToString(engine::DetailText()), "No VAT register data found");
  }
}

// A deletion that cannot be made (here: the current file has no relation to the registry, so
// its records cannot be named) stays a failure instead of passing for "no records found".
TEST_F(InvoiceHooksTest, AFailedDeletionIsAFailureNot121) {
  ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 1, "100.00")), engine::kOk);
  engine::SysWordSet(engine::kSysCurFil, 1);
  const engine::Status status = List(5, "Registry");
  EXPECT_EQ(status, engine::kBadInputData);
  EXPECT_EQ(Registry().size(), 1u);
}

TEST_F(InvoiceHooksTest, DeletingAnInvoiceRemovesItsRecordsAndRegistry) {
  for (int line = 0; line <= 2; ++line) {
    ASSERT_EQ(Insert(kInvoiceFile, Record(41, 'A', line, "10.00")), engine::kOk);
  }
  ASSERT_EQ(Insert(kInvoiceFile, Record(42, 'A', 0, "10.00")), engine::kOk);
  ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 1, "30.00")), engine::kOk);
  Put(kInvoiceFile, Record(41, 'A', 0, ""));
  EXPECT_EQ(List(5, "Invoice"), engine::kOk);
  const std::vector<std::string> left = Records(kInvoiceFile);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].substr(0, 9), "      42A");
  EXPECT_TRUE(Registry().empty());
}

TEST_F(InvoiceHooksTest, ItemsWithoutAnActionStopTheList) {
  Eval("SET$='1==1'");
  EXPECT_EQ(List(4, "Payments"), engine::kBadInputData);
  EXPECT_EQ(List(2, "Nonsense,Invoice"), engine::kBadInputData);
  EXPECT_TRUE(display_.shown.empty());  // the Invoice item after it never ran
}

// Document payments (_AUX 3) over a document of three lines: RD_COND$ gives each line's action on
// the payments file (here the registry file) with _LNUM the highest line kept for the document
// (SET$) plus the line's number: 1 inserts the record item 1 of WR_EXP$ makes, 2 deletes the
// document's records matching item 4 (asking message 1003 when there are several, the message of
// 127 when there is none), 0 does nothing, 3 to 5 are 148 and 6 or more ends the pass with that
// code. A pass that ends answers 1; the first failure ends it.
TEST_F(InvoiceHooksTest, DocumentPaymentsActOnEachLineOfTheDocument) {
  const struct {
    const char* what;
    const char* condition;  // RD_COND$
    engine::BoxButton answer;
    uint16_t status;
    std::vector<std::string> left;  // the registry afterwards (beside invoice 42)
    size_t messages;
  } cases[] = {
      {"every line inserted after line 2",
       "1",
       engine::BoxButton::kYes,
       1,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20"), Record(41, 'A', 3, "30"),
        Record(41, 'A', 4, "40"), Record(41, 'A', 5, "50")},
       0},
      {"the middle line only",
       "CHK#(_LNUM==4;1;0)",
       engine::BoxButton::kYes,
       1,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20"), Record(41, 'A', 4, "40")},
       0},
      {"nothing to do",
       "0",
       engine::BoxButton::kYes,
       1,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20")},
       0},
      // The first line deletes both records of 41 A at or above 10 once asked; the other two
      // find none and say so.
      {"two matching records deleted once confirmed", "2", engine::BoxButton::kYes, 1, {}, 3},
      {"two matching records kept when refused",
       "CHK#(_LNUM==3;2;0)",
       engine::BoxButton::kNo,
       1,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20")},
       1},
      {"an action not available",
       "CHK#(_LNUM==3;1;4)",
       engine::BoxButton::kYes,
       engine::kFeatureRemoved,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20"), Record(41, 'A', 3, "30")},
       0},
      {"a code of 6 or more ends the pass with it",
       "CHK#(_LNUM==4;7;1)",
       engine::BoxButton::kYes,
       7,
       {Record(41, 'A', 1, "10"), Record(41, 'A', 2, "20"), Record(41, 'A', 3, "30")},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& record : Registry()) {
      ASSERT_EQ(Find(kVatRegistryFile, 1, record.substr(0, 13)), engine::kOk);
      ASSERT_EQ(engine::RecordDelete(kVatRegistryFile, 0), engine::kOk);
    }
    ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 1, "10")), engine::kOk);
    ASSERT_EQ(Insert(kVatRegistryFile, Record(41, 'A', 2, "20")), engine::kOk);
    ASSERT_EQ(Insert(kVatRegistryFile, Record(42, 'A', 7, "70")), engine::kOk);
    Put(kVatRegistryFile, Record(41, 'A', 1, "10"));
    display_.shown.clear();
    display_.answer = c.answer;
    engine::SysWordSet(engine::kSysLLst, 3);
    Eval("K$='      41A',S$='A',SET$='K$',RD_COND$='" + std::string(c.condition) + "'");
    Eval("WR_EXP$='\"NUMBER{6}=41,SERIES{6}=S$,N_LINE{6}=_LNUM,BASE{6}=_LNUM*10\",,,BASE{6}>=10'");
    EXPECT_EQ(List(3, "Payments file6").code(), c.status);
    std::vector<std::string> left;
    for (const std::string& record : Registry()) {
      if (record.substr(0, 9) != "      42A") left.push_back(record);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(display_.shown.size(), c.messages);
    if (c.messages == 1 && c.answer == engine::BoxButton::kNo) {
      EXPECT_EQ(display_.shown[0], "Repeated data: 2 identical VAT register records. Delete them?");
    }
    EXPECT_EQ(Registry().back(), Record(42, 'A', 7, "70"));  // another document's: never touched
  }
}

}  // namespace
}  // namespace billing
