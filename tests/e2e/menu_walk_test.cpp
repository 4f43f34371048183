// Every option of both bundled menus, chosen as a user would: with nothing typed afterwards (each
// window it opens is closed again), and on the demo's books with what a user types into it. None
// may end in an unavailable task, an internal error, an error box or a crash, nor show a window
// that reaches past the screen's edge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

// The options of a menu file: (menu and caption, task line) for every indented line.
std::vector<std::pair<std::string, std::string>> MenuOptions(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> options;
  std::string menu;
  size_t pos = 0;
  // Splits the text at each '\n'; a last line with no newline is still read, up to the end of the
  // text.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Drops a trailing '\r', so a menu file with CRLF endings parses the same as one with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A line not starting with a tab is a menu heading, kept for the options under it. Options
    // that come before any heading get an empty menu, as in " / Caption".
    if (line[0] != '\t') {
      menu = line;
      continue;
    }
    // The caption runs from after the tab to the first comma and the task is everything after it.
    // "\tTrial balance,PrcExec COTRIAL.PRC" under "Reports" gives ("Reports / Trial balance",
    // "PrcExec COTRIAL.PRC"). A caption therefore cannot hold a comma, a task can, and a line with
    // no comma is skipped.
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    options.emplace_back(menu + " / " + line.substr(1, comma - 1), line.substr(comma + 1));
  }
  return options;
}

