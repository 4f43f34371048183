// The bundled company in both programs: billing's demo is set up as the build sets it up (January
// and February invoiced, March's notes waiting), the ledger's demo books hold billing's invoices
// as journal entries, and an invoice made in billing reaches the ledger's journal through
// billing's export and the ledger's registration, once, as one balanced entry, which hledger reads
// back from the ledger's own hledger export.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

// A journal entry as accounts and their amounts, debits positive and credits negative.
using Postings = std::map<std::string, int64_t>;

// Both demo folders, set up from the bundled applications and their readable sources.
class Company {
 public:
  Company() {
    const fs::path source(ORVENDAL_SOURCE_DIR);
    for (const auto& [folder, name] :
         {std::pair{&billing, "billing"}, std::pair{&ledger, "ledger"}}) {
      CopyBundledApp(name, folder->apps());
      fs::copy(source / name / "demo", folder->work(), fs::copy_options::recursive);
    }
    const ProgramResult b = billing.Run(kBilling, {"/INPUT:GASETUP.INP"});
    EXPECT_EQ(b.exit_code, 0) << b.err;
    const ProgramResult l = ledger.Run(kLedger, {"/RUN:'PrcExec COSETUP.PRC'"});
    EXPECT_EQ(l.exit_code, 0) << l.err;
  }

  // Billing's invoices as the ledger must register them, by document ("A-0007"): the customer's
  // account debited with the total, sales credited with the bases, the output VAT account of each
  // rate (billing's VAT types name it) credited with its VAT.
  std::map<std::string, Postings> Invoices() const {
    std::map<std::string, std::string> account_of, vat_account;
    for (const auto& c :
         ReadRecordFields(billing, "gacustomer", "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14",
                          "1:6,7:40,47:15")) {
      account_of[c[0]] = c[15];
    }
    for (const auto& v : ReadRecordFields(billing, "gavat", "2,20,5,5,10", "1:2")) {
      vat_account[std::to_string(CentsOf(v[2]))] = v[4];
    }
    std::map<std::string, Postings> invoices;
    for (const auto& g :
         ReadRecordFields(billing, "garegis", "8,1,4,8,6,15,40,5,12,12,12,12", "1:8+9:1+10:4")) {
      std::string number = g[0];
      number.insert(0, 4 - std::min<size_t>(4, number.size()), '0');
      Postings& p = invoices[g[1] + "-" + number];
      p[account_of[g[4]]] += CentsOf(g[11]);
      p["7000000000"] -= CentsOf(g[8]);
      p[vat_account[std::to_string(CentsOf(g[7]))]] -= CentsOf(g[9]);
    }
    return invoices;
  }

  // The ledger's sale-invoice entries (type SI) by document; `entries` counts each document's
  // entries.
  std::map<std::string, Postings> Registered(
      std::map<std::string, std::set<std::string>>* entries) const {
    std::map<std::string, Postings> registered;
    for (const auto& f : JournalOnDisk(ledger)) {
      if (f[3] != "SI") continue;
      (*entries)[f[8]].insert(f[0] + "/" + f[1]);
      Postings& p = registered[f[8]];
      if (!f[4].empty()) p[f[4]] += CentsOf(f[6]);
      if (!f[5].empty()) p[f[5]] -= CentsOf(f[6]);
    }
    return registered;
  }

  // Runs the ledger's registration of billing's export; its message box answered.
  ProgramResult Register(const std::string& faults = "") const {
    ledger.Write("ledger_invoices.csv", billing.Read("ledger_invoices.csv"));
    ledger.Write("keys.txt", "Enter\n");
    std::map<std::string, std::string> env = {{"ORVENDAL_KEYS", "keys.txt"}};
    if (!faults.empty()) env["ORVENDAL_FAULTS"] = faults;
    return ledger.Run(kLedger, {"/RUN:'PrcExec COBILLING.PRC'"}, env);
  }
  // March invoiced in billing and exported for the ledger.
  void InvoiceMarch() const {
    billing.Write("input.txt",
                  "AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,03-31-26,03-01-26,03-31-26,0,\r\n");
    EXPECT_EQ(billing.Run(kBilling, {"/INPUT:input.txt"}).exit_code, 0);
    const ProgramResult exported = billing.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"});
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
  }

