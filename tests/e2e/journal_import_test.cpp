// The journal's CSV import (Tools, Journal import: COJRNCSV.PRC) run by the real ledger program
// as a script runs it: every line is checked before any is stored. A file with a wrong line is
// refused whole: the data files stay byte for byte as they were, the program ends with a failure,
// and the message (on screen and in the log) names the file, the line, the column and the value.
// A file in UTF-8 (with or without a byte-order mark) is stored in the engine's Windows-1252.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

// The bundled ledger in a fresh folder with the demo's chart of accounts.
class JournalBooks : public AppFolder {
 public:
  JournalBooks() : AppFolder("") {
    CopyBundledApp("ledger", apps());
    LoadDemoChart(*this);
  }
  ProgramResult Import(const std::string& csv) const {
    Write("journal.csv", csv);
    return Run(kLedger, {"/RUN:'PrcExec COJRNCSV.PRC'"});
  }
  // The bytes of the books' data files and indexes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(work())) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (ext != ".FD" && ext != ".DIR") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }
};

// A journal line as the file gives it: date, entry, line, type, debit, credit, amount, concept
// (`text`), document.
std::string Line(const std::string& date, const std::string& debit, const std::string& credit,
                 const std::string& text = "\"Capital\"", const std::string& line = "1") {
  return date + ",1," + line + ",," + debit + "," + credit + ",1000," + text + ",\r\n";
}

