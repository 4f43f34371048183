// --new-company: the company's values asked or taken from options and checked, its data folder
// and record made, the program's books set up there; and the set-up of a program's books the
// first time it starts in a new company's folder.
#include "modules/company/new_company.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/core/whole_file.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/number.h"
#include "engine/lang/variables.h"
#include "engine/shell/exit_status.h"
#include "engine/shell/task_line.h"
#include "modules/company/company_folder.h"
#include "modules/company/company_record.h"
#include "modules/id_checks/tax_id.h"

namespace company {

namespace {

using engine::Trimmed;

constexpr std::string_view kOption = "--new-company";
constexpr size_t kNameMost = 40;  // the company's name in the record and on the forms
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2999;
// The company the launchers open, under $XDG_CONFIG_HOME.
constexpr std::string_view kChosenCompany = "orvendal/company";
constexpr engine::StrRef kTemplateVariable = engine::StrLit("TEMPLATE$");

// One value of the company: its option, the question asked for it, whether it may stay empty.
struct Asked {
  const char* option;
  const char* question;
  bool optional;
  std::string value;
  bool given = false;
};

enum Value : size_t { kName, kTaxId, kAddress, kPostcode, kCity, kCountry, kYear, kData };

class NewCompany {
 public:
  explicit NewCompany(const engine::ProgramIdentity& identity) : identity_(identity) {
    std::string command;
    command_ =
        engine::CurrentProcessEnv().Variable("ORVENDAL_COMMAND", &command) && !command.empty()
            ? command
            : std::string(identity.name);
  }

  int Run(int argc, char** argv, engine::ApplicationMain run);

 private:
  void Say(const std::string& text) const { std::cerr << command_ << " --new-company: " << text; }
  bool ReadOptions(int argc, char** argv);
  bool Ask(Asked& asked) const;

  const engine::ProgramIdentity& identity_;
  std::string command_;
  std::vector<Asked> values_{
      {"--name", "Company name", false, "", false},
      {"--tax-id", "Tax id (NIF/CIF, or the VAT number of another country)", false, "", false},
      {"--address", "Address", true, "", false},
      {"--postcode", "Postcode", true, "", false},
      {"--city", "City", true, "", false},
      {"--country", "Country (two letters)", false, "ES", false},
      {"--year", "First fiscal year", false, "", false},
      {"--data", "Data folder", false, "", false},
  };
  std::vector<std::string> passed_;  // the engine's options (/DPATH: ...), for the books' run
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A typed text as the definitions keep it (Windows-1252): UTF-8 letters of Latin-1 become their
// byte; false for a character Windows-1252 cannot keep.
bool AsStored(std::string* text) {
  std::string stored;
  for (size_t i = 0; i < text->size(); ++i) {
    const unsigned char c = static_cast<unsigned char>((*text)[i]);
    if (c < 0x80) {
      if (c < 0x20) return false;
      stored += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text->size()) {
      const unsigned char next = static_cast<unsigned char>((*text)[++i]);
      // The C1 controls (U+0080..U+009F) are no letters, and their bytes are others there.
      if (next < (c == 0xC2 ? 0xA0 : 0x80) || next > 0xBF) return false;
      stored += static_cast<char>(c == 0xC2 ? next : next + 0x40);
    } else {
      return false;
    }
  }
  *text = stored;
  return true;
}

// What is wrong with a value, in the user's words ("" when nothing is); the value made as the
// record keeps it.
std::string Problem(Value which, std::string* value, const std::string& country, bool utf8) {
  *value = Trimmed(*value);
  if (which != kData && utf8 && !AsStored(value)) {
    return "holds a character the programs cannot keep (use letters of Western European "
           "languages)";
  }
  switch (which) {
    case kName:
      if (value->empty()) return "the company's name is missing";
      if (value->size() > kNameMost) return "the name is longer than 40 characters";
      return "";
    case kCountry:
      *value = Upper(*value);
      if (value->size() != 2 ||
          value->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        return "the country is its two-letter code: ES, FR, DE, PT ...";
      }
      return "";
    case kTaxId: {
      std::string problem = id_checks::TaxIdProblem(*value, Upper(Trimmed(country)));
      if (!problem.empty()) return problem;
      *value = Upper(Trimmed(country)) == "ES" ? id_checks::CompactTaxId(*value) : Upper(*value);
      return "";
    }
    case kYear: {
      const bool digits =
          value->size() == 4 && value->find_first_not_of("0123456789") == std::string::npos;
      const int year = digits ? std::stoi(*value) : 0;
      if (year < kFirstYear || year > kLastYear) return "the year is written with four digits";
      return "";
    }
    default:
      return "";
  }
}

// A text the record keeps (Windows-1252) as the terminal shows it (UTF-8).
std::string Shown(const std::string& stored) {
  std::string shown;
  for (const char c : stored) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown += c;
    } else {
      shown += static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3);
      shown += static_cast<char>(byte < 0xC0 ? byte : byte - 0x40);
    }
  }
  return shown;
}

