#include "core/ErrorReporting.h"

#include "core/GameOptions.h"
#include "core/RunnerSettings.h"
#include "core/Window.h"
#include "core/services/Input.h"
#include "runtime/ErrorServices.h"
#include "runtime/NewRoom.h"

void Runner_InstallErrorServices() {
    g_ErrorServices.dialogsEnabled = [] { return g_RunnerSettings.showErrors && !g_RunnerSettings.headless; };
    g_ErrorServices.abortOnAllErrors = [] { return g_GameOptions.errorsAbort; };
    g_ErrorServices.clearInput = IO_Clear;
    g_ErrorServices.pumpMessages = [] { Run_PumpMessages(); };
    g_ErrorServices.abortGame = [] {
        NewRoom = NEW_ROOM_ABORT;
        Run_PostQuit();
    };
}
