/*
 * Runs the audio engine's life: switches, start-up, source array, frame tick and shutdown.
 * Audio_Init brings up the mixer, bus manager and listener before Audio_CreateSources fills the
 * array that gives each voice slot its mixer source. Audio_SetChannelCount tears that array down
 * and builds it again at another size, and Audio_Tick then drives sounds, voices, emitters,
 * recordings and play queues each frame. With audio disabled, most entry points return at once.
 */
#include "audio/AudioEngine.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/mixer/AudioClock.h"
#include "audio/Emitter.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Listener.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/buffers/PlayQueue.h"
#include "audio/recording/Recording.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/ogg/OggAudio.h"
#include "runtime/diagnostics/Console.h"

#include <vector>

namespace {

// The voice limit before start-up: one less than the sources start-up makes.
constexpr int32_t kStartVoiceLimit = 127;
// The most sources a script may ask for: far beyond what a mix block can carry, yet a bound on the
// memory one call can claim (and on n + n mod 4).
constexpr int32_t kMaxChannels = 65536;
// Streamed sounds are decoded on this many threads, each serving every fourth voice slot.
constexpr int32_t kOggStreamThreads = 4;

// The switch pointers start on these local values, so they can be read, and the enabled switch
// written, before anything is bound.
const bool s_noAudioOff = false;
bool s_enabledOff = false;
const bool* s_noAudio = &s_noAudioOff;
bool* s_audioEnabled = &s_enabledOff;

int32_t s_channelCount = kStartVoiceLimit + 1;
int32_t s_voiceLimit = kStartVoiceLimit;
std::vector<int32_t> s_sourceIds;  // one mixer source per voice slot

// Buffers are detached before the sources go, and the end-of-playback code gives up the pointer
// into the id array that Audio_CreateSources handed it.
void DeleteSources() {
    for (const int32_t id : s_sourceIds) alSourcei(id, AL_BUFFER, 0);
    if (!s_sourceIds.empty()) alDeleteSources(int32_t(s_sourceIds.size()), s_sourceIds.data());
    s_sourceIds.clear();
    EndOfPlayback_SetSourceTable(nullptr, 0);
}

}  // namespace

void Audio_BindSwitches(const bool* noAudio, bool* audioEnabled) {
    s_noAudio = noAudio ? noAudio : &s_noAudioOff;
    s_audioEnabled = audioEnabled ? audioEnabled : &s_enabledOff;
}

bool Audio_NoAudio() { return *s_noAudio; }
bool Audio_Enabled() { return *s_audioEnabled; }

int32_t Audio_CheckALError(const char* label) {
    const int32_t error = alGetError();
    if (error == AL_NO_ERROR) return error;
    if (label) {
        g_DebugConsole->Output("OpenAL error: %d (%s)\n", error, label);
    } else {
        g_DebugConsole->Output("OpenAL error: %d\n", error);
    }
    return error;
}