bool NewCompany::ReadOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == kOption) continue;
    if (!arg.starts_with("--")) {
      passed_.emplace_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    Asked* asked = nullptr;
    for (Asked& a : values_) {
      if (name == a.option) asked = &a;
    }
    if (!asked) {
      Say("unknown option " + std::string(name) + " (see --help)\n");
      return false;
    }
    if (equals != std::string_view::npos) {
      asked->value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc) {
      asked->value = argv[++i];
    } else {
      Say(std::string(name) + " wants a value\n");
      return false;
    }
    asked->given = true;
  }
  return true;
}

// Asks one value on the terminal (its default shown in brackets); false at the end of input.
bool NewCompany::Ask(Asked& asked) const {
  std::cout << asked.question;
  if (!asked.value.empty()) std::cout << " [" << asked.value << "]";
  std::cout << ": " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  line = Trimmed(line);
  if (!line.empty()) asked.value = line;
  return true;
}

// The company's data folder: the one given (made absolute), else its name as a folder name under
// the user's data folder.
std::string DataFolderFor(const std::string& name, const std::string& given) {
  engine::ProcessEnv& env = engine::CurrentProcessEnv();
  if (!given.empty()) return engine::CurrentFileSystem().AbsoluteName(given);
  std::string base;
  if (!env.Variable("XDG_DATA_HOME", &base) || base.empty()) {
    std::string home;
    (void)env.Variable("HOME", &home);
    base = home + "/.local/share";
  }
  return base + "/orvendal/" + FolderName(name);
}

// Makes the company's folder with its record: an exit code, and what went wrong in *why.
int MakeCompanyFolder(const CompanyRecord& record, const std::string& folder, std::string* why) {
  std::string text;
  std::string field;
  if (!RecordText(record, &text, &field)) {
    *why = field + " cannot hold both kinds of quotes";
    return engine::kExitBadInput;
  }
  engine::FileSystem& fs = engine::CurrentFileSystem();
  bool holds_files = false;
  if (fs.Exists(folder)) {
    const engine::Status listed = fs.ListFolder(folder, [&](std::string_view) {
      holds_files = true;
      return false;
    });
    if (!listed.ok()) {
      *why = folder + " is there and is no folder it can use";
      return engine::kExitInputOutput;
    }
    if (holds_files) {
      *why = folder + " already holds files: give another folder with --data";
      return engine::kExitBadInput;
    }
  }
  if (!engine::MakeFolderChain(fs, folder).ok()) {
    *why = folder + " cannot be made";
    return engine::kExitInputOutput;
  }
  if (!engine::WriteWholeFile(fs, folder + "/" + kRecordFile, text).ok()) {
    *why = folder + "/" + kRecordFile + " cannot be written";
    return engine::kExitInputOutput;
  }
  return engine::kExitOk;
}

// Records the folder as the company the launchers open: empty, or what could not be written.
std::string ChooseCompany(const std::string& folder) {
  engine::ProcessEnv& env = engine::CurrentProcessEnv();
  std::string base;
  if (!env.Variable("XDG_CONFIG_HOME", &base) || base.empty()) {
    std::string home;
    (void)env.Variable("HOME", &home);
    base = home + "/.config";
  }
  const std::string chosen = base + "/" + std::string(kChosenCompany);
  engine::FileSystem& fs = engine::CurrentFileSystem();
  if (!engine::MakeFolderChain(fs, base + "/orvendal").ok() ||
      !engine::WriteWholeFile(fs, chosen, folder + "\n").ok()) {
    return chosen + " cannot be written: start the programs with --data " + folder;
  }
  return std::string();
}

