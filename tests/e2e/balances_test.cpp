// The ledger's balances against an independent oracle: the real program stores a random journal
// (through its relational updates, which keep the period balances), then answers AcGetBalance for
// random accounts and date ranges (inside one month, across months, whole months, a whole year) in
// every balance type. The journal and the period-balance file are read from disk by the
// independent reader of the data files, the journal turned into an hledger journal, and every
// answer and every period balance compared with what `hledger balance` says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

// The journal's fields (cojournal) and the period balances' (cobalance), as the dictionary lays
// them out, with their keys for the reader.
constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
constexpr const char* kJournalKeys = "1:8+9:6+15:4,21:10+1:8,31:10+1:8";
constexpr const char* kPeriodWidths = "10,8,14,14";
constexpr const char* kPeriodKeys = "1:10+11:8,11:8+1:10";

const std::vector<std::string> kAccounts = {"4300000001", "4300000002", "4000000001", "5720000001",
                                            "5720000002", "7000000000", "6000000000", "4770000000"};
// Codes shorter than the code length stand for the accounts they begin.
const std::vector<std::string> kPrefixes = {"430", "57", "4"};

// The bundled ledger application in a fresh folder.
class Books : public AppFolder {
 public:
  Books() : AppFolder("") { CopyBundledApp("ledger", apps()); }
  ProgramResult Procedure(const std::string& name, const std::string& text) const {
    Write(name, text);
    return Run(kLedger, {"/RUN:'PrcExec " + name + "'"});
  }
};

std::string Money(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return text;
}

int64_t Cents(const std::string& text) {
  return text.empty() ? 0 : std::llround(std::stod(text) * 100);
}

