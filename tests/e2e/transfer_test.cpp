// Transfers run by the real program from a procedure (EXPORT and IMPORT with a parameter file):
// round trips in each layout, accents, commas and quotes inside texts, repeated keys refused, and
// a malformed input line reported with its line while the data file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kDictionary =
    "01*  *00items\r\n"
    "01       004 ACODE\r\n"
    "01       016 ANAME\r\n"
    "01       010 2PRICE\r\n"
    "02*  *00copy\r\n"
    "02       004 ACODE\r\n"
    "02       016 ANAME\r\n"
    "02       010 2PRICE\r\n"
    "31<0001004>\r\n"
    "31<0005016>\r\n"
    "32<0001004>\r\n"
    "32<0005016>\r\n";

class TransferApp : public AppFolder {
 public:
  TransferApp() : AppFolder("ledger") {
    WriteApp("CODICC.DAT", kDictionary);
    // An accent (CP1252), a comma and a quote inside texts.
    const char* items[][3] = {{"A1", "Caf\xE9 mug", "12.50"},
                              {"B2", "Hose, green", "0"},
                              {"C3", "Tap \"best\"", "-3.25"}};
    std::string setup = "FILESELECT 'items;4'\r\n";
    for (const auto& item : items) {
      setup += std::string("X=FILELOCATE('NEW';1)\r\nCODE{1}='") + item[0] + "'\r\nNAME{1}='" +
               item[1] + "'\r\nPRICE{1}=" + item[2] + "\r\nRC_INSERT 'items'\r\n";
    }
    Write("SETUP.PRC", setup);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // A parameter file for a transfer of `file` with `target`.
  void Params(const std::string& name, const std::string& file, const std::string& target) const {
    WriteApp(name + ".PPN", " 0 FILE=\"" + file + "\"\r\n 0 TARGET$=\"" + target + "\"\r\n");
  }
  // Runs the procedure's lines; _STAT and _COUNT after them are written to "result.txt".
  ProgramResult Procedure(const std::string& lines) const {
    Write("T.PRC", lines + "X=WRITE('result.txt';-3;FN$TRIM(_STAT)+','+FN$TRIM(_COUNT))\r\n");
    return Run(kLedger, {"/RUN:'PrcExec T.PRC'"});
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(std::filesystem::path(work()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(TransferE2eTest, EachLayoutRoundTripsThroughAnEmptyFile) {
  TransferApp app;
  app.Params("OUT", "items", "out.txt");
  app.Params("IN", "copy", "out.txt");
  app.Params("AGAIN", "copy", "again.txt");
  for (const int layout : {0, 16, 48}) {
    SCOPED_TRACE(layout);
    const std::string n = std::to_string(layout);
    const ProgramResult r =
        app.Procedure("EXPORT 'OUT'," + n + "\r\nIMPORT 'IN'," + std::to_string(layout + 8) +
                      "\r\nEXPORT 'AGAIN'," + n + "\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Bytes("again.txt"), app.Bytes("out.txt"));
    EXPECT_FALSE(app.Bytes("out.txt").empty());
  }
  // Text is written in UTF-8, the encoding an import reads unless told otherwise.
  EXPECT_EQ(app.Bytes("out.txt"),
            "\"CODE\",\"NAME\",\"PRICE\"\r\n"
            "\"A1\",\"Caf\xC3\xA9 mug\",12.5\r\n"
            "\"B2\",\"Hose, green\",0\r\n"
            "\"C3\",\"Tap \"\"best\"\"\",-3.25\r\n");
}

TEST(TransferE2eTest, AnImportCountsOnlyTheRecordsInserted) {
  TransferApp app;
  app.Params("IN", "items", "in.csv");
  app.Write("in.csv", "A1,Again,1\r\nD4,\"New, one\",2\r\nD4,Twice,3\r\n");
  const ProgramResult r = app.Procedure("IMPORT 'IN',48\r\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Read("result.txt"), ",1");  // 0 is written as the empty text
  const auto records = ReadRecords(app, "items", "4,16,10", "1:4,5:16");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records.at("D4"), "New, one|2");
  EXPECT_EQ(records.at("A1"), "Caf\xC3\xA9 mug|12.5");  // the reader prints UTF-8
}

TEST(TransferE2eTest, AMalformedLineIsNamedAndTheDataFileKept) {
  TransferApp app;
  app.Params("IN", "items", "bad.csv");
  app.Write("bad.csv", "E5,Fine,1\r\nF6,Broken,twelve\r\n");
  const std::string before = app.Bytes("items.FD");
  ASSERT_FALSE(before.empty());
  for (const int layout : {48, 56}) {
    const ProgramResult r = app.Procedure("IMPORT 'IN'," + std::to_string(layout) + "\r\n");
    EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
    EXPECT_EQ(app.Read("result.txt"), "163,");
    EXPECT_NE(r.err.find("bad.csv line 2, column 3: twelve is not a number"), std::string::npos)
        << r.err;
    EXPECT_EQ(app.Bytes("items.FD"), before);
  }
}

// A file of an old peer in Windows-1252 is read when its definition says so, and refused (named,
// nothing stored) when it does not; a byte the code page leaves undefined is refused.
TEST(TransferE2eTest, TheDefinitionNamesTheEncodingOfTheFile) {
  TransferApp app;
  app.Params("NEW", "items", "old.csv");
  app.WriteApp("OLD.PPN",
               " 0 FILE=\"items\"\r\n 0 TARGET$=\"old.csv\"\r\n 0 ENCODING$=\"WINDOWS-1252\"\r\n");
  const std::string before = app.Bytes("items.FD");
  struct Case {
    const char* definition;
    const char* csv;
    const char* said;  // nothing: imported
  };
  const Case cases[] = {
      {"NEW", "D4,\"Cr\xE8me\",2\r\n", "old.csv line 1, column 2: \\xE8 is not UTF-8 text"},
      {"OLD", "D4,\"Cr\x81me\",2\r\n",
       "old.csv line 1, column 2: \\x81 is no Windows-1252 character"},
      {"OLD", "D4,\"Cr\xE8me\",2\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    app.Write("old.csv", c.csv);
    const ProgramResult r = app.Procedure(std::string("IMPORT '") + c.definition + "',48\r\n");
    EXPECT_EQ(r.exit_code, c.said ? engine::kExitBadInput : 0) << r.err;
    if (c.said) {
      EXPECT_EQ(app.Read("result.txt"), "163,");
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
      EXPECT_EQ(app.Bytes("items.FD"), before);
    } else {
      EXPECT_EQ(app.Read("result.txt"), ",1");
    }
  }
  EXPECT_EQ(ReadRecords(app, "items", "4,16,10", "1:4,5:16").at("D4"), "Cr\xC3\xA8me|2");
}

TEST(TransferE2eTest, ACancelHalfWayKeepsNothingOfTheImport) {
  TransferApp app;
  app.Params("IN", "items", "many.csv");
  std::string lines;
  for (int i = 0; i < 3000; ++i)
    lines += "K" + std::to_string(i) + ",Item " + std::to_string(i) + ",1\r\n";
  app.Write("many.csv", lines);
  const std::string before = app.Bytes("items.FD");
  // The progress window's Cancel, pressed while the input is read; the emptying import too.
  app.Write("keys.txt", "click:1110\n");
  for (const int layout : {48, 56}) {
    SCOPED_TRACE(layout);
    app.Write("T.PRC", "IMPORT 'IN'," + std::to_string(layout) +
                           ",1\r\nX=WRITE('result.txt';-3;FN$TRIM(_COUNT))\r\n");
    const ProgramResult r =
        app.Run(kLedger, {"/RUN:'PrcExec T.PRC'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
    EXPECT_EQ(app.Read("result.txt"), "");  // nothing inserted
    EXPECT_EQ(app.Bytes("items.FD"), before);
  }
}

// A bundled application in a fresh folder, records put in by a procedure.
class BundledApp : public AppFolder {
 public:
  BundledApp(const char* program, const std::string& setup) : AppFolder("") {
    CopyBundledApp(program, apps());
    Write("SETUP.PRC", setup);
  }
};

// The CSV entries of the bundled menus: billing exports its customers and imports items, the
// ledger exports its chart of accounts, each through the procedure its menu runs; each ends
// saying what it did, the data file by its caption, the CSV file by its name.
TEST(TransferE2eTest, TheBundledMenusMoveDataThroughCsvFiles) {
  BundledApp shop("billing",
                  "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
                  "NAME{3}='Ferreter\xED"
                  "a Sol, S.L.'\r\nRC_INSERT 'gacustomer'\r\n");
  ProgramResult r = shop.Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = shop.Run(kBilling, {"/RUN:'PrcExec GACUSTCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Customers: 1 record written to customers.csv"), std::string::npos) << r.err;
  const std::string customers = shop.Read("customers.csv");
  EXPECT_NE(customers.find("\r\n\"C00001\",\"Ferreter\xC3\xAD"
                           "a Sol, S.L.\","),
            std::string::npos)
      << customers;
  shop.Write("items.csv",
             "\"I001\",\"Manguera 15 m, verde\",\"GAR\",12.5\r\n\"I002\",\"Grifo\",\"FON\",3\r\n");
  r = shop.Run(kBilling, {"/RUN:'PrcExec GAITEMCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Items: 2 records read from items.csv, 2 written; the file taken as: "
                       "separator ',', no header row, decimal point\n"),
            std::string::npos)
      << r.err;
  const auto items = ReadRecords(shop, "gaitem", "10,40,3,12,12,2,10,3", "1:10");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at("I001").substr(0, 25), "Manguera 15 m, verde|GAR|");
  // Again with one new item: the two on file are refused, and named.
  shop.Write("items.csv", shop.Read("items.csv") + "\"I003\",\"Cubo\",\"GAR\",2\r\n");
  r = shop.Run(kBilling, {"/RUN:'PrcExec GAITEMCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Items: 3 records read from items.csv, 1 written, 2 refused, their keys in "
                       "the file already or repeated: I001, I002"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadRecords(shop, "gaitem", "10,40,3,12,12,2,10,3", "1:10").size(), 3u);
  // The invoices for the ledger: none registered yet.
  r = shop.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("VAT registry: 0 records written to ledger_invoices.csv"), std::string::npos)
      << r.err;

  BundledApp books("ledger",
                   "FILESELECT 'coaccount;4'\r\nX=FILELOCATE('NEW';8)\r\nCODE{8}='5720000001'\r\n"
                   "NAME{8}='Bank'\r\nRC_INSERT 'coaccount'\r\nX=FILELOCATE('NEW';8)\r\n"
                   "CODE{8}='1000000000'\r\nNAME{8}='Capital'\r\nRC_INSERT 'coaccount'\r\n");
  r = books.Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COACCCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Chart of accounts: 2 records written to accounts.csv"), std::string::npos)
      << r.err;
  const std::string accounts = books.Read("accounts.csv");
  EXPECT_TRUE(
      accounts.starts_with("\"Code\",\"Name\",\"Debit balance\",\"Credit balance\","
                           "\"Group\",\"Blocked\"\r\n\"1000000000\",\"Capital\","))
      << accounts;
  EXPECT_NE(accounts.find("\r\n\"5720000001\",\"Bank\","), std::string::npos) << accounts;

  // Journal lines come in from journal.csv; run again, the lines already there are left out.
  r = books.Run(kLedger, {"/RUN:'PrcExec COJRNCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("journal.csv in the data folder"), std::string::npos) << r.err;
  books.Write("journal.csv",
              "\"20260105\",1,1,\"\",\"5720000001\",\"\",1000,\"Capital, paid in\",\"\"\r\n"
              "\"20260105\",1,2,\"\",\"\",\"1000000000\",1000,\"Capital, paid in\",\"\"\r\n");
  const char* said[] = {
      "Journal: 2 records read from journal.csv, 2 written;",
      "Journal: 2 records read from journal.csv, 0 written, 2 refused, their keys "
      "in the file already or repeated: 20260105 1 1, 20260105 1 2;"};
  for (const char* summary : said) {
    r = books.Run(kLedger, {"/RUN:'PrcExec COJRNCSV.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(summary), std::string::npos) << r.err;
  }
  const auto lines =
      ReadRecordFields(books, "cojournal", "8,6,4,2,10,10,12,40,15,1", "1:8+9:6+15:4");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][4], "5720000001");
  EXPECT_EQ(lines[1][5], "1000000000");
  EXPECT_EQ(lines[1][7], "Capital, paid in");
}

}  // namespace
}  // namespace orvendal::e2e
