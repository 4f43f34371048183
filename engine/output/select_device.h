// The device selection: the user picks one of the device names and gives its settings, and gets
// back a device text. Choosing sets bit 128 of _SYSCOMPAT, so that printer names and WINPRN are
// recognised from then on.
#pragma once

#include "engine/core/str_ref.h"

namespace engine {

// Shows the device names (message 0082 as title), with "Lpt Config" after them (the
// configuration of a printer LPT1 to LPT6, then the names again), and then a form of the settings
// the chosen device takes (labels of message 0083): lines, width and step for the screen and the
// printer ports, with the view flag for PDF and TXT, with speed and line settings for a serial
// port; DEV asks for a free device text (an empty one shows the names again). The settings start
// from those of `initial`. PDF and TXT become a file of the TEMP folder named after the kind when
// the view flag is yes, else a file chosen in the save dialog. The device text is stored in
// StringSlots item (9, 5) and pushed; 122 when the user cancels.
StrRef SelectDevice(StrRef initial);

}  // namespace engine
