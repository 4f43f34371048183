// What billing refuses and what it fills in, on a copy of its demo, as a user types it: a
// customer, the company or a bank account whose tax id, name, IBAN or customer is wrong; a
// delivery note or an invoice whose customer or item does not exist (as the field is left, and as
// the whole document is saved); an item's description, price and VAT filling its line (and an
// invoice's customer its name and tax id) only when the code changed. Every refusal names what is
// wrong in the user's words and leaves the data files as they were; the demo's own identifiers
// pass python-stdnum.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kCustomers[] = "MantMain GASCREEN;3,3,-1,-1,3";
constexpr char kBankAccounts[] = "MantMain GASCREEN;13,13,-1,-1,13";
constexpr char kCompany[] = "MantMain GASCREEN;1,1,-1,-1,1";
constexpr char kNotes[] = "LnManMain GADOCS;1,1,-1,-1,7";
constexpr char kInvoices[] = "LnManMain GADOCS;2,2,-1,-1,14";

// Each data file with its field widths and the keys the independent reader holds it to.
struct DataFile {
  const char* name;
  const char* widths;
  const char* keys;
  std::vector<size_t> compared;  // the fields a refusal must leave as they were
};
const DataFile kCompanyFile{"gacompany", "2,40,15,40,30,5,2,34,3", "1:2", {0, 1, 2, 6, 7}};
const DataFile kCustomerFile{
    "gacustomer", "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14", "1:6,7:40,47:15", {0, 1, 2, 7}};
const DataFile kBankFile{"gabank", "6,2,34,4,4,2,10,20", "1:6+7:2", {0, 1, 2}};
const DataFile kNoteFile{"gadnote",
                         "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
                         "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4",
                         {0, 1, 3, 4}};
const DataFile kInvoiceFile{"gainvoice",
                            "8,1,4,8,6,40,15,2,8,10,40,10,12,5,2,5,12,12,12",
                            "1:8+9:1+10:4,22:6+14:8,14:8+1:8+9:1",
                            {0, 1, 2, 4, 9}};

