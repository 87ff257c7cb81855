/*
 * Scans downward for a wall with the game's collision script, and creates the player instance at a
 * given point.
 */
#include "player/PlayerPlacement.h"

namespace game {

namespace {

constexpr int kPlayer = 290;

}  // namespace

int GroundBelow(const Code& code, double top) {
    const Value x = code.Get(BuiltinVar<"x">);
    for (int i = 0; i < kGroundSearch; ++i) {
        // Starts at i = 0, so a box already touching a wall at top gives 0; the last row tried is
        // top + 999.
        if (code.CallScript<"scr_has_collision">(x, top + i).Truth()) return i;
    }
    return -1;
}

void CreatePlayerAt(const Code& code, double x, double y) { code.Call<"instance_create_layer">(x, y, "Player", kPlayer); }

}  // namespace game
