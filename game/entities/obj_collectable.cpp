// The level's collectable: the player takes it by touching it, and it bursts into particles of
// another colour when an earlier run had already taken it.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177, kTakenSprite = 170;
constexpr int kNewBurst = 18, kTakenBurst = 19, kBackSystem = 2, kBurstCount = 50;

void CollectableCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(255, 0, 255), 0.4, 0.7);
}

void CollectableDestroy(const Code& code) {
    const bool taken = Equal(code.Get(BuiltinVar<"sprite_index">), Value(kTakenSprite));
    code.CallScript<"particles_create_burst">(taken ? kTakenBurst : kNewBurst, kBackSystem, kBurstCount,
                                              code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

}  // namespace

GAME_OBJECT(obj_collectable, GAME_HANDLER(Create_0, CollectableCreate), GAME_HANDLER(Destroy_0, CollectableDestroy));
