#include "audio/buses/AudioBusManager.h"
#include "core/builtins/PlatformBuiltins.h"
#include "core/variables/BuiltinGlobals.h"
#include "network/rollback/RollbackBuiltins.h"
#include "runtime/code/BuiltinVariables.h"
#include "wallpaper/WallpaperBuiltins.h"

#include <cmath>
#include <climits>

namespace {

// The rows of other modules join these lists where their rows belong: the instance variables of
// position, motion, image, path, timeline and physics around the frame values, the platform, rollback and
// wallpaper variables at the end. The room rows come in two runs, split around the game state.
constexpr BuiltinVariableRegistrar kInstanceLists[] = {
    Variable_RegisterInstanceMotion,
    Variable_RegisterInstanceImage,
    Variable_RegisterAsyncLoad,
    Variable_RegisterInstancePhysics,
    Variable_RegisterFrameValues,
    Variable_RegisterInstanceLayer,
};
constexpr BuiltinVariableRegistrar kGlobalLists[] = {
    Variable_RegisterArguments,
    Variable_RegisterConstants,
    Variable_RegisterRoomOrder,
    Variable_RegisterGameState,
    Variable_RegisterRoomViewsBackgrounds,
    Variable_RegisterInputTimeEvents,
    AudioBus_RegisterVariables,
    Platform_RegisterVariables,
    Rollback_RegisterVariables,
    Wallpaper_RegisterVariables,
};

}  // namespace

void Runner_SetBuiltinVariableLists() { Variable_BuiltIn_Lists = {kInstanceLists, kGlobalLists}; }

int32_t Variable_RoundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (std::isnan(rounded)) return 0;
    if (rounded <= double(INT32_MIN)) return INT32_MIN;
    if (rounded >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}
