// The reports of the bundled applications, run as their menus run them (a report definition of
// the application, or its procedure), on data typed or made by procedures: billing's customer
// list and delivery-note list, the delivery note printed when it is saved in print mode, the
// ledger's journal listing and the ledger of an account; every report of both programs printed
// as a PDF from the demo books, each page headed by the company, the period and its number, with
// whole account and customer names; the reports of books that hold no entry yet. Text files are
// read as they are; PDFs with qpdf, pdftotext and pdfimages (the company's header image on every
// page).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

// A bundled application in a fresh folder, its report definitions sent to the devices given.
class Bundled : public AppFolder {
 public:
  explicit Bundled(const char* program) : AppFolder("") {
    CopyBundledApp(program, apps());
    CopyDemoCompany(program, work());
  }
  void Devices(const std::string& reports, const std::vector<std::string>& devices) const {
    std::string definition = ReadApp(reports);
    for (size_t i = 0; i < devices.size(); ++i) {
      definition += " " + std::to_string(i + 1) + " DEVICE$='" + devices[i] + "'\r\n";
    }
    WriteApp(reports, definition);
  }
  ProgramResult Keys(const std::string& program, const std::string& task,
                     const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(program, {"/RUN:'" + task + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }
};

// The size of the image on each page of a PDF.
std::vector<std::string> PageImages(const std::string& pdf) {
  std::vector<std::string> images;
  std::istringstream lines(Tool("/usr/bin/pdfimages", {"-list", pdf}));
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;
    std::istringstream fields(line);
    std::string page, number, type, width, height;
    fields >> page >> number >> type >> width >> height;
    images.push_back(width + "x" + height);
  }
  return images;
}

// The text of one line of a text file that holds `mark`.
std::string LineWith(const std::string& text, const std::string& mark) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) return "(no line with " + mark + ")";
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\r', at) - start);
}

