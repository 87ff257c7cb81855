/*
 * Checks that values set on a sound or on one of its playing voices are clamped, stored and
 * carried through to the mixer. Sounds are addressed by their index in SoundTable, voices by the
 * id PlayPlain returns, and the same getters and setters take either. The tests usually write to
 * sound 0, start a looping voice on it, then write to the voice and compare the two levels with
 * the source or buffer the mixer uses. The gain test also replaces the audio clock, so its ramp
 * advances only when the test moves the time and ticks.
 */
#include "ScriptSoundsSupport.h"

#include "audio/mixer/AudioClock.h"
#include "audio/buffers/BufferSound.h"
#include "audio/buffers/PlayQueue.h"
#include "audio/properties/SoundProperties.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

using SoundProperties = ScriptSoundsTest;

// Time in microseconds, shared by the test and the clock callback; atomic so that another thread
// may read it while the test steps it.
std::atomic<int64_t> s_now{1000000};
int64_t SteppedNow() { return s_now.load(); }

// The gain the mixer moves the voice's source to.
float SourceGain(const CNoise* voice) {
    ALCcontext* context = alcGetCurrentContext();
    MutexLock lock(&context->lock);
    // The list is walked under the context's lock because sources can be linked or unlinked
    // meanwhile. A voice whose source is not in the list gives -1, which matches no gain expected
    // here.
    for (const MixerSource* s = context->sourceHead; s; s = s->next) {
        if (s->id == voice->Source()) return s->targetGain;
    }
    return -1.0f;
}

TEST_F(SoundProperties, LoopPointsStayWithinTheSound) {
    StartWithSounds(1, 3.0);
    cAudio_Sound* sound = SoundTable.items[0];
    struct Case {
        double start, endAsked, endStored;
    };
    // An end of zero, below zero or NaN is stored as 0. An end before the start is raised to it
    // (1.0 becomes 2.0), and one past the length is cut to 3.0.
    const Case ends[] = {{2.0, 0.0, 0.0}, {2.0, 1.0, 2.0}, {2.0, 2.5, 2.5}, {2.0, 9.0, 3.0}, {2.0, -4.0, 0.0},
                         {0.0, std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const Case& c : ends) {
        sound->loopStart = c.start;
        Audio_SetLoopEnd(0, c.endAsked);
        EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(0), c.endStored) << c.endAsked;
    }
    // A stored end of 0 stands for the whole length, so the start of 7.0 is cut to 3.0 rather than
    // to 0.
    sound->loopEnd = 0.0;
    Audio_SetLoopStart(0, 7.0);
    EXPECT_DOUBLE_EQ(Audio_GetLoopStart(0), 3.0) << "below the effective end, the length";
    Audio_SetLoopEnd(0, 2.5);
    EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(0), 3.0) << "not below the start";
    Audio_SetLoopStart(0, -1.0);
    EXPECT_DOUBLE_EQ(Audio_GetLoopStart(0), 0.0);

    // A playing voice takes the sound's new values and can be given its own.
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    Audio_SetLoopStart(0, 1.0);
    EXPECT_DOUBLE_EQ(Audio_GetLoopStart(voiceId), 1.0);
    Audio_SetLoopEnd(voiceId, 0.5);
    EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(voiceId), 1.0);
    EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(0), 3.0) << "the sound keeps its own";
    const MixerBuffer* buffer = MixerBufferOf(sound->mixerBuffer);
    // The voice's end of 0.5 was raised to its start of 1.0, which is frame 48000 at 48 kHz. The
    // buffer's end lies one frame further, so the loop is not empty.
    EXPECT_EQ(buffer->loopStart, 48000u);
    EXPECT_EQ(buffer->loopEnd, 48001u);
    EXPECT_TRUE(Audio_GetVoiceLoop(voiceId));
    Audio_SetVoiceLoop(voiceId, false);
    EXPECT_FALSE(Audio_GetVoiceLoop(voiceId));
    EXPECT_FALSE(Audio_GetVoiceLoop(0)) << "a sound id has no loop flag";
    Audio_StopSound(voiceId);
    EXPECT_EQ(Audio_GetLoopStart(voiceId), 0.0) << "a fading voice is not found";
}

TEST_F(SoundProperties, PitchIsHeldWithinItsRangeAndReachesTheVoices) {
    StartWithSounds(1);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    const CNoise* voice = Audio_FindVoice(voiceId);
    struct Case {
        float asked, stored;
    };
    // The order matters: 1.5 comes last and stays on the sound for the product checked below, 1.5
    // x 2.0 = 3.0.
    const Case cases[] = {{1000.0f, 256.0f}, {0.0f, 0.0039f}, {-2.0f, 0.0039f}, {std::nanf(""), 0.0039f}, {1.5f, 1.5f}};
    for (const Case& c : cases) {
        Audio_SetSoundPitch(0, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetSoundPitch(0), c.stored) << c.asked;
    }
    Audio_SetSoundPitch(voiceId, 2.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(voiceId), 2.0f);
    float pitch = 0.0f;
    alGetSourcef(voice->Source(), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 3.0f) << "sound x voice";
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(kVoiceIdBase + 999), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(77), 1.0f);
}

