// The classes of the chart's groups.
#include "ledger/account_classes.h"

#include <string>

#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"

namespace ledger {

namespace {

struct GroupClass {
  std::string_view group;
  char account_class;
};

// Each group's class; a longer group inside a shorter one overrides it. The balance sheet
// model's sections: assets 21, 281, 30, 43, 4700, 472, 57; equity 10, 11, 12; liabilities 17,
// 40, 41, 475, 476, 477, 52; its result of the year, 6 and 7, is the profit and loss account's.
constexpr GroupClass kGroupClasses[] = {
    {"1", 'L'},   {"10", 'E'},  {"11", 'E'},  {"12", 'E'},  {"13", 'E'},  {"19", 'E'},
    {"2", 'A'},   {"3", 'A'},   {"4", 'A'},   {"40", 'L'},  {"41", 'L'},  {"465", 'L'},
    {"466", 'L'}, {"475", 'L'}, {"476", 'L'}, {"477", 'L'}, {"479", 'L'}, {"485", 'L'},
    {"499", 'L'}, {"5", 'A'},   {"50", 'L'},  {"51", 'L'},  {"52", 'L'},  {"556", 'L'},
    {"560", 'L'}, {"561", 'L'}, {"568", 'L'}, {"585", 'L'}, {"586", 'L'}, {"587", 'L'},
    {"588", 'L'}, {"589", 'L'}, {"6", 'X'},   {"7", 'R'},   {"8", 'E'},   {"9", 'E'},
};

}  // namespace

char AccountClass(std::string_view code) {
  code = engine::TrimBlanks(code);
  char found = 0;
  size_t longest = 0;
  for (const GroupClass& g : kGroupClasses) {
    if (g.group.size() > longest && code.starts_with(g.group)) {
      found = g.account_class;
      longest = g.group.size();
    }
  }
  return found;
}

engine::Status AcAccountClassFunction(engine::FunctionCall& call) {
  engine::Status status = call.ArgCount(1, 1);
  engine::StrRef code;
  if (status.ok()) status = call.ArgString(1, engine::StrLit(""), &code);
  if (!status.ok()) return status;
  const char found = AccountClass(code.view());
  const std::string text = found ? std::string(1, found) : std::string();
  return engine::ReturnText(engine::StrView(text));
}

}  // namespace ledger