std::string Date(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

int MonthDays(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

std::string Iso(const std::string& date) {
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// The day after a date, for hledger's exclusive end.
std::string DayAfter(const std::string& date) {
  int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(4, 2)),
      d = std::stoi(date.substr(6, 2)) + 1;
  if (d > MonthDays(y, m)) {
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  return Date(y, m, d);
}

struct Query {
  std::string account;
  std::string from;
  std::string to;
};

std::string Shell(const std::vector<std::string>& args) {
  ProgramRun run;
  run.args = args;
  const ProgramResult r = RunProgram("/usr/bin/hledger", run);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// The cells of hledger's CSV output: rows of quoted fields.
std::vector<std::vector<std::string>> Csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) {
      if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  return rows;
}

// hledger's total of the postings of the accounts a code stands for in a period, of one sign.
int64_t OracleTotal(const std::string& journal, const Query& q, bool debit) {
  const auto rows =
      Csv(Shell({"-f", journal, "balance", "--flat", "-O", "csv", "-b", Iso(q.from), "-e",
                 Iso(DayAfter(q.to)), "acct:^a:" + q.account, debit ? "amt:>0" : "amt:<0"}));
  for (const auto& row : rows) {
    if (row.size() == 2 && row[0] == "total") return std::llabs(Cents(row[1]));
  }
  return 0;
}

int64_t TypeOf(int type, int64_t d, int64_t c) {
  switch (type) {
    case 1:
      return d - c;
    case 2:
      return c - d;
    case 3:
      return d > c ? d - c : 0;
    case 4:
      return c > d ? c - d : 0;
    case 5:
      return d;
    default:
      return c;
  }
}

TEST(BalancesTest, BalancesAndPeriodBalancesAgreeWithHledger) {
  Books books;
  std::mt19937 random(20260101);
  const auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };

  // A journal from November 2025 to December 2026: lines with a debit account, a credit account
  // or both, on random days and on the first and last day of months.
  std::string insert = "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n";
  for (int n = 1; n <= 160; ++n) {
    const int month = 11 + static_cast<int>(pick(14));
    const int year = month > 12 ? 2026 : 2025;
    const int m = month > 12 ? month - 12 : month;
    const int choice = static_cast<int>(pick(4));
    const int day = choice == 0   ? 1
                    : choice == 1 ? MonthDays(year, m)
                                  : 1 + static_cast<int>(pick(MonthDays(year, m)));
    const int sides = static_cast<int>(pick(3));  // 0 debit, 1 credit, 2 both
    insert += "X=FILELOCATE('NEW';9)\r\nDATE{9}='" + Date(year, m, day) +
              "'\r\nENTRY{9}=" + std::to_string(n) + "\r\nN_LINE{9}=1\r\n";
    if (sides != 1) insert += "ASSET_ACC{9}='" + kAccounts[pick(kAccounts.size())] + "'\r\n";
    if (sides != 0) insert += "PASS_ACC{9}='" + kAccounts[pick(kAccounts.size())] + "'\r\n";
    insert += "AMOUNT{9}=" + Money(1 + static_cast<int64_t>(pick(500000))) +
              "\r\nCONCEPT{9}='Line " + std::to_string(n) + "'\r\nRC_INSERT 'cojournal'\r\n";
  }
  ProgramResult r = books.Procedure("INSERT.PRC", insert);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The queries: ranges inside one month, across months, of whole months, one day, the year.
  std::vector<Query> queries;
  for (int n = 0; n < 36; ++n) {
    const std::string account =
        n % 4 == 3 ? kPrefixes[pick(kPrefixes.size())] : kAccounts[pick(kAccounts.size())];
    const int m1 = 1 + static_cast<int>(pick(12));
    const int d1 = 1 + static_cast<int>(pick(MonthDays(2026, m1)));
    switch (n % 6) {
      case 0: {  // inside one month
        const int d2 = d1 + static_cast<int>(pick(MonthDays(2026, m1) - d1 + 1));
        queries.push_back({account, Date(2026, m1, d1), Date(2026, m1, d2)});
        break;
      }
      case 1: {  // from a day of one month to a day some months later
        const int m2 = std::min(12, m1 + 1 + static_cast<int>(pick(4)));
        const int d2 = 1 + static_cast<int>(pick(MonthDays(2026, m2)));
        queries.push_back({account, Date(2026, m1, d1), Date(2026, m2, d2)});
        break;
      }
      case 2: {  // whole months
        const int m2 = m1 + static_cast<int>(pick(13 - m1));
        queries.push_back({account, Date(2026, m1, 1), Date(2026, m2, MonthDays(2026, m2))});
        break;
      }
      case 3:
        queries.push_back({account, Date(2026, 1, 1), Date(2026, 12, 31)});
        break;
      case 4:
        queries.push_back({account, Date(2026, m1, d1), Date(2026, m1, d1)});
        break;
      default:  // across the turn of the year, from the first day of a month
        queries.push_back(
            {account, Date(2025, 11 + static_cast<int>(pick(2)), 1), Date(2026, m1, d1)});
        break;
    }
  }
  std::string ask;
  for (size_t q = 0; q < queries.size(); ++q) {
    for (int type = 1; type <= 6; ++type) {
      ask += "X=WRITE('out.txt';-1;'" + std::to_string(q) + "." + std::to_string(type) +
             "='+FN$TRIM(AcGetBalance('" + queries[q].account + "';'" + queries[q].to + "';'';" +
             std::to_string(type) + ";'" + queries[q].from + "'))+';')\r\n";
    }
  }
  r = books.Procedure("ASK.PRC", ask);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, int64_t> answers;
  std::istringstream items(books.Read("out.txt"));
  for (std::string item; std::getline(items, item, ';');) {
    const size_t equals = item.find('=');
    if (equals != std::string::npos)
      answers[item.substr(0, equals)] = Cents(item.substr(equals + 1));
  }

  // The oracle's journal, from the journal file as it lies on disk.
  const auto lines = ReadRecordFields(books, "cojournal", kJournalWidths, kJournalKeys);
  ASSERT_EQ(lines.size(), 160u);
  std::string journal;
  for (const auto& f : lines) {
    journal += Iso(f[0]) + " entry " + f[1] + "\n";
    if (!f[4].empty()) journal += "  a:" + f[4] + "  " + f[6] + "\n";
    if (!f[5].empty()) journal += "  a:" + f[5] + "  -" + f[6] + "\n";
    if (f[4].empty() || f[5].empty()) journal += "  zz:counterpart\n";
  }
  books.Write("oracle.journal", journal);
  const std::string path = books.work() + "/oracle.journal";

  for (size_t q = 0; q < queries.size(); ++q) {
    const int64_t d = OracleTotal(path, queries[q], true);
    const int64_t c = OracleTotal(path, queries[q], false);
    for (int type = 1; type <= 6; ++type) {
      const std::string key = std::to_string(q) + "." + std::to_string(type);
      EXPECT_EQ(answers[key], TypeOf(type, d, c))
          << queries[q].account << " " << queries[q].from << ".." << queries[q].to << " type "
          << type << " (D " << Money(d) << ", C " << Money(c) << ")";
    }
  }

  // Every period balance is hledger's monthly debit and credit of its account, and every month
  // hledger shows is in the file.
  std::map<std::string, std::pair<int64_t, int64_t>> periods;  // account|YYYY-MM -> (D, C)
  for (const auto& f : ReadRecordFields(books, "cobalance", kPeriodWidths, kPeriodKeys)) {
    EXPECT_EQ(f[1].substr(6), "01") << f[1];
    auto& cell = periods[f[0] + "|" + Iso(f[1]).substr(0, 7)];
    cell.first += Cents(f[2]);
    cell.second += Cents(f[3]);
  }
  std::map<std::string, std::pair<int64_t, int64_t>> oracle;
  for (const bool debit : {true, false}) {
    const auto rows =
        Csv(Shell({"-f", path, "balance", "-M", "--flat", "-O", "csv", "-b", "2025-11-01", "-e",
                   "2027-01-01", "acct:^a:", debit ? "amt:>0" : "amt:<0"}));
    ASSERT_FALSE(rows.empty());
    for (size_t row = 1; row < rows.size(); ++row) {
      if (rows[row][0] == "total") continue;
      for (size_t col = 1; col < rows[row].size(); ++col) {
        const int64_t cents = std::llabs(Cents(rows[row][col]));
        if (cents == 0) continue;
        auto& cell = oracle[rows[row][0].substr(2) + "|" + rows[0][col]];
        (debit ? cell.first : cell.second) = cents;
      }
    }
  }
  EXPECT_EQ(periods, oracle);
}

// A journal line as the test keeps it: its key and what the balances take from it.
struct Line {
  std::string date;
  int entry = 0;
  int line = 0;
  std::string debit, credit;
  int64_t cents = 0;
  std::string Key() const {
    char key[32];
    std::snprintf(key, sizeof key, "%s%6d%4d", date.c_str(), entry, line);
    return key;
  }
};

// The journal as the independent reader finds it on disk.
std::map<std::string, Line> JournalLines(const Books& books) {
  std::map<std::string, Line> lines;
  for (const auto& f : ReadRecordFields(books, "cojournal", kJournalWidths, kJournalKeys)) {
    Line l{f[0], std::stoi(f[1]), std::stoi(f[2]), f[4], f[5], Cents(f[6])};
    lines[l.Key()] = l;
  }
  return lines;
}

// Randomized changes of journal lines through the program's own saves: lines inserted, changed
// (amount, account), moved to another day and entry, deleted; amounts tiny, huge (the largest the
// field holds) and too large (refused, nothing written); some runs failing at a write. However
// they end, every balance the books keep is the sum of its lines (the program's own check of the
// books), and the accounts' and months' totals are what hledger makes of the journal on disk.
TEST(BalancesTest, RandomChangesLeaveEveryBalanceTheSumOfItsLines) {
  Books books;
  LoadDemoChart(books);
  std::mt19937 random(20261213);
  const auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  const auto amount = [&]() -> int64_t {
    switch (pick(8)) {
      case 0:
        return 1;  // 0.01
      case 1:
        return 99999999999;  // 999,999,999.99: the largest the amount holds
      default:
        return 1 + static_cast<int64_t>(pick(2000000));
    }
  };
  std::map<std::string, Line> lines;
  int next_entry = 1;
  int refused = 0;
  int failed = 0;
  for (int round = 0; round < 24; ++round) {
    std::string text = "FILESELECT 'coaccount;4,cobalance;4,cojournal;4'\r\n";
    for (int op = 0; op < 12; ++op) {
      const int kind = lines.empty() ? 0 : static_cast<int>(pick(5));
      if (kind == 0) {  // a new line
        Line l;
        l.date = Date(2026, 1 + static_cast<int>(pick(12)), 1 + static_cast<int>(pick(28)));
        l.entry = next_entry++;
        l.line = 1;
        const int sides = static_cast<int>(pick(3));
        if (sides != 1) l.debit = kAccounts[pick(kAccounts.size())];
        if (sides != 0) l.credit = kAccounts[pick(kAccounts.size())];
        l.cents = amount();
        text += "X=FILELOCATE('NEW';9)\r\nDATE{9}='" + l.date +
                "'\r\nENTRY{9}=" + std::to_string(l.entry) + "\r\nN_LINE{9}=1\r\nASSET_ACC{9}='" +
                l.debit + "'\r\nPASS_ACC{9}='" + l.credit + "'\r\nAMOUNT{9}=" + Money(l.cents) +
                "\r\nRC_INSERT 'cojournal'\r\n";
        lines[l.Key()] = l;
        continue;
      }
      auto it = lines.begin();
      std::advance(it, static_cast<long>(pick(lines.size())));
      Line l = it->second;
      text += "X=FILEFIND('" + l.Key() + "';9;1)\r\n";
      lines.erase(it);
      if (kind == 1) {  // deleted
        text += "RC_DELETE 'cojournal'\r\n";
        continue;
      }
      if (kind == 2) {
        l.cents = amount();
        text += "AMOUNT{9}=" + Money(l.cents) + "\r\n";
      } else if (kind == 3 && !l.debit.empty()) {
        l.debit = kAccounts[pick(kAccounts.size())];
        text += "ASSET_ACC{9}='" + l.debit + "'\r\n";
      } else {  // moved to another day and entry
        l.date = Date(2026, 1 + static_cast<int>(pick(12)), 1 + static_cast<int>(pick(28)));
        l.entry = next_entry++;
        text += "DATE{9}='" + l.date + "'\r\nENTRY{9}=" + std::to_string(l.entry) + "\r\n";
      }
      text += "RC_WRITE 'cojournal'\r\n";
      lines[l.Key()] = l;
    }
    // Now and then an amount larger than the field holds: refused, and the run stops there.
    const bool too_large = round % 5 == 4 && !lines.empty();
    if (too_large) {
      text += "X=FILEFIND('" + lines.begin()->first +
              "';9;1)\r\nAMOUNT{9}=9999999999.99\r\n"
              "RC_WRITE 'cojournal'\r\n";
    }
    books.Write("ROUND.PRC", text);
    // Every third run fails at one of its writes, as on a full disk.
    std::map<std::string, std::string> env;
    if (round % 3 == 2) env["ORVENDAL_FAULTS"] = "write:" + std::to_string(1 + pick(60));
    const ProgramResult r = books.Run(kLedger, {"/RUN:'PrcExec ROUND.PRC'"}, env);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    if (too_large && env.empty()) {
      EXPECT_NE(r.exit_code, 0);
      EXPECT_NE(r.err.find("DATAOUTBOUND"), std::string::npos) << r.err;
      ++refused;
    }
    if (r.exit_code != 0) ++failed;
    // A run that stopped wrote what came before the failure: the disk says what the journal is.
    lines = JournalLines(books);
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(failed, refused);  // some runs failed at an injected write
  ASSERT_FALSE(lines.empty());
  ExpectBooksInOrder(books);

  // hledger on the journal as it lies on disk: each account's totals are its balance fields.
  std::string journal;
  for (const auto& [key, l] : lines) {
    journal += Iso(l.date) + " entry " + std::to_string(l.entry) + "\n";
    if (!l.debit.empty()) journal += "  a:" + l.debit + "  " + Money(l.cents) + "\n";
    if (!l.credit.empty()) journal += "  a:" + l.credit + "  -" + Money(l.cents) + "\n";
    if (l.debit.empty() || l.credit.empty()) journal += "  zz:counterpart\n";
  }
  books.Write("oracle.journal", journal);
  const std::string path = books.work() + "/oracle.journal";
  std::map<std::string, std::pair<int64_t, int64_t>> oracle;  // account -> (D, C)
  for (const bool debit : {true, false}) {
    for (const auto& row : Csv(Shell({"-f", path, "balance", "--flat", "-O", "csv",
                                      "acct:^a:", debit ? "amt:>0" : "amt:<0"}))) {
      if (row.size() != 2 || row[0] == "account" || row[0] == "total") continue;
      auto& cell = oracle[row[0].substr(2)];
      (debit ? cell.first : cell.second) = std::llabs(Cents(row[1]));
    }
  }
  std::map<std::string, std::pair<int64_t, int64_t>> kept;
  for (const auto& a : ReadRecordFields(books, "coaccount", "10,40,14,14,4,1", "1:10")) {
    if (Cents(a[2]) != 0 || Cents(a[3]) != 0) kept[a[0]] = {Cents(a[2]), Cents(a[3])};
  }
  EXPECT_EQ(kept, oracle);
}

}  // namespace
}  // namespace orvendal::e2e