  AppFolder billing{""};
  AppFolder ledger{""};
};

// Every billing invoice is one balanced entry of the ledger with billing's figures.
void ExpectRegisteredOnce(const Company& company) {
  const auto invoices = company.Invoices();
  std::map<std::string, std::set<std::string>> entries;
  const auto registered = company.Registered(&entries);
  ASSERT_FALSE(invoices.empty());
  for (const auto& [document, postings] : invoices) {
    SCOPED_TRACE(document);
    EXPECT_EQ(entries[document].size(), 1u);
    EXPECT_EQ(registered.count(document) ? registered.at(document) : Postings{}, postings);
    int64_t sum = 0;
    for (const auto& [account, cents] : postings) sum += cents;
    EXPECT_EQ(sum, 0);
  }
}

TEST(CompanyTest, BillingsInvoicesAreRegisteredInTheLedgerOnce) {
  Company company;
  // Billing's demo: January and February invoiced, March waiting.
  std::set<std::string> waiting_months, invoiced_months;
  for (const auto& n :
       ReadRecordFields(company.billing, "gadnote", "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
                        "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4")) {
    if (CentsOf(n[1]) == 0) continue;
    (n[11] == "1" ? invoiced_months : waiting_months).insert(n[2].substr(0, 6));
  }
  EXPECT_EQ(invoiced_months, (std::set<std::string>{"202601", "202602"}));
  EXPECT_EQ(waiting_months, (std::set<std::string>{"202603"}));
  // The ledger's demo books hold those invoices already.
  ExpectRegisteredOnce(company);
  const size_t before = company.Invoices().size();

  // March invoiced in billing, exported, registered in the ledger; the earlier ones not again.
  company.InvoiceMarch();
  const size_t march = company.Invoices().size() - before;
  ASSERT_GT(march, 0u);
  const ProgramResult registered = company.Register();
  EXPECT_EQ(registered.exit_code, 0) << registered.err;
  EXPECT_NE(registered.err.find(std::to_string(march) + " invoice"), std::string::npos)
      << registered.err;
  ExpectRegisteredOnce(company);
  ExpectBooksInOrder(company.ledger);

  // Imported again: nothing changes.
  const std::string journal = company.ledger.Read("cojournal.FD");
  const ProgramResult again = company.Register();
  EXPECT_NE(again.err.find("No new invoice registered."), std::string::npos) << again.err;
  EXPECT_EQ(company.ledger.Read("cojournal.FD"), journal);

  // hledger reads the ledger's own export: every entry balances, and each invoice's postings are
  // billing's figures.
  ASSERT_EQ(company.ledger.Run(kLedger, {"/RUN:'PrcExec COHLEDGER.PRC'"}).exit_code, 0);
  const std::string books = company.ledger.work() + "/books.journal";
  ProgramRun check;
  check.args = {"-f", books, "check"};
  const ProgramResult checked = RunProgram("/usr/bin/hledger", check);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  for (const auto& [document, postings] : company.Invoices()) {
    SCOPED_TRACE(document);
    ProgramRun balance;
    balance.args = {"-f", books, "balance", "--flat",
                    "-O", "csv", "-N",      "desc:^Invoice " + document + " "};
    Postings seen;
    std::istringstream lines(RunProgram("/usr/bin/hledger", balance).out);
    for (std::string line; std::getline(lines, line);) {
      const size_t comma = line.find(',');
      if (comma == std::string::npos || line.rfind("\"account\"", 0) == 0) continue;
      seen[line.substr(1, comma - 2)] = CentsOf(line.substr(comma + 1));
    }
    EXPECT_EQ(seen, postings);
  }
}