TEST(BundledReportsTest, BillingListsItsCustomersAndNotesAndPrintsANoteWhenSaved) {
  Bundled shop("billing");
  shop.Devices("GAREPORTS.PPN", {"customers.txt /LP:66", "notes.pdf /LP:66"});
  shop.Write("SETUP.PRC",
             "FILESELECT 'gacustomer;4'\r\n"
             "X=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\nNAME{3}='Ferreteria Norte'\r\n"
             "CITY{3}='Valencia'\r\nADDRESS{3}='Av. del Puerto 120'\r\nZIP{3}='46023'\r\n"
             "TAXID{3}='B46000014'\r\nRC_INSERT 'gacustomer'\r\n"
             "X=FILELOCATE('NEW';3)\r\nCODE{3}='C00002'\r\nNAME{3}='Jardines del Turia'\r\n"
             "CITY{3}='Paterna'\r\nRC_INSERT 'gacustomer'\r\n" +
                 BillingItemsProcedure({{"BOLT"}, {"NUT"}, {"WASH"}}));
  ASSERT_EQ(shop.Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  // Notes 1001 (two lines) and 1002 (one line); the first saved in print mode (F5) on a file.
  std::string definition = shop.ReadApp("GADOCS.PPN");
  shop.WriteApp("GADOCS.PPN", definition + " 1 DEVICE$='note.txt /LP:66'\r\n");
  std::string keys = "F5\ntext:1001\nEnter\nEnter\ntext:C00001\nEnter\n";
  for (const char* line : {"BOLT\nEnter\ntext:Bolts M8\nEnter\ntext:10\nEnter\ntext:0.25",
                           "NUT\nEnter\ntext:Nuts M8\nEnter\ntext:20\nEnter\ntext:0.10"}) {
    keys += std::string("text:") + line + "\nEnter\n";
  }
  keys +=
      "Ctrl+End\nF5\ntext:1002\nEnter\nEnter\ntext:C00002\nEnter\n"
      "text:WASH\nEnter\ntext:Washers\nEnter\ntext:100\nEnter\ntext:0.02\nEnter\nCtrl+End\n";
  ProgramResult r = shop.Keys(kBilling, "LnManMain GADOCS;1,1,-1,-1,7", keys);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Only the note saved in print mode was printed: its header, lines and total, in Spanish for a
  // customer in Spain, with the customer's name, tax id and address in the envelope's window
  // (from column 41).
  // The note is UTF-8: the window's column is counted in characters.
  const std::string note = shop.Read("note.txt");
  EXPECT_NE(LineWith(note, "ALBAR\xC3\x81N").find("ALBAR"), std::string::npos) << note;
  EXPECT_NE(LineWith(note, "Albar\xC3\xA1n n\xC2\xBA:").find("1001"), std::string::npos) << note;
  for (const char* block :
       {"Ferreteria Norte", "NIF: B46000014", "Av. del Puerto 120", "46023 Valencia"}) {
    const std::string line = LineWith(note, block);
    EXPECT_EQ(Characters(line.substr(0, line.find(block))), 40u) << block << "\n" << note;
  }
  EXPECT_NE(LineWith(note, "BOLT").find("2.50"), std::string::npos) << note;
  EXPECT_NE(LineWith(note, "NUT").find("2.00"), std::string::npos) << note;
  EXPECT_NE(LineWith(note, "Total").find("4.50"), std::string::npos) << note;
  EXPECT_EQ(note.find("WASH"), std::string::npos) << note;

  shop.Write("REPORTS.PRC", "REPORT 'GAREPORTS.PPN,1'\r\nREPORT 'GAREPORTS.PPN,2'\r\n");
  r = shop.Run(kBilling, {"/RUN:'PrcExec REPORTS.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string customers = shop.Read("customers.txt");
  EXPECT_NE(LineWith(customers, "C00001").find("Ferreteria Norte"), std::string::npos) << customers;
  EXPECT_NE(LineWith(customers, "C00002").find("Paterna"), std::string::npos) << customers;
  // The balances the notes left (4.50 and 2.00) add up under the list.
  EXPECT_NE(LineWith(customers, "Total balance").find("6.50"), std::string::npos) << customers;

  const std::string pdf = shop.work() + "/notes.pdf";
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_NE(text.find("Almendra Supplies S.L."), std::string::npos) << text;
  EXPECT_NE(text.find("WASH"), std::string::npos) << text;
  EXPECT_NE(text.find("6.50"), std::string::npos) << text;
  const std::vector<std::string> images = PageImages(pdf);
  ASSERT_FALSE(images.empty());
  for (const std::string& image : images) EXPECT_EQ(image, "460x56");
}

TEST(BundledReportsTest, TheLedgerListsItsJournalAndTheLedgerOfAnAccount) {
  Bundled books("ledger");
  LoadDemoChart(books);
  books.Devices("COREPORTS.PPN", {"journal.txt /LP:66", "ledger.pdf /LP:66"});
  // Two balanced entries, each line confirmed as it is left.
  std::string keys;
  const struct {
    const char* date;
    const char* entry;
    std::vector<std::vector<const char*>> lines;  // debit, credit, amount, concept
  } entries[] = {
      {"01-31-26",
       "1",
       {{"4300000001", "", "121", "Invoice 1"},
        {"", "7000000000", "100", "Sale"},
        {"", "4770000000", "21", "VAT"}}},
      {"02-28-26",
       "2",
       {{"5720000001", "", "121", "Collected"}, {"", "4300000001", "121", "Invoice 1"}}},
  };
  for (const auto& e : entries) {
    keys += std::string("text:") + e.date + "\nEnter\ntext:" + e.entry + "\nEnter\n";
    for (const auto& l : e.lines) {
      for (const char* value : l) keys += std::string("text:") + value + "\nEnter\n";
      keys += "text:Y\n";
    }
    keys += "Ctrl+End\n";
  }
  ProgramResult r = books.Keys(kLedger, "LnNavMain CODOCS;1,1,-1,-1,9", keys);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = books.Run(kLedger, {"/RUN:'PrcExec COJOURNAL.PRC'"});  // the menu's Journal listing
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string journal = books.Read("journal.txt");
  EXPECT_EQ(journal.find("does not balance by"), std::string::npos) << journal;
  EXPECT_NE(LineWith(journal, "Entries that do not balance").find(" none"), std::string::npos)
      << journal;
  EXPECT_NE(LineWith(journal, "Sale").find("7000000000"), std::string::npos) << journal;
  EXPECT_NE(LineWith(journal, "Collected").find("02-28-26"), std::string::npos) << journal;
  EXPECT_NE(LineWith(journal, "Total of the lines").find("484.00"), std::string::npos) << journal;

  // The ledger of 4300000001, the account typed into its procedure's window.
  r = books.Keys(kLedger, "PrcExec COLEDGER.PRC", "text:4300000001\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string pdf = books.work() + "/ledger.pdf";
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  // The heading names the account, its code and name going on after the heading's words.
  EXPECT_NE(text.find("Ledger of account 4300000001 Ferreteria Norte S.L."), std::string::npos)
      << text;
  EXPECT_EQ(text.find("Sale"), std::string::npos) << text;  // another account's line
  std::istringstream lines(text);
  std::string line, totals;
  while (std::getline(lines, line)) {
    if (line.find("Totals") != std::string::npos) totals = line;
  }
  std::istringstream amounts(totals);
  std::string word, debit, credit;
  amounts >> word >> debit >> credit;
  EXPECT_EQ(debit + " " + credit, "121.00 121.00") << text;
  EXPECT_EQ(PageImages(pdf), (std::vector<std::string>{"460x56"}));
}

// An entry whose debits and credits differ, brought in by the journal's import, is never taken
// silently: the import names it, and the journal listing marks it under its last line with its
// difference (worked out here from the imported lines) and counts it; balanced entries are not
// marked.
TEST(BundledReportsTest, TheJournalListingMarksAnEntryThatDoesNotBalance) {
  Bundled books("ledger");
  LoadDemoChart(books);  // the import takes only lines that post to accounts of the chart
  books.Devices("COREPORTS.PPN", {"journal.txt /LP:66"});
  struct Line {
    const char *date, *entry, *line, *debit, *credit, *amount, *what;
  };
  const Line lines[] = {
      {"20260105", "1", "1", "4300000001", "", "121", "Invoice A-1"},
      {"20260105", "1", "2", "", "7000000000", "100", "Invoice A-1"},
      {"20260105", "1", "3", "", "4770000000", "21", "Invoice A-1"},
      {"20260106", "2", "1", "6000000000", "", "50", "Goods"},
      {"20260106", "2", "2", "", "4000000001", "45.50", "Goods"},  // 4.50 short
      {"20260107", "3", "1", "5720000001", "4300000001", "121", "Collected"},
      {"20260108", "4", "1", "", "5720000001", "12.25", "Fee without debit"},  // all credit
  };
  std::string csv;
  std::map<std::string, long> cents;  // debits less credits of each entry
  std::map<std::string, std::string> last;
  for (const Line& l : lines) {
    csv += std::string(l.date) + "," + l.entry + "," + l.line + ",," + l.debit + "," + l.credit +
           "," + l.amount + ",\"" + l.what + "\",\r\n";
    const long amount = std::lround(std::stod(l.amount) * 100);
    long& d = cents[std::string(l.date) + "/" + l.entry];
    if (*l.debit) d += amount;
    if (*l.credit) d -= amount;
    last[std::string(l.date) + "/" + l.entry] = l.what;
  }
  books.Write("journal.csv", csv);
  ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec COJRNCSV.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Entries that do not balance: 2 (the first ends at 20260106/2/2)"),
            std::string::npos)
      << r.err;

  r = books.Run(kLedger, {"/RUN:'PrcExec COJOURNAL.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string journal = books.Read("journal.txt");
  std::vector<std::string> text;
  std::istringstream in(journal);
  for (std::string line; std::getline(in, line);) text.push_back(line);
  size_t marked = 0;
  for (const std::string& line : text)
    marked += line.find("does not balance by") != std::string::npos;
  // Under the last listed line of each entry, its marker with its difference, or nothing.
  for (const auto& [entry, label] : last) {
    SCOPED_TRACE(entry);
    size_t at = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i].find(label) != std::string::npos) at = i;
    }
    ASSERT_LT(at + 1, text.size()) << journal;
    const long d = cents[entry];
    const std::string& next = text[at + 1];
    EXPECT_EQ(next.find("does not balance by") != std::string::npos, d != 0) << journal;
    if (d != 0) {
      char amount[32];
      std::snprintf(amount, sizeof amount, " %s%ld.%02ld", d < 0 ? "-" : "", std::labs(d) / 100,
                    std::labs(d) % 100);
      EXPECT_NE(next.find(amount), std::string::npos) << next;
    }
  }
  EXPECT_EQ(marked, 2u) << journal;
  EXPECT_NE(LineWith(journal, "Entries that do not balance").find(" 2"), std::string::npos)
      << journal;
}

// The pages of a PDF as pdftotext lays them out, after it is found free of errors by qpdf.
std::vector<std::string> PdfPages(const std::string& pdf) {
  EXPECT_NE(Tool("/usr/bin/qpdf", {"--check", pdf}).find("No syntax or stream encoding errors"),
            std::string::npos)
      << pdf;
  std::vector<std::string> pages;
  std::istringstream text(Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"}));
  for (std::string page; std::getline(text, page, '\f');) {
    if (page.find_first_not_of(" \r\n") != std::string::npos) pages.push_back(page);
  }
  return pages;
}

// Whether a line of the text holds the parts in order, each after blanks, the last one followed
// by a blank or the end of the line (so that none is cut).
bool HasLine(const std::string& text, const std::vector<std::string>& parts) {
  for (size_t at = text.find(parts[0]); at != std::string::npos; at = text.find(parts[0], at + 1)) {
    size_t end = at + parts[0].size();
    bool all = true;
    for (size_t n = 1; all && n < parts.size(); ++n) {
      const size_t next = text.find_first_not_of(' ', end);
      all = next != end && next != std::string::npos &&
            text.compare(next, parts[n].size(), parts[n]) == 0;
      end = next + parts[n].size();
    }
    if (all && (end >= text.size() || text[end] == ' ' || text[end] == '\n')) return true;
  }
  return false;
}

// Every page of a printed report: the company with its tax id, the headings with the period,
// "Page n" (and "of" the number of pages when the document counts them first).
void ExpectHeadedPages(const std::string& name, const std::vector<std::string>& pages,
                       const std::string& company, const std::vector<std::string>& headings) {
  ASSERT_FALSE(pages.empty()) << name;
  const bool counted = pages[0].find("Page 1 of ") != std::string::npos;
  for (size_t n = 1; n <= pages.size(); ++n) {
    SCOPED_TRACE(name + ", page " + std::to_string(n));
    const std::string& page = pages[n - 1];
    EXPECT_NE(page.find(company), std::string::npos) << page;
    for (const std::string& heading : headings) {
      EXPECT_NE(page.find(heading), std::string::npos) << heading << "\n" << page;
    }
    const std::string number =
        "Page " + std::to_string(n) + (counted ? " of " + std::to_string(pages.size()) : "");
    const size_t at = page.find(number);
    ASSERT_NE(at, std::string::npos) << number << "\n" << page;
    const size_t after = at + number.size();
    EXPECT_TRUE(after == page.size() || !std::isdigit(static_cast<unsigned char>(page[after])))
        << page;
  }
}

// MM-DD-YY of a stored date, as the demo company shows dates.
std::string Shown(const std::string& date) {
  return date.substr(4, 2) + "-" + date.substr(6, 2) + "-" + date.substr(2, 2);
}

constexpr const char* kDemoCompany = "Almendra Supplies S.L. - B46123451";

TEST(BundledReportsTest, TheLedgersReportsPrintWholeNamesUnderHeadedNumberedPages) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  // An account whose name takes the whole of its field, with a balance in the year.
  const std::string longest = "Provisions for the repair of the trucks.";
  ASSERT_EQ(longest.size(), 40u);
  books.Write("LONGEST.PRC",
              "FILESELECT 'coaccount;4,cobalance;4'\r\n"
              "X=FILELOCATE('NEW';8)\r\nCODE{8}='1490000000'\r\nNAME{8}='" +
                  longest +
                  "'\r\nRC_INSERT 'coaccount'\r\n"
                  "X=FILELOCATE('NEW';10)\r\nACC.{10}='1490000000'\r\nDATE{10}='20260301'\r\n"
                  "P_EXPIRED{10}=12345.67\r\nRC_INSERT 'cobalance'\r\n");
  books.Task("PrcExec LONGEST.PRC", "");
  books.Devices("COREPORTS.PPN", {{1, "journal.pdf"},
                                  {2, "ledger.pdf"},
                                  {3, "balance.pdf"},
                                  {4, "profit.pdf"},
                                  {5, "trial.pdf"}});
  const std::string dates = "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n";
  books.Task("PrcExec COTRIAL.PRC", dates);
  books.Task("PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n");
  books.Task("PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n");
  books.Task("PrcExec COJOURNAL.PRC", "");

  // The journal's period runs from its first entry to its last, as the independent reader finds
  // them on disk; the names are the chart's on disk.
  const auto journal = JournalOnDisk(books);
  ASSERT_FALSE(journal.empty());
  std::string first = journal.front()[0], last = journal.front()[0];
  for (const auto& line : journal) {
    first = std::min(first, line[0]);
    last = std::max(last, line[0]);
  }
  const std::string period = "from " + Shown(first) + " to " + Shown(last);
  std::map<std::string, std::string> names;
  std::string longest_in_demo;
  for (const auto& a : ReadRecordFields(books, "coaccount", "10,40,14,14,4,1", "1:10")) {
    names[a[0]] = a[1];
    if (a[1].size() > longest_in_demo.size() && a[0] != "1490000000") longest_in_demo = a[1];
  }
  ASSERT_GT(longest_in_demo.size(), 24u);  // longer than the name column used to be

  const struct {
    const char* file;
    std::vector<std::string> headings;
  } reports[] = {
      {"trial.pdf", {"Trial balance from 01-01-26 to 12-31-26"}},
      {"ledger.pdf", {"Ledger of account 5720000001 " + names["5720000001"], "Entries " + period}},
      {"balance.pdf", {"Balance sheet at 12-31-26 (year from 01-01-26)"}},
      {"profit.pdf", {"Profit and loss account from 01-01-26 to 12-31-26"}},
      {"journal.pdf", {"Journal " + period}},
  };
  std::map<std::string, std::vector<std::string>> printed;
  for (const auto& report : reports) {
    const std::vector<std::string> pages = PdfPages(books.work() + "/" + report.file);
    ExpectHeadedPages(report.file, pages, kDemoCompany, report.headings);
    std::string all;
    for (const std::string& page : pages) all += page;
    EXPECT_TRUE(HasThousands(all, '.', ',')) << report.file << "\n" << all;
    printed[report.file] = pages;
  }
  EXPECT_GT(printed["journal.pdf"].size(), 1u);  // a listing over several pages
  std::string trial;
  for (const std::string& page : printed["trial.pdf"]) trial += page;
  for (const std::string& name : {longest, longest_in_demo}) {
    EXPECT_NE(trial.find(name), std::string::npos) << name << "\n" << trial;
  }
  // The bank's ledger shows each entry's whole concept, as the journal holds it.
  std::string ledger;
  for (const std::string& page : printed["ledger.pdf"]) ledger += page;
  size_t concepts = 0;
  for (const auto& line : journal) {
    if (line[4] != "5720000001" && line[5] != "5720000001") continue;
    EXPECT_NE(ledger.find(line[7]), std::string::npos) << line[7];
    concepts += line[7].size() > 16;  // longer than the concept column used to be
  }
  EXPECT_GT(concepts, 0u);
}

TEST(BundledReportsTest, BillingsListsPrintWholeCustomerNamesUnderHeadedNumberedPages) {
  Demo shop("billing", kBilling, "/INPUT:GASETUP.INP");
  shop.Devices("GAREPORTS.PPN", {{1, "customers.pdf"}, {3, "register.pdf"}});
  shop.Task("Report GAREPORTS.PPN,1", "");
  shop.Task("Report GAREPORTS.PPN,3", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n");
  const auto customers =
      ReadRecordFields(shop, "gacustomer", "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14", "1:6");
  const auto registry =
      ReadRecordFields(shop, "garegis", "8,1,4,8,6,15,40,5,12,12,12,12", "1:8+9:1+10:4");
  ASSERT_FALSE(customers.empty());

  const std::vector<std::string> list = PdfPages(shop.work() + "/customers.pdf");
  ExpectHeadedPages("customers.pdf", list, kDemoCompany, {"Customer list, balances at "});
  std::string all;
  for (const std::string& page : list) all += page;
  for (const auto& c : customers) {
    EXPECT_TRUE(HasLine(all, {c[0], c[1]})) << c[1] << "\n" << all;
  }

  // Each registry record of the quarter on its line under its number, with its customer's
  // whole name; the amounts grouped by thousands.
  const std::vector<std::string> pages = PdfPages(shop.work() + "/register.pdf");
  ExpectHeadedPages("register.pdf", pages, kDemoCompany,
                    {"VAT register of invoices issued from 01-01-26 to 03-31-26"});
  std::string register_text;
  for (const std::string& page : pages) register_text += page;
  EXPECT_TRUE(HasThousands(register_text, '.', ',')) << register_text;
  size_t listed = 0;
  for (const auto& r : registry) {
    if (r[3] < "20260101" || r[3] > "20260331") continue;
    ++listed;
    EXPECT_TRUE(HasLine(register_text, {Shown(r[3]), r[0], r[1], r[5], r[6]}))
        << r[0] << " " << r[6];
  }
  EXPECT_GT(listed, 0u);
}

// Books with a chart and no entry yet (a new company's): every report prints its headings and
// the company, and none says there is nothing to print; nor does the ledger of an account that
// is not in the chart.
TEST(BundledReportsTest, BooksWithoutEntriesPrintEveryReportWithItsHeadings) {
  Bundled books("ledger");
  LoadDemoChart(books);
  books.Devices("COREPORTS.PPN", {"journal.txt /LP:66", "ledger.txt /LP:66", "balance.txt /LP:66",
                                  "profit.txt /LP:66", "trial.txt /LP:66"});
  const struct {
    const char* task;
    const char* keys;
    const char* file;
    const char* heading;
  } reports[] = {
      {"PrcExec COJOURNAL.PRC", "", "journal.txt", "Journal no entries"},
      {"PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n", "ledger.txt",
       "Ledger of account 5720000001"},
      // An account the chart lacks: the ledger says so, and prints no line.
      {"PrcExec COLEDGER.PRC", "text:9999999999\nEnter\n", "ledger.txt",
       "Ledger of account 9999999999 (not in the chart)"},
      {"PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n", "balance.txt", "Balance sheet at"},
      {"PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n", "profit.txt",
       "Profit and loss account from"},
      {"PrcExec COTRIAL.PRC", "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n", "trial.txt",
       "Trial balance from 01-01-26 to 12-31-26"},
  };
  for (const auto& report : reports) {
    SCOPED_TRACE(report.file);
    const ProgramResult r = books.Keys(kLedger, report.task, report.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Out of Data"), std::string::npos) << r.err;
    ASSERT_TRUE(books.Has(report.file));
    const std::string text = books.Read(report.file);
    EXPECT_NE(text.find(kDemoCompany), std::string::npos) << text;
    EXPECT_NE(text.find(report.heading), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvendal::e2e
