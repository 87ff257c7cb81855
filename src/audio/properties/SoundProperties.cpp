/*
 * Reads and changes the properties of sounds and voices through one set of functions, which tell
 * the two apart by the range of the id. A change to a sound is stored in its record and, for gain,
 * pitch and loop points, carried to the voices playing it; a change to a voice leaves the sound
 * alone. Values are limited before they are stored. Positions and lengths take separate paths for
 * Ogg streams, whose numbers come from the streamer, and for sounds held in a mixer buffer.
 */
#include "audio/properties/SoundProperties.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/ogg/OggAudio.h"
#include "audio/ogg/OggStreamThread.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Slightly below 1/256, so with the upper limit of 256 the range is about eight octaves down and
// eight up.
constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;

bool Off() { return Audio_NoAudio() || !Audio_Enabled(); }

bool IsVoiceId(int32_t id) { return id >= kVoiceIdBase; }

bool IsQueueId(int32_t id) { return id >= kPlayQueueIdBase && id < kStreamIdBase; }

// Slots found by walking the voice table may be inactive, stopping or without a source, so this is
// tested before a value goes to the mixer.
bool Pushable(const CNoise* voice) { return voice->active && voice->stopCountdown == 0 && voice->Source() != 0; }

// Calls apply on every voice slot of the sound.
template <typename Apply>
void ForEachVoiceOf(int32_t sound, Apply apply) {
    // The slots are not filtered by state; apply has to make its own test.
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (VoiceTable.items[i]->sound == sound) apply(VoiceTable.items[i]);
    }
}

// A sound record that takes loop points: it exists and is no play queue.
cAudio_Sound* LoopableSound(int32_t id) {
    cAudio_Sound* sound = Audio_GetSound(id);
    return sound && !sound->isQueue ? sound : nullptr;
}

// The voice of a voice id whose sound takes loop points.
CNoise* LoopableVoice(int32_t id) {
    CNoise* voice = Audio_FindVoice(id);
    return voice && LoopableSound(voice->sound) ? voice : nullptr;
}

// The loop-point setters of a sound and of a voice, for both ends.
using SoundLoopSetter = void (*)(cAudio_Sound*, double);
using VoiceLoopSetter = void (*)(CNoise*, double);

// One path for both ends of the loop. The caller passes the setters that match and the record's
// field that holds the outcome, so all three arguments must name the same end.
void SetLoopPoint(int32_t id, double seconds, SoundLoopSetter setSound, VoiceLoopSetter setVoice, double cAudio_Sound::*stored) {
    if (IsVoiceId(id)) {
        if (CNoise* voice = LoopableVoice(id)) setVoice(voice, seconds);
        return;
    }
    cAudio_Sound* sound = LoopableSound(id);
    if (!sound) return;
    // The setter limits the value by the length, so an unknown length of 0 would press a loop
    // point down to 0. Asking for the length fills it in first.
    if (sound->length <= 0.0f) Audio_GetSoundLength(id);
    setSound(sound, seconds);
    // Voices get the value the record kept, not the one passed in: an end of 12 on a 10 second
    // sound reaches them as 10.
    ForEachVoiceOf(id, [&](CNoise* voice) { setVoice(voice, sound->*stored); });
}

// A property of the voice, for a voice id, or else of the sound; the fallback where there is neither.
template <typename T, typename FromVoice, typename FromSound>
T VoiceOrSoundProperty(int32_t id, T fallback, FromVoice fromVoice, FromSound fromSound) {
    if (IsVoiceId(id)) {
        const CNoise* voice = Audio_FindVoice(id);
        return voice ? fromVoice(voice) : fallback;
    }
    const cAudio_Sound* sound = Audio_GetSound(id);
    return sound ? fromSound(sound) : fallback;
}

// Where an Ogg voice is in its stream: the marker of the buffer playing that covers the source's
// sample offset, moved on by the samples played since.
double OggTrackPosition(const CNoise* voice, cAudio_Sound* sound) {
    if (voice->stoppedByRequest) return 0.0;
    if (sound->sampleRate <= 0) COggAudio::ReadSoundInfo(sound);
    // A slot whose thread never started has no channel, and asking must not start one.
    int32_t index = 0;
    OggStreamThread* thread =
        COggAudio::FindChannel(voice->sourceSlot) ? COggAudio::GetStreamThread(voice->sourceSlot, &index) : nullptr;
    if (!thread || sound->sampleRate <= 0) return 0.0;
    std::deque<std::vector<OggMarker>> markers;
    int32_t sampleOffset = 0;
    int32_t processed = 0;
    {
        // The marker lists and the source's numbers are read in one hold of the lock that guards
        // the lists, so they fit together. The markers are copied to keep the search outside the
        // lock.
        MutexLock held(&thread->lock);
        markers = thread->channels[index].markers;
        alGetSourcei(voice->Source(), AL_SAMPLE_OFFSET, &sampleOffset);
        alGetSourcei(voice->Source(), AL_BUFFERS_PROCESSED, &processed);
    }
    if (markers.empty()) return 0.0;
    // Processed buffers come first in the queue, so their count is the index of the one playing.
    // When all 3 of 3 are processed, the index is held at 2, the last.
    const int64_t playing = std::clamp<int64_t>(processed, 0, int64_t(markers.size()) - 1);
    const std::vector<OggMarker>& current = markers[size_t(playing)];
    OggMarker marker{0, 0};
    // The last marker at or before the offset wins, which relies on the markers being in rising
    // order. If none fits, the zero marker leaves the plain offset.
    for (const OggMarker& m : current) {
        if (m.bufferOffset <= sampleOffset) marker = m;
    }
    // With a marker at buffer offset 1000 for stream position 44100, a sample offset of 23050
    // gives 66150 samples, or 1.5 seconds at 44100 Hz.
    return double(marker.streamPosition + sampleOffset - marker.bufferOffset) / sound->sampleRate;
}

}  // namespace

