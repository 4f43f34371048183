// The ledger's books for the journal's tests: the bundled application with the demo's chart of
// accounts in a fresh folder, the journal window driven by key scripts, the journal read back from
// disk by the independent reader and handed to hledger.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e::journal {

inline constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
inline constexpr const char* kJournalKeys = "1:8+9:6+15:4";
inline constexpr const char* kPeriodWidths = "10,8,14,14";
inline constexpr const char* kPeriodKeys = "1:10+11:8";
inline constexpr const char* kJournal = "/RUN:'LnNavMain CODOCS;1,1,-1,-1,9'";

struct Posting {
  std::string debit, credit, amount, text;
};

// The keys that type the lines of an entry already open; each line left is confirmed.
inline std::string TypedLines(const std::vector<Posting>& postings) {
  std::string keys;
  for (const Posting& p : postings) {
    keys += "text:" + p.debit + "\nEnter\ntext:" + p.credit + "\nEnter\ntext:" + p.amount +
            "\nEnter\ntext:" + p.text + "\nEnter\ntext:Y\n";
  }
  return keys;
}

inline std::string Open(const std::string& date, const std::string& entry) {
  return "text:" + date + "\nEnter\ntext:" + entry + "\nEnter\n";
}

// A line that balances itself: both accounts.
inline Posting Both(const std::string& text) { return {"6290000000", "5720000001", "10", text}; }

class Books : public AppFolder {
 public:
  Books() : AppFolder("") {
    CopyBundledApp("ledger", apps());
    LoadDemoChart(*this);
  }
  ProgramResult Journal(const std::string& keys) const {
    Write("keys.txt", keys);
    std::filesystem::remove(std::filesystem::path(work()) / "screens.txt");
    return Run(kLedger, {kJournal},
               {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  }
  ProgramResult Procedure(const std::string& text) const {
    Write("STEP.PRC", text);
    return Run(kLedger, {"/RUN:'PrcExec STEP.PRC'"});
  }
  std::vector<std::vector<std::string>> Records() const {
    return ReadRecordFields(*this, "cojournal", kJournalWidths, kJournalKeys);
  }
  // "entry/line concept" of the lines on disk, in key order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& f : Records()) lines.push_back(f[1] + "/" + f[2] + " " + f[7]);
    const auto order = [](const std::string& t) {
      return std::pair(std::stoi(t), std::stoi(t.substr(t.find('/') + 1)));
    };
    std::sort(lines.begin(), lines.end(),
              [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
    return lines;
  }
  // The journal as hledger reads it: one transaction per entry, each line a debit posting, a
  // credit posting or both.
  std::string Hledger() const {
    std::map<std::string, std::string> entries;
    for (const auto& f : Records()) {
      std::string& t = entries[f[0] + " " + f[1]];
      if (t.empty()) {
        t = f[0].substr(0, 4) + "-" + f[0].substr(4, 2) + "-" + f[0].substr(6, 2) + " entry " +
            f[1] + "\n";
      }
      if (!f[4].empty()) t += "  a:" + f[4] + "  " + f[6] + " EUR\n";
      if (!f[5].empty()) t += "  a:" + f[5] + "  -" + f[6] + " EUR\n";
    }
    std::string journal;
    for (const auto& [key, text] : entries) journal += text + "\n";
    return journal;
  }
};

// Every key of the journal on disk once.
inline void ExpectUniqueKeys(const Books& books) {
  std::set<std::string> keys;
  for (const auto& f : books.Records()) {
    EXPECT_TRUE(keys.insert(f[0] + "/" + f[1] + "/" + f[2]).second)
        << "duplicate key " << f[0] << "/" << f[1] << "/" << f[2];
  }
}

inline ProgramResult Hledger(const Books& books, const std::vector<std::string>& args) {
  books.Write("books.journal", books.Hledger());
  ProgramRun run;
  run.args = {"-f", books.work() + "/books.journal"};
  run.args.insert(run.args.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/hledger", run);
}

using Texts = std::vector<std::string>;

}  // namespace orvendal::e2e::journal
