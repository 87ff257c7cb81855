#pragma once

#include "gamedata/Synth.h"

#include <string>
#include <vector>

namespace gamedata::synth {

// A sound effect: voices mixed and scaled so that the mix peaks at peakDb decibels of full scale.
// Its text: "peak DB", then for each voice a "voice" line and the voice's settings (VoiceText.h),
// any number to a line.
struct Effect {
    std::vector<Voice> voices;
    double peakDb = -6;
};
// A fault is a SourceError naming the file.
Effect ParseEffect(const std::string& text, const std::string& file);
std::vector<float> RenderEffect(const Effect& effect);

}  // namespace gamedata::synth
