/*
 * Streams one Ogg Vorbis sound through two alternating mixer buffers. Open binds the current
 * sound's file or memory data, Start reads its format, seeks and queues the first buffers, and
 * repeated Service calls refill whatever the source has finished until Fill returns no data. The
 * channel is then Decoded: it plays out what is still queued, is closed, and has its active flag
 * cleared last. Seek rebuilds the queue at a new position. Decoding runs outside the thread's
 * lock, while loop points, markers and stream info are changed under it.
 */
#include "audio/ogg/OggChannel.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/ogg/OggErrorText.h"
#include "audio/ogg/OggStreamThread.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Holds the thread's lock for a scope; nothing when there is no thread (a temporary channel).
class ThreadLock {
public:
    explicit ThreadLock(OggStreamThread* thread) : lock_(thread ? &thread->lock : nullptr) {}

private:
    MutexLock lock_;
};

// floor(rate × seconds) in samples, held to a range no stream reaches (NaN gives 0).
int64_t SamplesAt(int32_t rate, double seconds) {
    const double samples = std::floor(double(rate) * seconds);
    if (!(samples == samples)) return 0;
    // Converting a double beyond the int64_t range (about 9.2e18) is undefined, so the clamp comes
    // before the cast. 44100 Hz and 1.5 s give 66150.
    constexpr double kLimit = 4.0e18;
    return int64_t(std::clamp(samples, -kLimit, kLimit));
}

