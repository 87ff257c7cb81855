// A block that holds the player for half a second: stood on, it shakes and then drops away in
// clods. It never comes back in that run of the room.
#include "entities/Debris.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kDeathRealm = 4, kDeathRealmSprite = 284;
constexpr int kPiece = 292, kDeathRealmPiece = 447;
constexpr int kPlayer = 290, kTriggerSound = 20;
constexpr double kDuration = 30, kShakeEvery = 6, kShake = 2;

void SavePosition(const Code& code) {
    code.Set(Var<"x_real">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"y_real">, code.Get(BuiltinVar<"y">));
}

void CrumbleCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"triggered">, false);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"duration">, kDuration);
    code.Set(Var<"death_to_time">, false);
    SavePosition(code);
    const bool deathRealm = Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm));
    if (deathRealm) code.Set(BuiltinVar<"sprite_index">, kDeathRealmSprite);
    code.Set(Var<"fragment_sprites">, deathRealm ? kDeathRealmPiece : kPiece);
}

// Once triggered the count runs to its end wherever the player goes.
void CrumbleUpdate(const Code& code) {
    if (code.Get(Var<"triggered">).Truth()) {
        code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
        if (Greater(code.Get(Var<"timer">).Real(), code.Get(Var<"duration">).Real())) {
            code.Set(Var<"death_to_time">, true);
            code.Call<"instance_destroy">();
        }
    } else if (code.Call<"instance_exists">(code.Call<"instance_place">(code.Get(BuiltinVar<"x">),
                                                                        code.Get(BuiltinVar<"y">).Real() - 1, kPlayer))
                   .Truth()) {
        code.Call<"audio_play_sound">(kTriggerSound, 100, false, code.Get(Global<"sound_volume">));
        code.Set(Var<"triggered">, true);
    }
    SavePosition(code);
}

// The shake moves only the drawing: collisions always see the true position.
void CrumbleDraw(const Code& code) {
    if (code.Get(Var<"triggered">).Truth() && Equal(std::fmod(code.Get(Global<"game_tick">).Real(), kShakeEvery), 0)) {
        code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + code.Call<"irandom_range">(-kShake, kShake).Real());
        code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + code.Call<"irandom_range">(-kShake, kShake).Real());
    }
    code.EventInherited();
    code.Set(BuiltinVar<"x">, code.Get(Var<"x_real">));
    code.Set(BuiltinVar<"y">, code.Get(Var<"y_real">));
}

void CrumbleDestroy(const Code& code) { BurstDirt(code, true); }

}  // namespace

GAME_OBJECT(obj_crumbleblock, GAME_HANDLER(Create_0, CrumbleCreate), GAME_HANDLER(Other_12, CrumbleUpdate),
            GAME_HANDLER(Draw_0, CrumbleDraw), GAME_HANDLER(Destroy_0, CrumbleDestroy));
