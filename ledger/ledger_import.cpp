// Import: stores the records that the application prepared in the buffers of the journal or of
// the registration file, with their relational updates.
#include <algorithm>
#include <string>

#include "engine/core/error_latch.h"
#include "engine/core/list_string.h"
#include "engine/core/streams.h"
#include "engine/core/string_area.h"
#include "engine/core/text_ops.h"
#include "engine/data/dictionary.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_keys.h"
#include "engine/data/relational_update.h"
#include "engine/data/rollback_log.h"
#include "engine/lang/definitions.h"
#include "engine/lang/expression.h"
#include "ledger/balance_functions.h"
#include "ledger/ledger_catalogue.h"
#include "ledger/relation_lists.h"

namespace ledger {

using engine::Status;
using engine::StrRef;

namespace {

constexpr uint16_t kParamRelopt = engine::TaskParamNumber("RELOPT%");
constexpr uint16_t kParamReadExpression = engine::TaskParamNumber("RD_EXP$");
constexpr uint16_t kParamWriteExpression = engine::TaskParamNumber("WR_EXP$");
constexpr uint16_t kParamEndExpression = engine::TaskParamNumber("EOT_EXP$");
constexpr uint16_t kParamSet = engine::TaskParamNumber("SET$");
constexpr uint16_t kParamAlarm = engine::TaskParamNumber("ALARM$");

// The task parameters: from the definition given to Import, else from the current task.
class Params {
 public:
  explicit Params(bool from_definition) : from_definition_(from_definition) {}
  std::string Get(uint16_t n) const {
    engine::StrAreaScope scope;
    const StrRef value = from_definition_ ? engine::DefinitionParam(n) : engine::TaskParam(n, 0);
    return value.IsStatus() ? std::string() : std::string(value.view());
  }

 private:
  bool from_definition_;
};

// A journal line just stored must belong to an entry: a line whose key has no date is one the
// definition did not fill (its expressions failed to reach the journal's record), and storing it
// would pass a registration off as done.
Status DatedLine() {
  engine::StrAreaScope scope;
  const StrRef key =
      engine::KeyValue(kFileJournal, 1, engine::BufferGet(kFileJournal, engine::kHalfCurrent));
  if (key.IsStatus()) return engine::StrCheck(key);
  if (engine::TrimBlanks(key.view().substr(0, std::min<size_t>(key.len, 8))).empty()) {
    return engine::ReportStatus(engine::kBadInputData,
                                engine::StrLit("a journal line without a date was to be stored"));
  }
  return engine::kOk;
}

Status Store(int16_t mode, const Params& params) {
  std::string list;
  switch (mode) {
    case 0: {
      Status status = RelationList(kFileJournal, params.Get(kParamRelopt), &list);
      if (!status.ok()) return status;
      status = engine::SaveWithRelations(engine::kSaveInsert, kFileJournal, engine::StrView(list),
                                         engine::StrLit(""));
      return status.ok() ? DatedLine() : status;
    }
    case 1: {
      Status status = engine::RelupLoad(kFileRegister, engine::StrLit(""));
      if (!status.ok()) return status;
      return engine::SaveWithRelations(engine::kSaveInsert, kFileRegister, engine::StrLit(""),
                                       engine::StrLit(""));
    }
    case 2: {
      const std::string alarm = params.Get(kParamAlarm);
      if (!engine::TrimBlanks(alarm).empty()) {
        bool passed = false;
        Status status = engine::EvalCondition(engine::StrView(alarm), &passed);
        if (!status.ok()) return status;
        if (!passed) return engine::kBadUserData;
      }
      Status status = RelationList(kFileJournal, params.Get(kParamRelopt), &list);
      if (!status.ok()) return status;
      uint32_t count = 0;
      const auto nothing = []() { return Status(engine::kOk); };
      return engine::InsertWhile(
          kFileJournal, engine::StrView(params.Get(kParamSet)),
          engine::StrView(params.Get(engine::kParamReadCondition)),
          engine::StrView(params.Get(kParamWriteExpression)), engine::StrView(list),
          engine::StrView(params.Get(kParamEndExpression)), DatedLine, nothing, &count);
    }
    default:
      return engine::kOk;
  }
}

}  // namespace

Status ImportFunction(engine::FunctionCall& call) {
  Status status = call.ArgCount(0, 2);
  if (!status.ok()) return status;
  int16_t mode = 0;
  status = call.ArgInteger(1, 0, &mode);
  if (!status.ok()) return status;
  std::string definition;
  {
    engine::StrAreaScope scope;
    StrRef text;
    status = call.ArgText(2, engine::StrLit(""), &text);
    if (!status.ok()) return status;
    definition.assign(engine::TrimBlanks(text.view()));
  }
  const bool pushed = !definition.empty();
  if (pushed) {
    engine::StrAreaScope scope;
    const StrRef list = engine::StrView(definition);
    const StrRef name = engine::StrTrim(engine::ListField(list, ',', 1), engine::kTrimBoth);
    const int32_t record = engine::StrToInt(engine::ListField(list, ',', 2));
    status = engine::ReadDefinition(
        engine::HasExtension(name) ? name : engine::DefFileName(name, engine::kDefPpn),
        static_cast<uint16_t>(record), engine::kDefPpn, ':');
    if (!status.ok()) return status;
  }
  const Params params(pushed);
  const std::string read_expression = params.Get(kParamReadExpression);
  // What one call stores (the records of mode 2, the register's rewrite) is one change: a failure
  // at any record leaves none of them.
  engine::TransactionBegin();
  status = Store(mode, params);
  if (status.ok() && !engine::TrimBlanks(read_expression).empty()) {
    status = engine::EvalStatus(engine::StrView(read_expression));
    if (status.ok()) status = engine::RecordUpdate(kFileRegister);
  }
  status = status.ok() ? engine::TransactionCommit() : engine::TransactionRollBack(status);
  if (pushed) (void)engine::DropDefinition();  // its parameters are read
  return engine::ReturnWhole(status.code());
}

}  // namespace ledger