// Billing's demo, made as the demo target makes it (GASETUP.INP on the bundled application).
class Shop : public AppFolder {
 public:
  Shop() : AppFolder("") {
    const fs::path source(ORVENDAL_SOURCE_DIR);
    CopyBundledApp("billing", apps());
    fs::copy(source / "billing" / "demo", work(), fs::copy_options::recursive);
    const ProgramResult r = Run(kBilling, {"/INPUT:GASETUP.INP"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // A task run as its menu option runs it, answered by the keys.
  ProgramResult Task(const std::string& task, const std::string& keys) const {
    Write("keys.txt", keys);
    fs::remove(fs::path(work()) / "screens.txt");
    const ProgramResult r =
        Run(kBilling, {"/RUN:'" + task + "'"},
            {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
    EXPECT_EQ(r.exit_code, 0) << task << ": " << r.err;
    EXPECT_EQ(r.signal, 0) << task;
    return r;
  }
  std::vector<std::vector<std::string>> Records(const DataFile& file) const {
    return ReadRecordFields(*this, file.name, file.widths, file.keys);
  }
  // Each record's fields that a refusal leaves alone, joined ("C00001|Ferreteria ...").
  std::vector<std::string> Compared(const DataFile& file) const {
    std::vector<std::string> out;
    for (const auto& r : Records(file)) {
      std::string text;
      for (const size_t i : file.compared) text += (i < r.size() ? r[i] : "") + "|";
      out.push_back(text);
    }
    return out;
  }
  // The records whose first field is `key`.
  std::vector<std::vector<std::string>> RecordsOf(const DataFile& file,
                                                  const std::string& key) const {
    std::vector<std::vector<std::string>> found;
    for (const auto& r : Records(file)) {
      if (!r.empty() && r[0] == key) found.push_back(r);
    }
    return found;
  }
  std::string Screens() const { return Has("screens.txt") ? Read("screens.txt") : ""; }
};

// The messages a run showed (headless, each is also written to standard error as "title: text").
std::vector<std::string> Messages(const ProgramResult& r) {
  std::vector<std::string> found;
  const std::string mark = "Please check: ";
  for (size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1)) {
    const size_t start = at + mark.size();
    found.push_back(r.err.substr(start, r.err.find('\n', start) - start));
  }
  return found;
}

struct Refusal {
  const char* what;
  const char* task;
  const DataFile* file;
  std::string keys;
  const char* message;
};

// New records and changes typed into the Files windows, each refused with its reason, the file
// left as it was. A refusal's message is dismissed (Enter), the changes given up (Esc, Yes).
TEST(BillingChecksTest, FilesRefuseWhatIsWrongAndSaveNothing) {
  Shop shop;
  const std::string give_up = "Enter\nEsc\ntext:Y\n";
  const Refusal cases[] = {
      {"a customer's tax id with a wrong check digit, as it is left", kCustomers, &kCustomerFile,
       "click:3001\ntext:C00099\nEnter\ntext:Prueba S.L.\nEnter\ntext:B12345678\nEnter\n" + give_up,
       "Tax id B12345678 is not valid: its check digit should be 4"},
      {"a customer with only a code, saved at once", kCustomers, &kCustomerFile,
       "click:3001\ntext:C00098\nCtrl+End\n" + give_up, "The name is missing"},
      {"a customer without a tax id, saved from its name", kCustomers, &kCustomerFile,
       "click:3001\ntext:C00097\nEnter\ntext:Prueba S.L.\nCtrl+End\n" + give_up,
       "The tax id is missing"},
      {"a NIF with the wrong letter", kCustomers, &kCustomerFile,
       "click:3001\ntext:C00096\nEnter\ntext:Ana Prueba\nEnter\ntext:12345678A\nEnter\n" + give_up,
       "Tax id 12345678A is not valid: its check letter should be Z"},
      {"a foreign tax id without the customer's country", kCustomers, &kCustomerFile,
       "click:3001\ntext:C00095\nEnter\ntext:Jardins de Lyon\nEnter\ntext:FR40303265045\nEnter\n"
       "Ctrl+End\n" +
           give_up,
       "Tax id FR40303265045 is not a Spanish NIF, NIE or CIF: fill in the country when it is not "
       "Spain"},
      {"a company with only a code", kCompany, &kCompanyFile,
       "click:3001\ntext:02\nCtrl+End\n" + give_up, "The name is missing"},
      {"a company without a tax id", kCompany, &kCompanyFile,
       "click:3001\ntext:02\nEnter\ntext:Otra S.L.\nCtrl+End\n" + give_up, "The tax id is missing"},
      {"the company's tax id changed to a wrong one", kCompany, &kCompanyFile,
       "Enter\nEnter\ntext:B46123456\nCtrl+End\n" + give_up,
       "Tax id B46123456 is not valid: its check digit should be 1"},
      {"the company's IBAN changed to wrong check digits", kCompany, &kCompanyFile,
       "Enter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\ntext:ES7621000418401234567891\n"
       "Ctrl+End\n" +
           give_up,
       "IBAN ES7621000418401234567891 is not valid: its check digits should be 66"},
      {"a bank account of a customer that does not exist", kBankAccounts, &kBankFile,
       "click:3001\ntext:C99999\nEnter\n" + give_up, "Customer C99999 does not exist"},
      {"a bank account whose IBAN was never typed", kBankAccounts, &kBankFile,
       "click:3001\ntext:C00004\nEnter\ntext:1\nCtrl+End\n" + give_up, "The IBAN is missing"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = shop.Compared(*c.file);
    ASSERT_FALSE(before.empty());
    const ProgramResult r = shop.Task(c.task, c.keys);
    ASSERT_FALSE(Messages(r).empty()) << r.err;
    EXPECT_EQ(Messages(r).front(), c.message) << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    EXPECT_EQ(shop.Compared(*c.file), before);
  }
}

// What passes: a customer abroad with its country, a good IBAN; a record as it was read is
// browsed past whatever it holds (data from before the checks), and is refused only once changed;
// in the index area a key typed to find a record is no value to check.
TEST(BillingChecksTest, WhatIsRightIsSavedAndOldRecordsCanBeBrowsed) {
  Shop shop;
  shop.Task(kCustomers,
            "click:3001\ntext:C00095\nEnter\ntext:Jardins de Lyon\nEnter\ntext:FR40303265045\n"
            "Enter\nEnter\nEnter\nEnter\nEnter\ntext:FR\nCtrl+End\n");
  const auto lyon = shop.RecordsOf(kCustomerFile, "C00095");
  ASSERT_EQ(lyon.size(), 1u);
  EXPECT_EQ(lyon[0][2] + "|" + lyon[0][7], "FR40303265045|FR");
  shop.Task(kBankAccounts,
            "click:3001\ntext:C00004\nEnter\ntext:1\nEnter\ntext:ES91 2100 0418 4502 0005 1332\n"
            "Ctrl+End\n");
  const auto account = shop.RecordsOf(kBankFile, "C00004");
  ASSERT_EQ(account.size(), 1u);
  EXPECT_EQ(account[0][2], "ES91 2100 0418 4502 0005 1332");

  // A customer written before the checks, with a tax id that fails them.
  shop.Write("OLD.PRC",
             "FILESELECT 'gacustomer'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00090'\r\n"
             "NAME{3}='Old Customer'\r\nTAXID{3}='B12345678'\r\nRC_INSERT 'gacustomer'\r\n");
  ASSERT_EQ(shop.Run(kBilling, {"/RUN:'PrcExec OLD.PRC'"}).exit_code, 0);
  ProgramResult r = shop.Task(kCustomers, "Ctrl+PgDn\nPgUp\nPgDn\nPgUp\n");
  EXPECT_TRUE(Messages(r).empty()) << r.err;
  r = shop.Task(kCustomers, "text:C00090\nEnter\ntext:Old Customer S.L.\nCtrl+End\n" +
                                std::string("Enter\nEsc\ntext:Y\n"));
  ASSERT_EQ(Messages(r).size(), 1u) << r.err;
  EXPECT_EQ(Messages(r)[0], "Tax id B12345678 is not valid: its check digit should be 4");
  EXPECT_EQ(shop.RecordsOf(kCustomerFile, "C00090").at(0)[1], "Old Customer");

  // The bank accounts' index area: "C0" finds the nearest account, refused as nothing.
  r = shop.Task(kBankAccounts, "text:C0\nEnter\n");
  EXPECT_TRUE(Messages(r).empty()) << r.err;
  EXPECT_NE(shop.Screens().find("ES8021000418424502000513"), std::string::npos);
}

// Delivery notes and invoices: a customer or an item that does not exist is refused as its field
// is left, and a line's item once more as the document is saved (the line left upwards, unchecked);
// no record of the document is written.
TEST(BillingChecksTest, DocumentsRefuseUnknownCustomersAndItems) {
  Shop shop;
  struct DocumentRefusal {
    const char* what;
    const char* task;
    const DataFile* file;
    const char* key;
    std::string keys;
    const char* message;
  };
  const std::string note = "text:1100\nEnter\ntext:03-20-26\nEnter\n";
  const std::string invoice = "text:900\nEnter\ntext:A\nEnter\ntext:03-20-26\nEnter\n";
  const DocumentRefusal cases[] = {
      {"a note for a customer that does not exist", kNotes, &kNoteFile, "1100",
       note + "text:C99999\nEnter\nEnter\n", "Customer C99999 does not exist"},
      {"a note with an item that does not exist", kNotes, &kNoteFile, "1100",
       note + "text:C00001\nEnter\ntext:NOSUCH\nEnter\nEnter\n", "Item NOSUCH does not exist"},
      {"a note whose unknown item is left upwards and saved", kNotes, &kNoteFile, "1100",
       note + "text:C00001\nEnter\ntext:HOSE-25\nEnter\nEnter\ntext:20\nEnter\nEnter\n"
              "text:NOSUCH\nUp\nCtrl+End\nEnter\n",
       "Line 2: Item NOSUCH does not exist"},
      {"an invoice for a customer that does not exist", kInvoices, &kInvoiceFile, "900",
       invoice + "text:C99999\nEnter\nEnter\n", "Customer C99999 does not exist"},
      {"an invoice with an item that does not exist", kInvoices, &kInvoiceFile, "900",
       invoice + "text:C00001\nEnter\nEnter\nEnter\ntext:NOSUCH\nEnter\nEnter\n",
       "Item NOSUCH does not exist"},
  };
  for (const DocumentRefusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = shop.Compared(*c.file);
    const ProgramResult r = shop.Task(c.task, c.keys);
    ASSERT_FALSE(Messages(r).empty()) << r.err;
    EXPECT_EQ(Messages(r).front(), c.message) << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    EXPECT_TRUE(shop.RecordsOf(*c.file, c.key).empty());
    EXPECT_EQ(shop.Compared(*c.file), before);
  }
}

// An item typed on a line fills its description, price and VAT (a note's VAT code, an invoice's
// rate); what the user typed over it stays, and stays when the same code is typed again; another
// code fills the line anew. An invoice's customer fills its name and tax id. A description longer
// than its column shows (24 on a note, 15 on an invoice) is kept whole as the line is passed.
TEST(BillingChecksTest, AnItemFillsItsLineWhenItsCodeChanges) {
  Shop shop;
  shop.Task(kNotes,
            "text:1100\nEnter\ntext:03-20-26\nEnter\ntext:C00001\nEnter\n"
            "text:HOSE-25\nEnter\nEnter\ntext:20\nEnter\nEnter\n"
            "text:FERT-NPK\nEnter\ntext:Fertiliser, special blend\nEnter\ntext:2\nEnter\nEnter\n"
            "Ctrl+End\n");
  // Note lines: note, line, date, customer, item, description, quantity, price, discount, VAT
  // code, amount ...
  const auto Lines = [&shop]() {
    std::map<std::string, std::string> lines;
    for (const auto& f : shop.RecordsOf(kNoteFile, "1100")) {
      if (f[1] != "0") lines[f[1]] = f[4] + "|" + f[5] + "|" + f[7] + "|" + f[9] + "|" + f[10];
    }
    return lines;
  };
  EXPECT_EQ(Lines(), (std::map<std::string, std::string>{
                         {"1", "HOSE-25|Garden hose 25 m|29.9|G|598"},
                         {"2", "FERT-NPK|Fertiliser, special blend|24.5|R|49"}}));

  // Line 2's code typed again keeps its description; line 1 takes another item's.
  shop.Task(kNotes,
            "text:1100\nEnter\nEnter\nEnter\nDown\ntext:FERT-NPK\nEnter\nUp\n"
            "text:SPR-ROT\nEnter\nCtrl+End\n");
  EXPECT_EQ(Lines(), (std::map<std::string, std::string>{
                         {"1", "SPR-ROT|Rotary sprinkler|13.4|G|268"},
                         {"2", "FERT-NPK|Fertiliser, special blend|24.5|R|49"}}));

  // An invoice: the customer's name and tax id, the item's description, price and VAT rate.
  shop.Task(kInvoices,
            "text:900\nEnter\ntext:A\nEnter\ntext:03-20-26\nEnter\ntext:C00003\nEnter\nEnter\n"
            "Enter\ntext:SEED-TOM\nEnter\nEnter\ntext:10\nEnter\nEnter\nEnter\nEnter\nCtrl+End\n");
  std::vector<std::string> header;
  std::vector<std::string> line;
  for (const auto& f : shop.RecordsOf(kInvoiceFile, "900")) {
    (f[2] == "0" ? header : line) = f;
  }
  ASSERT_FALSE(header.empty());
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(header[5] + "|" + header[6], "Bricolaje Albufera S.A.|A46000030");
  // Item, description, quantity, price, discount, VAT code, rate, base.
  EXPECT_EQ(
      line[9] + "|" + line[10] + "|" + line[11] + "|" + line[12] + "|" + line[15] + "|" + line[16],
      "SEED-TOM|Tomato seeds, 1 envelope|10|2.2|4|22");
}

// The demo's company, customers, bank accounts and the ledger's third parties: every tax id and
// IBAN passes python-stdnum, and the ledger knows billing's customers by the same tax ids.
TEST(BillingChecksTest, TheDemosIdentifiersAreValid) {
  Shop shop;
  std::string ids;
  std::map<std::string, std::string> customers;
  for (const auto& c : shop.Records(kCompanyFile)) ids += "nif " + c[2] + "\niban " + c[7] + "\n";
  for (const auto& c : shop.Records(kCustomerFile)) {
    ids += "nif " + c[2] + "\n";
    customers[c[0]] = c[2];
  }
  for (const auto& b : shop.Records(kBankFile)) ids += "iban " + b[2] + "\n";
  EXPECT_EQ(customers.size(), 12u);
  // The ledger's third parties (its demo sources): code, name, tax id, ...
  std::ifstream third(std::string(ORVENDAL_SOURCE_DIR) + "/ledger/demo/COTHIRD.CSV");
  size_t parties = 0;
  for (std::string line; std::getline(third, line);) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else if (c != '\r') {
        field += c;
      }
    }
    fields.push_back(field);
    if (fields.size() < 3) continue;
    ++parties;
    ids += "nif " + fields[2] + "\n";
    if (customers.count(fields[0])) {
      EXPECT_EQ(fields[2], customers[fields[0]]) << fields[0];
    }
  }
  EXPECT_EQ(parties, customers.size() + 4);  // and the four suppliers
  shop.Write("ids.txt", ids);
  ProgramRun run;
  run.args = {"-c",
              "import sys\nfrom stdnum.es import nif\nfrom stdnum import iban\n"
              "bad = [l for l in open(sys.argv[1]).read().split('\\n') if l and not "
              "(nif if l.split()[0] == 'nif' else iban).is_valid(l.split()[1])]\n"
              "print(bad)\nsys.exit(1 if bad else 0)\n",
              shop.work() + "/ids.txt"};
  const ProgramResult checked = RunProgram("/usr/bin/python3", run);
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_GT(ids.size(), 300u);
}

}  // namespace
}  // namespace orvendal::e2e
