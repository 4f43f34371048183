// The accounting module's functions run by the real ledger program on a few journal lines: the
// full balance of a model into the accumulators with its log, its labels and comparisons, the
// refusal of a model with more lines than the accumulators keep, the text report written from a
// template (kept whole when writing fails, never written over its template), the account
// pictures, the journal lines and period balances listed for an account, the storing of a
// prepared journal record, and an unknown balance type.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

// Three accounts, and three journal lines: 100 from capital to the bank in January (two lines),
// 50.50 more into the bank in March.
constexpr const char* kJournal =
    "FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n"
    "X=FILELOCATE('NEW';8)\r\nCODE{8}='1000000000'\r\nRC_INSERT 'coaccount'\r\n"
    "X=FILELOCATE('NEW';8)\r\nCODE{8}='5720000001'\r\nRC_INSERT 'coaccount'\r\n"
    "X=FILELOCATE('NEW';8)\r\nCODE{8}='5720000002'\r\nRC_INSERT 'coaccount'\r\n"
    "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260115'\r\nENTRY{9}=1\r\nN_LINE{9}=1\r\n"
    "ASSET_ACC{9}='5720000001'\r\nAMOUNT{9}=100\r\nRC_INSERT 'cojournal'\r\n"
    "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260115'\r\nENTRY{9}=1\r\nN_LINE{9}=2\r\n"
    "PASS_ACC{9}='1000000000'\r\nAMOUNT{9}=100\r\nRC_INSERT 'cojournal'\r\n"
    "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260310'\r\nENTRY{9}=2\r\nN_LINE{9}=1\r\n"
    "ASSET_ACC{9}='5720000001'\r\nPASS_ACC{9}='1000000000'\r\nAMOUNT{9}=50.5\r\n"
    "RC_INSERT 'cojournal'\r\n";

class Books : public AppFolder {
 public:
  Books() : AppFolder("") {
    CopyBundledApp("ledger", apps());
    WriteApp("COTEST.PDC", "01001done\r\n");
  }
  ProgramResult Procedure(const std::string& text) const {
    Write("T.PRC", text);
    return Run(kLedger, {"/RUN:'PrcExec T.PRC'"});
  }
  // Report record n of MODELS.PPN: SET$ (the full balance and what is written after it) with the
  // model lines as the record's entries, so that they are the current definition.
  static std::string Record(int n, const std::string& set, const std::vector<std::string>& lines) {
    const std::string r = " " + std::to_string(n) + " ";
    std::string text = r + "SET$=\"" + set + "\"\r\n" + r + "DOCNAME$='COTEST'\r\n" + r +
                       "DEVICE$='done" + std::to_string(n) + ".txt'\r\n" + r +
                       "PROG_MODE$='NONE'\r\n";
    for (const std::string& line : lines) text += r + line + "\r\n";
    return text;
  }
};

// The NAME=value; items of out.txt.
std::map<std::string, std::string> Results(const Books& books) {
  return ParseAssignments(books.Has("out.txt") ? books.Read("out.txt") : "");
}

std::string Put(const std::string& name, const std::string& expression) {
  return "X=WRITE('out.txt';-1;'" + name + "='+FN$TRIM(" + expression + ")+';')\r\n";
}

