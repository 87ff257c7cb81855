#include "core/services/Networking.h"

#include "core/objects/ObjectTable.h"
#include "core/services/ExtensionInterface.h"
#include "core/startup/RunnerSettings.h"
#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/ExternalFunctions.h"

void Extension_CallPreGraphicsInit(const char* files, const char* exportName, const char* argument) {
    DLL_SetCallsDisabled(g_RunnerSettings.extensionsDisabled);
    DLL_RunPreGraphicsInit(files, exportName, argument);
}

void Extension_LoadPackages(GameDataChunk& chunk) {
    DLL_SetCallsDisabled(g_RunnerSettings.extensionsDisabled);
    Extension_ReadChunk(chunk);
}

void Extension_LoadLibraries() { Extension_Load(ExtensionInterface_Fill); }

bool Extension_Initialize() { return Extension_CallInitFunctions(InternalObjectIndex); }

void Extension_Finalize() { Extension_CallFinalFunctions(0); }
