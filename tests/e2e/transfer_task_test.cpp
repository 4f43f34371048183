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
#include "terminal_support.h"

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

// The fields CODE and PRICE, plain CSV, relational updates off.
constexpr const char* kExportKeys =
    // the fields: CODE yes, NAME no, PRICE yes
    "Enter\ntext:0\nEnter\nEnter\n"
    // how the file is written: the second choice, plain
    "Down\nEnter\n"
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
  // The export says what it wrote, and where.
  EXPECT_NE(r.err.find("items: 3 records written to " + target), std::string::npos) << r.err;
  // A header row names the columns; a zero is written 0.
  EXPECT_EQ(app.Read("out.csv"), "\"CODE\",\"PRICE\"\r\n\"B2\",0\r\n\"C3\",3.25\r\n\"D4\",0\r\n");
  const std::string saved = app.Transactions();
  EXPECT_NE(saved.find(" 0 FD$=\"prices\"\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 1 TRANSPARMSMODE%=52\r\n 1 FILE=\"items\"\r\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find(" 1 STRUCT$=\"CODE{1},PRICE{1}\"\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 1 DIALECT$=\"PLAIN\"\r\n"), std::string::npos) << saved;

  // A second transaction under the same name is refused, and asked again.
  r = app.Task("20,items,\"\"",
               "Enter\nEnter\nEnter\nEnter\ntext:y\ntext:prices\nEnter\nEnter\nEsc\nEsc\n");
  EXPECT_NE(r.err.find("Please check: There is already a saved transfer called prices"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(app.Transactions(), saved);

  // From the selector: the first transaction, bounds A1 to B2, into a new file; then stop.
  std::filesystem::remove(target);
  r = app.Task("0", "Enter\n" + file_keys + "text:A1\nEnter\ntext:B2\nEnter\nEnter\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("out.csv"), "\"CODE\",\"PRICE\"\r\n\"A1\",12.5\r\n\"B2\",0\r\n");
  EXPECT_NE(r.err.find("items: 2 records written to " + target), std::string::npos) << r.err;
}

TEST(TransferTaskTest, ARangeIsUpdatedDeletedAndCounted) {
  TransferTaskApp app;
  // Self update of A1..C3 with an expression (not saved).
  ProgramResult r = app.Task("1,items,\"L\"",
                             "text:PRICE{1}=PRICE{1}*2+1\nEnter\ntext:n\ntext:A1\nEnter\n"
                             "text:C3\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("items: 3 records changed"), std::string::npos) << r.err;
  auto items = app.Items();
  EXPECT_EQ(items.at("A1"), "Cup|26");
  EXPECT_EQ(items.at("B2"), "Hose|1");
  EXPECT_EQ(items.at("C3"), "Tap|7.5");
  EXPECT_EQ(items.at("D4"), "Rake|");  // a zero is stored blank

  // A count of the records whose price is 0 (a selection on a number field).
  r = app.Task("128,items,\",,S\"", "text:n\ntext:0\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("items: 1 record counted"), std::string::npos) << r.err;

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
  EXPECT_NE(r.err.find("Saved transfers: No transfer has been saved yet"), std::string::npos)
      << r.err;
  // A data file that does not exist.
  r = app.Task("128,nosuch", "Enter\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("There is no data file called nosuch"), std::string::npos) << r.err;
  // The bounds form cancelled: nothing happens.
  const auto before = app.Items();
  r = app.Task("8,items,\"L\"", "text:n\nEsc\n");
  EXPECT_EQ(app.Items(), before);
}

// A name left empty when the transfer is saved is asked again with a clear word; Esc then saves
// nothing, and the transfer runs all the same.
TEST(TransferTaskTest, AnEmptyNameIsAskedAgainAndEscSavesNothing) {
  TransferTaskApp app;
  const std::string target = app.work() + "/all.csv";
  const ProgramResult r =
      app.Task("52,items,\"\"", std::string("Enter\nEnter\nEnter\nDown\nEnter\nEnter\n") +
                                    // saved: yes, the name left empty, the refusal, then Esc
                                    "text:y\nEnter\nEnter\nEsc\n" + "text:" + target +
                                    // the file confirmed, then the bounds (the first field)
                                    "\nEnter\nEnter\nEnter\nEnter\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Please check: Type a name for the transfer, or press Esc not to save it."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("BADINPUTDATA"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Fatal"), std::string::npos) << r.err;
  EXPECT_EQ(app.Transactions(), "");
  EXPECT_NE(r.err.find("items: 4 records written to " + target), std::string::npos) << r.err;
  EXPECT_EQ(Occurrences(app.Read("all.csv"), "\r\n"), 5u);  // the header row and 4 records
}

// The bundled applications offer their data files and fields by the captions of their
// dictionaries (every file in the list, the last one too), and an export of the demo's file says
// what it wrote: the CSV holds every record of the data file as the independent reader finds
// them. No window on the way reaches past the screen's edge.
TEST(TransferTaskTest, TheBundledApplicationsOfferFilesAndFieldsByTheirCaptions) {
  const struct {
    const ProgramCase& program;
    const char* setup;
    int position;            // of the file in the list
    const char* caption;     // of the file
    const char* field;       // caption of a field
    const char* name;        // the file's base name
    const char* field_name;  // the field's name in the dictionary
    const char* widths;      // of the file's fields, for the reader
    const char* keys;
    const char* last;  // caption of the last file
  } cases[] = {
      {kBothPrograms[0], "/RUN:'PrcExec COSETUP.PRC'", 8, "Chart of accounts", "Debit balance",
       "coaccount", "CUR_ASSETS", "10,40,14,14,4,1", "1:10", "Billing invoices"},
      {kBothPrograms[1], "/INPUT:GASETUP.INP", 3, "Customers", "Payment method", "gacustomer",
       "PAYMETH", "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14", "1:6", "Invoices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Demo demo(c.program.fixture, c.program.program, c.setup);
    const size_t records = ReadRecords(demo, c.name, c.widths, c.keys).size();
    ASSERT_GT(records, 1u);
    const std::string target = demo.work() + "/out.csv";
    std::string keys;
    for (int i = 1; i < c.position; ++i) keys += "Down\n";
    keys += "Enter\n";                         // the data file
    keys += "Ctrl+End\n";                      // no bounds
    keys += "Ctrl+End\nDown\nEnter\nEnter\n";  // every field; plain; balances not followed
    keys += "text:n\ntext:" + target + "\nEnter\nEnter\nEnter\n";  // not saved; the file
    keys += "Ctrl+End\n";  // the first and the last record: the whole file
    const ProgramResult r = demo.Task("FileTrans 52", keys);
    const std::string screens = demo.Screens();
    EXPECT_NE(screens.find(">" + std::string(c.caption)), std::string::npos) << screens;
    EXPECT_NE(screens.find("| " + std::string(c.last) + " "), std::string::npos) << screens;
    EXPECT_NE(screens.find(std::string(c.field) + ":"), std::string::npos) << screens;
    EXPECT_NE(screens.find("Code (From):"), std::string::npos) << screens;
    // Each form's title whole in its frame.
    EXPECT_NE(screens.find("+- Choose records by (L: from-to, S: one value) -"), std::string::npos)
        << screens;
    EXPECT_NE(screens.find("+- Fields to take (1 yes, 0 no) -"), std::string::npos) << screens;
    for (const std::string& engine_word : {std::string(c.name), std::string(c.field_name),
                                           std::string("(L/S)"), std::string("Table Selection")}) {
      EXPECT_EQ(screens.find(engine_word), std::string::npos) << engine_word << "\n" << screens;
    }
    // The file's form (a path of 255 characters) fits the screen, as every window on the way.
    EXPECT_NE(screens.find("The file to write or read"), std::string::npos) << screens;
    for (const std::string& row : RowsCutAtTheEdge(screens)) ADD_FAILURE() << "cut: " << row;
    EXPECT_NE(r.err.find(std::string(c.caption) + ": " + std::to_string(records) +
                         " records written to " + target),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Occurrences(demo.Read("out.csv"), "\r\n"), records + 1);  // and the header row
  }
}

// On a real terminal: the ledger's Tools, Export a file (CSV) of the chart of accounts, through
// the forms to the one of the file, which keeps within the 80 columns; the export ends saying
// what it wrote.
TEST(TransferTaskTest, TheExportsFormsKeepWithinTheTerminal) {
  if (TmuxProgram().empty()) GTEST_SKIP() << "tmux is not installed";
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  const size_t records = ReadRecords(books, "coaccount", "10,40,14,14,4,1", "1:10").size();
  Terminal terminal(80, 24);
  ASSERT_TRUE(terminal.Start(books, kLedger)) << terminal.tmux().error();
  terminal.Do({{}, "F10 or Alt", ""});
  terminal.Do({{"F10", "T", "Enter"}, "Export a file (CSV)", ""});
  terminal.Do({{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"},
               "Choose a data file",
               ""});
  terminal.Do(
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"}, "Choose records by", ""});
  terminal.Do({{"C-End"}, "Fields to take", "Choose records by"});
  terminal.Do({{"C-End"}, "How the file is written", "Fields to take"});
  terminal.Do({{"Down", "Enter"}, "The balances and totals follow", "How the file is written"});
  terminal.Do({{"Enter"}, "Save what was asked", ""});
  terminal.Do({{"n"}, "Save As", ""});
  terminal.tmux().Keys({"C-u"});
  terminal.tmux().Literal(books.work() + "/chart.csv");
  const std::string screen = terminal.Do({{"Enter"}, "The file to write or read", "Save As"});
  // The form's frame closes within the screen: its top border ends in its corner.
  std::istringstream rows(screen);
  bool framed = false;
  for (std::string row; std::getline(rows, row);) {
    if (row.find("The file to write or read") == std::string::npos) continue;
    framed = row.size() >= 2 && row.substr(row.size() - 1) == "+";
  }
  EXPECT_TRUE(framed) << screen;
  for (const std::string& row : RowsCutAtTheEdge(screen)) ADD_FAILURE() << "cut: " << row;
  terminal.Do({{"Enter", "Enter"}, "Records to take", ""});
  terminal.Do(
      {{"C-End"}, "Chart of accounts: " + std::to_string(records) + " records written", ""});
  terminal.Do({{"Enter"}, "F10 or Alt", "records written"});
  terminal.Do({{"Escape"}, "Close the program?", ""});
  terminal.tmux().Keys({"y"});
  EXPECT_EQ(terminal.tmux().WaitForExit(), 0);
  EXPECT_EQ(Occurrences(books.Read("chart.csv"), "\r\n"), records + 1);  // and the header row
}

}  // namespace
}  // namespace orvendal::e2e