TEST(JournalImportTest, AWrongLineRefusesTheWholeFileAndIsNamed) {
  JournalBooks books;
  // Lines already on the journal: the data files exist before each refusal.
  ProgramResult r = books.Import(Line("20260102", "5720000001", "") +
                                 Line("20260102", "", "7000000000", "\"Capital\"", "2"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(JournalOnDisk(books).size(), 2u);
  const std::string good = Line("20260105", "5720000001", "");
  struct Case {
    const char* what;
    std::string bad_line;
    std::string said;
  };
  const Case cases[] = {
      {"a month 13", Line("20261345", "5720000001", ""),
       "journal.csv line 2, column 1: 20261345 is not a date"},
      {"a word for a date", Line("yesterday", "5720000001", ""),
       "journal.csv line 2, column 1: yesterday is not a date"},
      {"three columns", "20260105,1,3\r\n", "journal.csv line 2: 3 values where 9 are expected"},
      {"one stray byte", "\x8D\r\n", "journal.csv line 2: 1 value where 9 are expected"},
      {"a stray byte in a value", Line("20260105", "5720000001", "", "\"Caf\x8D\""),
       "journal.csv line 2, column 8: \\x8D is not UTF-8 text"},
      {"a NUL in an account",
       Line("20260105",
            std::string("57200\0"
                        "00001",
                        11),
            ""),
       "journal.csv line 2, column 5: 57200\\x0000001 holds a control character"},
      {"an account not in the chart", Line("20260105", "", "9999999999"),
       "journal.csv line 2, column 6: 9999999999 is not in the chart of accounts"},
      {"a group of the chart", Line("20260105", "572", ""),
       "journal.csv line 2, column 5: 572 is a group of the chart of accounts"},
      {"Windows-1252 bytes in a UTF-8 file", Line("20260105", "5720000001", "", "\"Caf\xE9\""),
       "journal.csv line 2, column 8: \\xE9 is not UTF-8 text"},
      {"a character Windows-1252 lacks", Line("20260105", "5720000001", "", "\"\xC5\x81odz\""),
       "journal.csv line 2, column 8: U+0141 is a character Windows-1252 cannot hold"},
      {"an amount that is no number", "20260105,1,1,,5720000001,,12x,\"A\",\r\n",
       "journal.csv line 2, column 7: 12x is not a number"},
  };
  const std::map<std::string, std::string> before = books.Files();
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r = books.Import(good + c.bad_line + Line("20260105", "", "7000000000", "\"Capital\"", "3"));
    EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Said once, in the user's words: not again as the procedure's failing statement.
    EXPECT_EQ(r.err.find("IMPORT 'COJRNCSV'"), std::string::npos) << r.err;
    EXPECT_EQ(books.Files(), before);
    EXPECT_NE(books.Read(books.Find("COlog.txt")).find(c.said), std::string::npos);
  }
  EXPECT_EQ(JournalOnDisk(books).size(), 2u);
  // Every wrong line is named, not only the first.
  r = books.Import(good + cases[0].bad_line + cases[6].bad_line);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("line 2, column 1: 20261345"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 3, column 6: 9999999999"), std::string::npos) << r.err;
  EXPECT_EQ(books.Files(), before);
}

TEST(JournalImportTest, UtfEightTextIsStoredInTheEnginesCodePage) {
  JournalBooks books;
  // A byte-order mark first, accented text in UTF-8, the euro sign.
  const ProgramResult r = books.Import(
      "\xEF\xBB\xBF" + Line("20260105", "5720000001", "", "\"Caf\xC3\xA9 \xE2\x82\xAC\"") +
      Line("20260105", "", "7000000000", "\"Se\xC3\xB1or\"", "2"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("do not balance"), std::string::npos) << r.err;
  const auto lines = JournalOnDisk(books);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], "20260105");  // the mark is no part of the date
  // The reader prints the stored Windows-1252 as UTF-8: the same text came back.
  EXPECT_EQ(lines[0][7], "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(lines[1][7], "Se\xC3\xB1or");
  // On disk the bytes are Windows-1252.
  std::ifstream in(std::filesystem::path(books.work()) / "cojournal.FD", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(bytes.find("Caf\xE9 \x80"), std::string::npos);
  ExpectBooksInOrder(books);
}

// After the lines are stored, the entries that do not balance are named, over the whole journal:
// an entry left unbalanced by an earlier import is counted again, and one that a later import
// completes is not. The balances follow every line stored (Check the books finds them in order).
TEST(JournalImportTest, EntriesThatDoNotBalanceAreNamedAfterTheImport) {
  JournalBooks books;
  const auto entry = [](const std::string& date, const std::string& number, const std::string& line,
                        const std::string& debit, const std::string& credit,
                        const std::string& amount) {
    return date + "," + number + "," + line + ",," + debit + "," + credit + "," + amount +
           ",\"Sale\",\r\n";
  };
  // The second import completes entry 2, brings entry 3 unbalanced and entry 4 balanced.
  const struct {
    std::string csv;
    const char* said;
    size_t stored;
  } rounds[] = {
      {entry("20260103", "1", "1", "5720000001", "", "500") +
           entry("20260103", "1", "2", "", "7000000000", "500") +
           entry("20260104", "2", "1", "5720000001", "", "80.25") +
           entry("20260104", "2", "2", "", "7000000000", "80"),
       "Entries that do not balance: 1 (the first ends at 20260104/2/2)", 4},
      {entry("20260104", "2", "3", "", "7000000000", "0.25") +
           entry("20260105", "3", "1", "", "7000000000", "12") +
           entry("20260106", "4", "1", "5720000001", "", "7") +
           entry("20260106", "4", "2", "", "7000000000", "7"),
       "Entries that do not balance: 1 (the first ends at 20260105/3/1)", 8},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.said);
    const ProgramResult r = books.Import(round.csv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(round.said), std::string::npos) << r.err;
    EXPECT_EQ(JournalOnDisk(books).size(), round.stored);
    ExpectBooksInOrder(books);
  }
}

// A file imported at once (its record writes held until the import commits) leaves the books
// byte for byte as its lines imported one at a time do: the journal, the balances by month and
// the accounts' balances, and every index (the seals aside, which say when they were written).
// The lines post to a month again after another one, and to balances the import itself creates.
TEST(JournalImportTest, AFileImportedAtOnceLeavesTheBooksAsItsLinesOneByOne) {
  const auto entry = [](const std::string& date, const std::string& number, const std::string& line,
                        const std::string& debit, const std::string& credit,
                        const std::string& amount) {
    return date + "," + number + "," + line + ",," + debit + "," + credit + "," + amount +
           ",\"Moves\",\r\n";
  };
  const std::vector<std::string> lines = {
      entry("20260105", "1", "1", "5720000001", "", "100"),
      entry("20260105", "1", "2", "", "7000000000", "100"),
      entry("20260112", "2", "1", "6280000000", "", "35.50"),
      entry("20260112", "2", "2", "", "5720000001", "35.50"),
      entry("20260203", "3", "1", "5720000001", "", "240"),
      entry("20260203", "3", "2", "", "7000000000", "240"),
      entry("20260115", "4", "1", "4770000004", "", "21"),
      entry("20260115", "4", "2", "", "5720000001", "21"),
      entry("20260301", "5", "1", "6280000000", "", "9.99"),
      entry("20260301", "5", "2", "", "1290000000", "9.99"),
      entry("20260228", "6", "1", "5720000001", "", "1000"),
      entry("20260228", "6", "2", "", "1290000000", "1000"),
  };
  // The data files, each index without its seal.
  const auto books_of = [](const JournalBooks& books) {
    std::map<std::string, std::string> files = books.Files();
    for (auto& [name, bytes] : files) {
      if (name.ends_with(".DIR")) bytes = bytes.substr(0, bytes.find("OIXS"));
    }
    return files;
  };
  JournalBooks at_once;
  std::string all;
  for (const std::string& line : lines) all += line;
  const ProgramResult r = at_once.Import(all);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  JournalBooks one_by_one;
  for (const std::string& line : lines) {
    const ProgramResult one = one_by_one.Import(line);
    ASSERT_EQ(one.exit_code, 0) << one.err;
  }
  const std::map<std::string, std::string> files = books_of(at_once);
  for (const char* name : {"cojournal.FD", "cobalance.FD", "coaccount.FD", "cojournal.DIR"}) {
    ASSERT_EQ(files.count(name), 1u) << name;
  }
  EXPECT_EQ(JournalOnDisk(at_once).size(), lines.size());
  EXPECT_EQ(files, books_of(one_by_one));
  ExpectBooksInOrder(at_once);
}

}  // namespace
}  // namespace orvendal::e2e
