// The printer configuration: the file QNPRNP00.DAT (found along the definition search path) holds
// a 160-byte header, whose first line labels the settings, and one 96-byte block per printer
// LPT1 to LPT6. A block is 12 entries of 8 bytes: entries 0 to 9 are control sequences (raw
// bytes, right-padded with blanks that are not sent), the first byte of entry 10 is the width and
// that of entry 11 the lines per page.
//
// In memory a built-in block 0 comes first (blank but for 80 characters and 72 lines), for the
// devices without a printer block and for printers whose block the file lacks; the memory copy is
// built on first use.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"

namespace engine {

inline constexpr StrRef kPrinterConfigFile = StrLit("QNPRNP00.DAT");
inline constexpr uint16_t kPrinterHeaderSize = 160;
inline constexpr uint16_t kPrinterBlockSize = 96;
inline constexpr uint16_t kPrinterEntrySize = 8;
inline constexpr uint16_t kPrinterControlEntries = 10;
inline constexpr uint16_t kPrinterWidthEntry = 10;
inline constexpr uint16_t kPrinterLinesEntry = 11;

// The 8 bytes of an entry of a printer's block (block 0 when the printer has none), trailing
// blanks removed. A view into the memory copy, valid until the configuration is read again.
std::string_view PrinterEntry(uint16_t entry, uint16_t printer);
// The first byte of an entry (the width, the lines per page).
uint16_t PrinterEntryByte(uint16_t entry, uint16_t printer);

// Forgets the memory copy, so that the next use reads the file again (engine end, tests).
void PrinterConfigReset();

// The LPT configuration window of printer n (1 to 6): two accept forms, the width and the lines
// per page, then the ten control rows of 8 bytes each as numbers. Each confirmed form goes into
// the memory copy; when both are confirmed the file is rewritten in its own layout (header and
// printer blocks). 164 when the file is not found along the search path; 168 reported with the
// label when a value is above 255 or the printer has no block in the file (nothing is written
// then); a cancelled form (122) leaves the file as it was.
[[nodiscard]] Status ConfigurePrinter(uint16_t printer);

}  // namespace engine
