/*
 * Exercises emitters and voices of a running audio engine and checks them through what they leave
 * behind: emitter values, voice lookups, table counts, and the gains, masks and states of the
 * mixer sources. Both suite names are aliases of one fixture, so they share its set-up and differ
 * only in the reported name. A test first calls StartWithSounds, then plays through PlayOn for a
 * voice on an emitter or PlayPlain for one without, and follows the returned voice id. Ids above 0
 * are voices that started; -1 means that the play was refused.
 */
#include "AudioEngineSupport.h"

#include "audio/buses/AudioBusManager.h"
#include "audio/Emitter.h"
#include "audio/Listener.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cmath>

namespace {

using Emitters = AudioEngineTest;
using Voices = AudioEngineTest;

int32_t PlayOn(int32_t sound, int32_t emitter, float priority = 1.0f) {
    SPlaySoundParams params;
    params.InitOnEmitter(sound, emitter, priority, true);
    return SPlaySoundParams::Play(params);
}

// The distance gain the mixer gives the voice's source: its gains' energy against the same source
// with no distance model.
double DistanceGain(int32_t voiceId) {
    // The voice must still be findable by its id: the result is used without a null check, so call
    // this before stopping the voice.
    const CNoise* voice = Audio_FindVoice(voiceId);
    ALCcontext* context = alcGetCurrentContext();
    // Held over both the walk of the source list and the temporary change of model below, so that
    // no other holder of the lock sees the source with its distance model switched off.
    MutexLock lock(&context->lock);
    MixerSource* source = nullptr;
    for (MixerSource* s = context->sourceHead; s; s = s->next) {
        if (s->id == voice->Source()) source = s;
    }
    float out[9];
    auto energy = [&] {
        Mixer_ComputeSourceGains(source, context, context->device, 1.0f, out);
        double sum = 0.0;
        for (const float g : out) sum += double(g) * g;
        return sum;
    };
    // Both sums share the same panning and volume, so their ratio leaves just the distance part.
    // Energy goes with the square of gain, hence the root: a distance gain of 1/3 scales the
    // energy by 1/9, and the root gives 1/3 again.
    const double attenuated = energy();
    const int32_t model = source->distanceModel;
    source->distanceModel = AL_NONE;
    const double plain = energy();
    // Put back so that measuring leaves the voice as it was; the falloff test measures the same
    // voice twice.
    source->distanceModel = model;
    return std::sqrt(attenuated / plain);
}

TEST_F(Emitters, AFreedEmitterIsReusedWithFreshDefaultsAndTheTableGrowsByEight) {
    StartWithSounds(1);
    const int32_t first = Audio_CreateEmitter();
    EXPECT_EQ(first, 0);
    AudioBusManager* manager = AudioBusManager_Get();
    AudioBus* bus = manager->CreateBus();
    // Position, gain and bus are moved off their defaults so that the checks after the reuse can
    // tell a reset emitter from a leftover one.
    Audio_EmitterSetPosition(first, 5, 6, 7);
    Audio_EmitterSetGain(first, 0.25f);
    Audio_EmitterSetBus(first, bus);
    Audio_FreeEmitter(first);
    EXPECT_FALSE(Audio_EmitterExists(first));
    EXPECT_EQ(Audio_CreateEmitter(), first);
    EXPECT_EQ(Audio_EmitterGet(first, EmitterValue::X), 0.0);
    EXPECT_EQ(Audio_EmitterGet(first, EmitterValue::Gain), 1.0);
    EXPECT_EQ(Audio_EmitterGetBus(first), manager->GetMainBus());
    EXPECT_EQ(EmitterTable.count, 8);
    // Index 0 is in use again, so 1 to 7 fill the first eight slots and 8 forces the table to grow
    // to 16. That leaves nine emitters in use, with 8 as the highest index.
    for (int32_t i = 1; i < 9; ++i) EXPECT_EQ(Audio_CreateEmitter(), i);
    EXPECT_EQ(EmitterTable.count, 16);
    const EmitterCounts counts = Audio_GetEmitterCounts();
    EXPECT_EQ(counts.used, 9);
    EXPECT_EQ(counts.highest, 8);
    EXPECT_EQ(counts.slots, 16);
}

TEST_F(Emitters, SettersKeepTheirLimitsAndAMissingEmitterIsAScriptError) {
    StartWithSounds(1);
    const int32_t e = Audio_CreateEmitter();
    Audio_EmitterSetPitch(e, -1.0f);
    EXPECT_EQ(Audio_EmitterGet(e, EmitterValue::Pitch), 1.0) << "a negative pitch is ignored";
    Audio_EmitterSetPitch(e, 0.0f);
    EXPECT_EQ(Audio_EmitterGet(e, EmitterValue::Pitch), 0.0);
    Audio_EmitterSetGain(e, -3.0f);
    EXPECT_EQ(Audio_EmitterGet(e, EmitterValue::Gain), 0.0);
    // A stored NaN would fail the next check, since NaN compares equal to nothing.
    Audio_EmitterSetGain(e, NAN);
    EXPECT_EQ(Audio_EmitterGet(e, EmitterValue::Gain), 0.0);

    // The errors below are provoked on purpose; Error_Happened is the evidence, so it is cleared
    // before each provocation. Both flags outlive the test and are put back at its end.
    Error_Suppress = true;
    Error_Happened = false;
    // Reading a missing emitter raises the error and still answers a usable pitch of 1.
    EXPECT_EQ(Audio_EmitterGet(5, EmitterValue::Pitch), 1.0);
    EXPECT_TRUE(Error_Happened);
    Error_Happened = false;
    Audio_FreeEmitter(e);
    Audio_EmitterSetGain(e, 1.0f);
    EXPECT_TRUE(Error_Happened) << "a freed emitter";
    Error_Suppress = false;
    Error_Happened = false;
}

TEST_F(Emitters, FalloffModelsAttenuateByDistance) {
    StartWithSounds(1);
    const int32_t e = Audio_CreateEmitter();
    // With a reference distance of 100, a rolloff of 1 and the emitter 300 away, the inverse model
    // gives 100 / (100 + 1 * (300 - 100)) = 1/3.
    Audio_EmitterSetFalloff(e, 100.0f, 1000.0f, 1.0f);
    Audio_EmitterSetPosition(e, 0.0f, 0.0f, 300.0f);
    Audio_SetFalloffModel(1);
    const int32_t inverse = PlayOn(0, e);
    ASSERT_GT(inverse, 0);
    EXPECT_NEAR(DistanceGain(inverse), 100.0 / 300.0, 1e-4);

    ReportCapture capture;
    // An unknown model is reported when it is set and again when a voice starts under it; that
    // voice then plays with no attenuation, a gain of 1.
    Audio_SetFalloffModel(9);
    EXPECT_TRUE(Logged(capture, "Attempting to set audio falloff to unknown model"));
    const int32_t unknown = PlayOn(0, e);
    ASSERT_GT(unknown, 0);
    EXPECT_TRUE(Logged(capture, "Audio falloff is an unknown model"));
    EXPECT_NEAR(DistanceGain(unknown), 1.0, 1e-6);
    EXPECT_NEAR(DistanceGain(inverse), 100.0 / 300.0, 1e-4) << "voices keep the model they started with";
    // The model is set for the engine, not for one emitter, so it goes back to 0 once the test is
    // done.
    Audio_SetFalloffModel(0);
}

TEST_F(Emitters, ListenerMaskTwoSilencesEmitterVoicesButNotPlainOnes) {
    StartWithSounds(1);
    // The emitter copies the default mask when it is created, so the default must be changed
    // first. The plain voice also starts while the default is 2, yet its source keeps mask 1.
    Audio_SetDefaultListenerMask(2);
    const int32_t e = Audio_CreateEmitter();
    EXPECT_EQ(Audio_EmitterGet(e, EmitterValue::ListenerMask), 2.0);
    const int32_t onEmitter = PlayOn(0, e);
    const int32_t plain = PlayPlain(0);
    Audio_SetDefaultListenerMask(1);
    ASSERT_GT(onEmitter, 0);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(SourceOf(Audio_FindVoice(onEmitter)->Source())->listenerMask, 2u);
    EXPECT_EQ(SourceOf(Audio_FindVoice(plain)->Source())->listenerMask, 1u);
}

TEST_F(Voices, StealingTakesTheFirstLowerPriorityVoice) {
    StartWithSounds(1);
    std::vector<int32_t> ids;
    // Fills the voice table with 128 voices of priority 5, so that a further play can succeed only
    // by taking a voice from another.
    for (int32_t i = 0; i < 128; ++i) ids.push_back(PlayPlain(0, 5.0f, true));
    ASSERT_EQ(VoiceTable.count, 128);
    EXPECT_EQ(PlayPlain(0, 5.0f), -1) << "equal priority steals nothing";
    // Priority 6 beats the 5 of all 128 voices, and the search stops at the first, so slot 0
    // changes hands and the second voice plays on.
    const int32_t stolen = PlayPlain(0, 6.0f);
    ASSERT_GT(stolen, 0);
    EXPECT_EQ(Audio_FindVoice(stolen)->sourceSlot, 0);
    EXPECT_EQ(Audio_FindVoice(ids[0]), nullptr) << "the first voice was stopped";
    EXPECT_NE(Audio_FindVoice(ids[1]), nullptr);
}

TEST_F(Voices, AFadedVoiceIsGoneAtOnceAndReleasedOnTheSecondTick) {
    StartWithSounds(1);
    const int32_t voiceId = PlayPlain(0, 1.0f, true);
    // The pointer is taken before the stop because the id no longer finds the voice afterwards,
    // although the voice stays active while it fades out.
    CNoise* voice = Audio_FindVoice(voiceId);
    ASSERT_NE(voice, nullptr);
    Audio_StopSound(voiceId);
    EXPECT_EQ(Audio_FindVoice(voiceId), nullptr);
    EXPECT_FALSE(Audio_IsPlaying(voiceId));
    EXPECT_TRUE(voice->active);
    EXPECT_EQ(SourceOf(voice->Source())->targetGain, 0.0f);
    Audio_PauseSound(voiceId);
    int32_t state = 0;
    alGetSourcei(voice->Source(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING) << "pausing a fading voice does nothing";
    Audio_Tick();
    EXPECT_TRUE(voice->active);
    Audio_Tick();
    EXPECT_FALSE(voice->active);
}

TEST_F(Voices, PlayingOnAFreedEmitterIsRefused) {
    StartWithSounds(1);
    const int32_t e = Audio_CreateEmitter();
    Audio_FreeEmitter(e);
    ReportCapture capture;
    EXPECT_EQ(PlayOn(0, e), -1);
    EXPECT_TRUE(Logged(capture, "Error: Emitter 0 is inactive"));
    // Index 40 has never been created, which gets a different message from index 0, created and
    // then freed.
    EXPECT_EQ(PlayOn(0, 40), -1);
    EXPECT_TRUE(Logged(capture, "Error: No emitter found for index 40"));
}

TEST_F(Voices, APlayQueueKeepsItsVoiceWhileIdle) {
    StartWithSounds(1);
    auto* queue = new cAudio_Sound;
    queue->isQueue = true;
    PlayQueueTable.SetLength(1);
    PlayQueueTable.items[0] = queue;
    CNoise* voice = Audio_AllocVoice(kPlayQueueIdBase, 1.0f);
    ASSERT_NE(voice, nullptr);
    // Ties the voice to the queue by its id; the next allocation for the same id then finds this
    // voice and, as it is idle, hands it out again.
    voice->sound = kPlayQueueIdBase;
    EXPECT_EQ(Audio_AllocVoice(kPlayQueueIdBase, 1.0f), voice) << "idle";
    // The queue's voice plays.
    alSourcei(voice->Source(), AL_BUFFER, SoundTable.items[0]->mixerBuffer);
    // Looping keeps the source playing, so the buffer cannot run out before the allocation below
    // looks at it.
    alSourcei(voice->Source(), AL_LOOPING, 1);
    alSourcePlay(voice->Source());
    voice->active = true;
    CNoise* other = Audio_AllocVoice(kPlayQueueIdBase, 1.0f);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, voice) << "a playing queue voice is not taken";
}

TEST_F(Voices, ASoundIdStopsEveryVoiceOfTheSoundAndPauseResumesWork) {
    StartWithSounds(2);
    // The calls below take either a sound index or a voice id: 0 addresses both voices of the
    // first sound together, while a, b and other address one voice.
    const int32_t a = PlayPlain(0, 1.0f, true);
    const int32_t b = PlayPlain(0, 1.0f, true);
    const int32_t other = PlayPlain(1, 1.0f, true);
    EXPECT_TRUE(Audio_IsPlaying(0));
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(a) && Audio_IsPaused(b) && !Audio_IsPaused(other));
    EXPECT_TRUE(Audio_IsPlaying(a)) << "a paused voice counts as playing";
    Audio_ResumeSound(0);
    EXPECT_FALSE(Audio_IsPaused(0));
    Audio_StopSound(0);
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_EQ(Audio_FindVoice(a), nullptr);
    EXPECT_EQ(Audio_FindVoice(b), nullptr);
    EXPECT_TRUE(Audio_IsPlaying(other));
    EXPECT_TRUE(Audio_Exists(other));
    EXPECT_FALSE(Audio_Exists(a));
}

}  // namespace
