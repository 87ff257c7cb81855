#include "debug/link/DebugLink.h"
#include "debug/overlay/DebugOverlay.h"
#include "debug/profiling/Profiler.h"
#include "audio/AudioEngine.h"
#include "graphics/effects/EffectsManager.h"
#include "layers/Background.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurveManager.h"
#include "core/datafile/GameData.h"
#include "core/datafile/LinkTable.h"
#include "core/startup/Runner.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/save/GameSave.h"
#include "core/frame/Window.h"
#include "core/services/Graphics.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "core/tags/TagManager.h"
#include "core/timelines/TimeLineTable.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/paths/PathTable.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/DSNestedDestroy.h"
#include "functions/FileBuiltins.h"
#include "functions/HighScore.h"
#include "media/VideoBuiltins.h"
#include "media/VideoPlayer.h"
#include "network/AsyncRequest.h"
#include "network/Network.h"
#include "input/Gestures.h"
#include "input/InputUpdate.h"
#include "input/JoystickEvents.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/Script.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/objects/PropertyObject.h"
#include "sprites/SpriteTable.h"
#include "simulation/particles/ParticleSystem.h"
#include "wallpaper/NetworkManager.h"

// The record or playback file is closed; the profiler dump has nothing to write in this build.
void Runner_EndCapture() { IO_Shutdown(); }

// The teardown of the parts of the runner that this build has, in their fixed order. Rooms,
// instances and objects go before the builtin tables and the data structures: deleting a room
// runs its instances' CleanUp handlers, which may call builtins and use both. The data structures
// go before the last collection, which must not free what they still hold, and that collection
// runs before the builtins, scripts and game data go, since the dispose methods it runs may call
// them.
void Runner_Shutdown() {
    // Gestures first: their event maps go while the data structures are there.
    Gesture_Shutdown();
    // The last profile names builtins and scripts, whose tables go below.
    Profiler::DumpIfActive();
    Profiler::Shutdown();
    Debug_Shutdown();
    // The settings' holder leaves the global container before it goes.
    NetworkManager_Shutdown();
    Network_Shutdown();
    Audio_Quit();
    // The decoder is stopped and its reader joined; the draw surface and buffer go with their tables.
    Video_Shutdown();
    Video_ForgetDrawState();
    ParticleSystem_Shutdown();
    MotionGrid_DestroyAll();
    Room_FreeAll();
    Run_FreePersistentInstances();
    Layer_DestroyScriptInstance();
    // A game that ended without its game-end pass (the window closed) still holds the effects'
    // internal instance, which belongs to an object that goes next.
    g_EffectsManager.Reset();
    Camera_Shutdown();
    Object_FreeEventLists();
    Joystick_ResetState();
    Object_FreeAll();
    TimeLine_FreeAll();
    TagManager_Free();
    Sprite_Free();
    GR_Text_Shutdown();
    Font_Shutdown();
    Path_FreeAll();
    // The curves leave the global container, so that the last collection frees them.
    g_AnimCurveManager.FreeAll();
    Async_DiscardRequests();
    DS_DestroyAll();
    Async_LoadMap = -1;
    HighScore_Save();
    Exception_ForgetGameState();
    Property_ReleaseReads();
    GC_ResetGlobals();
    GC_CollectAll();
    Code_Function_FreeAll();
    Variable_BuiltIn_Free();
    Game_ForgetQueuedLoad();
    Buffer_FreeAll();
    File_CloseAll();
    Draw_ResetState();
    DebugOverlay_Shutdown();
    GR_D3D_Terminate();
    VertexFormat_FreeAll();
    GR_Texture_Free_All();
    Script_Free();
    LinkTable_Free();
    Background_Free();
    Layer_FreePools();
    GameData_Free();
    Window_Destroy();
    GC_ResetGenerations();
    // The collector thread must not outlive what it frees into.
    GC_StopThread();
}
