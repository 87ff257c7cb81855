/*
 * Tests tilemaps against the calling instance's bounding box as if the instance stood at another
 * point, without moving it. The box is sampled on a grid of points, and the first non-empty tile
 * ends the search.
 */
#include "player/TileProbe.h"

#include <algorithm>
#include <initializer_list>

namespace game {

namespace {

// No tile at least this wide and high can slip between two neighbouring probe lines.
constexpr double kProbeSpacing = 16;

// The next probe line after `at` on the way to `end`, none when `at` is the end.
bool NextLine(double& at, double end) {
    if (Equal(at, end)) return false;
    // The clamp makes the far edge a probe line too: from 10 to 45 the lines are 10, 26, 42 and
    // 45.
    at = std::min(at + kProbeSpacing, end);
    return true;
}

}  // namespace

bool TileProbeHits(const Code& code, const Value& tilemap, double px, double py) {
    const double left = code.Get(BuiltinVar<"bbox_left">).Real(), top = code.Get(BuiltinVar<"bbox_top">).Real();
    const double right = code.Get(BuiltinVar<"bbox_right">).Real(), bottom = code.Get(BuiltinVar<"bbox_bottom">).Real();
    const double dx = px - code.Get(BuiltinVar<"x">).Real(), dy = py - code.Get(BuiltinVar<"y">).Real();
    double column = left;
    do {
        double row = top;
        do {
            if (code.Call<"tilemap_get_at_pixel">(tilemap, column + dx, row + dy).Truth()) return true;
        } while (NextLine(row, bottom));
    } while (NextLine(column, right));
    return false;
}

// A tilemap value of -1 means there is none, and it must not be probed.
bool HasTilemap(const Value& tilemap) { return !Equal(tilemap, Value(-1)); }

bool LavaTileProbeHits(const Code& code, double px, double py) {
    for (const GlobalName* name : {&Global<"walls_lava">, &Global<"walls_lava_front">}) {
        const Value tiles = code.Get(*name);
        if (HasTilemap(tiles) && TileProbeHits(code, tiles, px, py)) return true;
    }
    return false;
}

}  // namespace game
