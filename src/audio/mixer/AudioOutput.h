#pragma once

#include <cstdint>

// What the effects and the bus graph need of the output: the current context's device rate and
// channel count; 48000 Hz and 2 channels when there is none.
int32_t Audio_GetOutputSampleRate();
int32_t Audio_GetOutputChannels();

// A script number as a float: beyond the float range it is the largest float of its sign (a
// NaN stays NaN), so no conversion leaves the representable range.
float Audio_ToFloat(double value);
