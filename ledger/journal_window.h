// The journal window's own handling in front of the navigation document's, and the registration
// of documents as journal entries: the accept-run hooks of the journal.
#pragma once

#include <cstdint>

namespace ledger {

// Hook slot 17: with _AUX at 1, installs the journal window's handler in front of the navigation
// document's; InstallJournalWindow does so at once.
uint16_t JournalWindowHook(uint16_t action_class);
void InstallJournalWindow();

// Hook slots 13 and 14: when the form is confirmed, the document of the window below is
// registered as a journal entry (the "ACC,REGIS" step into the journal and file 6).
uint16_t RegistrationHook(uint16_t action_class);

}  // namespace ledger
