// The seed of the level's tile variants and decoration: the level settings' own when they give one.
#include "common/GameCode.h"
#include "common/LevelSettings.h"

namespace {

using namespace game;

Value scr_get_deco_seed(const Script& s) {
    const Value seed = LevelSetting(s, Var<"seed_deco">);
    if (!seed.IsUndefined() && !Equal(seed, Value(-1))) return seed;
    return s.Get(Global<"seed_deco">);
}

GAME_SCRIPT_ASSET(scr_get_deco_seed, GAME_FUNCTION(scr_get_deco_seed));

}  // namespace
