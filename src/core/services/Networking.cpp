#include "core/services/Networking.h"

#include "core/rooms/Room.h"
#include "core/objects/ObjectTable.h"
#include "core/services/ExtensionInterface.h"
#include "core/startup/RunnerSettings.h"
#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/ExternalFunctions.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"

void Extension_CallPreGraphicsInit(const char* files, const char* exportName, const char* argument) {
    DLL_SetCallsDisabled(g_RunnerSettings.extensionsDisabled);
    DLL_RunPreGraphicsInit(files, exportName, argument);
}

void Extension_LoadPackages(GameDataChunk& chunk) {
    DLL_SetCallsDisabled(g_RunnerSettings.extensionsDisabled);
    Extension_ReadChunk(chunk);
}

void Extension_LoadLibraries() { Extension_Load(ExtensionInterface_Fill); }

namespace {

// The instance an initialisation function runs on: one of the internal object, kept from the
// collector until it is released; a finalisation function's is one of object 0.
template <const int32_t* ObjectIndex>
CInstance* MakeInstance() {
    auto* instance = new CInstance(0, 0, 0, *ObjectIndex, false);
    if (g_RunnerSettings.garbageCollectorEnabled) GC_AddToGlobalContainer(instance);
    return instance;
}

constexpr int32_t kFinalObjectIndex = 0;

}  // namespace

bool Extension_Initialize() { return Extension_CallInitFunctions({MakeInstance<&InternalObjectIndex>, Instance_Release}); }

void Extension_Finalize() { Extension_CallFinalFunctions({MakeInstance<&kFinalObjectIndex>, Instance_Release}); }
