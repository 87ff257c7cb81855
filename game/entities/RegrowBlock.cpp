/*
 * Picks the death-realm sprite on creation and runs the marker's countdown: Create sets `timer`
 * and `regrow_duration`, and Update counts until they match, then puts the block in the marker's
 * place.
 */
#include "entities/RegrowBlock.h"

namespace game {

namespace {

constexpr int kDeathRealm = 4;
constexpr int kRegrowSound = 18;

bool InDeathRealm(const Code& code) {
    return Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm));
}

}  // namespace

void RegrowVariantCreate(const Code& code, int deathRealmSprite) {
    code.EventInherited();
    if (InDeathRealm(code)) code.Set(BuiltinVar<"sprite_index">, deathRealmSprite);
}

void RegrowMarkerCreate(const Code& code, int deathRealmSprite) {
    code.EventInherited();
    // Copied once, so a later change of the global leaves a running count alone.
    code.Set(Var<"regrow_duration">, code.Get(Global<"regrow_time">));
    code.Set(Var<"timer">, 0);
    code.Set(Var<"_image_speed">, 0);
    if (InDeathRealm(code)) code.Set(BuiltinVar<"sprite_index">, deathRealmSprite);
}

void RegrowMarkerUpdate(const Code& code, int block, const char* layer) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    // The count rises before this test, so a duration of 3 ends on the third update; the duration
    // must be a whole number of at least 1 to be met.
    if (!Equal(code.Get(Var<"timer">), code.Get(Var<"regrow_duration">))) return;
    code.Call<"audio_play_sound">(kRegrowSound, 100, false, code.Get(Global<"sound_volume">));
    code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), layer, block);
    code.Call<"instance_destroy">();
}

}  // namespace game
