// Starts a room's music loop and ambient loop (either -1 for none) unless they already play. When
// one of them must start, every voice is stopped and both start again from their beginnings, at the
// plain volumes: the pause ducking reaches running voices only.
#include "common/GameCode.h"

namespace {

using namespace game;

bool NeedsStarting(const Script& s, const Value& sound) {
    return !Equal(sound, Value(-1)) && !s.Call<"audio_is_playing">(sound).Truth();
}

template <FixedName Voice, FixedName Volume>
void StartLoop(const Script& s, const Value& sound) {
    if (Equal(sound, Value(-1))) return;
    s.Set(Global<Voice>, s.Call<"audio_play_sound">(sound, 0, true, s.Get(Global<Volume>)));
}

Value scr_set_music(const Script& s) {
    const Value music = s.Arg(0), ambient = s.Arg(1);
    if (s.Get(Global<"nomusic">).Truth()) return Value();
    if (!NeedsStarting(s, music) && !NeedsStarting(s, ambient)) return Value();
    s.Call<"audio_stop_all">();
    StartLoop<"music_index", "music_volume">(s, music);
    StartLoop<"ambient_index", "ambient_volume">(s, ambient);
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_music, GAME_FUNCTION(scr_set_music));

}  // namespace
