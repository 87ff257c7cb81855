/*
 * Provides the storage for the two start-up globals that the header declares.
 */
#include "core/startup/RunnerSettings.h"

RunnerSettings g_RunnerSettings;
std::string g_GameFilePath;
