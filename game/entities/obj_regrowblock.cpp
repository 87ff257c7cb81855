// A block that a potion breaks and that grows back: it kills a player caught where it grows,
// clears the glass shards there, plays its growing once and holds its last frame.
#include "entities/Debris.h"
#include "entities/RegrowBlock.h"

namespace {

using namespace game;

constexpr int kPlayer = 290, kGlassPiece = 145, kMarker = 97;
constexpr int kDeathRealm = 4, kDeathRealmSprite = 276;
constexpr double kGrowingSpeed = 2;

// The tests use the block's own mask, before the death realm changes its sprite.
void RegrowCreate(const Code& code) {
    code.EventInherited();
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    if (code.Call<"place_meeting">(x, y, kPlayer).Truth()) code.CallScript<"scr_fail_level">(kPlayer);
    const Value shards = code.Call<"ds_list_create">();
    code.Call<"instance_place_list">(x, y, kGlassPiece, shards, false);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(shards).Real()); ++i) {
        code.Call<"instance_destroy">(code.Call<"ds_list_find_value">(shards, i));
    }
    code.Call<"ds_list_destroy">(shards);
    code.Set(Var<"_image_speed">, kGrowingSpeed);
    if (Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm))) {
        code.Set(BuiltinVar<"sprite_index">, kDeathRealmSprite);
    }
}

void RegrowAnimationEnd(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"_image_index">, code.Get(BuiltinVar<"image_number">).Real() - 1);
}

void RegrowDestroy(const Code& code) { BurstRegrowBlock(code, kMarker); }

}  // namespace

GAME_OBJECT(obj_regrowblock, GAME_HANDLER(Create_0, RegrowCreate), GAME_HANDLER(Other_10, RegrowAnimationEnd),
            GAME_HANDLER(Destroy_0, RegrowDestroy));