void Audio_SetSoundGain(int32_t id, float gain, int32_t ms) {
    if (Off()) return;
    gain = gain > 0.0f ? gain : 0.0f;
    if (IsVoiceId(id)) {
        CNoise* voice = Audio_FindVoice(id);
        if (!voice) return;
        AudioGainRamp::Set(&voice->gain, gain, ms);
        // The voice's combined gain is sent, not the bare argument. With a ramp time nothing is
        // pushed here, since the value has yet to move.
        if (ms == 0 && Pushable(voice)) alSourcef(voice->Source(), AL_GAIN, CNoise::GetGain(voice));
        return;
    }
    cAudio_Sound* sound = Audio_GetSound(id);
    if (!sound) return;
    AudioGainRamp::Set(&sound->gain, gain, ms);
    if (ms != 0) return;
    // The sound's gain must be set before this walk, as the gain is worked out anew for each
    // voice.
    ForEachVoiceOf(id, [](CNoise* voice) {
        if (Pushable(voice)) alSourcef(voice->Source(), AL_GAIN, CNoise::GetGain(voice));
    });
}

float Audio_GetSoundGain(int32_t id) {
    if (Off()) return 0.0f;
    return VoiceOrSoundProperty(
        id, 0.0f, [](const CNoise* voice) { return AudioGainRamp::Get(&voice->gain); },
        [](const cAudio_Sound* sound) { return AudioGainRamp::Get(&sound->gain); });
}

void Audio_SetSoundPitch(int32_t id, float pitch) {
    if (Off()) return;
    // NaN fails the first test and takes the lowest pitch.
    pitch = !(pitch >= kMinPitch) ? kMinPitch : pitch > kMaxPitch ? kMaxPitch : pitch;
    if (IsVoiceId(id)) {
        CNoise* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->pitch = pitch;
        // Audio_FindVoice has already passed over inactive and fading voices, so just the source
        // is left to test.
        if (voice->Source() != 0) alSourcef(voice->Source(), AL_PITCH, CNoise::GetPitch(voice));
        return;
    }
    cAudio_Sound* sound = Audio_GetSound(id);
    if (!sound) return;
    sound->pitch = pitch;
    ForEachVoiceOf(id, [](CNoise* voice) {
        if (Pushable(voice)) alSourcef(voice->Source(), AL_PITCH, CNoise::GetPitch(voice));
    });
}

float Audio_GetSoundPitch(int32_t id) {
    if (Off()) return 1.0f;
    return VoiceOrSoundProperty(
        id, 1.0f, [](const CNoise* voice) { return voice->pitch; }, [](const cAudio_Sound* sound) { return sound->pitch; });
}

void Audio_SetLoopStart(int32_t id, double seconds) {
    SetLoopPoint(id, seconds, cAudio_Sound::SetLoopStart, CNoise::SetLoopStart, &cAudio_Sound::loopStart);
}

void Audio_SetLoopEnd(int32_t id, double seconds) {
    SetLoopPoint(id, seconds, cAudio_Sound::SetLoopEnd, CNoise::SetLoopEnd, &cAudio_Sound::loopEnd);
}

double Audio_GetLoopStart(int32_t id) {
    return VoiceOrSoundProperty(id, 0.0, CNoise::GetLoopStart,
                                [](const cAudio_Sound* sound) { return sound->loopStart; });
}

double Audio_GetLoopEnd(int32_t id) {
    return VoiceOrSoundProperty(id, 0.0, CNoise::GetLoopEnd,
                                [](const cAudio_Sound* sound) { return sound->loopEnd; });
}

void Audio_SetVoiceLoop(int32_t id, bool loop) {
    if (!IsVoiceId(id)) return;
    // A voice that plays a queue is passed over here, because its sound takes no loop.
    if (CNoise* voice = LoopableVoice(id)) CNoise::SetLoop(voice, loop);
}

bool Audio_GetVoiceLoop(int32_t id) {
    if (!IsVoiceId(id)) return false;
    const CNoise* voice = Audio_FindVoice(id);
    return voice && CNoise::GetLoop(voice);
}