int32_t BufferFormat(int32_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

// The source must be stopped first: OpenAL hands back processed buffers only, and stopping marks
// the whole queue processed.
void Ogg_UnqueueAll(int32_t source) {
    const int32_t queued = Mixer_SourceInt(source, AL_BUFFERS_QUEUED);
    int32_t ids[2] = {0, 0};
    if (queued > 0) alSourceUnqueueBuffers(source, std::min(queued, 2), ids);
}

// Close comes before this, because OpenAL refuses to delete a buffer still queued on a source.
// ov_clear also closes a streamed sound's file handle.
SOggChannel::~SOggChannel() {
    if (open) ov_clear(&file);
    if (buffersCreated) alDeleteBuffers(2, buffers);
    MemoryManager_Free(decode);
}

// Once per channel: a second call would lose the first buffers and decode block.
void SOggChannel::Create(int32_t slotIndex, int32_t sourceId) {
    slot = slotIndex;
    source = sourceId;
    Audio_CheckALError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    Audio_CheckALError("SOggChannel alGenBuffers");
    buffersCreated = true;
    decode = static_cast<uint8_t*>(MemoryManager_Alloc(2 * kOggHalfBytes, __FILE__, __LINE__, true));
}

bool SOggChannel::Open(OggStreamThread* thread) {
    int result = 0;
    if (sound->streamed) {
        const char* path = sound->resolvedPath ? sound->resolvedPath : "";
        FILE* handle = std::fopen(path, "rb");
        if (!handle) {
            if (thread) thread->AddError("Could not open Ogg file %s\n", path);
            return false;
        }
        // On success the stream owns the handle; on failure it stays with the caller, hence the
        // fclose below.
        result = ov_open(handle, &file, nullptr, 0);
        if (result != 0) {
            std::fclose(handle);
            if (thread) thread->AddError("ov_open returned %d -> %s\n", result, Ogg_ErrorText(result));
            return false;
        }
    } else {
        // The reader is a member because the stream keeps its address for later reads. Missing
        // data or a negative size becomes length 0, so the cast cannot produce a huge size.
        reader = OggMemoryReader{sound->oggData, sound->oggData ? size_t(std::max(sound->oggSize, 0)) : 0, 0};
        result = ov_open_callbacks(&reader, &file, nullptr, 0, OggMemoryReader::kCallbacks);
        if (result != 0) {
            if (thread) thread->AddError("ov_open_callbacks returned %d -> %s\n", result, Ogg_ErrorText(result));
            return false;
        }
    }
    ThreadLock lock(thread);
    open = true;
    state = Opened;
    return true;
}

// Needs a successful Open. When nothing can be played, the channel is closed and made inactive
// here, without waiting for Service.
void SOggChannel::Start(OggStreamThread* thread) {
    state = loop ? Looping : Playing;
    const vorbis_info* info = ov_info(&file, -1);
    {
        // The main thread's loop-point calls read the stream's info.
        ThreadLock lock(thread);
        streamChannels = info ? info->channels : 0;
        streamRate = info ? int32_t(std::clamp<long>(info->rate, 0, INT32_MAX)) : 0;
    }
    fillCount = 0;
    alSourcei(source, AL_BUFFER, 0);
    if (const int32_t error = alGetError(); error != AL_NO_ERROR && thread)
        thread->AddError("AL Error %x detaching buffer", unsigned(error));
    // Looping is done by Fill at the decoding stage; a looping source would repeat its queue and
    // never report processed buffers.
    alSourcei(source, AL_LOOPING, 0);
    if (const int32_t error = alGetError(); error != AL_NO_ERROR && thread)
        thread->AddError("AL Error %x set looping to false", unsigned(error));
    // A stream without channels or rate cannot be decoded into a buffer.
    if (streamChannels <= 0 || streamRate <= 0) {
        Close(thread);
        ThreadLock lock(thread);
        active = false;
        return;
    }
    if (startMs > 0) {
        const ogg_int64_t length = ov_time_total(&file, -1);
        // Times are in milliseconds. With startMs 5000 and a 3000 ms stream, start becomes 3000,
        // which is not below the length, so the stream is put at its raw end.
        const ogg_int64_t start = std::min<ogg_int64_t>(startMs, length);
        if (start < length) {
            ov_time_seek(&file, start);
        } else {
            ov_raw_seek(&file, ov_raw_total(&file, -1));
        }
    }
    streamPosition = ov_pcm_tell(&file);
    {
        ThreadLock lock(thread);
        total = ov_pcm_total(&file, -1);
        SetLoopStart(voice ? voice->loopStart : 0.0);
        SetLoopEnd(voice ? voice->loopEnd : 0.0);
    }
    half = 0;
    if (Fill(thread, buffers[0], state == Looping) == 0) {
        Close(thread);
        ThreadLock lock(thread);
        active = false;
        return;
    }
    // A sound that fits in one half leaves the second fill empty, and then only the first buffer
    // is queued.
    const int32_t queued = Fill(thread, buffers[1], state == Looping) > 0 ? 2 : 1;
    alSourceQueueBuffers(source, queued, buffers);
    alSetPlayListenerMask(listenerMask);
    alSourcePlay(source);
}

// Needs streamChannels above 0, as it divides by the frame size. Callers take a result of 0 as the
// end of the stream.
int32_t SOggChannel::Fill(OggStreamThread* thread, int32_t buffer, bool looping) {
    const int32_t frameBytes = 2 * streamChannels;
    const int32_t halfFrames = kOggHalfBytes / frameBytes;
    // A half holds whole frames only, so a request never asks for part of one.
    const int32_t halfBytes = halfFrames * frameBytes;
    int64_t start = 0;
    int64_t end = 0;
    {
        ThreadLock lock(thread);
        // The main thread may move the loop points during decoding, so one fill works with a
        // single copy of the pair.
        start = loopStart;
        end = loopEnd == 0 ? total : loopEnd;
    }
    std::vector<OggMarker> list{{0, streamPosition}};
    int64_t pos = streamPosition;
    uint8_t* target = decode + half * kOggHalfBytes;
    int32_t bytes = 0;
    bool failed = false;
    bool wrappedWithoutData = false;
    // Back to the loop start, with a marker where the buffer continues from there.
    auto wrap = [&]() {
        const int result = ov_pcm_seek(&file, start);
        if (result != 0) {
            if (thread) thread->AddError("ov_pcm_seek returned %d -> %s\n", result, Ogg_ErrorText(result));
            return false;
        }
        pos = ov_pcm_tell(&file);
        list.push_back({bytes / frameBytes, pos});
        return true;
    };
    while (bytes < halfBytes) {
        const bool inside = start <= pos && pos < end;
        int32_t request = halfBytes - bytes;
        // Inside the region a read stops exactly at the loop end. In stereo a half is 4096 frames:
        // at pos 8192 with end 10000 the request is 1808 frames, then wrap adds a marker at offset
        // 1808 and the rest comes from the loop start.
        if (looping && inside) request = int32_t(std::min<int64_t>(halfFrames - bytes / frameBytes, end - pos)) * frameBytes;
        int bitstream = 0;
        const long got = ov_read(&file, reinterpret_cast<char*>(target + bytes), request, &bitstream);
        if (got < 0) {
            if (thread) thread->AddError("ov_read returned %d -> %s\n", int(got), Ogg_ErrorText(int(got)));
            failed = true;
            break;
        }
        if (got == 0) {
            // A region that gives no data after a wrap would wrap for ever.
            if (!looping || !inside || wrappedWithoutData || !wrap()) break;
            wrappedWithoutData = true;
            continue;
        }
        wrappedWithoutData = false;
        bytes += int32_t(got);
        const int64_t next = ov_pcm_tell(&file);
        // Only a read that crosses the loop end wraps. A position already past it plays on to the
        // stream's end.
        if (looping && next >= end && pos < end) {
            if (!wrap()) break;
        } else {
            pos = next;
        }
    }
    // An error also discards what this half had already decoded, so the caller sees the end.
    if (failed) bytes = 0;
    if (bytes > 0) {
        ThreadLock lock(thread);
        const int32_t whole = bytes - bytes % (streamChannels == 1 ? 2 : 4);
        alBufferData(buffer, BufferFormat(streamChannels), target, whole, streamRate);
        streamPosition = ov_pcm_tell(&file);
        markers.push_back(std::move(list));
    }
    // Flips even after an empty fill. Buffers return in queue order, so each keeps to its own half
    // and the one still playing is not overwritten.
    half ^= 1;
    return bytes;
}

void SOggChannel::Service(OggStreamThread* thread, bool looping) {
    for (int32_t processed = Mixer_SourceInt(source, AL_BUFFERS_PROCESSED); processed > 0; --processed) {
        int32_t buffer = 0;
        {
            // Unqueuing and dropping the front marker list share one lock, so the list stays
            // matched to the queue.
            ThreadLock lock(thread);
            alSourceUnqueueBuffers(source, 1, &buffer);
            if (!markers.empty()) markers.pop_front();
        }
        ++fillCount;
        if (buffer == 0 || Fill(thread, buffer, looping) == 0) {
            // Not closed yet: the other buffer may still be playing, so the close waits until the
            // source has stopped.
            state = Decoded;
        } else {
            alSourceQueueBuffers(source, 1, &buffer);
        }
    }
    if (Mixer_SourceInt(source, AL_SOURCE_STATE) != AL_STOPPED) return;
    if (state != Decoded) {
        // The source ran dry before the refills came: it plays on from what is queued now.
        alSetPlayListenerMask(listenerMask);
        alSourcePlay(source);
        return;
    }
    Close(thread);
    ThreadLock lock(thread);
    active = false;
}

void SOggChannel::Seek(OggStreamThread* thread) {
    // Read before the stop below, which would lose the paused state.
    const bool paused = Mixer_SourceInt(source, AL_SOURCE_STATE) == AL_PAUSED;
    alSourceStop(source);
    {
        ThreadLock lock(thread);
        Ogg_UnqueueAll(source);
        fillCount = 0;
        markers.clear();
    }
    ov_time_seek(&file, startMs);
    streamPosition = ov_pcm_tell(&file);
    // Pairs buffers[0] with the first half again, as in Start.
    half = 0;
    const bool looping = state == Looping;
    if (Fill(thread, buffers[0], looping) == 0) {
        Close(thread);
        ThreadLock lock(thread);
        active = false;
        return;
    }
    const int32_t queued = Fill(thread, buffers[1], looping) > 0 ? 2 : 1;
    alSourceQueueBuffers(source, queued, buffers);
    alSetPlayListenerMask(listenerMask);
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 0.0f);
    // Playing first and pausing last leaves a paused voice paused at the new position.
    if (paused) alSourcePause(source);
}

