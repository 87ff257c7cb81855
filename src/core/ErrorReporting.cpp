/*
 * Connects the runtime's error services to the runner's settings, options and message pump.
 */
#include "core/ErrorReporting.h"

#include "core/GameOptions.h"
#include "core/RunnerSettings.h"
#include "core/services/Window.h"
#include "runtime/ErrorServices.h"

void Runner_InstallErrorServices() {
    // The settings are read at each call, not at installation.
    g_ErrorServices.dialogsEnabled = [] { return g_RunnerSettings.showErrors && !g_RunnerSettings.headless; };
    g_ErrorServices.abortOnAllErrors = [] { return g_GameOptions.errorsAbort; };
    g_ErrorServices.pumpMessages = Run_PumpMessages;
}
