/*
 * Turns the playing sources into output blocks and moves them along. Mixer_MixBlock sums each
 * source into its bus, has the bus manager combine the buses in the scratch buffer, converts the
 * result to the device's format and logs a copy. Mixing leaves the playing positions alone;
 * Mixer_Advance moves them afterwards, using the pitch and frame count that the mix stored in each
 * source, so it has to follow the block it accounts for.
 */
#include "audio/mixer/Mixer.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/mixer/AudioClock.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/mixer/MixFunctions.h"
#include "audio/mixer/MixerContext.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Mutex.h"

#include <atomic>
#include <cstring>

namespace {

// The largest step: 1024 source frames per output frame. Pitch has no upper bound, and a block's
// advance must stay representable.
constexpr float kMaxStep = float(1u << 24);

// In microseconds; 0 means no time has been set since the start or the last reset. Relaxed order
// is enough because only the number itself passes between threads.
std::atomic<int64_t> s_lastMixTime{0};

// The mix log and the copy of the last block that its records point at.
struct MixLog {
    MixLogRecord* records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    Mutex lock;  // guards the copy and its record against readers on other threads
    uint8_t* lastBlock = nullptr;
    size_t lastBlockCapacity = 0;
    MixLogRecord lastRecord{};

    MixLog() { Mutex_Create(&lock, "Mix Log"); }
};

// Built on first use, so the mutex is created no earlier than the first call that needs the log.
MixLog& Log() {
    static MixLog log;
    return log;
}

void AppendToLog(const void* output, int32_t frames, int32_t channels, int32_t bytes) {
    MixLog& log = Log();
    const size_t size = size_t(frames) * size_t(channels) * size_t(bytes);
    {
        MutexLock lock(&log.lock);
        // The buffer only grows. Its old bytes are about to be overwritten whole, so it is freed
        // and allocated anew rather than reallocated with a copy.
        if (log.lastBlockCapacity < size) {
            MemoryManager_Free(log.lastBlock);
            log.lastBlock = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
            log.lastBlockCapacity = size;
        }
        std::memcpy(log.lastBlock, output, size);
        log.lastRecord = {log.lastBlock, frames, channels, bytes};
    }
    if (log.count == log.capacity) {
        // Grows by half, with a floor of 2 because 0 * 3 / 2 would stay 0: the capacity goes 0, 2,
        // 3, 4, 6.
        const int32_t grown = log.capacity * 3 / 2;
        log.capacity = grown > 2 ? grown : 2;
        log.records = static_cast<MixLogRecord*>(
            MemoryManager_Realloc(log.records, sizeof(MixLogRecord) * size_t(log.capacity), __FILE__, __LINE__));
    }
    log.records[log.count++] = log.lastRecord;
}

// Cuts the fraction off toward zero: 0.5 gives 16384, while 1.0 would be 32768 and is held at
// 32767.
int16_t ToS16(float value) {
    const float scaled = value * 32768.0f;
    // Only a NaN differs from itself. It and the out-of-range values must be gone before the cast,
    // which is undefined for them.
    if (!(scaled == scaled)) return 0;
    if (scaled <= -32768.0f) return -32768;
    if (scaled >= 32767.0f) return 32767;
    return int16_t(scaled);
}

// Silence sits at 128, so 0.5 gives 64 + 128 = 192 and -1.0 gives 0.
uint8_t ToU8(float value) {
    const float scaled = value * 128.0f;
    if (!(scaled == scaled)) return 128;
    if (scaled <= -128.0f) return 0;
    if (scaled >= 127.0f) return 255;
    return uint8_t(int32_t(scaled) + 128);
}

void Convert(const float* samples, void* output, size_t count, int32_t bytesPerSample) {
    // Float output is copied as it is, so values beyond 1.0 pass through unclamped, unlike in the
    // integer formats.
    if (bytesPerSample == 4) {
        std::memcpy(output, samples, count * sizeof(float));
    } else if (bytesPerSample == 2) {
        auto* out = static_cast<int16_t*>(output);
        for (size_t i = 0; i < count; ++i) out[i] = ToS16(samples[i]);
    } else if (bytesPerSample == 1) {
        auto* out = static_cast<uint8_t*>(output);
        for (size_t i = 0; i < count; ++i) out[i] = ToU8(samples[i]);
    }
}

// Mixes one source into its bus for the block. Both locks held.
void MixSource(ALCdevice_struct* device, ALCcontext* context, AudioBusManager* manager, MixerSource* source,
               int32_t outputChannels, int32_t frames) {
    if (!source->bus) source->bus = manager->GetMainBus();
    float* destination = source->bus->GetBuffer()->data;
    const MixerBuffer* buffer = source->currentBuffer;

    int32_t count = frames;
    // Zero tells Mixer_Advance to move the source by the whole block; only a late start below
    // stores a shorter count.
    source->framesMixedLastBlock = 0;
    const int64_t lastMix = s_lastMixTime.load(std::memory_order_relaxed);
    // Only a start within the last ten seconds can fall inside this block; the bound also keeps
    // the product below representable for any buffer rate.
    const int64_t since = source->playTime - lastMix;
    if (source->sampleOffset == 0 && lastMix > 0 && since > 0 && since < 10000000) {
        // With a 48000 Hz buffer, a start 5000 microseconds after the last mix gives 240: in a
        // block of 1024 frames the first 240 are skipped and 784 are mixed.
        const int64_t late = since * int64_t(buffer->frequency) / 1000000;
        if (late > 0 && late < frames) {
            destination += late * outputChannels;
            count = frames - int32_t(late);
            source->framesMixedLastBlock = count;
        }
    }

    // A new source has no earlier gains to ramp from. They are computed here and the ramp length
    // passed below is 0, which makes the mix hold them for the whole block.
    const bool firstBlock = source->firstBlock != 0;
    if (firstBlock) {
        source->currentGain = source->targetGain;
        Mixer_ComputeSourceGains(source, context, device, source->targetGain, source->previousGains);
        source->firstBlock = 0;
    }
    float gains[MIXER_SPEAKER_COUNT];
    const float doppler = Mixer_ComputeSourceGains(source, context, device, source->targetGain, gains);

    const int32_t channels = Mixer_FormatChannels(buffer->format);
    const int32_t bytes = Mixer_FormatBytesPerSample(buffer->format);
    const MixFunction* mix = Mixer_FindMixFunction(channels, bytes);
    if (!mix) {
        g_DebugConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
        return;
    }
    // Kept for Mixer_Advance, which must arrive at the same step as this mix or the position would
    // drift from what was heard.
    source->dopplerPitch = doppler;
    float* scratch = manager->GetScratchBuffer()->data;
    const uint32_t step = Mixer_Step(doppler, source->pitch, buffer->frequency, device->frequency);
    Mixer_MixFrames(device, source, mix, step, scratch, outputChannels, destination, source->previousGains, gains,
                    firstBlock ? 0 : count, count);
    std::memcpy(source->previousGains, gains, sizeof gains);
    source->currentGain = source->targetGain;
}

}  // namespace

