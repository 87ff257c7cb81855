/*
 * Fills g_ErrorServices with callbacks that read the runner's state when called, so settings and
 * game options changed after installation still count.
 */
#include "core/frame/ErrorReporting.h"

#include "core/datafile/GameOptions.h"
#include "core/startup/RunnerSettings.h"
#include "core/frame/Window.h"
#include "debug/link/DebugLink.h"
#include "input/InputState.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/instances/NewRoom.h"

void Runner_InstallErrorServices() {
    g_ErrorServices.dialogsEnabled = [] { return g_RunnerSettings.showErrors && !g_RunnerSettings.headless; };
    g_ErrorServices.abortOnAllErrors = [] { return g_GameOptions.errorsAbort; };
    g_ErrorServices.clearInput = IO_Clear;
    g_ErrorServices.pumpMessages = [] { Run_PumpMessages(); };
    g_ErrorServices.abortGame = [] {
        // The abort takes effect later: Run_HandleRoomChange sees this value and clears
        // g_Runner.running, while Run_Update stops after the current pass.
        NewRoom = NEW_ROOM_ABORT;
        Run_PostQuit();
    };
    // While a debugger is connected an error waits in the debugger's pause instead of the dialog.
    g_ErrorServices.debuggerConnected = Debug_IsConnected;
    g_ErrorServices.debuggerHoldOnError = Debug_HoldOnError;
}
