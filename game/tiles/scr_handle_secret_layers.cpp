// Prepares a room's secret walls: the tilemap of "Tiles_Secret", and an empty room-sized tilemap in
// the world's secret tile set on a layer just in front of it, into which a reveal redraws the
// walls around the revealed area.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr double kCellSize = 16;
// The secret tile set by the manager's `current_world`; any other world takes the tower's.
constexpr int kSecretTileSets[] = {9, 5, 11, 20, 19};
constexpr int kDefaultSecretTileSet = 9;

Value scr_handle_secret_layers(const Script& s) {
    s.Set(Global<"walls_secret">, s.Call<"layer_tilemap_get_id">("Tiles_Secret"));
    const double depth = s.Call<"layer_get_depth">("Tiles_Secret").Real() - 1;
    const Value layer = s.Call<"layer_create">(depth, "Tiles_Secret_Extra");
    const Value world = s.GetOn(s.Get(Global<"manager">), Var<"current_world">);
    int tileSet = kDefaultSecretTileSet;
    for (size_t i = 0; i < std::size(kSecretTileSets); ++i) {
        if (Equal(world, Value(int(i)))) tileSet = kSecretTileSets[i];
    }
    const double columns = std::ceil(s.Get(BuiltinVar<"room_width">).Real() / kCellSize);
    const double rows = std::ceil(s.Get(BuiltinVar<"room_height">).Real() / kCellSize);
    s.Set(Global<"walls_secret_extra">, s.Call<"layer_tilemap_create">(layer, 0, 0, tileSet, columns, rows));
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_secret_layers, GAME_FUNCTION(scr_handle_secret_layers));

}  // namespace
