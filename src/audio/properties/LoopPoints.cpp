/*
 * Keeps the loop start, loop end and loop flag of sounds and of voices within their limits. For a
 * sound the values are just stored; for a voice they are also passed on to the Ogg streamer or the
 * mixer source, whichever plays it. A stored end of 0 stands for the end of the sound.
 */
#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/ogg/OggAudio.h"
#include "audio/properties/SoundProperties.h"

#include <algorithm>

namespace {

// NaN takes no part in the limits below: it counts as 0.
double Finite(double seconds) { return seconds == seconds ? seconds : 0.0; }

// A voice that is inactive, counting down to a stop or without a source ignores the setters below
// and reads as 0 or false.
bool Playing(const CNoise* voice) { return voice->active && voice->stopCountdown == 0 && voice->Source() != 0; }

double SoundLength(const CNoise* voice) { return Audio_GetSoundLength(voice->sound); }

}  // namespace

void cAudio_Sound::SetLoopEnd(cAudio_Sound* sound, double seconds) {
    seconds = Finite(seconds);
    const double lower = seconds <= 0.0 ? 0.0 : sound->loopStart;
    // With a start of 2 and a length of 10, an end of 1 becomes 2, 12 becomes 10, and -1 becomes
    // 0, which clears the end.
    sound->loopEnd = std::min(std::max(seconds, lower), double(sound->length));
}

void cAudio_Sound::SetLoopStart(cAudio_Sound* sound, double seconds) {
    sound->loopStart = std::min(std::max(Finite(seconds), 0.0), GetEffectiveLoopEnd(sound));
}

double cAudio_Sound::GetEffectiveLoopEnd(const cAudio_Sound* sound) {
    return sound->loopEnd > 0.0 ? sound->loopEnd : double(sound->length);
}

void CNoise::SetLoopEnd(CNoise* voice, double seconds) {
    if (!Playing(voice)) return;
    seconds = Finite(seconds);
    const double lower = seconds <= 0.0 ? 0.0 : voice->loopStart;
    voice->loopEnd = std::min(SoundLength(voice), std::max(seconds, lower));
    if (voice->ogg) {
        COggAudio::SetLoopEnd(voice->sourceSlot, voice->loopEnd);
    } else {
        alSourced(voice->Source(), AL_BUFFER_LOOP_END, voice->loopEnd);
    }
}

void CNoise::SetLoopStart(CNoise* voice, double seconds) {
    if (!Playing(voice)) return;
    // The start cannot pass the current end, so order matters: to move a loop from 2-4 to 6-8
    // seconds, set the end first, or the start stops at 4.
    voice->loopStart = std::min(std::max(Finite(seconds), 0.0), GetEffectiveLoopEnd(voice));
    if (voice->ogg) {
        COggAudio::SetLoopStart(voice->sourceSlot, voice->loopStart);
    } else {
        alSourced(voice->Source(), AL_BUFFER_LOOP_START, voice->loopStart);
    }
}

double CNoise::GetEffectiveLoopEnd(const CNoise* voice) {
    return voice->loopEnd > 0.0 ? voice->loopEnd : SoundLength(voice);
}

double CNoise::GetLoopStart(const CNoise* voice) { return Playing(voice) ? voice->loopStart : 0.0; }

double CNoise::GetLoopEnd(const CNoise* voice) { return Playing(voice) ? voice->loopEnd : 0.0; }

void CNoise::SetLoop(CNoise* voice, bool loop) {
    if (!Playing(voice)) return;
    voice->loop = loop;
    if (voice->ogg) {
        COggAudio::SetLoop(voice->sourceSlot, loop);
    } else {
        alSourcei(voice->Source(), AL_LOOPING, loop ? 1 : 0);
    }
}

bool CNoise::GetLoop(const CNoise* voice) { return Playing(voice) && voice->loop; }
