/*
 * Streams script buffers through mixer sources: a queue is a record in PlayQueueTable, and its id
 * is the table slot plus kPlayQueueIdBase. Creating a queue makes only that record; the first
 * appended buffer allocates a voice, which queueVoice remembers and QueueVoice checks again on
 * later calls. Played buffers come back through Audio_ReturnQueueBuffers, called from the tick's
 * pass and from freeing the queue, and ReturnOne then frees the buffer sound and posts the async
 * event.
 */
#include "audio/buffers/PlayQueue.h"

#include "audio/AudioEngine.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/mixer/MixerContext.h"
#include "audio/PlaySoundParams.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/buffers/BufferSound.h"
#include "audio/buffers/EmptySlot.h"
#include "data/structures/DSMapServices.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <algorithm>

namespace {

// Rates outside these bounds are clamped without a script error: 500 becomes 1000 and 96000
// becomes 48000.
constexpr int32_t kMinQueueRate = 1000;
constexpr int32_t kMaxQueueRate = 48000;
constexpr float kQueuePriority = 10.0f;

bool IsQueueId(int32_t id) { return id >= kPlayQueueIdBase && id < kStreamIdBase; }

// The voice the queue set up, while that voice still belongs to the queue: a voice may have been
// taken by another sound, or the voice table remade, since.
CNoise* QueueVoice(const cAudio_Sound* queue, int32_t id) {
    // The stored pointer is compared with the table's entries before it is dereferenced, so a
    // voice that has left the table is never read.
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (VoiceTable.items[i] == queue->queueVoice) return queue->queueVoice->sound == id ? queue->queueVoice : nullptr;
    }
    return nullptr;
}

// Takes one played buffer off the source, frees its buffer sound and posts its hand-back.
void ReturnOne(const CNoise* voice, int32_t queue, bool shutdown) {
    int32_t mixerBuffer = 0;
    alSourceUnqueueBuffers(voice->Source(), 1, &mixerBuffer);
    int32_t scriptBuffer = -1;
    // The source gives back only the mixer buffer's name, so the buffer sound that owns it has to
    // be searched for; with no match scriptBuffer stays -1.
    for (int64_t i = 0; i < BufferSoundTable.count; ++i) {
        const cAudio_Sound* sound = BufferSoundTable.items[i];
        if (sound && sound->mixerBuffer == mixerBuffer) {
            // Read before the free, after which the record must not be touched.
            scriptBuffer = sound->bufferIndex;
            Audio_FreeBufferSound(kBufferSoundIdBase + int32_t(i));
            break;
        }
    }
    // The voice's own sound decides, not the queue argument: another voice's buffers are unqueued
    // and freed without an event.
    if (!IsQueueId(voice->sound)) return;
    const int32_t map = DS_CreateMapFromPairs(3, "queue_id", double(queue), nullptr, "buffer_id", double(scriptBuffer),
                                              nullptr, "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
    if (map >= 0) Audio_PostAsyncMap(map, ASYNC_EVENT_AUDIO_PLAYBACK);
}

}  // namespace

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels) {
    if (channels != kAudioMono && channels != kAudioStereo && channels != kAudio3D) {
        Error_Report("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    rate = std::clamp(rate, kMinQueueRate, kMaxQueueRate);
    if (format != kAudioFormatU8 && format != kAudioFormatS16) {
        Error_Report("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    const int64_t slot = Audio_TakeEmptySlot(PlayQueueTable, 1);
    auto* queue = new cAudio_Sound;
    queue->mixerBuffer = -1;
    // This stays 1 whatever was asked for; the requested layout is kept in queueChannels, which
    // each appended buffer sound is created with.
    queue->channels = 1;
    queue->length = 0.0f;
    queue->sampleRate = rate;
    queue->queueFormat = format;
    queue->queueChannels = channels;
    queue->isQueue = true;
    PlayQueueTable.items[slot] = queue;
    const int32_t id = kPlayQueueIdBase + int32_t(slot);
    g_DebugConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueBufferSound(int32_t queue, int32_t buffer, int64_t offset, int64_t length) {
    if (Audio_NoAudio() || !Audio_Enabled()) return -1;
    cAudio_Sound* record = Audio_TableEntry(PlayQueueTable, queue, kPlayQueueIdBase);
    if (!record) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid queue id: %d\n", queue);
        return -1;
    }
    // The queue's format, rate and layout are used for each buffer, since OpenAL wants all buffers
    // queued on one source to match.
    const int32_t sound = Audio_CreateBufferSound(buffer, record->queueFormat, record->sampleRate, offset, length,
                                                  record->queueChannels);
    const cAudio_Sound* bufferSound = Audio_GetSound(sound);
    if (!bufferSound) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", sound);
        return -1;
    }
    CNoise* voice = QueueVoice(record, queue);
    if (!voice) {
        SPlaySoundParams params;
        params.InitPlain(queue, kQueuePriority, false);
        voice = Audio_AllocVoice(queue, kQueuePriority);
        if (!voice) {
            g_DebugConsole->Output("audio_queue_buffer_sound: Failed to find free voice\n");
            // Nobody else has the sound's id, so it would hold the script buffer for ever.
            Audio_FreeBufferSound(sound);
            return -1;
        }
        CNoise::Setup(voice, params);
        record->queueVoice = voice;
    }
    alSourceQueueBuffers(voice->Source(), 1, &bufferSound->mixerBuffer);
    Audio_CheckALError("audio_queue_buffer_sound (queueing buffer)");
    // A looping source never counts its buffers as processed, so none would be handed back.
    alSourcei(voice->Source(), AL_LOOPING, 0);
    return voice->voiceId;
}

void Audio_ReturnQueueBuffers(CNoise* voice, int32_t queue, bool shutdown) {
    if (!voice) return;
    const int32_t processed = Mixer_SourceInt(voice->Source(), AL_BUFFERS_PROCESSED);
    for (int32_t i = 0; i < processed; ++i) ReturnOne(voice, queue, shutdown);
}

int32_t Audio_FreePlayQueue(int32_t queue) {
    // Widened first so that subtracting the base from a very low id cannot overflow.
    const int64_t slot = int64_t(queue) - kPlayQueueIdBase;
    cAudio_Sound* record = Audio_TableEntry(PlayQueueTable, queue, kPlayQueueIdBase);
    if (!record) return 0;
    if (CNoise* voice = QueueVoice(record, queue)) {
        // Playing and stopping marks every queued buffer processed, so all of them come back.
        alSourcePlay(voice->Source());
        alSourceStop(voice->Source());
        // The hand-back comes before the stop because ReturnOne posts events only while the voice
        // still carries a queue id.
        Audio_ReturnQueueBuffers(voice, queue, true);
        Audio_StopVoice(voice, true);
    }
    PlayQueueTable.ReleaseElement(slot);
    return 1;
}

void Audio_UpdatePlayQueues() {
    for (int64_t i = 0; i < PlayQueueTable.count; ++i) {
        if (!PlayQueueTable.items[i]) continue;
        const int32_t queue = kPlayQueueIdBase + int32_t(i);
        for (int64_t v = 0; v < VoiceTable.count; ++v) {
            CNoise* voice = VoiceTable.items[v];
            // A voice with a stop countdown running is passed over, and the search ends at the
            // first voice that plays this queue.
            if (voice->stopCountdown == 0 && voice->sound == queue) {
                Audio_ReturnQueueBuffers(voice, queue, false);
                break;
            }
        }
    }
}
