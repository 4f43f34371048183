// The task side of the data-file passes before the task dispatcher is installed.
#include "engine/data/data_tasks.h"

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

NoDispatcher g_no_dispatcher;
DataTasks* g_current = &g_no_dispatcher;

}  // namespace

void SetDataTasks(DataTasks* tasks) { g_current = tasks ? tasks : &g_no_dispatcher; }

DataTasks& CurrentDataTasks() { return *g_current; }

}  // namespace engine
