// What making a company asks of the operating system that the engine's file system does not
// offer: entering the company's folder and running without a screen there.
#pragma once

#include <string>

namespace company {

// Makes `folder` the process's current folder; false when it cannot be entered.
bool EnterFolder(const std::string& folder);
// Makes the rest of the process run on the headless host (ORVENDAL_HOST=headless).
void RunWithoutScreen();

}  // namespace company
