#include "core/GameData.h"
#include "core/LinkTable.h"
#include "core/Runner.h"
#include "core/EventLists.h"
#include "core/ObjectTable.h"
#include "core/RoomTable.h"
#include "core/RoomTransitions.h"
#include "core/Window.h"
#include "core/services/Graphics.h"
#include "data/BufferManager.h"
#include "data/DSNestedDestroy.h"
#include "functions/FileBuiltins.h"
#include "runtime/BuiltinFunctionTable.h"
#include "runtime/GCCollect.h"
#include "runtime/GCThread.h"
#include "runtime/GarbageCollector.h"
#include "runtime/GlobalRoots.h"
#include "runtime/BuiltinVariables.h"
#include "runtime/Script.h"

// Input recording and the profiler dump have nothing to close in this build.
void Runner_EndCapture() {}

// The teardown of the parts of the runner that this build has, in their fixed order. Rooms,
// instances and objects go before the builtin tables and the data structures: deleting a room
// runs its instances' CleanUp handlers, which may call builtins and use both. The data structures
// go before the last collection, which must not free what they still hold, and that collection
// runs before the builtins, scripts and game data go, since the dispose methods it runs may call
// them.
void Runner_Shutdown() {
    Room_FreeAll();
    Run_FreePersistentInstances();
    Object_FreeEventLists();
    Object_FreeAll();
    DS_DestroyAll();
    GC_ResetGlobals();
    GC_CollectAll();
    Code_Function_FreeAll();
    Variable_BuiltIn_Free();
    Buffer_FreeAll();
    File_CloseAll();
    GR_Texture_FreeAll();
    Script_Free();
    LinkTable_Free();
    GameData_Free();
    Window_Destroy();
    GC_ResetGenerations();
    // The collector thread must not outlive what it frees into.
    GC_StopThread();
}
