/*
 * Registers the script builtins in one fixed sequence: the runtime's own and the exception ones
 * first, then the modules of a table in row order. Between the two, the hook variables that bring
 * in builtin families from other parts of the runner are filled, so they are in place when the
 * table's registrars run. Each row is announced on the start-up log before its registrar is
 * called, so the log names the module being worked on.
 */
#include "core/startup/BuiltinRegistration.h"

#include "audio/builtins/SoundBuiltins.h"
#include "core/builtins/CollisionBuiltins.h"
#include "core/builtins/DebugEventBuiltins.h"
#include "core/builtins/DialogBuiltins.h"
#include "core/builtins/DrawControlBuiltins.h"
#include "core/builtins/EventBuiltins.h"
#include "core/builtins/InstanceBuiltins.h"
#include "core/builtins/MotionPlanningBuiltins.h"
#include "core/builtins/PhysicsBuiltins.h"
#include "core/builtins/PlatformBuiltins.h"
#include "core/builtins/ResourceBuiltins.h"
#include "core/builtins/RoomGameBuiltins.h"
#include "core/builtins/WindowBuiltins.h"
#include "core/datafile/GameData.h"
#include "functions/BufferBuiltins.h"
#include "functions/DSBuiltins.h"
#include "functions/FileBuiltins.h"
#include "functions/GameBuiltins.h"
#include "functions/InteractionBuiltins.h"
#include "functions/MathBuiltins.h"
#include "functions/MiscBuiltins.h"
#include "functions/PlatformStubs.h"
#include "graphics/GraphicsModule.h"
#include "graphics/device/WindowHandleBuiltins.h"
#include "graphics/gif/GifBuiltins.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/text/HighScoreDraw.h"
#include "input/GamepadBuiltins.h"
#include "input/GestureBuiltins.h"
#include "input/InputCheckBuiltins.h"
#include "layers/builtins/LayerBuiltins.h"
#include "network/Network.h"
#include "network/extensions/ExtensionBuiltins.h"
#include "network/rollback/RollbackBuiltins.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/code/InternalBuiltins.h"
#include "simulation/TimeBuiltins.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/particles/ParticleBuiltins.h"
#include "wallpaper/WallpaperBuiltins.h"

namespace {

struct BuiltinModule {
    const char* name;
    void (*registrar)();  // null while the module has no builtins in this build
};

// The platform module registers its builtins and the Windows 8 and UWP names before the layer
// builtins, which share its slot.
void RegisterTaviModule() {
    Platform_RegisterFunctions();
    Platform_RegisterWindowsStubs();
    Layer_RegisterBuiltins();
}

// The rollback builtins come ahead of the wallpaper one in the multiplayer slot.
void RegisterMultiplayerModule() {
    Rollback_RegisterFunctions();
    Wallpaper_RegisterBuiltins();
}

// Inserting or moving a row would renumber the builtins of the rows after it, so a new module goes
// at the end. Registrars that must share one row are wrapped in a function, as for Tavi and
// Multiplayer.
const BuiltinModule kModules[] = {
    {"HighScore", nullptr}, {"Game", Function_Game_Register}, {"Math", Function_Math_Init},        {"Graphic", Function_Graphics_Init},
    {"Action", nullptr},    {"File", File_Init},     {"Resource", Resource_RegisterBuiltins},    {"Interaction", Function_Interaction_Init},
    {"3D", nullptr},        {"Particle", Function_Particle_Init}, {"Misc", Function_Misc_Init},        {"Time", Function_Time_Init},
    {"DS", DS_RegisterFunctions},        {"Sound", Function_Sound_Init},    {"Physics", Physics_RegisterFunctions},     {"Gamepad", Gamepad_RegisterBuiltins},
    {"Buffers", Buffer_Init},   {"Networking", Network_Init}, {"Shaders", Shader_Init},  {"Tavi", RegisterTaviModule},
    {"Multiplayer", RegisterMultiplayerModule},
};

}  // namespace

void Runner_RegisterBuiltins() {
    // The script runtime's own builtins, which compiled code and the interpreter call, come before
    // the library modules; they have no progress text of their own.
    Internal_RegisterBuiltins();
    Exception_RegisterBuiltins();
    // These lists are assigned ahead of the loop; moved below it, they would still be unset while
    // the registrars run.
    Game_RunnerFamilies = {Game_InstanceBuiltins, Game_RoomGameBuiltins, Game_CollisionBuiltins, Game_MovementBuiltins,
                           Game_MotionPlanningBuiltins};
    DS_MarkMotionGrid = MotionGrid_FromDSGrid;
    Graphics_RunnerFamilies = {Graphics_DrawControlBuiltins, Graphics_DisplayBuiltins, Graphics_WindowBuiltins};
    Misc_RunnerFamilies = {Misc_EventBuiltins,        Misc_ExternalCallBuiltins, Misc_WindowHandleBuiltins,
                           Misc_DebugEventBuiltins,   Misc_GifBuiltins,          Misc_AlarmBuiltins,
                           Misc_GameSpeedBuiltins,    Misc_ExtensionBuiltins};
    // The last entry is taken from the game data and is not a builtin family, so the game data has
    // to be filled in before registration starts.
    Interaction_RunnerFamilies = {Interaction_MessageBuiltins,         Interaction_HighScoreDrawBuiltins,
                                  Interaction_PromptBuiltins,          Interaction_CheckBuiltins,
                                  Interaction_VirtualKeyboardBuiltins, Interaction_ClearBuiltins,
                                  Gesture_Builtins,                    g_GameData.version2};
    for (const BuiltinModule& module : kModules) {
        // No newline here: the names build up one line, "HighScore..Game..Math.." and so on, which
        // "Fini" closes after the last row.
        StartupLog->Output("%s..", module.name);
        // HighScore, Action and 3D have a null registrar; they keep their place in the progress
        // line and register nothing.
        if (module.registrar) module.registrar();
    }
    StartupLog->Output("Fini\n");
}