TEST(MenuWalkTest, EveryOptionOfBothMenusRunsWithoutAnErrorOrACrash) {
  for (const ProgramCase& p : kBothPrograms) {
    AppFolder app("");
    const std::filesystem::path source = std::filesystem::path(ORVENDAL_SOURCE_DIR) / p.fixture;
    CopyBundledApp(p.fixture, app.apps());
    std::filesystem::copy(source / "demo", app.work(), std::filesystem::copy_options::recursive);
    // An empty key script: each option runs with nothing typed into it.
    app.Write("keys.txt", "");
    // The menu file's name is built from the first character of the program's prefix, so a prefix
    // starting with "G" reads "G2MENU.PMT".
    const auto options = MenuOptions(app.ReadApp(p.prefix.substr(0, 1) + "2MENU.PMT"));
    // Guards against a menu file that parses to almost nothing, which would let the walk pass
    // without testing anything.
    ASSERT_GT(options.size(), 10u) << p.fixture;
    for (const auto& [caption, task] : options) {
      SCOPED_TRACE(std::string(p.fixture) + ": " + caption + " (" + task + ")");
      // The task is placed between the single quotes of /RUN:'...', so a quote inside it would end
      // the argument early.
      ASSERT_EQ(task.find('\''), std::string::npos);
      // Cleared before each option so that rows cut at the edge are reported under the trace of
      // the option that showed them.
      app.Write("screens.txt", "");
      const ProgramResult r =
          app.Run(p.program, {"/RUN:'" + task + "'"},
                  {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      // Nothing the option shows reaches past the screen's edge.
      for (const std::string& row : RowsCutAtTheEdge(app.Read("screens.txt"))) {
        ADD_FAILURE() << "cut: " << row;
      }
      EXPECT_EQ(r.err.find("FEATUREREMOVED"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
      // A window closed asks in words what it means (it asked a bare "Cancel").
      EXPECT_EQ(r.err.find(": Cancel ["), std::string::npos) << r.err;
    }
  }
}

// A demo's folder set up as the first command sets it up, with the reports printing to text
// files instead of asking for a device.
class BuiltDemo : public AppFolder {
 public:
  // The order matters: the report definitions are extended before the setup runs, and the setup
  // runs once. Every option after that works on the same folder and sees what earlier options left
  // behind.
  BuiltDemo(const char* program, const std::string& binary, const std::string& setup,
            const char* reports, int report_count)
      : AppFolder(""), binary_(binary) {
    const std::filesystem::path source = std::filesystem::path(ORVENDAL_SOURCE_DIR) / program;
    CopyBundledApp(program, apps());
    std::filesystem::copy(source / "demo", work(), std::filesystem::copy_options::recursive);
    std::string definition = ReadApp(reports);
    // Appends a DEVICE$ entry for records 1 to report_count. With 5 it adds " 1
    // DEVICE$='report1.txt'" through " 5 DEVICE$='report5.txt'", so each report prints to its own
    // text file.
    for (int n = 1; n <= report_count; ++n) {
      definition += " " + std::to_string(n) + " DEVICE$='report" + std::to_string(n) + ".txt'\r\n";
    }
    WriteApp(reports, definition);
    // Runs either as a /RUN task or as an /INPUT script, whichever the caller passes.
    const ProgramResult r = Run(binary_, {setup});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Rewrites keys.txt on every call, so each option sees only its own keys.
  ProgramResult Option(const std::string& task, const std::string& keys) const {
    Write("keys.txt", keys);
    return Run(binary_, {"/RUN:'" + task + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  }

 private:
  // Kept so that Option can run the same program the constructor set up.
  std::string binary_;
};

struct Typed {
  const char* caption;  // the option, for the trace
  const char* task;
  const char* keys;
  const char* said;  // a text the run must show (what it did), or nothing
};

// The options run in the order listed on one demo. For example, "Check the books after the close"
// relies on "Close the year" having run just before it.
void WalkWithInput(const BuiltDemo& demo, const std::vector<Typed>& options) {
  for (const Typed& o : options) {
    SCOPED_TRACE(std::string(o.caption) + " (" + o.task + ")");
    const ProgramResult r = demo.Option(o.task, o.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Every run's error output is searched for each of these markers. The search is
    // case-sensitive, so "Error" does not also cover "Fatal error".
    for (const char* wrong : {"INTERNALERROR", "Fatal error", "Error", "Sanitizer"}) {
      EXPECT_EQ(r.err.find(wrong), std::string::npos) << r.err;
    }
    // An empty said string skips this check.
    if (*o.said) {
      EXPECT_NE(r.err.find(o.said), std::string::npos) << r.err;
    }
  }
}

TEST(MenuWalkTest, TheLedgersOptionsWorkOnItsDemoWithValidInput) {
  // COREPORTS.PPN gets five DEVICE$ entries, one for each of records 1 to 5.
  const BuiltDemo demo("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'", "COREPORTS.PPN", 5);
  WalkWithInput(
      demo,
      {{"Chart of accounts", "MantMain COSCREEN;8,8,-1,-1,8", "text:5720000001\nEnter\nEsc\nEsc\n",
        ""},
       {"Journal entries", "LnNavMain CODOCS;1,1,-1,-1,9",
        "text:01-01-26\nEnter\ntext:1\nEnter\nEsc\nEsc\n", ""},
       {"Register a sale invoice", "AcceptRun COENTRIES,2",
        "text:06-30-26\nEnter\nEnter\ntext:4300000001\nEnter\ntext:T-1\nEnter\ntext:100\nEnter\n"
        "text:21\nEnter\nEnter\n",
        "written."},
       {"Register a purchase invoice", "AcceptRun COENTRIES,3",
        "text:06-30-26\nEnter\nEnter\ntext:4000000001\nEnter\ntext:P-1\nEnter\ntext:200\nEnter\n"
        "text:21\nEnter\ntext:2\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nCtrl+End\nEnter\n",
        "written."},
       {"Register billing invoices", "PrcExec COBILLING.PRC", "Enter\n", ""},
       {"Journal listing", "PrcExec COJOURNAL.PRC", "", ""},
       {"Ledger of an account", "PrcExec COLEDGER.PRC", "text:5720000001\nEnter\n", ""},
       {"Trial balance", "PrcExec COTRIAL.PRC", "text:01-01-26\nEnter\ntext:12-31-26\nEnter\n", ""},
       {"Balance sheet and profit and loss", "PrcExec COBALANCE.PRC", "text:12-31-26\nEnter\n", ""},
       {"Journal for hledger", "PrcExec COHLEDGER.PRC", "", ""},
       {"Check the books", "PrcExec COCHECK.PRC", "Enter\n", "The books are in order"},
       {"Regenerate balances", "AcceptRun COYEAR,3", "Enter\nEnter\nEnter\n", ""},
       {"Close the year", "AcceptRun COYEAR,1",
        "Enter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\n",
        "Process completed"},
       {"Check the books after the close", "PrcExec COCHECK.PRC", "Enter\n",
        "The books are in order"},
       {"Reopen the year", "AcceptRun COYEAR,2", "Enter\nEnter\n", "Process completed"},
       {"Backup copy", "Copy 0", "Enter\nEnter\nEnter\n", ""},
       {"Export chart of accounts", "PrcExec COACCCSV.PRC", "Enter\n", ""},
       {"About", "Help About", "Enter\n", "Data folder: "}});
  EXPECT_TRUE(demo.Has("report5.txt"));  // the trial balance was printed
}

TEST(MenuWalkTest, BillingsOptionsWorkOnItsDemoWithValidInput) {
  // The billing demo is set up from an /INPUT script, not a /RUN task.
  const BuiltDemo demo("billing", kBilling, "/INPUT:GASETUP.INP", "GAREPORTS.PPN", 5);
  WalkWithInput(
      demo,
      {{"Customers", "MantMain GASCREEN;3,3,-1,-1,3", "text:C00001\nEnter\nEsc\nEsc\n", ""},
       {"Invoices", "LnManMain GADOCS;2,2,-1,-1,14", "text:1\nEnter\ntext:A\nEnter\nEsc\nEsc\n",
        ""},
       {"Payment schedule of 1 A",
        "AcceptRun GADOCS;3,3,-1,-1,,,,,EXEC$(\"PAYSETUP\";\"GADOCS.PRC\")",
        "text:1\nEnter\ntext:A\nEnter\nEnter\nCtrl+End\n", ""},
       {"Payment schedule of 13 A",
        "AcceptRun GADOCS;3,3,-1,-1,,,,,EXEC$(\"PAYSETUP\";\"GADOCS.PRC\")",
        "text:13\nEnter\ntext:A\nEnter\nEnter\nCtrl+End\n", ""},
       {"Invoicing run", "AcceptRun GAINVRUN;1,1,-1,-1",
        "Enter\ntext:A\nEnter\ntext:03-31-26\nEnter\ntext:03-01-26\nEnter\ntext:03-31-26\nEnter\n"
        "Enter\nEnter\nEnter\nEnter\n",
        "invoices made: A 14 to A "},
       {"Invoice list", "Report GAREPORTS.PPN,4", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n",
        ""},
       {"VAT register", "Report GAREPORTS.PPN,3", "text:01-01-26\nEnter\ntext:03-31-26\nEnter\n",
        ""},
       {"Print an invoice", "PrcExec GAPRINTINV.PRC", "text:14\nEnter\ntext:A\nEnter\n", ""},
       {"Export customers", "PrcExec GACUSTCSV.PRC", "Enter\n", ""},
       {"Export invoices for the ledger", "PrcExec GALEDGER.PRC", "Enter\n", ""}});
  // Checked after the whole walk, so the file may have been written by any option in the list.
  EXPECT_TRUE(demo.Has("ledger_invoices.csv"));
}

}  // namespace
}  // namespace orvendal::e2e
