// A company of one's own: --new-company makes its data folder, record and books from the
// country's template; the other program makes its own books there at its first start; every
// report and the printed invoice name the company, never the demo; and wrong values are refused
// with a clear message, leaving nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

const char* const kName = "Huerta Nueva S.L.";

// Both bundled applications in APPS/ (their files' prefixes differ), the company's data folder
// in work/, and the user's own folders (XDG_CONFIG_HOME, XDG_DATA_HOME) under the root.
class Company : public AppFolder {
 public:
  Company() : AppFolder("") {
    CopyBundledApp("ledger", apps());
    CopyBundledApp("billing", apps(), std::filesystem::copy_options::skip_existing);
  }
  std::map<std::string, std::string> User() const {
    return {{"XDG_CONFIG_HOME", root() + "/config"},
            {"XDG_DATA_HOME", root() + "/share"},
            {"HOME", root()}};
  }
  ProgramResult Make(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), "--new-company");
    return Run(program, args, User());
  }
  // Sends a report of a definition file to a text file or a PDF, without a progress window.
  void Device(const std::string& reports, int record, const std::string& device) const {
    const std::string n = " " + std::to_string(record);
    WriteApp(reports, ReadApp(reports) + n + " DEVICE$='" + device + " /LP:66'\r\n" + n +
                          " PROG_MODE$='NONE'\r\n");
  }
  ProgramResult Keys(const std::string& program, const std::string& task,
                     const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(program, {"/RUN:'" + task + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
};

const std::vector<std::string> kOptions = {
    "--name",     kName,   "--tax-id", "b-12345674",      "--address", "Camino del Palmar 3",
    "--postcode", "46015", "--city",   "Val\xC3\xA8ncia", "--year",    "2027"};

// The codes of the template's chart of accounts, its first field on each line.
std::vector<std::string> TemplateCodes() {
  std::ifstream csv(engine::testing::ProgramSources("ledger").string() + "/app/COCHART_ES.CSV");
  std::vector<std::string> codes;
  for (std::string line; std::getline(csv, line);) {
    if (line.size() > 2) codes.push_back(line.substr(1, line.find('"', 1) - 1));
  }
  return codes;
}

TEST(NewCompanyTest, ItsBooksComeFromTheTemplateAndBothProgramsShareIt) {
  Company company;
  ProgramResult r = company.Make(kLedger, [] {
    std::vector<std::string> args = kOptions;
    args.insert(args.end(), {"--data", "."});
    return args;
  }());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(std::string("The company ") + kName + " is ready in " + company.work()),
            std::string::npos)
      << r.out;
  // Its record: the values as the programs keep them (Windows-1252), the tax id compacted, the
  // formats and template of Spain; and the launchers' choice of company.
  const std::string record = company.Read("QNCLCUSR.DAT");
  for (const char* line : {"COMPANY$='Huerta Nueva S.L.'", "TAXID$='B12345674'",
                           "CITY$='Val\xE8"
                           "ncia'",
                           "COUNTRY$='ES'", "TEMPLATE$='ES'", "FIRSTYEAR=2027", "FORMATS$='ES'"}) {
    EXPECT_NE(record.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << record;
  }
  std::ifstream chosen(company.root() + "/config/orvendal/company");
  std::string folder;
  std::getline(chosen, folder);
  EXPECT_EQ(folder, company.work());
  EXPECT_NE(company.Read("COPARINI.DAT").find("FAPE$='20270101'"), std::string::npos);

  // The ledger's chart is the template's, and the company file names the company.
  std::vector<std::string> codes;
  for (const auto& account : ReadRecordFields(company, "coaccount", "10,40,14,14,4,1", "1:10")) {
    codes.push_back(account[0]);
    if (account[0] == "7000000000") {
      EXPECT_EQ(account[1],
                "Ventas de mercader\xC3\xAD"
                "as");
    }
  }
  EXPECT_EQ(codes, TemplateCodes());
  const auto companies = ReadRecordFields(company, "cocompany", "2,40,15,40,30,5,2,8,2,3", "1:2");
  ASSERT_EQ(companies.size(), 1u);
  EXPECT_EQ(companies[0][1] + "|" + companies[0][2] + "|" + companies[0][7], std::string(kName) +
                                                                                 "|B12345674|"
                                                                                 "20270101");

  // Billing, started in the folder, makes its own files from the template.
  r = company.Run(kBilling, {"/RUN:'ExpEval X=1'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> vat;
  for (const auto& type : ReadRecordFields(company, "gavat", "2,20,5,5,10", "1:2")) {
    vat.push_back(type[0] + " " + type[2] + " " + type[3] + " " + type[4]);
  }
  EXPECT_EQ(vat, (std::vector<std::string>{"G 21.00 5.20 4770000000", "R 10.00 1.40 4770000010",
                                           "S 4.00 0.50 4770000004", "E 0.00 0.00 "}));
  std::vector<std::string> series;
  for (const auto& s : ReadRecordFields(company, "gaseries", "1,30,8,4", "1:1")) {
    series.push_back(s[0] + " " + s[3]);
  }
  EXPECT_EQ(series, (std::vector<std::string>{"A 2027", "R 2027"}));
  EXPECT_EQ(ReadRecordFields(company, "gapaymeth", "2,30,3,2,3,2,20", "1:2").size(), 4u);
  // A second start makes nothing again.
  r = company.Run(kBilling, {"/RUN:'ExpEval X=1'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadRecordFields(company, "gaseries", "1,30,8,4", "1:1").size(), 2u);

  // Its empty books: the reports print their headings, never "Out of Data"; dates whose day and
  // month agree read the same in either order of the company's formats.
  company.Device("COREPORTS.PPN", 5, "trial.txt");
  r = company.Keys(kLedger, "PrcExec COTRIAL.PRC", "text:01-01-27\nEnter\ntext:12-12-27\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Out of Data"), std::string::npos) << r.err;
  const std::string trial = company.Read("trial.txt");
  EXPECT_NE(trial.find(kName), std::string::npos) << trial;
  EXPECT_NE(trial.find("Trial balance"), std::string::npos) << trial;

  // A customer, an item, a delivery note, the invoicing run and the invoice printed as a PDF,
  // with the billing lists: each names the company and none the demo's.
  company.Write("SALES.PRC",
                "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
                "NAME{3}='Viveros del Turia S.L.'\r\nTAXID{3}='B46000139'\r\nCOUNTRY{3}='ES'\r\n"
                "PAYMETH{3}='CO'\r\nVATCODE{3}='G'\r\nACCOUNT{3}='4300000001'\r\n"
                "RC_INSERT 'gacustomer'\r\n" +
                    BillingItemsProcedure({{"PLANT", "12.5"}}));
  ASSERT_EQ(company.Run(kBilling, {"/RUN:'PrcExec SALES.PRC'"}).exit_code, 0);
  r = company.Keys(kBilling, "LnManMain GADOCS;1,1,-1,-1,7",
                   "text:1\nEnter\ntext:05-05-27\nEnter\ntext:C00001\nEnter\ntext:PLANT\nEnter\n"
                   "text:Olive tree\nEnter\ntext:4\nEnter\ntext:12.50\nEnter\nCtrl+End\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  company.Write("input.txt",
                "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,06-06-27,01-01-27,12-12-27,0,\r\n");
  r = company.Run(kBilling, {"/INPUT:input.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(company.Read("GAlog.txt").find("1 invoice made: A 1"), std::string::npos)
      << company.Read("GAlog.txt");
  company.Device("GAREPORTS.PPN", 5, "invoice.pdf");
  r = company.Keys(kBilling, "PrcExec GAPRINTINV.PRC", "text:1\nEnter\ntext:A\nEnter\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string invoice =
      Tool("/usr/bin/pdftotext", {"-layout", company.work() + "/invoice.pdf", "-"});
  EXPECT_NE(invoice.find(kName), std::string::npos) << invoice;
  for (const char* line : {"NIF: B12345674", "Camino del Palmar 3", "46015 Val\xC3\xA8ncia"}) {
    EXPECT_NE(invoice.find(line), std::string::npos) << line << "\n" << invoice;
  }
  EXPECT_NE(invoice.find("Viveros del Turia"), std::string::npos) << invoice;
  // A company in Spain: its invoice's date and amounts as Spain writes them.
  EXPECT_NE(invoice.find("06/06/2027"), std::string::npos) << invoice;
  EXPECT_NE(invoice.find("60,50"), std::string::npos) << invoice;
  const char* const lists[] = {"customers.txt", "notes.txt", "register.txt", "invoices.txt"};
  for (int n = 1; n <= 4; ++n) company.Device("GAREPORTS.PPN", n, lists[n - 1]);
  company.Write(
      "LISTS.PRC",
      "REPORT 'GAREPORTS.PPN,1'\r\nREPORT 'GAREPORTS.PPN,2'\r\nREPORT 'GAREPORTS.PPN,4'\r\n");
  r = company.Run(kBilling, {"/RUN:'PrcExec LISTS.PRC'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& printed : {invoice, trial, company.Read("customers.txt"),
                                     company.Read("notes.txt"), company.Read("invoices.txt")}) {
    EXPECT_NE(printed.find(kName), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Almendra"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("ALMENDRA"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("B46123451"), std::string::npos) << printed;
  }
}

// A company asked on no terminal: every value it needs is given, and a wrong one is refused with
// what is wrong, before anything is made.
TEST(NewCompanyTest, WrongValuesAreRefusedAndNothingIsMade) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* said;
  } cases[] = {
      {{"--tax-id", "B12345674"}, 2, "give --name (or run on a terminal to be asked)"},
      {{"--name", kName}, 2, "give --tax-id"},
      {{"--name", kName, "--tax-id", "B12345670"},
       3,
       "Tax id B12345670 is not valid: its check digit should be 4"},
      {{"--name", kName, "--tax-id", "12345678A"},
       3,
       "Tax id 12345678A is not valid: its check letter should be Z"},
      {{"--name", kName, "--tax-id", "B12345674", "--country", "Spain"},
       3,
       "the country is its two-letter code"},
      {{"--name", kName, "--tax-id", "B12345674", "--year", "27"},
       3,
       "the year is written with four digits"},
      {{"--name", std::string(41, 'x'), "--tax-id", "B12345674"}, 3, "longer than 40"},
      {{"--name", "Huerta \xE2\x82\xAC", "--tax-id", "B12345674"}, 3, "cannot keep"},
      {{"--name", kName, "--tax-id", "B12345674", "--colour", "green"},
       2,
       "unknown option --colour"},
      {{"--name", kName, "--tax-id"}, 2, "--tax-id wants a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    Company company;
    const ProgramResult r = company.Make(kLedger, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(company.root() + "/share/orvendal"));
    EXPECT_FALSE(std::filesystem::exists(company.root() + "/config/orvendal"));
  }
  // A folder that already holds files is never used, and what it holds is kept.
  Company company;
  company.Write("mine.txt", "kept");
  const ProgramResult r =
      company.Make(kLedger, {"--name", kName, "--tax-id", "B12345674", "--data", "."});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("already holds files: give another folder with --data"), std::string::npos)
      << r.err;
  EXPECT_EQ(company.Read("mine.txt"), "kept");
  EXPECT_FALSE(company.Has("QNCLCUSR.DAT"));
}

// Without --data the company's folder is its name as a folder name under XDG_DATA_HOME.
TEST(NewCompanyTest, ItsFolderIsNamedAfterItUnderTheUsersData) {
  Company company;
  // The application is named as for any start (an installed program finds it beside itself).
  const ProgramResult r =
      company.Make(kBilling, {"--name", "Vivers d'\xC3\x80lvar S.L.", "--tax-id", "B12345674",
                              "--country", "es", "/DPATH:'" + company.apps() + "'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string folder = company.root() + "/share/orvendal/vivers-d-alvar-s-l";
  EXPECT_TRUE(std::filesystem::exists(folder + "/gacompany.FD")) << r.out;
  std::ifstream record(folder + "/QNCLCUSR.DAT", std::ios::binary);
  std::stringstream text;
  text << record.rdbuf();
  // A name holding a quote is kept in the other quote.
  EXPECT_NE(text.str().find("COMPANY$=\"Vivers d'\xC0"
                            "lvar S.L.\"\r\n"),
            std::string::npos)
      << text.str();
}

// The ledger's third parties and its company file check a tax id as it is typed, as billing's
// customers do: a wrong check digit is refused, saying which it should be, and nothing is stored.
TEST(NewCompanyTest, TheLedgersThirdPartiesCheckTheirTaxIds) {
  Company company;
  ASSERT_EQ(
      company.Make(kLedger, {"--name", kName, "--tax-id", "B12345674", "--data", "."}).exit_code,
      0);
  ProgramResult r = company.Keys(kLedger, "MantMain COSCREEN;5,5,-1,-1,5",
                                 "click:3001\ntext:T00001\nEnter\ntext:Viveros del Turia\nEnter\n"
                                 "text:B46000130\nEnter\nEnter\n");
  EXPECT_NE(r.err.find("Tax id B46000130 is not valid: its check digit should be 9"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(ReadRecordFields(company, "cothird", "6,40,15,40,30,5,2,10,1,34", "1:6").empty());
  r = company.Keys(kLedger, "MantMain COSCREEN;5,5,-1,-1,5",
                   "click:3001\ntext:T00001\nEnter\ntext:Viveros del Turia\nEnter\n"
                   "text:B46000139\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto third = ReadRecordFields(company, "cothird", "6,40,15,40,30,5,2,10,1,34", "1:6");
  ASSERT_EQ(third.size(), 1u) << r.err;
  EXPECT_EQ(third[0][2], "B46000139");
}

// A supplier or a customer added in the ledger's third parties without a sub-account gets the
// next free one of its group, and the chart gains it, named after it, once the third party is
// saved; a sub-account typed by hand is made too, one the chart has is left as it is, and a
// third party of another kind makes none.
TEST(NewCompanyTest, ThirdPartiesMakeTheirSubAccounts) {
  Company company;
  ASSERT_EQ(
      company.Make(kLedger, {"--name", kName, "--tax-id", "B12345674", "--data", "."}).exit_code,
      0);
  const auto add = [&](const std::string& code, const std::string& name, const std::string& account,
                       const std::string& kind) {
    return company.Keys(kLedger, "MantMain COSCREEN;5,5,-1,-1,5",
                        "click:3001\ntext:" + code + "\nEnter\ntext:" + name +
                            "\nEnter\ntext:B46000139\nEnter\nEnter\nEnter\nEnter\nEnter\n" +
                            (account.empty() ? "" : "text:" + account + "\n") +
                            "Enter\ntext:" + kind + "\nEnter\nCtrl+End\n");
  };
  struct Case {
    const char* code;
    const char* name;
    const char* account;  // typed; empty: left for the kind to fill
    const char* kind;
    const char* expected;  // the third party's sub-account
  } cases[] = {
      {"P00001", "Riegos Levante S.A.", "", "S", "4000000001"},
      {"P00002", "Semillas del Sur S.L.", "", "S", "4000000002"},
      {"C00001", "Floristeria Ruzafa", "", "C", "4300000001"},
      {"C00002", "Vivero Paterna", "4300000040", "C", "4300000040"},
      {"C00003", "Vivero Paterna (tienda)", "4300000040", "C", "4300000040"},
      {"O00001", "Notaria Colon", "", "O", ""},
  };
  for (const Case& c : cases) {
    const ProgramResult r = add(c.code, c.name, c.account, c.kind);
    ASSERT_EQ(r.exit_code, 0) << c.code << "\n" << r.err;
  }
  std::map<std::string, std::string> thirds;
  for (const auto& t : ReadRecordFields(company, "cothird", "6,40,15,40,30,5,2,10,1,34", "1:6"))
    thirds[t[0]] = t[7];
  std::map<std::string, std::string> accounts;
  for (const auto& a : ReadRecordFields(company, "coaccount", "10,40,14,14,4,1", "1:10"))
    accounts[a[0]] = a[1] + "|" + a[4];
  for (const Case& c : cases) EXPECT_EQ(thirds[c.code], c.expected) << c.code;
  EXPECT_EQ(accounts["4000000001"], "Riegos Levante S.A.|400");
  EXPECT_EQ(accounts["4000000002"], "Semillas del Sur S.L.|400");
  EXPECT_EQ(accounts["4300000001"], "Floristeria Ruzafa|430");
  EXPECT_EQ(accounts["4300000040"], "Vivero Paterna|430");  // the second left it as it was
}

// Tools, New company: its form asks the company's values and refuses a tax id whose check digit
// is wrong; confirmed, the company's folder and record are made, and billing, started there,
// makes its books.
TEST(NewCompanyTest, TheToolsMenuMakesOneToo) {
  Company company;
  const std::string folder = company.root() + "/second";
  company.Write("keys.txt",
                "text:Huerta Nueva S.L.\nEnter\nEnter\ntext:B12345670\nEnter\nEnter\n"
                "text:B12345674\nEnter\ntext:Camino del Palmar 3\nEnter\ntext:46015\n"
                "Enter\ntext:Valencia\nEnter\ntext:2027\nEnter\ntext:" +
                    folder + "\nEnter\n");
  std::map<std::string, std::string> env = company.User();
  env["ORVENDAL_KEYS"] = "keys.txt";
  ProgramResult r = company.Run(kLedger, {"/RUN:'AcceptRun COFORMS,2'"}, env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("B12345670"), std::string::npos) << r.err;  // said refused
  EXPECT_NE(r.err.find(std::string(kName) + " is ready in " + folder), std::string::npos) << r.err;
  std::ifstream record(folder + "/QNCLCUSR.DAT", std::ios::binary);
  std::stringstream text;
  text << record.rdbuf();
  EXPECT_NE(text.str().find("TAXID$='B12345674'\r\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("FIRSTYEAR=2027\r\n"), std::string::npos) << text.str();
  ProgramRun billing;
  billing.args = {"/DPATH:'" + company.apps() + "'", "/RUN:'ExpEval X=1'"};
  billing.env = {{"ORVENDAL_HOST", "headless"}};
  billing.folder = folder;
  r = RunProgram(kBilling, billing);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "/gacompany.FD"));
  // A second company in the same folder is refused, and the first stays.
  r = company.Run(kLedger, {"/RUN:'AcceptRun COFORMS,2'"}, env);
  EXPECT_NE(r.err.find("already holds files"), std::string::npos) << r.err;
}

// The bundled applications serve any company: no demo name, tax id, address or bank account in
// them; the accounts a definition posts to are written once, in the settings and the template.
TEST(NewCompanyTest, TheApplicationsHoldNothingOfTheDemo) {
  const std::set<std::string> account_files = {"COCLCFIX.DAT", "COCHART_ES.CSV", "GAVAT_ES.CSV"};
  for (const char* program : {"ledger", "billing"}) {
    for (const auto& entry : std::filesystem::directory_iterator(
             engine::testing::ProgramSources(program).string() + "/app")) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      const std::string text = bytes.str();
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      for (const char* demo : {"Almendra", "ALMENDRA", "Almendro", "B46123451",
                               "ES6621000418401234567891", " Valencia"}) {
        EXPECT_EQ(text.find(demo), std::string::npos) << demo;
      }
      if (account_files.count(name)) continue;
      for (const char* account :
           {"7000000000", "6000000000", "4770000000", "4720000000", "1290000000", "5720000000"}) {
        EXPECT_EQ(text.find(account), std::string::npos) << account;
      }
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
