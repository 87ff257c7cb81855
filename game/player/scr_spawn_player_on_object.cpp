// Creates the player on the ground beneath an instance (or each instance of an object): 8 pixels
// above the first place, from 16 pixels above the instance down, where the instance's own box
// would touch a wall. Without ground in reach no player is made.
#include "common/GameCode.h"
#include "player/PlayerPlacement.h"

namespace {

using namespace game;

constexpr double kSearchAbove = 16, kAboveGround = 8;

Value scr_spawn_player_on_object(const Script& s) {
    s.With(s.Arg(0), [](const Code& target) {
        const double x = target.Get(BuiltinVar<"x">).Real(), top = target.Get(BuiltinVar<"y">).Real() - kSearchAbove;
        const int ground = GroundBelow(target, top);
        if (ground >= 0) CreatePlayerAt(target, x, top + ground - kAboveGround);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_spawn_player_on_object, GAME_FUNCTION(scr_spawn_player_on_object));

}  // namespace
