#include "audio/effects/EQEffect.h"

#include <cstring>

void EQEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    dry.Resize(channels, frames);
    const size_t bytes = sizeof(float) * size_t(channels * frames);
    std::memcpy(dry.data, samples, bytes);
    for (const std::weak_ptr<AudioEffect>& band : bands) {
        const std::shared_ptr<AudioEffect> live = band.lock();
        if (!live) continue;
        // The bands sit in no bus slot, so nothing else hands them their parameter changes.
        live->DrainParameters();
        live->Process(samples, channels, frames);
    }
    // The bands run while bypassed too, so their memory is current when the bypass ends.
    if (bypass) std::memcpy(samples, dry.data, bytes);
}
