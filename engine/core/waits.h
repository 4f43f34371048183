// Before the program waits: for its user (an event loop with nothing queued, a message box) or
// for its next task line. A layer that holds something another copy of the program may be waiting
// for (the data files' lock of a run of changes) registers a handler that gives it back here.
#pragma once

namespace engine {

using WaitHandler = void (*)();

// Adds a handler; adding one that is there already changes nothing.
void AddWaitHandler(WaitHandler handler);
void RemoveWaitHandler(WaitHandler handler);
// Calls every handler, in the order they were added.
void BeforeWait();

}  // namespace engine
