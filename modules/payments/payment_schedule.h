// The payment schedule of one document: the generator form that divides a total into
// instalments, and the PaymentsMaintenance window (a lines grid of pay dates and amounts) whose
// lines are kept in the application's schedule file under the document's key.
//
// The schedule file is the file named by the task parameter TARGET$ of the task that opens the
// window; its key 1 is the document key followed by the line number (N_LINE), and the task
// parameter STRUCT$ names its date and amount fields ("PAYDATE,AMOUNT"); its WR_EXP$, when set,
// is evaluated for every line before it is inserted (the record's other fields). The generator
// reads and sets the variables IDATE$, VNE, VCD, VCM, VNEX, C# and the total IMP#.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace payments {

inline constexpr uint16_t kPaymentsHookSlot = 11;

struct ScheduleLine {
  std::string date;    // YYYYMMDD
  std::string amount;  // with two decimals
};

// Generates a schedule from the variables IDATE$, VNE, VCD and VCM and the total IMP#: line k has
// the date of instalment k and its share of the total (InstalmentAmounts); VNEX and C# are left
// as for the last line. 126 (reported) for a number of instalments outside 1..36; the status of a
// date that does not validate (163) or of a variable that cannot be set.
[[nodiscard]] engine::Status GenerateLines(std::vector<ScheduleLine>* lines);

// Asks for the first date, the number of instalments and the spacing (the form is shown again
// while the number is outside 1..36), then generates the lines. 122 when the user cancels.
[[nodiscard]] engine::Status GenerateSchedule(std::vector<ScheduleLine>* lines);

// The window for the document named by item 9 of the comma list `parameters` (bracket-expanded
// and evaluated); item 8, when given, is evaluated after the window closes. The schedule lines
// are loaded, or generated when there are none; confirmed lines replace the stored ones, a
// cancel saves nothing (122). A failure is a status, never the end of the process: 148 (reported
// "PayDate$ Not Defined") when PayDate$ is not registered.
[[nodiscard]] engine::Status PaymentsMaintenance(engine::StrRef parameters);

// Hook slot 11: PaymentsMaintenance with the task line of the confirmed data-capture form.
uint16_t PaymentsHook(uint16_t action_class);

// Registers PayDate$ (both programs); the invoicing program also puts PaymentsHook in slot 11.
[[nodiscard]] engine::Status RegisterPayments();

}  // namespace payments
