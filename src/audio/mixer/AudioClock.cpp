/*
 * Reads time through one atomic function pointer, so the source can be swapped while other threads
 * ask for it.
 */
#include "audio/mixer/AudioClock.h"

#include "runtime/threads/Timing.h"

#include <atomic>

namespace {

std::atomic<AudioClockSource> s_source{nullptr};

}  // namespace

int64_t AudioClock_Now() {
    const AudioClockSource source = s_source.load(std::memory_order_acquire);
    return source ? source() : Timing_Now();
}

void AudioClock_SetSource(AudioClockSource source) { s_source.store(source, std::memory_order_release); }
