// CSV files as the rest of the world writes and reads them, through the real program: files made
// by python's csv module in each dialect imported (the dialect declared, and found in the file)
// and exported back equal; malformed files refused with their line named and nothing written; a
// spreadsheet's file into billing's items; a customer's name and a journal concept through CSV
// and on to hledger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"
#include "support/oracle.h"

namespace orvendal::e2e {
namespace {

using engine::testing::RunOracle;

constexpr const char* kDictionary =
    "01*  *00items\r\n"
    "01       006 ACODE\r\n"
    "01       040 ANAME\r\n"
    "01       008 DSINCE\r\n"
    "01       012 2PRICE\r\n"
    "31<0001006>\r\n";

class CsvApp : public AppFolder {
 public:
  CsvApp() : AppFolder("ledger") {
    WriteApp("CODICC.DAT", kDictionary);
    // One record on file before every import: a refused import must leave it alone.
    Write("SETUP.PRC",
          "FILESELECT 'items;4'\r\nX=FILELOCATE('NEW';1)\r\nCODE{1}='Z9'\r\nNAME{1}='Kept'\r\n"
          "PRICE{1}=1\r\nRC_INSERT 'items'\r\n");
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // A transfer of the items with `settings` (PPN lines) from or to `target`.
  void Params(const std::string& name, const std::string& target,
              const std::string& settings) const {
    WriteApp(name + ".PPN", " 0 FILE=\"items\"\r\n 0 TARGET$=\"" + target + "\"\r\n" +
                                " 0 STRUCT$=\"CODE{1},NAME{1},SINCE{1},PRICE{1}\"\r\n" + settings);
  }
  ProgramResult Procedure(const std::string& lines) const {
    Write("T.PRC", lines);
    return Run(kLedger, {"/RUN:'PrcExec T.PRC'"});
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(std::filesystem::path(work()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A bundled application in a fresh folder, records put in by a procedure.
class BundledApp : public AppFolder {
 public:
  BundledApp(const char* program, const std::string& setup) : AppFolder("") {
    CopyBundledApp(program, apps());
    Write("SETUP.PRC", setup);
  }
};

// The settings that declare each dialect of the oracle (tests/tools/csv_oracle.py).
struct Dialect {
  const char* name;
  const char* settings;
  const char* found;  // what an import finds in the file when nothing is declared
};
const Dialect kDialects[] = {
    {"spreadsheet", " 0 DIALECT$=\"SPREADSHEET\"\r\n",
     "separator ';', a header row, decimal comma, dates DD/MM/YYYY"},
    {"plain", " 0 DIALECT$=\"PLAIN\"\r\n",
     "separator ',', a header row, decimal point, dates YYYY-MM-DD"},
    {"tab",
     " 0 DIALECT$=\"PLAIN\"\r\n 0 FLDELIM$=\"FN$CHRS(9)\"\r\n 0 HEADROW$=\"0\"\r\n"
     " 0 DATEFORMAT$=\"YYYYMMDD\"\r\n",
     "separator tab, no header row, decimal point, dates YYYYMMDD"},
    {"allquoted", " 0 DIALECT$=\"SPREADSHEET\"\r\n 0 DATEFORMAT$=\"DD.MM.YYYY\"\r\n",
     "separator ';', a header row, decimal comma, dates DD.MM.YYYY"},
};

TEST(CsvFilesTest, PythonsFilesInEachDialectGoInAndComeBackEqual) {
  for (const Dialect& d : kDialects) {
    for (const bool declared : {true, false}) {
      SCOPED_TRACE(std::string(d.name) + (declared ? " declared" : " found in the file"));
      CsvApp app;
      const std::string made = app.work() + "/made.csv";
      ASSERT_EQ(RunOracle("csv_oracle.py", std::string("make ") + d.name + " " + made).exit_code,
                0);
      app.Params("IN", "made.csv", declared ? d.settings : "");
      app.Params("OUT", "out.csv", d.settings);
      const ProgramResult r = app.Procedure("IMPORT 'IN',56,3\r\nEXPORT 'OUT',48,3\r\n");
      ASSERT_EQ(r.exit_code, 0) << r.err;
      const std::string summary = "items: 4 records read from made.csv, 4 written";
      EXPECT_NE(r.err.find(declared ? summary + "\n" : summary + "; the file taken as: " + d.found),
                std::string::npos)
          << r.err;
      const auto same = RunOracle("csv_oracle.py", std::string("same ") + d.name + " " + made +
                                                       " " + app.work() + "/out.csv");
      EXPECT_EQ(same.exit_code, 0) << same.report << app.Bytes("out.csv");
    }
  }
}

// A file that cannot be stored as it is: refused whole, the file, line and column named, the data
// file as it was, the run ended with the exit status of refused input.
TEST(CsvFilesTest, AMalformedFileIsRefusedByLineAndNothingIsWritten) {
  CsvApp app;
  app.Params("IN", "in.csv", "");
  app.Params("SHEET", "in.csv", " 0 DIALECT$=\"SPREADSHEET\"\r\n");
  const std::string good = "A1,Hose,2026-01-31,12.5\r\n";
  const std::string long_name(1 << 20, 'x');
  struct Case {
    const char* what;
    const char* definition;
    std::string csv;
    std::string said;
  };
  const Case cases[] = {
      {"an unbalanced quote", "IN", good + "B2,\"Tap,2026-01-31,3\r\nC3,Cup,2026-01-31,1\r\n",
       "in.csv line 2: a quote is not closed"},
      {"text after a closing quote", "IN", good + "B2,\"Tap\" x,2026-01-31,3\r\n",
       "in.csv line 2: text follows a closing quote"},
      {"a wrong count of values", "IN", good + "B2,Tap,3\r\n",
       "in.csv line 2: 3 values where 4 are expected"},
      {"a byte that is not UTF-8", "IN", good + "B2,Caf\xE9,2026-01-31,3\r\n",
       "in.csv line 2, column 2: \\xE9 is not UTF-8 text"},
      {"a character Windows-1252 cannot hold", "IN",
       good + "B2,\xC5\x81\xC3\xB3"
              "d\xC5\xBA,2026-01-31,3\r\n",
       "in.csv line 2, column 2: U+0141 is a character Windows-1252 cannot hold"},
      {"an empty file", "IN", "", "in.csv line 1: the file is empty"},
      {"a line of a megabyte", "IN", good + "B2," + long_name + ",2026-01-31,3\r\n",
       "in.csv line 2, column 2: " + std::string(60, 'x') +
           "... (1048576 characters) is longer than the field's 40 characters"},
      {"a number not in the declared form", "SHEET",
       "Code;Name;Since;Price\r\nA1;Hose;31/01/2026;12.5\r\n",
       "in.csv line 2, column 4: 12.5 is not a number written with a decimal comma"},
      {"a date not in the file's form", "IN", good + "B2,Tap,31/01/2026,3\r\n",
       "in.csv line 2, column 3: 31/01/2026 is not a date written YYYY-MM-DD"},
      {"no real date", "IN", good + "B2,Tap,2026-02-30,3\r\n",
       "in.csv line 2, column 3: 20260230 is not a date"},
      {"a key missing", "IN", good + ",Tap,2026-01-31,3\r\n",
       "in.csv line 2: the record's key is empty"},
  };
  const std::string before = app.Bytes("items.FD");
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.Write("in.csv", c.csv);
    const ProgramResult r = app.Procedure(std::string("IMPORT '") + c.definition + "',48,3\r\n");
    EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_LT(r.err.size(), 4000u);  // a long line is not repeated whole
    EXPECT_EQ(app.Bytes("items.FD"), before);
  }
}

// Billing's items from a file a Spanish spreadsheet saved, chosen as such from the menu's
// question; and the same file found to be one when run as a script.
TEST(CsvFilesTest, ASpreadsheetsFileGoesIntoBillingsItems) {
  const std::string sheet =
      "\xEF\xBB\xBF"
      "C\xC3\xB3"
      "digo;Descripci\xC3\xB3n;Familia;Precio\r\n"
      "I001;\"Manguera; 15 m, verde\";GAR;1.234,50\r\n"
      "I002;Grifo lat\xC3\xB3n;FON;3,25\r\n";
  for (const bool from_menu : {true, false}) {
    SCOPED_TRACE(from_menu ? "from the menu" : "as a script");
    BundledApp shop("billing", "");
    shop.Write("items.csv", sheet);
    ProgramResult r;
    if (from_menu) {
      shop.Write("keys.txt", "Down\nEnter\n");  // the second choice: a spreadsheet's
      r = shop.Run(kBilling, {"/RUN:'PrcExec GAITEMCSV.PRC,ASK'"},
                   {{"ORVENDAL_KEYS", shop.work() + "/keys.txt"}});
    } else {
      r = shop.Run(kBilling, {"/RUN:'PrcExec GAITEMCSV.PRC'"});
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Items: 2 records read from items.csv, 2 written"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("the file taken as") == std::string::npos, from_menu) << r.err;
    const auto items = ReadRecords(shop, "gaitem", "10,40,3,12,12,2,10,3", "1:10");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("I001").substr(0, 32), "Manguera; 15 m, verde|GAR|1234.5");
    EXPECT_EQ(items.at("I002").substr(0, 21), "Grifo lat\xC3\xB3n|FON|3.25");
  }
}

// A customer's name with an accent, an ampersand, a comma and quotes comes out of billing in
// both dialects as python reads it; a journal concept with the same goes from a spreadsheet's
// file into the ledger and on to hledger.
TEST(CsvFilesTest, ANameAndAConceptGoThroughCsvAndHledger) {
  const std::string name = "P\xC3\xA9rez & Ni\xC3\xB1o, \"La Huerta\" S.L.";
  BundledApp shop("billing",
                  "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
                  "NAME{3}='P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.'\r\nRC_INSERT 'gacustomer'\r\n");
  ASSERT_EQ(shop.Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  for (const char* keys : {"Enter\n", "Down\nEnter\n"}) {
    SCOPED_TRACE(keys);
    shop.Write("keys.txt", keys);
    const ProgramResult r = shop.Run(kBilling, {"/RUN:'PrcExec GACUSTCSV.PRC,ASK'"},
                                     {{"ORVENDAL_KEYS", shop.work() + "/keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto names = RunOracle("csv_oracle.py", "names " + shop.work() + "/customers.csv");
    EXPECT_EQ(names.exit_code, 0) << names.report;
    EXPECT_EQ(names.report, name + "\n");
  }

  BundledApp books("ledger",
                   "FILESELECT 'coaccount;4'\r\nX=FILELOCATE('NEW';8)\r\nCODE{8}='5720000001'\r\n"
                   "NAME{8}='Bank'\r\nRC_INSERT 'coaccount'\r\nX=FILELOCATE('NEW';8)\r\n"
                   "CODE{8}='4300000001'\r\nNAME{8}='P\xE9rez & Ni\xF1o, \"La Huerta\" S.L.'\r\n"
                   "RC_INSERT 'coaccount'\r\n");
  ASSERT_EQ(books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  const std::string cobro = "Cobro " + name;
  books.Write("journal.csv",
              "\xEF\xBB\xBF"
              "Fecha;Asiento;L\xC3\xADnea;Tipo;Debe;Haber;Importe;Concepto;Documento\r\n"
              "15/03/2026;1;1;;5720000001;;1.234,56;\"Cobro P\xC3\xA9rez & Ni\xC3\xB1o, "
              "\"\"La Huerta\"\" S.L.\";F-1\r\n"
              "15/03/2026;1;2;;;4300000001;1.234,56;\"Cobro P\xC3\xA9rez & Ni\xC3\xB1o, "
              "\"\"La Huerta\"\" S.L.\";F-1\r\n");
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec COJRNCSV.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Journal: 2 records read from journal.csv, 2 written; the file taken as: "
                       "separator ';', a header row, decimal comma, dates DD/MM/YYYY"),
            std::string::npos)
      << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("The journal for hledger is in books.journal in the data folder: 1 entry."),
            std::string::npos)
      << r.err;
  ProgramRun hledger;
  hledger.args = {"-f", books.work() + "/books.journal", "print"};
  const ProgramResult printed = RunProgram("/usr/bin/hledger", hledger);
  EXPECT_EQ(printed.exit_code, 0) << printed.err;
  EXPECT_NE(printed.out.find("2026-03-15 (1) " + cobro), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("1234.56 EUR"), std::string::npos) << printed.out;
  hledger.args = {"-f", books.work() + "/books.journal", "check", "--strict"};
  const ProgramResult checked = RunProgram("/usr/bin/hledger", hledger);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

}  // namespace
}  // namespace orvendal::e2e
