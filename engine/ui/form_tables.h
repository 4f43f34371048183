// What the parts of the forms layer share: the tables of screens and engine windows, and the
// text helpers the building and the values use. Internal to engine/ui.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text_ops.h"
#include "engine/ui/forms.h"

namespace engine::forms_internal {

struct FormTables {
  std::vector<std::unique_ptr<FormScreen>> screens;
  std::vector<FormWindow> windows;  // the newest is current
};
FormTables& Tables();

std::string Upper(std::string text);
// Entry n (from 1) of a comma list, trimmed.
std::string Entry(const std::string& list, uint16_t n);
// The names of a list of field variables (',' or ';' separated), unquoted, upper case.
std::vector<std::string> NameList(const std::string& list);
// The text of an expression, or the text as written (unquoted) when it cannot be evaluated.
std::string TextOf(const std::string& expression);

}  // namespace engine::forms_internal
