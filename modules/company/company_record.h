// The company's record: the configuration file QNCLCUSR.DAT in the company's data folder, which
// both programs read at every start after their own settings (Tools, Company settings edits it).
// Its assignments name the company for every printed page and export (COMPANY$, TAXID$,
// ADDRESS$, POSTCODE$, CITY$, COUNTRY$ ...) and, for a company made by --new-company, the
// country whose template its books are made from (TEMPLATE$).
#pragma once

#include <string>
#include <string_view>

namespace company {

inline constexpr char kRecordFile[] = "QNCLCUSR.DAT";

struct CompanyRecord {
  std::string name;
  std::string tax_id;
  std::string address;
  std::string postcode;
  std::string city;
  std::string country;  // two capital letters
  int year = 0;         // the first fiscal year
};

// The record as the configuration file's text, CR LF after each assignment. A value holding both
// quote characters, or a line end, cannot be written: false, with the field's name in *why.
bool RecordText(const CompanyRecord& record, std::string* text, std::string* why);

// The name of a company's data folder made from its name: letters and digits in lower case
// (accented letters of Windows-1252 and UTF-8 without their accents), each run of anything else
// one '-', none at either end; "company" when nothing is left.
std::string FolderName(std::string_view company_name);

}  // namespace company