int NewCompany::Run(int argc, char** argv, engine::ApplicationMain run) {
  if (!ReadOptions(argc, argv)) return engine::kExitUsage;
  engine::ProcessEnv& env = engine::CurrentProcessEnv();
  const bool terminal = env.OnTerminal();
  if (values_[kYear].value.empty()) {
    values_[kYear].value = std::to_string(engine::CurrentClock().Now().year);
  }
  // The country is asked before the tax id, whose check depends on it.
  for (const Value which : {kName, kCountry, kTaxId, kAddress, kPostcode, kCity, kYear}) {
    Asked& asked = values_[which];
    const std::string fallback = asked.value;  // offered again after a refused answer
    for (;;) {
      if (terminal && !asked.given) {
        if (!Ask(asked)) return engine::kExitUsage;
      } else if (asked.value.empty() && !asked.optional) {
        Say("give " + std::string(asked.option) + " (or run on a terminal to be asked)\n");
        return engine::kExitUsage;
      }
      std::string value = asked.value;
      const std::string problem = Problem(which, &value, values_[kCountry].value, true);
      if (problem.empty()) {
        asked.value = value;
        break;
      }
      // A tax id's problem names the id already.
      Say((which == kTaxId ? std::string() : std::string(asked.option) + " " + asked.value + ": ") +
          problem + "\n");
      if (!terminal || asked.given) return engine::kExitBadInput;
      asked.value = fallback;
    }
  }
  CompanyRecord record;
  record.name = values_[kName].value;
  record.tax_id = values_[kTaxId].value;
  record.address = values_[kAddress].value;
  record.postcode = values_[kPostcode].value;
  record.city = values_[kCity].value;
  record.country = values_[kCountry].value;
  record.year = std::stoi(values_[kYear].value);
  const std::string folder = DataFolderFor(record.name, values_[kData].value);
  std::string why;
  if (const int made = MakeCompanyFolder(record, folder, &why); made != engine::kExitOk) {
    Say(why + "\n");
    return made;
  }
  // The program's books, made by its start in the folder (MakeBooksWhenNew), without a screen.
  if (!EnterFolder(folder)) {
    Say(folder + " cannot be entered\n");
    return engine::kExitInputOutput;
  }
  RunWithoutScreen();
  std::vector<std::string> args{argv[0]};
  for (const std::string& passed : passed_) args.push_back(passed);
  args.emplace_back("/RUN:'ExpEval X=1'");
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const int made =
      engine::ProgramMain(identity_, static_cast<int>(args.size()), pointers.data(), run);
  if (made != engine::kExitOk) {
    Say("the books of " + Shown(record.name) + " could not be made in " + folder +
        " (its log says why); the folder is left as it is\n");
    return made;
  }
  if (const std::string unchosen = ChooseCompany(folder); !unchosen.empty()) {
    Say(unchosen + "\n");
  }
  std::cout << "The company " << Shown(record.name) << " is ready in " << folder << ".\n"
            << "Start " << command_
            << " to work in it (the other program makes its books the first time it starts "
               "there); Tools, Company settings changes its record.\n";
  return engine::kExitOk;
}

// NewCompany$(name; tax id; address; postcode; city; country; first year; folder): the company
// made from the program's menus, its values as the forms keep them. It answers what to tell the
// user: where the company is ready, or what is wrong.
engine::Status NewCompanyFunction(engine::FunctionCall& call) {
  engine::Status status = call.ArgCount(8, 8);
  if (!status.ok()) return status;
  engine::StrAreaScope scope;
  std::string texts[8];
  for (uint16_t n = 1; n <= 8 && status.ok(); ++n) {
    if (n == 7) continue;
    engine::StrRef text;
    status = call.ArgText(n, engine::StrLit(""), &text);
    texts[n - 1] = std::string(text.view());
  }
  int64_t year = 0;
  if (status.ok()) status = call.ArgNumber(7, 0, &year);
  if (!status.ok()) return status;
  const int whole = static_cast<int>(engine::NumberRoundWhole(year));
  texts[6] = std::to_string(whole > 0 ? whole : engine::CurrentClock().Now().year);
  const Value order[] = {kName, kTaxId, kAddress, kPostcode, kCity, kCountry, kYear, kData};
  const char* const labels[] = {"The name", "The tax id",  "The address", "The postcode",
                                "The city", "The country", "The year",    "The folder"};
  std::string answer;
  for (const size_t i : {0u, 5u, 1u, 2u, 3u, 4u, 6u}) {
    const std::string problem = Problem(order[i], &texts[i], texts[5], false);
    if (!problem.empty()) {
      answer = std::string(labels[i]) + ": " + problem;
      break;
    }
  }
  if (answer.empty()) {
    CompanyRecord record{texts[0], texts[1], texts[2],           texts[3],
                         texts[4], texts[5], std::stoi(texts[6])};
    const std::string folder = DataFolderFor(record.name, Trimmed(texts[7]));
    std::string why;
    if (MakeCompanyFolder(record, folder, &why) != engine::kExitOk) {
      answer = why;
    } else {
      const std::string unchosen = ChooseCompany(folder);
      answer = record.name + " is ready in " + folder +
               ": start the programs in that folder to make its books and work in it" +
               (unchosen.empty() ? " (the launchers open it from now on)." : ". " + unchosen);
    }
  }
  return engine::ReturnText(scope.Return(engine::StrView(answer)));
}

}  // namespace

engine::Status RegisterNewCompany() {
  return engine::FunctionRegister(engine::StrLit("NewCompany$"), &NewCompanyFunction);
}

bool AsksNewCompany(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == kOption) return true;
  }
  return false;
}

int NewCompanyMain(const engine::ProgramIdentity& identity, int argc, char** argv,
                   engine::ApplicationMain run) {
  return NewCompany(identity).Run(argc, argv, run);
}

engine::Status MakeBooksWhenNew(const CompanyBooks& books) {
  {
    engine::StrAreaScope scope;
    if (!engine::VarPush(kTemplateVariable).ok() || engine::StrAreaTop().empty()) {
      return engine::kOk;
    }
  }
  // The data file the set-up writes last holds its record when the books are whole.
  engine::Status counted = engine::kOk;
  const std::string count = "FN#FLEN('" + std::string(books.marker.view()) + "')";
  if (engine::EvalNumber(engine::StrView(count), &counted) > 0 && counted.ok()) return engine::kOk;
  return engine::RunTaskLine(books.setup);
}

}  // namespace company
