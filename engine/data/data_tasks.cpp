// The task side of the data-file passes before the task dispatcher is installed.
#include "engine/data/data_tasks.h"

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/string_area.h"

namespace engine {

namespace {

class NoDispatcher final : public DataTasks {
 public:
  Status ParseItem(StrRef item, bool* step, StrRef* parameters) override {
    *step = false;
    *parameters = item;
    return kOk;
  }
  Status RunTask(StrRef item) override { return ReportStatus(kBadInputData, item); }
  StrRef TaskParam(uint16_t n) override { return engine::TaskParam(n, 0); }
};

// What this file keeps between calls, a part of the current engine.
struct DataTasksState {
  NoDispatcher no_dispatcher;
  DataTasks* current = &no_dispatcher;
};

DataTasksState& S() { return EnginePart<DataTasksState>(); }

}  // namespace

void SetDataTasks(DataTasks* tasks) { S().current = tasks ? tasks : &S().no_dispatcher; }

DataTasks& CurrentDataTasks() { return *S().current; }

}  // namespace engine
