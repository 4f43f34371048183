// The full balance of a balance report (AcFullBalance): the report lines of the current
// definition summed into the accumulators for a period and the same period a year earlier, the
// post-calculation, the balance log and the text report written from a template; and AcBLabel,
// which reads the lines back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/lang/function_table.h"

namespace ledger {

inline constexpr engine::StrRef kBalanceLogName = engine::StrLit("BALANCE_LOG.TXT");
inline constexpr uint16_t kOptionPreviousYear = 128;

// A line of a balance model: its name, label, account-code prefixes (a comma list) and type.
struct ModelLine {
  std::string name;
  std::string label;
  std::string prefixes;
  int16_t type = 0;  // 0: the request's
};
// The lines of the model on top of the definition stack (its entries NAME=value whose name is no
// task parameter); 163 naming the model for more lines than the accumulators hold.
[[nodiscard]] engine::Status ModelLines(std::vector<ModelLine>* lines);

// Makes a file of the current folder, recreated empty, the engine's log while it lives, and gives
// the log back to the file it was before.
class ScopedLog {
 public:
  explicit ScopedLog(engine::StrRef name);
  ~ScopedLog();
  ScopedLog(const ScopedLog&) = delete;
  ScopedLog& operator=(const ScopedLog&) = delete;
  engine::Status status() const { return status_; }

 private:
  std::string previous_;
  engine::Status status_ = engine::kOk;
};

struct FullBalanceRequest {
  std::string first;  // dates YYYYMMDD
  std::string last;
  uint16_t option = 0;  // low bits: balance type (0 is 1); kOptionPreviousYear
  std::string template_file;
  std::string marker;
  int16_t post_calculation = 0;  // n of POSTCLCn$; 0 none
  // The journal keys of the last day of each period that count are those whose rest is not above
  // it (as AcGetBalance's suffix); empty: the whole day. A suffix below the year close's entry
  // numbers leaves a closed year's closing entries out of its figures.
  std::string last_suffix;
};
[[nodiscard]] engine::Status FullBalance(const FullBalanceRequest& request);

// Writes the report T from the template T of the definition folder: lines holding the marker
// are bracket-expanded, the others come from the existing T line for line (or the template).
// The new T is written to a temporary file that then takes its name.
[[nodiscard]] engine::Status WriteFromTemplate(const std::string& name, const std::string& marker);

// The module functions.
[[nodiscard]] engine::Status AcFullBalanceFunction(engine::FunctionCall& call);
[[nodiscard]] engine::Status AcBLabelFunction(engine::FunctionCall& call);

}  // namespace ledger
