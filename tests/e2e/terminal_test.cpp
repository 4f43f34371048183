// Both programs on a real terminal (a tmux pane), at 80 x 24 and larger: the menu opened and an
// option run, a message box answered, a progress window cancelled, the program closed with its
// confirmation; each screen the terminal showed is one the headless host dumps for the same
// keys. Also: a terminal too small and then resized, mouse clicks, the terminal given back when
// the program is ended by a signal or by a failed run, and a loop inside one expression cancelled
// from the progress window while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "terminal_support.h"
#include "tmux_session.h"

namespace orvendal::e2e {
namespace {

// A bundled application (app/ of the program's sources) laid out as the programs expect, with a
// first data file of three records so that its reorganisation has something to show.
class BundledApp {
 public:
  BundledApp(const std::string& sources, const std::string& dictionary) : folder_("") {
    CopyBundledApp(sources, folder_.apps());
    std::ifstream in(std::filesystem::path(folder_.apps()) / dictionary);
    std::string line;
    std::string name;
    size_t length = 0;
    while (std::getline(in, line)) {
      if (line.rfind("01**01", 0) == 0) name = line.substr(6, line.find_first_of("\r ") - 6);
      if (line.rfind("01 ", 0) == 0 && line.size() > 12) length += std::stoul(line.substr(9, 3));
    }
    for (char c : std::string("ABC")) records_ += std::string(length, c);
    data_file_ = name + ".FD";
    folder_.Write(data_file_, records_);
    run_state_ = dictionary.substr(0, 2) + "FSTAT.DAT";
  }
  const AppFolder& folder() const { return folder_; }
  const std::string& data_file() const { return data_file_; }
  const std::string& records() const { return records_; }
  const std::string& run_state() const { return run_state_; }

 private:
  AppFolder folder_;
  std::string data_file_;
  std::string records_;
  std::string run_state_;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TmuxProgram().empty()) << "tmux is needed (scripts/setup installs it)";
  }
};

TEST_F(TerminalTest, BothProgramsShowOnATerminalWhatTheHeadlessHostDumps) {
  const struct {
    const std::string* program;
    const char* sources;
    const char* dictionary;
    const char* title;
    const char* option;
    int columns, rows;
  } cases[] = {
      {&kLedger, "ledger", "CODICC.DAT", "Orvendal Accounts", "Chart of accounts", 80, 24},
      {&kBilling, "billing", "GADICC.DAT", "Orvendal Billing", "Customers", 100, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources);
    const std::vector<Step> steps = {
        {{}, std::string(" ") + c.title + "  |", ""},
        {{"F10"}, "[Files]", ""},
        {{"Enter"}, c.option, ""},
        // The file maintenance window of the first master file, empty: it opens ready for a new
        // record; Esc goes to the index area, and Esc from there closes it.
        {{"Enter"}, std::string("+- ") + c.option + " -", ""},
        {{"Escape"}, "Index search", ""},
        {{"Escape"}, "", std::string("+- ") + c.option + " -"},
        {{"F10", "T", "Enter"}, "Reorganise files", ""},
        // The data files by their captions.
        {{"Enter"}, "Choose a data file", ""},
        // The first table is picked and its reorganisation cancelled at once.
        {{"Enter", "Escape"}, "User Canceled", ""},
        {{"Enter"}, "", "User Canceled"},
        {{"Escape"}, "Close the program?", ""},
    };
    BundledApp terminal_app(c.sources, c.dictionary);
    Terminal terminal(c.columns, c.rows);
    ASSERT_TRUE(terminal.Start(terminal_app.folder(), *c.program)) << terminal.tmux().error();
    std::vector<std::string> seen;
    for (const Step& step : steps) seen.push_back(terminal.Do(step));
    terminal.tmux().Keys({"y"});
    EXPECT_EQ(terminal.tmux().WaitForExit(), 0) << terminal.Screen();
    // The terminal is given back: no alternate screen, a visible cursor, no mouse reports.
    EXPECT_EQ(terminal.tmux().Format("#{alternate_on}#{cursor_flag}#{mouse_any_flag}"), "010");
    // The cancelled reorganisation left the data as it was.
    const std::string& data = terminal_app.data_file();
    EXPECT_EQ(terminal_app.folder().Read(data), terminal_app.records());
    EXPECT_FALSE(terminal_app.folder().Has(data.substr(0, data.size() - 2) + "TMP"));
    EXPECT_EQ(terminal_app.folder().Read(terminal_app.run_state()), "0");

    BundledApp headless_app(c.sources, c.dictionary);
    std::vector<Step> all = steps;
    all.push_back({{"y"}, "", ""});
    int exit_code = -1;
    const std::vector<std::string> dumped =
        HeadlessScreens(headless_app.folder(), *c.program, all, &exit_code);
    EXPECT_EQ(exit_code, 0);
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_NE(std::find(dumped.begin(), dumped.end(), seen[i]), dumped.end())
          << "the terminal showed\n"
          << seen[i] << "which the headless host never dumped";
    }
  }
}

