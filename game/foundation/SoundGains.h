#pragma once

// The mixer's master gain and the gains of the music and ambient loops, from the volumes that the
// audio settings keep and the factors that the pause menu ducks them by.
#include "common/GameCode.h"

namespace game {

inline void ApplyMasterGain(const Code& c) {
    c.Call<"audio_master_gain">(c.Get(Global<"master_volume">).Real() * c.Get(Global<"master_reduce">).Real());
}

// Sets the playing loop's gain at once; a voice of -1, or one that has ended, takes nothing.
template <FixedName Voice, FixedName Volume, FixedName Reduce>
void ApplyLoopGain(const Code& c) {
    c.Call<"audio_sound_gain">(c.Get(Global<Voice>), c.Get(Global<Volume>).Real() * c.Get(Global<Reduce>).Real(), 0);
}

inline void ApplyMusicGain(const Code& c) { ApplyLoopGain<"music_index", "music_volume", "music_reduce">(c); }
inline void ApplyAmbientGain(const Code& c) { ApplyLoopGain<"ambient_index", "ambient_volume", "ambient_reduce">(c); }

}  // namespace game
