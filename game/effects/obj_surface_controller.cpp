// The surface pool: off-screen surfaces kept by size, so that a script needing a temporary surface
// every frame gets the same one back instead of making and freeing a render target each time.
// Unclaimed surfaces are freed after a while, or as soon as the device has lost them.
#include "effects/SurfacePool.h"

namespace {

using namespace game;

void PoolCreate(const Code& code) {
    code.Set(Global<"surface_controller">, code.GetOn(Value(-1), BuiltinVar<"id">));
    code.Set(Var<"surfaces_res">, code.Call<"ds_map_create">());
    code.Set(Var<"surfaces_id">, code.Call<"ds_map_create">());
    code.Set(Var<"surfaces_list">, code.Call<"ds_list_create">());
}

Value Field(const Code& code, const Value& entry, SurfacePoolField field) {
    return code.Call<"ds_list_find_value">(entry, static_cast<int>(field));
}

bool Kept(const Code& code, const Value& entry) {
    if (Field(code, entry, kPoolClaimed).Truth()) return true;
    return Field(code, entry, kPoolCountdown).Real() > 0 &&
           code.Call<"surface_exists">(Field(code, entry, kPoolSurface)).Truth();
}

// The entry leaves every list and map of the pool, with its surface.
void Remove(const Code& code, const Value& entry, int position) {
    const Value surface = Field(code, entry, kPoolSurface);
    if (code.Call<"surface_exists">(surface).Truth()) code.Call<"surface_free">(surface);
    const Value sizes = code.Get(Var<"surfaces_res">);
    const Value key = SurfacePool_Key(code, Field(code, entry, kPoolWidth), Field(code, entry, kPoolHeight));
    const Value sameSize = code.Call<"ds_map_find_value">(sizes, key);
    code.Call<"ds_list_delete">(sameSize, code.Call<"ds_list_find_index">(sameSize, entry));
    if (code.Call<"ds_list_size">(sameSize).Real() == 0) {
        code.Call<"ds_list_destroy">(sameSize);
        code.Call<"ds_map_delete">(sizes, key);
    }
    code.Call<"ds_map_delete">(code.Get(Var<"surfaces_id">), surface);
    code.Call<"ds_list_delete">(code.Get(Var<"surfaces_list">), position);
    code.Call<"ds_list_destroy">(entry);
}

// Every entry counts down, claimed or not; an idle one whose time has run out or whose surface
// is lost leaves, and the sweep goes on with the entry that moves into its place.
void PoolStep(const Code& code) {
    const Value entries = code.Get(Var<"surfaces_list">);
    int i = 0;
    while (i < code.Call<"ds_list_size">(entries).Real()) {
        const Value entry = code.Call<"ds_list_find_value">(entries, i);
        code.Call<"ds_list_set">(entry, static_cast<int>(kPoolCountdown), Field(code, entry, kPoolCountdown).Real() - 1);
        if (Kept(code, entry)) {
            ++i;
        } else {
            Remove(code, entry, i);
        }
    }
}

void PoolCleanUp(const Code& code) {
    const Value entries = code.Get(Var<"surfaces_list">);
    for (int i = 0; i < code.Call<"ds_list_size">(entries).Real(); ++i) {
        const Value entry = code.Call<"ds_list_find_value">(entries, i);
        code.Call<"surface_free">(Field(code, entry, kPoolSurface));
        code.Call<"ds_list_destroy">(entry);
    }
    code.Call<"ds_list_destroy">(entries);
    code.Call<"ds_map_destroy">(code.Get(Var<"surfaces_id">));
    const Value sizes = code.Get(Var<"surfaces_res">);
    for (Value key = code.Call<"ds_map_find_first">(sizes); !key.IsUndefined();
         key = code.Call<"ds_map_find_next">(sizes, key)) {
        code.Call<"ds_list_destroy">(code.Call<"ds_map_find_value">(sizes, key));
    }
    code.Call<"ds_map_destroy">(sizes);
}

GAME_OBJECT(obj_surface_controller, GAME_HANDLER(Create_0, PoolCreate), GAME_HANDLER(Step_0, PoolStep),
            GAME_HANDLER(CleanUp_0, PoolCleanUp));

}  // namespace
