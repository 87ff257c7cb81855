// Claims a pooled surface of a size: the first idle one of that size, remade when the device has
// lost it, or else a new one. The caller hands it back with scr_surface_unclaim.
#include "effects/SurfacePool.h"

namespace {

using namespace game;

// Entries are found in two ways: surfaces_res maps a size key to the list of entries of that size,
// and surfaces_id maps a surface to its entry, which is how scr_surface_unclaim finds it. A reused
// surface is not cleared here, so the caller must clear it before relying on its content.
Value scr_surface_claim(const Script& s) {
    const Value pool = s.Get(Global<"surface_controller">);
    const Value width = s.Arg(0), height = s.Arg(1);
    const Value sizes = s.GetOn(pool, Var<"surfaces_res">);
    const Value ids = s.GetOn(pool, Var<"surfaces_id">);
    const Value key = SurfacePool_Key(s, width, height);
    const Value sameSize = s.Call<"ds_map_find_value">(sizes, key);
    if (sameSize.IsUndefined()) {
        s.Call<"ds_map_set">(sizes, key, s.Call<"ds_list_create">());
    } else {
        for (int i = 0; i < s.Call<"ds_list_size">(sameSize).Real(); ++i) {
            const Value entry = s.Call<"ds_list_find_value">(sameSize, i);
            if (s.Call<"ds_list_find_value">(entry, static_cast<int>(kPoolClaimed)).Truth()) continue;
            s.Call<"ds_list_set">(entry, static_cast<int>(kPoolClaimed), true);
            const Value surface = s.Call<"ds_list_find_value">(entry, static_cast<int>(kPoolSurface));
            if (s.Call<"surface_exists">(surface).Truth()) return surface;
            // The lost id goes before the new one is added; in the other order, a new surface
            // given the same id would lose its mapping.
            s.Call<"ds_map_delete">(ids, surface);
            const Value remade = s.Call<"surface_create">(width, height);
            s.Call<"ds_list_set">(entry, static_cast<int>(kPoolSurface), remade);
            s.Call<"ds_map_set">(ids, remade, entry);
            return remade;
        }
    }
    const Value entry = s.Call<"ds_list_create">();
    const Value surface = s.Call<"surface_create">(width, height);
    // The order matters, because entries are read by slot number; a new entry starts out claimed.
    for (const Value& field : {width, height, surface, Value(true), Value(0)}) s.Call<"ds_list_add">(entry, field);
    s.Call<"ds_map_set">(ids, surface, entry);
    s.Call<"ds_list_add">(s.Call<"ds_map_find_value">(sizes, key), entry);
    s.Call<"ds_list_add">(s.GetOn(pool, Var<"surfaces_list">), entry);
    return surface;
}

GAME_SCRIPT_ASSET(scr_surface_claim, GAME_FUNCTION(scr_surface_claim));

}  // namespace
