// Ducks the master gain, the music and the ambience by the given factors (the pause menu's (1, 0.3,
// 0) while it is open, (1, 1, 1) after); the factors hold until the next call.
#include "foundation/SoundGains.h"

namespace {

using namespace game;

Value scr_set_audio_reduce(const Script& s) {
    s.Set(Global<"master_reduce">, s.Arg(0));
    s.Set(Global<"music_reduce">, s.Arg(1));
    s.Set(Global<"ambient_reduce">, s.Arg(2));
    ApplyMasterGain(s);
    ApplyMusicGain(s);
    ApplyAmbientGain(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_audio_reduce, GAME_FUNCTION(scr_set_audio_reduce));

}  // namespace
