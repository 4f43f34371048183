// The services lower layers ask of the ones above them, installed when the engine starts: the
// data-file passes show the window layer's progress window and hand their task lines to the task
// dispatcher; a loop inside one expression asks the progress window whether the user wants to
// stop; the output devices register their procedure commands and learn the MODE option; the record
// windows run the task lines of the windows they open and write their trace lines. Lower layers
// only declare what they need; this is where it is connected.
#pragma once

namespace engine {

void InstallLayerLinks();
// Puts every link back at its default (engine end, tests).
void RemoveLayerLinks();

}  // namespace engine