// A failing write at any point of a registration leaves every invoice whole in the journal or not
// there at all, and the next registration finishes the rest, each invoice once. An entry written
// whose lines were not marked in cobilling is found in the journal and not written again.
TEST(CompanyTest, AFailedWriteLeavesNoInvoiceHalfRegistered) {
  Company company;
  company.InvoiceMarch();
  const auto invoices = company.Invoices();
  // The ledger's data files before the registration, put back before each run.
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(company.ledger.work())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".FD") || name.ends_with(".DIR")) before[name] = company.ledger.Read(name);
  }
  company.ledger.Write("OPEN.PRC",
                       "FILESELECT 'coaccount;4,cobalance;4,cojournal;4,cobilling;4'\r\n");
  int faults = 0;
  for (int n = 1; n <= 200; n += 6) {
    SCOPED_TRACE("write " + std::to_string(n));
    for (const auto& [name, bytes] : before) company.ledger.Write(name, bytes);
    const ProgramResult r = company.Register("write:" + std::to_string(n));
    if (r.err.find("could not be written") != std::string::npos) ++faults;
    // The next start puts back what was left unfinished; opening the files brings their indexes
    // up to date.
    ASSERT_EQ(company.ledger.Run(kLedger, {"/RUN:'PrcExec OPEN.PRC'"}).exit_code, 0);
    std::map<std::string, std::set<std::string>> entries;
    for (const auto& [document, postings] : company.Registered(&entries)) {
      SCOPED_TRACE(document);
      EXPECT_EQ(entries[document].size(), 1u);
      EXPECT_EQ(postings, invoices.at(document));
    }
  }
  EXPECT_GT(faults, 0);  // some runs failed inside an invoice's entry
  // A run that failed part-way, then one that finishes the rest.
  for (const auto& [name, bytes] : before) company.ledger.Write(name, bytes);
  (void)company.Register("write:" + std::to_string(faults));
  const ProgramResult r = company.Register();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectRegisteredOnce(company);

  // The staged lines lost, the journal keeps the entries: a new import marks them, writes none.
  std::filesystem::remove(std::filesystem::path(company.ledger.work()) / "cobilling.FD");
  std::filesystem::remove(std::filesystem::path(company.ledger.work()) / "cobilling.DIR");
  const std::string journal = company.ledger.Read("cojournal.FD");
  const ProgramResult again = company.Register();
  EXPECT_NE(again.err.find("No new invoice registered."), std::string::npos) << again.err;
  EXPECT_EQ(company.ledger.Read("cojournal.FD"), journal);
  ExpectRegisteredOnce(company);
}

