// A new company from the command line: `<program> --new-company` asks (or takes as options
// --name, --tax-id, --address, --postcode, --city, --country, --year and --data) the company's
// name, tax id, address, country and first fiscal year, checks them, makes the company's data
// folder (--data, else $XDG_DATA_HOME/orvendal/<name as a folder name>) with its record, makes
// the program's books there from the country's template, and records the folder as the company
// the launchers open ($XDG_CONFIG_HOME/orvendal/company). The other program makes its own books
// the first time it starts in the folder (MakeBooksWhenNew).
#pragma once

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/shell/program_main.h"

namespace company {

// The books a program makes for a new company: the data file its set-up writes last (its books
// are there when that file holds a record) and the task line of the set-up.
struct CompanyBooks {
  engine::StrRef marker;
  engine::StrRef setup;
};

// Whether the command line asks for a new company.
bool AsksNewCompany(int argc, char** argv);

// Runs --new-company: the exit code (0 made; 2 a wrong option or a value missing without a
// terminal to ask it; 3 a value refused; 5 the folder or its files could not be made; the set-up
// run's own exit code when the books could not be made).
int NewCompanyMain(const engine::ProgramIdentity& identity, int argc, char** argv,
                   engine::ApplicationMain run);

// Registers NewCompany$(name; tax id; address; postcode; city; country; first year; folder),
// which makes a company from the programs' menus and answers what to tell the user.
[[nodiscard]] engine::Status RegisterNewCompany();

// At start, after the configuration files: in a company made by --new-company (its record names
// a TEMPLATE$) whose folder lacks this program's books, runs their set-up.
[[nodiscard]] engine::Status MakeBooksWhenNew(const CompanyBooks& books);

}  // namespace company
