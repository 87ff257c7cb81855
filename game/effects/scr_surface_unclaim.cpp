// Hands a pooled surface back; it stays idle in the pool for a while. An id the pool does not
// hold is ignored.
#include "effects/SurfacePool.h"

namespace {

using namespace game;

Value scr_surface_unclaim(const Script& s) {
    const Value entry = s.Call<"ds_map_find_value">(s.GetOn(s.Get(Global<"surface_controller">), Var<"surfaces_id">),
                                                    s.Arg(0));
    if (entry.IsUndefined()) return Value();
    s.Call<"ds_list_set">(entry, static_cast<int>(kPoolClaimed), false);
    s.Call<"ds_list_set">(entry, static_cast<int>(kPoolCountdown), kPoolIdleSteps);
    return Value();
}

GAME_SCRIPT_ASSET(scr_surface_unclaim, GAME_FUNCTION(scr_surface_unclaim));

}  // namespace
