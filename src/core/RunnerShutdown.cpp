#include "core/GameData.h"
#include "core/LinkTable.h"
#include "core/Runner.h"
#include "core/Window.h"
#include "core/services/Graphics.h"
#include "core/services/Objects.h"
#include "core/services/Rooms.h"
#include "data/DSNestedDestroy.h"
#include "runtime/BuiltinFunctionTable.h"
#include "runtime/GarbageCollector.h"
#include "runtime/GlobalRoots.h"
#include "runtime/BuiltinVariables.h"
#include "runtime/ScriptLoad.h"

// Input recording and the profiler dump have nothing to close in this build.
void Runner_EndCapture() {}

// The teardown of the parts of the runner that this build has, in their fixed order.
void Runner_Shutdown() {
    Code_Function_FreeAll();
    Variable_BuiltIn_Free();
    DS_DestroyAll();
    Room_FreeAll();
    Object_FreeAll();
    GR_Texture_FreeAll();
    Script_Free();
    LinkTable_Free();
    GameData_Free();
    Window_Destroy();
    GC_ResetGlobals();
    GC_ResetGenerations();
}