TEST(LedgerFunctionsTest, FullBalanceFillsTheLinesAndTheirParentsAndLogsThem) {
  Books books;
  ASSERT_EQ(books.Procedure(kJournal).exit_code, 0);
  const std::string write =
      "WRITE('out.txt';-1;'A='+FN$TRIM(_#('A'))+';AB='+FN$TRIM(_#('A_B'))+';C='+FN$TRIM(_#('C'))+"
      "';prev='+FN$TRIM(_#('A';128))+';has='+FN$TRIM(AcBLabel('A_B'))+';label='+_LTEXT$+"
      "';none='+FN$TRIM(AcBLabel('Z'))+';ge='+FN$TRIM(AcBLabel('A';'>=';'C'))+"
      "';lt='+FN$TRIM(AcBLabel('A';'<';'C'))+';')";
  books.WriteApp("MODELS.PPN",
                 Books::Record(1, "X=AcFullBalance('20260101';'20261231';128),X=" + write,
                               {"A=\"'Assets','',1\"", "A_B=\"'Bank and more','57',1\"",
                                "C=\"'Capital','10',2\""}) +
                     Books::Record(2, "X=AcBLabel('A';'=';'C')", {}));
  ProgramResult r = books.Procedure("REPORT 'MODELS.PPN,1'\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto values = Results(books);
  EXPECT_EQ(values["A"], "150.5");  // the parent of A_B
  EXPECT_EQ(values["AB"], "150.5");
  EXPECT_EQ(values["C"], "150.5");
  EXPECT_EQ(values["prev"], "");  // nothing in 2025
  EXPECT_EQ(values["has"], "1");
  EXPECT_EQ(values["label"], "Bank and more");
  EXPECT_EQ(values["none"], "");
  EXPECT_EQ(values["ge"], "1");
  EXPECT_EQ(values["lt"], "");
  // The log: the account line, then each new total of the line and its parent.
  const std::string log = books.Read("BALANCE_LOG.TXT");
  const size_t account = log.find(";5720000001");
  ASSERT_NE(account, std::string::npos) << log;
  std::istringstream words(log.substr(account, log.find('\r', account) - account));
  std::vector<std::string> columns;
  for (std::string word; words >> word;) columns.push_back(word);
  EXPECT_EQ(columns, (std::vector<std::string>{";5720000001", "150.5", "0", "150.5"})) << log;
  EXPECT_NE(log.find("'(A_B)';_#(1)=150.5"), std::string::npos) << log;
  EXPECT_NE(log.find("'(A)';_#(0)=150.5"), std::string::npos) << log;
  // Only ">=" and "<" compare lines.
  r = books.Procedure("REPORT 'MODELS.PPN,2'\r\n");
  EXPECT_NE(r.err.find("SINTAXERROR"), std::string::npos) << r.err;
}

TEST(LedgerFunctionsTest, AModelOfMoreThan128LinesIsRefusedNamingItsFile) {
  Books books;
  ASSERT_EQ(books.Procedure(kJournal).exit_code, 0);
  // 128 lines fit with the previous year 128 further on: the last line's previous-year
  // accumulator is 255; a 2025 line shows there and nothing overwrites the current lines.
  ASSERT_EQ(books
                .Procedure("FILESELECT 'coaccount;4,cobalance;4,cojournal'\r\n"
                           "X=FILELOCATE('NEW';9)\r\nDATE{9}='20250310'\r\nENTRY{9}=9\r\n"
                           "N_LINE{9}=1\r\nASSET_ACC{9}='5720000001'\r\nAMOUNT{9}=7\r\n"
                           "RC_INSERT 'cojournal'\r\n")
                .exit_code,
            0);
  std::vector<std::string> lines;
  for (int n = 1; n <= 129; ++n) {
    lines.push_back("L" + std::to_string(n) + "=\"'Line','" + (n == 128 ? "572" : "10") + "',1\"");
  }
  const std::string set =
      "X=AcFullBalance('20260101';'20261231';128),X=WRITE('out.txt';-1;'first='+"
      "FN$TRIM(_#('L1'))+';last='+FN$TRIM(_#('L128'))+';slot='+FN$TRIM(_#(255))+';')";
  std::vector<std::string> fitting(lines.begin(), lines.end() - 1);
  books.WriteApp("MODELS.PPN", Books::Record(1, set, fitting) + Books::Record(2, set, lines));
  ProgramResult r = books.Procedure("REPORT 'MODELS.PPN,1'\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto values = Results(books);
  EXPECT_EQ(values["first"], "-150.5");
  EXPECT_EQ(values["last"], "150.5");
  EXPECT_EQ(values["slot"], "7");

  books.Write("out.txt", "");
  r = books.Procedure("REPORT 'MODELS.PPN,2'\r\n");
  EXPECT_NE(r.err.find("BADINPUTDATA"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("MODELS.PPN: more than 128 lines"), std::string::npos) << r.err;
  EXPECT_EQ(books.Read("out.txt"), "");
}

TEST(LedgerFunctionsTest, ATemplateReportIsReplacedWholeAndNeverOverItsTemplate) {
  Books books;
  ASSERT_EQ(books.Procedure(kJournal).exit_code, 0);
  books.WriteApp("BAL.TXT", "Balance of the books\r\nBank: [_#('A')] *\r\nNote: none\r\n");
  books.WriteApp("BAD.TXT", "Bank: [_#('A';999)] *\r\n");
  const auto model = [](const std::string& name) {
    return "X=AcFullBalance('20260101';'20261231';0;'" + name + "';'*')";
  };
  books.WriteApp("MODELS.PPN", Books::Record(1, model("BAL.TXT"), {"A=\"'Bank','57',1\""}) +
                                   Books::Record(2, model("BAD.TXT"), {"A=\"'Bank','57',1\""}));
  ProgramResult r = books.Procedure("REPORT 'MODELS.PPN,1'\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(books.Read("BAL.TXT"), "Balance of the books\r\nBank: 150.5 *\r\nNote: none\r\n");

  // The lines without the marker come from the report as it is: a note written into it stays.
  books.Write("BAL.TXT", "Balance of the books\r\nBank: 0 *\r\nNote: checked by Ana\r\n");
  r = books.Procedure("REPORT 'MODELS.PPN,1'\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(books.Read("BAL.TXT"),
            "Balance of the books\r\nBank: 150.5 *\r\nNote: checked by Ana\r\n");

  // A line that cannot be expanded leaves the old report whole and no temporary file.
  books.Write("BAD.TXT", "the report of last month\r\n");
  r = books.Procedure("REPORT 'MODELS.PPN,2'\r\n");
  EXPECT_NE(r.err.find("DATAOUTBOUND"), std::string::npos) << r.err;
  EXPECT_EQ(books.Read("BAD.TXT"), "the report of last month\r\n");
  for (const auto& entry : fs::directory_iterator(books.work())) {
    EXPECT_EQ(entry.path().filename().string().find("~"), std::string::npos) << entry.path();
  }

  // Run in the definition folder itself, the report would be its own template: refused.
  ProgramRun run = books.Prepared({"/RUN:'PrcExec T.PRC'"});
  run.folder = books.apps();
  books.WriteApp("T.PRC", "REPORT 'MODELS.PPN,1'\r\n");
  r = RunProgram(kLedger, run);
  EXPECT_NE(r.err.find("would replace its template"), std::string::npos) << r.err;
  EXPECT_EQ(books.ReadApp("BAL.TXT"),
            "Balance of the books\r\nBank: [_#('A')] *\r\nNote: none\r\n");
}

TEST(LedgerFunctionsTest, PicturesListsAndStoredRecords) {
  Books books;
  ASSERT_EQ(books.Procedure(kJournal).exit_code, 0);
  const std::string steps =
      std::string("FILESELECT 'coaccount;4,cobalance;4,colevel;4,coregis;4,cojournal'\r\n") +
      "X=FILELOCATE('NEW';3)\r\nACCOUNT.1{3}='430.......'\r\nPREFIX.1{3}='430'\r\n"
      "X=FILELOCATE('NEW';6)\r\nCODE{6}='123'\r\n" +
      Put("pic", "AcGetPAccount$(1)") + Put("picok", "AcGetPAccount$(1;'430x')") +
      Put("picno", "AcGetPAccount$(1;'572')") +
      // The journal lines of the bank accounts, one by one.
      Put("e1", "AcGetEntry('20260101';'';'20261231';'';'572')") + Put("n1", "ENTRY{9}") +
      Put("e2", "AcGetEntry()") + Put("n2", "ENTRY{9}") + Put("e3", "AcGetEntry()") +
      // The period balances by month: January (two records) and March.
      Put("g1", "AcGetPerAcum('20260101';'20261231';'')") + Put("d1", "DATE{10}") +
      Put("p1", "P_EXPIRED{10}") + Put("a1", "A_EXPIRED{10}") + Put("g2", "AcGetPerAcum()") +
      Put("d2", "DATE{10}") + Put("p2", "P_EXPIRED{10}") + Put("a2", "A_EXPIRED{10}") +
      Put("g3", "AcGetPerAcum()") +
      // The accounts with movements in March, and a record stored with its relational updates.
      Put("acc1", "AcGetAccount$('';'20260301';'20260331';3)") +
      Put("acc2", "AcGetAccount$('1000000000';'20260301';'20260331';2)") +
      Put("acc3", "AcGetAccount$('5720000001';'20260301';'20260331';2)") +
      "X=FILELOCATE('NEW';9)\r\nDATE{9}='20260320'\r\nENTRY{9}=3\r\nN_LINE{9}=1\r\n"
      "ASSET_ACC{9}='5720000002'\r\nPASS_ACC{9}='1000000000'\r\nAMOUNT{9}=20\r\n" +
      Put("import", "Import(0)") + Put("after", "AcGetBalance('572';'20260331';'';1;'20260301')") +
      Put("debit", "_#(1)") + "X=AcGetBalance('572';'20261231';'';7)\r\n";
  const ProgramResult r = books.Procedure(steps);
  auto values = Results(books);
  EXPECT_EQ(values["pic"], "4300000123");
  EXPECT_EQ(values["picok"], "4300000123");
  EXPECT_EQ(values["picno"], "");
  EXPECT_EQ(values["e1"], "");
  EXPECT_EQ(values["n1"], "1");
  EXPECT_EQ(values["e2"], "");
  EXPECT_EQ(values["n2"], "2");
  EXPECT_EQ(values["e3"], "2");
  EXPECT_EQ(values["d1"], "20260101");
  EXPECT_DOUBLE_EQ(std::stod(values["p1"]), 100);
  EXPECT_DOUBLE_EQ(std::stod(values["a1"]), 100);
  EXPECT_EQ(values["d2"], "20260301");
  EXPECT_DOUBLE_EQ(std::stod(values["p2"]), 50.5);
  EXPECT_DOUBLE_EQ(std::stod(values["a2"]), 50.5);
  EXPECT_EQ(values["g3"], "2");
  EXPECT_EQ(values["acc1"], "1000000000");
  EXPECT_EQ(values["acc2"], "5720000001");
  EXPECT_EQ(values["acc3"], "");
  EXPECT_EQ(values["import"], "");
  EXPECT_EQ(values["after"], "70.5");
  EXPECT_EQ(values["debit"], "70.5");
  // An unknown balance type is refused.
  EXPECT_NE(r.err.find("BADINPUTDATA"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvendal::e2e
