#pragma once

#include <cstdint>
#include <vector>

// The filter shaders of the effect tests, loaded as the game's shader table: "_filter_invert_shader"
// inverts the colours of what it samples (scaling them by alpha when told the input is
// premultiplied), and declares every effect uniform, the parameters g_Intensity, g_Tint and the
// sampler g_Pattern with its size uniforms; "_filter_bare_shader" declares none of them.
class EffectShaders {
public:
    // Loads the table; false when it could not be built or read.
    bool Load();
    // Frees the table.
    ~EffectShaders();

private:
    std::vector<uint8_t> file_;
};
