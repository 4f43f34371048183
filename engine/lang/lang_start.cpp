// Start and stop of the expression language.
#include "engine/lang/lang_start.h"

#include "engine/core/diagnostics.h"
#include "engine/core/messages.h"
#include "engine/lang/dates.h"
#include "engine/lang/expression.h"
#include "engine/lang/function_table.h"
#include "engine/lang/variables.h"

namespace engine {

Status LangStart() {
  // The function table starts only after the system variables exist, and any failure returns
  // before the callbacks are connected.
  Status status = SystemVariablesInit();
  if (status.ok()) status = FunctionTableStart();
  if (!status.ok()) return status;
  SetLangVarsEvaluator(EvalAssignment);
  SetReportDateFormat(static_cast<ReportDateFormat>(&FormatDateLongYear));
  return kOk;
}

void LangStop() {
  // Everything is undone in reverse order: the callbacks are disconnected first, then the table,
  // then the variables.
  SetLangVarsEvaluator(nullptr);
  SetReportDateFormat(nullptr);
  FunctionTableStop();
  VariablesStop();
}

}  // namespace engine
