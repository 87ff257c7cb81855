/*
 * Plays a set of Ogg tracks as one stream on a thread of its own. Launch makes the mixer objects
 * and starts ThreadMain, which takes commands under the lock; a Start opens the tracks and fills
 * both halves, and later passes refill a half when the source has finished its buffer. MixTracks
 * has the active tracks decode a block and add it, scaled by gain, to the current half, so a half
 * must be zeroed first. Other threads set fields under the lock and wake the thread, which must be
 * joined before the source, buffers or tracks go away.
 */
#include "audio/ogg/AudioSyncGroup.h"

#include "audio/AudioGainRamp.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/ogg/OggErrorText.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace {

constexpr int64_t kPassPeriodUs = 16000;
constexpr int32_t kBlockSamples = kOggHalfBytes / 2;
// The mix block: two halves from its first 128-byte boundary.
constexpr size_t kMixBlockBytes = 2 * kOggHalfBytes + 127;

int32_t FormatChannels(int32_t format) { return format == AL_FORMAT_MONO16 ? 1 : format == AL_FORMAT_STEREO16 ? 2 : 0; }

float SoundGain(const SOggChannel& track) { return track.sound ? AudioGainRamp::Get(&track.sound->gain) : 0.0f; }

}  // namespace

AudioSyncGroup::AudioSyncGroup(int32_t groupIndex, bool looping, int32_t trackCapacity)
    : capacity(std::clamp(trackCapacity, 0, 65535)), index(groupIndex), loop(looping) {
    const auto count = static_cast<uint16_t>(std::clamp(capacity, 0, 65535));
    tracks = std::make_unique<SOggChannel[]>(count);
    // A track decodes into its own block and never queues buffers of its own.
    for (int32_t i = 0; i < capacity; ++i) {
        tracks[i].decode = static_cast<uint8_t*>(MemoryManager_Alloc(2 * kOggHalfBytes, __FILE__, __LINE__, true));
    }
    snapshot = std::make_unique<uint8_t[]>(count);
    Mutex_Create(&lock, "OggMutex");
}

