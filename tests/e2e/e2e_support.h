// What the end-to-end tests share: the programs and fixtures CMake names, and a fresh folder per
// test laid out as the programs expect without options: the application's definitions in APPS/,
// the program's current folder work/ beside it (so that "..\APPS" finds the application), which is
// the data folder, and an empty data/ folder beside them (a folder named so must not be taken for
// the data folder).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "support/bundled_app.h"
#include "support/temp_folder.h"

namespace orvendal::e2e {

using engine::testing::CopyBundledApp;
using engine::testing::CopyDemoCompany;

inline const std::string kLedger = ORVENDAL_LEDGER;
inline const std::string kBilling = ORVENDAL_BILLING;
inline const std::filesystem::path kFixtures = ORVENDAL_E2E_FIXTURES;

// Each program with its fixture application and the prefix of its file names, for what both
// programs must do alike.
struct ProgramCase {
  const std::string& program;
  const char* fixture;
  std::string prefix;
};
inline const ProgramCase kBothPrograms[] = {{kLedger, "ledger", "CO"}, {kBilling, "billing", "GA"}};

class AppFolder {
 public:
  // `fixture` is a folder under tests/e2e/fixtures, copied to APPS/; empty leaves APPS/ empty.
  explicit AppFolder(const std::string& fixture) {
    std::filesystem::create_directory(root_.path() / "work");
    std::filesystem::create_directory(root_.path() / "data");
    std::filesystem::create_directory(root_.path() / "APPS");
    if (!fixture.empty()) {
      std::filesystem::copy(kFixtures / fixture, root_.path() / "APPS",
                            std::filesystem::copy_options::recursive);
    }
  }
  std::string work() const { return (root_.path() / "work").string(); }
  std::string apps() const { return (root_.path() / "APPS").string(); }
  std::string root() const { return root_.path().string(); }
  // Names relative to APPS/.
  void WriteApp(const std::string& name, const std::string& text) const {
    root_.Write("APPS/" + name, text);
  }
  std::string ReadApp(const std::string& name) const { return root_.Read("APPS/" + name); }
  void RemoveApp(const std::string& name) const {
    std::filesystem::remove(root_.path() / "APPS" / name);
  }
  // Names relative to work/.
  void Write(const std::string& name, const std::string& text) const {
    root_.Write("work/" + name, text);
  }
  std::string Read(const std::string& name) const { return root_.Read("work/" + name); }
  bool Has(const std::string& name) const { return root_.Has("work/" + name); }
  // The name of the file in work/ whose name equals `name` without regard to case; empty when
  // there is none.
  std::string Find(const std::string& name) const {
    for (const auto& entry : std::filesystem::directory_iterator(work())) {
      const std::string found = entry.path().filename().string();
      if (found.size() == name.size() &&
          std::equal(found.begin(), found.end(), name.begin(),
                     [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
        return found;
      }
    }
    return {};
  }

  // A run of a program in work/ with the arguments, on the headless host.
  ProgramRun Prepared(std::vector<std::string> args,
                      std::map<std::string, std::string> env = {}) const {
    ProgramRun run;
    run.args = std::move(args);
    run.env = std::move(env);
    run.env["ORVENDAL_HOST"] = "headless";
    run.folder = work();
    return run;
  }
  // Runs `program` in work/ with the arguments.
  ProgramResult Run(const std::string& program, std::vector<std::string> args,
                    std::map<std::string, std::string> env = {}) const {
    return RunProgram(program, Prepared(std::move(args), std::move(env)));
  }

 private:
  engine::testing::TempFolder root_;
};

// The NAME=value items of a text, separated by ';' (as procedures write their results).
inline std::map<std::string, std::string> ParseAssignments(const std::string& text) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(';', at);
    const std::string item =
        text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t equals = item.find('=');
    if (equals != std::string::npos) values[item.substr(0, equals)] = item.substr(equals + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return values;
}

// The independent reader of data files (tests/tools/read_records.py).
inline const std::string kRecordReader =
    std::string(ORVENDAL_SOURCE_DIR) + "/tests/tools/read_records.py";

// The live records of a data file of work/, each its fields (without surrounding blanks), in
// the order of the data file, as the independent reader prints them; the reader also holds the
// index to the data file (`keys` as it takes them, "1:6,7:6+1:6").
inline std::vector<std::vector<std::string>> ReadRecordFields(const AppFolder& app,
                                                              const std::string& name,
                                                              const std::string& widths,
                                                              const std::string& keys) {
  std::vector<std::vector<std::string>> records;
  if (!app.Has(name + ".FD")) return records;
  ProgramRun run;
  run.args = {kRecordReader, app.work() + "/" + name + ".FD",  widths,
              "--index",     app.work() + "/" + name + ".DIR", "--keys",
              keys};
  const ProgramResult r = RunProgram("/usr/bin/python3", run);
  EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line.substr(line.find('|') + 1));
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    if (!line.empty() && line.back() == '|') fields.emplace_back();
    records.push_back(fields);
  }
  return records;
}

// The live records of a data file of work/ by their first field, each the rest of its fields
// joined by "|", as the independent reader prints them (none when the file was never made); the
// reader also holds the index to the data file (`keys` as it takes them, "1:6,7:6+1:6").
inline std::map<std::string, std::string> ReadRecords(const AppFolder& app, const std::string& name,
                                                      const std::string& widths,
                                                      const std::string& keys) {
  if (!app.Has(name + ".FD")) return {};
  ProgramRun run;
  run.args = {kRecordReader, app.work() + "/" + name + ".FD",  widths,
              "--index",     app.work() + "/" + name + ".DIR", "--keys",
              keys};
  const ProgramResult r = RunProgram("/usr/bin/python3", run);
  EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
  std::map<std::string, std::string> records;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find('|');
    const size_t second = line.find('|', first + 1);
    records[line.substr(first + 1, second - first - 1)] = line.substr(second + 1);
  }
  return records;
}

