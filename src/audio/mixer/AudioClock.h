#pragma once

#include <cstdint>

// The microsecond clock that the mixer, the devices and the gain ramps read: the runner's clock,
// or a stepped one that a test installs so that time-driven behaviour runs without waiting.
using AudioClockSource = int64_t (*)();

int64_t AudioClock_Now();
// Null puts the runner's clock back.
void AudioClock_SetSource(AudioClockSource source);
