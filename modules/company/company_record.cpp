// The company's record as a configuration file, and the folder name made from a company's name.
#include "modules/company/company_record.h"

#include <cstdint>

namespace company {

namespace {

// The text of a string value in the expression language: in the quote it does not contain.
bool Quoted(const std::string& value, std::string* quoted) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  const bool single = value.find('\'') == std::string::npos;
  if (!single && value.find('"') != std::string::npos) return false;
  const char quote = single ? '\'' : '"';
  *quoted = quote + value + quote;
  return true;
}

// The plain letter of an accented one, in lower case; 0 when the byte is none.
char PlainLetter(unsigned char c) {
  // Windows-1252 letters 0xC0..0xFF, in order, and the letter each stands for.
  static constexpr char kPlain[] =
      "aaaaaaaceeeeiiiidnooooo-ouuuuyts"
      "aaaaaaaceeeeiiiidnooooo-ouuuuyty";
  if (c >= 0xC0) return kPlain[c - 0xC0] == '-' ? 0 : kPlain[c - 0xC0];
  return 0;
}

}  // namespace

bool RecordText(const CompanyRecord& record, std::string* text, std::string* why) {
  const struct {
    const char* variable;
    const std::string& value;
  } fields[] = {
      {"COMPANY$", record.name},      {"TAXID$", record.tax_id}, {"ADDRESS$", record.address},
      {"POSTCODE$", record.postcode}, {"CITY$", record.city},    {"COUNTRY$", record.country},
      {"TEMPLATE$", record.country},
  };
  text->clear();
  for (const auto& field : fields) {
    std::string quoted;
    if (!Quoted(field.value, &quoted)) {
      *why = field.variable;
      return false;
    }
    *text += std::string(field.variable) + "=" + quoted + "\r\n";
  }
  *text += "CURRENCY$='EUR'\r\nFIRSTMONTH=1\r\nFIRSTYEAR=" + std::to_string(record.year) + "\r\n";
  // A company in Spain reads and prints its dates and amounts as Spain writes them.
  *text += std::string("FORMATS$='") + (record.country == "ES" ? "ES" : "US") + "'\r\n";
  return true;
}

std::string FolderName(std::string_view company_name) {
  std::string folder;
  bool gap = false;
  for (size_t i = 0; i < company_name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(company_name[i]);
    // A UTF-8 letter of Latin-1 (two bytes, C3 xx) is read as its Windows-1252 byte.
    if (c == 0xC3 && i + 1 < company_name.size()) {
      c = static_cast<unsigned char>(static_cast<unsigned char>(company_name[++i]) + 0x40);
    }
    char letter = 0;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      letter = static_cast<char>(c);
    } else if (c >= 'A' && c <= 'Z') {
      letter = static_cast<char>(c - 'A' + 'a');
    } else {
      letter = PlainLetter(c);
    }
    if (letter == 0) {
      gap = !folder.empty();
      continue;
    }
    if (gap) folder += '-';
    gap = false;
    folder += letter;
  }
  return folder.empty() ? std::string("company") : folder;
}

}  // namespace company
