// The reports of the bundled applications, run as their menus run them (a report definition of
// the application, or its procedure), on data typed or made by procedures: billing's customer
// list and delivery-note list, the delivery note printed when it is saved in print mode, the
// ledger's journal listing and the ledger of an account. Text files are read as they are; PDFs
// with qpdf, pdftotext and pdfimages (the company's header image on every page).
#include <gtest/gtest.h>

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
             "CITY{3}='Valencia'\r\nRC_INSERT 'gacustomer'\r\n"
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
  // Only the note saved in print mode was printed: its header, lines and total.
  const std::string note = shop.Read("note.txt");
  EXPECT_NE(LineWith(note, "DELIVERY NOTE").find("1001"), std::string::npos) << note;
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
  // The account's field stands at its column, after a heading now narrower than its columns.
  const size_t heading_at = text.find("Ledger of account");
  std::istringstream heading(
      heading_at == std::string::npos
          ? std::string()
          : text.substr(heading_at, text.find('\n', heading_at) - heading_at));
  std::string heading_words;
  for (std::string word; heading >> word;)
    heading_words += (heading_words.empty() ? "" : " ") + word;
  EXPECT_EQ(heading_words, "Ledger of account 4300000001") << text;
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

}  // namespace
}  // namespace orvendal::e2e
