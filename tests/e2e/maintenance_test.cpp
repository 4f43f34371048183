// The file maintenance window in the real ledger (fixtures/maintenance: the accounts file with
// two indexes and its screen file): records created, found by their key, changed, deleted and
// browsed from a key script; after every script the data file is read with the independent
// reader, every index held to it.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kTask = "/RUN:'MantMain ACC;1,1,-1,-1,1'";

class AccountsApp : public AppFolder {
 public:
  AccountsApp() : AppFolder("ledger") {
    std::filesystem::copy(kFixtures / "maintenance", apps(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    const ProgramResult r = Run(kLedger, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  ProgramResult Maintain(const std::vector<std::string>& keys) const {
    std::string script;
    for (const std::string& key : keys) script += key + "\n";
    Write("keys.txt", script);
    return Run(kLedger, {kTask},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  }
  std::map<std::string, std::string> Accounts() const {
    return ReadRecords(*this, "accounts", "10,30", "1:10,11:30");
  }
};

const std::map<std::string, std::string> kThree = {
    {"1000", "Cash"}, {"4300", "Suppliers"}, {"5720", "Bank"}};

TEST(MaintenanceTest, RecordsAreCreatedChangedAndDeletedFromTheKeyboard) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::map<std::string, std::string> after;
  };
  std::map<std::string, std::string> created = kThree;
  created["6000"] = "Sales";
  std::map<std::string, std::string> renamed = kThree;
  renamed["4300"] = "Trade creditors";
  std::map<std::string, std::string> deleted = kThree;
  deleted.erase("5720");
  std::map<std::string, std::string> awkward = kThree;
  awkward["4300"] = "O'Neil \"Jr\", (AP)";
  const Case cases[] = {
      // New (button 3001), both fields typed; Enter past the last field saves.
      {"create", {"click:3001", "text:6000", "Enter", "text:Sales", "Enter"}, created},
      // Ctrl+N is New from the keyboard.
      {"create by key", {"Ctrl+N", "text:6000", "Enter", "text:Sales", "Enter"}, created},
      // F9 inserts the record on the screen.
      {"insert", {"click:3001", "text:6000", "Enter", "text:Sales", "F9"}, created},
      // A key typed in the index area finds the record; the name typed over is saved.
      {"change", {"text:4300", "Enter", "text:Trade creditors", "Enter"}, renamed},
      // A name holding both quotes, a comma and brackets is saved as typed.
      {"change to quotes", {"text:4300", "Enter", "text:O'Neil \"Jr\", (AP)", "Enter"}, awkward},
      // F8 asks first: no keeps the record, yes deletes it.
      {"delete refused", {"text:5720", "Enter", "F8", "text:N"}, kThree},
      {"delete", {"text:5720", "Enter", "F8", "text:Y"}, deleted},
      // The key changed on the screen is put back, and the record is not saved under it; the
      // name changed with it stays an unsaved edit, which Esc then asks about (yes: discarded).
      {"key changed",
       {"text:4300", "Enter", "text:Creditors", "Up", "text:9999", "Ctrl+End", "Enter", "Esc",
        "text:Y"},
       kThree},
      // ... and no: kept, and saved.
      {"key changed, edit kept",
       {"text:4300", "Enter", "text:Trade creditors", "Up", "text:9999", "Ctrl+End", "Enter", "Esc",
        "text:N", "Ctrl+End"},
       renamed},
      // Esc with unsaved edits asks 0018: no keeps editing (then saved), yes discards.
      {"edits kept",
       {"text:4300", "Enter", "text:Trade creditors", "Esc", "text:N", "Ctrl+End"},
       renamed},
      {"edits discarded", {"text:4300", "Enter", "text:Trade creditors", "Esc", "text:Y"}, kThree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountsApp app;
    ASSERT_EQ(app.Accounts(), kThree);
    const ProgramResult r = app.Maintain(c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Accounts(), c.after) << app.Read("screens.txt");
    // New and a discarded edit end in status 3, which shows no (empty) message.
    EXPECT_EQ(r.err.find("Information Request: \n"), std::string::npos) << r.err;
  }
}

TEST(MaintenanceTest, TheWindowBrowsesByEitherIndexAndSaysWhereItIs) {
  AccountsApp app;
  // Top, then PgDn twice in index 1 (code order); the index button switches to index 2 (name
  // order): Top there is Bank.
  const ProgramResult r =
      app.Maintain({"click:3002", "PgDn", "PgDn", "click:3101", "click:3101", "click:3002"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("+- File Maintenance -"), std::string::npos) << screens;
  EXPECT_NE(screens.find("[New] [Top] [Prev.] [Next] [Bottom] [Search] [Save] [Delete]"),
            std::string::npos)
      << screens;
  EXPECT_NE(screens.find("Code: 5720"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Index search [PgDn/PgUp]"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Editing [PgDn/PgUp]"), std::string::npos) << screens;
  EXPECT_NE(screens.find("[Index 2]"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Editing [PgDn/PgUp]  3/3"), std::string::npos) << screens;
  // The last screen shows Bank, the first record in name order.
  const size_t last = screens.rfind("--- screen");
  EXPECT_NE(screens.find("Name: Bank", last), std::string::npos) << screens.substr(last);
  EXPECT_EQ(app.Accounts(), kThree);
}

// The toolbar's Top and Bottom have keys: Ctrl+PgUp and Ctrl+PgDn, in the index in use.
TEST(MaintenanceTest, TheFirstAndLastRecordHaveKeys) {
  const struct {
    std::vector<std::string> keys;
    const char* shown;
  } cases[] = {{{"Ctrl+PgDn"}, "Code: 5720"},
               {{"Ctrl+PgDn", "Ctrl+PgUp"}, "Code: 1000"},
               {{"click:3101", "Ctrl+PgDn"}, "Name: Suppliers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    AccountsApp app;
    const ProgramResult r = app.Maintain(c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string screens = app.Read("screens.txt");
    const size_t last = screens.rfind("--- screen");
    EXPECT_NE(screens.find(c.shown, last), std::string::npos) << screens.substr(last);
    EXPECT_EQ(app.Accounts(), kThree);
  }
}

// After a deletion the fields show the record now current, so that a following Save cannot
// write the deleted record's values over it.
TEST(MaintenanceTest, ADeletionShowsTheRecordNowCurrent) {
  AccountsApp app;
  const ProgramResult r = app.Maintain({"text:4300", "Enter", "F8", "text:Y", "Ctrl+End"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> left = kThree;
  left.erase("4300");
  EXPECT_EQ(app.Accounts(), left);
  const std::string screens = app.Read("screens.txt");
  const size_t last = screens.rfind("--- screen");
  EXPECT_NE(screens.find("Code: 5720", last), std::string::npos) << screens.substr(last);
  EXPECT_NE(screens.find("Name: Bank", last), std::string::npos) << screens.substr(last);
}

// F1 opens the field's windows: with HELP$ the help text (record 1 of ACC.PPN), and the Add_Applet
// calculator of the name field (record 2), whose total goes into the field.
TEST(MaintenanceTest, FieldWindowsShowHelpAndRunTheCalculator) {
  AccountsApp app;
  ProgramResult r = app.Maintain({"F1", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Accounts: The code is the first index"), std::string::npos) << r.err;
  app.Write("keys.txt", "text:4300\nEnter\nF1\ntext:5\nEnter\ntext:7\nEnter\nCtrl+End\nCtrl+End\n");
  r = app.Run(kLedger, {"/RUN:'MantMain ACC;2,1,-1,-1,1'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> summed = kThree;
  summed["4300"] = "12.00";
  EXPECT_EQ(app.Accounts(), summed);
}

// A save the file refuses is the command's result and is shown: a new record under a key that is
// there already is not written.
TEST(MaintenanceTest, ASaveTheFileRefusesIsShownAndWritesNothing) {
  AccountsApp app;
  const ProgramResult r =
      app.Maintain({"click:3001", "text:4300", "Enter", "text:Another", "Enter", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Bad Key"), std::string::npos) << r.err;
  EXPECT_EQ(app.Accounts(), kThree);
  // What was typed stays on the screen to be put right.
  const std::string screens = app.Read("screens.txt");
  const size_t last = screens.rfind("--- screen");
  EXPECT_NE(screens.find("Name: Another", last), std::string::npos) << screens.substr(last);
}

// VOIDMODE% 0x0F00 (record 3 of ACC.PPN) takes the save options out of every command: a name
// changed and then left with PgDn is not saved.
TEST(MaintenanceTest, VoidModeTakesBitsOutOfEveryCommand) {
  for (const bool voided : {false, true}) {
    SCOPED_TRACE(voided);
    AccountsApp app;
    app.Write("keys.txt", "text:4300\nEnter\ntext:Trade creditors\nPgDn\n");
    const ProgramResult r = app.Run(kLedger, {voided ? "/RUN:'MantMain ACC;3,1,-1,-1,1'" : kTask},
                                    {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Accounts().at("4300"), voided ? "Suppliers" : "Trade creditors");
  }
}

// The search (F6) asks for the fields of the index in use and loads the first record that has
// the values given: by name in index 2.
TEST(MaintenanceTest, FieldsSelectionFindsByTheIndexInUse) {
  AccountsApp app;
  const ProgramResult r = app.Maintain({"click:3101", "F6", "text:Bank", "Enter"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = app.Read("screens.txt");
  EXPECT_NE(screens.find("+- Find a record by -"), std::string::npos) << screens;
  EXPECT_NE(screens.find("NAME:"), std::string::npos) << screens;
  const size_t last = screens.rfind("--- screen");
  EXPECT_NE(screens.find("Code: 5720", last), std::string::npos) << screens.substr(last);
}

// The keyboard scanner (Ctrl+], the code, Enter): record 4 of ACC.PPN sets the name from _SCAN$
// (SCANSET$), and the cursor moves on past the last field, which saves. A code of 21 characters is
// ignored; one of 20 is taken.
TEST(MaintenanceTest, AScannedCodeFillsTheFieldItsScanSetNames) {
  const struct {
    const char* code;
    const char* name;
  } cases[] = {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
               {"ABCDEFGHIJKLMNOPQRSTU", "Suppliers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    AccountsApp app;
    app.Write("keys.txt", std::string("text:4300\nEnter\nCtrl+]\ntext:") + c.code + "\nEnter\n");
    const ProgramResult r =
        app.Run(kLedger, {"/RUN:'MantMain ACC;4,1,-1,-1,1'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(app.Accounts().at("4300"), c.name);
  }
}

// The serial scanner: record 6 of ACC.PPN names COM1 in SCANDEF$ (CHKSCAN set true by SET$), and
// ORVENDAL_COM1 points it at a pseudo-terminal. Once the window is on the screen, a code written
// to the other end reaches the name field through _SCAN$ and the cursor moves on past the last
// field, which saves.
TEST(MaintenanceTest, ACodeFromASerialScannerFillsTheField) {
  int master = -1;
  int slave = -1;
  char device[128] = {};
  ASSERT_EQ(::openpty(&master, &slave, device, nullptr, nullptr), 0);
  AccountsApp app;
  std::string keys = "text:4300\nEnter\n";
  for (int i = 0; i < 8; ++i) keys += "wait:400\n";
  app.Write("keys.txt", keys);
  const std::filesystem::path screens = std::filesystem::path(app.root()) / "screens.txt";
  std::thread scanner([&] {
    // The port is opened (and its input purged) with the window: write once the window waits.
    for (int i = 0; i < 600 && !std::filesystem::exists(screens); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string code = "8410076470\r";
    EXPECT_EQ(::write(master, code.data(), code.size()), static_cast<ssize_t>(code.size()));
  });
  const ProgramResult r = app.Run(kLedger, {"/RUN:'MantMain ACC;6,1,-1,-1,1'"},
                                  {{"ORVENDAL_KEYS", "keys.txt"},
                                   {"ORVENDAL_SCREENS", screens.string()},
                                   {"ORVENDAL_COM1", device}});
  scanner.join();
  ::close(slave);
  ::close(master);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Accounts().at("4300"), "8410076470");
}

// A scanner port that does not open is said (172 with the SCANDEF$ text), and the window works
// without it.
TEST(MaintenanceTest, AScannerPortThatDoesNotOpenIsSaid) {
  AccountsApp app;
  app.Write("keys.txt", "Enter\ntext:4300\nEnter\ntext:Creditors\nEnter\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'MantMain ACC;6,1,-1,-1,1'"},
              {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_COM1", app.root() + "/no-such-port"}});
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput) << r.err;
  EXPECT_NE(r.err.find("COM1:9600,N,8,1"), std::string::npos) << r.err;
  EXPECT_EQ(app.Accounts().at("4300"), "Creditors");
}

// A field window that is a task line: record 5 of ACC.PPN gives the name field an Accept form
// (record 2 of PICKS.PPN: the field's number), whose value goes into the field.
TEST(MaintenanceTest, AFieldWindowRunsItsTaskWithTheFieldsNumber) {
  AccountsApp app;
  app.Write("keys.txt", "text:4300\nEnter\nF1\ntext:Creditors\nEnter\nCtrl+End\n");
  const ProgramResult r =
      app.Run(kLedger, {"/RUN:'MantMain ACC;5,1,-1,-1,1'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(app.Accounts().at("4300"), "Creditors");
}

// MantAux 0 reads the parameter file PARM_FILE$ (its values in force) and keeps it under the name
// PARM_FILE_WRITE$; MantAux with another first field is 163.
TEST(MaintenanceTest, MantAuxCopiesTheParameterFile) {
  AccountsApp app;
  app.Write("input.txt",
            "ExpEval PARM_FILE$='PARAMS.DAT',PARM_FILE_WRITE$='COPY.DAT'\r\nMantAux 0\r\n"
            "ExpEval X=WRITE('v.txt';-3;RATE$+'/'+FN$TRIM(LIMIT#))\r\nMantAux 2\r\n");
  const ProgramResult r = app.Run(kLedger, {"/INPUT:input.txt"});
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_EQ(app.Read("v.txt"), "21/1500");
  EXPECT_EQ(app.Read(app.Find("COPY.DAT")), "RATE$='21';LIMIT#=1500\r\n");
}

// Task lines that cannot make a maintenance window are named: a screen without a field (section
// 60 of ACC.PAN), a section that is not there, a record of parameters that is not there.
TEST(MaintenanceTest, AWindowThatCannotBeMadeIsNamed) {
  const struct {
    const char* line;
    int exit_code;
    const char* named;
  } cases[] = {{"MantMain ACC;1,60,-1,-1,1", engine::kExitBadInput, "ACC;1"},
               {"MantMain ACC;1,61,-1,-1,1", engine::kExitInputOutput, "ACC.PAN"},
               {"MantMain ACC;99,1,-1,-1,1", engine::kExitInputOutput, "ACC.PPN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AccountsApp app;
    const ProgramResult r = app.Run(kLedger, {std::string("/RUN:'") + c.line + "'"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(app.Accounts(), kThree);
  }
}

// The data file (name and record length) of file `number` in a dictionary of the bundled
// applications.
std::pair<std::string, size_t> DataFileOf(const std::filesystem::path& dictionary, int number) {
  std::ifstream in(dictionary);
  char prefix[3];
  std::snprintf(prefix, sizeof prefix, "%02d", number);
  std::string name;
  size_t length = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(std::string(prefix) + "**", 0) == 0) {
      name = line.substr(6, line.find_first_of("\r ", 6) - 6);
    } else if (line.rfind(std::string(prefix) + " ", 0) == 0 && line.size() > 12) {
      length += std::stoul(line.substr(9, 3));
    }
  }
  return {name, length};
}

// Every master file on the Files menu of each bundled program: its window opens on an empty file,
// a record typed after Ctrl+N (a code, and what the file requires besides) is saved with
// Ctrl+End, and the data file holds that one record.
TEST(MaintenanceTest, EveryBundledMasterFileTakesARecord) {
  const struct {
    const std::string* program;
    const char* sources;
    const char* screen;
    const char* dictionary;
    std::vector<int> files;
  } programs[] = {{&kLedger, "ledger", "COSCREEN", "CODICC.DAT", {8, 5, 4, 2, 1}},
                  {&kBilling, "billing", "GASCREEN", "GADICC.DAT", {3, 4, 2, 5, 8, 1}}};
  for (const auto& p : programs) {
    const std::filesystem::path sources = std::filesystem::path(ORVENDAL_SOURCE_DIR) / p.sources;
    for (const int n : p.files) {
      const auto [name, length] = DataFileOf(sources / "app" / p.dictionary, n);
      SCOPED_TRACE(std::string(p.sources) + " " + name);
      AppFolder app("");
      CopyBundledApp(p.sources, app.apps());
      // A customer, a third party and the company need a name and a valid tax id besides their
      // code.
      const bool named = (p.program == &kBilling && (n == 3 || n == 1)) ||
                         (p.program == &kLedger && (n == 5 || n == 1));
      app.Write("keys.txt", named ? "Ctrl+N\ntext:12\nEnter\ntext:Name\nEnter\ntext:B46123451\n"
                                    "Ctrl+End\n"
                                  : "Ctrl+N\ntext:12\nCtrl+End\n");
      const std::string line = std::string(p.screen) + ";" + std::to_string(n) + "," +
                               std::to_string(n) + ",-1,-1," + std::to_string(n);
      const ProgramResult r =
          app.Run(*p.program, {"/RUN:'MantMain " + line + "'"}, {{"ORVENDAL_KEYS", "keys.txt"}});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
      const std::string file = app.Find(name + ".FD");
      ASSERT_FALSE(file.empty()) << r.err;
      const std::string records = app.Read(file);
      EXPECT_EQ(records.size(), length) << r.err;
      EXPECT_NE(records.find('1'), std::string::npos) << records;  // a one-letter code keeps "1"
    }
  }
}

}  // namespace
}  // namespace orvendal::e2e