// A second call does nothing, as the state is Idle by then. Source stays -1 on a channel that
// never had Create, so the mixer part is skipped. The active flag is left to the caller.
void SOggChannel::Close(OggStreamThread* thread) {
    if (state == Idle) return;
    if (source > 0) {
        alSourceStop(source);
        ThreadLock lock(thread);
        Ogg_UnqueueAll(source);
        markers.clear();
    }
    {
        ThreadLock lock(thread);
        if (open) ov_clear(&file);
        open = false;
        streamChannels = 0;
        streamRate = 0;
    }
    state = Idle;
    fillCount = 0;
}

// 0 seconds means the stream's end. The end is kept at least one sample after the start: with
// total 1000 and loopStart 400, a request for sample 300 gives 401.
void SOggChannel::SetLoopEnd(double seconds) {
    if (!open || streamRate <= 0) return;
    int64_t end = SamplesAt(streamRate, seconds);
    if (end == 0) end = total;
    loopEnd = std::min(total, std::max(end, std::min(total, loopStart + 1)));
}

// The start stays below the loop end, or below the total when no end is set: with an end of 1000,
// a request for sample 2000 gives 999. Negative times give 0.
void SOggChannel::SetLoopStart(double seconds) {
    if (!open || streamRate <= 0) return;
    const int64_t end = loopEnd > 0 ? loopEnd : total;
    int64_t limit = end - 1;
    if (limit < 0 || end == 1) limit = 0;
    loopStart = std::min(limit, std::max<int64_t>(0, SamplesAt(streamRate, seconds)));
}
