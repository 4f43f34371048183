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
  Books() : AppFolder("") {
    std::filesystem::copy(std::filesystem::path(ORVENDAL_SOURCE_DIR) / "ledger" / "app", apps(),
                          std::filesystem::copy_options::recursive);
  }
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

}  // namespace
}  // namespace orvendal::e2e