// The thread is joined first, so it no longer uses the tracks or the source. The source then lets
// go of its buffers before they are deleted, and the mix block goes last because the buffers point
// into it.
AudioSyncGroup::~AudioSyncGroup() {
    Shutdown();
    for (int32_t i = 0; i < capacity; ++i) CloseTrack(tracks[i]);
    if (source != 0) {
        alSourceStop(source);
        Ogg_UnqueueAll(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    if (buffers[0] != 0) alDeleteBuffers(2, buffers);
    MemoryManager_Free(mixBlock);
    Mutex_Destroy(&lock);
}

void AudioSyncGroup::CreateMixerObjects() {
    mixBlock = static_cast<uint8_t*>(MemoryManager_Alloc(kMixBlockBytes, __FILE__, __LINE__, true));
    // Rounds the address up to a multiple of 128: 0x1010 becomes 0x1080. The 127 spare bytes in
    // kMixBlockBytes cover the worst shift.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mixBlock) + 127) & ~uintptr_t(127);
    halves[0] = reinterpret_cast<int16_t*>(mixBlock + (aligned - reinterpret_cast<uintptr_t>(mixBlock)));
    halves[1] = halves[0] + kBlockSamples;
    alGenSources(1, &source);
    // Silent until StartPlaying has queued both buffers and raises the gain to 1.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alGenBuffers(2, buffers);
    half = 0;
}

bool AudioSyncGroup::Launch() {
    CreateMixerObjects();
    // Set before the thread starts, since ThreadMain clears it when it ends and a later write here
    // could undo that.
    running = true;
    started = thread.Start(ThreadMain, this, "Ogg Sync Thread", Thread::BelowNormal);
    if (started) return true;
    running = false;
    alDeleteSources(1, &source);
    alDeleteBuffers(2, buffers);
    source = 0;
    buffers[0] = buffers[1] = 0;
    MemoryManager_Free(mixBlock);
    mixBlock = nullptr;
    halves[0] = halves[1] = nullptr;
    return false;
}

void AudioSyncGroup::Shutdown() {
    if (!started) return;
    {
        MutexLock held(&lock);
        stopRequest = true;
    }
    wake.Wake();
    thread.Join();
    started = false;
}

bool AudioSyncGroup::IsFinished() {
    errors.Flush(&lock, index);
    MutexLock held(&lock);
    return failed;
}

void AudioSyncGroup::SetCommand(int32_t value) {
    {
        MutexLock held(&lock);
        command = value;
    }
    wake.Wake();
}

float AudioSyncGroup::Position() {
    // The group's thread refills under the lock: the decoded position and the queue are read as
    // one, never between a block's mixing and its queueing (which would read a block ahead).
    MutexLock held(&lock);
    const int32_t groupRate = rate;
    const int32_t channels = FormatChannels(format);
    const int64_t decoded = position;
    if (groupRate <= 0 || channels == 0) return -1.0f;
    const int32_t offset = Mixer_SourceInt(source, AL_SAMPLE_OFFSET);
    const int32_t waiting = Mixer_SourceInt(source, AL_BUFFERS_QUEUED) - Mixer_SourceInt(source, AL_BUFFERS_PROCESSED);
    // Takes off the blocks still queued and adds the offset within them. Stereo at 48000 Hz with
    // 12288 frames decoded, two blocks of 4096 frames waiting and an offset of 704 gives 12288 +
    // 704 - 8192 = 4800 frames, or 0.1 s.
    const int64_t at = decoded + offset - (waiting >= 1 ? int64_t(waiting) * (kBlockSamples / channels) : 0);
    return float(double(at) / double(groupRate));
}

void AudioSyncGroup::AddError(const char* text, ...) {
    va_list arguments;
    va_start(arguments, text);
    errors.Add(&lock, text, arguments);
    va_end(arguments);
}

void AudioSyncGroup::CloseTrack(SOggChannel& track) {
    track.Close(nullptr);
    track.decodedChunks = 0;
}

void AudioSyncGroup::UpdatePosition() {
    MutexLock held(&lock);
    int64_t furthest = 0;
    int64_t longest = 0;
    for (int32_t i = 0; i < added; ++i) {
        furthest = std::max(furthest, tracks[i].trackPosition);
        longest = std::max(longest, tracks[i].trackLength);
    }
    // The group is as far as its furthest track, capped at the longest track's length: positions
    // 4096 and 8192 with lengths 6000 and 8000 give 8000.
    position = std::min(furthest, longest);
}

bool AudioSyncGroup::Accepts(int32_t trackIndex, const SOggChannel& track) {
    // The mix loop adds sample to sample with no resampling or channel conversion, so a 22050 Hz
    // track in a 44100 Hz group would play at double speed.
    if (FormatChannels(format) == track.streamChannels && rate == track.streamRate) return true;
    AddError("Audio sync group %d: track %d has %d channels at %d Hz, the group %d at %d Hz; it is not mixed\n", index,
             trackIndex, track.streamChannels, track.streamRate, FormatChannels(format), rate);
    return false;
}

// Fills the track's own half from the stream, then adds it to the group's current half with the
// gain ramp. The answer is the bytes mixed; 0 tells the caller to close the track. The track's
// half flips on each way out.
int32_t AudioSyncGroup::DecodeChunk(SOggChannel& track, bool looping) {
    auto* target = track.decode + track.half * kOggHalfBytes;
    const int32_t frameBytes = 2 * track.streamChannels;
    const int32_t wanted = kOggHalfBytes - kOggHalfBytes % frameBytes;
    int32_t bytes = 0;
    bool wrappedWithoutData = false;
    while (bytes < wanted) {
        int bitstream = 0;
        const long got = ov_read(&track.file, reinterpret_cast<char*>(target + bytes), wanted - bytes, &bitstream);
        if (got < 0) {
            AddError("ov_read returned %d -> %s\n", int(got), Ogg_ErrorText(int(got)));
            track.half ^= 1;
            return 0;
        }
        if (got == 0) {
            // A stream that gives nothing after going back to its start would wrap for ever.
            if (!looping || wrappedWithoutData || track.trackLength <= 0) break;
            // At the end the position equals the length, so the remainder is 0 and the stream goes
            // back to its start: 96000 % 96000 = 0.
            const int result = ov_pcm_seek(&track.file, ov_pcm_tell(&track.file) % track.trackLength);
            if (result != 0) {
                AddError("ov_pcm_seek returned %d -> %s\n", result, Ogg_ErrorText(result));
                break;
            }
            wrappedWithoutData = true;
            continue;
        }
        wrappedWithoutData = false;
        bytes += int32_t(got);
    }
    if (bytes == 0) {
        track.half ^= 1;
        return 0;
    }
    // The ramp runs over samples, from the gain of the last block to the sound's gain now.
    const float from = track.previousGain;
    const float to = SoundGain(track);
    const auto* samples = reinterpret_cast<const int16_t*>(target);
    int16_t* mix = halves[half];
    const int32_t n = bytes / 2;
    for (int32_t i = 0; i < n; ++i) {
        // With a gain going from 0 to 1 over 8192 samples, sample 4096 gets 0.5. The last sample
        // stops one step short of the new gain, which the next block starts from, so there is no
        // jump between blocks.
        const float gain = from + (to - from) * float(i) / float(n);
        const float value = gain * float(samples[i]) + float(mix[i]);
        // Tracks add up, so two samples of 20000 are held at 32767 instead of wrapping. A NaN,
        // which is not equal to itself, becomes 0, as converting it to an integer is undefined.
        mix[i] = int16_t(value == value ? std::clamp(value, -32767.0f, 32767.0f) : 0.0f);
    }
    track.previousGain = to;
    {
        MutexLock held(&lock);
        // Counts frames, not samples: 16384 bytes of stereo are 4096. A looping track's count
        // wraps with the stream.
        track.trackPosition += bytes / frameBytes;
        if (looping && track.trackLength > 0) track.trackPosition %= track.trackLength;
    }
    track.half ^= 1;
    return bytes;
}

void AudioSyncGroup::MixTracks() {
    for (int32_t i = 0; i < added; ++i) {
        SOggChannel& track = tracks[i];
        {
            MutexLock held(&lock);
            if (!track.active) continue;
        }
        ++track.decodedChunks;
        // A track added while the group plays has no stream until the next start.
        if (!track.open) {
            AddError("ov_read returned %d -> %s\n", OV_EINVAL, Ogg_ErrorText(OV_EINVAL));
            MutexLock held(&lock);
            track.active = false;
            continue;
        }
        // Brings the stream to the recorded position where they differ. That happens when Stop has
        // set the position to 0, or when a looping block ended exactly at the end, leaving the
        // stream at the length and the count at 0.
        if (ov_pcm_tell(&track.file) != track.trackPosition && track.trackPosition <= track.trackLength)
            ov_pcm_seek(&track.file, track.trackPosition);
        if (DecodeChunk(track, track.state == SOggChannel::Looping) == 0) {
            track.state = SOggChannel::Decoded;
            CloseTrack(track);
            MutexLock held(&lock);
            track.active = false;
        }
    }
    UpdatePosition();
}

void AudioSyncGroup::StartPlaying() {
    std::memset(halves[0], 0, 2 * kOggHalfBytes);
    {
        MutexLock held(&lock);
        for (int32_t i = 0; i < added; ++i) tracks[i].trackPosition = 0;
        position = 0;
        format = 0;
        rate = 0;
    }
    half = 0;
    for (int32_t i = 0; i < added; ++i) {
        SOggChannel& track = tracks[i];
        CloseTrack(track);
        // Starting at the present gain makes the first block's ramp flat instead of fading from an
        // old value.
        track.previousGain = SoundGain(track);
        if (!track.sound || !track.Open(nullptr)) {
            AddError("failed to open stream file!");
            MutexLock held(&lock);
            failed = true;
            return;
        }
        {
            MutexLock held(&lock);
            track.active = true;
        }
        track.state = loop ? SOggChannel::Looping : SOggChannel::Playing;
        const vorbis_info* info = ov_info(&track.file, -1);
        track.streamChannels = info ? info->channels : 0;
        track.streamRate = info ? int32_t(std::clamp<long>(info->rate, 0, INT32_MAX)) : 0;
        track.decodedChunks = 0;
        track.trackLength = ov_pcm_total(&track.file, -1);
        track.half = 0;
        // The group's format is that of the first track that gives sound; only mono and stereo mix.
        const bool mixable = track.streamChannels == 1 || track.streamChannels == 2;
        const bool accepted = mixable && track.streamRate > 0 && (format == 0 || Accepts(i, track));
        if (!mixable && format == 0) {
            AddError("Audio sync group %d: track %d has %d channels; it is not mixed\n", index, i, track.streamChannels);
        }
        // A track refused or empty here does not set the format, so the next one can still decide
        // it.
        if (!accepted || DecodeChunk(track, loop) == 0) {
            CloseTrack(track);
            MutexLock held(&lock);
            track.active = false;
            continue;
        }
        if (format == 0) {
            MutexLock held(&lock);
            format = track.streamChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            rate = track.streamRate;
        }
    }
    UpdatePosition();
    // No track gave sound: the group stays stopped.
    if (format == 0) return;
    alBufferData(buffers[0], format, halves[0], kOggHalfBytes, rate);
    // The second half gets the tracks' next block. Afterwards half returns to 0, because buffer 0
    // finishes first and is refilled from halves[0]; from then on buffer and half alternate
    // together.
    half = 1;
    MixTracks();
    alBufferData(buffers[1], format, halves[1], kOggHalfBytes, rate);
    alSourceQueueBuffers(source, 2, buffers);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcePlay(source);
    half = 0;
    MutexLock held(&lock);
    state = Playing;
}

// Each pass takes the command, applies it, tops up the queue and sleeps for what is left of 16 ms.
// Commands are not queued: one set before the last was taken replaces it.
void AudioSyncGroup::ThreadMain(Thread* record) {
    auto* group = static_cast<AudioSyncGroup*>(record->data);
    bool restarted = false;
    for (;;) {
        const int64_t passStart = Timing_Now();
        int32_t taken = None;
        {
            MutexLock held(&group->lock);
            taken = group->command;
            group->command = None;
            if (group->stopRequest || group->failed) break;
            for (int32_t i = 0; i < group->capacity; ++i) {
                SOggChannel& track = group->tracks[i];
                group->snapshot[i] = track.pendingCommand;
                track.pendingCommand = 0;
                track.sound = track.pendingSound;
                track.startMs = Double_TruncToInt32(double(track.startSeconds) * 1000.0);
            }
        }
        // Read before the command is carried out, so on the pass that starts playback it still
        // holds the old state; the restart test further down counts on that.
        const int32_t sourceState = Mixer_SourceInt(group->source, AL_SOURCE_STATE);
        switch (taken) {
        case Stop: {
            alSourceStop(group->source);
            Ogg_UnqueueAll(group->source);
            MutexLock held(&group->lock);
            for (int32_t i = 0; i < group->added; ++i) group->tracks[i].trackPosition = 0;
            group->position = 0;
            group->state = Stopped;
            break;
        }
        case Pause: {
            if (sourceState == AL_PLAYING) alSourcePause(group->source);
            MutexLock held(&group->lock);
            group->state = Paused;
            break;
        }
        case Resume: {
            if (sourceState == AL_PAUSED) alSourcePlay(group->source);
            MutexLock held(&group->lock);
            group->state = Playing;
            break;
        }
        case Start:
            if (sourceState != AL_PLAYING) group->StartPlaying();
            break;
        default: break;
        }
        int32_t state = Stopped;
        {
            MutexLock held(&group->lock);
            state = group->state;
        }
        if (state == Playing) {
            bool live = false;
            for (int32_t i = 0; i < group->added && !live; ++i) {
                const int32_t trackState = group->tracks[i].state;
                live = trackState >= SOggChannel::Opening && trackState <= SOggChannel::Looping;
            }
            if (live) {
                for (int32_t n = Mixer_SourceInt(group->source, AL_BUFFERS_PROCESSED); n > 0; --n) {
                    // MixTracks takes this lock again while it is held here, which needs a mutex
                    // that its owner may lock twice.
                    MutexLock refilling(&group->lock);
                    int32_t buffer = 0;
                    alSourceUnqueueBuffers(group->source, 1, &buffer);
                    std::memset(group->halves[group->half], 0, kOggHalfBytes);
                    group->MixTracks();
                    alBufferData(buffer, group->format, group->halves[group->half], kOggHalfBytes, group->rate);
                    alSourceQueueBuffers(group->source, 1, &buffer);
                    group->half ^= 1;
                }
                // The first restart of a run of playing passes is the start itself; later ones are
                // the source running dry.
                if (sourceState != AL_PLAYING) {
                    alSourcePlay(group->source);
                    if (restarted) {
                        MutexLock held(&group->lock);
                        ++group->underruns;
                    }
                    restarted = true;
                }
            } else {
                // With no live track nothing is refilled. The blocks already queued play out, and
                // the group becomes Stopped once the queue is empty.
                int32_t ids[2] = {0, 0};
                const int32_t processed = std::min(Mixer_SourceInt(group->source, AL_BUFFERS_PROCESSED), 2);
                if (processed > 0) alSourceUnqueueBuffers(group->source, processed, ids);
                if (Mixer_SourceInt(group->source, AL_BUFFERS_QUEUED) == 0) {
                    MutexLock held(&group->lock);
                    group->state = Stopped;
                }
            }
        } else {
            restarted = false;
        }
        bool idle = false;
        {
            MutexLock held(&group->lock);
            // A command that came in during this pass keeps the thread from going to sleep without
            // a limit.
            idle = group->state == Stopped && group->command == None;
        }
        // A pass of 5000 us waits 11000 us more, one over 16000 us does not wait. An idle group
        // passes -1 and relies on SetCommand or Shutdown to wake it.
        const int64_t left = kPassPeriodUs - (Timing_Now() - passStart);
        group->wake.Wait(idle ? -1 : std::max<int64_t>(left, 0));
    }
    // Reached on a stop request or a failed open. The thread closes the streams itself; the source
    // and buffers stay for the destructor.
    const int32_t sourceState = Mixer_SourceInt(group->source, AL_SOURCE_STATE);
    if (sourceState == AL_PLAYING || sourceState == AL_PAUSED) alSourceStop(group->source);
    Ogg_UnqueueAll(group->source);
    MutexLock held(&group->lock);
    for (int32_t i = 0; i < group->capacity; ++i) {
        SOggChannel& track = group->tracks[i];
        if (track.state != SOggChannel::Idle) group->CloseTrack(track);
        track.active = false;
    }
    group->running = false;
}
