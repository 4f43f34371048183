// Payment schedules and the invoicing functions in the real programs: PayDate$ in both, the
// billing program's functions and counters file, and the PaymentsMaintenance window (hook 11)
// reached by a data-capture dialog (fixtures/payments): the generator form, the lines grid, the
// schedule file on disk read back by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

class PaymentsApp : public AppFolder {
 public:
  PaymentsApp() : AppFolder("billing") {
    std::filesystem::copy(kFixtures / "payments", apps(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  ProgramResult Session(const std::vector<std::string>& tasks,
                        const std::vector<std::string>& keys) const {
    std::string script;
    for (const std::string& task : tasks) script += task + "\r\n";
    Write("input.txt", script);
    std::string typed;
    for (const std::string& key : keys) typed += key + "\n";
    Write("keys.txt", typed);
    return Run(kBilling, {"/INPUT:input.txt"},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  }
  // The schedule lines on disk (document, line, date, amount) in key order.
  std::vector<std::vector<std::string>> Schedule() const {
    auto lines = ReadRecordFields(*this, "pays", "8,4,8,12", "1:8+9:4");
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

const char kTotals[] = "ExpEval IMP#=100,IDATE$='20260131',VNE=3,VCD=0,VCM=1";
const char kOpen[] = "AcceptRun PAYS;1,1,-1,-1,,,,,_DOC$";

TEST(PaymentsTest, PayDateIsAFunctionOfBothPrograms) {
  for (const ProgramCase& program : kBothPrograms) {
    SCOPED_TRACE(program.fixture);
    AppFolder app(program.fixture);
    const ProgramResult r =
        app.Run(program.program,
                {"/RUN:'ExpEval X=WRITE(\"d.txt\";-3;PayDate$(\"20240110\";0;0;1;3;\"5,20\"))'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Read("d.txt"), "20240320");
  }
}

TEST(PaymentsTest, TheInvoicingFunctionsAndTheCountersFileInTheProgram) {
  AppFolder app("billing");
  app.Write("input.txt",
            "ExpEval X=WRITE('w.txt';-3;FN$TXTN(1234.5)+'|'+Iban$('';'1234';'5678';'';"
            "'0123456789')+'|'+DocSer$('A';'20260315')+'|'+FN$TRIM(Mod('ES00')))\r\n"
            "ExpEval N=AUTONUM('INV'),M=AUTONUM('INV';N),K=AUTONUM('INV')\r\n"
            "ExpEval X=WRITE('n.txt';-3;FN$TRIM(N)+','+FN$TRIM(K))\r\n");
  const ProgramResult r = app.Run(kBilling, {"/INPUT:input.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("w.txt"),
            "mil dos cientos treinta y cuatro con cincuenta|ES58,1234,5678,01,0123456789|A26|" +
                std::to_string(142800 % 97));
  EXPECT_EQ(app.Read("n.txt"), "1,2");
  // Without CCO the counters file is in the working folder.
  const std::string counters = app.Read("GACOUNT.DAT");
  ASSERT_EQ(counters.size(), 8192u);
  const std::string names = counters.substr(0, counters.find(' '));
  EXPECT_EQ(names.substr(names.size() - 4), "_INV") << names;
  EXPECT_EQ(counters.substr(4094, 2), "\r\n");
  EXPECT_EQ(counters.substr(4096, 8), "       1");
}

TEST(PaymentsTest, AScheduleIsGeneratedEditedAndSavedUnderTheDocument) {
  PaymentsApp app;
  const ProgramResult r =
      app.Session({kTotals, kOpen, "A0000001"}, {"Enter", "Enter", "Enter", "Enter", "click:3100"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto lines = app.Schedule();
  ASSERT_EQ(lines.size(), 3u) << r.err;
  const std::vector<std::vector<std::string>> expected = {{"A0000001", "1", "20260131", "33.33"},
                                                          {"A0000001", "2", "20260228", "33.33"},
                                                          {"A0000001", "3", "20260331", "33.34"}};
  EXPECT_EQ(lines, expected);
  const std::string screens = app.Read("screens.txt");
  // The generator's fields in plain words.
  for (const char* label :
       {"First due date:", "Instalments:", "Days between:", "Months between:"}) {
    EXPECT_NE(screens.find(label), std::string::npos) << label << "\n" << screens;
  }
  for (const char* gone : {"Pays#", "1st Date", "Range:"}) {
    EXPECT_EQ(screens.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(screens.find("33.34"), std::string::npos) << screens;

  // Opened again, the stored lines are loaded for editing (no generator form) and kept.
  PaymentsApp again;
  std::filesystem::copy(std::filesystem::path(app.work()) / "pays.FD", again.work());
  std::filesystem::copy(std::filesystem::path(app.work()) / "pays.DIR", again.work());
  const ProgramResult second = again.Session({kOpen, "A0000001"}, {"click:3100"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(again.Schedule(), expected);
  EXPECT_EQ(again.Read("screens.txt").find("Instalments:"), std::string::npos);
}

// 0, a negative number or 37 instalments: the form says why and is shown again; cancelling it
// then saves nothing.
TEST(PaymentsTest, InstalmentCountsOutsideOneTo36AreRefused) {
  for (const char* count : {"0", "-1", "37"}) {
    SCOPED_TRACE(count);
    PaymentsApp app;
    const ProgramResult r = app.Session(
        {std::string("ExpEval IMP#=100,IDATE$='20260131',VNE=") + count + ",VCD=0,VCM=1", kOpen,
         "A0000001"},
        {"Enter", "Enter", "Enter", "Enter", "Enter", "Esc"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Instalments: 1 to 36"), 1u) << r.err;
    EXPECT_TRUE(app.Schedule().empty());
  }
}

TEST(PaymentsTest, CancellingTheGridSavesNothing) {
  PaymentsApp app;
  const ProgramResult r =
      app.Session({kTotals, kOpen, "A0000001"}, {"Enter", "Enter", "Enter", "Enter", "Esc"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(app.Schedule().empty());
}

}  // namespace
}  // namespace orvendal::e2e
