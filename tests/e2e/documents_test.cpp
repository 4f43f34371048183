// Documents with a header and lines in the real programs: billing's delivery notes (a document
// written whole on Save, its lines keeping the customer's balance through the relational
// updates) and the ledger's journal (each line written as it is left), from key scripts. After
// every run the data files are read with the independent reader, the index held to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

constexpr const char* kNoteWidths = "8,4,8,6,10,40,10,12,5,2,12,1,8,1";
constexpr const char* kNoteKeys = "1:8+9:4,13:8+1:8+9:4,21:6+13:8+1:8+9:4";
constexpr const char* kCustomerWidths = "6,40,15,40,30,5,20,2,15,40,2,2,1,5,3,10,14";
constexpr const char* kNotes = "/RUN:'LnManMain GADOCS;1,1,-1,-1,7'";

long Cents(const std::string& text) {
  return text.empty() ? 0 : std::lround(std::stod(text) * 100);
}

// A line of a note as typed: item, description, quantity, price.
struct Line {
  std::string item, description, quantity, price;
};

// The keys that type lines, each field followed by Enter (the amount is computed).
std::string Typed(const std::vector<Line>& lines) {
  std::string keys;
  for (const Line& l : lines) {
    keys += "text:" + l.item + "\nEnter\ntext:" + l.description + "\nEnter\ntext:" + l.quantity +
            "\nEnter\ntext:" + l.price + "\nEnter\n";
  }
  return keys;
}

const std::vector<Line> kThree = {{"BOLT", "Bolts M8", "10", "0.25"},
                                  {"NUT", "Nuts M8", "20", "0.10"},
                                  {"WASH", "Washers", "100", "0.02"}};

