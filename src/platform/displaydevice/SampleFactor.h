#pragma once

#include <string>
#include <vector>

// A pixel shader whose one output is a texture's sample times factors that are finite writes
// transparent black, exactly, wherever that sample reads transparent black, whatever its other
// textures hold: a mask pass that lets a layer through where a second texture covers it. A draw
// through it from a layer known to hold nothing outside some pixels changes no pixel beyond
// where those are sampled, though its mask holds something everywhere.
namespace platform {

struct SampleFactor {
    std::string sampler;              // the sampler sampled, by the name the program gives it
    std::vector<std::string> inputs;  // pixel inputs among the other factors: finite as the values drawn are
};

// Reads the shape from the source: `out = texture(sampler, ...) * f * ...;`, assigned once at the
// top of `main` after no `return`, each other factor a number, an input, or a local set once to
// `condition ? number : number`. False when the source is of another shape or cannot be read for
// certain (a macro other than a sampler's name, pasted names, another output).
bool SampleFactor_Read(const std::string& text, SampleFactor* factor);

}  // namespace platform
