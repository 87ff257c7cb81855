/*
 * Holds a pause request until the next update, which makes it active until the update after that.
 */
#include "core/services/PauseEvent.h"

#include "runtime/diagnostics/Console.h"

namespace {
struct PauseEventState {
    bool requested = false;
    bool active = false;
};
PauseEventState s_pause;
}  // namespace

void Run_RequestPauseEvent() { s_pause.requested = true; }

void Run_UpdatePauseEvent() {
    // Clearing comes before registering, so a request made while the event is active gets a frame
    // of its own.
    if (s_pause.active) {
        s_pause.active = false;
        g_DebugConsole->Output("Pause event has been unregistered\n");
    }
    if (s_pause.requested) {
        s_pause.requested = false;
        s_pause.active = true;
        g_DebugConsole->Output("Pause event has been registered for this frame\n");
    }
}

bool Run_PauseEventActive() { return s_pause.active; }