// The no-audio flag wins over the enabled option and clears it, so the later Audio_Enabled checks
// fail too. The bus manager and listener are created only if there is none yet.
void Audio_Init() {
    if (Audio_NoAudio()) {
        *s_audioEnabled = false;
        return;
    }
    if (!Audio_Enabled()) return;
    alcInitialise();
    Audio_CheckALError("Initialising AL");
    if (!AudioBusManager_Get()) AudioBusManager_Create();
    if (!Audio_GetListener()) Audio_CreateListener();
    Audio_CreateSources(s_voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    AudioListener* listener = Audio_GetListener();
    listener->SetPosition(0.0f, 0.0f, 0.0f);
    listener->SetOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    Audio_CheckALError("Audio_Init");
}

// The limit is count - 1 while the sources are generated and count on return: for 128 it goes from
// 127 to 128. The array must not be resized elsewhere, since its address is passed on here.
void Audio_CreateSources(int32_t count) {
    if (count < 0) count = 0;
    s_channelCount = count;
    s_voiceLimit = count - 1;
    s_sourceIds.assign(size_t(count), 0);
    alGenSources(count, s_sourceIds.data());
    Audio_CheckALError("Generating AL sources");
    EndOfPlayback_SetSourceTable(s_sourceIds.data(), count);
    s_voiceLimit = count;
    COggAudio::Init(kOggStreamThreads, count);
}

// The clamp comes before the rounding: 0 becomes 2 and then 2 + 2 = 4, 5 gives 6, 7 gives 10, and
// 8 stays 8. An unchanged count returns early, so no voice is cut off for nothing.
void Audio_SetChannelCount(int32_t n) {
    if (!Audio_Enabled()) return;
    if (n < 2) n = 2;
    if (n > kMaxChannels) n = kMaxChannels;
    const int32_t count = n + n % 4;
    if (count == s_channelCount) return;
    g_DebugConsole->Output("Audio setting channel count to %d\n", count);
    // Voices and decoding stop while their sources still exist; the voice table and pending
    // end-of-playback entries go before new sources take over the slots.
    Audio_StopAll(true);
    COggAudio::StopAll();
    DeleteSources();
    VoiceTable.Clear();
    EndOfPlayback().FlushAll();
    Audio_CreateSources(count);
}

int32_t Audio_GetChannelCount() { return s_channelCount; }
int32_t Audio_GetVoiceLimit() { return s_voiceLimit; }

int32_t Audio_SourceId(int32_t slot) {
    return slot >= 0 && size_t(slot) < s_sourceIds.size() ? s_sourceIds[size_t(slot)] : 0;
}

// With audio disabled only the groups and sounds are freed.
void Audio_Quit() {
    if (!Audio_Enabled()) {
        AudioGroupList::Free();
        Audio_FreeSounds();
        return;
    }
    Audio_StopAll(true);
    COggAudio::StopAll();
    // The context is fetched first because it is still needed for the destroy call, after it has
    // been made non-current.
    ALCcontext* context = alcGetCurrentContext();
    if (context && context->device) {
        alcCloseDevice(context->device);
        context->device = nullptr;
    }
    Audio_StopAllRecordings();
    DeleteSources();
    Audio_CheckALError("Deleting AL sources");
    Audio_DestroyListener();
    AudioGroupList::Free();
    EmitterTable.Clear();
    Audio_FreeSounds();
    VoiceTable.Clear();
    EndOfPlayback().Clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    AudioBusManager_Destroy();
    // A later game in the same process starts from the start-up counts and times.
    s_channelCount = kStartVoiceLimit + 1;
    // Audio_CreateSources leaves the limit equal to the count, so without this the next Audio_Init
    // would ask for 129 sources instead of 128.
    s_voiceLimit = kStartVoiceLimit;
    Mixer_ResetTimes();
}

void Audio_Tick() {
    if (!Audio_Enabled()) return;
    EndOfPlayback().Update();
    const int64_t now = AudioClock_Now();
    // A last mix time of 0 means it has not been set yet, so it starts from the present tick.
    if (Mixer_GetLastMixTime() == 0) Mixer_InitLastMixTime(now);
    Mixer_SetTickTime(now);
    AudioGroupList::Update();
    if (AudioListener* listener = Audio_GetListener()) listener->Update();
    Audio_CheckALError("Audio_Tick Start");
    COggAudio::Update(VoiceTable);
    // Gain ramps advance before the voices are updated, so that pass sees this tick's sound gains.
    for (cOwningArrayDelete<cAudio_Sound*>* table : {&SoundTable, &BufferSoundTable, &PlayQueueTable}) {
        for (int64_t i = 0; i < table->count; ++i) {
            if (table->items[i]) AudioGainRamp::Update(&table->items[i]->gain);
        }
    }
    Audio_UpdateVoices();
    Audio_UpdateEmitters();
    Audio_UpdateRecordings();
    Audio_UpdatePlayQueues();
    Audio_CheckALError("Audio_Tick End");
}