void Audio_SetTrackPosition(int32_t id, double seconds) {
    // Negative values and NaN both fail the comparison and become 0.
    seconds = seconds > 0.0 ? seconds : 0.0;
    if (IsQueueId(id)) {
        g_DebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (IsVoiceId(id)) {
        const CNoise* voice = Audio_FindVoice(id);
        if (!voice || !Audio_GetSound(voice->sound)) return;
        // A streamed voice is moved through its slot in the streamer, since its mixer source holds
        // just the part of the stream that is queued.
        if (voice->ogg) {
            COggAudio::SetPosition(voice->sourceSlot, float(seconds));
            return;
        }
        if (!Audio_VoiceIsPlaying(voice)) return;
        alSourcef(voice->Source(), AL_SEC_OFFSET, float(seconds));
        Audio_CheckALError("Set track position failed");
        return;
    }
    // The length is -1 while audio is off or the sound is missing, and seconds is at least 0 by
    // now, so those cases end here as well.
    if (id < 0 || seconds >= Audio_GetSoundLength(id)) return;
    if (cAudio_Sound* sound = Audio_GetSound(id)) sound->startPosition = float(seconds);
}

double Audio_GetTrackPosition(int32_t id) {
    if (id < 0) return 0.0;
    const CNoise* voice = nullptr;
    if (IsVoiceId(id)) {
        voice = Audio_FindVoice(id);
    } else if (IsQueueId(id)) {
        voice = Audio_FindVoiceForSound(id);
    } else {
        // A plain sound id gives the stored start position, not the place of a voice that is
        // playing it.
        const cAudio_Sound* sound = Audio_GetSound(id);
        return sound ? sound->startPosition : 0.0;
    }
    cAudio_Sound* sound = voice ? Audio_GetSound(voice->sound) : nullptr;
    if (!sound) return 0.0;
    if (voice->ogg) return OggTrackPosition(voice, sound);
    // Starts at 0, so a query that writes nothing gives 0.
    float seconds = 0.0f;
    alGetSourcef(voice->Source(), AL_SEC_OFFSET, &seconds);
    return seconds;
}

double Audio_GetSoundLength(int32_t id) {
    if (Off()) return -1.0;
    if (IsVoiceId(id)) {
        const CNoise* voice = Audio_FindVoice(id);
        if (!voice) return -1.0;
        // From here on a voice id is handled as the id of its sound.
        id = voice->sound;
    }
    cAudio_Sound* sound = Audio_GetSound(id);
    if (!sound) return -1.0;
    // A length above 0 is final; the work below is done only while it is unknown.
    if (sound->length > 0.0f) return sound->length;
    if (cAudio_Sound::IsOgg(sound)) {
        COggAudio::ReadSoundInfo(sound);
        return sound->length;
    }
    // Without a mixer buffer there is nothing to measure, so the stored length, 0 or below at this
    // point, is returned as it is.
    if (sound->mixerBuffer <= 0) return sound->length;
    int32_t size = 0;
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t frequency = 0;
    alGetBufferi(sound->mixerBuffer, AL_SIZE, &size);
    alGetBufferi(sound->mixerBuffer, AL_BITS, &bits);
    alGetBufferi(sound->mixerBuffer, AL_CHANNELS, &channels);
    alGetBufferi(sound->mixerBuffer, AL_FREQUENCY, &frequency);
    // A buffer without data has no format or rate to divide by.
    if (alGetError() != AL_NO_ERROR || size < 0 || bits < 8 || channels <= 0 || frequency <= 0) return -1.0;
    // 176400 bytes in 2 channels of 16 bits are 88200 bytes per channel and 44100 frames, which is
    // 1 second at 44100 Hz. The checks above keep the divisors from being 0.
    const uint32_t frames = (uint32_t(size) / uint32_t(channels)) / (uint32_t(bits) / 8u);
    sound->length = float(double(frames) / double(frequency));
    return sound->length;
}

int32_t Audio_GetVoiceListenerMask(int32_t id) {
    if (Off() || !IsVoiceId(id)) return 1;
    const CNoise* voice = Audio_FindVoice(id);
    return voice ? CNoise::GetListenerMask(voice) : 1;
}

void Audio_SetVoiceListenerMask(int32_t id, int32_t mask) {
    if (Off() || !IsVoiceId(id)) return;
    CNoise* voice = Audio_FindVoice(id);
    if (!voice) return;
    voice->listenerMask = mask;
    alSourceSetListenerMask(voice->Source(), uint32_t(mask));
}

int32_t Audio_GetType(int32_t id) {
    // Only missing audio is tested, not whether audio is switched on, so the type can still be
    // asked for while it is off.
    if (Audio_NoAudio()) return -1;
    const cAudio_Sound* sound = Audio_GetSound(id);
    return sound ? (sound->streamed ? 1 : 0) : -1;
}

int32_t Audio_GetSoundGroup(int32_t id) {
    if (IsVoiceId(id)) {
        const CNoise* voice = Audio_FindVoice(id);
        if (!voice) return -1;
        id = voice->sound;
    }
    const cAudio_Sound* sound = Audio_GetSound(id);
    return sound ? sound->group : -1;
}
