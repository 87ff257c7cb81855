#pragma once

// Sets the calling thread to flush denormal results to zero and to read denormal inputs as zero.
// The mixer's threads call it for themselves: a reverb or filter tail that decays into the
// denormal range would otherwise cost many times a busy block, just when the sound is silent.
void Mixer_SetThreadFloatMode();