// The path a user took: March invoiced without a first number (the series' next numbers, never
// 0), a second run finding nothing left to invoice; in the ledger, the journal used first (an
// entry left unbalanced, a line deleted), then the registration from the menu. Every invoice
// billing exported is in the journal with its amounts, once, and every balance is the sum of its
// lines.
TEST(CompanyTest, InvoicesReachTheLedgerWhateverTheSessionDidBefore) {
  Company company;
  const size_t before = company.Invoices().size();
  company.billing.Write("input.txt",
                        "AcceptRun GAINVRUN;1,1,-1,-1\r\n,A,03-31-26,03-01-26,03-31-26,0,\r\n");
  ProgramResult run = company.billing.Run(kBilling, {"/INPUT:input.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const size_t march = company.Invoices().size() - before;
  ASSERT_GT(march, 0u);
  EXPECT_NE(run.err.find(std::to_string(march) + " invoices made: A 14 to A " +
                         std::to_string(13 + march) + ","),
            std::string::npos)
      << run.err;
  EXPECT_EQ(company.Invoices().count("A-0000"), 0u);
  for (const auto& series : ReadRecordFields(company.billing, "gaseries", "1,30,8,4", "1:1")) {
    if (series[0] == "A") {
      EXPECT_EQ(series[2], std::to_string(13 + march));
    }
  }
  // Run again: the notes are invoiced, nothing is made twice.
  run = company.billing.Run(kBilling, {"/INPUT:input.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("No invoice made"), std::string::npos) << run.err;
  EXPECT_EQ(company.Invoices().size(), before + march);
  ASSERT_EQ(company.billing.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"}).exit_code, 0);

  company.ledger.Write("ledger_invoices.csv", company.billing.Read("ledger_invoices.csv"));
  company.ledger.Write(
      "keys.txt",
      "F10\ntext:Journal\nEnter\nEnter\n"
      "text:03-31-26\nEnter\ntext:901\nEnter\n"
      "text:5720000001\nEnter\nEnter\ntext:75\nEnter\ntext:First\nEnter\ntext:y\n"
      "Up\nF8\ntext:y\n"
      "text:5720000001\nEnter\nEnter\ntext:100\nEnter\ntext:Unbalanced\nEnter\ntext:y\n"
      "Esc\ntext:y\nEsc\n"
      "F10\ntext:Journal\nEnter\ntext:Register billing\nEnter\nEnter\n");
  const ProgramResult registered = company.ledger.Run(kLedger, {}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(registered.exit_code, 0) << registered.err;
  EXPECT_NE(registered.err.find(std::to_string(march) + " invoices registered"), std::string::npos)
      << registered.err;
  ExpectRegisteredOnce(company);
  ExpectBooksInOrder(company.ledger);
}

// An invoice whose customer's account lies outside the customers' group and is missing from the
// chart waits, named with its reason, until the account is made.
TEST(CompanyTest, AnInvoiceWhoseAccountIsMissingWaitsUntilTheAccountExists) {
  Company company;
  ASSERT_EQ(company.billing.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"}).exit_code, 0);
  company.billing.Write(
      "ledger_invoices.csv",
      "901,\"A\",2100,\"20260315\",\"C00099\",\"4409999999\",\"B46999999\",\"New customer\","
      "21,100,21,121\r\n");
  const ProgramResult refused = company.Register();
  EXPECT_EQ(refused.exit_code, 0) << refused.err;
  EXPECT_NE(refused.err.find("1 invoice was not registered and waits for a later import:"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("A-0901 of 03-15-26: account 4409999999 is not in the chart"),
            std::string::npos)
      << refused.err;
  std::map<std::string, std::set<std::string>> entries;
  EXPECT_EQ(company.Registered(&entries).count("A-0901"), 0u);

  // Once the account is in the chart, the waiting invoice is registered.
  company.ledger.Write("ACCOUNT.PRC",
                       "FILESELECT 'coaccount'\r\nX=FILELOCATE('NEW';8)\r\nCODE{8}='4409999999'\r\n"
                       "NAME{8}='New customer'\r\nGROUP{8}='440'\r\nRC_INSERT 'coaccount'\r\n");
  ASSERT_EQ(company.ledger.Run(kLedger, {"/RUN:'PrcExec ACCOUNT.PRC'"}).exit_code, 0);
  const ProgramResult registered = company.Register();
  EXPECT_NE(registered.err.find("1 invoice registered (121.00 in total)."), std::string::npos)
      << registered.err;
  const auto journal = company.Registered(&entries);
  ASSERT_EQ(journal.count("A-0901"), 1u);
  EXPECT_EQ(journal.at("A-0901"),
            (Postings{{"4409999999", 12100}, {"7000000000", -10000}, {"4770000000", -2100}}));
}

// A new customer's first invoice makes its sub-account of the customers' group (430), named after
// the customer, and is registered at once.
TEST(CompanyTest, ANewCustomersFirstInvoiceMakesItsSubAccount) {
  Company company;
  ASSERT_EQ(company.billing.Run(kBilling, {"/RUN:'PrcExec GALEDGER.PRC'"}).exit_code, 0);
  company.billing.Write(
      "ledger_invoices.csv",
      "901,\"A\",2100,\"20260315\",\"C00099\",\"4309999999\",\"B46999999\",\"New customer\","
      "21,100,21,121\r\n");
  const ProgramResult registered = company.Register();
  EXPECT_NE(registered.err.find("1 invoice registered (121.00 in total)."), std::string::npos)
      << registered.err;
  std::map<std::string, std::set<std::string>> entries;
  const auto journal = company.Registered(&entries);
  ASSERT_EQ(journal.count("A-0901"), 1u);
  EXPECT_EQ(journal.at("A-0901"),
            (Postings{{"4309999999", 12100}, {"7000000000", -10000}, {"4770000000", -2100}}));
  std::string account;
  for (const auto& a : ReadRecordFields(company.ledger, "coaccount", "10,40,14,14,4,1", "1:10")) {
    if (a[0] == "4309999999") account = a[1] + "|" + a[4];
  }
  EXPECT_EQ(account, "New customer|430");
  ExpectBooksInOrder(company.ledger);
}

}  // namespace
}  // namespace orvendal::e2e