// The bundled billing program with customer C00001 and the items the tests' lines name.
class Shop : public AppFolder {
 public:
  Shop() : AppFolder("") {
    CopyBundledApp("billing", apps());
    // The items the lines name (the notes refuse an item that is not on file); a ring costs what
    // the washers it replaces on a line cost.
    std::vector<BillingItem> items = {{"BOLT"},  {"NUT"},          {"WASH"},
                                      {"SCREW"}, {"RING", "0.02"}, {"BOX"}};
    for (int i = 1; i <= 30; ++i) items.push_back({"I" + std::to_string(i)});
    Write("SETUP.PRC",
          "FILESELECT 'gacustomer;4'\r\nX=FILELOCATE('NEW';3)\r\nCODE{3}='C00001'\r\n"
          "NAME{3}='Ferreteria Norte'\r\nRC_INSERT 'gacustomer'\r\n" +
              BillingItemsProcedure(items));
    const ProgramResult r = Run(kBilling, {"/RUN:'PrcExec SETUP.PRC'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  ProgramResult Notes(const std::string& keys, std::map<std::string, std::string> env = {}) const {
    Write("keys.txt", keys);
    std::filesystem::remove(std::filesystem::path(work()) / "screens.txt");
    env["ORVENDAL_KEYS"] = "keys.txt";
    env["ORVENDAL_SCREENS"] = "screens.txt";
    return Run(kBilling, {kNotes}, env);
  }
  // Note 1001 on disk: its header records and its lines ("ITEM amount-in-cents") by line number.
  struct Note {
    int headers = 0;
    std::map<int, std::string> lines;
    long sum = 0;
  };
  Note OnDisk(const std::string& number = "1001") const {
    Note note;
    for (const auto& f : ReadRecordFields(*this, "gadnote", kNoteWidths, kNoteKeys)) {
      if (f.size() < 11 || f[0] != number) continue;
      const int line = std::stoi(f[1]);
      if (line == 0) {
        ++note.headers;
        continue;
      }
      note.lines[line] = f[4] + " " + std::to_string(Cents(f[10]));
      note.sum += Cents(f[10]);
    }
    return note;
  }
  long Balance() const {
    for (const auto& f : ReadRecordFields(*this, "gacustomer", kCustomerWidths, "1:6")) {
      if (!f.empty() && f[0] == "C00001" && f.size() >= 17) return Cents(f[16]);
    }
    return -1;
  }
  // The screen the program showed last.
  std::string LastScreen() const {
    const std::string screens = Read("screens.txt");
    return screens.substr(screens.rfind("--- screen"));
  }
};

const std::map<int, std::string> kThreeOnDisk = {{1, "BOLT 250"}, {2, "NUT 200"}, {3, "WASH 200"}};

TEST(DocumentsTest, ANoteIsCreatedReloadedChangedAndDeleted) {
  Shop shop;
  // New note 1001: the key, Enter past the date, the customer, then three lines; Ctrl+End saves.
  ProgramResult r =
      shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(kThree) + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Shop::Note note = shop.OnDisk();
  EXPECT_EQ(note.headers, 1);
  EXPECT_EQ(note.lines, kThreeOnDisk);
  EXPECT_EQ(shop.Balance(), 650);

  // Reloaded: the lines are shown in the grid.
  r = shop.Notes("text:1001\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string shown = shop.LastScreen();
  EXPECT_NE(shown.find("Nuts M8"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" 1 / 3"), std::string::npos) << shown;  // the line counter
  // The note's total (a summary field recomputed from the lines) is the sum of the amounts.
  const size_t total = shown.find("Total:");
  ASSERT_NE(total, std::string::npos) << shown;
  EXPECT_NE(shown.substr(total, shown.find('\n', total) - total).find("6.50"), std::string::npos)
      << shown;

  // Changed: a line inserted before the second (F9), the old second deleted (F8, confirmed).
  r = shop.Notes("text:1001\nEnter\nEnter\nEnter\nDown\nF9\n" +
                 Typed({{"SCREW", "Screws", "50", "0.05"}}) + "F8\ntext:Y\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  note = shop.OnDisk();
  EXPECT_EQ(note.headers, 1);
  EXPECT_EQ(note.lines,
            (std::map<int, std::string>{{1, "BOLT 250"}, {2, "SCREW 250"}, {3, "WASH 200"}}));
  EXPECT_EQ(shop.Balance(), note.sum);

  // Deleted with F11 (confirmed): no record is left, and the balance goes back to 0. F10 opens the
  // menu bar here as everywhere, and deletes nothing.
  r = shop.Notes("text:1001\nEnter\nF10\nEsc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(shop.OnDisk().headers, 1);
  r = shop.Notes("text:1001\nEnter\nF11\ntext:Y\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  note = shop.OnDisk();
  EXPECT_EQ(note.headers, 0);
  EXPECT_TRUE(note.lines.empty());
  EXPECT_EQ(shop.Balance(), 0);
}

// Import (F7) in a note's lines: the import definition's form asks how many boxes, and that many
// lines are made by its expressions and appended after the lines typed; the note is saved with
// them. Esc in the form, or a definition that makes no line, adds nothing.
TEST(DocumentsTest, ImportAppendsTheLinesADefinitionMakes) {
  struct Case {
    std::string answer;
    std::map<int, std::string> lines;
  };
  const Case cases[] = {
      {"text:2\nEnter\n", {{1, "BOLT 250"}, {2, "BOX 200"}, {3, "BOX 400"}}},
      {"text:1\nEnter\n", {{1, "BOLT 250"}, {2, "BOX 200"}}},
      {"text:0\nEnter\n", {{1, "BOLT 250"}}},
      {"Esc\n", {{1, "BOLT 250"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Shop shop;
    shop.WriteApp("GADOCS.PPN", shop.ReadApp("GADOCS.PPN") + " 1 LOAD_IMPORT$='GABOXES;1'\r\n");
    shop.WriteApp("GABOXES.PPN",
                  "01 ACBOUND$=\"'Boxes:':'N2' /FD$='_IM_BOXES'\"\r\n"
                  "01 SET$=\"IM_N=0;_IM_BOXES>0\"\r\n01 RD_COND$=\"IM_N=IM_N+1\"\r\n"
                  "01 WR_EXP$=\"ITEM{7}='BOX';DESCRIPTION{7}='Boxes';QTY{7}=IM_N;PRICE{7}=2;1\"\r\n"
                  "01 EOT_EXP$=\"IM_N>=_IM_BOXES\"\r\n");
    const ProgramResult r = shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" +
                                       Typed({kThree[0]}) + "F7\n" + c.answer + "Ctrl+End\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(shop.Read("screens.txt").find("Import Window"), std::string::npos);
    const Shop::Note note = shop.OnDisk();
    EXPECT_EQ(note.headers, 1);
    EXPECT_EQ(note.lines, c.lines);
    EXPECT_EQ(shop.Balance(), note.sum);
  }
}

// An import choice whose definition file is missing says so and imports nothing; the note is
// saved with the line typed.
TEST(DocumentsTest, AMissingImportDefinitionImportsNothing) {
  Shop shop;
  shop.WriteApp("GADOCS.PPN", shop.ReadApp("GADOCS.PPN") + " 1 LOAD_IMPORT$='GANOSUCH;1'\r\n");
  const ProgramResult r = shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" +
                                     Typed({kThree[0]}) + "F7\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, engine::kExitInputOutput) << r.err;
  EXPECT_NE(r.err.find("GANOSUCH"), std::string::npos) << r.err;
  const Shop::Note note = shop.OnDisk();
  EXPECT_EQ(note.lines, (std::map<int, std::string>{{1, "BOLT 250"}}));
}

// A note with fewer lines than its maximum shows an empty row to type the next one into; a note
// is not saved without lines, and Esc with changes asks first.
TEST(DocumentsTest, ANoteWithoutLinesIsNotSavedAndEscAsks) {
  Shop shop;
  ProgramResult r = shop.Notes("text:1002\nEnter\nEnter\ntext:C00001\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Out of Data"), std::string::npos) << r.err;
  EXPECT_EQ(shop.OnDisk("1002").headers, 0);
  // Esc out of the lines, then out of the note: the loss of data is asked, and "no" keeps it.
  r = shop.Notes("text:1002\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed({kThree[0]}) +
                 "Esc\nEsc\ntext:N\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Data may be lost"), std::string::npos) << r.err;
  EXPECT_EQ(shop.OnDisk("1002").lines, (std::map<int, std::string>{{1, "BOLT 250"}}));
  // The Cancel button gives up a changed note after 0018 (yes), and the window stays for the
  // next one, which is saved.
  r = shop.Notes("text:1003\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed({kThree[1]}) +
                 "click:3001\nclick:3001\ntext:Y\ntext:1004\nEnter\nEnter\ntext:C00001\nEnter\n" +
                 Typed({kThree[2]}) + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(shop.OnDisk("1003").headers, 0);
  EXPECT_EQ(shop.OnDisk("1004").lines, (std::map<int, std::string>{{1, "WASH 200"}}));
}

// A note longer than the grid: the grid scrolls with the cursor under its heading row, and the
// line being edited is typed over its own row (never over its neighbour's).
TEST(DocumentsTest, ALongNoteScrollsWithTheCursor) {
  Shop shop;
  std::vector<Line> twenty;
  for (int i = 1; i <= 20; ++i) {
    twenty.push_back(
        {"I" + std::to_string(i), "Item " + std::to_string(i), "1", std::to_string(i)});
  }
  const ProgramResult r =
      shop.Notes("text:2001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(twenty) + "Up\nUp\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string shown = shop.LastScreen();
  EXPECT_NE(shown.find("| Item       Description"), std::string::npos) << shown;
  EXPECT_NE(shown.find("|>I19_______ Item 19___"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("| I19 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("| I20 "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("| I1 "), std::string::npos) << shown;  // scrolled away
  EXPECT_NE(shown.find("19 / 21"), std::string::npos) << shown;
  EXPECT_NE(shown.find("210.00"), std::string::npos) << shown;  // the total under the grid
}

// A click on a grid row makes that line the one edited (the headless script clicks row 2, the
// third line); what is typed there is saved with the note.
TEST(DocumentsTest, AClickOnAGridRowEditsThatLine) {
  Shop shop;
  ASSERT_EQ(
      shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(kThree) + "Ctrl+End\n")
          .exit_code,
      0);
  const ProgramResult r =
      shop.Notes("text:1001\nEnter\nEnter\nEnter\nclick:3200:2\ntext:RING\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(shop.OnDisk().lines,
            (std::map<int, std::string>{{1, "BOLT 250"}, {2, "NUT 200"}, {3, "RING 200"}}));
}

// The grid's own commands: the right-click menu (View, Insert, Delete, Seek) on a row, and the
// function keys while the grid has the focus, act on the line of that row.
TEST(DocumentsTest, TheGridsMenuAndKeysActOnItsRows) {
  Shop shop;
  ASSERT_EQ(
      shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(kThree) + "Ctrl+End\n")
          .exit_code,
      0);
  // Right click on the second row, Delete (confirmed), then save.
  ProgramResult r = shop.Notes(
      "text:1001\nEnter\nEnter\nEnter\nrclick:3200:1\ntext:D\nEnter\ntext:Y\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(shop.OnDisk().lines, (std::map<int, std::string>{{1, "BOLT 250"}, {2, "WASH 200"}}));
  // The grid focused (a click on it), Down to its second row, F9: a line inserted there.
  r = shop.Notes("text:1001\nEnter\nEnter\nEnter\nclick:3200\nDown\nF9\n" +
                 Typed({{"NUT", "Nuts M8", "20", "0.10"}}) + "Ctrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(shop.OnDisk().lines,
            (std::map<int, std::string>{{1, "BOLT 250"}, {2, "NUT 200"}, {3, "WASH 200"}}));
}

// F6 (FND) asks for a customer in the note's fast-find form (FASTFIND$) and loads the first note
// of that customer; a customer without notes is said not found (or the end of the file).
TEST(DocumentsTest, FastFindLoadsTheFirstNoteOfACustomer) {
  Shop shop;
  ASSERT_EQ(
      shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(kThree) + "Ctrl+End\n")
          .exit_code,
      0);
  ProgramResult r = shop.Notes("F6\ntext:C00001\nEnter\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string shown = shop.LastScreen();
  EXPECT_NE(shown.find("Note: ____1001"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Washers"), std::string::npos) << shown;
  const struct {
    const char* customer;
    const char* said;
  } missing[] = {{"A00000", "Key not Found"}, {"C00002", "End of file"}};
  for (const auto& m : missing) {
    r = shop.Notes(std::string("F6\ntext:") + m.customer + "\nEnter\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(m.said), std::string::npos) << r.err;
  }
}

// PgUp and PgDn browse the notes by number: from nothing typed to the first or last, from a
// note (or a number that has none) to its neighbour; in the lines they move between lines.
TEST(DocumentsTest, PgUpAndPgDnBrowseTheNotes) {
  Shop shop;
  std::string keys;
  for (const char* number : {"1001", "1003", "1005"}) {
    keys += std::string("text:") + number + "\nEnter\nEnter\ntext:C00001\nEnter\n" +
            Typed({{"BOLT", std::string("Bolts for ") + number, "1", "1"}}) + "Ctrl+End\n";
  }
  ASSERT_EQ(shop.Notes(keys).exit_code, 0);
  const struct {
    const char* keys;
    const char* shown;  // the note on the screen at the end
    const char* said;   // a message on the way, or nothing
  } cases[] = {
      {"PgDn\n", "Note: ____1001", ""},
      {"PgUp\n", "Note: ____1005", ""},
      {"PgDn\nPgDn\n", "Note: ____1003", ""},
      {"text:1004\nEnter\nPgUp\n", "Note: ____1003", ""},
      {"text:1005\nEnter\nPgDn\nEnter\n", "Note: ____1005", "End of file"},
      {"text:1001\nEnter\nPgUp\nEnter\n", "Note: ____1001", "End of file"},
      // In the lines PgDn goes to the next (new) line: the note stays.
      {"text:1003\nEnter\nEnter\nEnter\nPgDn\n", "2 / 2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const ProgramResult r = shop.Notes(c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string shown = shop.LastScreen();
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    if (*c.said != '\0') {
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
  }
}

// The invoice's series is its document type: on that field Up and Down choose among
// DOCTYPETXT$'s types in a list shown under it, which goes when the cursor moves on.
TEST(DocumentsTest, TheDocumentTypeIsChosenFromItsList) {
  Shop shop;
  shop.Write("keys.txt", "text:5\nEnter\nUp\nDown\nDown\nDown\nEnter\n");
  std::filesystem::remove(std::filesystem::path(shop.work()) / "screens.txt");
  const ProgramResult r =
      shop.Run(kBilling, {"/RUN:'LnManMain GADOCS;2,2,-1,-1,14'"},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> series;  // the series shown while the list is up
  const std::string screens = shop.Read("screens.txt");
  for (size_t at = screens.find("--- screen"); at != std::string::npos;) {
    const size_t next = screens.find("--- screen", at + 1);
    const std::string screen = screens.substr(at, next - at);
    const size_t field = screen.find("Series: ");
    if (screen.find("Up/Down: choose one of those offered") != std::string::npos &&
        field != std::string::npos) {
      series.push_back(screen.substr(field + 8, 2));
    }
    at = next;
  }
  // Up on an empty field takes the last type; Down stops at the last.
  EXPECT_EQ(series, (std::vector<std::string>{"__", "R_", "R_", "R_", "R_"})) << screens;
  const std::string last = shop.LastScreen();
  EXPECT_EQ(last.find("choose one of those offered"), std::string::npos) << last;
  EXPECT_NE(last.find("Series: R"), std::string::npos) << last;
}

// The document events run PRCNAME$ with _AUX set (INIT 1, LOAD 2, CHECK 3, SAVE 4, DELETE 5); a
// CHECK that fails stops the save, and nothing is written.
TEST(DocumentsTest, EventsRunTheirProcedureAndAFailedCheckStopsTheSave) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "CHECK fails" : "all pass");
    Shop shop;
    std::string params = shop.ReadApp("GADOCS.PPN");
    params += " 1 PRCNAME$='EVENTS.PRC'\r\n";
    shop.WriteApp("GADOCS.PPN", params);
    shop.WriteApp("EVENTS.PRC",
                  std::string("EV$=EV$+FN$TRIM(_AUX)\r\nX=WRITE('events.txt';-3;EV$)\r\n") +
                      (refuse ? "IF _AUX==3\r\nFILESELECT 'nosuchfile'\r\nENDIF\r\n" : ""));
    const ProgramResult r = shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" +
                                       Typed({kThree[0]}) + "Ctrl+End\n");
    // The failed check's error ends the run with its class.
    EXPECT_EQ(r.exit_code, refuse ? engine::kExitInputOutput : 0) << r.err;
    EXPECT_EQ(shop.Read("events.txt"), refuse ? "123" : "1234");
    EXPECT_EQ(shop.OnDisk().lines.size(), refuse ? 0u : 1u);
  }
}

// A note with more stored lines than the window's maximum (MAXLIN%) opens read-only and is never
// cut short by a save; a full note refuses another line instead of dropping its last one.
TEST(DocumentsTest, TheLinesMaximumNeverDropsALine) {
  Shop shop;
  ASSERT_EQ(
      shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(kThree) + "Ctrl+End\n")
          .exit_code,
      0);
  std::string params = shop.ReadApp("GADOCS.PPN");
  params.replace(params.find("MAXLIN%=99"), 10, "MAXLIN%=2");
  shop.WriteApp("GADOCS.PPN", params);
  // Opened: said read-only, nothing can be typed into it, and a save writes nothing.
  ProgramResult r = shop.Notes("text:1001\nEnter\nEnter\nEnter\ntext:CHANGED\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Read Only: more than 2 lines"), std::string::npos) << r.err;
  EXPECT_EQ(shop.OnDisk().lines, kThreeOnDisk);
  // A new note of two lines is full: F9 is refused, and both lines are saved.
  r = shop.Notes("text:1002\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed({kThree[0], kThree[1]}) +
                 "Up\nF9\nEnter\nCtrl+End\n");
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("MAXLIN%"), std::string::npos) << r.err;
  EXPECT_EQ(shop.OnDisk("1002").lines,
            (std::map<int, std::string>{{1, "BOLT 250"}, {2, "NUT 200"}}));
}

// A save that fails at any write leaves the note on disk either as it was or as saved, whole, and
// the customer's balance equal to the sum of the lines on disk; a program killed in the middle
// of the save leaves the same once it runs again.
TEST(DocumentsTest, ASaveIsWholeOrNotAtAllWhateverWriteFails) {
  const std::string old_keys =
      "text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed({kThree[0]}) + "Ctrl+End\n";
  const std::string change_keys =
      "text:1001\nEnter\nEnter\nEnter\nDown\n" + Typed({kThree[1], kThree[2]}) + "Ctrl+End\n";
  for (const char* kind : {"write", "crash"}) {
    bool saved = false;
    for (int n = 1; n <= 400 && !saved; n += 1) {
      SCOPED_TRACE(std::string(kind) + ":" + std::to_string(n));
      Shop shop;
      ASSERT_EQ(shop.Notes(old_keys).exit_code, 0);
      const ProgramResult r = shop.Notes(
          change_keys, {{"ORVENDAL_FAULTS", std::string(kind) + ":" + std::to_string(n)}});
      EXPECT_LT(r.exit_code, 128 + 64) << r.err;  // no crash of the program itself
      // The next run puts back what a killed writer left unfinished.
      EXPECT_EQ(shop.Run(kBilling, {"/RUN:'ExpEval X=1'"}).exit_code, 0);
      const Shop::Note note = shop.OnDisk();
      EXPECT_EQ(note.headers, 1);
      saved = note.lines == kThreeOnDisk;
      if (!saved) {
        EXPECT_EQ(note.lines, (std::map<int, std::string>{{1, "BOLT 250"}}));
      }
      EXPECT_EQ(shop.Balance(), note.sum);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(saved) << kind << ": the save never got through";
  }
}

// A line whose quantity the record cannot take (the screen's field made wider than the file's):
// the save fails and says so, and the note on disk stays as it was, never written without it.
TEST(DocumentsTest, AValueTheRecordCannotTakeFailsTheSave) {
  Shop shop;
  ASSERT_EQ(shop.Notes("text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed({kThree[0]}) +
                       "Ctrl+End\n")
                .exit_code,
            0);
  // The quantity: row 6, column 38, field 7 of file 7, 10 wide with 3 decimals; on the screen
  // 14 wide, while the record's field stays 10.
  std::string panel = shop.ReadApp("GADOCS.PAN");
  const size_t at = panel.find("\" 1106380707103\"");
  ASSERT_NE(at, std::string::npos);
  panel.replace(at, 15, "\" 1106380707143\"");
  shop.WriteApp("GADOCS.PAN", panel);
  const ProgramResult r =
      shop.Notes("text:1001\nEnter\nEnter\nEnter\nDown\n" +
                 Typed({{"NUT", "Nuts M8", "1234567890.5", "0.01"}}) + "Ctrl+End\n");
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("DATAOUTBOUND"), std::string::npos) << r.err;
  const Shop::Note note = shop.OnDisk();
  EXPECT_EQ(note.headers, 1);
  EXPECT_EQ(note.lines, (std::map<int, std::string>{{1, "BOLT 250"}}));
  EXPECT_EQ(shop.Balance(), note.sum);
}

// The same with the program killed (SIGKILL) at moments spread over a save of a long note, then
// started again: the note on disk is the old one or the new one, whole, and the balance its sum.
TEST(DocumentsTest, AProgramKilledDuringASaveLeavesOneWholeNote) {
  std::vector<Line> many;
  for (int i = 1; i <= 30; ++i) {
    many.push_back({"I" + std::to_string(i), "Item " + std::to_string(i), "1", std::to_string(i)});
  }
  const std::string old_keys =
      "text:1001\nEnter\nEnter\ntext:C00001\nEnter\n" + Typed(many) + "Ctrl+End\n";
  // The change deletes the first line: every line is written again under a new number.
  const std::string change_keys = "text:1001\nEnter\nEnter\nEnter\nF8\ntext:Y\nCtrl+End\n";
  Shop timing;
  ASSERT_EQ(timing.Notes(old_keys).exit_code, 0);
  timing.Write("keys.txt", change_keys);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(timing.Run(kBilling, {kNotes}, {{"ORVENDAL_KEYS", "keys.txt"}}).exit_code, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  ASSERT_EQ(timing.OnDisk().lines.size(), 29u);
  // The save comes last in the run: the kills fall from the middle of the run to its end.
  for (int i = 0; i <= 12; ++i) {
    const auto delay = whole * (50 + 4 * i) / 100;
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " ms");
    Shop shop;
    ASSERT_EQ(shop.Notes(old_keys).exit_code, 0);
    const long old_sum = shop.OnDisk().sum;
    shop.Write("keys.txt", change_keys);
    RunningProgram running(kBilling, shop.Prepared({kNotes}, {{"ORVENDAL_KEYS", "keys.txt"}}));
    std::this_thread::sleep_for(delay);
    running.Kill();
    (void)running.Wait();
    EXPECT_EQ(shop.Run(kBilling, {"/RUN:'ExpEval X=1'"}).exit_code, 0);
    const Shop::Note note = shop.OnDisk();
    EXPECT_EQ(note.headers, 1);
    EXPECT_TRUE(note.lines.size() == 30 || note.lines.size() == 29) << note.lines.size();
    if (note.lines.size() == 30) {
      EXPECT_EQ(note.sum, old_sum);
    }
    EXPECT_EQ(shop.Balance(), note.sum);
  }
}

// The journal in navigation mode: two balanced entries typed line by line, each line written as
// it is left.
constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
constexpr const char* kJournalKeys = "1:8+9:6+15:4";
constexpr const char* kJournal = "/RUN:'LnNavMain CODOCS;1,1,-1,-1,9'";

struct Posting {
  std::string debit, credit, amount, text;
};

// The keys that type an entry: its date and number, then each line; each line written is
// confirmed ("Data changed: please confirm") as the cursor leaves it.
std::string Typed(const std::string& date, const std::string& entry,
                  const std::vector<Posting>& postings) {
  std::string keys = "text:" + date + "\nEnter\ntext:" + entry + "\nEnter\n";
  for (const Posting& p : postings) {
    keys += "text:" + p.debit + "\nEnter\ntext:" + p.credit + "\nEnter\ntext:" + p.amount +
            "\nEnter\ntext:" + p.text + "\nEnter\ntext:Y\n";
  }
  return keys + "Ctrl+End\n";
}

// The bundled ledger program.
class Books : public AppFolder {
 public:
  Books() : AppFolder("") {
    CopyBundledApp("ledger", apps());
    LoadDemoChart(*this);
  }
  ProgramRun Journal(const std::string& keys) const {
    Write("keys.txt", keys);
    std::filesystem::remove(std::filesystem::path(work()) / "screens.txt");
    return Prepared({kJournal},
                    {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  }
  // "entry/line concept" of every journal line on disk, in key order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& f : ReadRecordFields(*this, "cojournal", kJournalWidths, kJournalKeys)) {
      if (f.size() >= 8) lines.push_back(f[1] + "/" + f[2] + " " + f[7]);
    }
    return lines;
  }
};

TEST(DocumentsTest, TheJournalWritesEachLineAsItIsLeft) {
  Books books;
  books.Write("keys.txt", Typed("01-31-26", "1",
                                {{"4300000001", "", "121", "Invoice 1"},
                                 {"", "7000000000", "100", "Sale"},
                                 {"", "4770000000", "21", "VAT"}}) +
                              Typed("02-28-26", "2",
                                    {{"5720000001", "", "121", "Collected"},
                                     {"", "4300000001", "121", "Invoice 1"}}));
  // With _TRACE bit 64 every line written is logged.
  const ProgramResult r =
      books.Run(kLedger, {kJournal, "/TRACE:64"}, {{"ORVENDAL_KEYS", "keys.txt"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string log = books.Read(books.Find("COlog.txt"));
  EXPECT_EQ(Occurrences(log, "Cmd:INS IER:0 IER():0 Key:<20260131     1   "), 3u) << log;
  EXPECT_EQ(Occurrences(log, "Cmd:INS"), 5u) << log;
  std::map<std::string, long> balance;  // per entry: debits - credits
  std::vector<std::string> lines;
  for (const auto& f : ReadRecordFields(books, "cojournal", kJournalWidths, kJournalKeys)) {
    ASSERT_GE(f.size(), 8u);
    balance[f[1]] += (f[4].empty() ? -1 : 1) * Cents(f[6]);
    lines.push_back(f[0] + "/" + f[1] + "/" + f[2] + " " + f[4] + f[5] + " " + f[7]);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "20260131/1/1 4300000001 Invoice 1", "20260131/1/2 7000000000 Sale",
                       "20260131/1/3 4770000000 VAT", "20260228/2/1 5720000001 Collected",
                       "20260228/2/2 4300000001 Invoice 1"}));
  EXPECT_EQ(balance, (std::map<std::string, long>{{"1", 0}, {"2", 0}}));

  // Entry 1 again: F8 on its second line (confirmed) deletes that line's record, found by the
  // entry's key and the line's number; the line after it takes its number.
  const ProgramResult again = RunProgram(
      kLedger, books.Journal("text:01-31-26\nEnter\ntext:1\nEnter\nDown\nF8\ntext:Y\nCtrl+End\n"));
  EXPECT_EQ(again.exit_code, 0) << again.err;
  lines = books.Lines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"1/1 Invoice 1", "1/2 VAT", "2/1 Collected",
                                             "2/2 Invoice 1"}));
  ExpectBooksInOrder(books);
}

// Leaving a changed line asks; "no" keeps the cursor on the line (what is typed next goes on
// into it), and Ctrl+End writes it without asking (but asks whether to leave the entry it leaves
// unbalanced: "yes").
TEST(DocumentsTest, AJournalLineIsWrittenOnlyWhenConfirmed) {
  Books books;
  const ProgramResult r = RunProgram(
      kLedger,
      books.Journal("text:01-31-26\nEnter\ntext:1\nEnter\ntext:4300000001\nEnter\nEnter\n"
                    "text:10\nEnter\ntext:Rent\nEnter\ntext:N\ntext:!\nCtrl+End\ntext:Y\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(books.Read("screens.txt").find("Data changed: please confirm"), std::string::npos);
  const std::vector<std::string> lines = books.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 4), "1/1 ");
  EXPECT_EQ(lines[0].back(), '!') << lines[0];
}

// Mode switches between maintenance and insertion in the index area only; in insertion mode
// there is nothing above the first line.
TEST(DocumentsTest, TheJournalsInsertionModeSaysWhatItRefuses) {
  Books books;
  const ProgramResult r = RunProgram(
      kLedger,
      books.Journal(
          "click:3015\ntext:01-31-26\nEnter\ntext:1\nEnter\nUp\nEnter\nclick:3015\n"
          "Enter\ntext:4300000001\nEnter\nEnter\ntext:10\nEnter\ntext:Rent\nCtrl+End\ntext:Y\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string screens = books.Read("screens.txt");
  EXPECT_NE(screens.find("Line editing - Insert Mode"), std::string::npos);
  EXPECT_NE(screens.find("Only available in maintenance mode"), std::string::npos);
  EXPECT_NE(screens.find("Only available in the index area"), std::string::npos);
  // Neither refusal lost what was typed after it.
  EXPECT_EQ(books.Lines(), (std::vector<std::string>{"1/1 Rent"}));
}

// Another copy of the program changes a line while it is on the screen: the line is not written
// over that change ("Changed by another user: update cancelled") and is shown as it now stands.
TEST(DocumentsTest, ALineChangedByAnotherCopyIsNotOverwritten) {
  Books books;
  ASSERT_EQ(RunProgram(kLedger, books.Journal(Typed("01-31-26", "1",
                                                    {{"4300000001", "", "121", "Invoice 1"},
                                                     {"", "7000000000", "121", "Sale"}})))
                .exit_code,
            0);
  books.Write(
      "CHANGE.PRC",
      "FILESELECT 'coaccount;4,cobalance;4,cojournal;4'\r\nX=FILEFIND('20260131     1   1';9;1)\r\n"
      "CONCEPT{9}='Changed elsewhere'\r\nRC_WRITE 'cojournal'\r\n");
  // This copy loads entry 1, changes its first line and waits before leaving it.
  RunningProgram editing(kLedger, books.Journal("text:01-31-26\nEnter\ntext:1\nEnter\nEnter\n"
                                                "Enter\nEnter\ntext: here\nwait:6000\nEnter\n"
                                                "text:Y\nCtrl+End\n"));
  for (int i = 0; i < 1000; ++i) {
    if (books.Has("screens.txt") && books.Read("screens.txt").find(" here") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const ProgramResult other = books.Run(kLedger, {"/RUN:'PrcExec CHANGE.PRC'"});
  EXPECT_EQ(other.exit_code, 0) << other.err;
  const ProgramResult r = editing.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(books.Read("screens.txt").find("Changed by another user: update cancelled"),
            std::string::npos);
  EXPECT_EQ(books.Lines(), (std::vector<std::string>{"1/1 Changed elsewhere", "1/2 Sale"}));
}

}  // namespace
}  // namespace orvendal::e2e
