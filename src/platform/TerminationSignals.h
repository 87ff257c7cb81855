#pragma once

namespace platform {

// SIGTERM and SIGINT ask the whole process to end: the handlers only note the request, which the
// runner's loop reads between frames, so the game still ends in order. A second signal of the same
// kind takes the default action and ends the process at once (a game stuck inside a frame).
void TerminationSignals_Install();

// The signal that asked the process to end; 0 while none has.
int TerminationSignals_Requested();

}  // namespace platform