// Source frames per output frame in 14-bit fixed point: a 24000 Hz buffer on a 48000 Hz device,
// with both pitches at 1, gives 0.5 * 16384 = 8192.
uint32_t Mixer_Step(float dopplerPitch, float pitch, int32_t bufferFrequency, int32_t deviceFrequency) {
    if (deviceFrequency <= 0) return 0;
    const float step = dopplerPitch * pitch * float(bufferFrequency) / float(deviceFrequency) * float(MIXER_FRACTION_ONE);
    // The negated test catches a NaN as well as a negative step; a step of 0 holds the position
    // still.
    if (!(step >= 0.0f)) return 0;
    return step >= kMaxStep ? uint32_t(kMaxStep) : uint32_t(step);
}

// The early returns leave the output untouched, so a caller that wants silence then has to fill it
// itself.
void Mixer_MixBlock(ALCdevice_struct* device, void* output, int32_t frames) {
    ALCcontext* context = alcGetCurrentContext();
    AudioBusManager* manager = AudioBusManager_Get();
    if (!context || !manager || !manager->GetMainBus() || frames <= 0) return;
    if (!manager->Lock()) return;
    // The graph may have gone while the lock was awaited.
    manager = AudioBusManager_Get();
    if (!manager || !manager->GetMainBus()) {
        // The manager may be null here, so the mutex is released directly instead of through it.
        Mutex_Unlock(AudioMixerMutex());
        return;
    }
    {
        // Taken inside the mixer lock; code that needs both must keep this order or risk a
        // deadlock.
        MutexLock contextLock(&context->lock);
        std::vector<MixerSource*>& sources = device->mixSources;
        // Clearing keeps the vector's capacity, so later blocks seldom allocate.
        sources.clear();
        int32_t sourceChannels = 1;
        for (MixerSource* source = context->sourceHead; source; source = source->next) {
            if (source->state != AL_PLAYING || !source->currentBuffer || !(source->listenerMask & device->listenerMask))
                continue;
            sources.push_back(source);
            const int32_t channels = Mixer_FormatChannels(source->currentBuffer->format);
            // The buffers are sized for the widest source, which is why the sources are gathered
            // before any is mixed.
            if (channels > sourceChannels) sourceChannels = channels;
        }
        const int32_t outputChannels = Mixer_FormatChannels(device->format);
        const int32_t bytes = Mixer_FormatBytesPerSample(device->format);
        manager->ResizeBuffers(uint64_t(sourceChannels), uint64_t(outputChannels), uint64_t(frames));
        for (MixerSource* source : sources) MixSource(device, context, manager, source, outputChannels, frames);

        AudioBuffer* scratch = manager->GetScratchBuffer();
        // Up to here the scratch buffer served the sources' samples; now it takes the output's
        // layout to receive the combined buses.
        scratch->Resize(uint64_t(outputChannels), uint64_t(frames));
        manager->Process(scratch->data, uint64_t(outputChannels), uint64_t(frames));
        Convert(scratch->data, output, size_t(outputChannels) * size_t(frames), bytes);
        AppendToLog(output, frames, outputChannels, bytes);
        // Stored last, so that the sources above compared their start times with the previous
        // block's time.
        s_lastMixTime.store(AudioClock_Now(), std::memory_order_relaxed);
    }
    manager->Unlock();
}

