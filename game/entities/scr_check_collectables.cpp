// Items of the level that an earlier finished run took stay in the level but show faded, with a
// sprite of their own: the collectable by the level's collectable mark, the secret key by its key
// mark. Each item keeps the mark it read in `collected` (-1 while the level has no record).
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr double kFadedAlpha = 0.8;

struct Item {
    int object;
    int statistic;
    int takenSprite;
};

constexpr Item kItems[] = {{358, 3, 170}, {126, 7, 650}};

Value scr_check_collectables(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    const Value world = s.GetOn(manager, Var<"current_world">), level = s.GetOn(manager, Var<"current_level">);
    for (const Item& item : kItems) {
        s.With(Value(item.object), [&](const Code& found) {
            const Value collected = found.CallScript<"scr_get_levelstat">(world, level, item.statistic);
            found.Set(Var<"collected">, collected);
            if (Equal(collected, Value(-1)) || !collected.Truth()) return;
            found.Set(BuiltinVar<"sprite_index">, item.takenSprite);
            found.Set(BuiltinVar<"image_alpha">, kFadedAlpha);
        });
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_check_collectables, GAME_FUNCTION(scr_check_collectables));

}  // namespace
