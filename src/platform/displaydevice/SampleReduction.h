#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a pixel shader writes while some of the textures it samples hold one colour everywhere. A
// distortion pass whose map still holds the grey it was cleared to moves nothing: its output is
// then the picture's texel times the vertex colour, as the built-in textured shader's is, and the
// draw can be made as that one is.
namespace platform {

// The 8-bit values a texture holds everywhere, each channel between `low` and `high` (a clear to
// a colour halfway between two values may give either).
struct HeldTexel {
    std::array<int, 4> low{}, high{};
    bool operator==(const HeldTexel&) const = default;
};

struct SampleReduction {
    std::string sampler;     // the one texture whose sample it writes
    std::string coordinate;  // the input it samples that texture at, as it is
    std::string colour;      // the input the sample is multiplied by, channel by channel
};

// The shader's tokens as the reading takes them, once per shader; false (and no tokens) for a
// source whose defines could hide what a name stands for.
bool SampleReduction_Tokens(const std::string& pixelText, std::vector<std::string>* tokens);

// True when, with the textures `held` answers for holding one colour and the pixel constant
// buffers' bytes that `constants` gives (null for a slot not known), every channel the shader
// writes is exactly texture(sampler, coordinate) times colour, the same channel of each. Read only
// from a shader whose `main` is declarations and assignments, with no branch, loop, discard or
// function of its own; false for any other, and for anything that cannot be worked out for
// certain however the driver rounds.
bool SampleReduction_Read(const std::vector<std::string>& tokens,
                          const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants,
                          const std::function<bool(const std::string& sampler, HeldTexel* texel)>& held,
                          SampleReduction* reduction);

// What one reading was told and what it found. A reading depends on nothing but its tokens and
// the answers it is given, so one told the same again finds the same: a pass drawn every frame
// with the same constants over the same held colour is read once.
struct SampleReductionMemo {
    std::vector<std::pair<unsigned, std::optional<std::vector<uint8_t>>>> constants;
    std::vector<std::pair<std::string, std::optional<HeldTexel>>> held;
    bool read = false, found = false;
    SampleReduction reduction;
};

// SampleReduction_Read, answered from `memo` when every question the last reading asked gets the
// answer it got then; read afresh and remembered otherwise.
bool SampleReduction_ReadRemembered(const std::vector<std::string>& tokens,
                                    const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants,
                                    const std::function<bool(const std::string& sampler, HeldTexel* texel)>& held,
                                    SampleReductionMemo* memo, SampleReduction* reduction);

}  // namespace platform
