// Entering a company's folder and running without a screen, on POSIX.
#include <stdlib.h>
#include <unistd.h>

#include "modules/company/company_folder.h"

namespace company {

bool EnterFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

void RunWithoutScreen() { ::setenv("ORVENDAL_HOST", "headless", 1); }

}  // namespace company
