// What the FileTrans task builds before a run: the bounds form from field letters, the settings of
// a transaction, and saved transactions, which read back with the values they were saved with.
#include "engine/transfer/transfer_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/string_slots.h"
#include "engine/data/dictionary.h"
#include "engine/lang/definitions.h"
#include "engine/proc/proc_fixture.h"
#include "support/data_tables.h"
#include "support/temp_folder.h"

namespace engine::testing {
namespace {

class TransferTaskTest : public ProcFixture {
 protected:
  void SetUp() override {
    ProcFixture::SetUp();
    DefineTable("items", {{"CODE", 4, 'A'}, {"NAME", 16, 'A'}, {"PRICE", 10, '2'}},
                {{0, 4}, {4, 16}});
  }
  std::string Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The value of a setting of transaction k as the run reads it.
  std::string Saved(uint16_t k, const char* name) const {
    StrAreaScope scope;
    EXPECT_EQ(ReadDefinition(StrView(path_), k, kDefPpn, ':'), kOk);
    const std::string value(
        ParamValue(SlotLast(kGroupDefinitionStack), StrView(name), kParamUnquoted).view());
    EXPECT_EQ(DropDefinition(), kOk);
    return value;
  }

  TempFolder dir_;
  std::string path_ = dir_ / "data/COtrans.ppn";
};

TEST_F(TransferTaskTest, TheBoundsFormFollowsTheLettersOfTheFields) {
  const struct {
    const char* letters;
    const char* form;
    uint16_t key;
  } cases[] = {
      {"L", "'CODE (From):':'A4':FN$TRIM(CODE{})>=,'CODE (To)  :':'A4':FN$TRIM(CODE{})<=", 1},
      {",l", "'NAME (From):':'A16':FN$TRIM(NAME{})>=,'NAME (To)  :':'A16':FN$TRIM(NAME{})<=", 2},
      // A selection first, or a number first: no key range, the condition selects.
      {"S,L",
       "'CODE:':'A4':FN$TRIM(CODE{})==,'NAME (From):':'A16':FN$TRIM(NAME{})>=,"
       "'NAME (To)  :':'A16':FN$TRIM(NAME{})<=",
       0},
      {",,L", "'PRICE (From):':'210':PRICE{}>=,'PRICE (To)  :':'210':PRICE{}<=", 0},
      {"", "", 0},
      {"X,,", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    const BoundsFields bounds = BoundsForm(1, StrView(c.letters));
    EXPECT_EQ(bounds.form, c.form);
    EXPECT_EQ(bounds.key, c.key);
  }
  // With captions in the dictionary the inputs are labelled by them (a quote left out, so that
  // the label stays one text); the conditions still name the fields.
  ASSERT_EQ(AddFileOptions(1, StrLit("FIELDCAPTIONS$=\"Code,Item's name\"")), kOk);
  EXPECT_EQ(BoundsForm(1, StrLit("S,L,L")).form,
            "'Code:':'A4':FN$TRIM(CODE{})==,'Items name (From):':'A16':FN$TRIM(NAME{})>=,"
            "'Items name (To)  :':'A16':FN$TRIM(NAME{})<=,'PRICE (From):':'210':PRICE{}>=,"
            "'PRICE (To)  :':'210':PRICE{}<=");
}

TEST_F(TransferTaskTest, SettingsAreQuotedSoThatTheyReadBack) {
  std::string text;
  ASSERT_EQ(AddSetting(&text, "FILE", "items"), kOk);
  ASSERT_EQ(AddSetting(&text, "COND$", "NAME{}=='a:b'"), kOk);
  ASSERT_EQ(AddSetting(&text, "WREXP$", "NAME{}=\"x\""), kOk);
  ASSERT_EQ(AddSetting(&text, "HEADER$", "   "), kOk);  // empty values are left out
  EXPECT_EQ(text, "FILE=\"items\":COND$=\"NAME{}=='a:b'\":WREXP$='NAME{}=\"x\"'");
  EXPECT_EQ(AddSetting(&text, "SET$", "A=\"1\"+'2'"), kBadInputData);
  DetailClear();
}

TEST_F(TransferTaskTest, SavedTransactionsKeepTheirValuesAndRefuseATakenName) {
  std::string first;
  ASSERT_EQ(AddSetting(&first, "FILE", "items"), kOk);
  ASSERT_EQ(AddSetting(&first, "ACBOUND$", "'CODE :':'A4':FN$TRIM(CODE{})=="), kOk);
  ASSERT_EQ(SaveTransaction(path_, "codes", 52, first), kOk);
  std::string second;
  ASSERT_EQ(AddSetting(&second, "WREXP$", "NAME{}=\"x:y\""), kOk);
  ASSERT_EQ(SaveTransaction(path_, "names", 1, second), kOk);
  EXPECT_EQ(Bytes(),
            " 0 FD$=\"codes,names\"\r\n"
            " 1 TRANSPARMSMODE%=52\r\n"
            " 1 FILE=\"items\"\r\n"
            " 1 ACBOUND$=\"'CODE :':'A4':FN$TRIM(CODE{})==\"\r\n"
            " 2 TRANSPARMSMODE%=1\r\n"
            " 2 WREXP$='NAME{}=\"x:y\"'\r\n");
  EXPECT_EQ(Saved(1, "ACBOUND$"), "'CODE :':'A4':FN$TRIM(CODE{})==");
  EXPECT_EQ(Saved(2, "WREXP$"), "NAME{}=\"x:y\"");
  EXPECT_EQ(Saved(2, "TRANSPARMSMODE%"), "1");

  const std::string before = Bytes();
  const struct {
    const char* name;
    uint16_t status;
  } refusals[] = {{"codes", kFileExist},
                  {" names ", kFileExist},
                  {"a,b", kBadInputData},
                  {"", kBadInputData},
                  {"it's", kBadInputData}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(SaveTransaction(path_, r.name, 4, first), r.status);
    EXPECT_EQ(Bytes(), before);
    DetailClear();
  }
}

}  // namespace
}  // namespace engine::testing
