// The FileTrans task in the real program, driven by headless key scripts: an export prepared with
// the user (bounds, fields, target file) and saved as a transaction, the transaction run again
// from the selector, a range updated with an expression, a range deleted by a selection, a count,
// and the refusals (a name taken, no transactions, no such data file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

class TransferTaskApp : public AppFolder {
 public:
  TransferTaskApp() : AppFolder("ledger") {
    WriteApp("CODICC.DAT",
             "01*  *00items\r\n"
             "01       004 ACODE\r\n"
             "01       016 ANAME\r\n"
             "01       010 2PRICE\r\n"
             "31<0001004>\r\n");
    const char* items[][3] = {
        {"A1", "Cup", "12.50"}, {"B2", "Hose", "0"}, {"C3", "Tap", "3.25"}, {"D4", "Rake", "0"}};
    std::string setup = "FILESELECT 'items;4'\r\n";
    for (const auto& item : items) {
      setup += std::string("X=FILELOCATE('NEW';1)\r\nCODE{1}='") + item[0] + "'\r\nNAME{1}='" +
               item[1] + "'\r\nPRICE{1}=" + item[2] + "\r\nRC_INSERT 'items'\r\n";
    }
    Write("SETUP.PRC", setup);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  ProgramResult Task(const std::string& line, const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(kLedger, {"/RUN:'FileTrans " + line + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
  // CODE -> "NAME|PRICE" of every record, read by the independent reader.
  std::map<std::string, std::string> Items() const {
    return ReadRecords(*this, "items", "4,16,10", "1:4");
  }
  // The application's own transactions file, in the data folder (the one the program runs in).
  std::string Transactions() const {
    std::ifstream in(std::filesystem::path(work()) / "COtrans.ppn", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The fields CODE and PRICE, relational updates off.
constexpr const char* kExportKeys =
    // the fields: CODE yes, NAME no, PRICE yes
    "Enter\ntext:0\nEnter\nEnter\n"
    // relational update type 0
    "Enter\n";

TEST(TransferTaskTest, APreparedExportIsSavedAndRunAgainFromTheSelector) {
  TransferTaskApp app;
  const std::string target = app.work() + "/out.csv";
  // The file dialog, then the target form (append switched off), then the bounds.
  const std::string file_keys = "text:" + target + "\nEnter\nEnter\ntext:0\nEnter\n";
  ProgramResult r =
      app.Task("52,items,\"L\"", std::string(kExportKeys) + "text:y\ntext:prices\nEnter\n" +
                                     file_keys + "text:B2\nEnter\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Counted 3 rows in items"), std::string::npos) << r.err;
  EXPECT_EQ(app.Read("out.csv"), "\"B2\",\r\n\"C3\",3.25\r\n\"D4\",\r\n");
  const std::string saved = app.Transactions();
  EXPECT_NE(saved.find(" 0 FD$=\"prices\"\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 1 TRANSPARMSMODE%=52\r\n 1 FILE=\"items\"\r\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find(" 1 STRUCT$=\"CODE{1},PRICE{1}\"\r\n"), std::string::npos) << saved;

  // A second transaction under the same name is refused, and asked again.
  r = app.Task("20,items,\"\"",
               "Enter\nEnter\nEnter\nEnter\ntext:y\ntext:prices\nEnter\nEnter\nEsc\nEsc\n");
  EXPECT_NE(r.err.find("File Exist"), std::string::npos) << r.err;
  EXPECT_EQ(app.Transactions(), saved);

  // From the selector: the first transaction, bounds A1 to B2, into a new file; then stop.
  std::filesystem::remove(target);
  r = app.Task("0", "Enter\n" + file_keys + "text:A1\nEnter\ntext:B2\nEnter\nEnter\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("out.csv"), "\"A1\",12.5\r\n\"B2\",\r\n");
  EXPECT_NE(r.err.find("Counted 2 rows in items"), std::string::npos) << r.err;
}

TEST(TransferTaskTest, ARangeIsUpdatedDeletedAndCounted) {
  TransferTaskApp app;
  // Self update of A1..C3 with an expression (not saved).
  ProgramResult r = app.Task("1,items,\"L\"",
                             "text:PRICE{1}=PRICE{1}*2+1\nEnter\ntext:n\ntext:A1\nEnter\n"
                             "text:C3\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Counted 3 rows in items"), std::string::npos) << r.err;
  auto items = app.Items();
  EXPECT_EQ(items.at("A1"), "Cup|26");
  EXPECT_EQ(items.at("B2"), "Hose|1");
  EXPECT_EQ(items.at("C3"), "Tap|7.5");
  EXPECT_EQ(items.at("D4"), "Rake|");  // a zero is stored blank

  // A count of the records whose price is 0 (a selection on a number field).
  r = app.Task("128,items,\",,S\"", "text:n\ntext:0\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Counted 1 rows in items"), std::string::npos) << r.err;

  // Deletion of the range B2..C3.
  r = app.Task("8,items,\"L\"", "text:n\ntext:B2\nEnter\ntext:C3\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  items = app.Items();
  EXPECT_EQ(items.size(), 2u);
  EXPECT_TRUE(items.count("A1") && items.count("D4"));
}

TEST(TransferTaskTest, RefusalsAreClear) {
  TransferTaskApp app;
  // No saved transactions yet.
  ProgramResult r = app.Task("0", "Enter\n");
  EXPECT_NE(r.err.find("Transaction selector: No data Found"), std::string::npos) << r.err;
  // A data file that does not exist.
  r = app.Task("128,nosuch", "Enter\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("FILE"), std::string::npos) << r.err;
  // The bounds form cancelled: nothing happens.
  const auto before = app.Items();
  r = app.Task("8,items,\"L\"", "text:n\nEsc\n");
  EXPECT_EQ(app.Items(), before);
}

}  // namespace
}  // namespace orvendal::e2e