// An item of billing's item file: its code (also its description) and its price.
struct BillingItem {
  std::string code;
  std::string price = "0";
};
// A procedure adding items to billing's item file: the delivery notes and invoices refuse a line
// whose item is not on file, and fill a line from the item typed.
inline std::string BillingItemsProcedure(const std::vector<BillingItem>& items) {
  std::string procedure = "FILESELECT 'gaitem;4'\r\n";
  for (const BillingItem& item : items) {
    procedure += "X=FILELOCATE('NEW';4)\r\nCODE{4}='" + item.code + "'\r\nDESCRIPTION{4}='" +
                 item.code + "'\r\nPRICE{4}=" + item.price + "\r\nRC_INSERT 'gaitem'\r\n";
  }
  return procedure;
}

// The number of times `part` occurs in `text`.
inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The number of characters (code points) of UTF-8 text, such as a line of a printed text file.
inline size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Runs a tool (hledger, qpdf, pdftotext ...) on arguments and answers what it printed; it must
// succeed.
inline std::string Tool(const std::string& program, std::vector<std::string> args) {
  ProgramRun run;
  run.args = std::move(args);
  const ProgramResult r = RunProgram(program, run);
  EXPECT_EQ(r.exit_code, 0) << program << ": " << r.err;
  return r.out;
}

// The rows of dumped screens (ORVENDAL_SCREENS) that a window reaches past the screen's right
// edge: a frame or an input cut at the 80th column, where a window that fits ends in its corner
// or side ('+', '|'), never in a run of '-' or '_'.
inline std::vector<std::string> RowsCutAtTheEdge(const std::string& screens) {
  std::vector<std::string> cut;
  std::istringstream lines(screens);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The 80th character (code point) of the row.
    size_t column = 0;
    char last = ' ';
    for (const char c : line) {
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
      if (++column == 80) last = c;
    }
    if (column >= 80 && (last == '-' || last == '_')) cut.push_back(line);
  }
  return cut;
}

// The ledger's journal as the independent reader finds it on disk, in key order: date, entry,
// line, type, debit account, credit account, amount, concept, document, checked.
inline std::vector<std::vector<std::string>> JournalOnDisk(const AppFolder& books) {
  return ReadRecordFields(books, "cojournal", "8,6,4,2,10,10,12,40,15,1",
                          "1:8+9:6+15:4,21:10+1:8,31:10+1:8");
}