TEST_F(SoundProperties, GainRampsOnTheTickClockAndZeroTimeReachesVoicesAtOnce) {
    AudioClock_SetSource(SteppedNow);
    s_now = 1000000;
    StartWithSounds(1);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    const CNoise* voice = Audio_FindVoice(voiceId);
    // The target of -3 counts as 0: halfway through the 500 ms the gain is 0.5, where an unclamped
    // ramp would have reached -1.
    Audio_SetSoundGain(0, -3.0f, 500);
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(0), 1.0f);
    s_now += 250000;
    Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(0), 0.5f);
    EXPECT_FLOAT_EQ(SourceGain(voice), 0.5f);
    s_now += 250000;
    Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(0), 0.0f);
    EXPECT_FLOAT_EQ(SourceGain(voice), 0.0f);

    Audio_SetSoundGain(0, 0.8f, 0);
    EXPECT_FLOAT_EQ(SourceGain(voice), 0.8f) << "without waiting for a tick";
    Audio_SetSoundGain(voiceId, 0.5f, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(voiceId), 0.5f) << "the voice's own gain";
    // The source gets the product of both gains, 0.8 x 0.5.
    EXPECT_FLOAT_EQ(SourceGain(voice), 0.4f);
    Audio_SetSoundGain(0, std::nanf(""), 0);
    EXPECT_EQ(Audio_GetSoundGain(0), 0.0f);
    // The clock outlives the test, so SteppedNow is taken out again. The checks above are EXPECTs,
    // which do not return early.
    AudioClock_SetSource(nullptr);
}

TEST_F(SoundProperties, TrackPositionMovesLaterVoicesOnlyWithinTheSound) {
    StartWithSounds(1, 3.0);
    // A position equal to the length is already outside the sound; both values leave the position
    // at 0.
    for (const double beyond : {3.0, 4.0}) {
        Audio_SetTrackPosition(0, beyond);
        EXPECT_EQ(Audio_GetTrackPosition(0), 0.0) << beyond;
    }
    Audio_SetTrackPosition(0, 1.5);
    EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(0), 1.5);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    // The voice is playing while it is read, hence the wide tolerance.
    EXPECT_NEAR(Audio_GetTrackPosition(voiceId), 1.5, 0.2);
    Audio_SetTrackPosition(voiceId, 0.25);
    EXPECT_NEAR(Audio_GetTrackPosition(voiceId), 0.25, 0.2);
    EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(0), 1.5) << "seeking a voice leaves the sound";

    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatU8, 8000, kAudioMono);
    ReportCapture capture;
    Audio_SetTrackPosition(queue, 0.5);
    EXPECT_TRUE(Logged(capture, "Error: audio_sound_set_track_position not supported on sound queues."));
    EXPECT_EQ(Audio_GetTrackPosition(queue), 0.0);
    EXPECT_EQ(Audio_GetTrackPosition(-4), 0.0);
}

TEST_F(SoundProperties, LengthsComeFromTheMixerBufferOnce) {
    // One second of interleaved stereo: 88200 samples but 44100 frames, so a length counted in
    // samples would come out as 2.0.
    std::vector<int16_t> frames(44100 * 2);
    ASSERT_TRUE(Load({{"stereo", false, 0, "stereo.wav", 1.0f, 0, 0}}, {datafile::WaveFile16(frames, 2, 44100)}));
    Audio_Init();
    Audio_PrepareSounds();
    EXPECT_DOUBLE_EQ(Audio_GetSoundLength(0), 1.0);
    EXPECT_DOUBLE_EQ(SoundTable.items[0]->length, 1.0) << "stored";
    const int32_t voiceId = PlayPlain(0);
    EXPECT_DOUBLE_EQ(Audio_GetSoundLength(voiceId), 1.0) << "a voice stands for its sound";
    EXPECT_EQ(Audio_GetSoundLength(5), -1.0);
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatU8, 8000, kAudioMono);
    EXPECT_EQ(Audio_GetSoundLength(queue), 0.0);
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Audio_GetType(kVoiceIdBase), 0) << "a voice id is read as sound 0";
    EXPECT_EQ(Audio_GetType(9), -1);
    EXPECT_EQ(Audio_GetSoundGroup(voiceId), 0);
    EXPECT_EQ(Audio_GetSoundGroup(9), -1);
    noAudio_ = true;
    EXPECT_EQ(Audio_GetSoundLength(0), -1.0);
    EXPECT_EQ(Audio_GetType(0), -1);
    // Put back before the fixture is torn down.
    noAudio_ = false;
}

TEST_F(SoundProperties, AVoicesListenerMaskIsItsOwn) {
    StartWithSounds(1);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    Audio_SetVoiceListenerMask(voiceId, 6);
    EXPECT_EQ(Audio_GetVoiceListenerMask(voiceId), 6);
    EXPECT_EQ(SourceOf(Audio_FindVoice(voiceId)->Source())->listenerMask, 6u);
    // The write to a sound id has no effect, and the getter answers 1 for ids that are not voices.
    Audio_SetVoiceListenerMask(0, 2);
    EXPECT_EQ(Audio_GetVoiceListenerMask(0), 1) << "sound ids have none";
    EXPECT_EQ(Audio_GetVoiceListenerMask(kVoiceIdBase + 99), 1);
}

}  // namespace
