// The invoicing module's registration: its functions in their documented order after the
// engine's StatMove, then the modules' (PayDate$, TaxIdCheck$, IbanCheck$); its hook slots (8, 10,
// 11, 12 with the standard ones); its catalogue; and the invoicing run's slot.
#include <gtest/gtest.h>

#include <string>

#include "billing/billing_module.h"
#include "billing/invoice_hooks.h"
#include "engine/core/hooks.h"
#include "engine/core/messages.h"
#include "engine/core/system_words.h"
#include "engine/lang/function_fixture.h"

namespace billing {
namespace {

class RegistrationTest : public engine::testing::FunctionFixture {
 protected:
  void TearDown() override {
    engine::SetAppCatalogue(engine::StrLit(""));
    FunctionFixture::TearDown();
  }
};

TEST_F(RegistrationTest, FunctionsHooksAndCatalogue) {
  ASSERT_EQ(RegisterModule(), engine::kOk);
  const char* names[] = {"StatMove", "FN$TXTN", "VATv",     "VAT$",        "AUTONUM",    "DocSer$",
                         "Iban$",    "Mod",     "PayDate$", "TaxIdCheck$", "IbanCheck$", "FN$TXTC"};
  uint16_t number = engine::kFirstModuleFunction;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(engine::FunctionFind(engine::StrFromC(name)), number++);
  }
  for (const uint16_t slot : {engine::kHookDocSearch, uint16_t{10}, uint16_t{11}, uint16_t{12},
                              engine::kHookSteps, engine::kHookLowLevel}) {
    EXPECT_NE(engine::HookAt(slot), nullptr) << slot;
  }
  engine::StrAreaScope scope;
  EXPECT_EQ(engine::ToString(engine::Message(kMsgNumberTaken)),
            "This invoice number exists already. Please change it");
  EXPECT_EQ(engine::ToString(engine::Message(1003)),
            "Repeated data: %s identical VAT register records. Delete them?");
  EXPECT_EQ(engine::ToString(engine::Message(1012)), "SELL_DNOTES,REGISTRY,EXPIRATIONS");
}

// Slot 10 runs the invoicing on a confirmed form only; without an invoicing window there is no
// source file to invoice (163, TARGET$), and the run leaves no stage active.
TEST_F(RegistrationTest, TheInvoicingRunSlotRunsOnAConfirmedFormOnly) {
  EXPECT_EQ(InvoicingRunHook(engine::kFormConfirmed), engine::kBadInputData);
  engine::StrAreaScope scope;
  EXPECT_EQ(engine::ToString(engine::DetailText()), "TARGET$");
  EXPECT_EQ(engine::SysWord(engine::kSysAux), 0);
  EXPECT_EQ(InvoicingRunHook(3), engine::kNothing);
  EXPECT_EQ(DocumentSearchHook(3), engine::kNothing);
}

}  // namespace
}  // namespace billing
