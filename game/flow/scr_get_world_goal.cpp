// The goal section of the current room through which a world is entered and left; noone when the
// room has none for it.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kGoalSection = 74;
constexpr int kNoone = -4;

Value scr_get_world_goal(const Script& s) {
    const Value world = s.Arg(0);
    Value goal(kNoone);
    bool found = false;
    s.With(Value(kGoalSection), [&](const Code& section) {
        if (found || !Equal(section.Get(Var<"world_index">), world)) return;
        goal = section.GetOn(Value(-1), BuiltinVar<"id">);
        found = true;
    });
    return goal;
}

GAME_SCRIPT_ASSET(scr_get_world_goal, GAME_FUNCTION(scr_get_world_goal));

}  // namespace