// Puts the demo company's chart of accounts (ledger/demo/COACCOUNT.CSV) into the books of work/:
// the journal posts only to accounts of the chart.
inline void LoadDemoChart(const AppFolder& books) {
  const std::filesystem::path demo = std::filesystem::path(ORVENDAL_SOURCE_DIR) / "ledger" / "demo";
  for (const char* name : {"COACCOUNT.CSV", "COACCIMP.PPN"}) {
    std::filesystem::copy_file(demo / name, std::filesystem::path(books.work()) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  books.Write("CHART.PRC", "FILESELECT 'coaccount'\r\nIMPORT 'COACCIMP',53\r\n");
  const ProgramResult r = books.Run(ORVENDAL_LEDGER, {"/RUN:'PrcExec CHART.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Year, Check the books, run on the ledger's books of work/ (the bundled application's): every
// balance the books keep is the sum of its journal lines.
inline void ExpectBooksInOrder(const AppFolder& books) {
  const ProgramResult r = books.Run(ORVENDAL_LEDGER, {"/RUN:'PrcExec COCHECK.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string report = books.Read("CHECKBOOKS.TXT");
  EXPECT_EQ(report.rfind("The books are in order", 0), 0u) << report;
}

// An amount in cents from its text as programs and tools write it ("1234.5", "-8.36",
// "1,234.50", "\"446.25\"").
inline int64_t CentsOf(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',' && c != ' ' && c != '"') digits += c;
  }
  return digits.empty() ? 0 : std::llround(std::stod(digits) * 100);
}

// Whether a word is an amount with two decimals written with the separators given: digits in
// groups of three after the first, "-1,234.56" ("-1.234,56" with ',' as the decimal character).
inline bool IsAmount(const std::string& word, char decimal, char thousands) {
  size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  size_t digits = 0;
  bool grouped = false;
  for (; i < word.size() && word[i] != decimal; ++i) {
    if (std::isdigit(static_cast<unsigned char>(word[i]))) {
      ++digits;
    } else if (word[i] == thousands && digits >= 1 && digits <= 3 && (!grouped || digits == 3)) {
      grouped = true;
      digits = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || (grouped && digits != 3)) return false;
  return i + 3 == word.size() && std::isdigit(static_cast<unsigned char>(word[i + 1])) &&
         std::isdigit(static_cast<unsigned char>(word[i + 2]));
}

// The words of a text.
inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The amounts of a text written with the given separators, each as its cents, in order.
inline std::vector<int64_t> Amounts(const std::string& text, char decimal, char thousands) {
  std::vector<int64_t> cents;
  for (const std::string& word : Words(text)) {
    if (!IsAmount(word, decimal, thousands)) continue;
    std::string digits;
    for (const char c : word) {
      if (c != thousands) digits += c == decimal ? '.' : c;
    }
    cents.push_back(CentsOf(digits));
  }
  return cents;
}

// Whether the text shows an amount of thousands with the separators given ("1.234,56").
inline bool HasThousands(const std::string& text, char decimal, char thousands) {
  for (const std::string& word : Words(text)) {
    if (IsAmount(word, decimal, thousands) && word.find(thousands) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A program's demo, set up in work/ from its readable sources as the build sets it up.
class Demo : public AppFolder {
 public:
  Demo(const std::string& program, const std::string& binary, const std::string& setup)
      : AppFolder(""), binary_(binary) {
    const std::filesystem::path source(ORVENDAL_SOURCE_DIR);
    CopyBundledApp(program, apps());
    std::filesystem::copy(source / program / "demo", work(),
                          std::filesystem::copy_options::recursive);
    const ProgramResult r = Run(binary_, {setup});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // A task run as its menu option runs it, answered by the keys; its screens in Screens().
  ProgramResult Task(const std::string& task, const std::string& keys) const {
    Write("keys.txt", keys);
    std::filesystem::remove(std::filesystem::path(work()) / "screens.txt");
    const ProgramResult r =
        Run(binary_, {"/RUN:'" + task + "'"},
            {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
    EXPECT_EQ(r.exit_code, 0) << task << ": " << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << task << ": " << r.err;
    return r;
  }
  std::string Screens() const { return Has("screens.txt") ? Read("screens.txt") : ""; }
  // The report records of a definition file sent to files (as the device chosen for them).
  void Devices(const std::string& reports, const std::map<int, std::string>& devices) const {
    std::string definition = ReadApp(reports);
    for (const auto& [record, device] : devices) {
      const std::string n = " " + std::to_string(record);
      definition += n + " DEVICE$='" + device + " /LP:66'\r\n" + n + " PROG_MODE$='NONE'\r\n";
    }
    WriteApp(reports, definition);
  }

 private:
  std::string binary_;
};

}  // namespace orvendal::e2e