TEST_F(TerminalTest, ATerminalTooSmallSaysSoUntilItIsResizedAndAResizeRedraws) {
  BundledApp app("ledger", "CODICC.DAT");
  Terminal terminal(70, 20);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(terminal.Start(app.folder(), kLedger)) << tmux.error();
  ASSERT_TRUE(tmux.WaitFor("This terminal is 70 x 20.")) << Joined(tmux.Capture());
  EXPECT_TRUE(tmux.WaitFor("The program needs at least 80 x 24:"));
  terminal.Resize(80, 24);
  std::string screen = terminal.Do({{}, " Orvendal Accounts  |", "This terminal"});
  EXPECT_EQ(screen.rfind(" Files  Journal", 0), 0u) << screen;
  // Larger: the same screen, centred, and nothing beside it.
  terminal.Resize(96, 30);
  screen = terminal.Do({{"F10"}, "[Files]", ""});
  EXPECT_EQ(screen.rfind("[Files] Journal", 0), 0u) << screen;
  terminal.Do({{"Escape", "Escape"}, "Close the program?", "[Files]"});
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

// A press and a release of the first button at a cell (from 0), as an xterm reports them.
std::string MouseClick(int row, int column) {
  const std::string at = {static_cast<char>(32 + column + 1), static_cast<char>(32 + row + 1)};
  return "\033[M " + at + "\033[M#" + at;
}

// Where a text begins on the screen: its row and column.
std::pair<int, int> Place(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return {-1, -1};
  const size_t line_start = screen.rfind('\n', at);
  const int row = static_cast<int>(std::count(screen.begin(), screen.begin() + at, '\n'));
  const int column = static_cast<int>(line_start == std::string::npos ? at : at - line_start - 1);
  return {row, column};
}

TEST_F(TerminalTest, MouseClicksOpenMenusChooseItemsPickEntriesAndAnswerBoxes) {
  BundledApp app("ledger", "CODICC.DAT");
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(terminal.Start(app.folder(), kLedger)) << tmux.error();
  std::string screen = terminal.Do({{}, " Orvendal Accounts  |", ""});
  auto click = [&](const std::string& text, int times = 1) {
    const auto [row, column] = Place(screen, text);
    ASSERT_GE(row, 0) << "no \"" << text << "\" on\n" << screen;
    std::string clicks;
    for (int i = 0; i < times; ++i) clicks += MouseClick(row, column + 1);
    tmux.Literal(clicks);
  };
  click("Tools");
  screen = terminal.Do({{}, "Reorganise files", ""});
  EXPECT_NE(screen.find("[Tools]"), std::string::npos) << screen;
  click("Reorganise files");
  screen = terminal.Do({{}, "Choose a data file", "Reorganise files"});
  // A double click on the first data file (by its caption) picks it; its reorganisation runs to
  // the end.
  click(">Company", 2);
  screen = terminal.Do({{}, "Process completed successfully", "Choose a data file"});
  click("<OK>");
  screen = terminal.Do({{}, "", "Process completed"});
  EXPECT_EQ(app.folder().Read(app.data_file()), app.records());
  // The close confirmation answered No with a click: the program goes on.
  screen = terminal.Do({{"Escape"}, "[No]", ""});
  click("[No]");
  terminal.Do({{}, "", "Close the program"});
  terminal.Do({{"Escape"}, "Close the program", ""});
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalTest, ASignalEndsTheProgramWithTheTerminalGivenBack) {
  for (const char* signal : {"TERM", "INT"}) {
    SCOPED_TRACE(signal);
    BundledApp app("billing", "GADICC.DAT");
    Terminal terminal(80, 24);
    TmuxSession& tmux = terminal.tmux();
    // The shell reports how the program ended and the terminal settings it left behind.
    const std::string command = "sh -c 'echo $$ > pid; exec " + kBilling +
                                "'; echo \"ended $?\" > status; stty -a > settings; mv settings " +
                                "settings.txt";
    ASSERT_TRUE(terminal.Start(app.folder(), command)) << tmux.error();
    terminal.Do({{"F10", "Enter"}, "Customers", ""});
    ASSERT_EQ(tmux.Format("#{alternate_on}"), "1");
    const std::string pid = app.folder().Read("pid");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -" + std::string(signal) + " " + pid).c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!app.folder().Has("settings.txt") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(app.folder().Read("status"),
              std::string("ended ") + (std::string(signal) == "TERM" ? "143" : "130") + "\n");
    EXPECT_EQ(tmux.Format("#{alternate_on}#{cursor_flag}#{mouse_any_flag}"), "010");
    const std::string settings = app.folder().Read("settings.txt");
    EXPECT_NE(settings.find(" icanon "), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    EXPECT_EQ(Joined(tmux.Capture()).find("Customers"), std::string::npos);
  }
}

TEST_F(TerminalTest, AFailedRunEndsWithItsMessageAndTheTerminalGivenBack) {
  BundledApp app("ledger", "CODICC.DAT");
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  const std::string command = kLedger + " \"/RUN:'Bogus 1'\"; echo \"ended $?\" > status; " +
                              "stty -a > settings; mv settings settings.txt";
  ASSERT_TRUE(terminal.Start(app.folder(), command)) << tmux.error();
  terminal.Do({{}, "Process not defined", ""});
  tmux.Keys({"Enter"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!app.folder().Has("settings.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(app.folder().Read("status"), "ended 3\n");
  EXPECT_EQ(tmux.Format("#{alternate_on}#{cursor_flag}#{mouse_any_flag}"), "010");
  const std::string settings = app.folder().Read("settings.txt");
  EXPECT_NE(settings.find(" icanon "), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
}

TEST_F(TerminalTest, TheProgressWindowCancelsALoopInsideOneExpressionWhileItRuns) {
  BundledApp app("ledger", "CODICC.DAT");
  // Without the cancel the loop would run for hours: its limit is raised far out of reach.
  app.folder().WriteApp("ACUMLOOP.PRC",
                        "LOOP_LIMIT#=2000000000\r\n"
                        "WINPROG '',1\r\n"
                        "X=WRITE('looping.txt';-3;'x')\r\n"
                        "X=FN#ACUM(1;1)\r\n"
                        "X=WRITE('after.txt';-3;'x')\r\n");
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  const std::string command =
      kLedger +
      " \"/RUN:'PrcExec ACUMLOOP.PRC'\"; echo \"ended $?\" > status.tmp; mv status.tmp status";
  ASSERT_TRUE(terminal.Start(app.folder(), command)) << tmux.error();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!app.folder().Has("looping.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(app.folder().Has("looping.txt")) << terminal.Screen();
  // The statement after the write is the loop; it is running when the key comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  terminal.Do({{"Escape"}, "User Canceled", ""});
  tmux.Keys({"Enter"});
  const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!app.folder().Has("status") && std::chrono::steady_clock::now() < ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(app.folder().Read("status"), "ended 0\n");
  EXPECT_FALSE(app.folder().Has("after.txt"));
}

// The company settings of each bundled program: a form opened from the Tools menu, framed, with
// its labels, the fields' widths, its keys named and the cursor in the field being edited; values
// their checks refuse (a tax id with a wrong check digit, a month or rate out of range) are said
// so and kept out; the confirmed values reach the company's record, which both programs share,
// and the program's own settings stay in its per-user configuration.
TEST_F(TerminalTest, TheCompanySettingsFormIsFilledFromTheKeyboard) {
  const struct {
    const std::string* program;
    const char* sources;
    const char* dictionary;
    const char* own_label;
    const char* refused;
    const char* accepted;
    const char* configuration;
    const char* own_saved;
  } cases[] = {
      {&kLedger, "ledger", "CODICC.DAT", "First month of the year:", "13", "4", "COCLCUSR.DAT",
       "USER$='demo'\r\n"},
      {&kBilling, "billing", "GADICC.DAT", "Standard VAT rate %:", "120", "10", "GACLCUSR.DAT",
       "USER$='demo';VATRATE#=10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources);
    BundledApp app(c.sources, c.dictionary);
    app.folder().Write(c.configuration, "USER$='demo'\r\n");
    app.folder().Write("QNCLCUSR.DAT", "COMPANY$='Almendra Supplies S.L.'\r\nCURRENCY$='EUR'\r\n");
    Terminal terminal(80, 24);
    TmuxSession& tmux = terminal.tmux();
    ASSERT_TRUE(terminal.Start(app.folder(), *c.program)) << tmux.error();
    terminal.Do({{"F10", "T", "Enter"}, "Company settings", ""});
    const std::string form =
        terminal.Do({{"Down", "Down", "Down", "Enter"}, "+- Company settings -", ""});
    EXPECT_NE(form.find("Company name:Almendra Supplies S.L.____"), std::string::npos) << form;
    EXPECT_NE(form.find(std::string(c.own_label)), std::string::npos) << form;
    EXPECT_NE(form.find("Enter: next/OK  Esc: Cancel"), std::string::npos) << form;
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
    // The cursor stands in the first field, right of its label.
    const std::vector<std::string> pane = tmux.Capture();
    const int cursor_row = std::stoi(tmux.Format("#{cursor_y}"));
    ASSERT_LT(cursor_row, static_cast<int>(pane.size()));
    EXPECT_NE(pane[cursor_row].find("Company name:"), std::string::npos) << pane[cursor_row];
    tmux.Literal("Huerta Nueva S.L.");
    terminal.Do({{"Enter"}, "Company name:Huerta Nueva S.L.", ""});
    tmux.Literal("es");
    tmux.Keys({"Enter"});
    // A CIF whose control digit is wrong, then the right one.
    tmux.Literal("B12345670");
    terminal.Do({{"Enter"}, "Please check", ""});
    terminal.Do({{"Enter"}, "", "Please check"});
    tmux.Literal("B12345674");
    tmux.Keys({"Enter"});
    tmux.Literal("Camino del Palmar 3");
    tmux.Keys({"Enter"});
    tmux.Literal("46015");
    tmux.Keys({"Enter"});
    tmux.Literal("Valencia");
    // Phone, e-mail, registry, logo and bank account left empty; the currency kept.
    tmux.Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
    tmux.Literal(c.refused);
    terminal.Do({{"Enter"}, "Please check", ""});
    terminal.Do({{"Enter"}, "", "Please check"});
    tmux.Literal(c.accepted);
    tmux.Keys({"Enter"});
    tmux.Literal("ES");
    terminal.Do({{"Enter"}, "", "Company settings"});
    const std::string month = std::string(c.sources) == "ledger" ? "4" : "1";
    EXPECT_EQ(app.folder().Read("QNCLCUSR.DAT"),
              "COMPANY$='Huerta Nueva S.L.';TAXID$='B12345674';ADDRESS$='Camino del Palmar 3';"
              "POSTCODE$='46015';CITY$='Valencia';COUNTRY$='ES';PHONE$='';EMAIL$='';"
              "REGISTRY$='';LOGO$='';IBAN$='';CURRENCY$='EUR';FIRSTMONTH=" +
                  month + ";FIRSTYEAR=0;FORMATS$='ES';TEMPLATE$=''")
        << terminal.Screen();
    EXPECT_EQ(app.folder().Read(c.configuration), c.own_saved) << terminal.Screen();
    terminal.Do({{"Escape"}, "Close the program?", ""});
    tmux.Keys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
  }
}

// The maintenance of the first master file of each program from the Files menu, on a terminal: a
// new record typed and saved with Ctrl+End, another after Ctrl+N, the first and the last record
// reached by their keys, the window left with Esc; the record reaches the data
// file with its indexes, read back by the independent reader.
TEST_F(TerminalTest, AMasterFileIsMaintainedFromTheKeyboard) {
  const struct {
    const std::string* program;
    const char* sources;
    const char* dictionary;
    const char* file;
    const char* widths;
    const char* keys;
    const char* tax_id;  // typed after the name, when the file asks for one
    const char* record;
    const char* title;
  } cases[] = {
      {&kLedger, "ledger", "CODICC.DAT", "coaccount", "10,40,14,14,4,1", "1:10,11:40", "",
       "Bank||||", "Chart of accounts"},
      {&kBilling, "billing", "GADICC.DAT", "gacustomer",
       "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14", "1:6,7:40,47:15", "B46123451",
       "Bank|B46123451||||||||||||||", "Customers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources);
    BundledApp app(c.sources, c.dictionary);
    Terminal terminal(80, 24);
    TmuxSession& tmux = terminal.tmux();
    ASSERT_TRUE(terminal.Start(app.folder(), *c.program)) << tmux.error();
    terminal.Do({{"F10", "Enter"}, "[Files]", ""});
    const std::string window = terminal.Do({{"Enter"}, std::string("+- ") + c.title + " -", ""});
    EXPECT_NE(window.find("PgUp/PgDn"), std::string::npos) << window;
    EXPECT_NE(window.find("[Index 1]"), std::string::npos) << window;
    const auto name_and_tax_id = [&](const char* name) {
      tmux.Literal(name);
      if (*c.tax_id != '\0') {
        tmux.Keys({"Enter"});
        tmux.Literal(c.tax_id);
      }
    };
    tmux.Literal("572000");
    tmux.Keys({"Enter"});
    name_and_tax_id("Bank");
    // Saved as a new record: the window is ready for the next one, one record in the file.
    terminal.Do({{"C-End"}, "Modify  -/1", ""});
    // Ctrl+N starts another; Ctrl+PgUp and Ctrl+PgDn go to the first and the last record.
    tmux.Keys({"C-n"});
    tmux.Literal("430000");
    tmux.Keys({"Enter"});
    name_and_tax_id("Suppliers");
    terminal.Do({{"C-End"}, "Modify  -/2", ""});
    const std::string first = terminal.Do({{"C-PPage"}, "1/2", ""});
    EXPECT_NE(first.find("430000"), std::string::npos) << first;
    EXPECT_NE(terminal.Do({{"C-NPage"}, "2/2", ""}).find("572000"), std::string::npos);
    terminal.Do({{"Escape"}, "Index search", ""});
    terminal.Do({{"Escape"}, "", std::string("+- ") + c.title + " -"});
    terminal.Do({{"Escape"}, "Close the program?", ""});
    tmux.Keys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
    const std::map<std::string, std::string> records =
        ReadRecords(app.folder(), c.file, c.widths, c.keys);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.rbegin()->first.substr(0, 6), "572000");
    EXPECT_EQ(records.rbegin()->second, c.record);
  }
}

// Two users at one third party of the ledger's demo. The other user changes its name and city
// while this one types a new name: the save says so in a warning (never an error), what was typed
// stays on the screen, the other user's city comes in beside it, and saving again keeps both.
// Then the third parties' file is held busy by another user as this one saves: the wait is shown,
// and the save goes through when the file is let go.
TEST_F(TerminalTest, ASaveMeetingAnotherUserKeepsWhatWasTypedAndWaitsForABusyFile) {
  Demo books("ledger", kLedger, "/RUN:'PrcExec COSETUP.PRC'");
  const auto third = [&books] {
    for (const auto& r : ReadRecordFields(books, "cothird", "6,40,15,40,30,5,2,10,1,34", "1:6")) {
      if (r[0] == "C00001") return r[1] + "|" + r[4];
    }
    return std::string("missing");
  };
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(terminal.Start(books, kLedger + " \"/RUN:'MantMain COSCREEN;5,5,-1,-1,5'\""))
      << tmux.error();
  terminal.Do({{}, "+- Third parties -", ""});
  tmux.Literal("C00001");
  terminal.Do({{"Enter"}, "Name:Ferreteria Norte S.L.", ""});
  tmux.Literal("Ferreteria Norte A");
  terminal.Do({{}, "Name:Ferreteria Norte A", ""});

  books.Write("B.PRC",
              "FILESELECT 'cothird'\r\nX=FILEFIND('C00001';5;1)\r\nNAME{5}='Ferreteria Norte B'"
              "\r\nCITY{5}='Paterna'\r\nRC_WRITE 'cothird'\r\n");
  ASSERT_EQ(books.Run(kLedger, {"/RUN:'PrcExec B.PRC'"}).exit_code, 0);
  ASSERT_EQ(third(), "Ferreteria Norte B|Paterna");
  const std::string warned = terminal.Do({{"C-End"}, "Another user changed this record", ""});
  EXPECT_NE(warned.find("+- Warning"), std::string::npos) << warned;
  EXPECT_EQ(warned.find("Fatal error"), std::string::npos) << warned;
  EXPECT_EQ(third(), "Ferreteria Norte B|Paterna");  // nothing written over the other user's
  const std::string kept = terminal.Do({{"Enter"}, "", "Another user changed"});
  EXPECT_NE(kept.find("Name:Ferreteria Norte A"), std::string::npos) << kept;
  EXPECT_NE(kept.find("City:Paterna"), std::string::npos) << kept;
  terminal.Do({{"C-End"}, "", "Another user"});
  EXPECT_EQ(third(), "Ferreteria Norte A|Paterna");

  // The file held by another user (here the test) while this one saves a new city.
  tmux.Literal("C00001");
  terminal.Do({{"Enter"}, "Name:Ferreteria Norte A", ""});
  tmux.Keys({"Enter", "Enter", "Enter"});  // tax id, address, to the city
  tmux.Literal("Valencia");
  terminal.Do({{}, "City:Valencia", ""});
  const int held = ::open((books.work() + "/cothird.FD").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string waiting = terminal.Do({{"C-End"}, "Another user is changing cothird.FD", ""});
  EXPECT_NE(waiting.find("waiting (Esc gives up)"), std::string::npos) << waiting;
  EXPECT_EQ(third(), "Ferreteria Norte A|Paterna");
  ::flock(held, LOCK_UN);
  ::close(held);
  terminal.Do({{}, "", "Another user is changing"});
  EXPECT_EQ(third(), "Ferreteria Norte A|Valencia");
  for (int i = 0; i < 4 && tmux.WaitForExit(std::chrono::milliseconds(500)) < 0; ++i) {
    tmux.Keys({"Escape"});
  }
  EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
}

// A document of each program typed on a terminal from its menu, the keyboard alone: billing's
// delivery note at 80 x 24 (two lines, one inserted between them, one deleted, its total shown
// under the grid) and the ledger's journal entry at 110 x 32 (each line written as it is left).
TEST_F(TerminalTest, ADocumentIsTypedFromTheKeyboard) {
  const struct {
    const std::string* program;
    const char* sources;
    const char* dictionary;
    const char* option;
    int columns, rows;
    // Each step: text typed, then keys (tmux names); the text the screen must then show.
    std::vector<std::pair<std::vector<std::string>, std::string>> typing;
    const char* shown;  // on the screen before saving
    const char* file;
    const char* widths;
    const char* keys;
    std::vector<size_t> fields;        // the fields compared, from 0
    std::vector<std::string> records;  // those fields of each record, in file order
    std::string setup;                 // a procedure run first: the records the typing names
  } cases[] = {
      {&kBilling,
       "billing",
       "GADICC.DAT",
       "Delivery notes",
       80,
       24,
       {{{"1001", "Enter", "Enter", "C00001", "Enter"}, "1 / 1"},
        {{"BOLT", "Enter", "Bolts", "Enter", "10", "Enter", "0.25", "Enter"}, "2 / 2"},
        {{"NUT", "Enter", "Nuts", "Enter", "20", "Enter", "0.10", "Enter"}, "3 / 3"},
        // Up to the second line, a line inserted before it, then the old second deleted.
        {{"Up", "F9", "SCREW", "Enter", "Screws", "Enter", "50", "Enter", "0.05", "Enter"},
         "3 / 4"},
        {{"F8"}, "Delete Record(s)?"},
        {{"y"}, "3 / 3"}},
       "5.00",
       "gadnote",
       "8,4,8,6,10,40,10,12,5,2,12,1,8,1",
       "1:8+9:4",
       {0, 1, 3, 4},
       {"1001|0|C00001|", "1001|1|C00001|BOLT", "1001|2|C00001|SCREW"},
       "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
       "NAME{3}='Ferreteria Norte'\r\nRC_INSERT 'gacustomer'\r\n" +
           BillingItemsProcedure({{"BOLT"}, {"NUT"}, {"SCREW"}})},
      {&kLedger,
       "ledger",
       "CODICC.DAT",
       "Journal entries",
       110,
       32,
       {{{"01-31-26", "Enter", "1", "Enter"}, "1 / 1"},
        // Each line is confirmed as it is left.
        {{"4300000001", "Enter", "Enter", "121", "Enter", "Invoice 1", "Enter"},
         "Data changed: please confirm"},
        {{"y"}, "2 / 2"},
        {{"Enter", "7000000000", "Enter", "121", "Enter", "Sale", "Enter"},
         "Data changed: please confirm"},
        {{"y"}, "3 / 3"}},
       "Sale",
       "cojournal",
       "8,6,4,2,10,10,12,40,15,1",
       "1:8+9:6+15:4",
       {0, 1, 2, 4, 5, 7},
       {"20260131|1|1|4300000001||Invoice 1", "20260131|1|2||7000000000|Sale"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources);
    BundledApp app(c.sources, c.dictionary);
    // The journal posts to accounts of the chart.
    if (c.program == &kLedger) LoadDemoChart(app.folder());
    if (!c.setup.empty()) {
      app.folder().Write("SETUP.PRC", c.setup);
      ASSERT_EQ(app.folder().Run(*c.program, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
    }
    Terminal terminal(c.columns, c.rows);
    TmuxSession& tmux = terminal.tmux();
    ASSERT_TRUE(terminal.Start(app.folder(), *c.program)) << tmux.error();
    terminal.Do({{"F10", "Right", "Enter"}, c.option, ""});
    const std::string window = terminal.Do({{"Enter"}, std::string("+- ") + c.option + " -", ""});
    EXPECT_NE(window.find("F9 Ins"), std::string::npos) << window;  // the keys are named
    for (const auto& [keys, expected] : c.typing) {
      for (const std::string& key : keys) {
        const bool named = key == "Enter" || key == "Up" || key == "F8" || key == "F9";
        if (named) {
          tmux.Keys({key});
        } else {
          tmux.Literal(key);
        }
      }
      terminal.Do({{}, expected, ""});
    }
    terminal.Do({{}, c.shown, ""});
    // Saved (or the entry ended): the window is ready for the next document.
    terminal.Do({{"C-End"}, "/Print Disabled", ""});
    terminal.Do({{"Escape"}, "", std::string("+- ") + c.option + " -"});
    terminal.Do({{"Escape"}, "Close the program?", ""});
    tmux.Keys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
    std::vector<std::string> records;
    for (const auto& f : ReadRecordFields(app.folder(), c.file, c.widths, c.keys)) {
      std::string text;
      for (const size_t i : c.fields)
        text += (text.empty() ? "" : "|") + (i < f.size() ? f[i] : "");
      records.push_back(text);
    }
    EXPECT_EQ(records, c.records);
  }
}

// A report to the screen from billing's menu, the keyboard alone: the device chosen (the screen),
// the report window with its keys named, scrolled, and closed with Esc.
TEST_F(TerminalTest, AReportIsReadOnTheScreen) {
  BundledApp app("billing", "GADICC.DAT");
  app.folder().Write(
      "SETUP.PRC",
      "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
      "NAME{3}='Ferreteria Norte'\r\nCITY{3}='Valencia'\r\nRC_INSERT 'gacustomer'\r\n");
  ASSERT_EQ(app.folder().Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"}).exit_code, 0);
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(terminal.Start(app.folder(), kBilling)) << tmux.error();
  terminal.Do({{"F10", "Right", "Right", "Enter"}, "Customer list", ""});
  // The devices offered in words, the screen first; then its settings.
  const std::string devices = terminal.Do({{"Enter"}, "+- Print to -", ""});
  EXPECT_NE(devices.find(">The screen"), std::string::npos) << devices;
  EXPECT_NE(devices.find("A PDF file"), std::string::npos) << devices;
  terminal.Do({{"Enter"}, "Lines a page:", ""});
  const std::string shown = terminal.Do({{"Enter", "Enter", "Enter"}, "+- Report -", ""});
  EXPECT_NE(shown.find("C00001 Ferreteria Norte"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Esc: close"), std::string::npos) << shown;
  terminal.Do({{"PgDn", "Escape"}, "", "+- Report -"});
  terminal.Do({{"Escape"}, "Close the program?", ""});
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
}

// Help → About and Tools → Backup copy on a terminal: the About box names the program; the
// folder chooser takes a typed folder, which the backup makes and fills.
TEST_F(TerminalTest, AboutAndABackupFromTheMenus) {
  BundledApp app("billing", "GADICC.DAT");
  Terminal terminal(80, 24);
  TmuxSession& tmux = terminal.tmux();
  ASSERT_TRUE(terminal.Start(app.folder(), kBilling)) << tmux.error();
  terminal.Do({{"F10", "H", "Enter"}, "About", ""});
  const std::string about = terminal.Do({{"Down", "Enter"}, "Data folder:", ""});
  EXPECT_NE(about.find("billing"), std::string::npos) << about;
  terminal.Do({{"Enter"}, "", "Data folder:"});
  terminal.Do({{"F10", "T", "Enter"}, "Backup copy", ""});
  terminal.Do({{"Down", "Enter"}, "Folder:", ""});
  const std::string folder = app.folder().root() + "/copies";
  tmux.Literal(folder);
  terminal.Do({{"Enter"}, "Process completed", ""});
  terminal.Do({{"Enter"}, "", "Process completed"});
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + app.data_file()));
  terminal.Do({{"Escape"}, "Close the program?", ""});
  tmux.Keys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << terminal.Screen();
}

}  // namespace
}  // namespace orvendal::e2e
