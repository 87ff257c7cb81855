#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

// A shader stage's reflection blob: the tables of its constant buffers, uniforms, samplers and
// (vertex stage) input semantics, read from the GLSL 330 core source's declarations, followed by
// the source itself as the code the display device compiles. Uniforms live in std140 blocks named
// VSConstants<n> or PSConstants<n> (n the register); a sampler names a PSTexture<n> register
// directly or through a #define of its script-facing name.
struct ShaderStage {
    std::vector<uint8_t> blob;
    std::vector<std::string> inputs;  // the vertex inputs' names, in declaration order
};
// False with the fault in error (and its line in errorLine) for a source the device cannot use.
bool BuildShaderStage(const std::string& source, bool vertex, ShaderStage& out, std::string& error, int& errorLine);

// The stages of the shader that holes in the shader table hold: positions and colours passed on.
extern const char* const kPassThroughVertex;
extern const char* const kPassThroughPixel;

}  // namespace gamedata
