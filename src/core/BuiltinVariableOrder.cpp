#include "core/BuiltinGlobals.h"
#include "runtime/BuiltinVariables.h"

#include <cmath>
#include <climits>

namespace {

// The rows of other modules join these lists where their rows belong: the instance variables
// before any global one; in the global list the arguments and constants before the room order,
// the game state between the room order and the room's own settings, the input, time and event
// variables after the views, and the platform, rollback and wallpaper variables at the end.
constexpr BuiltinVariableRegistrar kGlobalLists[] = {
    Variable_RegisterRoomOrder,
    Variable_RegisterRoomViewsBackgrounds,
};

}  // namespace

void Runner_SetBuiltinVariableLists() { Variable_BuiltIn_Lists = {{}, kGlobalLists}; }

int32_t Variable_RoundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (std::isnan(rounded)) return 0;
    if (rounded <= double(INT32_MIN)) return INT32_MIN;
    if (rounded >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(rounded);
}