void Mixer_Advance(ALCdevice_struct* device, int32_t frames) {
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return;
    std::vector<uint32_t>& finished = device->finishedSources;
    finished.clear();
    {
        MutexLock lock(&context->lock);
        for (MixerSource* source = context->sourceHead; source; source = source->next) {
            const MixerBuffer* buffer = source->currentBuffer;
            if (source->state != AL_PLAYING || !buffer) continue;
            const int32_t n = source->framesMixedLastBlock > 0 ? source->framesMixedLastBlock : frames;
            const uint32_t step = Mixer_Step(source->dopplerPitch, source->pitch, buffer->frequency, device->frequency);
            // The product is 64-bit because a large step would overflow 32 bits. 1024 frames at
            // step 8192 make 8388608, which is 512 source frames with no fraction left.
            const uint64_t total = uint64_t(n > 0 ? n : 0) * step + source->fraction;
            const uint32_t advanced = uint32_t(total >> MIXER_FRACTION_BITS);
            source->sampleOffset += advanced;
            source->fraction = uint32_t(total & MIXER_FRACTION_MASK);
            // One advance can run through several short buffers, so this repeats until the offset
            // fits or the data ends.
            for (;;) {
                uint32_t& offset = source->sampleOffset;
                // Wraps only when this advance crossed the loop end; a source already past it
                // plays on to the buffer's end. With a loop from 100 to 500, moving from 450 to
                // 950 lands on 450 % 400 + 100 = 150.
                if (Mixer_LoopsIn(source, buffer) && offset >= buffer->loopEnd && offset - advanced < buffer->loopEnd) {
                    offset = (offset - buffer->loopEnd) % (buffer->loopEnd - buffer->loopStart) + buffer->loopStart;
                    continue;
                }
                if (offset < buffer->length) break;
                // The excess carries over: offset 1100 in a buffer of 1000 frames becomes 100 in
                // the next one. When the queue runs out, the current buffer is left null and the
                // source stops below.
                if (source->queueHead) {
                    offset -= buffer->length;
                    buffer = buffer->queueNext;
                    source->currentBuffer = const_cast<MixerBuffer*>(buffer);
                    ++source->buffersProcessed;
                    if (buffer) continue;
                }
                source->state = AL_STOPPED;
                offset = 0;
                // Ids are collected rather than pointers, since the report comes after the lock is
                // released and the source list may have changed by then.
                finished.push_back(uint32_t(source->id));
                break;
            }
        }
        // Drops the records but keeps their array for reuse; the copy of the last block stays
        // readable.
        Log().count = 0;
    }
    if (!finished.empty()) EndOfPlayback().SourcesFinished(finished.data(), finished.size());
}

int32_t Mixer_MixLogCount() { return Log().count; }

const MixLogRecord* Mixer_MixLogRecords() { return Log().records; }

// The record describes the whole block even if capacity cut the copy short. Its data pointer
// refers to the log's own buffer, which a later block may overwrite or free, so read from
// destination instead.
size_t Mixer_CopyLastBlock(void* destination, size_t capacity, MixLogRecord* record) {
    MixLog& log = Log();
    MutexLock lock(&log.lock);
    const MixLogRecord& last = log.lastRecord;
    const size_t size = size_t(last.frames) * size_t(last.channels) * size_t(last.bytesPerSample);
    const size_t copied = size < capacity ? size : capacity;
    if (copied) std::memcpy(destination, log.lastBlock, copied);
    if (record) *record = last;
    return copied;
}

int64_t Mixer_GetLastMixTime() { return s_lastMixTime.load(std::memory_order_relaxed); }

void Mixer_InitLastMixTime(int64_t now) {
    int64_t expected = 0;
    // Takes effect only while the time is still 0, in one atomic step, so a time stored meanwhile
    // by a mix is not overwritten.
    s_lastMixTime.compare_exchange_strong(expected, now, std::memory_order_relaxed);
}

// With the time back at 0, MixSource delays no starts until a new time is set.
void Mixer_ResetTimes() {
    s_lastMixTime.store(0, std::memory_order_relaxed);
    Mixer_SetTickTime(0);
}
