// Damaged data and a read-only data folder, through the real ledger on its demo books: a journal
// cut in half, a torn last record and a journal data file gone are told on the screen with what
// was kept aside and which balances no longer agree, the run ends with a failure, and nothing
// beyond the recovery is lost (the independent reader on what is left on disk); a dictionary cut
// short is refused with its file and line; a read-only copy of the books prints its reports to
// another folder and refuses a change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "engine/shell/exit_status.h"

namespace orvendal::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalWidths = "8,6,4,2,10,10,12,40,15,1";
constexpr const char* kJournalKeys = "1:8+9:6+15:4,21:10+1:8,31:10+1:8";
constexpr uint64_t kJournalRecord = 108;  // the widths' sum

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The files of a folder whose names begin with `start`.
std::vector<fs::path> FilesStarting(const std::string& folder, const std::string& start) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(start)) found.push_back(entry.path());
  }
  return found;
}

// The demo books, set up once and copied for each case, with the journal listing (report 1)
// printing to `listing`.
class DemoCopy : public AppFolder {
 public:
  explicit DemoCopy(const std::string& listing = "listing.txt") : AppFolder("") {
    CopyBundledApp("ledger", apps());
    WriteApp("COREPORTS.PPN",
             ReadApp("COREPORTS.PPN") + " 1 DEVICE$='" + listing + "'\r\n 1 PROG_MODE$='NONE'\r\n");
    fs::copy(Built(), work(), fs::copy_options::recursive);
  }
  ProgramResult Listing() const { return Run(kLedger, {"/RUN:'PrcExec COJOURNAL.PRC'"}); }
  std::vector<std::vector<std::string>> Journal() const {
    return ReadRecordFields(*this, "cojournal", kJournalWidths, kJournalKeys);
  }

 private:
  // The books as the demo's set-up leaves them (made by the first case that asks).
  static std::string Built() {
    static const engine::testing::TempFolder folder;
    static const bool made = [] {
      AppFolder setup("");
      const fs::path source(ORVENDAL_SOURCE_DIR);
      CopyBundledApp("ledger", setup.apps());
      fs::copy(source / "ledger" / "demo", setup.work(), fs::copy_options::recursive);
      const ProgramResult r = setup.Run(kLedger, {"/RUN:'PrcExec COSETUP.PRC'"});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      fs::copy(setup.work(), folder.path(), fs::copy_options::recursive);
      return true;
    }();
    (void)made;
    return folder.path().string();
  }
};

struct DamageCase {
  const char* name;
  void (*damage)(const DemoCopy& books);
  const char* said;       // what the run must say about the journal's data file
  bool index_kept;        // the old index kept aside (.damaged-)
  uint64_t torn_bytes;    // the bytes of an incomplete record kept aside (.torn-)
  uint64_t records_kept;  // how many of the journal's records the data file still holds
  bool books_differ;      // the check finds balances that no longer agree
};

void CutJournalInHalf(const DemoCopy& books) {
  const fs::path data = books.work() + "/cojournal.FD";
  const uint64_t records = fs::file_size(data) / kJournalRecord;
  fs::resize_file(data, records / 2 * kJournalRecord);
}

void TearJournalTail(const DemoCopy& books) {
  std::ofstream(books.work() + "/cojournal.FD", std::ios::binary | std::ios::app)
      << std::string(37, 'T');
}

void RemoveJournalData(const DemoCopy& books) { fs::remove(books.work() + "/cojournal.FD"); }

