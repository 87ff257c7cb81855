// Prepares the room's world at its start: the collision tilemaps, the generated tiles, the splash
// layers, the player, the weather, the keys' floating phases, the layers each view pass draws, and
// the camera that views 0-6 share.
#include "common/GameCode.h"
#include "common/LevelSettings.h"
#include "flow/SharedHub.h"

#include <vector>

namespace {

using namespace game;

constexpr int kSplashControl = 194;
constexpr int kKey = 166;
constexpr int kSecretAreaControl = 78;
constexpr int kCameraObject = 251;
constexpr int kViews = 7;
constexpr double kKeyPhaseStep = 0.25;
// The views in the order they are switched on; view 7 keeps what the room gives it.
constexpr int kViewOrder[] = {0, 1, 2, 6, 3, 4, 5};

// The layers that a view's own pass draws, for views 0-4; views 5 and 6 draw none.
const std::vector<std::vector<const char*>> kViewLayers = {
    {"Backgrounds_1"},
    {},
    {"Assets_Back", "Tiles_Decoration", "Tiles_Decoration_2", "Tiles_Decoration_Tower", "Tiles_Decoration_Forest",
     "Tiles_Decoration_Volcano", "Tiles_Decoration_Moon", "Tiles_Decoration_End"},
    {"Assets_Front", "Assets_Middle", "Assets_Back", "Assets_Lavafall_FG", "Assets_Lavafall_BG", "Tiles_Lava_FG",
     "Tiles_Lava", "Tiles_Secret_Extra", "Tiles_Secret", "Tiles"},
    {},
};

Value TilemapOf(const Script& s, const char* layer) {
    if (!s.Call<"layer_exists">(layer).Truth()) return Value(-1);
    return s.Call<"layer_tilemap_get_id">(s.Call<"layer_get_id">(layer));
}

void FindTilemaps(const Script& s) {
    for (const GlobalName* walls : {&Global<"walls">, &Global<"walls_secret">, &Global<"walls_lava">,
                                    &Global<"walls_lava_front">, &Global<"walls_secret_extra">}) {
        s.Set(*walls, -1);
    }
    s.Set(Global<"walls">, TilemapOf(s, "Tiles"));
    if (s.Call<"layer_exists">("Tiles_Secret").Truth()) s.CallScript<"scr_handle_secret_layers">();
    s.Set(Global<"walls_lava">, TilemapOf(s, "Tiles_Lava"));
    s.Set(Global<"walls_lava_front">, TilemapOf(s, "Tiles_Lava_FG"));
}

void CreateSplashLayers(const Script& s) {
    const double depth = s.Call<"layer_get_depth">(s.Call<"layer_get_id">("Pixelate_Middle")).Real() + 50;
    const Value splash = s.Call<"layer_create">(depth, "Splash");
    s.Call<"instance_create_layer">(0, 0, "Splash", kSplashControl);
    if (Equal(s.Get(Global<"walls_secret">), Value(-1))) return;
    s.Call<"layer_create">(s.Call<"layer_get_depth">(splash).Real() - 1, "Splash_Secret");
    const Value secret = s.Call<"instance_create_layer">(0, 0, "Splash_Secret", kSplashControl);
    s.SetOn(secret, Var<"layer_walls">, s.Get(Global<"walls_secret">));
}

// A layer is drawn by the first view that lists it: it is hidden from the room's own drawing, and
// a later view that lists it again, or a layer the room already hides or lacks, gets -1.
Value ViewLayerIds(const Script& s, const std::vector<const char*>& names) {
    const Value ids = s.Call<"array_create">(0);
    for (const char* name : names) {
        const Value layer = s.Call<"layer_get_id">(name);
        const bool shown = s.Call<"layer_exists">(layer).Truth() && s.Call<"layer_get_visible">(layer).Truth();
        if (shown) s.Call<"layer_set_visible">(layer, false);
        s.Call<"array_push">(ids, shown ? layer : Value(-1));
    }
    return ids;
}

void SetUpViews(const Script& s) {
    s.Set(Var<"view_specific_layers">, s.Call<"array_create">(0));
    for (size_t i = 0; i < kViewLayers.size(); ++i) {
        s.SetAt(Var<"view_specific_layers">, int(i), ViewLayerIds(s, kViewLayers[i]));
    }
    for (int i = int(kViewLayers.size()); i < kViews; ++i) {
        s.SetAt(Var<"view_specific_layers">, i, s.Call<"array_create">(0));
    }
    s.Call<"instance_create_layer">(0, 0, "Main", kCameraObject);

    const Value camera = s.Call<"camera_create">();
    s.Set(Var<"camera">, camera);
    s.Call<"camera_set_view_size">(camera, s.Get(Global<"draw_width">), s.Get(Global<"draw_height">));
    s.Set(BuiltinVar<"view_enabled">, true);
    for (const int view : kViewOrder) {
        s.Call<"view_set_camera">(view, camera);
        s.Call<"view_set_surface_id">(view, -1);
        s.Call<"view_set_visible">(view, true);
    }
}

Value scr_room_init(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    s.Set(Global<"is_hub">, Equal(s.Get(BuiltinVar<"room">), s.GetOn(manager, Var<"room_super_hub">)));
    // The world first: the secret layers take their tile set from it. A shared hub keeps the world
    // the player entered it from.
    const Value world = LevelSetting(s, Var<"world">);
    if (!world.IsUndefined() && !IsHubOfCurrentWorld(s, s.Get(BuiltinVar<"room">))) {
        s.SetOn(manager, Var<"current_world">, world);
    }
    FindTilemaps(s);
    s.CallScript<"scr_generate_all_tiles">(s.CallScript<"scr_get_deco_seed">());
    CreateSplashLayers(s);
    s.CallScript<"scr_spawn_player">();
    s.With(Value(kSplashControl), [](const Code& splash) { splash.Call<"event_user">(0); });
    s.Call<"instance_create_layer">(0, 0, "Main", kSecretAreaControl);
    s.CallScript<"scr_room_effects">();
    s.CallScript<"scr_decoration">();

    double phase = 0;
    s.With(Value(kKey), [&phase](const Code& key) {
        key.Set(Var<"offset">, phase);
        phase += kKeyPhaseStep;
    });
    SetUpViews(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_room_init, GAME_FUNCTION(scr_room_init));

}  // namespace
