// Turns the room's wall tilemaps, in which only filled and empty matter, into the level world's
// wall tiles at room start, and redraws the walls around a revealed secret area.
#include "common/GameCode.h"
#include "common/LevelSettings.h"

#include <array>

namespace {

using namespace game;

// The generators of a world, each called through the global that holds it.
struct WorldTiling {
    const GlobalName& walls;
    const GlobalName& variation;
    const GlobalName& innerWalls;
    const GlobalName& secretWalls;
    const GlobalName& secretVariation;
};

// By the level settings' `world`: tower, forest, volcano, moon, death realm.
const WorldTiling kWorlds[] = {
    {Global<"scr_generate_tiles_tower">, Global<"scr_generate_variationtiles_tower">,
     Global<"scr_generate_variationtiles_inner_walls_tower">, Global<"scr_generate_secrettiles_tower">,
     Global<"scr_generate_variationsecrettiles_tower">},
    {Global<"scr_generate_tiles_forest">, Global<"scr_generate_variationtiles_forest">,
     Global<"scr_generate_variationtiles_inner_walls_forest">, Global<"scr_generate_secrettiles_forest">,
     Global<"scr_generate_variationsecrettiles_forest">},
    {Global<"scr_generate_tiles_volcano">, Global<"scr_generate_variationtiles_volcano">,
     Global<"scr_generate_variationtiles_inner_walls_volcano">, Global<"scr_generate_secrettiles_volcano">,
     Global<"scr_generate_variationsecrettiles_volcano">},
    {Global<"scr_generate_tiles_moon">, Global<"scr_generate_variationtiles_moon">,
     Global<"scr_generate_variationtiles_inner_walls_moon">, Global<"scr_generate_secrettiles_moon">,
     Global<"scr_generate_variationsecrettiles_moon">},
    {Global<"scr_generate_tiles_deathrealm">, Global<"scr_generate_variationtiles_deathrealm">,
     Global<"scr_generate_variationtiles_inner_walls_deathrealm">, Global<"scr_generate_secrettiles_deathrealm">,
     Global<"scr_generate_variationsecrettiles_deathrealm">},
};

// The generators of the level's world; none in a room without level settings or for a world that
// is none of the five.
const WorldTiling* LevelWorld(const Script& s) {
    const Value world = LevelSetting(s, Var<"world">);
    for (size_t i = 0; i < std::size(kWorlds); ++i) {
        if (Equal(world, Value(int(i)))) return &kWorlds[i];
    }
    return nullptr;
}

template <class... Args>
void Run(const Script& s, const GlobalName& generator, const Args&... args) {
    const std::array<Value, sizeof...(Args)> values{Value(args)...};
    s.CallScriptValue(s.Get(generator), values);
}

// One tilemap's three passes, with the other wall tilemap as the companion whose filled cells
// count as walls too, so that walls and secret walls are shaped as one mass.
void TileWalls(const Script& s, const WorldTiling& world, const Value& seed, const GlobalName& tilemap,
               const GlobalName& companion) {
    Run(s, world.walls, seed, s.Get(tilemap), s.Get(companion), -1);
    Run(s, world.variation, seed, s.Get(tilemap), s.Get(companion), -1);
    Run(s, world.innerWalls, seed, s.Get(tilemap));
}

Value scr_generate_all_tiles(const Script& s) {
    const WorldTiling* world = LevelWorld(s);
    if (world == nullptr) return Value();
    const Value seed = s.Arg(0);
    TileWalls(s, *world, seed, Global<"walls">, Global<"walls_secret">);
    if (!Equal(s.Get(Global<"walls_secret">), Value(-1))) TileWalls(s, *world, seed, Global<"walls_secret">, Global<"walls">);
    return Value();
}

Value scr_regenerate_tiles(const Script& s) {
    const WorldTiling* world = LevelWorld(s);
    if (world == nullptr) return Value();
    const Value seed = s.Arg(0), area = s.Arg(1);
    for (const GlobalName* generator : {&world->secretWalls, &world->secretVariation}) {
        Run(s, *generator, seed, s.Get(Global<"walls">), s.Get(Global<"walls_secret">), area,
            s.Get(Global<"walls_secret_extra">));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_generate_all_tiles, GAME_FUNCTION(scr_generate_all_tiles), GAME_FUNCTION(scr_regenerate_tiles));

}  // namespace