TEST(DamagedDataTest, DamageFoundByAnOpenIsToldAndNothingMoreIsLost) {
  const DamageCase cases[] = {
      {"cut in half", &CutJournalInHalf, "records, the data file holds only ", true, 0, 0, true},
      {"torn tail", &TearJournalTail, "its last record was incomplete (37 bytes", false, 37, 0,
       false},
      {"data file gone", &RemoveJournalData, "the data file was missing; its index lists ", true, 0,
       0, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DemoCopy books;
    const auto before = books.Journal();
    ASSERT_GE(before.size(), 400u);
    ASSERT_EQ(fs::file_size(books.work() + "/cojournal.FD") % kJournalRecord, 0u);
    const std::string index_before = FileBytes(books.work() + "/cojournal.DIR");
    c.damage(books);
    const uint64_t kept_records =
        books.Has("cojournal.FD") ? fs::file_size(books.work() + "/cojournal.FD") / kJournalRecord
                                  : 0;

    const ProgramResult r = books.Listing();
    EXPECT_EQ(r.exit_code, engine::kExitDamage) << r.err;
    EXPECT_NE(r.err.find("Damaged data files were found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cojournal.FD: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    if (c.books_differ) {
      EXPECT_NE(r.err.find(" balances differ from the sums of their journal lines"),
                std::string::npos)
          << r.err;
    } else {
      EXPECT_NE(r.err.find("The books are in order"), std::string::npos) << r.err;
    }
    // The log keeps what the screen said.
    EXPECT_NE(books.Read("COlog.txt").find(c.said), std::string::npos);

    // What was set aside is there, byte for byte.
    const auto damaged = FilesStarting(books.work(), "cojournal.DIR.damaged-");
    ASSERT_EQ(damaged.size(), c.index_kept ? 1u : 0u);
    if (c.index_kept) {
      EXPECT_EQ(FileBytes(damaged[0]), index_before);
      EXPECT_NE(r.err.find(damaged[0].filename().string()), std::string::npos) << r.err;
    }
    const auto torn = FilesStarting(books.work(), "cojournal.FD.torn-");
    ASSERT_EQ(torn.size(), c.torn_bytes ? 1u : 0u);
    if (c.torn_bytes) {
      EXPECT_EQ(FileBytes(torn[0]), std::string(c.torn_bytes, 'T'));
      EXPECT_NE(r.err.find(torn[0].filename().string()), std::string::npos) << r.err;
    }

    // Every whole record the damage left is still there, its index whole (the reader checks it).
    const auto after = books.Journal();
    const uint64_t expected = c.torn_bytes ? before.size() : kept_records;
    ASSERT_EQ(after.size(), expected);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;

    // Told once: the next run finds the books as the recovery left them, and says nothing more.
    const ProgramResult again = books.Listing();
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.err.find("Damaged data"), std::string::npos) << again.err;
  }
}

TEST(DamagedDataTest, ADictionaryCutShortIsRefusedWithItsFileAndLine) {
  const DemoCopy books;
  const std::string dictionary = books.ReadApp("CODICC.DAT");
  ASSERT_GT(dictionary.size(), 2000u);
  books.WriteApp("CODICC.DAT", dictionary.substr(0, 2000));
  const std::string journal = FileBytes(books.work() + "/cojournal.FD");
  const ProgramResult r = books.Listing();
  EXPECT_EQ(r.exit_code, engine::kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("CODICC.DAT"), std::string::npos) << r.err;
  // The cut line is the 95th: every line before it is whole.
  const size_t lines =
      static_cast<size_t>(std::count(dictionary.begin(), dictionary.begin() + 2000, '\n'));
  EXPECT_NE(r.err.find("line " + std::to_string(lines + 1)), std::string::npos) << r.err;
  EXPECT_FALSE(books.Has("listing.txt"));
  EXPECT_EQ(FileBytes(books.work() + "/cojournal.FD"), journal);
}

// A run of the ledger as a user who may not write the data folder: as root permissions do not
// bind, so the run then drops to the unprivileged user "nobody".
ProgramResult RunWithoutWriting(const AppFolder& app, std::vector<std::string> args) {
  ProgramRun run = app.Prepared(std::move(args));
  if (::geteuid() != 0) return RunProgram(kLedger, run);
  run.args.insert(run.args.begin(),
                  {"--reuid=65534", "--regid=65534", "--clear-groups", "--", kLedger});
  return RunProgram("/usr/bin/setpriv", run);
}

TEST(DamagedDataTest, AReadOnlyCopyOfTheBooksReportsAndRefusesChanges) {
  engine::testing::TempFolder out;
  fs::permissions(out.path(), fs::perms::all);
  const std::string listing = (out.path() / "listing.txt").string();
  const DemoCopy books(listing);
  const auto before = books.Journal();
  ASSERT_GE(before.size(), 400u);
  books.WriteApp("SAVE.PRC",
                 "FILESELECT 'cojournal'\r\nX=FILELOCATE('NEW';9)\r\nDATE{9}='20260620'\r\n"
                 "ENTRY{9}=999\r\nN_LINE{9}=1\r\nASSET_ACC{9}='4300000003'\r\n"
                 "PASS_ACC{9}='7000000000'\r\nAMOUNT{9}=1234.5\r\nRC_INSERT 'cojournal'\r\n");
  fs::permissions(books.root(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  ASSERT_EQ(std::system(("chmod -R a-w,a+rX '" + books.root() + "'").c_str()), 0);
  const std::string journal = FileBytes(books.work() + "/cojournal.FD");
  const std::string state = FileBytes(books.work() + "/COFSTAT.DAT");

  // The journal listing prints to the other folder.
  ProgramResult r = RunWithoutWriting(books, {"/RUN:'PrcExec COJOURNAL.PRC'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("The data folder is read-only"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Last session"), std::string::npos) << r.err;
  const std::string printed = FileBytes(listing);
  for (const auto& line : {before.front(), before.back()}) {
    EXPECT_NE(printed.find(line[4].empty() ? line[5] : line[4]), std::string::npos);
  }

  // The books check writes its report to the other folder.
  const std::string check = (out.path() / "check.txt").string();
  r = RunWithoutWriting(books, {"/RUN:'ExpEval N=AcCheckBooks(\"" + check + "\")'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(FileBytes(check).find("The books are in order"), std::string::npos);

  // A journal line saved is refused in words, and nothing reaches the disk.
  r = RunWithoutWriting(books, {"/RUN:'PrcExec SAVE.PRC'"});
  EXPECT_NE(r.err.find("The data folder is read-only"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cojournal.FD cannot be changed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

  EXPECT_EQ(FileBytes(books.work() + "/cojournal.FD"), journal);
  EXPECT_EQ(FileBytes(books.work() + "/COFSTAT.DAT"), state);
  ASSERT_EQ(std::system(("chmod -R u+w '" + books.root() + "'").c_str()), 0);
}

}  // namespace
}  // namespace orvendal::e2e
